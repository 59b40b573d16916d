#include "PaintPanelFixture.h"

#include "appframework/paint/DrawRoutines.h"

#include <string>

namespace {

// The pixels of the panel's top edge between X1 and X2 that are not Color.
int Marked(const QImage& Screen, int X1, int X2, int Y, TColor Color)
{
    int n = 0;
    for (int x = X1; x < X2; ++x)
        n += Screen.pixelColor(x, Y) != ToQ(Color);
    return n;
}

using TPanel = TFilledPanel<TPaintPanel>;

TEST_F(PaintPanelWindow, PaintDrawsIntoTheSharedCanvasAndCopiesIt)
{
    auto* panel = new TPanel(&Top);
    panel->SetIndentBorderStyle(ibsNone);
    panel->SetBounds(10, 20, 60, 40);
    std::vector<std::string> order;
    panel->OnHiddenPaint = [&](QObject* Sender, TCanvas& Canvas) {
        EXPECT_EQ(Sender, panel);
        EXPECT_EQ(&Canvas, &Host.Canvas.GetBitmap().Canvas());
        order.push_back("hidden");
        // Added to the picture before it goes to the screen.
        Canvas.Brush = TBrush{clRed, bsSolid, nullptr};
        Canvas.FillRect(Rect(0, 0, 5, 5));
    };
    panel->OnPaint = [&](QObject*) {
        order.push_back("paint");
        // Drawn after the copy: only the next paint would show it.
        panel->GetPaintCanvas()->Brush = TBrush{clYellow, bsSolid, nullptr};
        panel->GetPaintCanvas()->FillRect(Rect(50, 30, 60, 40));
    };
    panel->ConnectAppControl(Host);
    EXPECT_EQ(panel->GetHiddenCanvas(), &Host.Canvas);
    Show();

    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "hidden");
    EXPECT_EQ(order[1], "paint");
    EXPECT_EQ(Shared(20, 20), ToQ(clTeal));
    const QImage screen = Screen(panel);
    EXPECT_EQ(screen.pixelColor(2, 2), ToQ(clRed));
    EXPECT_EQ(screen.pixelColor(20, 20), ToQ(clTeal));
    EXPECT_EQ(screen.pixelColor(55, 35), ToQ(clTeal));
    EXPECT_EQ(Shared(55, 35), ToQ(clYellow));
}

TEST_F(PaintPanelWindow, WithoutASharedCanvasItPaintsStraightOntoTheWindow)
{
    auto* panel = new TPanel(&Top);
    panel->SetIndentBorderStyle(ibsNone);
    panel->SetBounds(0, 0, 50, 30);
    bool hidden = false;
    panel->OnHiddenPaint = [&](QObject*, TCanvas&) { hidden = true; };
    QPaintDevice* duringPaint = nullptr;
    panel->OnPaint = [&](QObject*) { duringPaint = panel->GetPaintCanvas()->Device(); };
    Show();

    EXPECT_GT(panel->Paints, 0);
    EXPECT_FALSE(hidden);
    EXPECT_EQ(duringPaint, panel); // the window canvas of that paint
    EXPECT_EQ(Screen(panel).pixelColor(25, 15), ToQ(clTeal));
    EXPECT_TRUE(Host.Canvas.GetBitmap().Empty());
}

