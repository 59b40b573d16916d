// Padrel: for now the framework's template application.

#include "appframework/KTemplateMainForm.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Padrel");
    std::unique_ptr<TKTemplateMainForm> form(KCreateMainForm<TKTemplateMainForm>("Padrel", "1.00"));
    form->show();
    // PADREL_GRAB_WINDOW=<file>: saves a picture of the window once it has started, then closes.
    if (const char* grab = std::getenv("PADREL_GRAB_WINDOW")) {
        const QString file = QString::fromLocal8Bit(grab);
        QTimer::singleShot(1500, form.get(), [&form, file] {
            form->grab().save(file);
            form->close();
        });
    }
    return app.exec();
}
