/*
 * Passes the stored line settings to the serial port, and copies what it reads through one fixed
 * buffer into the caller's string. Both ways of opening end in OpenDevice, which closes the port
 * before it tries a device, so one device at most is held.
 */
#include "gps/CommDriver.h"

namespace {
constexpr int32_t BufferSize = 1024;
}

TCommDriver::TCommDriver() : FBuffer(std::make_unique<char[]>(BufferSize)) {}

TCommDriver::~TCommDriver()
{
    Close();
}

bool TCommDriver::Open()
{
    return OpenDevice(SerialDevicePath(FPort));
}

bool TCommDriver::OpenDeviceAgain()
{
    return FDevice.empty() ? Open() : OpenDevice(FDevice);
}

bool TCommDriver::OpenDevice(const std::string& Device)
{
    Close();
    TSerialSettings settings;
    settings.Baud = FBaud;
    settings.DataBits = FDataBits;
    settings.StopBits = FStopBits;
    settings.Parity = static_cast<TSerialParity>(FParity);
    FLastError = FSerial.Open(Device, settings);
    if (!FLastError.empty()) {
        // FPort counts from zero: 0 gives "COM1".
        FLastError = "COM" + std::to_string(FPort + 1) + ": " + FLastError;
        return false;
    }
    // Noted only after a success, so a failed try leaves the earlier device in place for
    // OpenDeviceAgain.
    FDevice = Device;
    return true;
}

void TCommDriver::Close()
{
    FSerial.Close();
}

bool TCommDriver::IsOpen() const
{
    return FSerial.IsOpen();
}

int32_t TCommDriver::Read(std::string& Text)
{
    const int32_t n = FSerial.Read(FBuffer.get(), ReadChunk);
    if (n > 0)
        Text.assign(FBuffer.get(), static_cast<size_t>(n));
    return n;
}

void TCommDriver::SetDataBits(int32_t Value)
{
    if (Value >= 4 && Value <= 8)
        FDataBits = Value;
}

void TCommDriver::SetStopBits(int32_t Value)
{
    if (Value == 1 || Value == 2)
        FStopBits = Value;
}

void TCommDriver::SetDTR(bool Value)
{
    FSerial.SetDTR(Value);
}

void TCommDriver::SetRTS(bool Value)
{
    FSerial.SetRTS(Value);
}