TEST_F(PaintPanelWindow, PanelsShareOneCanvasThatGrowsToTheLargest)
{
    auto* big = new TPanel(&Top);
    auto* small = new TPanel(&Top);
    big->SetIndentBorderStyle(ibsNone);
    small->SetIndentBorderStyle(ibsNone);
    big->SetBounds(0, 0, 120, 50);
    small->SetBounds(200, 100, 30, 80);
    small->Fill = clNavy;
    big->ConnectAppControl(Host);
    small->ConnectAppControl(Host);
    // Attaching grows to each panel's size.
    EXPECT_EQ(Host.Canvas.GetBitmap().Width(), 120);
    EXPECT_EQ(Host.Canvas.GetBitmap().Height(), 80);
    // Resizing grows to the panel's right and bottom edge in its parent.
    small->SetBounds(200, 100, 30, 90);
    EXPECT_EQ(Host.Canvas.GetBitmap().Width(), 230);
    EXPECT_EQ(Host.Canvas.GetBitmap().Height(), 190);
    Show();

    // Each copies its own part from the top-left corner of the canvas.
    EXPECT_EQ(Screen(big).pixelColor(100, 40), ToQ(clTeal));
    EXPECT_EQ(Screen(small).pixelColor(20, 85), ToQ(clNavy));
    EXPECT_EQ(Screen(big).pixelColor(10, 10), ToQ(clTeal));

    // An exact, smaller size (as the map copy to the clipboard leaves it) is grown back.
    Host.Canvas.EnsureSize(10, 10, true);
    big->repaint();
    EXPECT_GE(Host.Canvas.GetBitmap().Width(), 120);
    EXPECT_EQ(Screen(big).pixelColor(100, 40), ToQ(clTeal));
}

TEST_F(PaintPanelWindow, BorderLiesOnTopOfTheContent)
{
    struct Case {
        TKIndentBorderStyle Style;
        TColor TopLeft, BottomRight;
    };
    const Case cases[] = {
        {ibsRaised, clBtnHighlight, clBtnShadow},
        {ibsSunken, clBtnShadow, clBtnHighlight},
        {ibsNone, clTeal, clTeal},
    };
    auto* panel = new TPanel(&Top);
    panel->SetBounds(0, 0, 40, 30);
    panel->ConnectAppControl(Host);
    Show();
    EXPECT_EQ(panel->GetIndentBorderStyle(), ibsRaised);
    for (const Case& c : cases) {
        panel->SetIndentBorderStyle(c.Style);
        panel->repaint();
        const QImage screen = Screen(panel);
        EXPECT_EQ(screen.pixelColor(0, 0), ToQ(c.TopLeft)) << c.Style;
        EXPECT_EQ(screen.pixelColor(39, 15), ToQ(c.BottomRight)) << c.Style;
        EXPECT_EQ(screen.pixelColor(20, 29), ToQ(c.BottomRight)) << c.Style;
        EXPECT_EQ(screen.pixelColor(20, 15), ToQ(clTeal)) << c.Style;
    }
}

class TDesignPanel : public TPaintPanel {
public:
    using TPaintPanel::TPaintPanel;
    bool LiveAtDesignTime = false;
    bool PaintsAtDesignTime() const override { return LiveAtDesignTime; }
    void DrawContent(TCanvas* Canvas, const TRect& Rect) override
    {
        Canvas->Brush = TBrush{clLime, bsSolid, nullptr};
        Canvas->FillRect(Rect);
        TPaintPanel::DrawContent(Canvas, Rect);
    }
};

TEST_F(PaintPanelWindow, InADesignerItShowsAPlaceholderUnlessItPaintsThere)
{
    auto* panel = new TDesignPanel(&Top);
    panel->setObjectName("MapView");
    panel->SetIndentBorderStyle(ibsNone);
    panel->SetBounds(0, 0, 120, 40);
    panel->ConnectAppControl(Host);
    panel->SetDesigning(true);
    Show();
    QImage screen = Screen(panel);
    EXPECT_EQ(screen.pixelColor(0, 0), ToQ(clBtnShadow));
    EXPECT_EQ(screen.pixelColor(3, 3), ToQ(clBtnFace));
    int text = 0; // pixels of the name in the middle
    for (int x = 30; x < 90; ++x)
        for (int y = 10; y < 30; ++y)
            text += screen.pixelColor(x, y) != ToQ(clBtnFace);
    EXPECT_GT(text, 20);

    panel->LiveAtDesignTime = true;
    panel->repaint();
    EXPECT_EQ(Screen(panel).pixelColor(3, 3), ToQ(clLime));
}

