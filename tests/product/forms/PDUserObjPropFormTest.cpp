/*
 * Tests the property window for selected map objects as wired into an application: real object
 * trees, a selection container, a map view and callbacks recorded by the fixture. A test makes
 * objects with Line, Text, Icon or Track and calls Select; the change handler then binds the form
 * to the selection and shows or closes it. Edits go through real clicks and keys, and the results
 * are read back from the objects. Clean and Dirty use the file manager's modified flags to tell
 * whether an edit marked the right file, so Clean has to come right before the edit in question.
 * The last test stands outside the fixture and checks the arithmetic of centring an icon.
 */
#include "product/forms/PDUserObjPropForm.h"

#include "appframework/dialogs/KMemoDlg.h"
#include "appframework/dialogs/MessageOnceDialog.h"
#include "appframework/documents/KCFileIOManager.h"
#include "appframework/documents/RegistryHelpers.h"
#include "gps/GPSController.h"
#include "gps/GPSPlottedLine.h"
#include "gps/GPSUnits.h"
#include "itemframework/items/KCTraveler.h"
#include "mapengine/geometry/KMapMath.h"
#include "mapengine/legend/KIconSelectForm.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/core/QtText.h"
#include "platform/core/StringList.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"
#include "platform/system/Registry.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/ColorDialog.h"
#include "product/app/PDPositions.h"
#include "product/data/PDIconPoint.h"
#include "product/data/PDUserInfo.h"
#include "product/data/PDUserMapObjs.h"
#include "product/forms/PDColorSwatch.h"
#include "product/forms/PDIconFilesForm.h"
#include "tests/appframework/PaintPanelFixture.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempRegistry.h"
#include "tests/support/WindowShots.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Where the form keeps its "do not show again" answers; the tests read them back from here in the
// temporary registry.
const std::string DefaultsKey = "Software\\Padrel Test\\Defaults\\";

