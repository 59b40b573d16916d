#pragma once

// A map view over layers of real ".cme" files, painted in a window on the offscreen platform
// through a host that lends it the shared canvas and the point buffer.

#include "mapengine/view/KMOMapper.h"
#include "tests/appframework/PaintPanelFixture.h"
#include "tests/mapengine/DMDFixture.h"

#include <QImage>
#include <functional>
#include <string>

// A closed square polygon over B.
inline std::vector<uint8_t> BoxShape(const TKMapRect& B)
{
    return TShapeRecordWriter(0)
        .Line(1, {{B.Left, B.Bottom}, {B.Right, B.Bottom}, {B.Right, B.Top}, {B.Left, B.Top},
                  {B.Left, B.Bottom}})
        .Bytes();
}

// A top object without cells that draws a filled box.
inline TDMDObject BoxObject(const TKMapRect& B)
{
    TDMDObject o;
    o.DrawBounds = B;
    o.MapData = BoxShape(B);
    return o;
}

inline TColor ToTColor(const QColor& C)
{
    return RGB(uint8_t(C.red()), uint8_t(C.green()), uint8_t(C.blue()));
}

class MapViewTest : public DMDTest {
protected:
    void SetUp() override
    {
        DMDTest::SetUp();
        Form.resize(800, 600);
        View = new TKMOMapper(&Form);
        View->SetBounds(0, 0, 800, 600);
        View->ConnectAppControl(Host);
        View->SetColorMapBckGnd(clWhite);
        View->SetBuffered(true);
    }
    void TearDown() override
    {
        delete View;
        View = nullptr;
        DMDTest::TearDown();
    }
    // A layer whose objects fill with Color (set before the file is registered, as the
    // objects take their style over when they are read).
    TKDMOLayer* FilledLayer(const std::string& FileName, TColor Color)
    {
        TKDMOLayer* l = AddLayer(Root.get(), FileName);
        l->SetFill(true);
        l->SetFillColor(Color);
        l->SetLineColor(Color);
        return l;
    }
    void Show()
    {
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
        QCoreApplication::processEvents();
    }
    void Paint()
    {
        View->repaint();
        QCoreApplication::processEvents();
    }
    // The view's last picture in the shared canvas.
    const QImage& Picture() { return Host.Canvas.GetBitmap().Image(); }
    TColor At(int X, int Y) { return ToTColor(Picture().pixelColor(X, Y)); }
    int CountOf(TColor Color)
    {
        const QImage& img = Picture();
        int n = 0;
        for (int y = 0; y < View->Height(); ++y)
            for (int x = 0; x < View->Width(); ++x)
                n += ToTColor(img.pixelColor(x, y)) == Color;
        return n;
    }

    TTestHost Host;
    QWidget Form;
    TKMOMapper* View = nullptr;
};
