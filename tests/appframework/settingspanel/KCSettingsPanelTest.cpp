#include "appframework/settingspanel/KCSettingsPanel.h"

#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/settingspanel/KCSPGroups.h"
#include "appframework/settingspanel/KCSPItemKinds.h"
#include "appframework/settingspanel/KCSPSliderList.h"
#include "appframework/paint/KHiddenCanvas.h"
#include "appframework/paint/KScrollbar.h"
#include "itemframework/records/BufCodec.h"
#include "platform/graphics/Bitmap.h"

#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// A panel of every kind, 200 x 300 pixels with the sunken border and the vertical bar: the
// content is (1, 1)-(191, 299) and the bands stack from row 1:
//   title 1-21, button 21-43, fold group 43-57 (folded), group 57-106 (check 59-80,
//   slider 80-104), splitter 106-127 (columns split at x 96), list box 127-167.
class SettingsPanelTest : public ::testing::Test {
protected:
    SettingsPanelTest()
    {
        Panel.resize(200, 300);
        Panel.Color = 0x00123456;
        TKCSPDisplayItems& I = Panel.Items();
        Title = I.AddTitle(nullptr, 20, "Settings", 0, clBtnFace, clBtnText, true);
        Button = I.AddButton(nullptr, "Apply", Count("Apply"), 22, "Apply");
        Fold = I.AddFoldGroup(nullptr, 14, "More", 8, true, "More");
        Inner = I.AddCheckButton(Fold, "Inner", Count("Inner"), false, 21, 12, false, "Inner");
        Group = I.AddGroup(nullptr, 0, 2, 2, 2, 2, "Options");
        Grid = I.AddCheckButton(Group, "Grid", Count("Grid"), false, 21, 12, false, "Grid");
        Slider = I.AddSlider(Group, 24, 0, 100, 0, 20, Count("Level"), "Level");
        Split = I.AddSplitter(nullptr, 0, 50, 0, 0, 0, 0);
        RadioA = I.AddRadioButton(Split->GetLeft(), "A", Count("A"), true, 21, 12, "A");
        RadioB = I.AddRadioButton(Split->GetRight(), "B", Count("B"), false, 21, 12, "B");
        List = I.AddListbox(nullptr, 40, Count("List"), "a,b,c,d,e,f,g,h", 1, "List");
    }

    TKCSPItemEvent Count(const std::string& Name)
    {
        return [this, Name](TKCSPDisplayItem*) { ++Fired[Name]; };
    }
    void Show()
    {
        Panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Panel));
        Panel.repaint();
    }
    void Click(int X, int Y) { QTest::mouseClick(&Panel, Qt::LeftButton, {}, QPoint(X, Y)); }

    TKCSettingsPanel Panel;
    std::map<std::string, int> Fired;
    TKCSPDIHeading* Title;
    TKCSPDIBtn* Button;
    TKCSPDisplayItemGroup* Fold;
    TKCSPDICheckedBtn* Inner;
    TKCSPDisplayItemGroup* Group;
    TKCSPDICheckedBtn* Grid;
    TKCSPDISlider* Slider;
    TKCSPDisplayItemSplitter* Split;
    TKCSPDICheckedBtn* RadioA;
    TKCSPDICheckedBtn* RadioB;
    TKCSPDIListbox* List;
};

