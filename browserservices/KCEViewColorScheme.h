#pragma once

// The "Apply Color Scheme" tools of data views: one colour, or a gradient down the rows in
// display order, for the rows of one view, of a class's views or of every view of the set.
// The choice is asked by a dialog that sits above this layer (databrowser/mainwindow/
// KCEViewColorSchemeForm.h); every tree view, which runs the tools, and every property editor
// install it. Without one installed the tools do nothing.

#include "itemframework/items/KCTypes.h"
#include "platform/core/Types.h"

#include <vector>

class TKCEView;

// What the dialog offers, with its defaults.
struct TKCEViewColorScheme {
    bool Gradient = false;
    bool TargetOnly = true;
    bool VisibleOnly = false;
    bool SetLineColor = false;
    TColor Color1 = 0xC0C0C0;
    TColor Color2 = 0x808080;
    TColor TargetColor = 0xC0C0C0;
    TColor LineColor = 0xFFFFFF;
};

// Shows the dialog modally; true on OK with Scheme filled in.
using TKCEViewColorSchemeChooser = bool (*)(TKCEViewColorScheme& Scheme);
extern TKCEViewColorSchemeChooser ViewColorSchemeChooser;

// Recolours View's blob and notifies a value change, so that its file counts as changed.
void ApplyViewColorScheme(TKCEView* View, const TKCEViewColorScheme& Scheme);
// Asks once and, on OK, recolours every view in order. Nothing for an empty list.
void ChooseViewColorScheme(const std::vector<TKCEView*>& Views);

// The tool handlers of TKCEView, TKCEViews and TKCEViewSet: the views among Items, the views
// of the views lists among Items, every view of the sets among Items.
void ViewColorSchemeToolClick(void* Sender, const TKCItemList& Items);
void ViewsColorSchemeToolClick(void* Sender, const TKCItemList& Items);
void ViewSetColorSchemeToolClick(void* Sender, const TKCItemList& Items);
