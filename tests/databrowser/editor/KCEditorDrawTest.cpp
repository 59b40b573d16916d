#include "databrowser/editor/KCEditor.h"

#include "EditorTestItems.h"
#include "browserservices/KCEConfig.h"
#include "browserservices/KCEViewColorScheme.h"
#include "itemframework/records/ViewBlob.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

class EditorDraw : public EditorTest {
protected:
    QImage Paint()
    {
        QImage image(Editor->Width(), Editor->Height(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        TCanvas canvas(&image);
        Editor->DrawContent(&canvas, TRect(0, 0, Editor->Width(), Editor->Height()));
        canvas.Release();
        return image;
    }
    static TColor At(const QImage& Image, int X, int Y)
    {
        const QRgb p = Image.pixel(X, Y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    }
};

TEST_F(EditorDraw, RowsSeparatorsBevelSplitterAndCaption)
{
    auto set = NewItem<TTestViewSet>(nullptr, 900, "Views");
    auto* list = static_cast<TKCEViews*>(set->AddChildByIndex(0));
    list->SetTargetClass(&TEdItem::ClassInfo);
    auto* view = static_cast<TKCEView*>(list->AddChildByIndex(0));
    list->SetSelected(view);
    int32_t size = 0;
    uint8_t* blob = view->GetData(size);
    for (size_t i = 0; i < ViewEntryCount(size_t(size)); ++i)
        SetViewEntryColor(ViewEntry(blob, i), RGB(200, 220, 240));
    SetViewEntryColor(ViewEntry(blob, TEdItem::piCount), RGB(250, 200, 100));
    SetViewLineColor(blob, RGB(0, 128, 0));
    Editor->ViewSet = set.get();
    Editor->Color = RGB(10, 20, 30);
    Editor->SetItems(AddItem("a"), nullptr, false);
    Editor->SelectRow(false, false, 1);

    const QImage image = Paint();
    const int split = Editor->GetSplit();
    // Caption row: the editor's colour with a raised bevel (light top edge).
    EXPECT_EQ(At(image, split + 40, 9), RGB(10, 20, 30));
    EXPECT_EQ(At(image, 40, 1), ColorToRGB(clBtnHighlight));
    // Rows start inside the 1-pixel border: row 3 (the count, below caption, code and name)
    // in its view colour, both cells.
    const int row3 = 1 + 18 * 3;
    EXPECT_EQ(At(image, split + 40, row3 + 9), RGB(250, 200, 100));
    EXPECT_EQ(At(image, split - 5, row3 + 9), RGB(250, 200, 100)) << "name cell";
    // A separator in the view's line colour along the bottom of row 2.
    EXPECT_EQ(At(image, 60, row3 - 1), RGB(0, 128, 0));
    // The current row (row 1) has a black line along its top, no separator.
    EXPECT_EQ(At(image, 60, 1 + 18), RGB(0, 0, 0));
    EXPECT_NE(At(image, 60, 1 + 2 * 18 - 1), RGB(0, 128, 0));
    // The splitter: a sunken bar either side of Split.
    EXPECT_EQ(At(image, split - 1, row3 + 9), ColorToRGB(clBtnShadow));
    EXPECT_EQ(At(image, split, row3 + 9), ColorToRGB(clBtnHighlight));
    // Below the last row: the editor's colour.
    const int bottom = 1 + 18 * (Editor->GetDisplayInfo().GetLineCount() + 1);
    if (bottom + 5 < Editor->Height() - 2) {
        EXPECT_EQ(At(image, 40, bottom + 5), RGB(10, 20, 30));
    }
    Editor->ViewSet = nullptr;
}

TEST_F(EditorDraw, ColourSchemeToolRecoloursViewsAndNotifies)
{
    auto set = NewItem<TTestViewSet>(nullptr, 900, "Views");
    auto* list = static_cast<TKCEViews*>(set->AddChildByIndex(0));
    list->SetTargetClass(&TEdItem::ClassInfo);
    auto* v1 = static_cast<TKCEView*>(list->AddChildByIndex(0));
    auto* v2 = static_cast<TKCEView*>(list->AddChildByIndex(0));
    TChangeCount changes;
    changes.Watch(v1);
    changes.Watch(v2);

    static TKCEViewColorScheme Chosen;
    Chosen = {};
    Chosen.TargetOnly = false;
    Chosen.Color1 = RGB(1, 2, 3);
    Chosen.SetLineColor = true;
    Chosen.LineColor = RGB(9, 9, 9);
    const TKCEViewColorSchemeChooser saved = ViewColorSchemeChooser;
    ViewColorSchemeChooser = [](TKCEViewColorScheme& S) {
        EXPECT_TRUE(S.TargetOnly); // the dialog's defaults
        S = Chosen;
        return true;
    };
    // The views list's tool recolours every view of the list.
    list->GetToolHandler(0)(nullptr, TKCItemList{list});
    for (TKCEView* v : {v1, v2}) {
        int32_t size = 0;
        uint8_t* blob = v->GetData(size);
        EXPECT_EQ(GetViewEntryColor(ViewEntry(blob, 3)), RGB(1, 2, 3));
        EXPECT_EQ(GetViewLineColor(blob), RGB(9, 9, 9));
    }
    EXPECT_EQ(changes.Count(), 2u); // each view tells its file it changed
    EXPECT_EQ(list->GetToolCaption(0), "Apply Color Scheme");
    EXPECT_EQ(v1->GetToolImageIndex(0), 20);

    // Cancelled: nothing changes.
    changes.Clear();
    ViewColorSchemeChooser = [](TKCEViewColorScheme&) { return false; };
    set->GetToolHandler(0)(nullptr, TKCItemList{set.get()});
    EXPECT_EQ(changes.Count(), 0u);
    ViewColorSchemeChooser = saved;
}

} // namespace
