#include "gps/GPS.h"

#include "appframework/control/KManagerClasses.h"
#include "platform/system/Timer.h"

#include <chrono>
#include <cstring>
#include <exception>

namespace {

constexpr double SecondsPerDay = 86400;

void LogPollError(const std::string& What)
{
    TKEventlogManager::Instance()->LogError("GPS: " + What);
}

} // namespace

TGPS::TGPS() : FTimer(std::make_unique<TTimer>())
{
    FComm.SetPort(cnCOM1);
    FComm.SetBaud(9600);
    FComm.SetDataBits(8);
    FComm.SetStopBits(1);
    FComm.SetParity(cpNone);
    FTimer->SetInterval(PollInterval);
    FTimer->OnTimer = [this] { Poll(); };
    FLastData = ClockNow();
    RefreshLocalOffset();
}

TGPS::~TGPS()
{
    FTimer->SetEnabled(false);
    FTimer->OnTimer = nullptr;
    FComm.Close();
}

TDateTime TGPS::ClockNow() const
{
    if (FClock)
        return FClock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count() / SecondsPerDay;
}

void TGPS::ReportNow(TNMEAStatus Status)
{
    FReportPending = false;
    if (FOnStatus) {
        FLastReported = Status;
        FOnStatus(this, Status);
    }
}

void TGPS::MakePending(TNMEAStatus Status)
{
    FReportPending = true;
    FPendingStatus = Status;
}

void TGPS::SetActive(bool Value)
{
    FReopening = false;
    if (!Value) {
        FStatus = nsClosed;
        FAutoSearch = false;
        FTimer->SetEnabled(false);
        FComm.Close();
        ReportNow(nsClosed);
        return;
    }
    FStatus = nsClosed;
    if (!FAutoSearch) {
        FOpenProblems = {};
        FBytesCame = {};
    }
    if (!OpenPort()) {
        ReportNow(nsClosed);
        return;
    }
    FTimer->SetEnabled(true);
}

size_t TGPS::PortSlot() const
{
    return size_t(FComm.GetPort()) % FOpenProblems.size();
}

void TGPS::NoteOpened()
{
    // Bytes at another baud rate of a search say more than a silent open after them.
    if (!FBytesCame[PortSlot()])
        FOpenProblems[PortSlot()] = "COM" + std::to_string(PortSlot() + 1) + ": " + FComm.Device() +
                                    " opened, nothing was received";
}

void TGPS::NoteBytes()
{
    if (FBytesCame[PortSlot()])
        return;
    FBytesCame[PortSlot()] = true;
    FOpenProblems[PortSlot()] = "COM" + std::to_string(PortSlot() + 1) + ": " + FComm.Device() +
                                " opened, bytes came but no valid sentence";
}

bool TGPS::OpenPort(bool Again)
{
    if (!(Again ? FComm.OpenDeviceAgain() : FComm.Open())) {
        FOpenProblems[PortSlot()] = FComm.LastError();
        return false;
    }
    NoteOpened();
    FComm.SetDTR(FDTR);
    FComm.SetRTS(FRTS);
    // Bytes from another port or baud rate would only spoil the first sentence.
    FFramer.Clear();
    FWaiting.clear();
    FStatus = nsOpen;
    MakePending(nsOpen);
    return true;
}

void TGPS::DeviceGone()
{
    // Closed at once: a USB receiver plugged back in gets its old device name only once nobody
    // holds the old one.
    FComm.Close();
    FStatus = nsClosed;
    MakePending(nsClosed);
    // A search goes on to the next port by itself.
    if (FAutoSearch)
        return;
    FReopening = true;
    FLastReopen = ClockNow();
}

void TGPS::Reopen()
{
    const TDateTime now = ClockNow();
    if ((now - FLastReopen) * SecondsPerDay < ReopenSeconds)
        return;
    FLastReopen = now;
    // The device read until it went: the port's name may lead to another one by now (the next
    // serial device in line takes the number of a receiver unplugged).
    if (OpenPort(true))
        FReopening = false;
}

std::string TGPS::GetOpenProblems() const
{
    std::string text;
    for (size_t i = 0; i < FOpenProblems.size(); ++i)
        if (!FOpenProblems[i].empty())
            text += (text.empty() ? "" : "\n") + FOpenProblems[i];
    return text;
}

