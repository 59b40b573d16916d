/*
 * Paints a teal panel in a shown window and follows its pixels from the host's shared canvas to
 * the screen.
 */
#include "PaintPanelFixture.h"

namespace {

using TPanel = TFilledPanel<TPaintPanel>;

TEST_F(PaintPanelWindow, PaintDrawsIntoTheSharedCanvasAndCopiesIt)
{
    auto* panel = new TPanel(&Top);
    panel->SetIndentBorderStyle(ibsNone);
    panel->SetBounds(10, 20, 60, 40);
    panel->ConnectAppControl(Host);
    Show();

    EXPECT_GT(panel->Paints, 0);
    // At least 60, since a shared canvas may be larger.
    EXPECT_GE(Host.Canvas.GetBitmap().Width(), 60);
    EXPECT_EQ(Shared(5, 5), ToQ(clTeal));
    const QImage screen = Screen(panel);
    EXPECT_EQ(screen.pixelColor(0, 0), ToQ(clTeal));
    EXPECT_EQ(screen.pixelColor(59, 39), ToQ(clTeal));
}

} // namespace
