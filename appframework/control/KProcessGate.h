#pragma once

// The one channel through which long work reports progress. It admits one operation at a time,
// keeps its title and an overall percentage with nested sub-ranges, shows a cursor for it, and
// passes status texts, numbered messages and plain percentages on to whoever displays them.
//
// Receivers of OnStatus read the Title or Message "#" as "keep the text shown" and a Percent of
// -1 as "keep the percentage shown".

#include "itemframework/items/KSingleton.h"
#include "platform/widgets/Screen.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using TKProcessStatusEvent = std::function<void(void* Sender, const std::string& Title,
                                                const std::string& Message, int32_t Percent)>;
using TKProcessMessageEvent =
    std::function<void(void* Sender, int32_t MessageId, int32_t Param, int32_t Percent)>;
using TKProcessProgressEvent = std::function<void(void* Sender, int32_t Percent)>;

class TKProcessGate {
public:
    K_SINGLETON_GATE(TKProcessGate)

    TKProcessGate() = default;
    virtual ~TKProcessGate();
    TKProcessGate(const TKProcessGate&) = delete;
    TKProcessGate& operator=(const TKProcessGate&) = delete;

    // Starts an operation and answers its handle (1 for the first of the run), or -1 when one
    // is running already: then nothing changes, and with ShowBusyMessage a modal box asks to
    // wait for the running one. Pushes Cursor on the cursor manager's stack.
    int32_t Start(const std::string& Title, bool AllowCancel, bool ShowBusyMessage, TCursor Cursor);
    // The operations below take any handle and ignore it (callers pass -1), and do nothing
    // while no operation runs.
    //
    // A Fraction above 0 sets the progress within the innermost open sub-range (0 and -1 change
    // only the message); then the status is reported, and with ProcessMessages pending events
    // run once.
    void Progress(int32_t Handle, const std::string& Message, bool ProcessMessages,
                  double Fraction);
    // Opens a sub-range from the current progress spanning Fraction of the innermost open range
    // (of the whole operation when none is open). Nothing clamps it to the enclosing range.
    void BeginSubRange(int32_t Handle, const std::string& Message, double Fraction);
    // Returns to the enclosing range without moving the progress.
    void EndSubRange(int32_t Handle);
    // Pops the cursor (or clears the whole cursor stack) and reports an empty status; the
    // operation ends also when that raises, and the exception goes no further.
    void Finish(int32_t Handle, bool ClearCursors);

    // Passed on whether or not an operation runs; the numbers are the caller's.
    void NotifyMessage(void* Sender, int32_t MessageId, int32_t Param, double Fraction);
    void NotifyProgress(void* Sender, double Fraction);

    // A receiver attached while an operation runs is told its state at once.
    void SetOnStatus(const TKProcessStatusEvent& Handler);
    void SetOnMessage(const TKProcessMessageEvent& Handler);
    void SetOnProgress(const TKProcessProgressEvent& Handler);

    bool GetBusy() const { return Busy; }
    bool GetAllowCancel() const { return AllowCancel; }
    // The overall percentage of the running operation.
    double GetProgress() const { return FProgress; }
    int32_t GetStartCount() const { return StartCount; }
    const std::string& GetTitle() const { return Title; }
    // Pairs of (start, end) of the open sub-ranges, in percent times 1000, innermost last.
    const std::vector<int32_t>& GetSubRanges() const { return SubRanges; }

private:
    double MapFraction(double Fraction) const;
    double RangeWidth(double Fraction) const;
    // The innermost open sub-range in percent; false when none is open.
    bool InnerRange(double& Lo, double& Hi) const;
    void Status(const std::string& ATitle, const std::string& Message, int32_t Percent);

    bool Busy = false;
    bool AllowCancel = false;
    double FProgress = 0;
    int32_t StartCount = 0;
    std::string Title;
    std::vector<int32_t> SubRanges;
    TKProcessStatusEvent OnStatus;
    TKProcessMessageEvent OnMessage;
    TKProcessProgressEvent OnProgress;
};

// A progress message shown for as long as this object lives (while a window is made, say) and
// cleared on every path out; nothing happens when there is no gate.
class TKProgressMessage {
public:
    TKProgressMessage(void* Sender, int32_t Id) : FSender(Sender) { Notify(Id); }
    ~TKProgressMessage() { Notify(-1); }
    TKProgressMessage(const TKProgressMessage&) = delete;
    TKProgressMessage& operator=(const TKProgressMessage&) = delete;

private:
    void Notify(int32_t Id)
    {
        if (TKProcessGate* gate = TKProcessGate::AccessInstance(0))
            gate->NotifyMessage(FSender, Id, 0, 0);
    }

    void* FSender;
};

// Runs Work under the progress message Id; false when it raised, with what it said in Error
// ("The page could not be built." for what is not an exception).
bool RunUnderProgressMessage(void* Sender, int32_t Id, const std::function<void()>& Work,
                             std::string& Error);
