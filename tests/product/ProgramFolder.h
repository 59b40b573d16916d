#pragma once

// A program folder of Padrel's own in a temporary folder, with a registry of its own that names
// it as the program's folder: the layer tree "Padrel.ml" (one layer, "Coast", bound to the
// compiled map data, eleven more on the same data) and "Padrel.cme" written by the DMD writer, lines across 2 x 2 cells over
// the middle of the North Island. StartPadrel starts the product's main window on it and
// waits until the first view has been drawn.
//
//     ProgramFolder folder;
//     auto form = StartPadrel<TPDMainForm>();
//     ...
//     CloseAndFree(form);

#include "appframework/documents/KObjectFile.h"
#include "gps/GPSController.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/view/KMOIconMapper.h"
#include "platform/system/Registry.h"
#include "product/app/PDAppControl.h"
#include "product/app/PDAppFileCode.h"
#include "product/app/PDFormControlerSettings.h"
#include "product/app/PDMainForm.h"
#include "product/forms/PDOptionsForm.h"
#include "tests/support/ShapeRecordWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempRegistry.h"
#include "tests/support/writers/DMDWriter.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// The map data's bounds: 100 km square round Taupo (map units).
inline constexpr TKMapRect CoastBounds{27300000, 62300000, 28300000, 61300000};

inline TDMDObject CoastObject()
{
    const TKMapRect& b = CoastBounds;
    const auto across = [](const TKMapRect& R) {
        return TShapeRecordWriter(0).Line(2, {{R.Left, R.Bottom}, {R.Right, R.Top}}).Bytes();
    };
    TDMDObject top;
    top.DrawBounds = b;
    top.Columns = top.Rows = 2;
    // Cells load in every view up to the whole country.
    top.NLAW = top.NLAH = 20000000;
    top.MapData = across(b);
    const int32_t side = (b.Right - b.Left) / 2;
    for (int32_t r = 1; r <= 2; ++r)
        for (int32_t c = 1; c <= 2; ++c) {
            TDMDObject cell;
            cell.DrawBounds = {b.Left + (c - 1) * side, b.Bottom + r * side, b.Left + c * side,
                               b.Bottom + (r - 1) * side};
            cell.MapData = across(cell.DrawBounds);
            top.Cells.push_back({c + (r - 1) * 2, {cell}});
        }
    return top;
}

// Makes Folder the program's folder in the (test's) registry.
// The product's Defaults key below the current user.
inline constexpr const char* PadrelDefaultsKey = "Software\\Korvel Software\\Padrel\\1.00\\Defaults\\";

// Names Folder as the program's folder. The user has started Padrel before, so the preferences
// of the first start stay shut unless FirstStart.
inline void NameProgramFolder(const std::string& Folder, bool FirstStart = false)
{
    TRegistry machine(HKEY_LOCAL_MACHINE);
    machine.OpenKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Padrel", true);
    machine.WriteString("Path", Folder);
    if (!FirstStart)
        MarkFirstStartDone(PadrelDefaultsKey);
}

class ProgramFolder {
public:
    ProgramFolder()
    {
        TDMDFixture F;
        F.Entries.push_back({"Coast", CoastObject()});
        EXPECT_TRUE(SaveDMDFile(File("Padrel.cme"), WriteDMDFixture(F, nullptr)));
        auto tree = NewItem<TKDMORoot>(nullptr, -1, "Dynamic Map Root");
        auto* folder = static_cast<TKDMOLayerFolder*>(
            tree->AddChild(TKDMOLayerFolder::ClassInfo.ClassCode()));
        folder->SetName("North Island");
        // Twelve layers on the one map data, so that a load reports its progress.
        for (int i = 0; i < 12; ++i) {
            auto* layer =
                static_cast<TKDMOLayer*>(folder->AddChild(TKDMOLayer::ClassInfo.ClassCode()));
            layer->SetName(i ? "Coast " + std::to_string(i) : std::string("Coast"));
            layer->SetFileName("Coast");
        }
        EXPECT_EQ(SaveItemToFileName(tree.get(), false, PDAppFileCode, 0, File("Padrel.ml")), "");
        NameProgramFolder(Dir.Path().string());
    }

    std::string File(const std::string& Name) const { return Dir.File(Name); }
    std::string Path() const { return Dir.Path().string() + "/"; }

    TempRegistry Registry;
    TempDir Dir;
};

// Runs the event loop as the program does (idle passes included, which QTest::qWaitFor never
// lets happen) until Done answers true, at most Ms milliseconds; answers Done().
template <class F> bool RunUntil(F&& Done, int Ms = 20000)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (Done())
            loop.quit();
    });
    QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
    poll.start();
    if (!Done())
        loop.exec();
    return Done();
}

// Cancels the Preferences whenever they show, as the user closes them, and counts how often
// they did. The first start's Preferences are modal: they are closed from the loop they run.
class PreferencesCloser {
public:
    PreferencesCloser()
    {
        QObject::connect(&Poll, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = dynamic_cast<TPDOptionsForm*>(w); d && d->isVisible()) {
                    ++Shown;
                    d->reject();
                }
        });
        Poll.start(20);
    }
    int Shown = 0;

private:
    QTimer Poll;
};

// The window made, shown and started: the six layers registered, the first view drawn and the
// splash gone.
template <class Form> std::unique_ptr<Form> StartPadrel()
{
    std::unique_ptr<Form> form(KCreateMainForm<Form>());
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_TRUE(RunUntil([&] {
        return form->MainMap->GetRegisteredCount() == 6 && !form->MainMap->IsViewChangePending() &&
               !form->SplashForm();
    }));
    return form;
}

// Closes as the user does, then frees the window. The GPS controller, which lasts as long as
// the program's process, goes with it: the next start in this process begins without the
// receiver a unit of this one connected, as a new process does.
template <class Form> void CloseAndFree(std::unique_ptr<Form>& F)
{
    F->close();
    F.reset();
    delete TKCGPSController::AccessInstance(0);
}