TEST_F(SettingsPanelTest, BuildersLayTheBandsOut)
{
    EXPECT_EQ(Fold->GetDisplayHeight(), 14); // folded: the title bar only, no bevels
    EXPECT_EQ(Group->GetDisplayHeight(), 2 + 2 + 21 + 24);
    EXPECT_EQ(Split->GetDisplayHeight(), 21);
    EXPECT_EQ(Panel.GetContentHeight(), 20 + 22 + 14 + 49 + 21 + 40);
    EXPECT_EQ(Split->GetLeftSplitWidth(), 50);
    EXPECT_TRUE(Split->GetUseSplitPercentage());
    EXPECT_EQ(List->GetItemIndex(), 1);
    EXPECT_EQ(List->GetItems().Count(), 8);

    struct THit {
        int X, Y;
        TKCSPDisplayItem* Item;
        TRect Band;
    };
    const std::vector<THit> Hits = {
        {50, 1, Title, {1, 1, 191, 21}},
        {50, 20, Title, {1, 1, 191, 21}}, // the last row of a band is still that band
        {50, 21, Button, {1, 21, 191, 43}},
        {50, 50, Fold, {1, 43, 191, 57}},   // a folded group hides its children
        {50, 58, Group, {1, 57, 191, 106}}, // its top border
        {50, 70, Grid, {3, 59, 189, 80}},
        {50, 90, Slider, {3, 80, 189, 104}},
        {95, 110, RadioA, {1, 106, 96, 127}}, // 190 * 50% = 95 pixels for the left column
        {96, 110, RadioA, {1, 106, 96, 127}}, // edges included, left first
        {97, 110, RadioB, {96, 106, 191, 127}},
        {50, 130, List, {1, 127, 191, 167}},
        {50, 200, nullptr, {}}, // below the last band
        {195, 50, nullptr, {}}, // on the scroll bar
    };
    for (const THit& H : Hits) {
        TRect R;
        EXPECT_EQ(Panel.ItemAtPos(H.X, H.Y, R), H.Item) << H.X << "," << H.Y;
        if (H.Item) {
            EXPECT_EQ(R, H.Band) << H.X << "," << H.Y;
        }
    }

    // A hidden band takes no rows: the item below moves up.
    Button->SetVisible(false);
    TRect R;
    EXPECT_EQ(Panel.ItemAtPos(50, 25, R), Fold);
    EXPECT_EQ(R, TRect(1, 21, 191, 35));
}

TEST_F(SettingsPanelTest, PaintsOffScreen)
{
    Show();
    TBitmap Bmp(200, 300);
    Panel.DrawContent(&Bmp.Canvas(), TRect(0, 0, 200, 300));
    TCanvas& C = Bmp.Canvas();
    EXPECT_EQ(C.Pixels(100, 250), 0x00123456u);                      // below the bands
    EXPECT_EQ(C.Pixels(150, 10), ColorToRGB(clBtnFace));             // title background
    EXPECT_EQ(C.Pixels(150, 50), ColorToRGB(clHighlight));           // folded title bar
    EXPECT_EQ(C.Pixels(150, 128 + 12 + 6), ColorToRGB(clHighlight)); // the selected row "b"
    EXPECT_EQ(C.Pixels(150, 128 + 6), ColorToRGB(clHighlightText));  // an unselected row
    EXPECT_EQ(List->GetScrollBar().PageSize, 3);  // 38 inner rows hold three 12-pixel rows
    EXPECT_EQ(Panel.GetVertScrollBar().Max, 300); // never below Position + PageSize

    // The unfolded group paints its child where the folded one painted nothing.
    Fold->SetFoldedUp(false);
    Panel.DrawContent(&C, TRect(0, 0, 200, 300));
    EXPECT_EQ(C.Pixels(150, 57 + 10), ColorToRGB(clBtnFace));
    EXPECT_EQ(C.Pixels(100, 280), 0x00123456u);
}

TEST_F(SettingsPanelTest, ScrolledContentStartsAboveTheTop)
{
    Show();
    Panel.resize(200, 100);
    TBitmap Bmp(200, 100);
    Panel.DrawContent(&Bmp.Canvas(), TRect(0, 0, 200, 100));
    TKScrollbar& Bar = Panel.GetVertScrollBar();
    EXPECT_EQ(Bar.Max, 166);
    Bar.SetPosition(30);
    TRect R;
    EXPECT_EQ(Panel.ItemAtPos(50, 1, R), Button);
    EXPECT_EQ(R, TRect(1, -9, 191, 13));
    // Content shrunk below the view: the range still covers the current view.
    List->SetVisible(false);
    Group->SetVisible(false);
    Panel.DrawContent(&Bmp.Canvas(), TRect(0, 0, 200, 100));
    EXPECT_EQ(Bar.Max, 130);
    // Without a vertical bar the content goes back to the top.
    Panel.SetScrollStyle(ssNone);
    Panel.DrawContent(&Bmp.Canvas(), TRect(0, 0, 200, 100));
    EXPECT_EQ(Bar.GetPosition(), 0);
}

