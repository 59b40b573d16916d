/*
 * Bodies of three singleton managers, each withdrawing itself as the instance when destroyed.
 * Cursor changes nest: a push records the cursor on show as decimal text in Saved and a pop parses
 * the last entry back, so pushes and pops have to pair up. A configuration change goes from
 * SetCurrent through DoChange to the OnChange handler. Log entries are formatted by EventLogLine,
 * and a warning or error also raises a lasting flag.
 */
#include "appframework/control/KManagerClasses.h"

#include "appframework/paint/MapCursors.h"
#include "platform/core/DateTime.h"

#include <QCursor>

const char* const MapCursorNames[15] = {
    "KMapZoomUpDn",        "KMapZoomRect",      "KMapPan",          "KMapSelect",
    "KMapEditSelRect",     "KMapEditAddPoint",  "KMapEditInsPoint", "KMapEditDelPoint",
    "KMapEditClearPoints", "KMapEditMovePoint", "KMapEditMoveSel",  "KMapEditRotSel",
    "KMapEditScaleSel",    "KMapEditMoveImage", "KMapEditGrabNE"};

TKCursorManager::~TKCursorManager()
{
    KForgetInstance(this);
    SetScreenCursor(crDefault);
}

void TKCursorManager::PushCursor(TCursor Cursor)
{
    // The cursor on show must be read before the new one replaces it.
    Saved.Add(std::to_string(GetScreenCursor()));
    SetScreenCursor(Cursor);
}

void TKCursorManager::PopCursor()
{
    if (Saved.Empty()) {
        SetScreenCursor(crDefault);
        return;
    }
    const int last = Saved.Count() - 1;
    int32_t value = crDefault;
    if (!TryStrToInt(Saved[last], value))
        value = crDefault;
    SetScreenCursor(TCursor(value));
    Saved.Delete(last);
}

void TKCursorManager::ClearCursors()
{
    // Operations still open lose their saved cursor, so their later PopCursor shows crDefault.
    Saved.Clear();
    SetScreenCursor(crDefault);
}

void TKCursorManager::LoadMapCursors()
{
    RegisterMapCursorResources();
    for (int n = 1; n <= 15; ++n) {
        QCursor shape;
        // A missing resource leaves the cursor number as it was.
        if (LoadCursorResource(MapCursorNames[n - 1], shape))
            SetScreenCursorShape(TCursor(n), shape);
    }
}

TKConfigManager::~TKConfigManager()
{
    KForgetInstance(this);
}

void TKConfigManager::SetCurrent(int32_t Index, int32_t Param)
{
    if (Index == Current)
        return;
    // Stored before the notification, so a handler that asks GetCurrent gets the new index.
    Current = Index;
    DoChange(Param);
}

void TKConfigManager::DoChange(int32_t Param)
{
    if (OnChange)
        OnChange(this, Param);
}

TKEventlogManager::~TKEventlogManager()
{
    KForgetInstance(this);
}

namespace {
std::string Quoted(const std::string& Text)
{
    std::string out = "\"";
    // The text a"b comes out as "a""b", which keeps commas and quotes inside one field.
    for (char c : Text) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + '"';
}
} // namespace

std::string EventLogLine(uint8_t EntryType, const std::string& TimeStamp,
                         const std::string& Message)
{
    return std::to_string(EntryType) + "," + Quoted(TimeStamp) + "," + Quoted(Message);
}

void TKEventlogManager::AddEntry(uint8_t EntryType, const std::string& Message)
{
    // With 301 lines held, one is deleted, leaving 300, and the add below makes 301 again.
    while (Events.Count() > MaxEvents)
        Events.Delete(0);
    Events.Add(EventLogLine(EntryType, FormatDateTime("c", Now()), Message));
    if (EntryType == etWarning)
        HasWarnings = true;
    else if (EntryType == etError)
        HasErrors = true;
}
