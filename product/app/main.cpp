// Padrel: the program entry.

#include "appframework/mainwindow/KAppMainForm.h"
#include "product/app/PDMainForm.h"

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Padrel");
    std::unique_ptr<TPDMainForm> form(KCreateMainForm<TPDMainForm>());
    form->show();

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
    return rc;
}