// The form bound as the application binds it, over real user roots bound to real files, a
// selection and a map view in a shown window.
class UserObjPropFormTest : public MapObjectTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and, in TearDown, taken down last, because everything
        // made here is built on top of it.
        MapObjectTest::SetUp();
        Objs = NewItem<TPDUserMapObjs>(nullptr, 1, "Shapes & Text");
        Folder = dynamic_cast<TPDUserMapObjsFolder*>(
            Objs->AddChild(TPDUserMapObjsFolder::ClassInfo.ClassCode()));
        Info = NewItem<TPDUserInfo>(nullptr, 2, "User Info");
        Icons = Info->GetIconPoints();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use Icons
        // without checking it.
        ASSERT_NE(Icons, nullptr);
        Units = NewItem<TPDGPSPoints>(nullptr, 3, "GPS Units");
        Unit = dynamic_cast<TPDGPSPoint*>(Units->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));

        IO = TKCFileIOManager::Instance();
        // Each of the three roots is bound to a file of its own in the temporary folder. This
        // gives each a modified flag, which is how a test tells a change to the shapes from a
        // change to the icons.
        for (TKCItem* Root : {static_cast<TKCItem*>(Objs.get()), static_cast<TKCItem*>(Info.get()),
                              static_cast<TKCItem*>(Units.get())}) {
            const std::string File = Dir.File(Root->GetName() + ".dat");
            IO->Register(
                Root, false, [File](TKCItem*, std::string& Name) { Name = File; }, nullptr, false,
                false);
        }

        // Six plain pictures with indexes 0 to 5. An icon stores its picture as index + 1, so the
        // default of 3 in Icon means index 2, the blue one.
        for (TColor C : {clRed, clLime, clBlue, clYellow, clFuchsia, clTeal}) {
            TBitmap B(16, 16);
            B.Canvas().Brush = TBrush{C, bsSolid, nullptr};
            B.Canvas().FillRect(TRect(0, 0, 16, 16));
            IconImages.Add(B);
        }

        Top.resize(420, 320);
        View = new TKMOMapper(&Top);
        View->SetBounds(0, 0, 400, 300);
        View->ConnectAppControl(Host);
        View->SetColorMapBckGnd(clWhite);
        View->SetBuffered(true);
        View->RegisterLayer(Objs.get(), "User", 1, false, false, nullptr, true, 2);
        Top.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Top));
        // 20000 by 15000 map units on 400 by 300 pixels makes 50 units to a pixel in both
        // directions, so the shapes are not stretched. The centre is 25100000, 60000000, where
        // Icon places its icons.
        View->SetViewRect({25090000, 60007500, 25110000, 59992500}, true, false);

        Sel = std::make_unique<TMOSelObjContainers>();
        Sel->SetMapper(View);
        // Has Top as its parent but is owned by the smart pointer, so it must be destroyed before
        // Top; TearDown does so explicitly.
        Form = std::make_unique<TPDUserObjPropForm>(&Top);
        // What the application control does at every change of the selection.
        Sel->SetOnChange([this](TMOSelObjContainers* S) {
            // Bound before it is shown, so the window comes up already filled for the new
            // selection. An empty selection is bound as well, before the window closes.
            Form->BindSelection(S);
            if (S->PartCount() > 0)
                Form->show();
            else
                Form->close();
        });
        TPDUserObjPropBinding B;
        B.MainMap = View;
        B.Icons = &IconImages;
        // The mode lives in the fixture and not in the form, so a test can change it from outside,
        // and ModesSet keeps each value the form asked for.
        B.GetInteractorMode = [this] { return Mode; };
        B.SetInteractorMode = [this](int32_t M) {
            Mode = M;
            ModesSet.push_back(M);
        };
        // Records what the form passed on and then hands it to the real conversion, so a test can
        // check both the arguments and the outcome.
        B.ParsePosition = [this](const std::string& Text, uint8_t Grid, bool AsAngles,
                                 TKMapPoint& P) {
            Parsed.push_back({Text, Grid, AsAngles});
            return ParsePosition(Text, Grid, AsAngles, P);
        };
        B.DefaultsKey = DefaultsKey;
        // Returns the same dialog object each time, which lets a test read the last chosen colour
        // from SharedColors.
        B.ColorDialog = [this] { return &SharedColors; };
        Form->Bind(B);
        Form->BindSelection(Sel.get());
        // Counts calls and not objects: deleting several items in one go is expected to raise this
        // by 1.
        Form->OnObjectsDeleted = [this](TPDUserObjPropForm* Sender) {
            EXPECT_EQ(Sender, Form.get());
            ++Deletions;
        };
    }
    // The order runs from users to what they use: the form, then the selection it was bound to,
    // then the view that both refer to, then the trees the view draws. The file manager goes after
    // the roots registered with it.
    void TearDown() override
    {
        Form.reset();
        Sel.reset();
        delete View;
        Objs.reset();
        Info.reset();
        Units.reset();
        TKCFileIOManager::ReleaseInstance();
        delete TKCGPSController::AccessInstance(0);
        MapObjectTest::TearDown();
    }

    // Adds a line of two points to Owner, or to Folder when none is given. Width is the stored
    // code and not the pen width: the default 6 is shown as 1. Both points lie inside the view of
    // SetUp, 200 pixels apart across the map.
    TPDPolyMapObj* Line(const std::string& Name, uint8_t Width = 6, TColor Color = clNavy,
                        TKC* Owner = nullptr)
    {
        auto* L = dynamic_cast<TPDPolyMapObj*>(
            (Owner ? Owner : Folder)->AddChild(TPDPolyMapObj::ClassInfo.ClassCode()));
        L->SetName(Name);
        L->SetLineWidth(Width);
        L->SetLineColor(Color);
        for (const TKMapPoint& P : {TKMapPoint{25095000, 60000000}, TKMapPoint{25105000, 60002000}})
            L->AddPoint(P, false);
        return L;
    }
    // Only the name is set; the form then shows the same string as the map text.
    TPDPolyMapText* Text(const std::string& Name)
    {
        auto* T =
            dynamic_cast<TPDPolyMapText*>(Folder->AddChild(TPDPolyMapText::ClassInfo.ClassCode()));
        T->SetName(Name);
        return T;
    }
    // Size is the width and height of the icon's box in map units, and Image is the picture index
    // + 1. Passing another icon as Owner nests the new one inside it.
    TPDIconPoint* Icon(const std::string& Name, int32_t Size = 1000, uint16_t Image = 3,
                       TKC* Owner = nullptr)
    {
        auto* I = dynamic_cast<TPDIconPoint*>(
            (Owner ? Owner : Icons)->AddChild(TPDIconPoint::ClassInfo.ClassCode()));
        I->SetName(Name);
        SetIconGeometry(I, {25100000, 60000000}, Size, Image);
        return I;
    }
    // Recording is switched on before the two positions arrive, so that they go into a track,
    // which becomes the current one of the unit. The check is an EXPECT because gtest's fatal
    // ASSERT cannot be used in a function that returns a value.
    TPDGPSPlottedLine* Track()
    {
        Unit->SetRecording(true);
        Unit->SetPosition(6000000, 2509500, 46000, 0);
        Unit->SetPosition(6000100, 2510000, 46000.001, 0);
        TPDGPSPlottedLine* T = Unit->CurrentTrack();
        EXPECT_NE(T, nullptr);
        return T;
    }
    // Selects Items as the map does; a shown window is made the active one, so that keys and
    // focus reach it as they reach a window the user clicked.
    void Select(std::vector<TKCItem*> Items)
    {
        // Fires the change handler from SetUp, so on return the form is already bound and either
        // shown or closed.
        Sel->Select(TKCItemList(Items.begin(), Items.end()), false);
        QCoreApplication::processEvents();
        // An empty selection closes the form, and waiting for a closed window to become active
        // would only run into the timeout.
        if (Form->isVisible()) {
            Form->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        }
    }
    // Forgets every change so far, so that the next edit alone can mark a file.
    void Clean()
    {
        // Clears the flag of all registered files, not just the one a test is about to edit, so an
        // edit that marks the wrong file is noticed too.
        for (const auto& B : IO->GetItems())
            B->SetModified(false);
    }
    // Root must be one of the three registered in SetUp, not an object further down in a tree.
    bool Dirty(TKCItem* Root) { return IO->FindItem(Root)->GetModified(); }
    std::vector<std::string> Tabs() const
    {
        std::vector<std::string> T;
        for (int I = 0; I < Form->PageTC->count(); ++I)
            T.push_back(FromQString(Form->PageTC->tabText(I)));
        return T;
    }
    // Finds the tab by its caption, because its position depends on the selection: "Lines" is
    // first for a line and third for a text, an icon and a line together.
    void ClickTab(const std::string& Caption)
    {
        for (int I = 0; I < Form->PageTC->count(); ++I)
            if (FromQString(Form->PageTC->tabText(I)) == Caption) {
                QTest::mouseClick(Form->PageTC, Qt::LeftButton, Qt::NoModifier,
                                  Form->PageTC->tabRect(I).center());
                return;
            }
        ADD_FAILURE() << "no tab " << Caption;
    }
    void Click(QWidget* W)
    {
        QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, W->rect().center());
    }
    void ClickTool(TAction* A)
    {
        // Goes through the button on the toolbar instead of triggering the action, so an action
        // without a button on the bar fails here.
        QWidget* Button = Form->LineMapInteractorsTB->widgetForAction(A);
        ASSERT_NE(Button, nullptr) << A->Caption();
        Click(Button);
    }
    // Replaces the edit's text as a user would: click in, select all, type.
    void Retype(QLineEdit* Edit, const QString& Text)
    {
        // Leaves the text uncommitted: for fields that wait for Enter or a loss of focus, the
        // caller has to send that itself.
        QWidget* Window = Edit->window();
        if (QApplication::activeWindow() != Window) {
            Window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(Window));
        }
        Click(Edit);
        // Keys are sent only after the focus has arrived, so that the edit is ready to handle
        // Ctrl+A and the typing that replaces the selection.
        EXPECT_TRUE(QTest::qWaitFor([Edit] { return Edit->hasFocus(); }, 2000));
        QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Edit, Text);
    }
    // Counts exact matches only, so pixels blended at the edge of a shape are left out.
    int CountOf(const QImage& Image, TColor Color)
    {
        const QColor Want = ToQ(Color);
        int N = 0;
        for (int Y = 0; Y < Image.height(); ++Y)
            for (int X = 0; X < Image.width(); ++X)
                N += Image.pixelColor(X, Y) == Want;
        return N;
    }
    QImage MapPicture()
    {
        // The view is told that it changed and then painted at once, so the canvas read below
        // holds the present state of the objects and not an earlier drawing.
        View->ViewChanged(true);
        View->repaint();
        QCoreApplication::processEvents();
        return Host.Canvas.GetBitmap().Image();
    }

    struct ParseCall {
        std::string Text;
        uint8_t Grid;
        bool AsAngles;
    };

    // Members are destroyed in reverse order, so the temporary folder and registry, declared
    // first, outlast the members that may still use them.
    TempDir Dir;
    TempRegistry Registry;
    std::unique_ptr<TPDUserMapObjs> Objs;
    // Points into the tree below Objs, as Icons and Unit do into theirs; none of the three is
    // deleted here, and they are of no use once their roots are gone.
    TPDUserMapObjsFolder* Folder = nullptr;
    std::unique_ptr<TPDUserInfo> Info;
    TPDIconPoints* Icons = nullptr;
    std::unique_ptr<TPDGPSPoints> Units;
    TPDGPSPoint* Unit = nullptr;
    TKCFileIOManager* IO = nullptr;
    TImageList IconImages{16, 16};
    TTestHost Host;
    QWidget Top;
    TKMOMapper* View = nullptr;
    std::unique_ptr<TMOSelObjContainers> Sel;
    std::unique_ptr<TPDUserObjPropForm> Form;
    TColorDialog SharedColors;
    // 0 is the navigate tool, the one the form goes back to after a deletion or a close.
    int32_t Mode = 0;
    std::vector<int32_t> ModesSet;
    std::vector<ParseCall> Parsed;
    int Deletions = 0;
};