TEST_F(SettingsPanelTest, ButtonsAndCheckButtonsTakeRealClicks)
{
    Show();
    Click(50, 30);
    EXPECT_EQ(Fired["Apply"], 1);
    Click(50, 10); // a heading does not want the mouse
    EXPECT_EQ(Panel.GetCapturedItem(), nullptr);

    // A press leaving the button before the release gives no click.
    QTest::mousePress(&Panel, Qt::LeftButton, {}, QPoint(50, 30));
    QTest::mouseMove(&Panel, QPoint(50, 80));
    QTest::mouseRelease(&Panel, Qt::LeftButton, {}, QPoint(50, 80));
    EXPECT_EQ(Fired["Apply"], 1);

    // Without the push-button look only the tick box (7, 63)-(19, 75) toggles.
    Click(100, 69);
    EXPECT_FALSE(Grid->GetChecked());
    EXPECT_EQ(Fired["Grid"], 0);
    Click(12, 69);
    EXPECT_TRUE(Grid->GetChecked());
    EXPECT_EQ(Fired["Grid"], 1);
    int Checks = 0;
    Grid->OnCheck = [&Checks](TKCSPDisplayItem*) { ++Checks; };
    Click(12, 69);
    EXPECT_FALSE(Grid->GetChecked());
    EXPECT_EQ(Checks, 1); // OnCheck takes the place of OnClick
    EXPECT_EQ(Fired["Grid"], 1);
}

TEST_F(SettingsPanelTest, RadioButtonsAreExclusiveAcrossSplitterColumns)
{
    Show();
    Click(105, 116); // B's radio box in the right column
    EXPECT_TRUE(RadioB->GetChecked());
    EXPECT_FALSE(RadioA->GetChecked());
    EXPECT_EQ(Fired["B"], 1);
    Click(105, 116); // a checked radio button stays checked and fires nothing
    EXPECT_TRUE(RadioB->GetChecked());
    EXPECT_EQ(Fired["B"], 1);
    Click(10, 116);
    EXPECT_TRUE(RadioA->GetChecked());
    EXPECT_FALSE(RadioB->GetChecked());
    EXPECT_EQ(Fired["A"], 1);
}

TEST_F(SettingsPanelTest, FoldGroupOpensOnItsTitleBar)
{
    TKHiddenCanvas shared;
    Panel.SetHiddenCanvas(&shared);
    Panel.SetAutoRefresh(true);
    Show();
    Click(50, 50);
    EXPECT_FALSE(Fold->GetFoldedUp());
    // The window shows the unfolded bands at once: the list moved down over what was the
    // empty panel below it.
    EXPECT_NE(shared.GetBitmap().Canvas().Pixels(100, 175), 0x00123456u);
    EXPECT_EQ(Fold->GetDisplayHeight(), 14 + 21);
    EXPECT_EQ(Panel.GetContentHeight(), 166 + 21);
    TRect R;
    EXPECT_EQ(Panel.ItemAtPos(50, 60, R), Inner);
    EXPECT_EQ(R, TRect(1, 57, 191, 78));
    // A press on the group outside its title bar does not fold it.
    Click(50, 70);
    EXPECT_FALSE(Fold->GetFoldedUp());
    Click(50, 45);
    EXPECT_TRUE(Fold->GetFoldedUp());
}

