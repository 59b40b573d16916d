// What a click on the map shows, the two object popups and their items, the interaction modes
// with their tools and cursors, and the edits the popups and modes lead to, on the program
// started over the bundled sample map.
#include "product/app/PDAppControl.h"

#include "appframework/dialogs/KMemoDlg.h"
#include "appframework/paint/KCInteractionControler.h"
#include "gps/GPSPlottedLine.h"
#include "gps/GPSUnits.h"
#include "mapengine/geometry/KShapeRecord.h"
#include "mapengine/geometry/KUnits.h"
#include "mapengine/legend/DMOLegend.h"
#include "mapengine/legend/KDMOLegendCategory.h"
#include "mapengine/mapdata/KDMO.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "mapengine/view/KMOEditInteractors.h"
#include "mapengine/view/KMOIconMapper.h"
#include "mapengine/view/KMONavInteractors.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Registry.h"
#include "product/app/PDActionControler.h"
#include "product/app/PDMainForm.h"
#include "product/app/PDManager.h"
#include "product/app/PDMapHoverControler.h"
#include "product/app/PDPopupMenus.h"
#include "product/app/PDPositions.h"
#include "product/data/PDIconPoint.h"
#include "product/data/PDSettings.h"
#include "product/forms/PDCompMapForm.h"
#include "product/maps/PDMapComposite.h"
#include "product/data/PDUserMapObjs.h"
#include "routing/KRouteFindingWizardFm.h"
#include "routing/PDRouteClasses.h"
#include "mapengine/geometry/KMapMath.h"
#include "product/app/PDFormControler.h"
#include "product/forms/PDDMOPropForm.h"
#include "tests/support/DialogTestUtils.h"
#include "product/forms/PDUserObjPropForm.h"
#include "tests/product/MapObjectPoints.h"
#include "tests/product/ProgramFolder.h"
#include "tests/product/RecordedTracks.h"
#include "tests/product/SampleProgram.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/ParcelFileWriter.h"
#include "tests/support/ShapeRecordWriter.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include <QToolButton>

namespace {

// The first top object with map data under a layer named Name.
TKDMO* FirstObjectOf(TKC* Root, const std::string& Name)
{
    // The search goes depth first and in child order. A layer that bears the name but has no child
    // with map data does not end it: the search goes on inside that layer and then among its later
    // siblings. It gives null when nothing fits, so callers assert the result before using it.
    for (int32_t i = 0; i < Root->GetCount(); ++i) {
        TKCItem* item = Root->GetItem(i);
        if (auto* layer = dynamic_cast<TKDMOLayer*>(item); layer && layer->GetName() == Name)
            for (int32_t k = 0; k < layer->GetCount(); ++k)
                if (auto* dmo = dynamic_cast<TKDMO*>(layer->GetItem(k)); dmo && dmo->GetMapData())
                    return dmo;
        if (TKC* sub = item->AsContainer())
            if (TKDMO* found = FirstObjectOf(sub, Name))
                return found;
    }
    return nullptr;
}

// The order of the enumerators matters: SeenName uses the value as an index into its array of
// names, so a new outcome needs a name at the same place there.
enum TSeen { Nothing, Hint, DataPopup, UserPopup, Selected };

// Turns an outcome into words so that a failed comparison reads as "hint" against "selection" and
// not as two numbers. S must be one of the five enumerators, since it indexes the array unchecked.
const char* SeenName(TSeen S)
{
    const char* names[] = {"nothing", "hint", "map-data popup", "user popup", "selection"};
    return names[S];
}



class SampleStarted : public ::testing::Test {
protected:
    // Each test starts its own program and view. Map units are tenths of a metre, so the width
    // 27600000 - 27000000 = 600000 is 60 km and the height 64250000 - 63800000 = 450000 is 45 km;
    // Top is the larger number because northings grow upwards. The wait lets the view settle
    // before a test turns map points into pixels.
    void SetUp() override
    {
        Form = StartPadrel<TPDMainForm>();
        Control = Form->Control();
        Map = Form->MainMap;
        Manager = Control->GetDataManager();
        // Hamilton and around, 60 km wide.
        Map->SetViewRect({27000000, 64250000, 27600000, 63800000}, true, true);
        EXPECT_TRUE(RunUntil([&] { return !Map->IsViewChangePending(); }, 5000));
    }
    // The popups are hidden while the form still exists, because Control is reached through the
    // form and must not be used once the form is freed.
    void TearDown() override
    {
        Control->DMDPopup->hide();
        Control->UserObjPopup->hide();
        CloseAndFree(Form);
    }

    // A real click once the map takes input again (after a load the input waiting is dropped
    // from the event loop).
    void Click(const QPoint& At, Qt::KeyboardModifiers Modifiers = {})
    {
        QCoreApplication::processEvents();
        // A failed ASSERT leaves only this helper, not the test that called it: the failure is
        // recorded, no click is sent and the test goes on with its next line.
        ASSERT_TRUE(RunUntil([&] { return !Map->IsViewChangePending(); }));
        QCoreApplication::processEvents();
        QTest::mouseClick(Map, Qt::LeftButton, Modifiers, At);
    }
    // Reports one outcome by precedence: map-data popup, user popup, hint, then selection. A
    // selected object whose hint is showing therefore counts as Hint, and Selected also means that
    // no popup and no hint is up.
    TSeen Seen() const
    {
        if (Control->DMDPopup->isVisible())
            return DataPopup;
        if (Control->UserObjPopup->isVisible())
            return UserPopup;
        if (Map->GetHintWindow()->isVisible())
            return Hint;
        return Control->Selection->GetCount() ? Selected : Nothing;
    }
    // Clears the things Seen() looks at, so that the next row of a table starts from Nothing and
    // cannot pass on what the row before left on the screen.
    void Forget()
    {
        Control->DMDPopup->hide();
        Control->UserObjPopup->hide();
        Map->GetHintWindow()->hide();
        Control->Selection->Select(nullptr, false);
    }
    // A map-data object whose layer has no legend category.
    TKDMO* UncategorisedObject()
    {
        // The layer and its object are made on the first call and kept in Stray, so repeated calls
        // within a test give the same object and add no second "Stray" layer. The line's points,
        // from 27200000, 64000000 to 27300000, 64100000, lie inside the view that SetUp chose.
        if (!Stray) {
            auto* layer = static_cast<TKDMOLayer*>(
                Manager->GetMapData()->AddChild(TKDMOLayer::ClassInfo.ClassCode()));
            layer->SetName("Stray");
            Stray = static_cast<TKDMO*>(layer->AddChild(TKDMO::ClassInfo.ClassCode()));
            const TBytes rec = TShapeRecordWriter(0)
                                   .Line(2, {{27200000, 64000000}, {27300000, 64100000}})
                                   .Bytes();
            Stray->SetMapData(rec.size(), rec.data());
        }
        return Stray;
    }

    // Folder stands before Form because members are destroyed in reverse order: the program's
    // folder is there before the program starts and outlives the form even if TearDown did not
    // free it.
    SampleProgram Folder;
    std::unique_ptr<TPDMainForm> Form;
    TPDAppControl* Control = nullptr;
    TKMOIconMapper* Map = nullptr;
    TPDManager* Manager = nullptr;
    TKDMO* Stray = nullptr;
};

} // namespace