TEST_F(UserObjPropFormTest, SelectionChangesRebuildCaptionTabsPageAndTools)
{
    TPDPolyMapObj* Fence = Line("Fence");
    TPDGPSPlottedLine* Trk = Track();
    Trk->SetName("Track 1");
    TPDIconPoint* Hut = Icon("Hut");
    TPDPolyMapText* Peak = Text("Peak");
    TPDPolyMapText* Lake = Text("Lake");
    // One selection with all that the form should derive from it. Filter is compared with the part
    // filter of the selection container, which changes with the tab in use.
    struct Case {
        const char* Name;
        std::vector<TKCItem*> Items;
        std::string Caption;
        std::vector<std::string> Tabs;
        const char* Page;
        std::string Tools; // the visible tools among MO, RO, SO, AP, DP, IP, MP
        int Filter;
    };
    // One object gives its name as the caption, more give a count. A selection of a single kind
    // opens that kind's page, a mixed one the "All" page. The track shares the "Lines" page with
    // the line but gets the move tool only, without the four tools for points.
    const Case Cases[] = {
        {"none", {}, "No Objects Selected", {}, "EmptyPage", "", 4},
        {"a line", {Fence}, "Fence", {"Lines", "All"}, "LinePage", "MO AP DP IP MP", 3},
        {"a GPS track", {Trk}, "Track 1", {"Lines", "All"}, "LinePage", "MO", 3},
        {"an icon and a line",
         {Hut, Fence},
         "2 Objects Selected",
         {"Icons", "Lines", "All"},
         "AllPage",
         "MO",
         0},
        {"two texts",
         {Peak, Lake},
         "2 Objects Selected",
         {"Text", "All"},
         "TxtPage",
         "MO RO SO",
         1},
        {"text, icon and line",
         {Peak, Hut, Fence},
         "3 Objects Selected",
         {"Text", "Icons", "Lines", "All"},
         "AllPage",
         "MO",
         0},
    };
    const std::pair<TAction*, const char*> Tools[] = {
        {Form->MapInteractMoveAction, "MO"},   {Form->MapInteractRotateAction, "RO"},
        {Form->MapInteractScaleAction, "SO"},  {Form->MapInteractAddPntAction, "AP"},
        {Form->MapInteractDelPntAction, "DP"}, {Form->MapInteractInsertPntAction, "IP"},
        {Form->MapInteractMovePntAction, "MP"}};
    // All cases run on the same form one after another, so each also checks that nothing of the
    // previous tabs or tools remains.
    for (const Case& C : Cases) {
        Select(C.Items);
        EXPECT_EQ(FromQString(Form->windowTitle()), C.Caption) << C.Name;
        EXPECT_EQ(Tabs(), C.Tabs) << C.Name;
        // Shown again after "none" hid it: the rebuilt tabs get their height back.
        if (!C.Tabs.empty()) {
            EXPECT_GE(Form->PageTC->height(), Form->PageTC->sizeHint().height()) << C.Name;
        }
        EXPECT_EQ(Form->Notebook->currentWidget()->objectName().toStdString(), C.Page) << C.Name;
        std::string Shown;
        // Joins the names in the order of the Tools table, so the strings in Cases must keep that
        // order: "MO AP DP IP MP" and not the order on the toolbar.
        for (const auto& [Action, Caption] : Tools)
            if (Action->isVisible())
                Shown += (Shown.empty() ? "" : " ") + std::string(Caption);
        EXPECT_EQ(Shown, C.Tools) << C.Name;
        EXPECT_FALSE(Form->JumpToAction->isVisible()) << C.Name;
        EXPECT_TRUE(Form->MapInteractNavAction->isVisible()) << C.Name;
        EXPECT_EQ(Sel->PartFilter, C.Filter) << C.Name;
        EXPECT_EQ(Form->isVisible(), !C.Items.empty()) << C.Name;
    }

    // A click on a tab shows its page and edits its group.
    ClickTab("Lines");
    // The last case left a text, an icon and a line selected, so these tabs exist and the tools
    // must now follow the chosen tab.
    EXPECT_EQ(Form->CurrentPage(), TPDUserObjPropForm::pgLines);
    EXPECT_EQ(Sel->PartFilter, spfLineParts);
    EXPECT_TRUE(Form->MapInteractAddPntAction->isVisible());
    ClickTab("Text");
    EXPECT_EQ(Sel->PartFilter, spfTexts);
    EXPECT_TRUE(Form->MapInteractRotateAction->isVisible());
    EXPECT_FALSE(Form->MapInteractAddPntAction->isVisible());
}

TEST_F(UserObjPropFormTest, LinesPageShowsCommonValuesAndBlanksDifferences)
{
    // The two lines differ in width but share their colour, so the width must go blank while the
    // colour swatch stays plain.
    TPDPolyMapObj* A = Line("A", 7, clRed);
    TPDPolyMapObj* B = Line("B", 9, clRed);
    Select({A, B});
    // No entry is chosen, which differs from showing the first one: a blank list must not suggest
    // a value that neither line has.
    EXPECT_EQ(Form->LineWidthCB->currentIndex(), -1);
    EXPECT_EQ(Form->LineWidthCB->currentText(), "");
    EXPECT_FALSE(Form->EBName->isEnabled());
    EXPECT_EQ(Form->CBShapeType->currentText(), "Line (Polyline)");
    EXPECT_FALSE(Form->LineColorShape->Hatched());

    // The user picks "3" from the keyboard: pen width 3 is code 8, for both lines.
    Clean();
    Form->LineWidthCB->setFocus();
    QTest::keyClick(Form->LineWidthCB, Qt::Key_3);
    EXPECT_EQ(Form->LineWidthCB->currentText(), "3");
    EXPECT_EQ(A->GetLineWidth(), 8);
    EXPECT_EQ(B->GetLineWidth(), 8);
    EXPECT_TRUE(Dirty(Objs.get()));

    // The width shown is the code less 5: 6 gives 1, 8 gives 3 and 15 gives 10. Codes 5 and 16
    // would be 0 and 11, which the list does not offer, so it stays blank.
    const struct {
        uint8_t Code;
        const char* Shown;
    } Widths[] = {{5, ""}, {6, "1"}, {8, "3"}, {15, "10"}, {16, ""}};
    for (const auto& W : Widths) {
        A->SetLineWidth(W.Code);
        Select({A});
        EXPECT_EQ(Form->LineWidthCB->currentText().toStdString(), W.Shown) << int(W.Code);
        EXPECT_TRUE(Form->EBName->isEnabled());
        EXPECT_EQ(Form->EBName->text(), "A");
    }

    // Differing line colours hatch the swatch: the first colour in lines over the background.
    B->SetLineColor(clBlue);
    // Selected anew because the colour was changed on the object directly; the form reads the
    // values when it is bound.
    Select({A, B});
    EXPECT_TRUE(Form->LineColorShape->Hatched());
    EXPECT_EQ(Form->LineColorShape->Color(), clRed);
    QImage Swatch = Form->LineColorShape->grab().toImage();
    // The area without a border of one pixel on each side, so the limits below hold for any size
    // of the swatch.
    const int Inside = (Swatch.width() - 2) * (Swatch.height() - 2);
    const int Red = CountOf(Swatch, clRed);
    // Loose limits on purpose: hatching must leave some of both colours, with red between a tenth
    // and two thirds of the area and white above a third, whatever the exact line pattern.
    EXPECT_GT(Red, Inside / 10);
    EXPECT_LT(Red, Inside * 2 / 3);
    EXPECT_GT(CountOf(Swatch, clWhite), Inside / 3);
    B->SetLineColor(clRed);
    Select({A, B});
    Swatch = Form->LineColorShape->grab().toImage();
    EXPECT_FALSE(Form->LineColorShape->Hatched());
    EXPECT_GE(CountOf(Swatch, clRed), Inside);
}

TEST_F(UserObjPropFormTest, LineListsAndNameEditThroughKeys)
{
    TPDPolyMapObj* A = Line("A");
    Select({A});
    Clean();
    // Keyboard search in each closed list, as a user types a letter.
    const struct {
        QComboBox* Box;
        Qt::Key Key;
        std::function<int()> Value;
        int Want;
    } Steps[] = {
        {Form->CBShapeType, Qt::Key_C, [&] { return int(GetShapePartKind(A->GetMapData(), 1)); },
         skPolygon},
        {Form->LineTypeCB, Qt::Key_D, [&] { return int(A->GetLineStyle()); }, 1},
        {Form->FillStyleCB, Qt::Key_H, [&] { return int(A->GetFillStyle()); }, 2},
    };
    for (const auto& S : Steps) {
        // Cleared for each step, so every one of the three keys has to mark the file by itself.
        Clean();
        S.Box->setFocus();
        QTest::keyClick(S.Box, S.Key);
        EXPECT_EQ(S.Value(), S.Want) << S.Box->objectName().toStdString();
        EXPECT_TRUE(Dirty(Objs.get())) << S.Box->objectName().toStdString();
    }
    // The name goes to the object as it is typed.
    Clean();
    Retype(Form->EBName, "Boundary");
    // No Enter was sent, unlike for the icon caption and the map text, which wait for it.
    EXPECT_EQ(A->GetName(), "Boundary");
    EXPECT_TRUE(Dirty(Objs.get()));
}

