#pragma once

// The receive-only serial port of the NMEA receiver: opens "COM1".."COM4" (each mapped to a
// device, see platform/SerialPort.h) with the stored line settings and hands back whatever
// bytes have arrived without ever waiting for more. Nothing is written to the port; only the
// DTR and RTS lines are driven.

#include "gps/KCGPSInterfaces.h"
#include "platform/system/SerialPort.h"

#include <cstdint>
#include <memory>
#include <string>

class TCommDriver {
public:
    // Bytes handed out by one Read.
    static constexpr int32_t ReadChunk = 64;

    TCommDriver();
    ~TCommDriver();
    TCommDriver(const TCommDriver&) = delete;
    TCommDriver& operator=(const TCommDriver&) = delete;

    // Opens the port with the current settings; false when the device is missing, in use or
    // refuses the settings (4 data bits, an unknown baud rate), and then nothing is held.
    bool Open();
    // Opens again, with the current settings, the device the last successful Open found behind
    // the port, even when the port's name now leads elsewhere: a receiver unplugged hands its
    // number among the devices to the next one. Open's answer, and the same as Open before any.
    bool OpenDeviceAgain();
    // The device of the last successful Open; empty before one.
    const std::string& Device() const { return FDevice; }
    void Close();
    bool IsOpen() const;
    // Why the last Open failed; empty after a success.
    const std::string& LastError() const { return FLastError; }

    // The number of bytes read (0..64); above 0 Text holds exactly those bytes, otherwise it is
    // left as it was.
    int32_t Read(std::string& Text);
    // The last Read found the device gone (a receiver unplugged): the port stays open but dead
    // until it is closed and opened again.
    bool HungUp() const { return FSerial.HungUp(); }

    TCommName GetPort() const { return FPort; }
    void SetPort(TCommName Value) { FPort = Value; }
    int32_t GetBaud() const { return FBaud; }
    void SetBaud(int32_t Value) { FBaud = Value; }
    int32_t GetDataBits() const { return FDataBits; }
    // Kept only for 4 to 8.
    void SetDataBits(int32_t Value);
    int32_t GetStopBits() const { return FStopBits; }
    // Kept only for 1 or 2.
    void SetStopBits(int32_t Value);
    TCommParity GetParity() const { return FParity; }
    void SetParity(TCommParity Value) { FParity = Value; }

    // Drive the lines of an open port; ignored while closed and where the device has none.
    void SetDTR(bool Value);
    void SetRTS(bool Value);

private:
    bool OpenDevice(const std::string& Device);

    TCommName FPort = cnCOM1;
    int32_t FBaud = 9600;
    int32_t FDataBits = 8;
    int32_t FStopBits = 1;
    TCommParity FParity = cpNone;
    TSerialPort FSerial;
    std::unique_ptr<char[]> FBuffer;
    std::string FLastError;
    std::string FDevice;
};