TEST_F(SampleStarted, ClickInformationFollowsTheSwitchesShiftAndTheObjectsKind)
{
    // Each Add call leaves its new object as container 0 of the selection, so the pointer has to
    // be fetched before the next Add call replaces it.
    Control->AddIcon();
    auto* icon = dynamic_cast<TPDIconPoint*>(Control->Selection->GetContainer(0)->GetMapObject());
    Control->AddLine();
    TKMO* line = Control->Selection->GetContainer(0)->GetMapObject();
    Control->AddText();
    TKMO* text = Control->Selection->GetContainer(0)->GetMapObject();
    TKDMO* town = FirstObjectOf(Manager->GetMapData(), "Cities");
    ASSERT_TRUE(icon && line && text && town);
    TKMO* stray = UncategorisedObject();
    // Adding objects leaves the program in an edit mode, as AddLine does with mode 1. Mode 0 is
    // the one in which a click informs or selects.
    Control->SetInteractorMode(0);

    // One click and what it should show. Kind serves only the trace text; MapInfo and IconInfo are
    // the two click switches.
    struct Row {
        bool MapInfo, IconInfo;
        TShiftState Shift;
        TKMO* Object;
        const char* Kind;
        TSeen Expected;
    };
    // Taken together the rows say: an icon answers when either switch is on, while map data, lines
    // and texts depend on the map switch alone. Shift turns the answer into a selection for the
    // user's icon and line, but map data still shows its popup. Map data without a legend category
    // shows nothing even with both switches on.
    const Row rows[] = {
        {true, true, 0, icon, "icon", Hint},
        {true, true, ssShift, icon, "icon", Selected},
        {false, true, 0, icon, "icon", Hint},
        {false, false, 0, icon, "icon", Nothing},
        {true, false, 0, icon, "icon", Hint},
        {true, true, 0, town, "map data", DataPopup},
        {true, true, ssShift, town, "map data", DataPopup},
        {false, true, 0, town, "map data", Nothing},
        {true, true, 0, stray, "map data without category", Nothing},
        {true, true, 0, line, "user line", UserPopup},
        {true, true, ssShift, line, "user line", Selected},
        {false, true, 0, line, "user line", Nothing},
        {true, true, 0, text, "text", UserPopup},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.Kind) + " map info " + std::to_string(r.MapInfo) +
                     " icon info " + std::to_string(r.IconInfo) + " shift " +
                     std::to_string(r.Shift));
        Forget();
        Control->ShowMapInfoOnClick = r.MapInfo;
        Control->ShowIconInfoOnClick = r.IconInfo;
        // The handler is called directly with part 1 and a fixed screen point, so the row depends
        // on the object and the switches and not on what lies under a pixel of the map.
        Control->MapObjectClicked(Control->SelectInteractor.get(), r.Object, 1, r.Shift, 100, 80);
        EXPECT_EQ(SeenName(Seen()), SeenName(r.Expected));
    }
    // A resting cursor shows its object whatever the click switches say: with both off, only
    // hover shows information.
    const Row hovered[] = {
        {false, false, 0, icon, "icon", Hint},
        {false, false, 0, town, "map data", DataPopup},
        {false, true, 0, town, "map data", DataPopup},
        {false, false, 0, line, "user line", UserPopup},
        {true, true, 0, town, "map data", DataPopup},
        {false, false, 0, stray, "map data without category", Nothing},
    };
    for (const Row& r : hovered) {
        SCOPED_TRACE(std::string("hover on ") + r.Kind + " map info " +
                     std::to_string(r.MapInfo) + " icon info " + std::to_string(r.IconInfo));
        Forget();
        Control->ShowMapInfoOnClick = r.MapInfo;
        Control->ShowIconInfoOnClick = r.IconInfo;
        // OnHover is called as the resting cursor would call it, so no row has to wait for a real
        // cursor to rest.
        Control->HoverControler->OnHover(Control->HoverControler.get(), r.Object, 1, 0, 100, 80);
        EXPECT_STREQ(SeenName(Seen()), SeenName(r.Expected));
        // The popup's items act on ClickedObject, so a popup opened by hovering has to set it just
        // as a click does; otherwise an item would work on the object clicked earlier.
        if (r.Expected == DataPopup) {
            EXPECT_EQ(Control->ClickedObject, r.Object);
        }
    }
    Forget();
}

TEST_F(SampleStarted, PopupItemsFollowTheClickedObject)
{
    TKDMO* town = FirstObjectOf(Manager->GetMapData(), "Cities");
    ASSERT_NE(town, nullptr);
    TKCItem* layer = nullptr;
    // The legend finds the category through the layer that holds the object and hands that layer
    // back in the last argument, which this test does not need.
    TKDMOLegendCategory* category = Control->Legend->FindCategoryOfObject(town, layer);
    ASSERT_NE(category, nullptr);
    // The two rows set the three values opposite ways, so each item's state is seen both on and
    // off. Part 0 stands for a click that names no single part of the object, for which "Make
    // Editable" is hidden.
    struct DataRow {
        int32_t Part;
        bool RouteStart;
        bool QuickDraw;
    };
    for (const DataRow r : {DataRow{1, false, false}, DataRow{0, true, true}}) {
        // NoMapPoint means that no start has been chosen, and without a start there is no route to
        // find, so the item is disabled. Start and QuickDraw are set before ShowObjectInfo because
        // the item states are checked right after it.
        Control->RouteStart = r.RouteStart ? TKMapPoint{27300000, 64000000} : NoMapPoint;
        category->QuickDraw = r.QuickDraw;
        Control->ShowObjectInfo(town, r.Part, 50, 50);
        ASSERT_TRUE(Control->DMDPopup->isVisible());
        EXPECT_EQ(Control->DMDHeading->text().toStdString(), category->GetName());
        EXPECT_EQ(Control->DMDMakeEditableItem->isVisible(), r.Part > 0);
        EXPECT_EQ(Control->DMDFindRouteItem->isEnabled(), r.RouteStart);
        // The check mark is the reverse of the flag: the item reads "Show while Panning/Zooming",
        // and a category with QuickDraw on is left out while the map moves. QuickDraw false
        // therefore gives a checked item.
        EXPECT_EQ(Control->DMDQuickDrawItem->isChecked(), !r.QuickDraw);
        // The sample's places carry no parcel numbers.
        EXPECT_FALSE(Control->DMDMoreInfoItem->isVisible());
        Control->DMDPopup->hide();
    }
    std::vector<std::string> captions;
    // actions() lists hidden items too, so "More Information..." belongs in the expected list
    // although the loop above found it invisible. The first entry is the heading, which carries
    // the category's name.
    for (QAction* a : Control->DMDPopup->actions())
        captions.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{
                            category->GetName(), "Change Display Properties...",
                            "Show while Panning/Zooming", "Hide Layer", "-", "More Information...",
                            "Make Editable", "Automatic Route Solving"}));

    Control->AddLine();
    auto* line = dynamic_cast<TPDPolyMapObj*>(Control->Selection->GetContainer(0)->GetMapObject());
    Control->AddText();
    TKMO* text = Control->Selection->GetContainer(0)->GetMapObject();
    line->SetName("Fence");
    // A comments number of -1 means that nothing is attached yet and gives "Attach Comments..."; a
    // number from 0 up, here 4, gives "Edit Comments...". A text offers no comments item, so its
    // row has no caption.
    struct UserRow {
        TKMO* Object;
        int32_t CommentsID;
        bool Comments;
        const char* Caption;
    };
    for (const UserRow r : {UserRow{line, -1, true, "Attach Comments..."},
                            UserRow{line, 4, true, "Edit Comments..."},
                            UserRow{text, -1, false, nullptr}}) {
        // Only the line is held as a type with a comments number, so the text's -1 is never set on
        // it and merely fills the row.
        if (r.Object == line)
            line->SetCommentsID(r.CommentsID);
        Control->ShowObjectInfo(r.Object, 1, 50, 50);
        ASSERT_TRUE(Control->UserObjPopup->isVisible());
        EXPECT_EQ(Control->UserObjHeading->text().toStdString(), r.Object->GetName());
        EXPECT_EQ(Control->UserObjCommentsItem->isVisible(), r.Comments);
        // The guard keeps the null caption of the text row out of the comparison, since a
        // std::string must not be compared with a null character pointer.
        if (r.Caption) {
            EXPECT_EQ(Control->UserObjCommentsItem->text().toStdString(), r.Caption);
        }
        Control->UserObjPopup->hide();
    }
    // "Edit..." makes the clicked object the whole selection.
    Control->ShowObjectInfo(line, 1, 50, 50);
    // AddText ran last and left the text selected, so one container holding the line shows that
    // the item replaced the selection and did not add to it.
    Control->UserObjEditItem->trigger();
    ASSERT_EQ(Control->Selection->GetCount(), 1);
    EXPECT_EQ(Control->Selection->GetContainer(0)->GetMapObject(), line);
}

