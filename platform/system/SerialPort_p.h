#pragma once

// The termios settings of a serial line, apart from the device, so that what is asked of the
// driver can be checked even where a device keeps only part of it (a pseudo-terminal always
// keeps 8 data bits and no parity).

#include "platform/system/SerialPort.h"

#include <string>
#include <termios.h>

// Changes Tio (the device's current settings) into a raw line with Settings; answers an error
// text for settings termios cannot express, and then leaves Tio as it was.
std::string ApplySerialSettings(const TSerialSettings& Settings, termios& Tio);
