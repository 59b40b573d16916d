#pragma once

// A map view of a small tree of user objects in a shown window on the offscreen platform, fed
// with real mouse and key events through the window, as a user would.
//
// The view is 400 x 300 pixels over the map rectangle (0, 3000)-(4000, 0): 10 map units to
// the pixel, map x = 10 * pixel x, map y = 3000 - 10 * pixel y. The tree holds a square polygon
// (1000, 1000)-(2000, 2000), under the pixels (100, 100)-(200, 200), and a polyline from
// (2500, 2500) to (3500, 1500) to (3500, 500), drawn above it.

#include "appframework/paint/KPanelHost.h"
#include "itemframework/items/KObserverManager.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "mapengine/objects/KMO.h"
#include "mapengine/view/KMOIconMapper.h"
#include "tests/support/ShapeRecordWriter.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using TMapInputHost = TKPanelHost;

class MapViewInput : public ::testing::Test {
protected:
    static constexpr TKMapRect StartView{0, 3000, 4000, 0};

    void SetUp() override
    {
        TKObserverManager::ReleaseInstance();
        TKUniqueIDManager::ReleaseInstance();
        Root = NewItem<TKMO>(nullptr, 1, "User objects");
        Square = AddObject("Square", TShapeRecordWriter().Line(
                                         1, {{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}}));
        Line = AddObject("Track",
                         TShapeRecordWriter().Line(2, {{2500, 2500}, {3500, 1500}, {3500, 500}}));
        Line->SetLineWidth(3);

        Top.resize(520, 400);
        Map = new TKMOIconMapper(&Top);
        Map->SetIndentBorderStyle(ibsNone);
        Map->SetBounds(0, 0, 400, 300);
        Map->ConnectAppControl(Host);
        Map->RegisterLayer(Root.get(), "User", 1, true, false, nullptr, true, 1);
        Map->SetViewRect(StartView, true, true);
        Map->OnViewChange = [this](TKMOMapper*) { ++Loads; };
        Map->setFocusPolicy(Qt::StrongFocus);
    }
    void TearDown() override
    {
        delete Map; // before the tree it shows
        Map = nullptr;
        Root.reset();
        TKObserverManager::ReleaseInstance();
        TKUniqueIDManager::ReleaseInstance();
    }

    template <class T = TKMO> T* AddObject(const std::string& Name, const TShapeRecordWriter& Shape)
    {
        T* mo = NewItem<T>(Root.get(), 0, Name).release();
        Root->InsertChild(mo, -1, true);
        const TBytes bytes = Shape.Bytes();
        EXPECT_TRUE(mo->SetMapData(bytes.size(), bytes.data()));
        return mo;
    }

    void Show()
    {
        Top.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Top));
        Map->repaint(); // the drawn list that hit tests read
        // Qt drops a move to where the pointer already is: start every test from one place
        // that no test uses.
        QTest::mouseMove(Window(), QPoint(515, 395));
        QCoreApplication::processEvents();
        Loads = 0;
    }
    QWindow* Window() { return Top.windowHandle(); }
    QPoint At(QWidget* W, int X, int Y) { return W->mapTo(&Top, QPoint(X, Y)); }

    // Mouse input through the window, as the window system delivers it.
    void Press(QWidget* W, int X, int Y, Qt::MouseButton B = Qt::LeftButton,
               Qt::KeyboardModifiers M = Qt::NoModifier)
    {
        QTest::mousePress(Window(), B, M, At(W, X, Y));
    }
    void Move(QWidget* W, int X, int Y, Qt::KeyboardModifiers M = Qt::NoModifier)
    {
        QTest::mouseEvent(QTest::MouseMove, Window(), Qt::NoButton, M, At(W, X, Y));
    }
    void Release(QWidget* W, int X, int Y, Qt::MouseButton B = Qt::LeftButton,
                 Qt::KeyboardModifiers M = Qt::NoModifier)
    {
        QTest::mouseRelease(Window(), B, M, At(W, X, Y));
    }
    void Click(QWidget* W, int X, int Y, Qt::MouseButton B = Qt::LeftButton,
               Qt::KeyboardModifiers M = Qt::NoModifier)
    {
        Press(W, X, Y, B, M);
        Release(W, X, Y, B, M);
    }
    // A press, one move per pixel along the straight line to (X2, Y2), and a release there.
    void Drag(QWidget* W, int X1, int Y1, int X2, int Y2, Qt::MouseButton B = Qt::LeftButton,
              Qt::KeyboardModifiers M = Qt::NoModifier)
    {
        Press(W, X1, Y1, B, M);
        MovePixels(W, X1, Y1, X2, Y2, M);
        Release(W, X2, Y2, B, M);
    }
    void MovePixels(QWidget* W, int X1, int Y1, int X2, int Y2,
                    Qt::KeyboardModifiers M = Qt::NoModifier)
    {
        const int steps = std::max(std::abs(X2 - X1), std::abs(Y2 - Y1));
        for (int i = 1; i <= steps; ++i)
            Move(W, X1 + (X2 - X1) * i / steps, Y1 + (Y2 - Y1) * i / steps, M);
    }

    // What reached the screen for a widget.
    QImage Screen(QWidget* W)
    {
        const QPoint p = W->mapTo(&Top, QPoint(0, 0));
        return Top.screen()
            ->grabWindow(Top.winId(), p.x(), p.y(), W->width(), W->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    TKMapPoint MapPointAt(int X, int Y)
    {
        TKMapPoint p;
        Map->ScreenToMap(Point(X, Y), p);
        return p;
    }

    std::unique_ptr<TKMO> Root;
    TKMO* Square = nullptr;
    TKMO* Line = nullptr;
    TMapInputHost Host;
    QWidget Top;
    TKMOIconMapper* Map = nullptr; // owned by Top
    int Loads = 0;                 // view changes that loaded the map's data
};