TEST(PDPopupMenus, DrawPopupItemPaintsHeadingsSelectionChecksAndDisabledText)
{
    // ColorToRGB first resolves system colours such as clMenu to real ones. A TColor keeps red in
    // its lowest byte, the other way round from QRgb: 0x0000FF becomes qRgb(255, 0, 0).
    const auto rgb = [](TColor C) {
        const TColor c = ColorToRGB(C);
        return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    };
    // An item's look and the colours it should get. After the caption, the look's flags are
    // heading, enabled and checked: the row with the second flag off is "Make Editable", whose
    // text is drawn in clBtnShadow.
    struct Row {
        TPDPopupItemLook Look;
        bool Selected;
        TColor Fill, Frame, Text;
    };
    const Row rows[] = {
        {{"Roads", true, false, false}, false, clBtnShadow, clBtnHighlight, clHighlightText},
        {{"Hide Layer", false, true, false}, false, clMenu, clMenu, clMenuText},
        {{"Hide Layer", false, true, false}, true, clHighlight, clHighlight, clHighlightText},
        {{"Make Editable", false, false, false}, false, clMenu, clMenu, clBtnShadow},
        {{"Show while Panning/Zooming", false, true, true}, false, clMenu, clMenu, clMenuText},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Look.Caption + (r.Selected ? " selected" : ""));
        QImage image(200, 20, QImage::Format_RGB32);
        // Magenta is none of the expected colours, so a place that DrawPopupItem leaves unpainted
        // fails the pixel checks instead of passing by chance.
        image.fill(Qt::magenta);
        {
            // The inner block ends the canvas before the image is read, so no painter is still
            // open on the image when its pixels are compared.
            TCanvas canvas(&image);
            DrawPopupItem(canvas, TRect(0, 0, 200, 20), r.Look, r.Selected);
        }
        // The corner and the right edge at half height sample the frame. The point (195, 4) lies
        // inside the frame but to the right of the caption, so it shows the plain fill.
        EXPECT_EQ(image.pixel(0, 0), rgb(r.Frame));
        EXPECT_EQ(image.pixel(199, 10), rgb(r.Frame));
        EXPECT_EQ(image.pixel(195, 4), rgb(r.Fill));
        // The caption is in its colour (smoothed: nearer it than the fill), from x 9 or centred.
        const auto distance = [](QRgb A, QRgb B) {
            // Sums the differences of the three channels, from 0 for equal colours to 765 between
            // black and white. Smoothed letter edges are mixtures of text and fill, so they are
            // sorted by the nearer colour and not by equality.
            return std::abs(qRed(A) - qRed(B)) + std::abs(qGreen(A) - qGreen(B)) +
                   std::abs(qBlue(A) - qBlue(B));
        };
        int textPixels = 0, leftOfCaption = 0;
        // The bounds leave out the frame's outermost pixels, whose colour could be nearer to the
        // text than to the fill and would then be counted as letters.
        for (int y = 1; y < 19; ++y)
            for (int x = 1; x < 190; ++x) {
                const QRgb p = image.pixel(x, y);
                const bool text = distance(p, rgb(r.Text)) < distance(p, rgb(r.Fill));
                textPixels += text;
                // The condition holds for column 8 alone, the last one before the caption's start
                // at 9. The check dot around x 3 has to end before that column, since the checked
                // row must count 0 here too.
                leftOfCaption += text && x >= 8 && x < 9;
            }
        EXPECT_GT(textPixels, 30);
        // A heading is centred, so a long one may reach column 8; only the left-aligned items must
        // keep it free.
        if (!r.Look.Heading) {
            EXPECT_EQ(leftOfCaption, 0);
        }
        // The check dot left of the caption.
        EXPECT_EQ(image.pixel(3, 10) == rgb(r.Text), r.Look.Checked);
    }
}

TEST(PDAppControlTexts, ADescriptionKeepsOnlyTheBreaksAfterFullStops)
{
    // The first line ends in a full stop and keeps its break, the second does not and is joined to
    // the third with a space. The name stands on a line of its own, and with no lines at all it
    // comes back without a trailing break.
    TStringList lines;
    for (const char* l : {"Sleeps 12.", "Water from the tank", "at the back."})
        lines.Add(l);
    EXPECT_EQ(DescribedObjectText("Hut", &lines),
              "Hut\r\nSleeps 12.\r\nWater from the tank at the back.");
    EXPECT_EQ(DescribedObjectText("Hut", nullptr), "Hut");
}

// A heading shows the clicked object's or category's name as it is, "&" and all: Qt reads no
// access key in it and the menu draws the name itself.
TEST_F(SampleStarted, PopupHeadingsShowNamesWithTheirAmpersands)
{
    Control->AddLine();
    TKMO* line = Control->Selection->GetContainer(0)->GetMapObject();
    line->SetName("Fence & Gate");
    Control->ShowObjectInfo(line, 1, 50, 50);
    QMenu* popup = Control->UserObjPopup.get();
    ASSERT_TRUE(popup->isVisible());
    QAction* heading = Control->UserObjHeading;
    // With no icon text of its own, a QAction derives it from text() with the access-key marks
    // taken out. A lone "&" would vanish from it, so getting the full name back shows that the "&"
    // was doubled when the heading was set.
    EXPECT_EQ(heading->iconText(), "Fence & Gate");
    EXPECT_TRUE(QKeySequence::mnemonic(heading->text()).isEmpty());

    // The heading's pixels are those of the name drawn as a heading.
    const QRect at = popup->actionGeometry(heading);
    // Both pictures are brought to Format_RGB32 before they are compared, because QImage's
    // equality also looks at the format and the canvas draws on a premultiplied one.
    const QImage drawn = popup->grab(at).toImage().convertToFormat(QImage::Format_RGB32);
    QImage expected(at.size(), QImage::Format_ARGB32_Premultiplied);
    {
        TCanvas canvas(&expected);
        canvas.Font.Name = popup->font().family().toStdString();
        // pointSize() is -1 for a font whose size was set in pixels; in that case the canvas keeps
        // its own size instead of receiving a negative one.
        if (popup->font().pointSize() > 0)
            canvas.Font.SetSize(popup->font().pointSize());
        DrawPopupItem(canvas, TRect(0, 0, at.width(), at.height()), {"Fence & Gate", true},
                      false);
    }
    EXPECT_EQ(drawn, expected.convertToFormat(QImage::Format_RGB32));
    popup->hide();

    TKDMO* town = FirstObjectOf(Manager->GetMapData(), "Cities");
    ASSERT_NE(town, nullptr);
    TKCItem* layer = nullptr;
    TKDMOLegendCategory* category = Control->Legend->FindCategoryOfObject(town, layer);
    ASSERT_NE(category, nullptr);
    // The rename has to come before ShowObjectInfo, because the heading takes the category's name
    // when the popup is filled.
    category->SetName("Cities & Towns");
    Control->ShowObjectInfo(town, 0, 50, 50);
    ASSERT_TRUE(Control->DMDPopup->isVisible());
    EXPECT_EQ(Control->DMDHeading->iconText(), "Cities & Towns");
    EXPECT_TRUE(QKeySequence::mnemonic(Control->DMDHeading->text()).isEmpty());
    Control->DMDPopup->hide();
}

TEST_F(SampleStarted, ModesInstallTheirToolsCursorsAndPopup)
{
    // A fresh menu stands in as the map's popup, and its address is kept so that GetMapPopupMenu
    // can be checked for exactly this menu further down.
    Control->Commands->MapPopup = std::make_unique<QMenu>();
    QMenu* mapPopup = Control->Commands->MapPopup.get();
    auto* chain = dynamic_cast<TKCInteractionControler*>(Map->Interaction());
    ASSERT_NE(chain, nullptr);
    // An edit mode is entered before the tools' addresses are read. They are read once and
    // compared across the mode changes that follow, so they must stay the same objects throughout.
    Control->SetInteractorMode(1);
    const IInterface* add = Control->AddPointInteractor.get();
    // Indexed by mode, so the order is that of modes 1 to 7. Entry 0 is a filler, since mode 0
    // installs a selecting tool and a navigator and is handled apart.
    const IInterface* tools[8] = {nullptr,
                                  add,
                                  Control->DeletePointInteractor.get(),
                                  Control->InsertPointInteractor.get(),
                                  Control->MovePointInteractor.get(),
                                  Control->MoveInteractor.get(),
                                  Control->RotateInteractor.get(),
                                  Control->ScaleInteractor.get()};
    // Also indexed by mode. The numbers do not simply rise: deleting points in mode 2 has cursor
    // 8, while inserting them in mode 3 has cursor 7.
    const TCursor cursors[8] = {crDefault, 6, 8, 7, 10, 11, 12, 13};
    for (uint8_t navigator : {0, 1})
        for (uint8_t mode = 0; mode <= 8; ++mode) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " navigator " +
                         std::to_string(navigator));
            Control->NavigatorType = navigator;
            Control->SetInteractorMode(mode);
            EXPECT_EQ(Control->InteractorMode, mode);
            std::vector<const IInterface*> expected;
            // The order counts. In mode 0 the selecting tool stands before the navigator, so it is
            // offered the input first; the navigator type picks which of the two pan and zoom
            // tools follows. In the edit modes PanZoomInteractor comes first and the tool second.
            if (mode == 0)
                expected = {Control->SelectInteractor.get(),
                            navigator == 1 ? static_cast<const IInterface*>(Control->SimpleZoomPan.get())
                                           : Control->PanZoomInteractor.get()};
            else if (mode <= 7)
                expected = {Control->PanZoomInteractor.get(), tools[mode]};
            ASSERT_EQ(chain->GetCount(), int32_t(expected.size()));
            if (mode >= 1 && mode <= 7) {
                // PanZoomInteractor stands in front of the edit tool, so it has to give up the
                // left button or the tool would not get its clicks.
                EXPECT_FALSE(Control->PanZoomInteractor->UseLeftButton);
                EXPECT_EQ(Map->GetMapCursor(), cursors[mode]);
            }
            if (mode == 0) {
                EXPECT_EQ(Map->GetMapCursor(), crDefault);
                // SimpleZoomPan is the navigator of type 1, and beside it the selecting tool
                // answers only to Shift. With type 0 it takes plain clicks as well.
                EXPECT_EQ(Control->SelectInteractor->ShiftOnly, navigator == 1);
            }
            // The map's popup menu is offered in one case of the eighteen, mode 0 with navigator
            // 0; the other combinations must give null.
            EXPECT_EQ(Control->GetMapPopupMenu(), mode == 0 && navigator == 0 ? mapPopup : nullptr);
            // In order: each comes off the front of the chain.
            for (const IInterface* tool : expected)
                EXPECT_EQ(chain->RemoveInteractor(tool), 0);
        }
    // One set of edit tools, however often the modes change.
    Control->NavigatorType = 0;
    Control->SetInteractorMode(3);
    Control->SetInteractorMode(0);
    Control->SetInteractorMode(3);
    EXPECT_EQ(Control->AddPointInteractor.get(), add);
    // Without either click switch navigate mode does not select at all.
    Control->ShowMapInfoOnClick = Control->ShowIconInfoOnClick = false;
    Control->SetInteractorMode(0);
    EXPECT_EQ(chain->GetCount(), 1);
    EXPECT_EQ(chain->RemoveInteractor(Control->PanZoomInteractor.get()), 0);
}

