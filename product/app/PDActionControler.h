#pragma once

// The product's command set: the 43 commands of the main toolbar, the menus and the shortcuts,
// and the map's popup menu of navigate mode, all made when the main window is first shown.
// The four route commands go into the framework's action list under their names ("ROUTECONFIG",
// "ROUTETOCLIPBOARD", "ROUTECLEAR", "ROUTEADD") so that other windows find them; the rest go
// into ActionList. Every command is also added to the main window, so its shortcut works
// wherever the focus is inside it.
//
//     TPDActionControler commands;          // the application control's
//     commands.CreateCommands();            // RegisterStandardActions of the main window
//     map->PopupMenu = commands.MapPopup.get();
//
// Handlers answer through the running application control and its form controller.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QObject;
class TAction;
class TActionList;
class TImageList;
class TKC;
class TPDAppControl;
class TPDFormControler;
class TPDToolbarDataModule;
class TStringList;

// "PADREL Trip Directions:", an empty line, one line per leg of Routes (its name carries its
// directions), an empty line and the routes root's totals line.
void GetRouteDirections(TKC* Routes, TStringList& Lines);

class TPDActionControler {
public:
    TPDActionControler();
    virtual ~TPDActionControler();
    TPDActionControler(const TPDActionControler&) = delete;
    TPDActionControler& operator=(const TPDActionControler&) = delete;

    // Once per main window; a second call does nothing.
    void CreateCommands();
    // How many times CreateCommands ran (once per main window).
    int32_t CreateCount() const { return FCreateCount; }
    void BuildMapPopupMenu();

    // Every command in the order of creation.
    const std::vector<TAction*>& GetCommands() const { return FCommands; }
    // The command's number in the product's command images (-1: none), whichever action list
    // holds it.
    int32_t CommandImage(const TAction* Command) const;
    // Runs every command's update event: before a menu of commands opens.
    void UpdateCommands();
    // Adds Command to Menu, under Caption when given; the entry follows the command's enabled,
    // visible and checked state each time the menu opens.
    QAction* AddCommandItem(QMenu* Menu, TAction* Command, const char* Caption = nullptr);

    // Update handlers.
    void UpdateLargeButtons(QObject* Sender);
    void UpdateToolbarCaptions(QObject* Sender);
    void UpdateAlignSplitMap(QObject* Sender);

    // The command set's own handlers (commands 1 to 3).
    void RouteConfigExecute();
    void RouteToClipboardExecute();
    void RouteClearExecute();

    // The toolbar's pictures: grey at rest, coloured under the mouse.
    TImageList* GetLargeGreyImages() const;
    TImageList* GetLargeImages() const;
    TImageList* GetSmallGreyImages() const;
    TImageList* GetSmallImages() const;

    // Owned by the application object: it outlives the command set.
    TActionList* ActionList = nullptr;
    std::unique_ptr<TPDToolbarDataModule> ToolbarImages;
    // The map's popup menu of navigate mode; none before CreateCommands.
    std::unique_ptr<QMenu> MapPopup;

    TAction* RouteConfigAction = nullptr;
    TAction* RouteToClipboardAction = nullptr;
    TAction* RouteClearAction = nullptr;
    TAction* RouteAddAction = nullptr;
    TAction* SplitMapAction = nullptr;
    TAction* AlignSplitMapAction = nullptr;
    TAction* OptionsAction = nullptr;
    TAction* MapToolsAction = nullptr;
    TAction* GenToolsAction = nullptr;
    TAction* ToolWindowsAction = nullptr;
    TAction* ToolbarAction = nullptr;
    TAction* LargeButtonsAction = nullptr;
    TAction* ToolbarCaptionsAction = nullptr;
    TAction* LoadSchemeAction = nullptr;
    TAction* SaveSchemeAction = nullptr;
    TAction* LayerManagerAction = nullptr;
    TAction* FindAction = nullptr;
    TAction* GoToAction = nullptr;
    TAction* SavePositionAction = nullptr;
    TAction* View3DAction = nullptr;
    TAction* ImagesAction = nullptr;
    TAction* GPSAction = nullptr;
    TAction* OverviewAction = nullptr;
    TAction* MapLegendAction = nullptr;
    TAction* ImagesLegendAction = nullptr;
    TAction* BrowseButtonsAction = nullptr;
    TAction* TidesAction = nullptr;
    TAction* PrintAction = nullptr;
    TAction* UserObjectsAction = nullptr;
    TAction* DiaryAction = nullptr;
    TAction* RoutePlannerAction = nullptr;
    TAction* IconViewAction = nullptr;
    TAction* SaveChangesAction = nullptr;
    TAction* AddAction = nullptr;
    TAction* AddLineAction = nullptr;
    TAction* ExtendLineAction = nullptr;
    TAction* AddShapeAction = nullptr;
    TAction* AddTextAction = nullptr;
    TAction* AddIconAction = nullptr;
    TAction* SearchResultsAction = nullptr;
    TAction* CopyMapAction = nullptr;
    TAction* CompositeAction = nullptr;
    TAction* HelpAction = nullptr;

private:
    static TPDAppControl* App();
    static TPDFormControler* Forms();

    int32_t FCreateCount = 0;
    // The framework's image count before the product's command images.
    int32_t FBaseImageCount = 0;
    std::vector<TAction*> FCommands;
};
