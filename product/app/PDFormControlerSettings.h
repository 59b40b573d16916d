#pragma once

// The form controller's values under the Defaults key (toolbar style, browse-button speeds,
// tool-window transparency), the remembered places of the tool windows, the first-start marker
// and the names of the two do-not-show-again choices.
//
//     TPDFormControlerSettings values;             // the controller's members
//     values.ReadSettings(registry);               // at BeforeStart
//     TPDToolWindowPlacement p;
//     ReadToolWindowPlacement(keys, twMapTools, mainBounds, toolbarHeight, p);
//     ...
//     WriteToolWindowPlacement(keys, twMapTools, p); // at close, when the window exists
//     values.WriteSettings(registry);

#include "platform/core/Types.h"

#include <cstdint>
#include <string>

class TRegistry;

// Do-not-show-again choices of the "Hide Map Layer" and "Show Layer while Panning/Zooming"
// messages (through the framework's show-once message).
inline constexpr const char* ShowDMDHideMessageValue = "Show DMD Hide Message";
inline constexpr const char* ShowDMDQuickdrawMessageValue = "Show DMD Quickdraw Message";

class TPDFormControlerSettings {
public:
    // From Registry opened at the Defaults key; an absent or unreadable value gives its
    // default. The transparency is clamped to 0..255.
    void ReadSettings(TRegistry& Registry);
    // Raises ERegistryException when a value cannot be stored.
    void WriteSettings(TRegistry& Registry) const;

    bool LargeToolbar = true;
    bool ToolbarCaptions = true;
    int32_t BrowsePanSpeed = 5;
    int32_t BrowseZoomSpeed = 5;
    bool TransparentToolForms = false;
    int32_t ToolFormTransparency = 180;
};

// The application's two keys below the current user, each with its trailing backslash.
struct TPDRegistryKeys {
    std::string Defaults;
    std::string Dialogs;
};

enum TPDToolWindow : uint8_t { twMapTools, twGenTools, twMapObjEdit };

struct TPDToolWindowPlacement {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// The stored place of a window; each value absent gives its default, computed from the main
// window's bounds and its tool bar's height (0 without one). Values are read in a fixed order,
// so that a default depending on the window's own size uses the size just read. The properties
// window (twMapObjEdit) stores no size: Width and Height stay as given.
void ReadToolWindowPlacement(const TPDRegistryKeys& Keys, TPDToolWindow Window,
                             const TRect& MainBounds, int32_t ToolbarHeight,
                             TPDToolWindowPlacement& Placement);
// The Map Tools window passes its remembered full height. Raises ERegistryException when a
// value cannot be stored.
void WriteToolWindowPlacement(const TPDRegistryKeys& Keys, TPDToolWindow Window,
                              const TPDToolWindowPlacement& Placement);

// True while "First Start 1.1" under DefaultsKey is absent or 0: the preferences open at the end
// of start-up.
bool IsFirstStart(const std::string& DefaultsKey);
// Sets the marker to 1; raises ERegistryException when it cannot be stored.
void MarkFirstStartDone(const std::string& DefaultsKey);
