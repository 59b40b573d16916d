#pragma once

// The one widget application of a benchmark run, on the offscreen platform unless another is
// asked for (benchmarks that draw need a QApplication; a run has no display).

#include <QApplication>
#include <cstdlib>

inline void EnsureBenchApplication()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    (void)app;
}
