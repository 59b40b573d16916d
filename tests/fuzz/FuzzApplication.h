#pragma once

// The one widget application of a fuzz run, made at the first input on the offscreen platform
// (a fuzz run has no display).

#include <QApplication>
#include <QByteArray>
#include <memory>

inline void EnsureFuzzApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }();
}
