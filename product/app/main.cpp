// Padrel: the framework's main window around the map of the program folder.

#include "appframework/mainwindow/KTemplateMainForm.h"
#include "mapengine/view/KMOIconMapper.h"
#include "platform/widgets/MessageDialogs.h"
#include "product/app/PDStartMap.h"

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Padrel");
    std::unique_ptr<TKTemplateMainForm> form(KCreateMainForm<TKTemplateMainForm>("Padrel", "1.00"));

    std::string error;
    std::unique_ptr<TPDStartMap> map =
        TPDStartMap::Open(QCoreApplication::applicationDirPath().toStdString(), error);
    if (map) {
        TKMOIconMapper* view = map->CreateView(form.get());
        form->setCentralWidget(view);
        view->setFocus();
        // Once the window has its size: a view set before would fit a rectangle of no size.
        QTimer::singleShot(0, view, [view] { view->SetViewRect(TPDStartMap::HomeRect(), true, true); });
        if (!map->MissingData().empty())
            error = map->MissingData();
    }
    form->show();
    if (!error.empty())
        QTimer::singleShot(0, form.get(), [error] { ShowError(error); });

    // PADREL_GRAB_WINDOW=<file>: saves a picture of the window once it has started, then closes.
    if (const char* grab = std::getenv("PADREL_GRAB_WINDOW")) {
        const QString file = QString::fromLocal8Bit(grab);
        QTimer::singleShot(2500, form.get(), [&form, file] {
            form->grab().save(file);
            form->close();
        });
    }
    const int rc = app.exec();
    form.reset();
    map.reset();
    return rc;
}
