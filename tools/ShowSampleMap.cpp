// tool-links: product mapengine appframework
// Shows the sample map as the program does (its start map and main map view, sheets and all)
// on a view of a given width around a place, and saves a picture of the view once it has
// drawn:
//
//     ShowSampleMap <longitude> <latitude> <width in km> <picture.png> [program folder]
//
// The program folder is where "Padrel.ml", "Padrel.cme" and "GeoImages" are (by default the
// build's, the folder above this tool's).
#include "mapengine/view/KMOIconMapper.h"
#include "tools/SampleMapView.h"
#include "tools/SampleGeometry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: ShowSampleMap <longitude> <latitude> <width in km> "
                             "<picture.png> [program folder]\n");
        return 2;
    }
    QApplication app(argc, argv);
    const double lon = std::atof(argv[1]), lat = std::atof(argv[2]), km = std::atof(argv[3]);
    const QString picture = QString::fromLocal8Bit(argv[4]);
    const std::string folder =
        argc == 6 ? std::string(argv[5])
                  : (QCoreApplication::applicationDirPath() + "/..").toStdString();
    TKMapPoint centre;
    if (!(km > 0) || !GeoToMapGrid({lon, lat}, centre)) {
        std::fprintf(stderr, "ShowSampleMap: no place on the map grid at %s %s, %s km\n", argv[1],
                     argv[2], argv[3]);
        return 2;
    }
    std::string error;
    std::unique_ptr<TSampleMapView> map = TSampleMapView::Open(folder, error);
    if (!map) {
        std::fprintf(stderr, "ShowSampleMap: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<TKMOIconMapper> view(map->CreateView(nullptr));
    view->resize(1000, 700);
    view->show();
    const MapUnit half = MapUnit(km * 10000 / 2); // map units are decimetres
    const TKMapRect rect{centre.x - half, centre.y + half * 7 / 10, centre.x + half,
                         centre.y - half * 7 / 10};
    int rc = 1;
    QTimer::singleShot(0, view.get(), [&] {
        view->SetViewRect(rect, true, true);
        // Cells load and the sheets draw after the view has painted: the picture is taken once
        // it has stopped changing, within ten seconds.
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        auto last = std::make_shared<QImage>();
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [&, timer, last, poll] {
            const QImage now = view->grab().toImage();
            if ((now == *last && timer->elapsed() > 1500) || timer->elapsed() > 10000) {
                rc = now.save(picture) ? 0 : 1;
                app.quit();
                return;
            }
            *last = now;
            QTimer::singleShot(300, view.get(), *poll);
        };
        QTimer::singleShot(300, view.get(), *poll);
    });
    app.exec();
    view.reset();
    map.reset();
    return rc;
}
