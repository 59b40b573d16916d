/*
 * Uses one repeating timer to ask the map what lies under a still cursor. Rearm notes the cursor's
 * place and starts the count, and Tick tests that place and passes a found object to OnHover. Both
 * work on RestPoint, while LastShownPoint stops Rearm from counting again at a place already
 * reported.
 */
#include "product/app/PDMapHoverControler.h"

#include "mapengine/view/KMOMapper.h"

#include <QApplication>
#include <QCursor>
#include <algorithm>

PDMapHoverControler::PDMapHoverControler()
{
    Timer.setInterval(1500);
    QObject::connect(&Timer, &QTimer::timeout, [this] { Tick(); });
}

void PDMapHoverControler::SetActive(bool On)
{
    if (On == Active)
        return;
    LastObject = nullptr;
    Active = On;
    if (!Active || !Map)
        return;
    TPoint client;
    CursorOnMap(client);
    RestPoint = client;
    // Forgetting the last place lets the same object be reported again after switching on.
    LastShownPoint = {-1, -1};
}

void PDMapHoverControler::SetInterval(int32_t Milliseconds)
{
    Timer.setInterval(std::clamp(Milliseconds, 500, 5000));
}

bool PDMapHoverControler::CursorOnMap(TPoint& Client) const
{
    const QPoint global = QCursor::pos();
    if (!Map)
        return false;
    const QPoint local = Map->mapFromGlobal(global);
    Client = {local.x(), local.y()};
    return QApplication::widgetAt(global) == Map.data();
}

void PDMapHoverControler::Tick()
{
    TPoint p;
    if (Active && Map && CursorOnMap(p)) {
        if (p == RestPoint) {
            int32_t part = -1;
            LastObject = Map->HitTest(p, part, 0, 0);
            if (LastObject) {
                LastShownPoint = RestPoint;
                if (OnHover)
                    OnHover(this, LastObject, part, 0, p.X, p.Y);
            }
        }
        // With nothing found the timer keeps running, and the next tick compares the cursor with
        // the place noted here.
        if (!LastObject) {
            RestPoint = p;
            return;
        }
    }
    Timer.stop();
}

void PDMapHoverControler::Rearm()
{
    TPoint p;
    const bool onMap = Active && Map && !Map->IsInteractive() && CursorOnMap(p);
    // Idle passes follow every message, a timer's too (the GPS polls every 100 ms): a cursor
    // still resting where the timer was armed keeps its count going.
    if (onMap && Timer.isActive() && p == RestPoint)
        return;
    Timer.stop();
    if (!onMap || p == LastShownPoint)
        return;
    RestPoint = p;
    Timer.start();
}
