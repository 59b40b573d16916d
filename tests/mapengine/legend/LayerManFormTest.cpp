/*
 * Tests the layer manager window, the icon picker and how the legend drives the manager. The forms
 * are first tried alone, with rows or images handed to them directly. The last test opens the
 * manager through the legend, so that a click travels from a selected row through a button to the
 * layers and back into the row's text. Clicks are simulated at positions read from the live
 * widgets, and modal windows are answered by callbacks registered before the call that opens them.
 */
#include "mapengine/legend/KIconSelectForm.h"
#include "mapengine/legend/KLayerManForm.h"
#include "platform/graphics/Bitmap.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/graphics/ImageList.h"
#include "tests/mapengine/LegendFixture.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/MessageCatcher.h"

#include <QColorDialog>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

std::vector<std::string> Captions(const TKLayerManForm& F)
{
    std::vector<std::string> c;
    for (int32_t r = 0; r < F.GetRowCount(); ++r)
        c.push_back(F.GetCaption(r));
    return c;
}

void ClickRow(TKLayerManForm& F, int32_t Row, Qt::KeyboardModifiers M = Qt::NoModifier)
{
    // Item views take mouse input on their viewport, and visualItemRect uses its coordinates. The
    // row must be in view for the click to land on it.
    const QRect r = F.LayersLV->visualItemRect(F.LayersLV->topLevelItem(Row));
    QTest::mouseClick(F.LayersLV->viewport(), Qt::LeftButton, M, r.center());
}

void ClickHeader(TKLayerManForm& F, int Column)
{
    QHeaderView* h = F.LayersLV->header();
    // Aims at the middle of the section, because a press near its edge can start a column resize
    // instead of a sort.
    const int x = h->sectionViewportPosition(Column) + h->sectionSize(Column) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, h->height() / 2));
}

TEST(LayerManForm, RowsSortAndDraw)
{
    TKLayerManForm F;
    EXPECT_EQ(F.windowTitle(), "Quick Layer Management");
    EXPECT_EQ(F.size(), QSize(562, 312));
    int a = 1, b = 2, c = 3;
    // The last argument is one comma-separated record. Quotes keep a comma inside a field, so
    // "Transport, land" is sub item 0 alone. Sub item n is drawn in column n + 1, after the
    // caption.
    F.AddRow("Roads", &a, "\"Transport, land\",On,255,4,Off");
    F.AddRow("Coast", &b, "\"Water\",Off,\" \",0,On");
    F.AddRow("Bush", &c, "\"Land\",On,65280,32,Off");
    ASSERT_EQ(F.GetRowCount(), 3);
    EXPECT_EQ(F.GetSubItem(0, 0), "Transport, land");
    EXPECT_EQ(F.GetSubItem(1, 2), " ");
    EXPECT_EQ(F.GetSubItem(2, 3), "32");
    EXPECT_EQ(F.GetData(1), &b);
    F.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&F));

    struct Case {
        int Column;
        std::vector<std::string> Order;
    };
    // The cases run in sequence on one form, and ties keep the order left by the case before:
    // column 0 gives Bush, Coast, Roads, so column 2 then puts Coast (Off) first and leaves Bush
    // ahead of Roads (both On).
    const Case cases[] = {
        {5, {"Roads", "Bush", "Coast"}}, // "Off" before "On", ties kept
        {0, {"Bush", "Coast", "Roads"}},
        {2, {"Coast", "Bush", "Roads"}},
        {1, {"Bush", "Roads", "Coast"}},
    };
    for (const Case& x : cases) {
        ClickHeader(F, x.Column);
        EXPECT_EQ(Captions(F), x.Order) << x.Column;
    }
    EXPECT_EQ(F.GetData(2), &b); // data travel with their rows

    // The Color cell: a box of the row's colour, or nothing for a blank.
    F.LayersLV->clearSelection();
    const QImage shot = F.LayersLV->viewport()->grab().toImage();
    // Picks one pixel of a cell from the picture. A negative DX means the cell's centre, where the
    // colour box is; otherwise DX and DY count from its top left corner, where background is
    // expected.
    auto at = [&](int Row, int Column, int DX, int DY) {
        const QRect r = F.LayersLV->visualItemRect(F.LayersLV->topLevelItem(Row));
        const QHeaderView* h = F.LayersLV->header();
        const int left = h->sectionViewportPosition(Column);
        return DX < 0 ? shot.pixelColor(left + h->sectionSize(Column) / 2, r.center().y())
                      : shot.pixelColor(left + DX, r.top() + DY);
    };
    // Colours are integers with red in the lowest byte: 65280 is 255 * 256, pure green, and 255 is
    // pure red.
    EXPECT_EQ(at(0, 3, -1, 0), QColor(0, 255, 0)); // Bush
    EXPECT_EQ(at(1, 3, -1, 0), QColor(255, 0, 0)); // Roads
    EXPECT_EQ(at(2, 3, -1, 0), at(2, 3, 2, 1));     // Coast: blank, only the background
    EXPECT_NE(at(1, 3, -1, 0), at(1, 3, 2, 1));
}

