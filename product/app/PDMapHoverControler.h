#pragma once

// The information shown about the map object under a resting cursor. Every idle pass of the
// active main window re-arms the timer from where the cursor is, so the timer fires only once
// the cursor has rested a whole interval on the map; a position whose information was shown is
// not shown again until the cursor moves. A pass that finds the cursor where the running timer
// was armed leaves it running: other timers' messages do not hold the information back.
//
//     PDMapHoverControler hover;
//     hover.OnHover = [](PDMapHoverControler*, TKMO* Object, int32_t Part, TShiftState,
//                        int32_t X, int32_t Y) { /* show what is under (X, Y) */ };
//     hover.SetMap(mainMap);
//     hover.SetInterval(1500);  // kept within 500..5000 ms
//     hover.SetActive(true);
//     hover.Rearm();            // from each idle pass

#include "platform/core/Types.h"

#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>

class TKMO;
class TKMOMapper;

class PDMapHoverControler {
public:
    using THoverEvent = std::function<void(PDMapHoverControler* Sender, TKMO* Object, int32_t Part,
                                           TShiftState Shift, int32_t X, int32_t Y)>;

    PDMapHoverControler();
    PDMapHoverControler(const PDMapHoverControler&) = delete;
    PDMapHoverControler& operator=(const PDMapHoverControler&) = delete;

    bool GetActive() const { return Active; }
    // Switching off leaves a running timer; its next tick stops it.
    void SetActive(bool On);
    // Milliseconds, kept within 500..5000.
    int32_t GetInterval() const { return Timer.interval(); }
    void SetInterval(int32_t Milliseconds);
    TKMOMapper* GetMap() const { return Map; }
    void SetMap(TKMOMapper* Value) { Map = Value; }

    // The timer fired.
    void Tick();
    // An idle pass of the active main window.
    void Rearm();

    bool IsArmed() const { return Timer.isActive(); }
    TPoint GetRestPoint() const { return RestPoint; }
    TPoint GetLastShownPoint() const { return LastShownPoint; }

    THoverEvent OnHover;

private:
    // The cursor in the map's client pixels; false when the window under it is not the map.
    bool CursorOnMap(TPoint& Client) const;

    QPointer<TKMOMapper> Map;
    bool Active = false;
    QTimer Timer;
    TPoint RestPoint{-1, -1};
    TPoint LastShownPoint{-1, -1};
    // Only told apart from none within one tick: the object may go with its cell.
    TKMO* LastObject = nullptr;
};