TEST_F(UserObjPropFormTest, CaptionAndMapTextCommitOnEnterAndOnLeaving)
{
    TPDIconPoint* Hut = Icon("Hut");
    TPDPolyMapText* Peak = Text("Peak");
    Select({Hut});
    ASSERT_EQ(Form->CurrentPage(), TPDUserObjPropForm::pgIcons);
    Clean();
    Retype(Form->IconCaptionEdit, "Old Hut");
    EXPECT_EQ(Hut->GetName(), "Hut"); // not before Enter
    // The file must not be marked either while the text is only typed, since the icon has not
    // changed.
    EXPECT_FALSE(Dirty(Info.get()));
    QTest::keyClick(Form->IconCaptionEdit, Qt::Key_Return);
    EXPECT_EQ(Hut->GetName(), "Old Hut");
    EXPECT_TRUE(Dirty(Info.get()));
    Clean();
    Retype(Form->IconCaptionEdit, "Bivvy");
    QTest::keyClick(Form->IconCaptionEdit, Qt::Key_Tab); // on to the next control
    EXPECT_FALSE(Form->IconCaptionEdit->hasFocus());
    EXPECT_EQ(Hut->GetName(), "Bivvy");
    EXPECT_TRUE(Dirty(Info.get()));

    Select({Peak});
    ASSERT_EQ(Form->CurrentPage(), TPDUserObjPropForm::pgText);
    EXPECT_EQ(Form->MapTextEdit->text(), "Peak");
    Clean();
    Retype(Form->MapTextEdit, "Summit");
    // The Enter key of the number pad, which Qt reports separately from Return; both have to
    // commit.
    QTest::keyClick(Form->MapTextEdit, Qt::Key_Enter);
    EXPECT_EQ(Peak->GetText(), "Summit");
    // A committed map text is stored twice, as the text and as the name of the object, and the two
    // must not drift apart.
    EXPECT_EQ(Peak->GetName(), "Summit");
    EXPECT_TRUE(Dirty(Objs.get()));
    Clean();
    Retype(Form->MapTextEdit, "Trig");
    // Moves the focus by code, without a key press in the edit, to show that losing the focus is
    // enough to commit.
    Form->TextFontCB->setFocus(); // leaving the edit by focus
    QCoreApplication::processEvents();
    EXPECT_EQ(Peak->GetText(), "Trig");
    EXPECT_TRUE(Dirty(Objs.get()));
}

// Texts no data file could keep would make every later save of the user's objects fail.
TEST_F(UserObjPropFormTest, TextsADataFileCouldNotKeepAreRefusedWhereTyped)
{
    TPDPolyMapObj* A = Line("A", 7);
    TPDIconPoint* Hut = Icon("Hut");
    TPDPolyMapText* Peak = Text("Peak");
    // 66,000 bytes with no Windows-1252 form.
    QString Huge;
    // The character takes 3 bytes in UTF-8, so 22000 of them make 66000 bytes, 465 more than the
    // 65535 a text can hold.
    for (int I = 0; I < 22000; ++I)
        Huge += QChar(0x4E2D);
    // Pasting brings the whole text in with one change. Typed key by key, the name field would
    // pass through many valid shorter names before reaching the limit.
    const auto Paste = [&](QLineEdit* Edit) {
        Click(Edit);
        Edit->selectAll();
        QGuiApplication::clipboard()->setText(Huge);
        Edit->paste();
    };
    const auto Refusal = [](const std::string& Field) {
        return "The text of \"" + Field +
               "\" is too long to be saved (66000 bytes; a text can hold at most 65535). "
               "Nothing was changed.";
    };
    MessageCatcher Catcher;

    Select({A});
    Clean();
    // Needs no Enter: the name goes to the object as it changes, so the refusal comes with the
    // paste itself and the edit returns to "A".
    Paste(Form->EBName);
    EXPECT_EQ(A->GetName(), "A");
    EXPECT_EQ(Form->EBName->text(), "A");

    Select({Hut});
    Paste(Form->IconCaptionEdit);
    QTest::keyClick(Form->IconCaptionEdit, Qt::Key_Return);
    EXPECT_EQ(Hut->GetName(), "Hut");
    EXPECT_EQ(Form->IconCaptionEdit->text(), "Hut");

    // Only the second line is too long, but the first must not be kept alone: the text is taken
    // whole or not at all, so the icon ends without a description.
    WhenShown<QDialog>([Huge](QDialog* D) {
        D->findChild<QPlainTextEdit*>()->setPlainText("Six bunks\n" + Huge);
        D->accept();
    });
    Click(Form->IconTxtButton);
    EXPECT_FALSE(Hut->HasDescription());

    Select({Peak});
    Paste(Form->MapTextEdit);
    QTest::keyClick(Form->MapTextEdit, Qt::Key_Return);
    EXPECT_EQ(Peak->GetText(), "Peak");
    EXPECT_EQ(Form->MapTextEdit->text(), "Peak");

    // The flags were cleared just once, before the first paste, so this covers all four refusals
    // together.
    EXPECT_FALSE(Dirty(Objs.get()));
    EXPECT_FALSE(Dirty(Info.get()));
    // The list also fixes the order and number of messages: one for each field, with no second one
    // when the edit loses its focus later on.
    EXPECT_EQ(Catcher.Texts(),
              (std::vector<std::string>{Refusal("Name"), Refusal("Icon Caption"),
                                        "Line 2 of \"Text\" is too long to be saved (66000 "
                                        "bytes; a text can hold at most 65535). Nothing was "
                                        "changed.",
                                        Refusal("Map Text")}));
}

TEST_F(UserObjPropFormTest, RefillingAndEditingWithoutSelectionChangeNothing)
{
    TPDPolyMapObj* A = Line("A", 7);
    TPDIconPoint* Hut = Icon("Hut");
    TPDPolyMapText* Peak = Text("Peak");
    Clean();
    // Switching between a mixed and a single selection refills the controls again and again.
    // Filling them raises the same change signals as a user's edit, which must not reach the
    // objects.
    for (int I = 0; I < 3; ++I) {
        Select({A, Hut, Peak});
        Select({A});
        Select({Peak});
    }
    EXPECT_FALSE(Dirty(Objs.get()));
    EXPECT_FALSE(Dirty(Info.get()));
    EXPECT_FALSE(Form->IsLoading());

    // Unbound: the controls still take keys, but nothing reaches an object.
    Select({Peak});
    // The selection container still holds the text; it is only the form that no longer knows of
    // it.
    Form->BindSelection(nullptr);
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Retype(Form->MapTextEdit, "Nowhere");
    QTest::keyClick(Form->MapTextEdit, Qt::Key_Return);
    // Hide, delete and bring to front would each act on the text if the form were still bound, so
    // all three have to pass without effect.
    for (QPushButton* B : {Form->HideBtn, Form->DeleteBtn, Form->BringToFrontBtn})
        B->click();
    EXPECT_EQ(Peak->GetText(), "Peak");
    EXPECT_TRUE(Peak->GetShow());
    EXPECT_FALSE(Dirty(Objs.get()));
    EXPECT_EQ(Form->windowTitle(), "No Objects Selected");
}

