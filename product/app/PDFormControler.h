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

#include "databrowser/mainwindow/KCAppControlHost.h"
#include "itemframework/items/KSingleton.h"
#include "mapengine/geometry/KMapTypes.h"
#include "platform/core/Types.h"
#include "product/app/PDFormControlerSettings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMainWindow;
class QMenu;
class QObject;
class QToolBar;
class QWidget;
class TAction;
class TPDActionControler;
class TPDAppControl;
class TStringList;
class TDTMBuilder;
class TKC3DOpenGLForm;
class TKComboboxDlg;
class TKRouteFindingWizardForm;
class TPDCompMapForm;
class TPDDMOPropForm;
class TPDGIPropForm;
class TPDGPSPropertiesForm;
class TPDGotoForm;
class TPDGenToolsForm;
class TPDMapToolsForm;
class TPDOptionsForm;
class TPDSearchControler;
class TPDSearchForm;
class TPDUserObjPropForm;
class TRegistry;

// The names of the "*.SCH" files of Folder (not below it), without the extension, sorted.
void ListSchemeFiles(const std::string& Folder, TStringList& Names);
// Where a tool window stored at Window goes: kept as it is when it lies inside a screen; moved
// inside the screen it overlaps most when it reaches beyond it; placed on MainScreen (the main
// window's screen) when it overlaps no screen at all. Screens are available areas.
TRect PlaceOnScreens(const TRect& Window, const std::vector<TRect>& Screens,
                     const TRect& MainScreen);
// The page names of the tool windows' captions and messages ("Unknown" for any other page).
std::string MapToolsPageName(int32_t Page);
std::string GenToolsPageName(int32_t Page);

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

    // The running control's canvas and point buffer, lent to the panels of the tool windows
    // and dialogs.
    IKPaintPanelHost& PanelHost();

    // Registry opened at the Defaults key. SaveSettings also keeps the places of the tool
    // windows that exist and the search form's values, each read when its window was made; the
    // controller's own values only once LoadSettings read them (a start that raised before holds
    // the defaults in code, not the user's).
    void LoadSettings(TRegistry& Registry)
    {
        ReadSettings(Registry);
        SettingsRead = true;
    }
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
    // Sender: a command (its Tag the page, -1 the last one; pressed again on the page shown it
    // hides the window) or none, the controller itself, which only shows.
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

    void BuildGotoMenu();
    void BuildSchemesMenu();
    // The preferences' list of GPS recordings after the properties window deleted objects;
    // nothing until the preferences dialog sets OnRefreshPreferencesGPS.
    void RefreshPreferencesGPS();
    std::function<void()> OnRefreshPreferencesGPS;

    void BuildMainToolbar();
    // The main window's tool bar; none without one.
    QToolBar* ToolBar() const;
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

    // The toolbar's 17 entries in order (buttons, and the separators as 10-pixel frames).
    std::vector<QWidget*> ToolbarItems;
    std::unique_ptr<QMenu> ToolbarPopup;
    std::unique_ptr<QMenu> ViewDropDown;
    std::unique_ptr<QMenu> OptionsDropDown;
    std::unique_ptr<QMenu> GotoDropDown;
    std::unique_ptr<QMenu> SchemesDropDown;
    std::unique_ptr<QMenu> AddDropDown;
    // The last left-button release on the main map, for the General Tools window (the tide
    // port nearest to it); NoMapPoint until then.
    TKMapPoint LastMapClick{-2147483647 - 1, -2147483647 - 1};

    std::unique_ptr<TPDOptionsForm> OptionsForm;
    std::unique_ptr<TPDMapToolsForm> MapToolsForm;
    std::unique_ptr<TPDGenToolsForm> GenToolsForm;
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

private:
    static TPDAppControl* App();
    TPDActionControler* Commands() const;
    TPDRegistryKeys Keys() const;
    TRect MainBounds() const;
    // The steps both tool windows share: the page from a command's tag, the toggle, the
    // window made on first use (under its progress message, placed, blended), the page built
    // and shown or the error.
    template <class Form>
    void ShowToolWindow(QObject* Sender, std::unique_ptr<Form>& Window, uint8_t& Page,
                        int32_t ProgressMessage, TPDToolWindow Place,
                        std::string (*PageName)(int32_t),
                        const std::function<std::unique_ptr<Form>()>& Make);
    void PlaceToolWindow(QWidget* Window, TPDToolWindow Place);
    void ApplyBlending(QWidget* Window) const;
    std::unique_ptr<TPDMapToolsForm> MakeMapToolsForm();
    std::unique_ptr<TPDGenToolsForm> MakeGenToolsForm();
    void LoadScheme(const std::string& Name);
    void AttachToolbarMenus();

    // Lent to the Map Tools window's panels: the running control's canvas and point buffer.
    TKCAppControlHost FPanelHost;
    bool SettingsRead = false;
};