TEST(LayerManForm, ButtonsCallTheirEventsAndCloseEnds)
{
    TKLayerManForm F;
    std::vector<std::string> calls;
    // Builds a handler that records Name and checks the sender. It holds references, so calls and
    // F must outlive it.
    auto log = [&calls, &F](const char* Name) {
        return [&calls, &F, Name](QObject* Sender) {
            EXPECT_EQ(Sender, &F);
            calls.push_back(Name);
        };
    };
    F.OnShowLayers = log("show");
    F.OnHideLayers = log("hide");
    F.OnChangeColor = log("colour");
    F.OnChangeProperties = log("properties");
    F.OnShowOnImages = log("on images");
    // OnHideOnImages left unassigned: its button does nothing.
    int result = -1;
    // Registered before exec, which does not return until the form is closed; the click on
    // CloseBtn at the end is what lets the test go on.
    WhenShown<TKLayerManForm>([&](TKLayerManForm* Form) {
        for (QToolButton* b : {Form->ShowLayersBtn, Form->HideLayersBtn, Form->ChangeColorBtn,
                               Form->ShowOnImagesBtn, Form->HideOnImagesBtn,
                               Form->ChangePropertiesBtn})
            QTest::mouseClick(b, Qt::LeftButton);
        QTest::mouseClick(Form->CloseBtn, Qt::LeftButton);
    });
    result = F.exec();
    EXPECT_EQ(result, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"show", "hide", "colour", "on images", "properties"}));
    EXPECT_EQ(F.ChangeColorBtn->toolTip(), "Change Selected Layer(s) Color");
    EXPECT_EQ(F.HideOnImagesBtn->toolTip(), "Don't show on Images");
}

