/*
 * Paints single settings panel items into an off-screen bitmap and checks the pixels, then feeds
 * mouse presses to a panel or straight to an item and checks the resulting state. The paint tests
 * share a fixture whose bitmap starts out red, so whatever an item draws stands out from untouched
 * pixels. The mouse tests build their own panel and count events through callbacks that capture
 * local variables. No window is shown, so each paint and each press is an explicit call.
 */
#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/settingspanel/KCSPGroups.h"
#include "appframework/settingspanel/KCSPItemKinds.h"
#include "appframework/settingspanel/KCSPSliderList.h"
#include "appframework/settingspanel/KCSettingsPanel.h"
#include "appframework/paint/KScrollbar.h"
#include "itemframework/items/KObserverManager.h"
#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class DisplayItemPaint : public ::testing::Test {
protected:
    DisplayItemPaint() : Bmp(200, 60) { Clear(); }
    void Clear()
    {
        // Red is a colour that none of the paint tests expects from an item, so leftover
        // background cannot pass for a tick or a bevel.
        Bmp.Canvas().Brush.Color = clRed;
        Bmp.Canvas().Brush.Style = bsSolid;
        Bmp.Canvas().FillRect(TRect(0, 0, 200, 60));
    }
    // Counts pixels of exactly colour C in row Y, from X0 up to but not including X1.
    int CountRow(int Y, int X0, int X1, TColor C)
    {
        int N = 0;
        for (int X = X0; X < X1; ++X)
            N += Bmp.Canvas().Pixels(X, Y) == C;
        return N;
    }
    TKCSettingsPanel Panel;
    // Bound to Panel's own item list, so it must stay declared after Panel: members are
    // initialised in declaration order.
    TKCSPDisplayItems& Items = Panel.Items();
    TBitmap Bmp;
};

TEST_F(DisplayItemPaint, SliderTicksThinOutOverANarrowSpan)
{
    TKCSPDISlider* S = Items.AddSlider(nullptr, 24, 0, 1000, 0, 5, nullptr, "");
    const TRect R(0, 0, 117, 24); // a tick span of 100 pixels from x 8
    struct TCase {
        int32_t Frequency;
        // Both ends of the range carry a tick: a frequency of 5 is widened to 10, giving 1000 / 10
        // + 1 = 101, while 250 gives 1000 / 250 + 1 = 5. Zero draws none.
        int Ticks;
    };
    // A range of 1000 over 100 pixels: at most one tick per 10 units.
    for (const TCase& C : std::vector<TCase>{{5, 101}, {0, 0}, {250, 5}}) {
        // Without this the 101 ticks of the first case would still be counted in the next one.
        Clear();
        S->SetTickFrequency(C.Frequency);
        S->Paint(Bmp.Canvas(), R, R);
        EXPECT_EQ(CountRow(22, 0, 117, clBlack), C.Ticks) << C.Frequency;
        EXPECT_EQ(CountRow(23, 0, 117, clBlack), 0);
    }
}

TEST_F(DisplayItemPaint, MemoMeasuresItsLongestLineOnce)
{
    // AddItem creates the kind given by the ClassInfo argument, which is what makes the downcast
    // valid.
    TKCSPDIMemo* M = static_cast<TKCSPDIMemo*>(Items.AddItem(nullptr, &TKCSPDIMemo::ClassInfo, "",
                                                             "", nullptr, 60, clWindow, 0, 0,
                                                             "Arial", 8, false, false, 1, 0, ""));
    TStringList Lines;
    Lines.Add("short");
    Lines.Add("a much longer line of text than the first");
    M->SetLines(Lines);
    // -1 marks a width not measured yet; setting the lines does not measure them, the next Paint
    // does.
    EXPECT_EQ(M->GetLongestLine(), -1);
    const TRect R(0, 0, 120, 60);
    M->Paint(Bmp.Canvas(), R, R);
    const int32_t Plain = M->GetLongestLine();
    EXPECT_GT(Plain, 120);
    EXPECT_EQ(M->GetHorzBar().Max, Plain);
    EXPECT_EQ(M->GetVertBar().PageSize, 2);
    // Bold glyphs change the text width, so the stored measurement is dropped and taken again by
    // the next Paint.
    M->SetTextBold(true);
    EXPECT_EQ(M->GetLongestLine(), -1);
    M->Paint(Bmp.Canvas(), R, R);
    EXPECT_GT(M->GetLongestLine(), Plain);
}

TEST_F(DisplayItemPaint, IconButtonWithoutImagesDrawsNoPlaceholder)
{
    auto* B = static_cast<TKCSPDIIconBtn*>(Items.AddItem(nullptr, &TKCSPDIIconBtn::ClassInfo, "",
                                                         "", nullptr, 21, clBtnFace, 0, clBlack,
                                                         "Arial", 8, false, false, 2, 0, ""));
    ASSERT_NE(B, nullptr);
    const TRect R(0, 0, 100, 21);
    B->Paint(Bmp.Canvas(), R, R);
    // The caption is empty, so black in the middle row could come only from a placeholder. Three
    // pixels at either end are left out.
    EXPECT_EQ(CountRow(10, 3, 97, clBlack), 0);
    TRect Img;
    B->GetImageRect(R, Img);
    EXPECT_EQ(Img, EmptyMarkerRect);
}

