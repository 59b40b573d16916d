#pragma once

// The owner of the product's tool windows and dialogs, reached through its single instance.
// This is its start-up and close face: it keeps its own registry values (toolbar style,
// browse-button speeds, tool-window transparency) and answers the calls the main window and
// the application control make at fixed points. The windows themselves, the main toolbar and
// the preferences are not built yet: those calls do nothing.
//
//     TPDFormControler* forms = TPDFormControler::Instance();
//     forms->LoadSettings(registry);     // BeforeStart
//     forms->BuildMainToolbar();         // FinishUserInterface
//     forms->SaveSettings(registry);     // Shutdown
//     TPDFormControler::ReleaseInstance();

#include "itemframework/items/KSingleton.h"
#include "product/app/PDFormControlerSettings.h"

#include <cstdint>

class QMainWindow;
class TDTMBuilder;
class TKC3DOpenGLForm;
class TRegistry;

class TPDFormControler : public TPDFormControlerSettings {
public:
    K_SINGLETON_GATE(TPDFormControler)

    TPDFormControler() = default;
    virtual ~TPDFormControler();
    TPDFormControler(const TPDFormControler&) = delete;
    TPDFormControler& operator=(const TPDFormControler&) = delete;

    // Registry opened at the Defaults key. Every value read is written back as it was.
    void LoadSettings(TRegistry& Registry) { ReadSettings(Registry); }
    void SaveSettings(TRegistry& Registry) { WriteSettings(Registry); }

    // The main window's tool bar shows or hides; nothing without one.
    void ToolbarExecute();

    // Not built yet: each does nothing.
    void BuildMainToolbar() {}
    void MapClicked(int32_t X, int32_t Y) {}
    void RefreshToolWindows() {}
    // The modal result; 0 while there is no preferences dialog.
    int32_t ShowOptions() { return 0; }

    // The main window whose tool bar ToolbarExecute toggles (not owned).
    QMainWindow* MainForm = nullptr;
    // The 3D window and its height grid once made (none yet).
    TKC3DOpenGLForm* View3DForm = nullptr;
    TDTMBuilder* TerrainBuilder = nullptr;
};
