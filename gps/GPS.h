#pragma once

// The NMEA-0183 receiver: listens to a GPS on a serial port, cuts the bytes into sentences,
// checks them and decodes each into one of the typed events of INMEAGPS; it also searches the
// four ports and five baud rates for a receiver and reports a link status. Nothing is ever sent
// to the GPS.
//
//     TGPS gps;
//     gps.SetOnPosition(...);           // the events of interest
//     gps.SetOnStatus(...);
//     gps.StartSearch();                // or SetPort / SetPortBaud, then SetActive(true)
//
// A 100 ms main-thread timer calls Poll while the port is open or a search runs. Poll and
// ReceiveBytes are plain code: tests call them directly, with a clock of their own (SetClock),
// so that time-outs and the 3-second search step need no waiting.

#include "gps/CommDriver.h"
#include "gps/KCGPSInterfaces.h"
#include "gps/NMEAFraming.h"
#include "gps/WaypointList.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TTimer;

class TGPS : public INMEAGPS {
public:
    static constexpr int32_t PollInterval = 100;
    // Reads of one poll at most: the 2048 bytes of a serial input queue.
    static constexpr int32_t MaxReadsPerPoll = 32;
    // A search listens this long to each port and baud rate.
    static constexpr double SearchStepSeconds = 3;
    // While a receiver whose device hung up is waited for, its port is opened again this often.
    static constexpr double ReopenSeconds = 1.5;
    // Bytes kept for the sentence being decoded at most (a window opened from one of the events
    // left up for hours); what comes beyond is dropped, and that is logged.
    static constexpr size_t MaxWaiting = size_t(4) << 20;

    TGPS();
    ~TGPS() override;
    TGPS(const TGPS&) = delete;
    TGPS& operator=(const TGPS&) = delete;

    // INMEAGPS.
    void SetOnStatus(TStatusEvent Value) override { FOnStatus = std::move(Value); }
    TStatusEvent GetOnStatus() const override { return FOnStatus; }
    void SetOnPosition(TPositionEvent Value) override { FOnPosition = std::move(Value); }
    TPositionEvent GetOnPosition() const override { return FOnPosition; }
    void SetOnSatteliteData(TSatteliteDataEvent Value) override
    {
        FOnSatteliteData = std::move(Value);
    }
    TSatteliteDataEvent GetOnSatteliteData() const override { return FOnSatteliteData; }
    void SetOnActiveRoute(TActiveRouteEvent Value) override { FOnActiveRoute = std::move(Value); }
    TActiveRouteEvent GetOnActiveRoute() const override { return FOnActiveRoute; }
    void SetOnBearing(TBearingEvent Value) override { FOnBearing = std::move(Value); }
    TBearingEvent GetOnBearing() const override { return FOnBearing; }
    void SetOnNavigationInfo(TNavigationInfoEvent Value) override
    {
        FOnNavigationInfo = std::move(Value);
    }
    TNavigationInfoEvent GetOnNavigationInfo() const override { return FOnNavigationInfo; }
    void SetOnMinGPSData(TMinGPSDataEvent Value) override { FOnMinGPSData = std::move(Value); }
    TMinGPSDataEvent GetOnMinGPSData() const override { return FOnMinGPSData; }
    void SetOnGeoPosition(TGeoPositionEvent Value) override { FOnGeoPosition = std::move(Value); }
    TGeoPositionEvent GetOnGeoPosition() const override { return FOnGeoPosition; }
    void SetOnDOP(TDOPEvent Value) override { FOnDOP = std::move(Value); }
    TDOPEvent GetOnDOP() const override { return FOnDOP; }
    void SetOnBearingDistance(TBearingDistanceEvent Value) override
    {
        FOnBearingDistance = std::move(Value);
    }
    TBearingDistanceEvent GetOnBearingDistance() const override { return FOnBearingDistance; }
    void SetOnUnhandled(TUnhandledEvent Value) override { FOnUnhandled = std::move(Value); }
    TUnhandledEvent GetOnUnhandled() const override { return FOnUnhandled; }
    void SetOnWaypointUpdate(TWaypointUpdateEvent Value) override
    {
        FOnWaypointUpdate = std::move(Value);
    }
    TWaypointUpdateEvent GetOnWaypointUpdate() const override { return FOnWaypointUpdate; }

