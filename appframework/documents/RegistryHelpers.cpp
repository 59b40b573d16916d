/*
 * Reads and writes settings in the registry and builds window placement and custom colours on top
 * of that. The readers turn exceptions into the caller's default, so the loading routines need no
 * error handling of their own for single values. Writers let exceptions through, because a setting
 * that was not stored should be noticed by the caller. Loading and saving share the same key and
 * value names, which must stay equal on both sides.
 */
#include "appframework/documents/RegistryHelpers.h"

#include "platform/widgets/ColorDialog.h"
#include "platform/widgets/Screen.h"

#include <QWidget>
#include <exception>

bool RegReadBool(TRegistry& Registry, const std::string& Name, bool Default)
{
    try {
        return Registry.ReadBool(Name);
    } catch (const std::exception&) {
        return Default;
    }
}

int32_t RegReadInteger(TRegistry& Registry, const std::string& Name, int32_t Default)
{
    try {
        return Registry.ReadInteger(Name);
    } catch (const std::exception&) {
        return Default;
    }
}

void RegReadString(TRegistry& Registry, const std::string& Name, const std::string& Default,
                   std::string& Value)
{
    try {
        Value = Registry.ReadString(Name);
    } catch (const std::exception&) {
        Value.clear();
    }
    // An empty string counts as not stored. Default is read after Value has been written, so the
    // two must not be the same string.
    if (Value.empty())
        Value = Default;
}

void RegReadKeyString(HKEY RootKey, const std::string& Key, const std::string& Name,
                      std::string& Value)
{
    Value.clear();
    try {
        TRegistry reg(RootKey);
        if (reg.OpenKeyReadOnly(Key))
            RegReadString(reg, Name, "", Value);
    } catch (const std::exception&) {
        Value.clear();
    }
}

int32_t RegReadKeyInteger(HKEY RootKey, const std::string& Key, const std::string& Name,
                          int32_t Default)
{
    // RegReadInteger already handles a missing value; this outer guard covers creating the
    // registry object and opening the key.
    try {
        TRegistry reg(RootKey);
        if (!reg.OpenKeyReadOnly(Key))
            return Default;
        return RegReadInteger(reg, Name, Default);
    } catch (const std::exception&) {
        return Default;
    }
}

bool RegWriteKeyInteger(HKEY RootKey, const std::string& Key, const std::string& Name,
                        int32_t Value)
{
    // No guard here: false means only that the key could not be opened, while a failing write
    // raises to the caller.
    TRegistry reg(RootKey);
    if (!reg.OpenKey(Key, true))
        return false;
    reg.WriteInteger(Name, Value);
    return true;
}

void LoadFormPlacement(QWidget* Form, const std::string& Key, const std::string& Prefix,
                       bool& Maximised, bool WithSize)
{
    TRegistry reg(HKEY_CURRENT_USER);
    // A key that cannot be made leaves every value at its default.
    const bool opened = reg.OpenKey(Key, true);
    // Qt drops the maximised state of a window that is moved or resized; the state is the
    // caller's to change, so it is put back once the normal placement is set.
    const Qt::WindowStates state = Form->windowState();
    auto readInteger = [&](const char* Suffix, int32_t Default) {
        return opened ? RegReadInteger(reg, Prefix + Suffix, Default) : Default;
    };
    // The size comes before the position because the centring below uses the form's new width and
    // height: a form 800 wide on a screen 1920 wide gets a left of 560.
    if (WithSize) {
        const int32_t width = readInteger(" Width", Form->width());
        const int32_t height = readInteger(" Height", Form->height());
        Form->resize(width, height);
    }
    const int32_t top = readInteger(" Top", (ScreenHeight() - Form->height()) / 2);
    const int32_t left = readInteger(" Left", (ScreenWidth() - Form->width()) / 2);
    Form->move(left, top);
    if (Form->windowState() != state)
        Form->setWindowState(state);
    // Taken from the state saved before the form was moved, so it serves as the default whatever
    // the move did to the window.
    const bool maximisedNow = state.testFlag(Qt::WindowMaximized);
    Maximised = opened ? RegReadBool(reg, Prefix + " Maximised", maximisedNow) : maximisedNow;
}

void SaveFormPlacement(QWidget* Form, const std::string& Key, const std::string& Prefix,
                       bool WithSize)
{
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey(Key, true))
        throw ERegistryException("Failed to create key " + Key);
    const bool maximised = Form->isMaximized();
    reg.WriteBool(Prefix + " Maximised", maximised);
    if (maximised)
        return;
    // x and y include the window frame, as does the move that restores them; width and height
    // leave it out, as resize does.
    reg.WriteInteger(Prefix + " Top", Form->y());
    reg.WriteInteger(Prefix + " Left", Form->x());
    if (WithSize) {
        reg.WriteInteger(Prefix + " Width", Form->width());
        reg.WriteInteger(Prefix + " Height", Form->height());
    }
}

namespace {
std::string CustomColorName(const std::string& Prefix, int Index)
{
    // The prefix is joined as it stands, so it must bring its own separator: "Main " and 3 give
    // "Main Color Dialog Custom Color 3".
    return Prefix + "Color Dialog Custom Color " + std::to_string(Index);
}
} // namespace

void LoadCustomColors(TColorDialog* ColorDialog, const std::string& Key, const std::string& Prefix)
{
    if (!ColorDialog)
        return;
    // Cleared before the key is opened, so a key that cannot be opened leaves an empty list and
    // not the former colours.
    ColorDialog->CustomColors.Clear();
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey(Key, true))
        return;
    for (int n = 0; n < 16; ++n) {
        std::string line;
        RegReadString(reg, CustomColorName(Prefix, n), "", line);
        // Missing entries are left out and the rest move up: with only 0 and 2 stored, they become
        // the list's entries 0 and 1.
        if (!line.empty())
            ColorDialog->CustomColors.Add(line);
    }
}

void SaveCustomColors(TColorDialog* ColorDialog, const std::string& Key, const std::string& Prefix)
{
    if (!ColorDialog || ColorDialog->CustomColors.Empty())
        return;
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey(Key, true))
        throw ERegistryException("Failed to create key " + Key);
    for (int i = 0; i < ColorDialog->CustomColors.Count(); ++i)
        reg.WriteString(CustomColorName(Prefix, i), ColorDialog->CustomColors[i]);
}