void TGPS::StartSearch()
{
    FOpenProblems = {};
    FBytesCame = {};
    FSearchPort = 0;
    FSearchBaud = 2400;
    FSearchKeepBaud = false;
    FAutoSearch = true;
    FLastSearchStep = ClockNow() - 1;
    SearchStep();
}

void TGPS::SearchStep()
{
    const TDateTime now = ClockNow();
    if ((now - FLastSearchStep) * SecondsPerDay <= SearchStepSeconds)
        return;
    SetActive(false);
    if (FSearchKeepBaud) {
        FSearchKeepBaud = false;
    } else {
        switch (FSearchBaud) {
        case 600:
            FSearchBaud = 1200;
            break;
        case 1200:
            FSearchBaud = 2400;
            break;
        case 2400:
            FSearchBaud = 4800;
            break;
        case 4800:
            FSearchBaud = 9600;
            break;
        default:
            FSearchBaud = 600;
            FSearchPort = (FSearchPort + 1) % 4;
            break;
        }
    }
    FComm.SetPort(static_cast<TCommName>(FSearchPort));
    FComm.SetBaud(FSearchBaud);
    FAutoSearch = true;
    SetActive(true);
    if (FStatus == nsClosed) {
        FSearchPort = (FSearchPort + 1) % 4;
        FSearchBaud = 600;
        FSearchKeepBaud = true;
        FComm.SetPort(static_cast<TCommName>(FSearchPort));
        FComm.SetBaud(FSearchBaud);
    }
    FLastSearchStep = now;
    FTimer->SetEnabled(true);
}

void TGPS::Poll()
{
    if (FFraming)
        return PollWhileFraming();
    if (!FComm.IsOpen() && !FAutoSearch && !FReopening)
        return;
    try {
        if (FReopening)
            Reopen();
        // A search step whose open failed leaves the port closed until the next step.
        FStatus = FComm.IsOpen() ? nsOpen : nsClosed;
        // Reads until the line is drained, so a fast receiver never overruns the input queue;
        // each chunk is framed as read, so the buffer limit can only cut an unfinished sentence.
        bool received = false;
        for (int32_t reads = 0; reads < MaxReadsPerPoll; ++reads) {
            const int32_t n = FComm.Read(FChunk);
            if (n <= 0)
                break;
            if (!received)
                NoteBytes();
            received = true;
            FStatus = nsReceiving;
            FLastData = ClockNow();
            ReceiveBytes(std::string_view(FChunk.data(), size_t(n)));
            if (n < TCommDriver::ReadChunk)
                break;
        }
        if (FComm.IsOpen() && FComm.HungUp())
            DeviceGone();
        if (!received && FComm.IsOpen()) {
            if ((ClockNow() - FLastData) * SecondsPerDay > FTimeout) {
                if (FClearDataOnNoComm)
                    ClearData();
                MakePending(FStatus);
            }
        } else if (received && !FReportPending && FLastReported < nsReceiving) {
            // Bytes without a valid sentence yet (a wrong baud rate, or a receiver waking up).
            MakePending(nsReceiving);
        }
        if (FOnStatus && FReportPending) {
            if (FPendingStatus > nsReceiving)
                FAutoSearch = false; // a receiver was found
            ReportNow(FPendingStatus);
        }
        if (FAutoSearch)
            SearchStep();
    } catch (const std::exception& e) {
        LogPollError(e.what());
    } catch (...) {
        LogPollError("unknown error while polling");
    }
}

void TGPS::PollWhileFraming()
{
    // The line is still drained, so that a window left up does not overrun the input queue;
    // status, time-outs and search steps wait for the poll that is framing.
    if (!FComm.IsOpen())
        return;
    try {
        for (int32_t reads = 0; reads < MaxReadsPerPoll; ++reads) {
            const int32_t n = FComm.Read(FWaitingChunk);
            if (n <= 0)
                break;
            FLastData = ClockNow();
            KeepWaiting(std::string_view(FWaitingChunk.data(), size_t(n)));
            if (n < TCommDriver::ReadChunk)
                break;
        }
    } catch (const std::exception& e) {
        LogPollError(e.what());
    } catch (...) {
        LogPollError("unknown error while polling");
    }
}

