/*
 * Moves toolbar, browsing and tool-window settings between memory and the registry. The general
 * settings go through a registry object whose key the caller has already opened, while window
 * placements open their own key under the current user, chosen by window kind. Placement reading
 * fills gaps with positions worked out from the main window's bounds, so a window with nothing
 * stored still gets a usable place. Reading falls back to defaults when the key can't be opened,
 * whereas writing raises an exception. A separate flag value records whether the first start has
 * been completed.
 */
#include "product/app/PDFormControlerSettings.h"

#include "appframework/documents/RegistryHelpers.h"
#include "platform/system/Registry.h"

#include <algorithm>
#include <exception>

namespace {

// Shared by IsFirstStart and MarkFirstStartDone, which must use the same name; a different name
// here makes the next start count as the first again.
constexpr const char* FirstStartValue = "First Start 1.1";

// The title bar and frame above a tool window placed below the main window's tool bar.
constexpr int32_t CaptionOffset = 28;

// Opens Key for reading; false (every reader then gives its default) when it cannot be read.
bool OpenForReading(TRegistry& Registry, const std::string& Key)
{
    try {
        return Registry.OpenKeyReadOnly(Key);
    } catch (const std::exception&) {
        return false;
    }
}

int32_t ReadValue(TRegistry& Registry, bool Open, const std::string& Name, int32_t Default)
{
    return Open ? RegReadInteger(Registry, Name, Default) : Default;
}

} // namespace

// The value names must match those in WriteSettings exactly, spelling included, or saved settings
// are no longer found and the defaults return.
void TPDFormControlerSettings::ReadSettings(TRegistry& Registry)
{
    LargeToolbar = RegReadBool(Registry, "Large Toolbar", false);
    ToolbarCaptions = RegReadBool(Registry, "Toolbar Captions", true);
    BrowsePanSpeed = RegReadInteger(Registry, "Browse Button Pan Speed", 5);
    BrowseZoomSpeed = RegReadInteger(Registry, "Browse Button Zoom Speed", 5);
    TransparentToolForms = RegReadBool(Registry, "Transparent Tool Forms", false);
    // An alpha value: anything stored outside 0..255 is brought back into it.
    ToolFormTransparency = std::clamp(RegReadInteger(Registry, "Tool Form Transpareny", 180), 0, 255);
}

void TPDFormControlerSettings::WriteSettings(TRegistry& Registry) const
{
    Registry.WriteBool("Large Toolbar", LargeToolbar);
    Registry.WriteBool("Toolbar Captions", ToolbarCaptions);
    Registry.WriteInteger("Browse Button Pan Speed", BrowsePanSpeed);
    Registry.WriteInteger("Browse Button Zoom Speed", BrowseZoomSpeed);
    Registry.WriteBool("Transparent Tool Forms", TransparentToolForms);
    Registry.WriteInteger("Tool Form Transpareny", ToolFormTransparency);
}

// Placement is both input and output: the Map Tools width passed in can raise that window's
// default width, and the object editor's case leaves Width and Height untouched.
void ReadToolWindowPlacement(const TPDRegistryKeys& Keys, TPDToolWindow Window,
                             const TRect& MainBounds, int32_t ToolbarHeight,
                             TPDToolWindowPlacement& Placement)
{
    const int32_t mainWidth = MainBounds.Right - MainBounds.Left;
    const int32_t mainHeight = MainBounds.Bottom - MainBounds.Top;
    // With the main window's top at 100 and a toolbar 40 high, this gives 100 + 28 + 40 = 168.
    const int32_t belowToolbar = MainBounds.Top + CaptionOffset + ToolbarHeight;
    TRegistry reg(HKEY_CURRENT_USER);
    TPDToolWindowPlacement& p = Placement;
    switch (Window) {
    case twMapTools: {
        const bool open = OpenForReading(reg, Keys.Defaults);
        p.Top = ReadValue(reg, open, "MapTools Top", belowToolbar);
        // 160 by default, or wider where the window needs it to show its title and readout whole.
        p.Width = ReadValue(reg, open, "MapTools Width", std::max(160, p.Width));
        p.Height = ReadValue(reg, open, "MapTools Height", 230);
        // Width must be read before this, because the default keeps the window's right edge 6
        // inside the main window's: with a right bound of 1000 and a width of 160, Left is 834.
        p.Left = ReadValue(reg, open, "MapTools Left", MainBounds.Left + mainWidth - p.Width - 6);
        break;
    }
    case twGenTools: {
        const bool open = OpenForReading(reg, Keys.Defaults);
        p.Left = ReadValue(reg, open, "GenTools Left", MainBounds.Left + 7);
        p.Width = ReadValue(reg, open, "GenTools Width", 400);
        p.Height = ReadValue(reg, open, "GenTools Height", 200);
        // Uses the height just read, so a bottom bound of 800 and a height of 200 give a default
        // top of 594.
        p.Top = ReadValue(reg, open, "GenTools Top", MainBounds.Top + mainHeight - p.Height - 6);
        break;
    }
    case twMapObjEdit: {
        const bool open = OpenForReading(reg, Keys.Dialogs);
        p.Top = ReadValue(reg, open, "MapObjEdit Form Top", belowToolbar);
        p.Left = ReadValue(reg, open, "MapObjEdit Form Left", MainBounds.Left + 7);
        break;
    }
    }
}

void WriteToolWindowPlacement(const TPDRegistryKeys& Keys, TPDToolWindow Window,
                              const TPDToolWindowPlacement& Placement)
{
    TRegistry reg(HKEY_CURRENT_USER);
    const TPDToolWindowPlacement& p = Placement;
    // The same choice of key as in ReadToolWindowPlacement; the two must change together.
    const std::string& key = Window == twMapObjEdit ? Keys.Dialogs : Keys.Defaults;
    if (!reg.OpenKey(key, true))
        throw ERegistryException("Unable to open the key " + key);
    switch (Window) {
    case twMapTools:
        reg.WriteInteger("MapTools Top", p.Top);
        reg.WriteInteger("MapTools Width", p.Width);
        reg.WriteInteger("MapTools Height", p.Height);
        reg.WriteInteger("MapTools Left", p.Left);
        break;
    case twGenTools:
        reg.WriteInteger("GenTools Left", p.Left);
        reg.WriteInteger("GenTools Width", p.Width);
        reg.WriteInteger("GenTools Height", p.Height);
        reg.WriteInteger("GenTools Top", p.Top);
        break;
    case twMapObjEdit:
        reg.WriteInteger("MapObjEdit Form Top", p.Top);
        reg.WriteInteger("MapObjEdit Form Left", p.Left);
        break;
    }
}

bool IsFirstStart(const std::string& DefaultsKey)
{
    // A missing value reads as 0 and so counts as a first start; the 1 written by
    // MarkFirstStartDone ends that.
    return RegReadKeyInteger(HKEY_CURRENT_USER, DefaultsKey, FirstStartValue, 0) == 0;
}

void MarkFirstStartDone(const std::string& DefaultsKey)
{
    RegWriteKeyInteger(HKEY_CURRENT_USER, DefaultsKey, FirstStartValue, 1);
}
