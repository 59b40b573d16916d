#pragma once

// Types shared by the framework's custom-drawn controls.

#include <functional>

class QObject;
class TCanvas;

enum TKIndentBorderStyle { ibsRaised, ibsSunken, ibsNone };

// Fired after a panel has drawn its content into the off-screen canvas and before that canvas
// goes to the screen: whatever the handler adds shows in the same paint.
using TKOnHiddenPaintEvent = std::function<void(QObject* Sender, TCanvas& ACanvas)>;