    bool IsOpen() const override { return FComm.IsOpen(); }
    // True: opens the port (status 0 reported at once on failure, otherwise status 1 pending
    // and polling started). False: closes it, ends a search or the wait for a device that hung
    // up, and reports status 0.
    void SetActive(bool Value) override;
    // The device hung up (a receiver unplugged) outside a search: its port was closed, status 0
    // reported, and the poll opens that same device again every ReopenSeconds until it is back
    // (status 1 pending, as at SetActive) or SetActive is called. Never another device that the
    // port's name may lead to meanwhile.
    bool IsReopening() const { return FReopening; }
    bool GetAutoSearch() const override { return FAutoSearch; }
    // Sets the flag only; StartSearch starts a search.
    void SetAutoSearch(bool Value) override { FAutoSearch = Value; }
    TCommName GetPort() const override { return FComm.GetPort(); }
    void SetPort(TCommName Value) override { FComm.SetPort(Value); }
    int32_t GetPortBaud() const override { return FComm.GetBaud(); }
    void SetPortBaud(int32_t Value) override { FComm.SetBaud(Value); }
    TCommParity GetPortParity() const override { return FComm.GetParity(); }
    void SetPortParity(TCommParity Value) override { FComm.SetParity(Value); }
    int32_t GetPortStopBits() const override { return FComm.GetStopBits(); }
    void SetPortStopBits(int32_t Value) override { FComm.SetStopBits(Value); }
    int32_t GetPortDatabits() const override { return FComm.GetDataBits(); }
    void SetPortDatabits(int32_t Value) override { FComm.SetDataBits(Value); }
    std::string GetOpenProblems() const override;

    // Seconds without bytes after which the link counts as silent (default 5).
    int32_t GetTimeout() const { return FTimeout; }
    void SetTimeout(int32_t Seconds) { FTimeout = Seconds; }
    // When set, a silent link raises every assigned data event once per poll with empty data.
    bool GetClearDataOnNoComm() const { return FClearDataOnNoComm; }
    void SetClearDataOnNoComm(bool Value) { FClearDataOnNoComm = Value; }
    TSpeedUnit GetSpeedUnit() const { return FSpeedUnit; }
    void SetSpeedUnit(TSpeedUnit Value) { FSpeedUnit = Value; }
    TDistanceUnit GetDistanceUnit() const { return FDistanceUnit; }
    void SetDistanceUnit(TDistanceUnit Value) { FDistanceUnit = Value; }

    // Searches COM1 to COM4 at 600 to 9600 baud, starting with COM1 at 4800, about three seconds
    // each, until a valid sentence is reported through OnStatus or SetActive(false) is called.
    void StartSearch();

    // One poll, as the timer runs it: reads what is waiting, frames and decodes it, reports the
    // status and takes a search step. Does nothing while the port is closed and no search runs.
    void Poll();
    // Frames bytes as if read from the port. Bytes given (or polled) from inside one of this
    // receiver's events wait until the sentence being decoded is done, then follow it in order.
    void ReceiveBytes(std::string_view Bytes);

    // The time source of time-outs, search steps and reopen tries, in days (default: a steady
    // clock, which no change of the wall clock moves, such as the end of daylight saving).
    // The time of the last data is taken from the new clock, so no time-out is due at once.
    void SetClock(std::function<TDateTime()> Clock)
    {
        FClock = std::move(Clock);
        FLastData = ClockNow();
    }

    TNMEAStatus GetStatus() const { return FStatus; }
    const TNMEAFramer& Framer() const { return FFramer; }
    TCommDriver& Comm() { return FComm; }
    TWaypointList& Waypoints() { return FWaypoints; }
    const TSatteliteData& Satellites() const { return FSats; }
    // Local time minus universal time in days, from the computer's time zone.
    double GetLocalOffset() const { return FLocalOffset; }

protected:
    // The decoder entry: whether ID is one of the sentence kinds decoded.
    virtual bool HandlesID(const std::string& ID) const;
    // Decodes the fields of one checked sentence of a handled kind (Fields()); answers whether
    // the sentence makes a status report.
    virtual bool DecodeSentence(const std::string& Talker, const std::string& ID);
    virtual void DoUnhandled(const std::string& Talker, const std::string& ID);