TEST_F(UserObjPropFormTest, ColourSwatchesOpenTheSharedDialog)
{
    TPDPolyMapObj* A = Line("A", 6, clRed);
    TPDPolyMapObj* B = Line("B", 6, clBlue);
    Select({A, B});
    Clean();
    // The two lines differ, so the dialog opens at the colour of the first one, red, the same
    // colour that the hatched swatch shows.
    WhenShown<QColorDialog>([](QColorDialog* D) {
        EXPECT_EQ(D->currentColor(), QColor(255, 0, 0)); // opened at the swatch's colour
        D->setCurrentColor(QColor(0, 128, 0));
        D->accept();
    });
    Click(Form->LineColorShape);
    // 0, 128, 0 is clGreen. It goes to both lines, after which they agree and the hatching
    // disappears.
    EXPECT_EQ(A->GetLineColor(), clGreen);
    EXPECT_EQ(B->GetLineColor(), clGreen);
    EXPECT_FALSE(Form->LineColorShape->Hatched());
    EXPECT_TRUE(Dirty(Objs.get()));
    EXPECT_EQ(SharedColors.Color, clGreen);

    // The label opens it too; Cancel changes nothing.
    Clean();
    WhenShown<QColorDialog>([](QColorDialog* D) { D->reject(); });
    QLabel* FillLabel = nullptr;
    // The label is looked up by its caption among the labels of the page, so this also breaks when
    // the caption changes.
    for (QLabel* L : Form->Notebook->widget(TPDUserObjPropForm::pgLines)->findChildren<QLabel*>())
        if (L->text() == "Fill Color")
            FillLabel = L;
    ASSERT_NE(FillLabel, nullptr);
    const TColor Before = A->GetFillColor();
    Click(FillLabel);
    EXPECT_EQ(A->GetFillColor(), Before);
    EXPECT_FALSE(Dirty(Objs.get()));
}

TEST_F(UserObjPropFormTest, HideAndDrawOrderMessagesShowOnceUntilTicked)
{
    TPDPolyMapObj* A = Line("A");
    TPDPolyMapObj* B = Line("B");
    Select({A});
    ClickTab("All");
    std::vector<std::string> Shown;
    // Prepares the answer for the next message box only, so it must be called before the click
    // that brings the box up. Tick is captured by value because the callback runs after this
    // function has returned.
    auto answer = [&](bool Tick) {
        WhenShown<QDialog>([&, Tick](QDialog* Box) {
            auto* D = dynamic_cast<TKMessageOnceDialog*>(Box);
            ASSERT_NE(D, nullptr);
            Shown.push_back(FromQString(D->windowTitle()));
            EXPECT_EQ(D->width(), 300);
            D->DoNotShowBox->setChecked(Tick);
            D->OKButton->click();
        });
    };
    answer(false);
    Click(Form->HideBtn);
    EXPECT_FALSE(A->GetShow());
    // Already hidden: nothing changed, no message (the queued answer runs into nothing).
    Click(Form->HideBtn);
    Click(Form->ShowBtn);
    EXPECT_TRUE(A->GetShow());
    answer(true);
    Click(Form->HideBtn);
    // Showing brings up no message; it is here so that the next click on Hide has something to
    // change.
    Click(Form->ShowBtn);
    Click(Form->HideBtn); // ticked: never again
    // Two entries for three real hides: the first was answered without the tick, the second with
    // it, and the third went through silently.
    EXPECT_EQ(Shown, (std::vector<std::string>{"Hiding Objects", "Hiding Objects"}));
    // The tick is kept as the number 1 in the registry, so it should hold beyond the life of this
    // window.
    EXPECT_EQ(RegReadKeyInteger(HKEY_CURRENT_USER, DefaultsKey, "Show UDMD Hide Message", 0), 1);

    // The last child is drawn last, on top of its folder.
    Shown.clear();
    answer(false);
    Click(Form->BringToFrontBtn);
    // A was made first and stands at index 0; in front means the last index, which is 1 with two
    // children.
    EXPECT_EQ(Folder->GetItem(1), A);
    EXPECT_EQ(Shown, (std::vector<std::string>{"Changing Draw Sequence"}));
    answer(true);
    Click(Form->SendToBackBtn);
    EXPECT_EQ(Folder->GetItem(0), A);
    Click(Form->BringToFrontBtn); // ticked: moved without a word
    EXPECT_EQ(Folder->GetItem(1), A);
    Click(Form->SendToBackBtn);
    EXPECT_EQ(Folder->GetItem(0), A);
    EXPECT_EQ(Folder->GetItem(1), B);
    EXPECT_EQ(Shown,
              (std::vector<std::string>{"Changing Draw Sequence", "Changing Draw Sequence"}));
    // The draw order has a value of its own, and both directions share it: the tick given on
    // sending to back also silences bringing to front.
    EXPECT_EQ(RegReadKeyInteger(HKEY_CURRENT_USER, DefaultsKey, "Show UDMD Send Message", 0), 1);
}

TEST_F(UserObjPropFormTest, DeleteAsksThenFreesOnceAndCloses)
{
    TPDPolyMapObj* A = Line("A");
    TPDPolyMapObj* B = Line("B");
    // Not selected, and so the one line that has to be left at the end.
    Line("C");
    Select({A, B});
    // Starts from a tool other than navigate, so the return to 0 after the deletion can be seen.
    Mode = 5;
    {
        // Lives in its own block, so it is gone before the second catcher, which answers Yes,
        // takes over.
        MessageCatcher No(QMessageBox::No);
        Click(Form->DeleteBtn);
        ASSERT_EQ(No.Count(), 1u);
        EXPECT_EQ(No.Texts()[0], "You are about to permanently remove the 2 selected item(s)! "
                                 "Are you sure you want to proceed?");
        // Nothing of it comes back: the box warns, and asks Yes or No.
        EXPECT_EQ(No.Icons()[0], QMessageBox::Warning);
        EXPECT_EQ(No.Buttons()[0], QMessageBox::Yes | QMessageBox::No);
    }
    // After No, the objects, the selection and the window are as before, and the handler for
    // deletions was not called.
    EXPECT_EQ(Folder->GetCount(), 3);
    EXPECT_EQ(Sel->GetCount(), 2);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Deletions, 0);

    MessageCatcher Yes(QMessageBox::Yes);
    Click(Form->DeleteBtn);
    ASSERT_EQ(Yes.Count(), 1u);
    EXPECT_EQ(Yes.Icons()[0], QMessageBox::Warning);
    EXPECT_EQ(Folder->GetCount(), 1);
    EXPECT_EQ(Folder->GetItem(0)->GetName(), "C");
    EXPECT_EQ(Sel->GetCount(), 0);
    // Two objects were removed, but the handler is called once for the whole deletion.
    EXPECT_EQ(Deletions, 1);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Mode, 0);
    EXPECT_TRUE(Dirty(Objs.get()));
}

TEST_F(UserObjPropFormTest, DeleteSparesRootsAndFreesAFolderWithItsMembersOnce)
{
    // A tree can hand over folders and roots with their members; selectable ones have a shape.
    const std::vector<uint8_t> Box = [] {
        // A throwaway line lends its shape record. The bytes are copied into a vector because the
        // record belongs to Tmp, which is gone when the function returns.
        TPDPolyMapObj Tmp(nullptr, 99, "tmp");
        Tmp.AddPoint({25100000, 60000000}, false);
        Tmp.AddPoint({25100100, 60000100}, false);
        uint32_t Used = 0;
        const TKShapeRecord* R = Tmp.GetMapData(Used);
        return std::vector<uint8_t>(R, R + Used);
    }();
    auto* Sub = dynamic_cast<TPDUserMapObjsFolder*>(
        Folder->AddChild(TPDUserMapObjsFolder::ClassInfo.ClassCode()));
    // Gives the folder a shape, without which it could not be selected; the root gets the same one
    // further down.
    Sub->SetMapData(Box.size(), Box.data());
    TPDPolyMapObj* Member = Line("Member", 6, clNavy, Sub);
    TPDPolyMapObj* Outside = Line("Outside");
    Objs->SetMapData(Box.size(), Box.data());
    SetIconGeometry(Icons, {25100000, 60000000}, 1000, 1);
    TPDIconPoint* Hut = Icon("Hut");
    Icon("Kept");
    // Member comes before the folder that owns it. Freeing Member and then the folder's content
    // again would release it twice, so the form has to sort out what is already covered by a
    // selected owner.
    Select({Member, Sub, Objs.get(), Icons, Hut, Outside});
    ASSERT_EQ(Sel->GetCount(), 6);

    MessageCatcher Yes(QMessageBox::Yes);
    ClickTab("All");
    Click(Form->DeleteBtn);
    ASSERT_EQ(Folder->GetCount(), 0); // the sub-folder with its member, and the line
    ASSERT_EQ(Objs->GetCount(), 1);
    // The root was selected as well but stays, together with the folder in it; so does the icon
    // list, which loses just the selected icon.
    EXPECT_EQ(Objs->GetItem(0), Folder);
    EXPECT_EQ(Info->GetIconPoints(), Icons);
    ASSERT_EQ(Icons->GetCount(), 1);
    EXPECT_EQ(Icons->GetItem(0)->GetName(), "Kept");
    EXPECT_EQ(Deletions, 1);
}

