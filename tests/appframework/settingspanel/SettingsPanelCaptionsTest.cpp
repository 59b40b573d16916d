// The captions of a settings panel are drawn over each item's face: painted with and without
// its caption, an item differs only in glyph pixels, each a blend of the face under it and the
// caption's colour, and they cover only part of the caption's box (an opaque box would cover
// all of it, or be of a third colour).

#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/settingspanel/KCSPGroups.h"
#include "appframework/settingspanel/KCSPItemKinds.h"
#include "appframework/settingspanel/KCSPSliderList.h"
#include "appframework/settingspanel/KCSettingsPanel.h"
#include "platform/graphics/Bitmap.h"
#include "platform/core/StringList.h"

#include <QImage>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int Width = 240, Height = 400;

QImage Render(TKCSettingsPanel& Panel)
{
    TBitmap Bmp(Width, Height);
    Panel.DrawContent(&Bmp.Canvas(), TRect(0, 0, Width, Height));
    return Bmp.Image().convertToFormat(QImage::Format_RGB32);
}

// As the canvas gives colours: $00BBGGRR.
uint32_t PixelAt(const QImage& Image, int X, int Y)
{
    const QRgb c = Image.pixel(X, Y);
    return uint32_t(qRed(c)) | uint32_t(qGreen(c)) << 8 | uint32_t(qBlue(c)) << 16;
}

TColor TextColorOf(TKCSPDisplayItem* Item)
{
    return TColor(int64_t(Item->GetNumber(TKCSPDisplayItem::piTextColor)));
}

uint8_t Channel(uint32_t C, int Shift)
{
    return uint8_t((C >> Shift) & 0xFF);
}

// Whether Pixel lies between Face and Ink in every channel (with a little rounding).
bool IsBlend(uint32_t Pixel, uint32_t Face, uint32_t Ink)
{
    for (int shift : {0, 8, 16}) {
        const int p = Channel(Pixel, shift), f = Channel(Face, shift), i = Channel(Ink, shift);
        if (p < std::min(f, i) - 2 || p > std::max(f, i) + 2)
            return false;
    }
    return true;
}

struct TCaptionCheck {
    int Glyphs = 0;    // pixels that changed
    int Foreign = 0;   // changed pixels that are no blend of face and ink
    int BoxArea = 0;   // area of the box around the changed pixels
    int DarkInk = 0;   // changed pixels nearer the ink than the face
};

TCaptionCheck Compare(const QImage& With, const QImage& Without, TColor Ink)
{
    const uint32_t ink = ColorToRGB(Ink);
    TCaptionCheck r;
    int left = Width, top = Height, right = -1, bottom = -1;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const uint32_t a = PixelAt(With, x, y), b = PixelAt(Without, x, y);
            if (a == b)
                continue;
            ++r.Glyphs;
            if (!IsBlend(a, b, ink))
                ++r.Foreign;
            int toInk = 0, toFace = 0;
            for (int shift : {0, 8, 16}) {
                toInk += std::abs(Channel(a, shift) - Channel(ink, shift));
                toFace += std::abs(Channel(a, shift) - Channel(b, shift));
            }
            r.DarkInk += toInk < toFace;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    if (r.Glyphs > 0)
        r.BoxArea = (right - left + 1) * (bottom - top + 1);
    return r;
}

class SettingsPanelCaptions : public ::testing::Test {
protected:
    SettingsPanelCaptions()
    {
        Panel.resize(Width, Height);
        Panel.Color = 0x00123456;
    }
    void Show()
    {
        Panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Panel));
    }
    // Paints the panel with the caption and again after Clear took it away.
    void ExpectGlyphs(const char* What, TColor Ink, const std::function<void()>& Clear)
    {
        SCOPED_TRACE(What);
        const QImage with = Render(Panel);
        Clear();
        const QImage without = Render(Panel);
        const TCaptionCheck c = Compare(with, without, Ink);
        EXPECT_GE(c.Glyphs, 10) << "no caption glyphs";
        EXPECT_GE(c.DarkInk, 5) << "no pixel in the caption's colour";
        EXPECT_EQ(c.Foreign, 0) << "pixels of neither the face nor the caption";
        EXPECT_LT(c.Glyphs * 100, c.BoxArea * 85) << "an opaque box, not glyphs";
    }
    TKCSettingsPanel Panel;
    TKCSPDisplayItems& Items = Panel.Items();
};

} // namespace

