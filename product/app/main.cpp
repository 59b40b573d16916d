// Padrel: the program entry.

#include "appframework/mainwindow/KAppMainForm.h"
#include "product/app/PDMainForm.h"
#include "platform/widgets/Application.h"

#include <QTimer>
#include <cstdlib>
#include <memory>
#ifdef PADREL_MESA_DRIVER
#include <dlfcn.h>
#endif

int main(int argc, char** argv)
{
#ifdef PADREL_MESA_DRIVER
    // Sanitizer builds only: Mesa unloads its driver at exit, before the leak checker runs, and
    // what the driver keeps would go unnamed; kept loaded, the suppressions match it.
    dlopen(PADREL_MESA_DRIVER, RTLD_LAZY | RTLD_NODELETE);
#endif
    // An error that no handler took care of is shown, and the program goes on.
    TApplication app(argc, argv);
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
