#pragma once

// Security levels of users and data views: 0 is the administrator, who may do everything; a
// larger number means fewer rights, up to the configuration manager's maximum level. The data
// browser's items clamp their levels here; the application framework's configuration manager
// tells this unit its maximum level when it is created, so that the items need not know it.

#include <cstdint>

constexpr int32_t DefaultMaxSecurityLevel = 4;

// Answers the maximum level of the running configuration manager.
using TKMaxSecurityLevelSource = int32_t (*)();
// Null restores the default maximum.
void SetMaxSecurityLevelSource(TKMaxSecurityLevelSource Source);
int32_t GetMaxSecurityLevel();

// Level := Value limited to 0 .. GetMaxSecurityLevel().
void ClampSecurityLevel(int32_t& Level, int32_t Value);
// A level written through a number property: rounded (halves to even) and kept within the
// 32-bit range; not a number gives 0. The setter then clamps it.
int32_t RoundSecurityLevel(long double Value);