TEST_F(SettingsPanelTest, SliderDragReportsOnceAtTheEnd)
{
    Show();
    // Track (7, 83)-(185, 96): positions run over x 11..180 (169 pixels).
    QTest::mousePress(&Panel, Qt::LeftButton, {}, QPoint(11, 90));
    EXPECT_EQ(Slider->GetPosition(), 0);
    QTest::mouseMove(&Panel, QPoint(60, 90));
    EXPECT_EQ(Slider->GetPosition(), 29); // 49 * 100 / 169
    EXPECT_EQ(Fired["Level"], 0);
    QTest::mouseRelease(&Panel, Qt::LeftButton, {}, QPoint(96, 90));
    EXPECT_EQ(Slider->GetPosition(), 50);
    EXPECT_EQ(Fired["Level"], 1);

    // Dragging out of the band reports at once and ends the drag.
    QTest::mousePress(&Panel, Qt::LeftButton, {}, QPoint(96, 90));
    QTest::mouseMove(&Panel, QPoint(150, 90));
    EXPECT_EQ(Slider->GetPosition(), 82);
    QTest::mouseMove(&Panel, QPoint(150, 200));
    EXPECT_EQ(Fired["Level"], 2);
    EXPECT_EQ(Panel.GetCapturedItem(), nullptr);
    QTest::mouseRelease(&Panel, Qt::LeftButton, {}, QPoint(150, 200));
    EXPECT_EQ(Fired["Level"], 2);
    EXPECT_EQ(Slider->GetPosition(), 82);
}

TEST_F(SettingsPanelTest, ListScrollsAndSelects)
{
    Show();
    TKScrollbar& Bar = List->GetScrollBar();
    ASSERT_EQ(Bar.Max, 8);
    ASSERT_EQ(Bar.PageSize, 3);
    Click(186, 160); // the list's bar below its thumb pages down
    EXPECT_EQ(Bar.GetPosition(), 3);
    EXPECT_EQ(Fired["List"], 0);
    EXPECT_EQ(List->GetItemIndex(), 1);

    Click(50, 128); // one pixel below the band's top: the first row shown
    EXPECT_EQ(List->GetItemIndex(), 3);
    EXPECT_EQ(Fired["List"], 1);
    Click(50, 130); // the selected row again fires nothing
    EXPECT_EQ(Fired["List"], 1);
}

TEST_F(SettingsPanelTest, RecordRoundTrip)
{
    Grid->SetChecked(true);
    RadioB->SetChecked(true);
    RadioA->SetChecked(false);
    Slider->SetSliderValues(-50, -10, -20, 5);
    List->SetItemIndex(6);
    Fold->SetFoldedUp(false);
    Split->SetLeftSplitPercentage(30);

    TKCSPDisplayItems& Root = Panel.Items();
    uint16_t Count = 0;
    const uint32_t Size = Root.GetRecordSize(true, true, false, 0, Count);
    std::vector<uint8_t> Bytes(Size);
    TKWriteCursor W(Bytes.data(), Bytes.size());
    Root.WriteRecord(W, true, true, 0, false);
    ASSERT_EQ(W.Left(), 0u);

    TKCSettingsPanel Copy;
    TKReadCursor R(Bytes.data(), Bytes.size());
    bool Skipped = false;
    uint8_t Kind = 0;
    Copy.Items().ReadRecord(R, false, false, true, Skipped, Kind, nullptr, false);
    ASSERT_FALSE(Skipped);
    TKCSPDisplayItems& Back = Copy.Items();
    ASSERT_EQ(Back.GetCount(), 6);
    for (int I = 0; I < 6; ++I)
        EXPECT_EQ(&Back.GetItem(I)->ClassType(), &Root.GetItem(I)->ClassType());

    auto* T = static_cast<TKCSPDIHeading*>(Back.GetItem(0));
    EXPECT_EQ(T->GetItemText(), "Settings");
    EXPECT_TRUE(T->GetTextBold());
    EXPECT_EQ(T->GetStoredDisplayHeight(), 20);
    auto* F = static_cast<TKCSPDisplayItemGroup*>(Back.GetItem(2));
    EXPECT_FALSE(F->GetFoldedUp());
    EXPECT_TRUE(F->GetAllowFoldUp());
    EXPECT_EQ(F->GetFoldedUpHeight(), 14);
    EXPECT_EQ(F->GetBackgroundColor(), clHighlight);
    auto* G = static_cast<TKCSPDisplayItemGroup*>(Back.GetItem(3));
    ASSERT_EQ(G->GetCount(), 2);
    EXPECT_TRUE(static_cast<TKCSPDICheckedBtn*>(G->GetItem(0))->GetChecked());
    auto* S = static_cast<TKCSPDISlider*>(G->GetItem(1));
    EXPECT_EQ(S->GetMinimum(), -50);
    EXPECT_EQ(S->GetMaximum(), -10);
    EXPECT_EQ(S->GetPosition(), -20);
    EXPECT_EQ(S->GetTickFrequency(), 5);
    // The stored columns fill the splitter's own two.
    auto* Sp = static_cast<TKCSPDisplayItemSplitter*>(Back.GetItem(4));
    ASSERT_EQ(Sp->GetCount(), 2);
    EXPECT_EQ(Sp->GetLeftSplitPercentage(), 30);
    ASSERT_EQ(Sp->GetLeft()->GetCount(), 1);
    ASSERT_EQ(Sp->GetRight()->GetCount(), 1);
    auto* B = static_cast<TKCSPDICheckedBtn*>(Sp->GetRight()->GetItem(0));
    EXPECT_TRUE(B->GetChecked());
    EXPECT_TRUE(B->GetRadioStyle());
    auto* L = static_cast<TKCSPDIListbox*>(Back.GetItem(5));
    EXPECT_EQ(L->GetItems().Count(), 8);
    EXPECT_EQ(L->GetItemIndex(), 6);
    EXPECT_EQ(Copy.GetContentHeight(), Panel.GetContentHeight());
}

