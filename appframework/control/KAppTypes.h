#pragma once

// Event types of the application framework that several units share.

#include <cstdint>
#include <functional>

// A notification with one number, such as the configuration manager's change of its current
// index; Sender is the object that sends it.
using TKParamNotify = std::function<void(void* Sender, int32_t Param)>;
