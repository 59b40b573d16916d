// fuzz-links: product
// The settings file is the user's to edit: any bytes as "HKEY_CURRENT_USER.ini" give values or
// a file kept aside, and every reader of the program's values takes what it finds (the toolbar
// layout, the lists of recent and compiled files and search folders, the start view's corners,
// the window placement, custom colours, serial devices, the remembered search) without a crash.
// A value written afterwards reads back.
#include "appframework/documents/CommaText_p.h"
#include "appframework/documents/RegistryHelpers.h"
#include "appframework/mainwindow/ControlUtils.h"
#include "appframework/mainwindow/KAppMainForm.h"
#include "itemframework/text/KCGeometry.h"
#include "itemframework/text/KCStrings.h"
#include "mapengine/mapdata/DMDCompiledFile.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/core/StringList.h"
#include "platform/system/Registry.h"
#include "platform/system/SerialPort.h"
#include "platform/system/UserNotices.h"
#include "platform/widgets/ColorDialog.h"
#include "product/app/PDRegistrySettings.h"
#include "product/forms/PDSearchForm.h"
#include "tests/fuzz/FuzzApplication.h"
#include "tests/fuzz/FuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string ProductKey = "\\Software\\Korvel Software\\Padrel\\1.00\\";

class TFuzzControl : public TPDRegistrySettings {
public:
    TKMOMapper Map;
    TMOSelObjContainers Selection;
    TDMDCompiledFileManager Files;
    bool Keyboard = true;
    int32_t Pan = 5, Zoom = 5, Spacing = 10, Hover = 1500;
    bool HoverOn = false;

protected:
    TKMOMapper* GetMainMap() override { return &Map; }
    TMOSelObjContainers* GetSelection() override { return &Selection; }
    TKCCompiledFileManager* GetCompiledFileManager() override { return &Files; }
    std::string GetProgramFolder() override { return std::string(FuzzFolder()) + "/"; }
    bool GetKeyboardEnabled() override { return Keyboard; }
    void SetKeyboardEnabled(bool On) override { Keyboard = On; }
    int32_t GetKeyboardPanSpeed() override { return Pan; }
    void SetKeyboardPanSpeed(int32_t Speed) override { Pan = ClampInt(Speed, 1, 9); }
    int32_t GetKeyboardZoomSpeed() override { return Zoom; }
    void SetKeyboardZoomSpeed(int32_t Speed) override { Zoom = Speed; }
    int32_t GetAddPointSpacing() override { return Spacing; }
    void SetAddPointSpacing(int32_t Pixels) override { Spacing = Pixels; }
    bool GetHoverActive() override { return HoverOn; }
    void SetHoverActive(bool On) override { HoverOn = On; }
    int32_t GetHoverInterval() override { return Hover; }
    void SetHoverInterval(int32_t Ms) override { Hover = ClampInt(Ms, 500, 5000); }
};

struct TReaders {
    TKAppMainForm MainForm;
    TFuzzControl Control;
    TColorDialog Colors;
    TPDSearchForm Search{nullptr, ProductKey.substr(1) + "Dialogs\\"};
};

TReaders& Readers()
{
    EnsureFuzzApplication();
    static TReaders* readers = [] {
        SetRegistryFile(HKEY_LOCAL_MACHINE, std::string(FuzzFolder()) + "/HKEY_LOCAL_MACHINE.ini");
        auto* made = new TReaders;
        made->Control.Map.SetBounds(0, 0, 640, 480);
        return made;
    }();
    return *readers;
}

// Every value below the open key and its subkeys, read with the type it claims, and every
// string through the program's text readers.
void ReadAll(TRegistry& Reg, int Depth)
{
    std::vector<std::string> values;
    Reg.GetValueNames(values);
    for (const std::string& name : values) {
        try {
            switch (Reg.GetDataType(name)) {
            case rdInteger:
                (void)Reg.ReadInteger(name);
                break;
            case rdBinary:
                (void)Reg.ReadBinary(name);
                (void)Reg.ReadFloat(name);
                break;
            default: {
                const std::string text = Reg.ReadString(name);
                (void)SplitCommaText(text);
                TStringList list;
                SplitRegistryList(text, list);
                TPoint corner;
                (void)StrToPoint(text, corner, 1.0);
                if (TCoolBar* bar = Readers().MainForm.CoolBar())
                    CoolBarLayoutFromText(bar, text);
                break;
            }
            }
        } catch (const ERegistryException&) {
            // A value of another type than it claims: the readers give their defaults.
        }
        (void)Reg.GetDataSize(name);
    }
    if (Depth > 8)
        return;
    std::vector<std::string> keys;
    Reg.GetKeyNames(keys);
    const std::string here = "\\" + Reg.CurrentPath();
    for (const std::string& key : keys) {
        if (!Reg.OpenKeyReadOnly(key))
            continue;
        ReadAll(Reg, Depth + 1);
        Reg.OpenKeyReadOnly(here);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TReaders& readers = Readers();
    const std::string folder = FuzzFolder();
    const std::string file = folder + "/HKEY_CURRENT_USER.ini";
    std::error_code ignored;
    std::filesystem::remove(file + ".bad", ignored);
    WriteFuzzFile(file, Data, Size);
    SetRegistryFile(HKEY_CURRENT_USER, file);

    {
        TRegistry reg(HKEY_CURRENT_USER);
        if (reg.OpenKeyReadOnly("\\"))
            ReadAll(reg, 0);
    }
    {
        TRegistry reg(HKEY_CURRENT_USER);
        if (reg.OpenKeyReadOnly(ProductKey + "Defaults")) {
            readers.Control.ReadRegistrySettings(reg);
            readers.MainForm.ReadDefaults(reg);
        }
    }
    LoadCustomColors(&readers.Colors, ProductKey + "Defaults", "");
    for (int32_t port = 0; port < 4; ++port)
        (void)SerialDevicePath(port);
    readers.Search.LoadSearchSettings();
    (void)TakeUserNotices();

    // What the program writes at close reads back, whatever the file held before.
    {
        TRegistry reg(HKEY_CURRENT_USER);
        if (!reg.OpenKey(ProductKey + "Defaults", true))
            std::abort();
        reg.WriteString("Fuzz Value", "a, \"b\"");
        reg.WriteInteger("Fuzz Number", 7);
    }
    TRegistry again(HKEY_CURRENT_USER);
    if (!again.OpenKeyReadOnly(ProductKey + "Defaults") ||
        again.ReadString("Fuzz Value") != "a, \"b\"" || again.ReadInteger("Fuzz Number") != 7)
        std::abort();
    (void)TakeUserNotices();
    return 0;
}