// An icon may hold icons, which go with it: the question says so, and how many, when the
// selection holds any it does not name itself.
TEST_F(UserObjPropFormTest, DeleteSaysWhatTheSelectedIconsHold)
{
    const auto names = [this] {
        std::vector<std::string> left;
        TKCFastTraveler Walk(Icons);
        // When Start returns true there is nothing to walk and the loop ends before its first
        // step. Icons is itself part of the walk and is skipped, as only its members count.
        for (bool Done = Walk.Start(Icons); !Done && !Walk.IsDone(); Walk.Next())
            if (Walk.GetCurrent() != Icons)
                left.push_back(Walk.GetCurrent()->GetName());
        return left;
    };
    // In each row the tree is Hut, holding Woodshed and Tank, with Axe inside Woodshed, and Kept
    // beside Hut. Hut alone therefore holds 3. With Woodshed selected too, the count is 2, because
    // Woodshed is already among the selected ones and only Axe and Tank remain.
    const struct {
        const char* What;
        std::vector<const char*> Selected;
        const char* Question;
        std::vector<std::string> Left;
    } rows[] = {
        {"an icon holding two, one of them holding one",
         {"Hut"},
         "the 1 selected item(s) and the 3 item(s) they hold!",
         {"Kept"}},
        {"an icon and one of the two it holds",
         {"Hut", "Woodshed"},
         "the 2 selected item(s) and the 2 item(s) they hold!",
         {"Kept"}},
        {"an icon inside another, with what it holds",
         {"Woodshed"},
         "the 1 selected item(s) and the 1 item(s) they hold!",
         {"Hut", "Tank", "Kept"}},
        {"icons holding nothing",
         {"Tank", "Kept"},
         "the 2 selected item(s)!",
         {"Hut", "Woodshed", "Axe"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.What);
        // Empties the list before each row. The loop relies on a deleted icon taking itself out of
        // its owner, or the count would never reach 0.
        while (Icons->GetCount() > 0)
            delete Icons->GetItem(0);
        TPDIconPoint* Hut = Icon("Hut");
        TPDIconPoint* Woodshed = Icon("Woodshed", 1000, 3, Hut);
        Icon("Axe", 1000, 3, Woodshed);
        Icon("Tank", 1000, 3, Hut);
        Icon("Kept");
        std::vector<TKCItem*> Chosen;
        // The icons are new objects in each row, so the table names them and they are looked up
        // here, nested ones included.
        for (const char* Name : r.Selected)
            Chosen.push_back(Icons->FindByName(Name, true, true));
        Select(Chosen);
        ASSERT_EQ(Sel->GetCount(), int32_t(Chosen.size()));

        MessageCatcher Yes(QMessageBox::Yes);
        ClickTab("All");
        Click(Form->DeleteBtn);
        ASSERT_EQ(Yes.Count(), 1u);
        EXPECT_EQ(Yes.Texts()[0], std::string("You are about to permanently remove ") + r.Question +
                                      " Are you sure you want to proceed?");
        // The walk gives an owner before its members, so the expected names follow the tree: Hut,
        // Tank, Kept after Woodshed and its Axe are gone.
        EXPECT_EQ(names(), r.Left);
    }
}

TEST_F(UserObjPropFormTest, DeletingTheTrackBeingRecordedStartsANewOneAtTheNextFix)
{
    TPDGPSPlottedLine* T = Track();
    Select({T});
    MessageCatcher Yes(QMessageBox::Yes);
    ClickTab("All");
    Click(Form->DeleteBtn);
    EXPECT_EQ(Unit->GetCount(), 0);
    // The unit must let go of the deleted track, since the next position would otherwise be added
    // to an object that no longer exists.
    EXPECT_EQ(Unit->CurrentTrack(), nullptr);
    Unit->SetPosition(6000200, 2510500, 46000.002, 0);
    ASSERT_EQ(Unit->GetCount(), 1);
    auto* Next = dynamic_cast<TPDGPSPlottedLine*>(Unit->GetItem(0));
    ASSERT_NE(Next, nullptr);
    EXPECT_EQ(Unit->CurrentTrack(), Next);
    // The new track begins with the one position that came after the deletion; the two earlier
    // points went with the old track.
    EXPECT_EQ(Next->VertexCount(), 1);
}

TEST_F(UserObjPropFormTest, IconTextFilesAndPicture)
{
    TPDIconPoint* Hut = Icon("Hut", 1000, 3);
    Select({Hut});
    EXPECT_EQ(Form->IconTxtButton->text(), "Text: 0 lines");
    EXPECT_EQ(Form->IconPhotosBtn->text(), "Photos/Files: 0");
    // Stored as 3, shown as index 2: the form keeps the index in the image list, one less than the
    // number in the icon.
    EXPECT_EQ(Form->IconImageTag, 2);
    EXPECT_TRUE(Form->IconCaptionEdit->isEnabled());
    Clean();

    WhenShown<QDialog>([](QDialog* D) {
        EXPECT_EQ(D->windowTitle(), "Text: Hut");
        auto* Memo = D->findChild<QPlainTextEdit*>();
        ASSERT_NE(Memo, nullptr);
        EXPECT_EQ(Memo->toPlainText(), "");
        Memo->setPlainText("Six bunks\nWood stove\nNo water in summer");
        D->accept();
    });
    Click(Form->IconTxtButton);
    ASSERT_TRUE(Hut->HasDescription());
    // Each line of the memo becomes one entry, so the count on the button is the number of lines.
    EXPECT_EQ(Hut->GetDescription()->Count(), 3);
    EXPECT_EQ((*Hut->GetDescription())[2], "No water in summer");
    EXPECT_EQ(Form->IconTxtButton->text(), "Text: 3 lines");
    EXPECT_TRUE(Dirty(Info.get()));
    // The lines come back the next time.
    WhenShown<QDialog>([](QDialog* D) {
        EXPECT_EQ(D->findChild<QPlainTextEdit*>()->toPlainText(),
                  "Six bunks\nWood stove\nNo water in summer");
        // Cancelled without a change; the description must still have its three lines afterwards.
        D->reject();
    });
    Click(Form->IconTxtButton);
    EXPECT_EQ(Hut->GetDescription()->Count(), 3);

    Clean();
    WhenShown<QDialog>([](QDialog* D) {
        auto* F = dynamic_cast<TPDIconFilesForm*>(D);
        ASSERT_NE(F, nullptr);
        EXPECT_EQ(F->windowTitle(), "Photos/Files: Hut");
        // Only names are added and the form is expected to keep them as given, in this order.
        F->AddFiles({"/photos/hut.jpg", "/photos/stove.jpg"});
        F->OKBtn->click();
    });
    Click(Form->IconPhotosBtn);
    ASSERT_TRUE(Hut->HasMediaFiles());
    EXPECT_EQ((*Hut->GetMediaFiles())[1], "/photos/stove.jpg");
    EXPECT_EQ(Form->IconPhotosBtn->text(), "Photos/Files: 2");
    EXPECT_TRUE(Dirty(Info.get()));
    WhenShown<QDialog>([](QDialog* D) {
        auto* F = dynamic_cast<TPDIconFilesForm*>(D);
        ASSERT_NE(F, nullptr);
        EXPECT_EQ(F->FilesLB->count(), 2);
        F->CancelBtn->click();
    });
    Click(Form->IconPhotosBtn);

    // The picker opens on the current picture; the entry chosen is stored as index + 1.
    Clean();
    WhenShown<TKIconSelectForm>([](TKIconSelectForm* F) {
        // The row is the index and not the stored number, so picture 3 is row 2. The click below
        // picks row 4, which is stored as 5.
        EXPECT_EQ(F->IconLV->currentRow(), 2);
        EXPECT_EQ(F->IconLV->count(), 6);
        QListWidget* L = F->IconLV;
        QTest::mouseClick(L->viewport(), Qt::LeftButton, Qt::NoModifier,
                          L->visualItemRect(L->item(4)).center());
        F->OKBtn->click();
    });
    Click(Form->IconImage);
    EXPECT_EQ(ShapePartAttribute(Hut->GetMapData(), 1), 5);
    EXPECT_EQ(Form->IconImageTag, 4);
    EXPECT_TRUE(Dirty(Info.get()));

    // Two icons: one caption cannot stand for both.
    TPDIconPoint* Bivvy = Icon("Bivvy");
    // With two icons selected, caption, text and typed position are all disabled, because each of
    // them belongs to a single icon.
    Select({Hut, Bivvy});
    EXPECT_FALSE(Form->IconCaptionEdit->isEnabled());
    EXPECT_FALSE(Form->IconTxtButton->isEnabled());
    EXPECT_FALSE(Form->IconPinPointBtn->isEnabled());
}

TEST_F(UserObjPropFormTest, PinPointCentresIconAndViewOnTheTypedPosition)
{
    // Map units are tenths of a metre, with x as the easting and y as the northing. The typed pair
    // 2510000,6023150 in metres is therefore exactly this point, which allows a tolerance of 0.
    const TKMapPoint Origin{25100000, 60231500}; // NZMG's false origin: -41, 173
    TKMapPoint Elsewhere{25301234, 59876543};
    std::string Elsewhere2000;
    // The text for the seconds case is made by the formatter itself, so typing it must lead back
    // to Elsewhere. Seconds are rounded when written, hence the tolerance of 5 units, half a
    // metre.
    FormatMapPosition(Elsewhere, mptNZGD2000, 2, false, Elsewhere2000);
    struct Case {
        const char* Name;
        TMapPosTypes Grid;
        uint8_t Format;
        std::string Text;
        bool Converts;
        TKMapPoint Want;
        int32_t Tolerance; // map units
    };
    const Case Cases[] = {
        {"NZMG metres", mptNE, 1, "2510000,6023150", true, Origin, 0},
        {"NZGD49 minutes", mptNZGD49, 1, "-41 00.00000,173 00.00000", true, Origin, 1},
        {"NZGD49 decimal", mptNZGD49, 0, "-41,173", true, Origin, 1},
        {"NZGD2000 seconds", mptNZGD2000, 2, Elsewhere2000, true, Elsewhere, 5},
        {"no number", mptNE, 1, "Mt Cook", false, {}, 0},
        {"off the grid", mptNZGD49, 1, "-41 00,120 00", false, {}, 0},
    };
    // An odd size on purpose: half of 5 is not a whole number, so rounding mistakes would change
    // the box.
    TPDIconPoint* Hut = Icon("Hut", 5);
    Select({Hut});
    MessageCatcher Errors;
    for (const Case& C : Cases) {
        View->SetGridType(C.Grid);
        View->PositionAngleFormat = C.Format;
        // Put back for each case, because a successful one moves the view and the text offered by
        // the dialog comes from the centre of the view.
        View->SetViewRect({25090000, 60007500, 25110000, 59992500}, true, false);
        const TKMapRect Before = GetShapePartBounds(Hut->GetMapData(), 1);
        std::string Expected, Prompt;
        // The dialog is expected to offer the centre of the view, written in the grid and angle
        // format set just above, with the name of that grid as its prompt.
        FormatMapPosition(MapRectCenter(View->GetViewRect()), C.Grid, C.Format, false, Expected);
        CoordSystemName(C.Grid, Prompt);
        const std::string Typed = C.Text;
        WhenShown<QInputDialog>([&](QInputDialog* D) {
            EXPECT_EQ(D->windowTitle(), "Enter New Icon Location") << C.Name;
            EXPECT_EQ(FromQString(D->labelText()), Prompt) << C.Name;
            EXPECT_EQ(FromQString(D->textValue()), Expected) << C.Name;
            D->setTextValue(ToQString(Typed));
            D->accept();
        });
        Errors.Clear();
        Parsed.clear();
        Click(Form->IconPinPointBtn);
        // One call for one click; it must stop the test if there is none, since the first entry is
        // read next.
        ASSERT_EQ(Parsed.size(), 1u) << C.Name;
        EXPECT_EQ(Parsed[0].Grid, C.Grid) << C.Name;
        // Depends on the angle format alone: it is false for format 0, and true for the metre grid
        // as well, whose rows use format 1.
        EXPECT_EQ(Parsed[0].AsAngles, C.Format != 0) << C.Name;
        const TKMapRect After = GetShapePartBounds(Hut->GetMapData(), 1);
        EXPECT_EQ(After.Right - After.Left, 5) << C.Name;
        EXPECT_EQ(After.Top - After.Bottom, 5) << C.Name;
        if (!C.Converts) {
            EXPECT_EQ(Errors.Texts(),
                      std::vector<std::string>{
                          "Unable to convert supplied coordinates. Please try again."})
                << C.Name;
            // A text that cannot be converted leaves the icon where it was, after exactly one
            // message.
            EXPECT_EQ(After, Before) << C.Name;
            continue;
        }
        EXPECT_TRUE(Errors.Texts().empty()) << C.Name;
        const TKMapPoint At = ReadTextPointData(GetShapePartData(Hut->GetMapData(), 1)).Anchor;
        EXPECT_LE(std::abs(At.x - C.Want.x), C.Tolerance) << C.Name;
        EXPECT_LE(std::abs(At.y - C.Want.y), C.Tolerance) << C.Name;
        // Centred as Go To centres: half the width, truncated, to the west and south.
        EXPECT_EQ(After, (TKMapRect{At.x - 2, At.y + 3, At.x + 3, At.y - 2})) << C.Name;
        EXPECT_EQ(GetShapeRecordBounds(Hut->GetMapData()), After) << C.Name;
        const TKMapPoint Centre = MapRectCenter(View->GetViewRect());
        // The view is placed in whole steps of its own, so its centre may lie up to 2 units from
        // the icon.
        EXPECT_LE(std::abs(Centre.x - At.x), 2) << C.Name;
        EXPECT_LE(std::abs(Centre.y - At.y), 2) << C.Name;
    }
    EXPECT_TRUE(Dirty(Info.get()));
}

TEST_F(UserObjPropFormTest, ToolsShowAndSetTheApplicationsMode)
{
    TPDPolyMapObj* A = Line("A");
    Select({A});
    EXPECT_TRUE(Form->MapInteractNavAction->isChecked());
    Mode = 5; // changed elsewhere, as an add command does
    // The form does not watch the mode by itself; whoever changes it elsewhere has to make this
    // call for the buttons to follow.
    Form->InteractorModeChanged();
    EXPECT_TRUE(Form->MapInteractMoveAction->isChecked());
    EXPECT_FALSE(Form->MapInteractNavAction->isChecked());

    // Navigate stands last, so the loop ends in mode 0. The numbers are the application's modes
    // and do not follow the order of the toolbar.
    const std::pair<TAction*, int32_t> Tools[] = {
        {Form->MapInteractAddPntAction, 1},    {Form->MapInteractDelPntAction, 2},
        {Form->MapInteractInsertPntAction, 3}, {Form->MapInteractMovePntAction, 4},
        {Form->MapInteractMoveAction, 5},      {Form->MapInteractNavAction, 0}};
    for (const auto& [Action, Want] : Tools) {
        ClickTool(Action);
        EXPECT_EQ(Mode, Want) << Action->Caption();
        EXPECT_TRUE(Action->isChecked()) << Action->Caption();
    }
    Text("T");
    // The line was added to the folder first, so the new text is its second child. Rotating and
    // scaling are offered for texts, not for lines.
    Select({Folder->GetItem(1)});
    for (const auto& [Action, Want] : {std::pair{Form->MapInteractRotateAction, 6},
                                       std::pair{Form->MapInteractScaleAction, 7}}) {
        ClickTool(Action);
        EXPECT_EQ(Mode, Want) << Action->Caption();
    }

    // "Centre Map On" moves the view onto the selection; Close clears it and navigates again.
    Select({A});
    // 100000 units east and north of the usual view, so the line lies well outside it and the map
    // has to move to show it.
    View->SetViewRect({25190000, 60107500, 25210000, 60092500}, true, false);
    ClickTool(Form->CentreMapOnAction);
    TKMapRect Ext;
    Sel->GetBounds(spfAll, Ext);
    EXPECT_TRUE(PointInMapRect(View->GetViewRect(), MapRectCenter(Ext), true));
    // Cleared so that the check further down proves that Close itself set the mode, not one of the
    // earlier clicks.
    ModesSet.clear();
    Click(Form->CloseBtn);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Sel->GetCount(), 0);
    EXPECT_EQ(Mode, 0);
    EXPECT_FALSE(ModesSet.empty());
    EXPECT_TRUE(Form->MapInteractNavAction->isChecked());
}