TEST_F(DisplayItemPaint, BevelStylesOutlineOrFrame)
{
    TKCSPDIHeading* H = Items.AddSpacer(nullptr, 20);
    H->SetBackgroundColor(clWhite);
    const TRect R(0, 0, 50, 20);
    H->SetOuterBevel(1);
    H->SetInnerBevel(3);
    H->Paint(Bmp.Canvas(), R, R);
    // The outer bevel takes pixel (0, 0) and the inner one (1, 1), so the two corners tell the
    // styles apart; swapping the styles below must swap the results.
    EXPECT_NE(Bmp.Canvas().Pixels(0, 0), clWhite); // lowered frame
    EXPECT_EQ(Bmp.Canvas().Pixels(1, 1), clWhite); // outline in the background colour
    Clear();
    H->SetOuterBevel(3);
    H->SetInnerBevel(1);
    H->Paint(Bmp.Canvas(), R, R);
    EXPECT_EQ(Bmp.Canvas().Pixels(0, 0), clWhite);
    EXPECT_NE(Bmp.Canvas().Pixels(1, 1), clWhite);
    EXPECT_EQ(Bmp.Canvas().Pixels(25, 10), clWhite);
}

TEST(SettingsPanelMouse, SecondPressReleasesTheCapturedItemFirst)
{
    TKCSettingsPanel Panel;
    Panel.resize(200, 100);
    int Clicks = 0;
    Panel.Items().AddTitle(nullptr, 20, "T", 0, clBtnFace, clBtnText, false);
    TKCSPDIBtn* B = Panel.Items().AddButton(
        nullptr, "B", [&Clicks](TKCSPDisplayItem*) { ++Clicks; }, 20, "");
    // The title above is 20 pixels high, so y 25 falls on the button and y 5 on the title.
    Panel.DoMouseDown(&Panel, mbLeft, ssLeft, 50, 25);
    EXPECT_EQ(Panel.GetCapturedItem(), B);
    // The release was lost: the next press (on the heading) releases the button first.
    Panel.DoMouseDown(&Panel, mbLeft, ssLeft, 50, 5);
    // The click comes from the late release of the button; the heading takes no capture, so none
    // remains afterwards.
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Panel.GetCapturedItem(), nullptr);
}

TEST(SettingsPanelMouse, ListPressBelowTheItemsStillReports)
{
    TKCSettingsPanel Panel;
    int Clicks = 0;
    TKCSPDIListbox* L = Panel.Items().AddListbox(
        nullptr, 60, [&Clicks](TKCSPDisplayItem*) { ++Clicks; }, "one,two", 0, "");
    TBitmap Bmp(100, 60);
    const TRect R(0, 0, 100, 60);
    // With a border pixel and 12-pixel rows, y 40 gives (40 - 1) / 12 = 3, past the last index 1.
    // The selection stays, but the event still fires.
    L->MouseDown(nullptr, mbLeft, 0, Bmp.Canvas(), R, 20, 40); // row 3 of 2
    EXPECT_EQ(L->GetItemIndex(), 0);
    EXPECT_EQ(Clicks, 1);
    L->MouseDown(nullptr, mbLeft, 0, Bmp.Canvas(), R, 20, 5); // the selected row
    EXPECT_EQ(Clicks, 1);
}

TEST(SettingsPanelMouse, FoldToggleNotifiesChildAdded)
{
    TKCSettingsPanel Panel;
    TKCSPDisplayItemGroup* G = Panel.Items().AddFoldGroup(nullptr, 12, "F", 8, false, "F");
    std::vector<int32_t> Flags;
    // Only the address matters: it identifies the callback, so deregistering can pass a different,
    // empty lambda with the same address.
    static const char Code = 0;
    TKObserverManager::Instance()->RegisterObserver(
        &Flags, &Panel.Items(),
        TKObserverCallback(
            &Code, [&Flags](TKObservedItem*, TKObservedItem*, int32_t F) { Flags.push_back(F); }),
        cfAll, true);
    TBitmap Bmp(100, 40);
    // y 11 is the last row of the 12-pixel title bar.
    G->MouseDown(nullptr, mbLeft, 0, Bmp.Canvas(), TRect(0, 0, 100, 12), 50, 11);
    EXPECT_FALSE(G->GetFoldedUp());
    ASSERT_FALSE(Flags.empty());
    EXPECT_TRUE(Flags.back() & cfChildAdded);
    // A press below the title bar captures but does not fold.
    EXPECT_EQ(G->MouseDown(nullptr, mbLeft, 0, Bmp.Canvas(), TRect(0, 0, 100, 20), 50, 15), G);
    EXPECT_FALSE(G->GetFoldedUp());
    // Flags is destroyed before Panel, and the callback holds a reference to it, so the
    // registration has to end here.
    TKObserverManager::Instance()->DeregisterObserver(
        &Flags, &Panel.Items(),
        TKObserverCallback(&Code, [](TKObservedItem*, TKObservedItem*, int32_t) {}));
}

} // namespace