TEST(SettingsItems, SettersKeepTheirRanges)
{
    TKCSettingsPanel Panel;
    TKCSPDisplayItems& I = Panel.Items();
    TKCSPDIHeading* H = I.AddSpacer(nullptr, 10);
    for (int V : {400, -1})
        H->SetDisplayHeight(V);
    EXPECT_EQ(H->GetDisplayHeight(), 10);
    H->SetNumber(TKCSPDisplayItem::piDisplayHeight, 399);
    EXPECT_EQ(H->GetDisplayHeight(), 399);
    H->SetDisplayHeight(0);
    EXPECT_EQ(H->GetDisplayHeight(), 0);
    EXPECT_TRUE(H->GetVisible());
    EXPECT_EQ(H->GetText(TKCSPDisplayItem::piTextAlignment), "Centre Align");
    EXPECT_EQ(H->GetText(TKCSPDisplayItem::piOuterBevel), "None");

    TKCSPDisplayItemGroup* G = I.AddGroup(nullptr, 0, 2, 2, 2, 2, "G");
    G->SetOuterBevel(2);
    G->SetInnerBevel(1);
    EXPECT_EQ(G->GetDisplayHeight(), 8); // an empty group: bevels and borders
    EXPECT_TRUE(G->GetPropFlags(TKCSPDisplayItem::piDisplayHeight) & pfReadOnly);
    G->SetFoldedUpHeight(1);
    EXPECT_EQ(G->GetFoldedUpHeight(), 3);
    G->SetFoldedUpHeight(250);
    EXPECT_EQ(G->GetFoldedUpHeight(), 100);
    G->SetNumber(TKCSPDisplayItemGroup::piFoldedUpHeight, -20);
    EXPECT_EQ(G->GetFoldedUpHeight(), 20);
    G->SetLeftBorder(100);
    EXPECT_EQ(G->GetLeftBorder(), 2);

    // A splitter is no parent; its columns are.
    TKCSPDisplayItemSplitter* Sp = I.AddSplitter(nullptr, 0, 50, 0, 0, 0, 0);
    EXPECT_EQ(I.AddItem(Sp, &TKCSPDIListbox::ClassInfo, "", "", nullptr, 20, clWindow, 0, 0,
                        "Arial", 8, false, false, 0, 0, ""),
              nullptr);
    EXPECT_EQ(I.AddButton(H, "x", nullptr, 20, ""), nullptr);
    EXPECT_NE(I.AddButton(Sp->GetLeft(), "x", nullptr, 20, ""), nullptr);
    TRect L, R;
    Sp->GetLeftRect(TRect(0, 0, 101, 20), L);
    Sp->GetRightRect(TRect(0, 0, 101, 20), R);
    EXPECT_EQ(L, TRect(0, 0, 50, 20)); // 50.5 rounds to 50
    EXPECT_EQ(R, TRect(50, 0, 101, 20));
    Sp->GetLeft()->SetVisible(false);
    Sp->GetRightRect(TRect(0, 0, 101, 20), R);
    EXPECT_EQ(R, TRect(0, 0, 101, 20));
    Sp->ClearContent();
    EXPECT_EQ(Sp->GetCount(), 2);
    EXPECT_EQ(Sp->GetLeft()->GetCount(), 0);

    TKCSPDISlider* S = I.AddSlider(nullptr, 24, 10, 5, 99, 0, nullptr, "");
    EXPECT_EQ(S->GetMinimum(), 10);
    EXPECT_EQ(S->GetMaximum(), 10);
    EXPECT_EQ(S->GetPosition(), 99);
    TKCSPDIListbox* Empty = I.AddListbox(nullptr, 40, nullptr, "", 0, "");
    EXPECT_EQ(Empty->GetItemIndex(), -1);
    TKCSPDIListbox* Three = I.AddListbox(nullptr, 40, nullptr, "x,y,z", 5, "");
    EXPECT_EQ(Three->GetItemIndex(), -1);
    TKCSPDICheckedBtn* C = I.AddColorCheckButton(nullptr, "c", nullptr, clRed, false, 21, 7, "",
                                                 psSolid, clBlack, bsSolid);
    EXPECT_EQ(C->GetBoxSize(), 7); // the builders' combined setters do not check
    C->SetBoxSize(7);
    C->SetBoxSize(101);
    EXPECT_EQ(C->GetBoxSize(), 7);
    EXPECT_TRUE(C->IsPushButton());
}