TEST(IconSelectForm, ImagesNoneAndDoubleClick)
{
    TImageList icons(16, 16);
    TBitmap strip(48, 16);
    icons.Add(strip);
    ASSERT_EQ(icons.Count(), 3);
    struct Case {
        const TImageList* Images;
        bool WithNone;
        std::vector<std::string> Captions;
        std::vector<int> Data;
    };
    // Icons are numbered from 1, which leaves 0 for None. The form is reused, so SetImages has to
    // replace the former items.
    const Case cases[] = {
        {&icons, true, {"1", "2", "3", "None"}, {1, 2, 3, 0}},
        {&icons, false, {"1", "2", "3"}, {1, 2, 3}},
        {nullptr, true, {"None"}, {0}},
    };
    TKIconSelectForm F;
    EXPECT_EQ(F.windowTitle(), "Select Icon");
    for (const Case& c : cases) {
        F.SetImages(c.Images, c.WithNone);
        std::vector<std::string> captions;
        std::vector<int> data;
        for (int i = 0; i < F.IconLV->count(); ++i) {
            captions.push_back(F.IconLV->item(i)->text().toStdString());
            data.push_back(F.IconLV->item(i)->data(Qt::UserRole + 1).toInt());
        }
        EXPECT_EQ(captions, c.Captions);
        EXPECT_EQ(data, c.Data);
    }
    F.SetImages(&icons, true);
    WhenShown<TKIconSelectForm>([](TKIconSelectForm* Form) {
        // List views lay out their items lazily; forcing it here makes visualItemRect return a
        // real rectangle to click.
        Form->IconLV->doItemsLayout();
        const QRect r = Form->IconLV->visualItemRect(Form->IconLV->item(1));
        EXPECT_FALSE(r.isEmpty());
        // As the user gives it: a click, then the second press that makes it double.
        QTest::mouseClick(Form->IconLV->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QTest::mouseDClick(Form->IconLV->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        // Without this exit, a picker that stayed open would keep exec waiting and hang the run;
        // done(0) also makes the result check below fail.
        if (Form->isVisible()) {
            ADD_FAILURE() << "the double click did not close the picker";
            Form->done(0);
        }
    });
    EXPECT_EQ(F.exec(), 1);
    EXPECT_EQ(F.GetSelectedData(), 2);
}

// The legend's six actions, as the user gives them in the open layer manager.
class LegendLayerManager : public LegendTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because Root and Legend are used right after it. Layers,
        // colour and user category are in place before Bind, so that the categories reflect them.
        LegendTest::SetUp();
        Roads = Layer(Root.get(), {"Roads", "Transport", 10, lfLines, "roads"});
        Rail = Layer(Root.get(), {"Rail", "Transport", 11, lfLines, "rail"});
        Coast = Layer(Root.get(), {"Coast", "Water", 12, lfPolygons, "coast"});
        Roads->SetLineColor(255);
        Legend->AddUserCategory("Water", "Sea", 2000, 0, true, false, 16711680, nullptr);
        Bind();
        Legend->SetPropertyForm(&Form);
        Legend->SetColorDialog(&Dialog);
    }
    // Selects the rows whose captions are given, with real clicks.
    void Select(TKLayerManForm& F, std::initializer_list<const char*> Names)
    {
        // The first match is clicked plainly, which drops any earlier selection; later ones are
        // added with Ctrl. Rows are visited from the top, so the order of Names has no effect.
        bool first = true;
        for (int32_t r = 0; r < F.GetRowCount(); ++r)
            for (const char* n : Names)
                if (F.GetCaption(r) == n) {
                    ClickRow(F, r, first ? Qt::NoModifier : Qt::ControlModifier);
                    first = false;
                }
    }
    int32_t RowOf(TKLayerManForm& F, const char* Name)
    {
        for (int32_t r = 0; r < F.GetRowCount(); ++r)
            if (F.GetCaption(r) == Name)
                return r;
        return -1;
    }

    TKDMOLayer *Roads = nullptr, *Rail = nullptr, *Coast = nullptr;
    TTestPropForm Form;
    TColorDialog Dialog;
    TNotifyLog log; // outlives the tree's last notification
};