TEST_F(SettingsPanelCaptions, EveryKindOfItemShowsItsCaptionOverItsFace)
{
    // One of each, in a colour of its own; "Taupō" also shows the macron reaches the canvas.
    TKCSPDIHeading* Title = Items.AddTitle(nullptr, 20, "Settings", 0, clBtnFace, clBtnText, true);
    TKCSPDIBtn* Button = Items.AddButton(nullptr, "Apply", nullptr, 22, "Apply");
    TKCSPDisplayItemGroup* Fold = Items.AddFoldGroup(nullptr, 14, "Map Grid", 8, true, "Fold");
    TKCSPDisplayItemGroup* Open = Items.AddFoldGroup(nullptr, 14, "Display", 8, true, "Open");
    TKCSPDICheckedBtn* Check =
        Items.AddCheckButton(Open, "Show Grid", nullptr, true, 21, 12, false, "Check");
    Open->SetFoldedUp(false);
    TKCSPDIColorBtn* Colour =
        Items.AddColorButton(nullptr, "Track colour", nullptr, clRed, 21, 12, "Colour");
    TKCSPDICheckedBtn* ColourCheck = Items.AddColorCheckButton(
        nullptr, "Route", nullptr, clBlue, true, 21, 12, "Route", psSolid, clBlack, bsSolid);
    TKCSPDisplayItemSplitter* Split = Items.AddSplitter(nullptr, 0, 50, 0, 0, 0, 0);
    TKCSPDICheckedBtn* Metres =
        Items.AddRadioButton(Split->GetLeft(), "Metres", nullptr, true, 21, 12, "Metres");
    TKCSPDICheckedBtn* Feet =
        Items.AddRadioButton(Split->GetRight(), "Taup\xC5\x8D", nullptr, false, 21, 12, "Feet");
    TKCSPDIListbox* List = Items.AddListbox(nullptr, 40, nullptr, "NZMG,NZGD49,NZGD2000", 1, "List");
    auto* Icon = static_cast<TKCSPDIIconBtn*>(
        Items.AddItem(nullptr, &TKCSPDIIconBtn::ClassInfo, "Icon", "Hut", nullptr, 21, clBtnFace,
                      0, clNavy, "Arial", 8, false, false, 2, 0, ""));
    auto* Memo = static_cast<TKCSPDIMemo*>(
        Items.AddItem(nullptr, &TKCSPDIMemo::ClassInfo, "Memo", "", nullptr, 40, clWindow, 0,
                      clMaroon, "Arial", 8, false, false, 1, 0, ""));
    TStringList lines;
    lines.Add("Lake Taup\xC5\x8D, 616 km\xC2\xB2");
    Memo->SetLines(lines);
    Show();

    struct TCase {
        const char* What;
        TKCSPDisplayItem* Item;
    } const Cases[] = {
        {"title", Title},          {"button", Button},
        {"folded group title", Fold}, {"open group title", Open},
        {"check button in an open group", Check},
        {"colour button", Colour}, {"colour check button", ColourCheck},
        {"checked radio button", Metres}, {"unchecked radio button", Feet},
        {"icon button", Icon},
    };
    for (const TCase& c : Cases) {
        const std::string text = c.Item->GetText(TKCSPDisplayItem::piText);
        ExpectGlyphs(c.What, TextColorOf(c.Item), [&] { c.Item->SetText(""); });
        c.Item->SetText(text);
    }

    // The selected row in the highlight text colour over the highlight; the others in the
    // item's own colour over the window.
    auto Rows = [&](const std::string& Selected, const std::string& Other) {
        TStringList rows;
        rows.Add(Other);
        rows.Add(Selected);
        rows.Add(Other);
        List->SetItems(rows);
        List->SetItemIndex(1);
    };
    Rows("NZGD49", "");
    ExpectGlyphs("selected list row", clHighlightText, [&] { Rows("", ""); });
    Rows("", "NZMG");
    ExpectGlyphs("unselected list rows", TextColorOf(List), [&] { Rows("", ""); });

    ExpectGlyphs("memo lines", clMaroon, [&] { Memo->SetLines(TStringList()); });
}