TEST_F(PaintPanelWindow, DisconnectingDropsTheSharedCanvas)
{
    auto* panel = new TPanel(&Top);
    panel->SetBounds(0, 0, 40, 30);
    panel->ConnectAppControl(Host);
    panel->DisconnectAppControl();
    EXPECT_EQ(panel->GetHiddenCanvas(), nullptr);
    Host.Canvas.GetBitmap().Canvas().Brush = TBrush{clPurple, bsSolid, nullptr};
    Host.Canvas.GetBitmap().Canvas().FillRect(Rect(0, 0, 40, 30));
    Show();
    EXPECT_EQ(Shared(20, 15), ToQ(clPurple)); // painted without it
    EXPECT_EQ(Screen(panel).pixelColor(20, 15), ToQ(clTeal));

    TPoint* buffer = nullptr;
    int16_t capacity = 0;
    Host.GetPointBuffer(buffer, capacity);
    EXPECT_EQ(capacity, 32767);
}

// Drawing outside a paint, as a rubber band does while the mouse moves.
TEST_F(PaintPanelWindow, DrawingOutsideAPaintShowsAtOnceAndLastsUntilTheNextPaint)
{
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared canvas" : "no shared canvas");
        auto* panel = new TPanel(&Top);
        panel->SetIndentBorderStyle(ibsNone);
        panel->SetBounds(0, 0, 80, 60);
        if (shared)
            panel->ConnectAppControl(Host);
        panel->show();
        Show();
        const int paints = panel->Paints;

        const TRect band = Rect(10, 10, 50, 40);
        DrawXorDottedRect(panel->Canvas(), clWhite, band);
        panel->FlushCanvas(Rect(0, 0, 80, 60));
        const QImage once = Screen(panel);
        EXPECT_GT(Marked(once, 10, 50, 10, clTeal), 10); // dots inverted
        EXPECT_EQ(once.pixelColor(30, 25), ToQ(clTeal));
        // Shown by a copy, not by drawing the content again; a panel that painted straight
        // onto the window first draws its picture once where the drawing goes.
        EXPECT_EQ(panel->Paints, paints + (shared ? 0 : 1));

        DrawXorDottedRect(panel->Canvas(), clWhite, band);
        panel->FlushCanvas();
        EXPECT_EQ(Marked(Screen(panel), 0, 80, 10, clTeal), 0); // drawn twice: gone
        EXPECT_EQ(panel->Paints, paints + (shared ? 0 : 1));

        // Without an explicit flush it shows once the event loop runs.
        DrawXorDottedRect(panel->Canvas(), clWhite, band);
        QCoreApplication::processEvents();
        EXPECT_GT(Marked(Screen(panel), 10, 50, 10, clTeal), 10);

        // A full paint draws the content again over it.
        panel->repaint();
        EXPECT_GT(panel->Paints, paints);
        EXPECT_EQ(Marked(Screen(panel), 0, 80, 10, clTeal), 0);
        delete panel;
    }
}

TEST_F(PaintPanelWindow, DrawingOutsideAPaintStartsFromThePanelsOwnPicture)
{
    auto* a = new TPanel(&Top);
    auto* b = new TPanel(&Top);
    a->SetIndentBorderStyle(ibsNone);
    b->SetIndentBorderStyle(ibsNone);
    a->SetBounds(0, 0, 80, 60);
    b->SetBounds(100, 0, 80, 60);
    b->Fill = clMaroon;
    a->ConnectAppControl(Host);
    b->ConnectAppControl(Host);
    Show();
    a->repaint();
    b->repaint(); // the shared canvas now holds b's picture

    a->Canvas().SetPixel(40, 30, clWhite);
    a->FlushCanvas();
    const QImage screen = Screen(a);
    EXPECT_EQ(screen.pixelColor(40, 30), QColor(Qt::white));
    EXPECT_EQ(screen.pixelColor(5, 5), ToQ(clTeal)); // not b's maroon
    EXPECT_EQ(Screen(b).pixelColor(5, 5), ToQ(clMaroon));
}

} // namespace
