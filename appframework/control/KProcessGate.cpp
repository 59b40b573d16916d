/*
 * Carries one long operation from Start through Progress and nested sub-ranges to Finish, turning
 * fractions into an overall percentage for the attached handlers. Busy is the switch: while it is
 * false the progress, sub-range and finish calls return at once, and while it is true a second
 * Start is refused. SubRanges holds a start and an end for each open range, and InnerRange reads
 * the last pair for both MapFraction and RangeWidth. Start pushes a cursor that Finish takes off
 * again, so each successful Start needs one Finish.
 */
#include "appframework/control/KProcessGate.h"

#include "appframework/control/KManagerClasses.h"
#include "itemframework/text/KCGeometry.h"
#include "itemframework/text/KCResStrings.h"
#include "platform/core/QtText.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <exception>

namespace {
constexpr uint16_t rsInformation = 65245;
} // namespace

TKProcessGate::~TKProcessGate()
{
    KForgetInstance(this);
}

void TKProcessGate::Status(const std::string& ATitle, const std::string& Message, int32_t Percent)
{
    if (OnStatus)
        OnStatus(nullptr, ATitle, Message, Percent);
}

int32_t TKProcessGate::Start(const std::string& ATitle, bool AAllowCancel, bool ShowBusyMessage,
                             TCursor Cursor)
{
    if (Busy) {
        if (ShowBusyMessage) {
            QMessageBox box(QMessageBox::Information, ToQString(LoadResString(rsInformation)),
                            ToQString("Please wait for " + Title + " to finish."), QMessageBox::Ok);
            box.exec();
        }
        // Handles are not checked later, so a caller that got -1 must not call Finish, which would
        // end the running operation.
        return -1;
    }
    Title = ATitle;
    AllowCancel = AAllowCancel;
    FProgress = 0;
    SubRanges.clear();
    TKCursorManager::Instance()->PushCursor(Cursor);
    Busy = true;
    Status(AllowCancel ? Title + " (Press ESC to Cancel)" : Title, "", 0);
    return ++StartCount;
}

bool TKProcessGate::InnerRange(double& Lo, double& Hi) const
{
    if (SubRanges.size() < 2)
        return false;
    Lo = SubRanges[SubRanges.size() - 2] / 1000.0;
    Hi = SubRanges[SubRanges.size() - 1] / 1000.0;
    return true;
}

double TKProcessGate::MapFraction(double Fraction) const
{
    // With an inner range of 20 to 70, a Fraction of 0.5 gives 20 + 0.5 * 50 = 45; with none open
    // it gives 50.
    double lo, hi;
    return InnerRange(lo, hi) ? lo + Fraction * (hi - lo) : Fraction * 100;
}

double TKProcessGate::RangeWidth(double Fraction) const
{
    double lo, hi;
    return InnerRange(lo, hi) ? Fraction * (hi - lo) : Fraction * 100;
}

void TKProcessGate::Progress(int32_t, const std::string& Message, bool ProcessMessages,
                             double Fraction)
{
    if (!Busy)
        return;
    if (Fraction > 0)
        FProgress = MapFraction(Fraction);
    Status("#", Message, RoundHalfEven(FProgress));
    if (ProcessMessages)
        QCoreApplication::processEvents();
}

void TKProcessGate::BeginSubRange(int32_t, const std::string& Message, double Fraction)
{
    if (!Busy)
        return;
    const double width = RangeWidth(Fraction);
    // At progress 20 with no range open, a Fraction of 0.5 stores 20000 and 70000, which keeps
    // three decimals of the percentage in whole numbers.
    SubRanges.push_back(RoundHalfEven(FProgress * 1000));
    SubRanges.push_back(RoundHalfEven((FProgress + width) * 1000));
    Status("#", Message, -1);
}

void TKProcessGate::EndSubRange(int32_t)
{
    if (!Busy)
        return;
    // One range is two entries; an end without a matching begin finds the list empty and removes
    // nothing.
    for (int i = 0; i < 2 && !SubRanges.empty(); ++i)
        SubRanges.pop_back();
    Status("#", "", -1);
}

void TKProcessGate::Finish(int32_t, bool ClearCursors)
{
    if (!Busy)
        return;
    try {
        if (ClearCursors)
            TKCursorManager::Instance()->ClearCursors();
        else
            TKCursorManager::Instance()->PopCursor();
        Status("", "", 0);
    } catch (...) {
        // Ending the operation must not depend on its displays.
    }
    Busy = false;
}

void TKProcessGate::NotifyMessage(void* Sender, int32_t MessageId, int32_t Param, double Fraction)
{
    if (OnMessage)
        OnMessage(Sender, MessageId, Param, RoundHalfEven(Fraction * 100));
}

void TKProcessGate::NotifyProgress(void* Sender, double Fraction)
{
    if (OnProgress)
        OnProgress(Sender, RoundHalfEven(Fraction * 100));
}

void TKProcessGate::SetOnStatus(const TKProcessStatusEvent& Handler)
{
    OnStatus = Handler;
    // A new receiver has no text to keep, so it gets the real title and percentage instead of "#"
    // and -1.
    if (Busy && OnStatus)
        OnStatus(nullptr, Title, "", RoundHalfEven(FProgress));
}

void TKProcessGate::SetOnMessage(const TKProcessMessageEvent& Handler)
{
    OnMessage = Handler;
    if (Busy && OnMessage)
        OnMessage(nullptr, -1, -1, RoundHalfEven(FProgress));
}

void TKProcessGate::SetOnProgress(const TKProcessProgressEvent& Handler)
{
    OnProgress = Handler;
    if (Busy && OnProgress)
        OnProgress(nullptr, RoundHalfEven(FProgress));
}

bool RunUnderProgressMessage(void* Sender, int32_t Id, const std::function<void()>& Work,
                             std::string& Error)
{
    // Lives until the function returns, so the message is cleared after success and after a caught
    // exception alike.
    TKProgressMessage message(Sender, Id);
    try {
        Work();
        return true;
    } catch (const std::exception& E) {
        Error = E.what();
    } catch (...) {
        Error = "The page could not be built.";
    }
    return false;
}
