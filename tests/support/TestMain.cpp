// The main of every test program: Qt runs on the offscreen platform, and settings and caches
// go to a private temporary home, so no test ever touches the user's files.
#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#ifdef PADREL_MESA_DRIVER
#include <dlfcn.h>
#endif

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir home;
    if (home.isValid()) {
        setenv("HOME", home.path().toLocal8Bit().constData(), 1);
        setenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit().constData(), 1);
        setenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit().constData(), 1);
    }
    QStandardPaths::setTestModeEnabled(true);
#ifdef PADREL_MESA_DRIVER
    // Kept loaded, so that the leak checker names what the driver holds to the end (lsan.supp).
    dlopen(PADREL_MESA_DRIVER, RTLD_LAZY | RTLD_NODELETE);
#endif
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
