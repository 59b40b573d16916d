#pragma once

// The map the program opens on: the map-data tree "Padrel.ml" of the program folder bound to
// the compiled map data "Padrel.cme" (in the program folder or its "CME" folder), the
// ortho-photo sheets of "GeoImages", and the main map view that browses them (a left drag pans,
// a click zooms in, a right click out, a right drag zooms to a box, the arrow and page keys
// move and zoom). Tools, tests and benchmarks open the sample map through this, without the program around it.
//
//     std::string error;
//     auto map = TSampleMapView::Open(programFolder, error);   // null, with error, when unreadable
//     TKMOIconMapper* view = map->CreateView(form);          // owned by form
//     view->SetViewRect(map->HomeRect(), true, true);

#include "appframework/paint/KPanelHost.h"
#include "mapengine/geometry/KMapTypes.h"

#include <QPointer>
#include <memory>
#include <string>

class QWidget;
class TKDMORoot;
class TKGeoImages;
class TKMOIconMapper;
class TKMOMapKeyboardNavigate;
class TKMOMapSimpleZoomPan;
class TKMOMapper;

class TSampleMapView {
public:
    // Reads the map-data tree and binds it. Missing compiled data is no error (the tree draws
    // nothing until it is there): MissingData() says so.
    static std::unique_ptr<TSampleMapView> Open(const std::string& ProgramFolder,
                                             std::string& Error);
    ~TSampleMapView();

    // The main map view, its child of Parent, connected, buffered and with its interactors.
    TKMOIconMapper* CreateView(QWidget* Parent);

    TKDMORoot* Root() const { return FRoot.get(); }
    TKGeoImages* Images() const { return FImages.get(); }
    // The message for a program folder without "Padrel.cme", else empty.
    const std::string& MissingData() const { return FMissingData; }
    // New Zealand from Cape Reinga to Stewart Island.
    static TKMapRect HomeRect();

    // The canvas and point buffer the view draws with.
    TKPanelHost& Host() { return FHost; }

private:
    TSampleMapView() = default;
    // After a view has loaded and drawn: the sheets into its buffer, the layers meant for
    // images over them.
    void DrawImages(TKMOMapper* View);

    std::unique_ptr<TKDMORoot> FRoot;
    std::unique_ptr<TKGeoImages> FImages;
    std::string FMissingData;
    TKPanelHost FHost;
    std::shared_ptr<TKMOMapSimpleZoomPan> FPanZoom;
    std::shared_ptr<TKMOMapKeyboardNavigate> FKeys;
    QPointer<TKMOMapper> FView;
};