TEST_F(SampleStarted, KeyboardSpeedsComeFromTheFactorTable)
{
    // Pan and Zoom are the stored numbers, the other two the speeds they should become. Number 5
    // is the neutral 1.0 for both, 3 gives a third and 6 gives double.
    struct Row {
        int32_t Pan, Zoom;
        float PanFactor, ZoomFactor;
    };
    // The two speeds treat the ends differently: a stored 0 gives 0.2 for panning but one sixth
    // for zooming. A panning number of 12 gives 5.0, the same factor as 9 gives for zooming, so a
    // number past the end still yields a usable speed.
    for (const Row r : {Row{0, 9, 0.2f, 5.0f}, Row{5, 0, 1.0f, 1.0f / 6}, Row{3, 6, 1.0f / 3, 2.0f},
                        Row{12, 5, 5.0f, 1.0f}}) {
        SCOPED_TRACE(std::to_string(r.Pan) + "/" + std::to_string(r.Zoom));
        TRegistry registry(HKEY_CURRENT_USER);
        // The values are written under the program's own defaults key and read back through
        // LoadSettings, so the test covers the value names as well as the conversion.
        registry.OpenKey(Control->GetDefaultsKey(), true);
        registry.WriteInteger("KB Pan Speed", r.Pan);
        registry.WriteInteger("KB Zoom Speed", r.Zoom);
        Control->LoadSettings(registry);
        EXPECT_FLOAT_EQ(Control->KeyboardNavigator->PanSpeed, r.PanFactor);
        EXPECT_FLOAT_EQ(Control->KeyboardNavigator->ZoomSpeed, r.ZoomFactor);
    }
}

TEST_F(SampleStarted, RealClicksShowAnIconsHintAndEscClearsTheSelection)
{
    Control->AddIcon();
    auto* icon = dynamic_cast<TPDIconPoint*>(Control->Selection->GetContainer(0)->GetMapObject());
    ASSERT_NE(icon, nullptr);
    icon->SetName("Hut");
    Control->SetInteractorMode(0);
    // AddIcon left the icon selected. The selection is emptied so that the single container found
    // after HideObjectInfo further down can only come from that call.
    Control->Selection->Select(nullptr, false);
    ASSERT_TRUE(RunUntil([&] { return !Map->IsViewChangePending(); }));
    Map->repaint();
    TPoint at;
    // The icon's place in pixels depends on the view, so this comes after the wait and the
    // repaint. The middle of the extent is used because it is surely within the icon's bounds.
    Map->MapToScreen(MapRectCenter(icon->GetExtent(false)), at);
    Click({at.X, at.Y});
    ASSERT_TRUE(RunUntil([&] { return Map->GetHintWindow()->isVisible(); }, 2000));
    // Only the first three letters are compared, as the hint may say more about the icon after its
    // name.
    EXPECT_EQ(Map->GetHintWindow()->Caption().substr(0, 3), "Hut");
    EXPECT_EQ(Control->ClickedObject, icon);

    // The hint's button opens the icon for editing; Esc lets it go again.
    Control->HideObjectInfo(nullptr);
    EXPECT_FALSE(Map->GetHintWindow()->isVisible());
    ASSERT_EQ(Control->Selection->GetCount(), 1);
    // The property form may not exist yet when the selection changes, so the pointer is tested
    // before its visibility.
    ASSERT_TRUE(RunUntil([&] { return Control->FormControler->UserObjPropForm &&
                                      Control->FormControler->UserObjPropForm->isVisible(); }));
    Map->setFocus();
    QTest::keyClick(Map, Qt::Key_Escape);
    EXPECT_EQ(Control->Selection->GetCount(), 0);
    EXPECT_TRUE(RunUntil([&] { return !Control->FormControler->UserObjPropForm->isVisible(); }));

    // The keys are the main window's: Esc with a toolbar button focused hides the hint too,
    // and an arrow key there pans the map.
    Click({at.X, at.Y});
    ASSERT_TRUE(RunUntil([&] { return Map->GetHintWindow()->isVisible(); }, 2000));
    const QList<QToolButton*> buttons = Form->findChildren<QToolButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    QToolButton* button = buttons.front();
    button->setFocus();
    // The key goes to the button and not to the map, which shows that the keys work at window
    // level wherever the focus is.
    QTest::keyClick(button, Qt::Key_Escape);
    EXPECT_FALSE(Map->GetHintWindow()->isVisible());
    const TKMapRect before = Map->GetViewRect();
    QTest::keyPress(button, Qt::Key_Right);
    QTest::keyRelease(button, Qt::Key_Right);
    // Panning takes effect while events are processed, so the view is polled for up to three
    // seconds and not compared straight after the key.
    EXPECT_TRUE(RunUntil([&] { return !(Map->GetViewRect() == before); }, 3000))
        << "an arrow key on a toolbar button does not pan the map";
}

TEST_F(SampleStarted, ALineDrawnInAddPointModeSplitsAtAVertexWithCtrlClick)
{
    // Answers each message box with Yes and keeps its text, so the question about splitting does
    // not stop the test and can be checked afterwards.
    MessageCatcher answers(QMessageBox::Yes);
    Control->AddLine();
    TKMO* line = Control->Selection->GetContainer(0)->GetMapObject();
    line->SetName("Track");
    ASSERT_EQ(Control->InteractorMode, 1);
    // The points are about 60 pixels apart, so a click near one vertex cannot be taken for its
    // neighbour. The same pixels serve again for the Ctrl+clicks, which works because the view
    // stays where it is.
    const QPoint clicks[] = {{60, 100}, {120, 110}, {180, 100}, {240, 130}};
    for (const QPoint& p : clicks)
        Click(p);
    ASSERT_EQ(int32_t(FirstPartPoints(line).size()), 4);

    // Ctrl+click in delete-point mode splits; near an end vertex nothing happens.
    Control->SetInteractorMode(2);
    TKC* folder = line->GetOwner();
    const int32_t before = folder->GetCount();
    Click(clicks[0], Qt::ControlModifier);
    EXPECT_EQ(folder->GetCount(), before);
    // Not even the question may appear at an end vertex: splitting there would leave one of the
    // halves with a single point.
    EXPECT_EQ(answers.Count(), 0u);
    Click(clicks[2], Qt::ControlModifier);
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Texts()[0],
              "Are you sure you want to split the line into two lines at the selected point?");
    ASSERT_EQ(folder->GetCount(), before + 1);
    // The new half is added at the end of the folder that holds the original, so it is the last
    // item.
    auto* split = dynamic_cast<TKMO*>(folder->GetItem(folder->GetCount() - 1));
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->GetName(), "Track (Split)");
    const std::vector<TKMapPoint> first = FirstPartPoints(line), second = FirstPartPoints(split);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(first.back(), second.front());
    EXPECT_EQ(split->GetLineColor(), line->GetLineColor());
    TKMapRect bounds = GetShapeRecordBounds(line->GetMapData());
    // The vertex that moved to the other half, clicked at x 240, lay furthest right. Bounds left
    // over from before the split would still reach out to it, so this equality shows that they
    // were worked out again.
    EXPECT_EQ(bounds.Right, std::max({first[0].x, first[1].x, first[2].x}));
}

namespace {

// The sample program with the relief sheets it ships, drawn over the map's kept frame.
class ReliefStarted : public SampleStarted {
protected:
    // Done in the constructor because SetUp starts the program, and the sheets have to be in its
    // folder by then.
    ReliefStarted() { Folder.LinkReliefSheets(); }