TEST(SettingsItems, SliderPositionsFromThePointer)
{
    TKCSettingsPanel Panel;
    TKCSPDISlider* S = Panel.Items().AddSlider(nullptr, 24, 0, 100, 0, 20, nullptr, "");
    // An item 117 wide gives a 109-pixel track (from x 4 to 113).
    const TRect R(0, 0, 117, 24);
    EXPECT_EQ(S->PositionFromX(R, 8), 0);
    EXPECT_EQ(S->PositionFromX(R, 109), 100);
    EXPECT_EQ(S->PositionFromX(R, 8 + 50), 50);
    EXPECT_EQ(S->ThumbRect(R).Left, 4);
    S->SetPosition(100);
    EXPECT_EQ(S->ThumbRect(R).Left, 104);
}

TEST(SettingsItems, ColourTickButtonReportsColourChangesThroughOnClick)
{
    TKCSettingsPanel Panel;
    int Clicks = 0;
    TKCSPDICheckedBtn* C = Panel.Items().AddColorCheckButton(
        nullptr, "c", [&Clicks](TKCSPDisplayItem*) { ++Clicks; }, clRed, false, 21, 12, "", psClear,
        clBlack, bsSolid);
    SetSettingsColorDialog([](TColor& Color) {
        Color = clBlue;
        return true;
    });
    TBitmap Bmp(100, 21);
    const TRect R(0, 0, 100, 21);
    // The colour box sits right of the tick box: x 20..32.
    C->MouseUp(nullptr, mbLeft, 0, Bmp.Canvas(), R, 25, 10);
    EXPECT_EQ(C->GetColor(), clBlue);
    EXPECT_EQ(Clicks, 1);
    EXPECT_FALSE(C->GetChecked());
    SetSettingsColorDialog([](TColor&) { return false; }); // cancelled: nothing happens
    C->MouseUp(nullptr, mbLeft, 0, Bmp.Canvas(), R, 25, 10);
    EXPECT_EQ(Clicks, 1);
    SetSettingsColorDialog(nullptr);
    C->MouseUp(nullptr, mbLeft, 0, Bmp.Canvas(), R, 8, 10); // the tick box
    EXPECT_TRUE(C->GetChecked());
    EXPECT_EQ(Clicks, 2);
}

} // namespace
