/*
 * Opens the map tree of a program folder, binds it to the compiled data, adds the image sheets
 * found there and builds the view that browses them. Open is the only way to get a map, and
 * CreateView then registers the loaded tree with the view. Each time the view has drawn,
 * DrawImages paints the sheets into its buffer. The compiled-data manager is a shared instance
 * that Open fetches and the destructor deletes, so one map has to be gone before the next is
 * opened.
 */
#include "tools/SampleMapView.h"

#include "appframework/paint/KCInteractionControler.h"
#include "appframework/documents/KObjectFile.h"
#include "mapengine/mapdata/DMDCompiledFile.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/images/KGeoImage.h"
#include "mapengine/view/KMOIconMapper.h"
#include "mapengine/view/KMONavInteractors.h"
#include "mapengine/geometry/KMapMath.h"
#include "product/app/PDAppFileCode.h"

#include <filesystem>

namespace {

constexpr const char* MapDataFile = "Padrel.cme";
constexpr const char* MapTreeFile = "Padrel.ml";
constexpr const char* GeoImagesFolder = "GeoImages";
// The map's sea; the sheets are cut to the same colour.
constexpr TColor SeaColor = 0xEBDCC8;
// The sheets hold a pixel of 2 arc minutes: on views narrower than about 70 km they would only
// blur the vector map (pixels per map unit).
constexpr double SheetEndScale = 1.5e-3;

bool IsFile(const std::filesystem::path& Path)
{
    // With the error_code overload a failed lookup, such as a missing folder, answers false
    // instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(Path, ec);
}

} // namespace

std::unique_ptr<TSampleMapView> TSampleMapView::Open(const std::string& ProgramFolder,
                                               std::string& Error)
{
    const std::filesystem::path dir(ProgramFolder);
    // The constructor is private, so make_unique cannot reach it. Each early return below destroys
    // this half-built map, so the destructor has to cope with FView and FImages still empty.
    std::unique_ptr<TSampleMapView> map(new TSampleMapView);
    map->FRoot = NewItem<TKDMORoot>(nullptr, -1, "Dynamic Map Root");
    const std::filesystem::path tree = dir / MapTreeFile;
    if (!IsFile(tree)) {
        Error = "The map layers \"" + tree.string() + "\" are missing.";
        return nullptr;
    }
    // The loader answers with a text, empty on success, which also clears whatever the caller's
    // string held before.
    Error = LoadItemFromFileName(map->FRoot.get(), PDAppFileCode, 0,
                                 TKDMORoot::ClassInfo.ClassCode(), true, false, tree.string(),
                                 false);
    if (!Error.empty())
        return nullptr;

    if (!IsFile(dir / MapDataFile) && !IsFile(dir / "CME" / MapDataFile))
        map->FMissingData = "The map data \"" + std::string(MapDataFile) + "\" is not in \"" +
                            ProgramFolder + "\" nor in its \"CME\" folder.";
    auto* manager = static_cast<TDMDCompiledFileManager*>(
        KAccessInstance<TKCCompiledFileManager, TDMDCompiledFileManager>(1));
    manager->AddSearchDir(ProgramFolder);
    manager->AddSearchDir((dir / "CME").string());
    // Added only when it is not listed yet, so that the same data file is not referenced twice.
    if (!manager->FindRef(MapDataFile))
        manager->AddRef(MapDataFile, false);
    manager->AddClient(map->FRoot.get());
    manager->Refresh(false);

    map->FImages = NewItem<TKGeoImages>(nullptr, -1, "Geo-referenced Images");
    for (const char* island : {"NI", "SI"})
        for (int n = 1; n <= 6; ++n) {
            // The names run from "NIOPSheet1.CMI" to "SIOPSheet6.CMI"; a sheet that is not there
            // is skipped without an error.
            const std::string name = std::string(island) + "OPSheet" + std::to_string(n) + ".CMI";
            const std::filesystem::path file = dir / GeoImagesFolder / name;
            if (!IsFile(file))
                continue;
            auto* image = static_cast<TKGeoImage*>(
                map->FImages->AddChild(TKGeoImage::ClassInfo.ClassCode()));
            image->SetName(name);
            image->SetSourceFile(file.string());
            image->SetShow(true);
            // At 1.5e-3 pixels per map unit a view of 70 km, which is 700000 units, is 1050 pixels
            // wide.
            image->SetEndShowScale(SheetEndScale);
        }
    return map;
}

TSampleMapView::~TSampleMapView()
{
    // The view holds a plain pointer to the tree, so it lets go before the tree is freed. FView is
    // a QPointer and reads null when the parent has already deleted the view.
    if (FView)
        FView->UnregisterAll();
    FImages.reset();
    FRoot.reset();
    // The manager binds layers of the tree just freed; the next map builds a new one.
    delete TKCCompiledFileManager::AccessInstance(0);
}

TKMapRect TSampleMapView::HomeRect()
{
    // NZGD2000 corners through NZGD49 onto the map grid (map units of a tenth of a metre).
    const auto grid = [](double Lat, double Lon) {
        double lat49 = 0, lon49 = 0, h = 0, e = 0, n = 0;
        NZGD2000ToNZGD49(lat49, lon49, h, Lat, Lon, 0);
        LatLongToNZMG(e, n, lat49, lon49);
        return TKMapPoint{MapUnit(e * 10), MapUnit(n * 10)};
    };
    // A rectangle is left, top, right, bottom with north the larger y, so the north-west corner
    // supplies the first pair.
    const TKMapPoint nw = grid(-34.3, 166.3), se = grid(-47.4, 178.7);
    return {nw.x, nw.y, se.x, se.y};
}

TKMOIconMapper* TSampleMapView::CreateView(QWidget* Parent)
{
    auto* view = new TKMOIconMapper(Parent);
    view->setObjectName("MainMap");
    view->ConnectAppControl(FHost);
    view->SetColorMapBckGnd(SeaColor);
    view->SetBuffered(true);
    view->SetShowScale(true);
    view->RegisterLayer(FRoot.get(), "Map", 0, true, false, nullptr, true, 1);
    view->OnViewDrawn = [this](TKMOMapper* V) { DrawImages(V); };

    FPanZoom = std::make_shared<TKMOMapSimpleZoomPan>();
    view->Interaction()->AddInteractor(FPanZoom, -1);
    FKeys = std::make_shared<TKMOMapKeyboardNavigate>();
    FKeys->HomeRect = HomeRect();
    // The key handlers hold their own reference to the interactor, so it lives as long as they do.
    auto keys = FKeys;
    view->OnKeyDown = [keys](QObject* S, uint16_t& K, TShiftState Sh) { keys->KeyDown(S, K, Sh); };
    view->OnKeyUp = [keys](QObject* S, uint16_t& K, TShiftState Sh) { keys->KeyUp(S, K, Sh); };
    // A plain widget takes no keyboard focus, and without focus the key handlers would not be
    // called.
    view->setFocusPolicy(Qt::StrongFocus);
    FView = view;
    return view;
}

void TSampleMapView::DrawImages(TKMOMapper* View)
{
    TCanvas* buffer = View->GetBufferCanvas();
    if (!buffer || !FImages)
        return;
    // Stays zero when no sheet was painted, for instance on views closer than SheetEndScale; the
    // layers that belong over the images then need no second drawing.
    double covered = 0;
    FImages->Draw(0, *buffer, View->GetScreenRect(), View->GetViewRect(), View->GetScale(),
                  covered, nullptr, nullptr);
    if (covered > 0)
        View->RedrawDrawnObjects(buffer, true);
    // The sheets went into the buffer only, so the widget still has to be repainted from it.
    View->update();
}
