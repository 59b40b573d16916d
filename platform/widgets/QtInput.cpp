/*
 * Translates Qt key codes, modifier flags and mouse buttons into the program's virtual-key
 * numbers, shift-state bits and button values. A key with the keypad modifier first goes through
 * the keypad cases of VirtualKeyFromQt; whatever they do not claim falls to PlainKey, which
 * handles letters, digits and function keys by arithmetic and then searches KeyTable. Nothing is
 * kept between calls, so a result depends on the arguments alone.
 */
#include "platform/widgets/QtInput.h"

#include "platform/core/KeyCodes.h"

#include <QKeyEvent>

namespace {

// Several Qt keys may share one virtual key (Return and Enter both give VK_RETURN), so the table
// can be read in this direction only. PlainKey takes the first match, so a second entry for the
// same QtKey would have no effect.
struct TKeyPair {
    int QtKey;
    uint16_t VirtualKey;
};

// Keys whose virtual key does not depend on the keypad, beyond letters, digits and F keys.
constexpr TKeyPair KeyTable[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB}, // Backtab is Shift+Tab
    {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Select, VK_SELECT},
    {Qt::Key_Printer, VK_PRINT},
    {Qt::Key_Execute, VK_EXECUTE},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_SysReq, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Super_L, VK_LWIN},
    {Qt::Key_Super_R, VK_RWIN},
    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_Sleep, VK_SLEEP},
    {Qt::Key_Cancel, VK_CANCEL},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    // Shifted characters: the key they are typed on in the US layout.
    {Qt::Key_ParenRight, '0'},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
};

uint16_t PlainKey(int Key)
{
    if ((Key >= Qt::Key_A && Key <= Qt::Key_Z) || (Key >= Qt::Key_0 && Key <= Qt::Key_9))
        return uint16_t(Key); // Qt's codes are the ASCII ones, as are the virtual keys
    // Both runs of function keys are contiguous, so the distance from F1 carries over: Qt::Key_F5
    // lies 4 past F1 and gives VK_F1 + 4. F25 and above fall through to the table, which does not
    // list them, and give 0.
    if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24)
        return uint16_t(VK_F1 + (Key - Qt::Key_F1));
    for (const TKeyPair& k : KeyTable)
        if (k.QtKey == Key)
            return k.VirtualKey;
    return 0;
}

} // namespace

uint16_t VirtualKeyFromQt(int Key, Qt::KeyboardModifiers Modifiers)
{
    // This must come before PlainKey, which knows nothing of the keypad: it would turn the
    // keypad's 7 into the '7' of the main row and its asterisk into '8', the key that types an
    // asterisk in the US layout.
    if (Modifiers & Qt::KeypadModifier) {
        // Keypad 7 is 7 past Qt::Key_0 and so gives VK_NUMPAD0 + 7.
        if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
            return uint16_t(VK_NUMPAD0 + (Key - Qt::Key_0));
        switch (Key) {
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return VK_DECIMAL; // the keypad's decimal key in every locale
        default:
            break; // arrows, Home, Enter and the rest are the keys they stand for
        }
    }
    return PlainKey(Key);
}

uint16_t VirtualKeyFromQt(const QKeyEvent& Event)
{
    // The event's modifiers go along because the keypad flag is among them; the key code alone
    // does not tell the two digit rows apart.
    return VirtualKeyFromQt(Event.key(), Event.modifiers());
}

// Each flag adds its own bit, so Shift with the left button held gives ssShift | ssLeft. Other
// modifiers, such as Meta or the keypad flag, and further buttons leave no trace in the result.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons)
{
    TShiftState s = 0;
    if (Modifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (Modifiers & Qt::AltModifier)
        s |= ssAlt;
    if (Modifiers & Qt::ControlModifier)
        s |= ssCtrl;
    if (Buttons & Qt::LeftButton)
        s |= ssLeft;
    if (Buttons & Qt::RightButton)
        s |= ssRight;
    if (Buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

// Result is written only when the answer is true; on false it keeps what the caller had in it, so
// the answer has to be checked first.
bool MouseButtonFromQt(Qt::MouseButton Button, TMouseButton& Result)
{
    switch (Button) {
    case Qt::LeftButton:
        Result = mbLeft;
        return true;
    case Qt::RightButton:
        Result = mbRight;
        return true;
    case Qt::MiddleButton:
        Result = mbMiddle;
        return true;
    // Qt::NoButton, which Qt reports as the button of a mouse move, ends here too.
    default:
        return false;
    }
}