    // The map as the user sees it once the idle passes drew what they draw.
    QImage Shown()
    {
        // EXPECT is used because ASSERT needs a function that returns nothing. Without the wait
        // the picture could be taken before the idle passes had finished and would differ from a
        // later one for that reason alone.
        EXPECT_TRUE(RunUntil([&] { return Control->ImagesDrawn; }));
        Map->repaint();
        return Map->grab().toImage();
    }
    // The map drawn afresh, its frame and relief included.
    QImage Fresh()
    {
        // Marking the buffer dirty forces the kept frame to be built again, which gives the
        // picture that a partly updated map is measured against.
        Map->MarkBufferDirty();
        Map->repaint();
        return Shown();
    }
    // The pixels along the middle half of the segment From-To.
    static std::vector<QRgb> Along(const QImage& Image, const QPoint& From, const QPoint& To)
    {
        std::vector<QRgb> pixels;
        // Takes 51 samples from 25% to 75% of the way: for a segment from x 0 to x 100 these are x
        // 25 to 75. The ends are left out because the neighbouring segments meet there and would
        // colour the pixels whether or not this segment is drawn.
        for (int i = 25; i <= 75; ++i) {
            const QPoint p = From + (To - From) * (i / 100.0);
            pixels.push_back(Image.pixel(p));
        }
        return pixels;
    }
};

} // namespace

// A line on the map, the map's frame drawn anew (the user looks round and comes back), then the
// line split at its middle vertex and the high vertex of its first half deleted, or that vertex
// deleted alone: the map shows the segments through that vertex no more, as a fresh drawing of
// the map does not.
TEST_F(ReliefStarted, AfterASplitAndADeletedVertexTheMapShowsTheLineAsItNowIs)
{
    ASSERT_TRUE(RunUntil([&] { return Control->ImagesDrawn; }));
    const int w = Map->width(), h = Map->height();
    // Low, high, low, high, low.
    std::vector<QPoint> at;
    // For a map 700 wide and 600 high the points are (100, 400), (200, 200), (300, 400), (400,
    // 200) and (500, 400). The zigzag makes the segments through vertex 1 run well away from the
    // straight line that replaces them.
    for (int i = 0; i < 5; ++i)
        at.push_back({w * (i + 1) / 7, i % 2 ? h / 3 : h * 2 / 3});
    const struct {
        const char* Name;
        bool Recording;
        bool Split;
    } rows[] = {
        {"a line drawn in add-point mode, split", false, true},
        {"a GPS recording, split", true, true},
        {"a line drawn in add-point mode", false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Name);
        TKMO* line = nullptr;
        TPDGPSPoint* unit = nullptr;
        if (r.Recording) {
            unit = static_cast<TPDGPSPoint*>(
                Manager->GetGPSUnits()->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
            auto* track = static_cast<TPDGPSPlottedLine*>(
                unit->CreateChild(TPDGPSPlottedLine::ClassInfo.ClassCode(), -1, true));
            for (const QPoint& p : at) {
                TKMapPoint m;
                Map->ScreenToMap(TPoint(p.x(), p.y()), m);
                // The northing goes in before the easting, so y comes before x. The points are
                // taken from the same pixels that the drawn line is clicked at, so the checks
                // below fit both kinds of line.
                track->AppendTrackPoint(false, m.y, m.x, 46000, 0);
            }
            // AddLine selects its line by itself; the recording has to be selected here, because
            // the point tools work on the selected object.
            Control->Selection->Select(track, false);
            line = track;
        } else {
            Control->AddLine();
            line = Control->Selection->GetContainer(0)->GetMapObject();
            for (const QPoint& p : at)
                Click(p);
        }
        ASSERT_EQ(FirstPartPoints(line).size(), 5u);
        const TKMapRect view = Map->GetViewRect();
        // Moves the view 10000 units, 1 km, to the east and then back, so that the kept frame is
        // drawn again with the finished line in it. Only then can a later edit leave old segments
        // behind in the frame.
        Map->SetViewRect({view.Left + 10000, view.Top, view.Right + 10000, view.Bottom}, true,
                         true);
        ASSERT_TRUE(RunUntil([&] { return !Map->IsViewChangePending(); }));
        Map->SetViewRect(view, true, true);
        ASSERT_TRUE(RunUntil([&] { return !Map->IsViewChangePending(); }));
        const QImage before = Shown();

        Control->SetInteractorMode(2);
        if (r.Split) {
            MessageCatcher answers(QMessageBox::Yes);
            Click(at[2], Qt::ControlModifier);
            ASSERT_EQ(answers.Count(), 1u);
            ASSERT_EQ(FirstPartPoints(line).size(), 3u);
        }
        // After the split the first half must still be the one selected object, since the click on
        // vertex 1 is meant to delete from it.
        ASSERT_EQ(Control->Selection->GetCount(), 1);
        ASSERT_EQ(Control->Selection->GetContainer(0)->GetMapObject(), line);
        Click(at[1]);
        // With the split 3 - 1 = 2 points are left, without it 5 - 1 = 4.
        ASSERT_EQ(FirstPartPoints(line).size(), r.Split ? 2u : 4u);
        Map->setFocus();
        // Esc lets the line go, so that the marks of a selected line are not part of the pictures
        // compared next.
        QTest::keyClick(Map, Qt::Key_Escape);
        ASSERT_EQ(Control->Selection->GetCount(), 0);

        // Shown has to come first: Fresh rebuilds the frame, and after that a segment wrongly left
        // in it could no longer be seen. Declarators in one statement are evaluated from left to
        // right.
        const QImage shown = Shown(), fresh = Fresh();
        // These are the two segments that met at the deleted vertex. The first check proves that
        // the test can see them at all, the second that the map dropped them without a full
        // redraw.
        for (const auto& [from, to] : {std::pair{at[0], at[1]}, std::pair{at[1], at[2]}}) {
            // The line was drawn there, and is drawn there no more.
            EXPECT_NE(Along(before, from, to), Along(fresh, from, to));
            EXPECT_EQ(Along(shown, from, to), Along(fresh, from, to));
        }
        Control->SetInteractorMode(0);
        // The next row draws where this one did.
        if (unit) {
            delete unit;
        } else {
            TKC* folder = line->GetOwner();
            // The new half is the folder's last item and is removed before the original. The
            // folder was read from the line beforehand, while the line still existed.
            if (r.Split)
                delete folder->GetItem(folder->GetCount() - 1);
            delete line;
        }
    }
}

TEST_F(SampleStarted, MakeEditableCopiesLinesShapesAndStretchedTextOnly)
{
    auto* layer = static_cast<TKDMOLayer*>(
        Manager->GetMapData()->AddChild(TKDMOLayer::ClassInfo.ClassCode()));
    // Made tells whether a copy is expected and Kind which part kind the copy should have; for the
    // refused rows Kind is only a filler.
    struct Row {
        const char* Name;
        TBytes Record;
        bool Made;
        uint8_t Kind;
    };
    const std::vector<TKMapPoint> ring{{27100000, 64000000}, {27200000, 64000000},
                                       {27200000, 64100000}};
    // Kinds 1 and 2 are copied as they are, while the named line of kind 20 becomes a plain
    // polyline of kind 2. Stretched text gives kind 6. Point symbols and a text at a point are
    // refused.
    const Row rows[] = {
        {"polygon", TShapeRecordWriter(0).Line(1, ring).Bytes(), true, 1},
        {"polyline", TShapeRecordWriter(0).Line(2, ring).Bytes(), true, 2},
        {"named line", TShapeRecordWriter(0).NamedLine(20, "SH1", ring).Bytes(), true, 2},
        {"stretched text", TShapeRecordWriter(0).StretchedText({27100000, 64100000, 27200000, 64000000}, "Lake").Bytes(), true, 6},
        {"point symbols", TShapeRecordWriter(0).Line(3, ring).Bytes(), false, 0},
        {"text point", TShapeRecordWriter(0).Text({27100000, 64000000}, "Peak").Bytes(), false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        auto* dmo = static_cast<TKDMO*>(layer->AddChild(TKDMO::ClassInfo.ClassCode()));
        ASSERT_TRUE(dmo->SetMapData(r.Record.size(), r.Record.data()));
        // The selection is emptied for each row, so its count afterwards, 1 or 0, tells whether
        // this row made a copy.
        Control->Selection->Select(nullptr, false);
        // The clicked object and part are set by hand in place of a real click on the popup. Parts
        // count from 1 here, and each record holds one part.
        Control->ClickedObject = dmo;
        Control->ClickedPart = 1;
        Control->MakeEditableClick();
        ASSERT_EQ(Control->Selection->GetCount(), r.Made ? 1 : 0);
        if (!r.Made)
            continue;
        TKMO* made = Control->Selection->GetContainer(0)->GetMapObject();
        EXPECT_EQ(GetShapePartKind(made->GetMapData(), 1), r.Kind);
        EXPECT_EQ(made->GetOwner()->GetName(),
                  r.Kind == 6 ? NewTextFolderName : NewLinesFolderName);
        // A text's shape is not a list of points like the ring, so for kind 6 only the part kind
        // and the folder are compared.
        if (r.Kind != 6) {
            EXPECT_EQ(FirstPartPoints(made), ring);
        }
    }
}

TEST_F(SampleStarted, MoreInformationTellsTheParcelsAppellationAndArea)
{
    MessageCatcher answers;
    auto* layer = static_cast<TKDMOLayer*>(
        Manager->GetMapData()->AddChild(TKDMOLayer::ClassInfo.ClassCode()));
    // The parcel number sits in the object's own record, written by TrailingIDs below, and the
    // layer has to say so for the number to be looked for there.
    layer->SetHasBuiltInIDs(true);
    auto* dmo = static_cast<TKDMO*>(layer->AddChild(TKDMO::ClassInfo.ClassCode()));
    // 100 m by 50 m: half a hectare.
    const TBytes rec = TShapeRecordWriter(0)
                           .Line(1, {{27100000, 64000000}, {27101000, 64000000},
                                     {27101000, 64000500}, {27100000, 64000500}})
                           .TrailingIDs({4711})
                           .Bytes();
    ASSERT_TRUE(dmo->SetMapData(rec.size(), rec.data()));
    Control->ClickedObject = dmo;
    Control->ClickedPart = 1;
    std::string dcdb;
    TPDManager::GetDCDBPath(dcdb);
    std::filesystem::create_directories(dcdb);

    // Square metres, without decimals.
    const uint8_t unit = GetAreaUnit();
    SetAreaUnit(0);
    std::string squareMetres;
    UnitName(3, 0, squareMetres);
    TParcelFixture parcel;
    parcel.Id = 4711;
    parcel.Strings = {"4711", "", "Lot 2", "", "", "", ""};
    // A copy with the number 99: the files then exist and can be read but hold nothing for parcel
    // 4711, which tells "not found" apart from "no files".
    TParcelFixture other = parcel;
    other.Id = 99;
    struct Row {
        const char* Case;
        std::vector<TParcelFixture> Parcels;
        bool Files;
        std::string Starts, Ends;
    };
    // The sides are 1000 and 500 units, 100 m by 50 m, which makes the expected area 5000. The
    // unit's own suffix comes from UnitName, so the row does not depend on how it is written.
    const Row rows[] = {
        {"missing files", {}, false, "This feature requires that the appelation detail files",
         ""},
        {"no such parcel", {other}, true, "No additional information available for this item.",
         ""},
        {"found", {parcel}, true, "LINZ Parcel ID 4711", "Area = 5000" + squareMetres},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Case);
        // Takes away the files of an earlier row. Removing a file that is not there is no error
        // for std::filesystem::remove, so the first row passes through here too.
        for (const char* ext : {".dax", ".dai", ".dab"})
            std::filesystem::remove(dcdb + "DcdbApp" + ext);
        if (r.Files)
            WriteParcelFiles(dcdb + "DcdbApp", r.Parcels);
        answers.Clear();
        Control->MoreInformationClick();
        ASSERT_EQ(answers.Count(), 1u);
        const std::string& told = answers.Texts()[0];
        EXPECT_EQ(told.substr(0, r.Starts.size()), r.Starts);
        if (!r.Ends.empty()) {
            // Cuts out the last line of the message. If there is no line break, rfind gives npos
            // and adding 1 wraps to 0, so the whole text is compared.
            EXPECT_EQ(told.substr(told.rfind('\n') + 1), r.Ends) << told;
        }
    }
    SetAreaUnit(unit);
}

namespace {

// A screen point near At where a categorised map-data object is hit; (-1, -1) when none.
QPoint MapDataNear(TPDAppControl* Control, TKMOIconMapper* Map, const TKMapPoint& At)
{
    TPoint p;
    Map->MapToScreen(At, p);
    // Tries squares of growing size around the point, up to 12 pixels each way, and stops at the
    // first hit, so the result is close to the wanted place. Inner pixels are tried again in each
    // larger square, which costs time but changes nothing.
    for (int r = 0; r <= 12; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                int32_t part = -1;
                TKCItem* layer = nullptr;
                TKMO* hit = Map->HitTest({p.X + dx, p.Y + dy}, part, 0, 0);
                // A miss gives a null hit, for which the cast is null too, and the search goes on.
                // A category is asked for because a click on map data without one shows no popup.
                if (dynamic_cast<TKDMO*>(hit) && Control->Legend->FindCategoryOfObject(hit, layer))
                    return {p.X + dx, p.Y + dy};
            }
    return {-1, -1};
}

TKMapPoint Town(double Latitude, double Longitude)
{
    // The projection gives metres and the map counts tenths of a metre, hence the factor 10: an
    // easting of 2760000 m becomes 27600000. The cast drops what is left below a tenth.
    double e = 0, n = 0;
    LatLongToNZMG(e, n, Latitude, Longitude);
    return {int32_t(e * 10), int32_t(n * 10)};
}

int CountColour(const QImage& Image, QRgb Colour)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            n += Image.pixel(x, y) == Colour;
    return n;
}

} // namespace