TEST_F(LegendLayerManager, RowsAndActions)
{
    log.Watch(Root.get());
    MessageCatcher messages;
    WhenShown<TKLayerManForm>([&](TKLayerManForm* F) {
        EXPECT_EQ(Captions(*F), (std::vector<std::string>{"Rail", "Roads", "Coast", "Sea"}));
        const int32_t roads = RowOf(*F, "Roads");
        EXPECT_EQ(F->GetSubItem(roads, 0), "Transport");
        EXPECT_EQ(F->GetSubItem(roads, 1), "On");
        EXPECT_EQ(F->GetSubItem(roads, 2), "255");
        EXPECT_EQ(F->GetSubItem(roads, 3), "4");
        EXPECT_EQ(F->GetSubItem(roads, 4), "Off");
        EXPECT_EQ(F->GetSubItem(RowOf(*F, "Sea"), 3), "256");

        // 1: hide two rows; the layers follow, the objects below keep their show flag.
        Select(*F, {"Roads", "Rail"});
        QTest::mouseClick(F->HideLayersBtn, Qt::LeftButton);
        EXPECT_FALSE(Roads->GetShow());
        EXPECT_FALSE(Rail->GetShow());
        EXPECT_TRUE(Coast->GetShow());
        EXPECT_EQ(F->GetSubItem(RowOf(*F, "Roads"), 1), "Off");
        // Two layers were hidden, yet the root reported a single change for the click.
        EXPECT_EQ(log.Flags.size(), 1u);
        // 0: show them again, only visibility written.
        QTest::mouseClick(F->ShowLayersBtn, Qt::LeftButton);
        // No new Select is needed: Roads and Rail are still selected from the hide step, and the
        // two image buttons rely on that as well.
        EXPECT_TRUE(Roads->GetShow());
        // 4 and 5: on top of images.
        QTest::mouseClick(F->ShowOnImagesBtn, Qt::LeftButton);
        EXPECT_TRUE(Roads->GetShowOnGeoImages());
        EXPECT_EQ(F->GetSubItem(RowOf(*F, "Rail"), 4), "On");
        QTest::mouseClick(F->HideOnImagesBtn, Qt::LeftButton);
        EXPECT_FALSE(Rail->GetShowOnGeoImages());

        // 2: the dialog starts at the swatch colour; the choice reaches objects below.
        WhenShown<QColorDialog>([](QColorDialog* D) {
            // This callback has to be in place before ChangeColorBtn is clicked, as the results
            // are checked as soon as that click returns. The blue chosen here is 255 * 65536 =
            // 16711680 as a stored colour.
            EXPECT_EQ(D->currentColor(), QColor(255, 0, 0));
            D->setCurrentColor(QColor(0, 0, 255));
            D->accept();
        });
        Select(*F, {"Roads", "Rail"});
        QTest::mouseClick(F->ChangeColorBtn, Qt::LeftButton);
        EXPECT_EQ(Top(Rail)->GetLineColor(), TColor(16711680));
        EXPECT_EQ(Top(Roads)->GetFillColor(), TColor(16711680));
        EXPECT_EQ(F->GetSubItem(RowOf(*F, "Rail"), 2), "16711680");
        EXPECT_EQ(F->GetSubItem(RowOf(*F, "Roads"), 2), "16711680");

        // 3 with mixed layer types: refused with a message.
        Select(*F, {"Roads", "Coast"});
        // Roads holds lines and Coast polygons, so the property form must not open; the message is
        // checked after the manager closes.
        QTest::mouseClick(F->ChangePropertiesBtn, Qt::LeftButton);
        EXPECT_EQ(Form.Shown, 0);
        // 3 with one type: the dialog edits the list's row, and every selected row takes it.
        Form.Edit = [](TTestPropForm& P) { P.LineWidth = 6; };
        Select(*F, {"Rail", "Roads"});
        QTest::mouseClick(F->ChangePropertiesBtn, Qt::LeftButton);
        EXPECT_EQ(Form.Shown, 1);
        EXPECT_FALSE(Form.ApplyVisible);
        // A category width of 6 is stored in the layer as 6 + 5 = 11.
        EXPECT_EQ(Roads->GetLineWidth(), 11);
        EXPECT_EQ(Top(Rail)->GetLineWidth(), 11);
        QTest::mouseClick(F->CloseBtn, Qt::LeftButton);
    });
    EXPECT_EQ(Legend->ExecuteLayerManager(), 2);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "Layer(s) types have to be similar to change their properties.");

    // Shown again: the rows are refreshed, and after a rebuild filled anew.
    TKDMOLegendCategory* roads = Category("Transport", "Roads");
    // The category is changed directly without applying it, so the row can read Off only if
    // showing the manager reads the categories again.
    roads->Visible = false;
    Legend->ShowLayerManager();
    TKLayerManForm& F = *Legend->GetLayerManagerForm();
    EXPECT_EQ(F.GetSubItem(RowOf(F, "Roads"), 1), "Off");
    Legend->Rebuild();
    Legend->ShowLayerManager();
    // The category is looked up again, not taken from the pointer fetched before Rebuild. The form
    // reference is reused, so the test relies on the window being kept.
    EXPECT_EQ(F.GetData(RowOf(F, "Roads")), Category("Transport", "Roads"));
}

} // namespace