TEST_F(UserObjPropFormTest, VisibleFromCurrentZoomLevelKeepsTheObjectsShown)
{
    TPDPolyMapObj* A = Line("A", 12, clFuchsia);
    const int Shown = CountOf(MapPicture(), clFuchsia);
    ASSERT_GT(Shown, 0);
    // An object is drawn once the scale of the view reaches its start value. Twice the present
    // scale is out of reach, so the line disappears from the picture.
    A->SetStartShowScale(View->GetScale() * 2); // from a closer zoom only
    EXPECT_EQ(CountOf(MapPicture(), clFuchsia), 0);

    Select({A});
    ClickTab("All");
    Clean();
    Click(Form->VisibleFromCurrentBtn);
    // Strictly below the present scale, so the line is drawn at this very zoom level and does not
    // sit right on the limit.
    EXPECT_LT(A->GetStartShowScale(), View->GetScale());
    EXPECT_TRUE(Dirty(Objs.get()));
    // Cleared before the picture is taken, because the first picture was made without a selection
    // and the two pixel counts must be equal.
    Sel->Select(nullptr, false);
    EXPECT_EQ(CountOf(MapPicture(), clFuchsia), Shown);

    Select({A});
    ClickTab("All");
    Click(Form->VisibleAtAnyBtn);
    // A start value of 0 sets no limit, since any scale lies above it.
    EXPECT_EQ(A->GetStartShowScale(), 0);
}