    // The fields of the sentence being decoded; valid while it is.
    const TNMEAFieldViews& Fields() const { return FViews; }

private:
    void FrameRead(std::string_view Bytes);
    void FrameWaiting();
    void HandleSentence(std::string_view Sentence);
    // A poll from inside one of the events: reads only, into the bytes waiting.
    void PollWhileFraming();
    void KeepWaiting(std::string_view Bytes);
    void ReportNow(TNMEAStatus Status);
    void MakePending(TNMEAStatus Status);
    void ClearData();
    void SearchStep();
    // Opens the port as set (Again: the device it had open before); on success the line is
    // driven and status 1 made pending.
    bool OpenPort(bool Again = false);
    size_t PortSlot() const;
    void NoteOpened();
    void NoteBytes();
    void DeviceGone();
    void Reopen();
    TDateTime ClockNow() const;

    // The decoder (GPSDecode.cpp).
    // Fields a short sentence lacks read as empty.
    std::string_view F(size_t Index) const
    {
        return Index < FViews.size() ? FViews[Index] : std::string_view();
    }
    TDateTime FixTime(size_t Index);
    void RefreshLocalOffset();
    bool DecodeGGA();
    bool DecodeBOD();
    bool DecodeRTE();
    bool DecodeRMC();
    bool DecodeRMB();
    bool DecodeGSV();
    bool DecodeGSA();
    bool DecodeGLL();
    bool DecodeWPL();
    bool DecodeBWC();

    // What became of each port since the last open or search began: why it could not be
    // opened, or that it opened and no valid sentence came (with whether any bytes did).
    std::array<std::string, 4> FOpenProblems;
    std::array<bool, 4> FBytesCame{};
    TCommDriver FComm;
    bool FDTR = true;
    bool FRTS = true;
    std::unique_ptr<TTimer> FTimer;
    std::function<TDateTime()> FClock;

    TNMEAFramer FFramer;
    // The last read; the framer reads it in place.
    std::string FChunk;
    // Set while bytes are framed, their events included: no read may replace FChunk or feed the
    // framer meanwhile.
    bool FFraming = false;
    // The parts of the sentence being decoded.
    std::string FTalker;
    std::string FID;
    TNMEAFieldViews FViews;
    // Copies of the fields, made only for OnUnhandled.
    TNMEAFields FFields;
    TWaypointList FWaypoints;
    TSatteliteData FSats;

    TNMEAStatus FStatus = nsClosed;
    TNMEAStatus FPendingStatus = nsClosed;
    TNMEAStatus FLastReported = nsClosed;
    bool FReportPending = false;
    TDateTime FLastData = 0;

    double FLocalOffset = 0;
    int64_t FOffsetSecond = -1;
    TDateTime FFixTime = 0;
    int32_t FExpectedGSV = 1;
    int32_t FExpectedRTE = 0;
    double FLastBODTrue = 0;
    double FLastBODMag = 0;

    bool FAutoSearch = false;
    int32_t FSearchPort = 0;
    int32_t FSearchBaud = 2400;
    // After a failed open the next step opens the new port at 600 baud, not the baud after it.
    bool FSearchKeepBaud = false;
    TDateTime FLastSearchStep = 0;
    bool FReopening = false;
    TDateTime FLastReopen = 0;

    int32_t FTimeout = 5;
    bool FClearDataOnNoComm = false;
    TSpeedUnit FSpeedUnit = suKm;
    TDistanceUnit FDistanceUnit = duKm;

    TStatusEvent FOnStatus;
    TPositionEvent FOnPosition;
    TSatteliteDataEvent FOnSatteliteData;
    TActiveRouteEvent FOnActiveRoute;
    TBearingEvent FOnBearing;
    TNavigationInfoEvent FOnNavigationInfo;
    TMinGPSDataEvent FOnMinGPSData;
    TGeoPositionEvent FOnGeoPosition;
    TDOPEvent FOnDOP;
    TBearingDistanceEvent FOnBearingDistance;
    TUnhandledEvent FOnUnhandled;
    TWaypointUpdateEvent FOnWaypointUpdate;

    // What polls inside an event read, framed after the sentence being decoded.
    std::string FWaitingChunk;
    std::string FWaiting;
    bool FWaitingDropped = false;
};