TEST_F(SampleStarted, RouteFromOneTownToAnotherIsDrawnAndDescribed)
{
    MessageCatcher answers;
    Form->resize(900, 700);
    const TKMapPoint hamilton = Town(-37.78333, 175.28333), rotorua = Town(-38.13874, 176.24516);
    // Hamilton lies north-west of Rotorua, so it gives the left and top edges and Rotorua the
    // right and bottom ones. The margins are 10 km at the sides and 15 km above and below.
    Map->SetViewRect({hamilton.x - 100000, hamilton.y + 150000, rotorua.x + 100000,
                      rotorua.y - 150000},
                     true, true);
    // The new window size reaches the map only through events, so its width is waited for as well;
    // pixels worked out before that would belong to the old layout.
    ASSERT_TRUE(RunUntil([&] { return !Map->IsViewChangePending() && Map->width() > 800; }));
    Map->repaint();
    const QRgb routeColour = qRgb(255, 255, 0);
    // The map may already hold pixels of the route's yellow, so they are counted first and the
    // check at the end looks at the increase.
    const int before = CountColour(Map->grab().toImage(), routeColour);

    const QPoint from = MapDataNear(Control, Map, hamilton);
    ASSERT_NE(from, QPoint(-1, -1));
    Click(from);
    ASSERT_TRUE(RunUntil([&] { return Control->DMDPopup->isVisible(); }, 2000));
    EXPECT_FALSE(Control->DMDFindRouteItem->isEnabled());
    Control->DMDStartRouteItem->trigger();
    // Triggering an action from code does not close its menu as a user's click would, so the popup
    // is hidden by hand; otherwise the wait for the next popup would be met at once.
    Control->DMDPopup->hide();
    TKMapPoint start;
    // The start is the map point under the clicked pixel, which may be some pixels from the town's
    // own coordinates, so the expected value is worked out from the pixel.
    Map->ScreenToMap({from.x(), from.y()}, start);
    EXPECT_EQ(Control->RouteStart, start);

    const QPoint to = MapDataNear(Control, Map, rotorua);
    ASSERT_NE(to, QPoint(-1, -1));
    Click(to);
    ASSERT_TRUE(RunUntil([&] { return Control->DMDPopup->isVisible(); }, 2000));
    ASSERT_TRUE(Control->DMDFindRouteItem->isEnabled());
    // The wizard searches on Next and takes the route on Finish.
    bool searched = false;
    QTimer drive;
    drive.setInterval(10);
    // Each tick looks at the wizard and acts only when it is open and not searching. Next is
    // clicked once, which the flag ensures; Finish follows on a later tick, when the search is
    // over and page 1 is showing.
    QObject::connect(&drive, &QTimer::timeout, [&] {
        TKRouteFindingWizardForm* wizard = Control->FormControler->RouteWizard.get();
        if (!wizard || !wizard->isVisible() || wizard->IsSearching())
            return;
        if (!searched) {
            searched = true;
            wizard->NextBtn->click();
        } else if (wizard->GetPageIndex() == 1) {
            wizard->FinishBtn->click();
            drive.stop();
        }
    });
    drive.start();
    // The timer has to be running by now: the checks below need the finished route, so the wizard
    // is worked through before this call returns, and the clicks must come from the timer.
    Control->DMDFindRouteItem->trigger();
    Control->DMDPopup->hide();
    // The streamed text is evaluated only when the check fails, and then there is a first message
    // to show.
    EXPECT_TRUE(answers.Texts().empty()) << answers.Texts()[0];

    TPDRoutes* routes = Manager->GetRoutes();
    ASSERT_GT(routes->GetCount(), 0);
    for (int32_t i = 0; i < routes->GetCount(); ++i) {
        auto* leg = dynamic_cast<TPDRoute*>(routes->GetItem(i));
        ASSERT_NE(leg, nullptr);
        EXPECT_NE(leg->GetName().find("[Distance "), std::string::npos) << leg->GetName();
    }
    // The route runs from near the one town to near the other (within 5 km).
    const std::vector<TKMapPoint> first =
        dynamic_cast<TPDRoute*>(routes->GetItem(0))->GetPoints();
    const std::vector<TKMapPoint> last =
        dynamic_cast<TPDRoute*>(routes->GetItem(routes->GetCount() - 1))->GetPoints();
    EXPECT_LT(std::hypot(first.front().x - start.x, first.front().y - start.y), 50000.0);
    TKMapPoint target;
    // The end is measured from the pixel clicked for the destination, as the start was, and the
    // limit of 50000 units is 5 km.
    Map->ScreenToMap({to.x(), to.y()}, target);
    EXPECT_LT(std::hypot(last.back().x - target.x, last.back().y - target.y), 50000.0);
    EXPECT_EQ(Control->FormControler->GenToolsPage, gtpRoutePlanner);
    EXPECT_TRUE(Control->FormControler->RouteWizard->GetPointArrays().empty());

    ASSERT_TRUE(RunUntil([&] { return !Map->IsViewChangePending(); }));
    Map->repaint();
    const QImage drawn = Map->grab().toImage();
    // More than 50 new yellow pixels are asked for, so that a few stray ones do not pass for a
    // route across the map.
    EXPECT_GT(CountColour(drawn, routeColour), before + 50);
    // The picture is saved only when the environment names a folder; without it the test writes
    // none.
    if (const char* dir = std::getenv("PADREL_SCREENSHOT_DIR")) {
        QDir().mkpath(dir);
        drawn.save(QString(dir) + "/route-hamilton-rotorua.png");
    }
}

