/*
 * Pins down how Qt input is translated into virtual key codes, shift state flags and mouse
 * buttons. Keys are checked from a table, where the modifiers matter as much as the key: the
 * keypad flag picks between two codes for the same character. One further check passes a whole key
 * event instead of its parts.
 */
#include "platform/widgets/QtInput.h"

#include "platform/core/KeyCodes.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

// One row of the table: a Qt key with the modifiers held, and the virtual key expected for it, 0
// where there is none.
struct KeyCase {
    int QtKey;
    Qt::KeyboardModifiers Modifiers;
    uint16_t Expected;
};

TEST(QtInput, MapsQtKeysToVirtualKeys)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier, pad = Qt::KeypadModifier;
    // Key_Plus shows why modifiers are part of a row: with the keypad flag it is VK_ADD, with
    // Shift it is VK_OEM_PLUS, the same key that Key_Equal names. Likewise Key_Exclam gives '1'
    // and Key_Asterisk with Shift gives '8', as on a US keyboard.
    const KeyCase cases[] = {
        {Qt::Key_Left, none, 0x25},
        {Qt::Key_Up, none, 0x26},
        {Qt::Key_Right, none, 0x27},
        {Qt::Key_Down, none, 0x28},
        {Qt::Key_PageUp, none, VK_PRIOR},
        {Qt::Key_PageDown, none, VK_NEXT},
        {Qt::Key_Home, none, VK_HOME},
        {Qt::Key_End, none, VK_END},
        {Qt::Key_Return, none, VK_RETURN},
        {Qt::Key_Enter, pad, VK_RETURN},
        {Qt::Key_Escape, none, VK_ESCAPE},
        {Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB},
        {Qt::Key_Delete, none, VK_DELETE},
        {Qt::Key_Shift, Qt::ShiftModifier, VK_SHIFT},
        {Qt::Key_Control, Qt::ControlModifier, VK_CONTROL},
        {Qt::Key_Alt, Qt::AltModifier, VK_MENU},
        {Qt::Key_A, none, 'A'},
        {Qt::Key_Z, Qt::ShiftModifier, 'Z'},
        {Qt::Key_0, none, '0'},
        {Qt::Key_7, Qt::ControlModifier, '7'},
        {Qt::Key_F1, none, VK_F1},
        {Qt::Key_F12, none, VK_F12},
        {Qt::Key_F24, none, VK_F24},
        // The keypad: digits with Num Lock, the plain keys without it.
        {Qt::Key_4, pad, VK_NUMPAD4},
        {Qt::Key_0, pad, VK_NUMPAD0},
        {Qt::Key_Left, pad, VK_LEFT},
        {Qt::Key_Plus, pad, VK_ADD},
        {Qt::Key_Minus, pad, VK_SUBTRACT},
        {Qt::Key_Asterisk, pad, VK_MULTIPLY},
        {Qt::Key_Slash, pad, VK_DIVIDE},
        {Qt::Key_Comma, pad, VK_DECIMAL},
        // Characters name the key they are typed on.
        {Qt::Key_Plus, Qt::ShiftModifier, VK_OEM_PLUS},
        {Qt::Key_Equal, none, VK_OEM_PLUS},
        {Qt::Key_Minus, none, VK_OEM_MINUS},
        {Qt::Key_Exclam, Qt::ShiftModifier, '1'},
        {Qt::Key_Asterisk, Qt::ShiftModifier, '8'},
        {Qt::Key_Question, Qt::ShiftModifier, VK_OEM_2},
        {Qt::Key_BraceRight, Qt::ShiftModifier, VK_OEM_6},
        // Keys without a virtual key.
        {Qt::Key_Adiaeresis, none, 0},
        {Qt::Key_unknown, none, 0},
        {Qt::Key_VolumeUp, none, 0},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(VirtualKeyFromQt(c.QtKey, c.Modifiers), c.Expected)
            << "Qt key 0x" << std::hex << c.QtKey;

    // The overload for events must take the modifiers from the event too: without the keypad flag
    // this would be a plain '8'.
    QKeyEvent event(QEvent::KeyPress, Qt::Key_8, Qt::KeypadModifier);
    EXPECT_EQ(VirtualKeyFromQt(event), VK_NUMPAD8);
}

TEST(QtInput, MapsModifiersAndButtons)
{
    EXPECT_EQ(ShiftStateFromQt(Qt::NoModifier), 0);
    // The keypad flag has no counterpart in the shift state and drops out, as the back button does
    // further down.
    EXPECT_EQ(ShiftStateFromQt(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier),
              ssShift | ssCtrl);
    EXPECT_EQ(ShiftStateFromQt(Qt::AltModifier, Qt::LeftButton | Qt::MiddleButton),
              ssAlt | ssLeft | ssMiddle);
    EXPECT_EQ(ShiftStateFromQt(Qt::NoModifier, Qt::RightButton | Qt::BackButton), ssRight);

    // Right is asked for first, because b already holds mbLeft and a call that wrote nothing would
    // otherwise pass.
    TMouseButton b = mbLeft;
    EXPECT_TRUE(MouseButtonFromQt(Qt::RightButton, b));
    EXPECT_EQ(b, mbRight);
    EXPECT_TRUE(MouseButtonFromQt(Qt::MiddleButton, b));
    EXPECT_EQ(b, mbMiddle);
    EXPECT_TRUE(MouseButtonFromQt(Qt::LeftButton, b));
    EXPECT_EQ(b, mbLeft);
    // A button without a counterpart returns false and leaves b as the call before set it.
    EXPECT_FALSE(MouseButtonFromQt(Qt::BackButton, b));
    EXPECT_EQ(b, mbLeft);
}

} // namespace
