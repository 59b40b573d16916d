#pragma once

// The single owner of the product's tool windows and dialogs. Each window is made the first
// time it is asked for and kept until the program ends. The controller also builds the main
// toolbar with its drop-down menus, keeps the toolbar and tool-window settings, handles colour
// schemes and saved views, runs the place search and forwards map clicks to General Tools.
//
//     TPDFormControler* forms = TPDFormControler::Instance();  // the application control's
//     forms->LoadSettings(registry);     // BeforeStart
//     forms->BuildMainToolbar();         // FinishUserInterface
//     forms->SaveSettings(registry);     // Shutdown
//     TPDFormControler::ReleaseInstance();

#include "itemframework/items/KSingleton.h"
#include "product/app/PDFormControlerSettings.h"

#include <cstdint>
#include <memory>
#include <string>

class QMainWindow;
class QMenu;
class QObject;
class TDTMBuilder;
class TKC3DOpenGLForm;
class TKComboboxDlg;
class TKRouteFindingWizardForm;
class TPDCompMapForm;
class TPDDMOPropForm;
class TPDGIPropForm;
class TPDGPSPropertiesForm;
class TPDGotoForm;
class TPDMapToolsForm;
class TPDSearchControler;
class TPDSearchForm;
class TPDUserObjPropForm;
class TRegistry;

// Pages of the two tool windows, as the commands' tags name them.
inline constexpr int32_t gtpTides = 0;
inline constexpr int32_t gtpSearchResults = 1;
inline constexpr int32_t gtpPrint = 2;
inline constexpr int32_t gtpUserObjects = 3;
inline constexpr int32_t gtpDiary = 4;
inline constexpr int32_t gtpImageViewer = 5;
inline constexpr int32_t gtpRoutePlanner = 6;

class TPDFormControler : public TPDFormControlerSettings {
public:
    K_SINGLETON_GATE(TPDFormControler)

    TPDFormControler();
    virtual ~TPDFormControler();
    TPDFormControler(const TPDFormControler&) = delete;
    TPDFormControler& operator=(const TPDFormControler&) = delete;

    // Registry opened at the Defaults key.
    void LoadSettings(TRegistry& Registry) { ReadSettings(Registry); }
    void SaveSettings(TRegistry& Registry);

    // Window getters: each makes its window on first use.
    TPDUserObjPropForm* GetUserObjPropForm();
    TPDGIPropForm* GetGIPropForm();
    TPDDMOPropForm* GetDMOPropForm();
    TPDCompMapForm* GetCompMapForm();
    TPDGPSPropertiesForm* GetGPSPropertiesForm();
    TKRouteFindingWizardForm* GetRouteWizard();

    // Commands.
    int32_t ShowOptions();
    void ShowMapTools(QObject* Sender);
    void ShowGeneralTools(QObject* Sender);
    void ShowGeneralToolsPage(int32_t Page);
    void ToolWindowsExecute();
    void ToolbarExecute();
    void ToolbarCaptionsExecute();
    void LargeButtonsExecute();
    void GoToExecute();
    void SavePositionExecute();
    void LoadSchemeExecute(QObject* Sender);
    void SaveSchemeExecute();
    void AddExecute();
    void View3DExecute();
    void FindExecute();

    void BuildMainToolbar();
    void SetToolbarStyle(bool Visible, bool Captions, bool Large);
    bool IsToolbarVisible() const;
    // Level clamped to 0..255; applied to the tool windows that exist.
    void SetTransparency(int32_t Level);
    void SetTransparent(bool On);
    void SetBrowsePanSpeed(int32_t Speed);
    void SetBrowseZoomSpeed(int32_t Speed);
    // After every map load.
    void RefreshToolWindows();
    // A left-button release on the main map, in its pixels.
    void MapClicked(int32_t X, int32_t Y);

    // The main window whose tool bar the controller builds (not owned).
    QMainWindow* MainForm = nullptr;

    std::unique_ptr<TPDMapToolsForm> MapToolsForm;
    std::unique_ptr<TPDUserObjPropForm> UserObjPropForm;
    std::unique_ptr<TPDGIPropForm> GIPropForm;
    std::unique_ptr<TPDDMOPropForm> DMOPropForm;
    std::unique_ptr<TPDCompMapForm> CompMapForm;
    std::unique_ptr<TPDGPSPropertiesForm> GPSPropertiesForm;
    std::unique_ptr<TKRouteFindingWizardForm> RouteWizard;
    std::unique_ptr<TPDGotoForm> GotoForm;
    std::unique_ptr<TPDSearchForm> SearchForm;
    std::unique_ptr<TPDSearchControler> SearchControler;
    std::unique_ptr<TKComboboxDlg> SchemeDialog;
    std::unique_ptr<TKComboboxDlg> AddDialog;
    // The 3D window and its height grid once made.
    TKC3DOpenGLForm* View3DForm = nullptr;
    TDTMBuilder* TerrainBuilder = nullptr;

    // Pages the tool windows showed last.
    uint8_t MapToolsPage = 0;
    uint8_t GenToolsPage = 0;
};