TEST_F(SampleStarted, HideLayerAndQuickDrawChangeTheClickedCategoryOnly)
{
    // The once-only messages were seen before.
    TRegistry registry(HKEY_CURRENT_USER);
    registry.OpenKey(Control->GetDefaultsKey(), true);
    registry.WriteInteger("Show DMD Hide Message", 1);
    registry.WriteInteger("Show DMD Quickdraw Message", 1);
    TKDMO* town = FirstObjectOf(Manager->GetMapData(), "Cities");
    ASSERT_NE(town, nullptr);
    // Showing the popup is what fills ClickedCategory, and hiding it again keeps the value, so the
    // item handlers can be called afterwards.
    Control->ShowObjectInfo(town, 1, 40, 40);
    Control->DMDPopup->hide();
    TKDMOLegendCategory* category = Control->ClickedCategory;
    ASSERT_NE(category, nullptr);
    ASSERT_FALSE(category->Layers.empty());
    TKDMOLayer* layer = category->Layers.front();

    const bool quick = category->QuickDraw;
    // The flag is turned over twice, once through the menu item and once through its handler.
    // Category and layer must both change, since the popup reads the category's flag and the layer
    // keeps one of its own.
    Control->DMDQuickDrawItem->trigger();
    EXPECT_EQ(category->QuickDraw, !quick);
    EXPECT_EQ(layer->GetQuickDraw(), !quick);
    Control->QuickDrawClick();
    EXPECT_EQ(layer->GetQuickDraw(), quick);

    ASSERT_TRUE(layer->GetShow());
    Control->HideLayerClick();
    EXPECT_FALSE(category->Visible);
    EXPECT_FALSE(layer->GetShow());
}

TEST_F(SampleStarted, AltClickCopiesThePositionAndSaysSoInTheCaption)
{
    Control->SetInteractorMode(0);
    Click({120, 90}, Qt::AltModifier);
    const std::string copied = QGuiApplication::clipboard()->text().toStdString();
    ASSERT_FALSE(copied.empty());
    // The title has to quote exactly the text that is on the clipboard, so that text is read first
    // and built into the expected caption.
    EXPECT_EQ(Form->windowTitle().toStdString(),
              Control->GetTitle() + ": Copied position to clipboard (" + copied + ")");
    // The clipboard is shared by the whole application, so it is emptied to keep this text from a
    // later test.
    QGuiApplication::clipboard()->clear();
}

TEST_F(SampleStarted, SavedViewsAndPositionsAreReachedThroughTheControl)
{
    MessageCatcher answers;
    TStringList* views = Manager->GetSettings()->GetStrings(TPDSettings::piUserGotos);
    views->Clear();
    // The middle of this view is (27500000 + 27700000) / 2 = 27600000 and (62000000 + 61850000) /
    // 2 = 61925000, the point centredOnTaupo looks for. The position given in metres below names
    // the same point.
    views->Add(SavedViewText("Taupo", {27500000, 62000000, 27700000, 61850000}));
    views->Add("\"Broken\",\"1,2\"");
    QObject sender;
    // Fitting the view to the map's shape may round a unit.
    const auto centredOnTaupo = [&] {
        const TKMapPoint c = MapRectCenter(Map->GetViewRect());
        return std::abs(c.x - 27600000) <= 1 && std::abs(c.y - 61925000) <= 1;
    };
    // The tag is the view's index in the list. Of the two entries, 0 is whole and 1 is broken; 2
    // lies past the end and -1 before the start. The last three must leave the view alone.
    struct Row {
        int Tag;
        bool Moves;
    };
    for (const Row r : {Row{0, true}, Row{1, false}, Row{2, false}, Row{-1, false}}) {
        SCOPED_TRACE(r.Tag);
        Map->SetViewRect({27000000, 64250000, 27600000, 63800000}, true, true);
        const TKMapRect before = Map->GetViewRect();
        // The handler learns which view is meant from the sender's "tag" property, so a plain
        // QObject can take the place of a menu item.
        sender.setProperty("tag", r.Tag);
        Control->GoToSavedView(&sender);
        EXPECT_EQ(Map->GetViewRect() != before, r.Moves);
        if (r.Moves) {
            EXPECT_TRUE(centredOnTaupo());
        }
    }
    // A position in metres; a text without a comma is refused with the message.
    Control->CentreOnPosition("2760000,6192500", mptNE, czZoomIn, false);
    EXPECT_EQ(MapRectWidth(Map->GetViewRect()), ZoomInViewWidth);
    EXPECT_TRUE(centredOnTaupo());
    EXPECT_TRUE(answers.Texts().empty());
    Control->CentreOnPosition("2760000 6192500", mptNE, czZoomIn, false);
    ASSERT_EQ(answers.Count(), 1u);
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the error text, whatever follows it.
    EXPECT_EQ(answers.Texts()[0].rfind(ConvertPositionError, 0), 0u);
}

TEST_F(SampleStarted, TheCompositeGoesToTheClipboardAtItsSize)
{
    MessageCatcher answers;
    TPDCompMapForm* form = Control->FormControler->GetCompMapForm();
    QTimer ok;
    ok.setInterval(10);
    QObject::connect(&ok, &QTimer::timeout, [&] {
        if (form->isVisible()) {
            // The timer stops before the click, so that a tick arriving while the click is still
            // being handled cannot press OK a second time.
            ok.stop();
            form->OKBtn->click();
        }
    });
    // Started before CompositeExecute, which needs the form confirmed before the result can be
    // checked on the next line.
    ok.start();
    Control->CompositeExecute();
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Texts()[0], "Composite successfully copied to the clipboard.");
    TPDMapComposite* composite = Control->GetMapComposite();
    EXPECT_EQ(composite->MapView, Map);
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.width(), composite->ImageWidth);
    EXPECT_EQ(copied.height(), composite->ImageHeight);
    EXPECT_TRUE(Control->ClipboardHoldsOwnBitmap());
    QGuiApplication::clipboard()->clear();
}

TEST_F(SampleStarted, ChangeDisplayPropertiesEditsTheClickedCategoryInTheLayerForm)
{
    TKDMO* town = FirstObjectOf(Manager->GetMapData(), "Cities");
    ASSERT_NE(town, nullptr);
    Control->ShowObjectInfo(town, 1, 40, 40);
    Control->DMDPopup->hide();
    TKDMOLegendCategory* category = Control->ClickedCategory;
    ASSERT_NE(category, nullptr);
    QDialog* shown = nullptr;
    // The handler is set up before the dialog opens. It notes which dialog appeared and closes it
    // with reject, so the call below can return.
    WhenShown<QDialog>([&](QDialog* D) {
        shown = D;
        D->reject();
    });
    Control->ChangeDisplayPropertiesClick();
    ASSERT_NE(Control->FormControler->DMOPropForm, nullptr) << "made on first use";
    // The three pointers must be one form: the dialog that appeared, the one the form controller
    // keeps and the one the legend uses. A second copy would show the settings of another
    // category.
    EXPECT_EQ(shown, Control->FormControler->DMOPropForm.get());
    EXPECT_EQ(Control->Legend->GetPropertyForm(), Control->FormControler->DMOPropForm.get());
}

