#pragma once

// A window with paint panels on the offscreen platform, a host that lends them a shared canvas,
// and ways to read back what reached the screen and what lies in the shared canvas.

#include "appframework/paint/KHiddenCanvas.h"
#include "appframework/paint/KPanelHost.h"
#include "appframework/paint/PaintPanel.h"
#include "appframework/paint/PaintPanelHost.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <vector>

using TTestHost = TKPanelHost;

inline QColor ToQ(TColor C)
{
    const TColor rgb = ColorToRGB(C);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Fills itself with one colour and counts its full paints.
template <class TBase> class TFilledPanel : public TBase {
public:
    using TBase::TBase;
    TColor Fill = clTeal;
    int Paints = 0;
    void DrawContent(TCanvas* Canvas, const TRect& Rect) override
    {
        ++Paints;
        Canvas->Brush = TBrush{Fill, bsSolid, nullptr};
        Canvas->FillRect(Rect);
        TBase::DrawContent(Canvas, Rect);
    }
};

class PaintPanelWindow : public ::testing::Test {
protected:
    void SetUp() override { Top.resize(400, 300); }
    void Show()
    {
        Top.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Top));
        QCoreApplication::processEvents();
    }
    QWindow* Window() { return Top.windowHandle(); }
    QPoint At(QWidget* Panel, int X, int Y) { return Panel->mapTo(&Top, QPoint(X, Y)); }
    // What the window system was last given for this panel.
    QImage Screen(QWidget* Panel)
    {
        const QPoint p = Panel->mapTo(&Top, QPoint(0, 0));
        return Top.screen()
            ->grabWindow(Top.winId(), p.x(), p.y(), Panel->width(), Panel->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QColor Shared(int X, int Y) { return Host.Canvas.GetBitmap().Image().pixelColor(X, Y); }

    TTestHost Host;
    QWidget Top;
};