// Pictures of the three pages for a person to look at, in the folder named by
// PADREL_SCREENSHOT_DIR (none are written without it).
TEST_F(UserObjPropFormTest, PagePictures)
{
    TPDPolyMapObj* A = Line("Fence line", 8, clRed);
    TPDPolyMapObj* B = Line("Track", 7, clBlue);
    TPDIconPoint* Hut = Icon("Hut", 1000, 2);
    TPDPolyMapText* Peak = Text("Mt Ruapehu");
    const char* Out = std::getenv("PADREL_SCREENSHOT_DIR");
    // The folder is made only when the variable is set. The checks on size and layout further down
    // run in either case.
    if (Out)
        QDir().mkpath(QString::fromUtf8(Out));
    const struct {
        std::vector<TKCItem*> Items;
        const char* Tab;
        const char* File;
    } Shots[] = {{{A, B}, "Lines", "UserObjPropLines.png"},
                 {{Hut}, "Icons", "UserObjPropIcons.png"},
                 {{Peak}, "Text", "UserObjPropText.png"},
                 {{A, Hut, Peak}, "All", "UserObjPropAll.png"}};
    for (const auto& S : Shots) {
        Select(S.Items);
        ClickTab(S.Tab);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        QCoreApplication::processEvents();
        // The design size, wider or higher only where the fonts need it for whole captions.
        EXPECT_GE(Form->width(), 201);
        EXPECT_GE(Form->height(), 222);
        EXPECT_TRUE(CutOffControls(Form.get()).empty())
            << S.File << " " << CutOffControls(Form.get()).front();
        // Every control of the page lies inside the window.
        for (QWidget* W : Form->Notebook->currentWidget()->findChildren<QWidget*>())
            if (W->isVisible()) {
                // Brings the rectangle of the control into the coordinates of the form, as a
                // control nested in a page reports its position relative to its own parent.
                const QRect R(W->mapTo(Form.get(), QPoint(0, 0)), W->size());
                EXPECT_TRUE(Form->rect().contains(R))
                    << S.File << " " << W->objectName().toStdString();
            }
        if (Out)
            Form->grab().save(QString::fromUtf8(Out) + "/" + S.File);
    }
}

} // namespace

TEST(PDIconPointPin, CentresWithoutLosingWidth)
{
    // This test does not use the fixture, so it releases the shared item objects itself, before
    // and after. The inner block makes sure that the icon is gone before the second release.
    ReleaseItemSingletons();
    {
        TPDIconPoint Icon(nullptr, 1, "Hut");
        // Without a shape there is nothing to move, and the function reports that by returning
        // false.
        EXPECT_FALSE(CentreIconOn(&Icon, {0, 0})); // no shape yet
        // Want is left, top, right, bottom, with top above bottom. Half the size is truncated and
        // taken off to the west and south: size 6 at 100 gives 97 to 103, size 5 at -100 gives
        // -102 to -97, and size 1 at 7 has a half of 0 and gives 7 to 8.
        const struct {
            int32_t Size;
            TKMapPoint At;
            TKMapRect Want;
        } Cases[] = {
            {5, {100, 200}, {98, 203, 103, 198}},
            {6, {100, 200}, {97, 203, 103, 197}},
            {5, {-100, -200}, {-102, -197, -97, -202}},
            {1, {7, 7}, {7, 8, 8, 7}},
        };
        for (const auto& C : Cases) {
            SetIconGeometry(&Icon, {0, 0}, C.Size, 4);
            // Centring three times on the same point must give the same box as once. If the size
            // were worked out again from a truncated half, 5 would shrink to 4 on the first round.
            for (int I = 0; I < 3; ++I) // again and again: nothing is lost on the way
                ASSERT_TRUE(CentreIconOn(&Icon, C.At));
            EXPECT_EQ(GetShapePartBounds(Icon.GetMapData(), 1), C.Want) << C.Size;
            // The bounds of the whole record have to move along with those of its only part.
            EXPECT_EQ(GetShapeRecordBounds(Icon.GetMapData()), C.Want) << C.Size;
            const TKTextPointData Head = ReadTextPointData(GetShapePartData(Icon.GetMapData(), 1));
            EXPECT_EQ(Head.Anchor, C.At);
            EXPECT_EQ(Head.Position, 4); // the rest of the head stays
            // The picture number given to SetIconGeometry must survive the moves too.
            EXPECT_EQ(ShapePartAttribute(Icon.GetMapData(), 1), 4);
        }
    }
    ReleaseItemSingletons();
}