namespace {

// The program over a "Padrel.gps" that the program wrote before tracks took comments: the unit
// "Garmin" with its recording "Walk to the lookout", five fixes north-east of Taupo.
class OldTrackStarted : public ::testing::Test {
protected:
    // The old file is put in place before the program starts, because the tracks are read at the
    // start.
    void SetUp() override
    {
        std::filesystem::copy_file(std::filesystem::path(PADREL_TEST_DATA) / "gps" /
                                       "walk-track.gps",
                                   Folder.File("Padrel.gps"));
        Start();
    }
    void TearDown() override
    {
        if (Form)
            CloseAndFree(Form);
    }
    // Used for the first start and for each restart. Control and Map are fetched anew because the
    // old ones belong to the form that was freed. The view is 7 km by 6 km and holds the five
    // fixes.
    void Start()
    {
        Form = StartPadrel<TPDMainForm>();
        Control = Form->Control();
        Map = Form->MainMap;
        Map->SetViewRect({27680000, 61745000, 27750000, 61685000}, true, true);
        ASSERT_TRUE(RunUntil([&] { return !Map->IsViewChangePending(); }, 5000));
    }
    // Folder stays as it is between the two programs, so the second can know only what the first
    // one wrote there when it closed.
    void Restart()
    {
        CloseAndFree(Form);
        Start();
    }
    std::vector<TPDGPSPlottedLine*> Tracks() const { return FirstUnitTracks(Control); }
    using TFix = TTrackFix;
    static std::vector<TFix> Records(TPDGPSPlottedLine* Track) { return TrackFixes(Track); }
    // The leading :: is needed: inside the class the plain name finds this member, which hides the
    // free function.
    QPoint OnScreen(const TKMapPoint& P) const { return ::OnScreen(Map, P); }
    void Click(const QPoint& At, Qt::KeyboardModifiers Modifiers = {})
    {
        QCoreApplication::processEvents();
        ASSERT_TRUE(RunUntil([&] { return !Map->IsViewChangePending(); }));
        QCoreApplication::processEvents();
        QTest::mouseClick(Map, Qt::LeftButton, Modifiers, At);
    }
    std::string CommentsFile(int32_t Number)
    {
        std::string name;
        Control->GetCommentsFileName(Number, name);
        // Opened as binary so that the "\r\n" line ends come through unchanged. A file that cannot
        // be opened reads as an empty text.
        std::ifstream in(name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    ProgramFolder Folder;
    std::unique_ptr<TPDMainForm> Form;
    TPDAppControl* Control = nullptr;
    TKMOIconMapper* Map = nullptr;
};

} // namespace

TEST_F(OldTrackStarted, ARecordedTrackTakesCommentsSplitsInTwoAndComesBackWholeAfterARestart)
{
    // Read whole: the fixes, their times and heights, the user line's defaults.
    const std::vector<TKMapPoint> walk{{27700000, 61700000},
                                       {27705000, 61710000},
                                       {27715000, 61715000},
                                       {27718000, 61725000},
                                       {27728000, 61730000}};
    // Each pair is the fix's time and its height. The times differ from the third decimal on and
    // the heights are all different, so a fix that lost or swapped its values would show.
    const std::vector<TFix> fixes{
        {46037.25, 372}, {46037.251, 375}, {46037.252, 381}, {46037.253, 390}, {46037.254, 402}};
    ASSERT_EQ(Tracks().size(), 1u);
    TPDGPSPlottedLine* track = Tracks()[0];
    EXPECT_EQ(track->GetName(), "Walk to the lookout");
    EXPECT_EQ(FirstPartPoints(track), walk);
    EXPECT_EQ(Records(track), fixes);
    EXPECT_EQ(track->GetCommentsID(), -1);
    EXPECT_EQ(track->GetLineWidth(), 6);

    // A click on the track offers its comments; the user writes some.
    Control->SetInteractorMode(0);
    // This is the middle of the first segment: 27702500 lies halfway from 27700000 to 27705000,
    // and 61705000 halfway from 61700000 to 61710000. The click therefore hits the line and no
    // fix.
    Click(OnScreen({27702500, 61705000}));
    ASSERT_TRUE(Control->UserObjPopup->isVisible());
    EXPECT_EQ(Control->ClickedObject, track);
    EXPECT_EQ(Control->UserObjHeading->text().toStdString(), "Walk to the lookout");
    ASSERT_TRUE(Control->UserObjCommentsItem->isVisible());
    EXPECT_EQ(Control->UserObjCommentsItem->text().toStdString(), "Attach Comments...");
    Control->UserObjPopup->hide();
    bool written = false;
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    // The lambda holds a copy of the timer's pointer and the timer is its own context, so the
    // connection ends with the timer. It is removed by deleteLater, since it must not be deleted
    // inside its own signal.
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        TKMemoDlg* memo = Control->CommentsDialog.get();
        if (!memo || !memo->Form()->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        QTest::keyClicks(memo->Memo, "Bridge out below the lookout.");
        memo->FindButton(mrOk)->click();
        written = true;
    });
    poll->start();
    Control->UserObjCommentsItem->trigger();
    // Shows that the dialog really opened and was confirmed before the trigger returned; otherwise
    // the checks on the number and the file would fail without saying why.
    ASSERT_TRUE(written);
    // The first comments attached get number 0, which is a valid number; -1 alone means none.
    ASSERT_EQ(track->GetCommentsID(), 0);
    EXPECT_EQ(CommentsFile(0), "Bridge out below the lookout.\r\n");
    Control->ShowObjectInfo(track, 1, 50, 50);
    EXPECT_EQ(Control->UserObjCommentsItem->text().toStdString(), "Edit Comments...");

    // "Edit..." selects it; Ctrl+click on the middle fix in delete-point mode splits it there.
    Control->UserObjEditItem->trigger();
    ASSERT_EQ(Control->Selection->GetCount(), 1);
    Control->SetInteractorMode(2);
    {
        // The catcher lives only for this click, so its Yes answers the question about splitting
        // and nothing later.
        MessageCatcher answers(QMessageBox::Yes);
        Click(OnScreen(walk[2]), Qt::ControlModifier);
        ASSERT_EQ(answers.Count(), 1u);
    }
    // Checks the halves before and after the restart, so it fetches the tracks anew each time and
    // must not use the old pointer. Fix 2 belongs to both: the halves hold fixes 0 to 2 and 2 to
    // 4, 3 + 3 points out of five.
    const auto checkHalves = [&] {
        const std::vector<TPDGPSPlottedLine*> halves = Tracks();
        ASSERT_EQ(halves.size(), 2u);
        EXPECT_EQ(halves[0]->GetName(), "Walk to the lookout");
        EXPECT_EQ(halves[1]->GetName(), "Walk to the lookout (Split)");
        EXPECT_EQ(FirstPartPoints(halves[0]), std::vector<TKMapPoint>(walk.begin(), walk.begin() + 3));
        EXPECT_EQ(FirstPartPoints(halves[1]), std::vector<TKMapPoint>(walk.begin() + 2, walk.end()));
        // Each fix keeps its time and height on its own half.
        EXPECT_EQ(Records(halves[0]),
                  std::vector<TFix>(fixes.begin(), fixes.begin() + 3));
        EXPECT_EQ(Records(halves[1]),
                  std::vector<TFix>(fixes.begin() + 2, fixes.end()));
        // The comments stay with the first half, which is the original track. The new half starts
        // without any, so the two never share one comments file.
        EXPECT_EQ(halves[0]->GetCommentsID(), 0);
        EXPECT_EQ(halves[1]->GetCommentsID(), -1);
    };
    checkHalves();

    // Saved at close, read at the next start.
    Control->SetInteractorMode(0);
    Restart();
    checkHalves();
    EXPECT_EQ(CommentsFile(0), "Bridge out below the lookout.\r\n");
    // The middle of the first segment now belongs to the first half, the one with comments, so the
    // popup must offer to edit them even though the program has been started again.
    Click(OnScreen({27702500, 61705000}));
    ASSERT_TRUE(Control->UserObjPopup->isVisible());
    EXPECT_EQ(Control->UserObjCommentsItem->text().toStdString(), "Edit Comments...");
}
