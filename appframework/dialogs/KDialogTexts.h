#pragma once

// The string-table texts of the run-time dialogs and the calculator.

#include <cstdint>
#include <string>

enum TKDialogText : uint16_t {
    dtAvailableOptions = 64800,
    dtDirectoryExists = 64801,
    dtUnableToCreateDirectory = 64802,
    dtCalculationError = 64803,
};

// The text, registering the dialogs' table on first use.
std::string LoadDialogText(TKDialogText Id);