void TGPS::KeepWaiting(std::string_view Bytes)
{
    if (FWaiting.size() + Bytes.size() <= MaxWaiting) {
        FWaiting.append(Bytes);
    } else if (!FWaitingDropped) {
        FWaitingDropped = true;
        LogPollError("bytes dropped: a window opened from a GPS event was up too long");
    }
}

void TGPS::FrameRead(std::string_view Bytes)
{
    struct TFraming {
        bool& Flag;
        explicit TFraming(bool& F) : Flag(F) { Flag = true; }
        ~TFraming() { Flag = false; }
    } framing(FFraming);
    FFramer.Append(Bytes, [this](std::string_view Sentence) { HandleSentence(Sentence); });
}

void TGPS::ReceiveBytes(std::string_view Bytes)
{
    if (FFraming)
        return KeepWaiting(Bytes);
    FrameRead(Bytes);
    if (!FWaiting.empty())
        FrameWaiting();
}

// Only after a window was up inside an event: what came meanwhile, in reads of the usual size,
// so that the buffer limit treats it as it treats the line. What comes while this is framed
// waits for all of it.
void TGPS::FrameWaiting()
{
    while (!FWaiting.empty()) {
        const std::string waiting = std::move(FWaiting);
        FWaiting.clear();
        FWaitingDropped = false;
        for (size_t at = 0; at < waiting.size(); at += TCommDriver::ReadChunk)
            FrameRead(std::string_view(waiting).substr(at, TCommDriver::ReadChunk));
    }
}

namespace {

// A receiver repeats a few talkers and identifiers, so most sentences change neither. The
// check hands over texts of N characters, which a compare of that length reads in place.
template <size_t N> void KeepText(std::string& Kept, std::string_view Text)
{
    if (Kept.size() != N || std::memcmp(Kept.data(), Text.data(), N) != 0)
        Kept.assign(Text.data(), N);
}

} // namespace

void TGPS::HandleSentence(std::string_view Sentence)
{
    // An event handler that throws must not cost the sentences after it in this read.
    try {
        // The views point into the framing buffer, which stays as it is while a sentence is
        // decoded (bytes fed meanwhile wait).
        std::string_view talker, id;
        if (!NMEACheckAndSplit(Sentence, talker, id, FViews))
            return;
        // The receiver is found: nothing to say of its port.
        FOpenProblems[PortSlot()].clear();
        KeepText<2>(FTalker, talker);
        KeepText<3>(FID, id);
        bool report = true;
        if (HandlesID(FID)) {
            FStatus = nsDecoded;
            report = DecodeSentence(FTalker, FID);
        } else {
            FStatus = nsUnhandled;
            DoUnhandled(FTalker, FID);
        }
        if (report && !FReportPending)
            MakePending(FStatus);
    } catch (const std::exception& e) {
        LogPollError(e.what());
    } catch (...) {
        LogPollError("unknown error while decoding");
    }
}

void TGPS::DoUnhandled(const std::string& Talker, const std::string& ID)
{
    if (!FOnUnhandled)
        return;
    FFields.assign(FViews.begin(), FViews.end());
    FOnUnhandled(this, Talker, ID, FFields);
}

void TGPS::ClearData()
{
    if (FOnPosition)
        FOnPosition(this, 0, 0, 0, 0, 0, 0, 0, 0);
    if (FOnSatteliteData)
        FOnSatteliteData(this, 0, FSats);
    if (FOnBearing)
        FOnBearing(this, 0, 0, std::string(), std::string(), false);
    if (FOnNavigationInfo)
        FOnNavigationInfo(this, true, false, 0, std::string(), std::string(), 0, 0, 0, 0, 0);
    if (FOnMinGPSData)
        FOnMinGPSData(this, true, 0, 0, 0, 0, 0, 0);
    if (FOnGeoPosition)
        FOnGeoPosition(this, false, 0, 0, 0);
    if (FOnDOP)
        FOnDOP(this, true, false, 0, 0, 0);
    if (FOnBearingDistance)
        FOnBearingDistance(this, 0, std::string(), 0, 0, 0, 0, 0);
}
