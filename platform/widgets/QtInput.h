#pragma once

// Qt's keyboard and mouse input in the program's own terms: virtual-key numbers, shift-state
// bits and mouse buttons. The order in which a double click arrives is mapped in
// platform/CustomPanel.cpp.

#include "platform/core/Types.h"

#include <QtCore/qnamespace.h>
#include <cstdint>

class QKeyEvent;

// The virtual-key number of a Qt key (platform/KeyCodes.h); 0 for a key that has none. Keypad
// keys are told apart by Qt::KeypadModifier: a keypad digit is VK_NUMPAD0 to VK_NUMPAD9, a
// keypad arrow (Num Lock off) the plain arrow. Shifted characters give the key they are typed
// on in the US layout ('!' is '1', '?' is VK_OEM_2), as the virtual key names the key, not the
// character.
uint16_t VirtualKeyFromQt(int Key, Qt::KeyboardModifiers Modifiers);
uint16_t VirtualKeyFromQt(const QKeyEvent& Event);

// ssShift, ssAlt and ssCtrl from the modifiers; ssLeft, ssRight and ssMiddle from the buttons
// held.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers Modifiers,
                             Qt::MouseButtons Buttons = Qt::NoButton);

// The program's button for a Qt button; false for buttons it does not know (back, forward).
bool MouseButtonFromQt(Qt::MouseButton Button, TMouseButton& Result);
