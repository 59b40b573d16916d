// tool-links: mapengine appframework
// Opens a window with a map view over the sample map in a program folder, as the program shows
// it: the default layer tree bound to "Padrel.cme", the relief sheets of "GeoImages" drawn after
// every load (on views wider than about 70 km) with the layers meant for images drawn again over
// them.
//
//     ShowSampleMap <program folder> [--no-images] [<longitude> <latitude> <width in km>]
//
// Without a position the view shows the whole of New Zealand. PADREL_GRAB_WINDOW=<file> saves
// a picture of the window once it has drawn, then closes it.
#include "appframework/KHiddenCanvas.h"
#include "appframework/KObjectFile.h"
#include "appframework/PaintPanelHost.h"
#include "mapengine/DMDCompiledFile.h"
#include "mapengine/KDMOLayer.h"
#include "mapengine/KGeoImage.h"
#include "mapengine/KMOMapper.h"
#include "product/PDAppFileCode.h"
#include "tools/SampleGeometry.h"
#include "tools/SampleMapCompiler.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Lends the view the shared canvas and the point buffer, as the application control does.
class TViewHost : public IKPaintPanelHost {
public:
    TKHiddenCanvas* GetHiddenCanvas() override { return &Canvas; }
    void GetPointBuffer(TPoint*& Buffer, int16_t& Capacity) override
    {
        Buffer = Points.data();
        Capacity = int16_t(Points.size());
    }
    TKHiddenCanvas Canvas;
    std::vector<TPoint> Points = std::vector<TPoint>(32767);
};

constexpr TColor Sea = 0xEBDCC8; // the sheets' sea, as a colour value
// The relief has a pixel of 2 arc minutes: on views narrower than about 70 km it would only
// blur the vector map, so the sheets are drawn up to this scale (pixels per map unit).
constexpr double ReliefEndScale = 1.5e-3;

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    bool images = true;
    if (auto it = std::find(args.begin(), args.end(), "--no-images"); it != args.end()) {
        images = false;
        args.erase(it);
    }
    if (args.size() != 1 && args.size() != 4) {
        std::fprintf(stderr, "usage: ShowSampleMap <program folder> [--no-images] "
                             "[<longitude> <latitude> <width in km>]\n");
        return 2;
    }
    const std::string dir = args[0];

    auto root = NewItem<TKDMORoot>(nullptr, -1, "Dynamic Map Root");
    const std::string err =
        LoadItemFromFileName(root.get(), PDAppFileCode, 0, TKDMORoot::ClassInfo.ClassCode(), true,
                             false, dir + "/" + SampleLayerTreeName, false);
    if (!err.empty()) {
        std::fprintf(stderr, "ShowSampleMap: %s\n", err.c_str());
        return 1;
    }
    auto* manager = static_cast<TDMDCompiledFileManager*>(
        KAccessInstance<TKCCompiledFileManager, TDMDCompiledFileManager>(1));
    manager->AddSearchDir(dir);
    manager->AddRef(SampleMapDataName, false);
    manager->AddClient(root.get());
    manager->Refresh(false);

    auto geo = NewItem<TKGeoImages>(nullptr, -1, "Geo-referenced Images");
    for (const char* island : {"NI", "SI"})
        for (int n = 1; n <= 6; ++n) {
            const std::string name = std::string(island) + "OPSheet" + std::to_string(n) + ".CMI";
            auto* image =
                static_cast<TKGeoImage*>(geo->AddChild(TKGeoImage::ClassInfo.ClassCode()));
            image->SetName(name);
            image->SetSourceFile(dir + "/" + SampleGeoImagesFolder + "/" + name);
            image->SetShow(true);
            image->SetEndShowScale(ReliefEndScale);
        }

    QWidget form;
    form.setWindowTitle("Padrel sample map");
    form.resize(1000, 800);
    TViewHost host;
    auto* view = new TKMOMapper(&form);
    view->SetBounds(0, 0, 1000, 800);
    view->ConnectAppControl(host);
    view->SetColorMapBckGnd(Sea);
    view->SetBuffered(true);
    view->SetShowScale(true);
    view->RegisterLayer(root.get(), "Map", 0, true, false, nullptr, true, 1);
    // After each load the images go into the buffer, with the layers meant for them on top.
    view->OnViewDrawn = [&](TKMOMapper* v) {
        TCanvas* buffer = v->GetBufferCanvas();
        if (!images || !buffer)
            return;
        double covered = 0;
        geo->Draw(0, *buffer, v->GetScreenRect(), v->GetViewRect(), v->GetScale(), covered, nullptr,
                  nullptr);
        if (covered > 0)
            v->RedrawDrawnObjects(buffer, true);
        v->update();
    };
    form.show();

    TKMapRect rect{};
    if (args.size() == 4) {
        TKMapPoint c;
        if (!GeoToMapGrid({std::atof(args[1].c_str()), std::atof(args[2].c_str())}, c)) {
            std::fprintf(stderr, "ShowSampleMap: the position lies outside the map grid\n");
            return 1;
        }
        const MapUnit half = MapUnit(std::atof(args[3].c_str()) * 10000 / 2);
        rect = {c.x - half, c.y + half * 8 / 10, c.x + half, c.y - half * 8 / 10};
    } else {
        TKMapPoint nw, se;
        GeoToMapGrid({166.3, -34.3}, nw);
        GeoToMapGrid({178.7, -47.4}, se);
        rect = {nw.x, nw.y, se.x, se.y};
    }
    view->SetViewRect(rect, true, true);

    if (const char* grab = std::getenv("PADREL_GRAB_WINDOW")) {
        const QString file = QString::fromLocal8Bit(grab);
        QTimer::singleShot(2500, &form, [&form, file] {
            form.grab().save(file);
            form.close();
        });
    }
    const int rc = app.exec();
    delete view;
    root.reset();
    delete TKCCompiledFileManager::AccessInstance(0);
    return rc;
}
