/*
 * Drives the Preferences dialog with simulated clicks, keys and direct control changes, and checks
 * both what it shows and what reaches the running program. LoadOptions fills the controls from the
 * live values, an edit raises Changed together with a settings or toolbar flag, and Apply writes
 * the values back and clears the flags. Many tests run a table of named rows against one dialog,
 * so live values applied by one row are still in force for the rows after it. The last tests put a
 * recording memory source under the program to watch the memory flush from the first block to the
 * last.
 */
#include "product/forms/PDOptionsForm.h"

#include "appframework/control/KMemoryFlush.h"
#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/settingspanel/KCSettingsPanel.h"
#include "mapengine/geometry/KUnits.h"
#include "mapengine/images/GILegend.h"
#include "mapengine/images/KGeoImage.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "mapengine/view/KMOIconMapper.h"
#include "mapengine/view/KMONavInteractors.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/Screen.h"
#include "product/app/PDAppControl.h"
#include "product/app/PDFormControler.h"
#include "product/app/PDMainForm.h"
#include "product/app/PDManager.h"
#include "product/app/PDMapHoverControler.h"
#include "product/data/PDIconPoint.h"
#include "product/forms/PDColorSwatch.h"
#include "product/forms/PDGIPropForm.h"
#include "product/maps/PDGeoImages.h"
#include "product/forms/PDMapToolsForm.h"
#include "tests/product/OptionsFormFixture.h"
#include "tests/support/MessageCatcher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// Follows the captions down from the top level, one tree level per caption, and returns the node
// of the last one. The first match wins where siblings share a caption. A caption that isn't found
// gives null, and so does an empty path.
QTreeWidgetItem* NodeAt(QTreeWidget* Tree, std::initializer_list<const char*> Path)
{
    QTreeWidgetItem* node = nullptr;
    for (const char* caption : Path) {
        // A null node stands for the tree's root, so the first caption is looked up among the
        // top-level items and later ones among the children of the node just found.
        const int n = node ? node->childCount() : Tree->topLevelItemCount();
        QTreeWidgetItem* found = nullptr;
        for (int i = 0; i < n && !found; ++i) {
            QTreeWidgetItem* c = node ? node->child(i) : Tree->topLevelItem(i);
            if (c->text(0) == caption)
                found = c;
        }
        if (!found)
            return nullptr;
        node = found;
    }
    return node;
}

// Counts everything below Items by recursion, without Items itself. A container with two entries,
// one of them a container of three, gives 2 + 3 = 5.
int32_t CountItems(TKC* Items)
{
    int32_t n = Items->GetCount();
    for (int32_t i = 0; i < Items->GetCount(); ++i)
        if (TKC* c = Items->GetItem(i)->AsContainer())
            n += CountItems(c);
    return n;
}

} // namespace

// Clicks each node where it is drawn in the tree, so the expansion, the position and the link from
// node to page are tested together.
TEST_F(OptionsFormTest, EveryTreeNodeSelectsItsPageUnderTheMouse)
{
    Open();
    // Path refers to an array made for its braces, which lives as long as rows does. A Row copied
    // out to outlive rows would be left with a dangling Path.
    struct Row {
        std::initializer_list<const char*> Path;
        int32_t Page;
        const char* Header;
    };
    // Two nodes, "Optimize & Copy Data" and "Copy Data", lead to the same page opOptimize, so the
    // number of nodes is one more than the number of pages they reach.
    const Row rows[] = {
        {{"Welcome"}, opMain, "Welcome to PADREL"},
        {{"Welcome", "General Settings"}, opGeneral, "General Settings"},
        {{"Welcome", "Quick Keys"}, opQuickKeys, "Quick Keys"},
        {{"Welcome", "Color Schemes"}, opColorSchemes, "Color Schemes"},
        {{"Map Data"}, opMapData, "Map Data"},
        {{"Map Data", "Optimize & Copy Data"}, opOptimize, "Optimise PADREL & Copy Map Data"},
        {{"Using the Map"}, opBrowsing, "Browsing the Map"},
        {{"Using the Map", "Map Settings"}, opMapSettings, "Map Settings"},
        {{"Using the Map", "Map Editing"}, opMapEditing, "Map Editing"},
        {{"Using the Map", "Go To"}, opGoto, "Go To"},
        {{"3D/OrthoPhotos/GPS"}, opModules, "3D / OrthoPhotos / GPS"},
        {{"3D/OrthoPhotos/GPS", "GPS"}, opGPS, "GPS"},
        {{"3D/OrthoPhotos/GPS", "3D View"}, op3DView, "3D View"},
        {{"3D/OrthoPhotos/GPS", "OrthoPhotos"}, opOrthoPhotos, "OrthoPhotos"},
        {{"3D/OrthoPhotos/GPS", "OrthoPhotos", "Copy Data"}, opOptimize,
         "Optimise PADREL & Copy Map Data"},
    };
    // Start from a page no row begins on, so that the first click shows a change.
    Form->ShowPage(opSystem);
    for (const Row& r : rows) {
        QTreeWidgetItem* node = NodeAt(Form->PageSelectTV, r.Path);
        ASSERT_NE(node, nullptr) << r.Header;
        // A node under a collapsed parent has no rectangle to click, so each ancestor is checked
        // first; this names the cause before the empty rectangle stops the test.
        for (QTreeWidgetItem* up = node->parent(); up; up = up->parent())
            EXPECT_TRUE(up->isExpanded()) << "shown expanded: " << r.Header;
        // The rectangle is in the coordinates of the tree's viewport, which is why the click goes
        // to the viewport and not to the tree widget.
        const QRect at = Form->PageSelectTV->visualItemRect(node);
        ASSERT_FALSE(at.isEmpty()) << r.Header;
        QTest::mouseClick(Form->PageSelectTV->viewport(), Qt::LeftButton, {}, at.center());
        EXPECT_EQ(Form->CurrentPage(), r.Page) << r.Header;
        EXPECT_EQ(Form->PageHeader(r.Page), r.Header);
        // Goes back to a page that no row leads to. Otherwise a dead click could pass when two
        // neighbouring rows shared a page.
        Form->ShowPage(opSystem);
    }
    int nodes = 0;
    // Walks the whole tree at all depths. The total of 15 equals the number of rows, so a node
    // added to the tree without a row here fails the test.
    for (QTreeWidgetItemIterator it(Form->PageSelectTV); *it; ++it)
        ++nodes;
    EXPECT_EQ(nodes, 15);
}

// Shows the page twice, with the main page in between, because text left over from the first
// showing could only be seen at the second.
TEST_F(OptionsFormTest, SystemPageStartsWithItsHeadingThenTheSnapshot)
{
    Open();
    for (int shown = 0; shown < 2; ++shown) {
        Form->ShowPage(opSystem);
        const QStringList lines = Form->SysInfoMemo->toPlainText().split('\n');
        // Stops here when the text is too short, since the lines below index the list up to 2.
        ASSERT_GT(lines.size(), 3);
        EXPECT_EQ(lines[0].toStdString(), SysInfoHeading);
        EXPECT_TRUE(lines[1].isEmpty());
        EXPECT_TRUE(lines[2].contains(':')) << lines[2].toStdString();
        // Each showing takes the snapshot afresh, never adding to the last one.
        EXPECT_EQ(lines.count(SysInfoHeading), 1);
        Form->ShowPage(opMain);
    }
    EXPECT_EQ(Form->PageHeader(opSystem), "System");
}

// An untouched dialog must not write its loaded values back on OK, since that would undo changes
// made elsewhere while it was open.
TEST_F(OptionsFormTest, AnOpeningLeftUntouchedChangesNothing)
{
    Open();
    EXPECT_FALSE(Form->ApplyBtn->isEnabled());
    EXPECT_FALSE(Form->CancelBtn->isEnabled());
    EXPECT_FALSE(Form->Changed || Form->SettingsChanged || Form->ToolbarChanged);
    // A value changed behind the dialog's back survives "OK": nothing is written.
    Control->AddPointSpacing = 33;
    // The grid is flipped rather than set to a fixed value, so it is sure to differ from what the
    // dialog loaded, whatever the default is. Writing the loaded value back would then show.
    Map()->SetShowGrid(!Map()->GetShowGrid());
    const bool grid = Map()->GetShowGrid();
    QTest::mouseClick(Form->OKBtn, Qt::LeftButton);
    EXPECT_EQ(Form->result(), QDialog::Accepted);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Control->AddPointSpacing, 33);
    EXPECT_EQ(Map()->GetShowGrid(), grid);
}

// Acts on one control at a time and checks which flag it raises: the first three rows belong to
// the toolbar group, the rest to the settings group.
TEST_F(OptionsFormTest, EachControlMarksItsGroupUnderRealEvents)
{
    struct Row {
        const char* Name;
        std::function<void()> Act;
        bool Settings;
        bool Toolbar;
    };
    // The lambdas below hold f by reference, so Form must not be replaced by another dialog while
    // the rows are in use.
    TPDOptionsForm& f = *Form;
    // A key that moves a combo box, spin box or slider must have room in its direction. At the end
    // of the range the value would stay as it is and no flag would be raised, so Up or Down, Left
    // or Right has to suit the loaded value.
    const Row rows[] = {
        {"Visible", [&] { Click(f.MainToolbarVisibleCB); }, false, true},
        {"Large Buttons", [&] { Click(f.MainToolbarLargeCB); }, false, true},
        {"Button Captions", [&] { Click(f.MainToolbarCaptionsCB); }, false, true},
        {"Restore", [&] { Click(f.RestoreMapOnStartUpCB); }, true, false},
        {"Type", [&] { Key(f.MapPosTypeCB, Qt::Key_Down); }, true, false},
        {"Lat/Long Format", [&] { Key(f.LatLongFormatCB, Qt::Key_Down); }, true, false},
        {"Show Display Type", [&] { Click(f.ShowDisplayTypeCB); }, true, false},
        {"Show Map Scale", [&] { Click(f.ShowMapScaleCB); }, true, false},
        {"Show Map Grid", [&] { Click(f.ShowMapGridCB); }, true, false},
        {"Grid Labels", [&] { Click(f.ShowMapGridTextCB); }, true, false},
        {"Grid Color", [&] { Click(f.MapGridColorShape); }, true, false},
        {"Show Map Text", [&] { Click(f.ShowMapTextCB); }, true, false},
        {"Icon Point Caption", [&] { Key(f.IconPointCaptionCB, Qt::Key_Up); }, true, false},
        {"Icon Click", [&] { Click(f.OnIconClickShowInfoCB); }, true, false},
        {"On Map Click", [&] { Click(f.OnMapClickShowInfoCB); }, true, false},
        {"Automatically after", [&] { Click(f.HoverActiveCB); }, true, false},
        {"Hover Interval", [&] { Key(f.HoverIntervalTB, Qt::Key_Right); }, true, false},
        {"Area Unit", [&] { Key(f.AreaDisplayTypeCB, Qt::Key_Down); }, true, false},
        {"Distance Unit", [&] { Key(f.DistDisplayTypeCB, Qt::Key_Down); }, true, false},
        {"Show Area and Distance", [&] { Click(f.ShowAreaDistCB); }, true, false},
        {"Control Size", [&] { Key(f.PolyPointEditControlSizeSE, Qt::Key_Up); }, true, false},
        {"Outline Color", [&] { Click(f.SelObjOutlineColorShape); }, true, false},
        {"Text Size", [&] { Key(f.MapEditSelItemTextSizeSE, Qt::Key_Up); }, true, false},
        {"Point Spacing", [&] { Key(f.ContDrawingIncSE, Qt::Key_Up); }, true, false},
        {"Browse Using", [&] { Key(f.MainMapBrowseTypeCB, Qt::Key_Down); }, true, false},
        {"Keyboard Pan", [&] { Key(f.KeyboardPanSpeedTB, Qt::Key_Right); }, true, false},
        {"Keyboard Zoom", [&] { Key(f.KeyboardZoomSpeedTB, Qt::Key_Left); }, true, false},
        {"Disable Keyboard", [&] { Click(f.KeyboardBrowsingDisabledCB); }, true, false},
        {"Button Pan", [&] { Key(f.BrowseButtonPanSpeedTB, Qt::Key_Right); }, true, false},
        {"Button Zoom", [&] { Key(f.BrowseButtonZoomSpeedTB, Qt::Key_Left); }, true, false},
    };
    Open();
    for (const Row& r : rows) {
        // Reloading clears the flags and the buttons left by the row before, so whatever is raised
        // next comes from this row's action.
        Form->LoadOptions();
        ASSERT_FALSE(Form->Changed) << "loading sets no flag: " << r.Name;
        ASSERT_FALSE(Form->ApplyBtn->isEnabled()) << r.Name;
        r.Act();
        EXPECT_TRUE(Form->Changed) << r.Name;
        // Both group flags are compared with the row, so a control that also marks the other group
        // fails too.
        EXPECT_EQ(Form->SettingsChanged, r.Settings) << r.Name;
        EXPECT_EQ(Form->ToolbarChanged, r.Toolbar) << r.Name;
        EXPECT_TRUE(Form->ApplyBtn->isEnabled()) << r.Name;
        EXPECT_TRUE(Form->CancelBtn->isEnabled()) << r.Name;
    }
}

// Transparency goes straight to the tool forms and stays outside the Apply and Cancel cycle: no
// flag is raised and leaving the dialog doesn't roll it back.
TEST_F(OptionsFormTest, TransparencyActsAtOnceSetsNoFlagAndSurvivesCancel)
{
    // Known starting values make the later numbers exact: Page Up takes the slider from 180 to
    // 205, a step of 25, and one click turns the unticked box on.
    Forms()->SetTransparency(180);
    Forms()->SetTransparent(false);
    Open();
    Key(Form->TransparentToolFormsTB, Qt::Key_PageUp);
    EXPECT_EQ(Forms()->ToolFormTransparency, 205);
    Click(Form->TransparentToolFormsCB);
    EXPECT_TRUE(Forms()->TransparentToolForms);
    EXPECT_FALSE(Form->Changed || Form->SettingsChanged || Form->ToolbarChanged);
    EXPECT_FALSE(Form->ApplyBtn->isEnabled());
    // Cancel is disabled, so the user leaves with Escape.
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Forms()->ToolFormTransparency, 205);
    EXPECT_TRUE(Forms()->TransparentToolForms);
}

// Edits two controls, cancels, and opens again to see that the same dialog object shows the live
// values and not the abandoned edits.
TEST_F(OptionsFormTest, UnappliedEditsAreGoneAtTheNextOpening)
{
    Control->AddPointSpacing = 12;
    Open();
    Key(Form->ContDrawingIncSE, Qt::Key_Up);
    Click(Form->ShowMapScaleCB);
    ASSERT_TRUE(Form->CancelBtn->isEnabled());
    QTest::mouseClick(Form->CancelBtn, Qt::LeftButton);
    EXPECT_EQ(Form->result(), QDialog::Rejected);
    // The program's own value is checked before the second opening, so a write made by Cancel
    // isn't mistaken for a fault in loading.
    EXPECT_EQ(Control->AddPointSpacing, 12);
    Open();
    EXPECT_EQ(Form->ContDrawingIncSE->value(), 12);
    // Compared with the map's present setting rather than a constant, because this test never sets
    // the scale itself.
    EXPECT_EQ(Form->ShowMapScaleCB->isChecked(), Map()->GetShowScale());
    EXPECT_FALSE(Form->ApplyBtn->isEnabled());
}

// For each row a control is set, Apply is clicked and the live value is read back. Set receives
// the dialog, while Check looks at the program's objects and not at the controls.
TEST_F(OptionsFormTest, ApplyWritesEachControlToItsLiveValue)
{
    struct Row {
        const char* Name;
        std::function<void(TPDOptionsForm&)> Set;
        std::function<void()> Check;
    };
    TPDAppControl* ac = Control;
    TMOSelObjContainers* sel = ac->Selection.get();
    PDMapHoverControler* hover = ac->HoverControler.get();
    // Rows run in order and nothing is put back between them. A row that depends on a value from
    // an earlier one must set it itself, as the "Position on NZGD 49" row does.
    const Row rows[] = {
        {"grid type", [](auto& f) { f.MapPosTypeCB->setCurrentIndex(2); },
         [&] { EXPECT_EQ(Map()->GetGridType(), mptNZGD2000); }},
        {"lat/long format", [](auto& f) { f.LatLongFormatCB->setCurrentIndex(2); },
         [&] { EXPECT_EQ(Map()->PositionAngleFormat, 2); }},
        {"display type", [](auto& f) { f.ShowDisplayTypeCB->setChecked(false); },
         [&] { EXPECT_FALSE(Map()->ShowGridTypeWithCoords); }},
        {"scale", [](auto& f) { f.ShowMapScaleCB->setChecked(false); },
         [&] { EXPECT_FALSE(Map()->GetShowScale()); }},
        {"grid", [](auto& f) { f.ShowMapGridCB->setChecked(true); },
         [&] { EXPECT_TRUE(Map()->GetShowGrid()); }},
        {"grid labels", [](auto& f) { f.ShowMapGridTextCB->setChecked(false); },
         [&] { EXPECT_FALSE(Map()->GetShowGridText()); }},
        {"grid colour", [](auto& f) { f.MapGridColorShape->SetColor(RGB(1, 2, 3), false); f.GenSettingsChange(); },
         [&] { EXPECT_EQ(Map()->GetColorGrid(), RGB(1, 2, 3)); }},
        {"map text", [](auto& f) { f.ShowMapTextCB->setChecked(false); },
         [&] { EXPECT_FALSE(Map()->GetShowText()); }},
        {"restore", [](auto& f) { f.RestoreMapOnStartUpCB->setChecked(true); },
         [&] { EXPECT_TRUE(ac->RestoreStartView); }},
        {"Position on NZGD 49",
         [](auto& f) {
             // The caption choice "Position" is stored as a type that depends on the grid: with
             // grid index 1 it becomes icttLL49. The first two rows left both the grid type and
             // the lat/long format at 2, so this row sets them to 1 and 0 before choosing the
             // caption.
             f.MapPosTypeCB->setCurrentIndex(1);
             f.LatLongFormatCB->setCurrentIndex(0);
             f.IconPointCaptionCB->setCurrentIndex(2);
         },
         [&] {
             EXPECT_EQ(Icons()->GetChildTextType(), icttLL49);
             EXPECT_EQ(Icons()->GetLatLongFormat(), 0);
         }},
        {"None", [](auto& f) { f.IconPointCaptionCB->setCurrentIndex(0); },
         [&] { EXPECT_EQ(Icons()->GetChildTextType(), icttNone); }},
        {"map click", [](auto& f) { f.OnMapClickShowInfoCB->setChecked(false); },
         [&] { EXPECT_FALSE(ac->ShowMapInfoOnClick); }},
        {"icon click", [](auto& f) { f.OnIconClickShowInfoCB->setChecked(false); },
         [&] { EXPECT_FALSE(ac->ShowIconInfoOnClick); }},
        {"simple browsing", [](auto& f) { f.MainMapBrowseTypeCB->setCurrentIndex(1); },
         [&] { EXPECT_EQ(ac->NavigatorType, 1); }},
        {"button speeds",
         [](auto& f) {
             f.BrowseButtonPanSpeedTB->setValue(2);
             f.BrowseButtonZoomSpeedTB->setValue(8);
         },
         [&] {
             EXPECT_EQ(Forms()->BrowsePanSpeed, 2);
             EXPECT_EQ(Forms()->BrowseZoomSpeed, 8);
         }},
        {"keyboard off", [](auto& f) { f.KeyboardBrowsingDisabledCB->setChecked(true); },
         [&] {
             // The box is the inverse of the setting: ticked means disabled. Both the stored
             // setting and the working navigator have to follow it.
             EXPECT_FALSE(ac->KeyboardEnabled);
             EXPECT_FALSE(ac->KeyboardNavigator->Enabled);
         }},
        {"keyboard speeds",
         [](auto& f) {
             // The keyboard is still disabled from the row before, so this also shows that new
             // speeds reach the navigator while it is off.
             f.KeyboardPanSpeedTB->setValue(9);
             f.KeyboardZoomSpeedTB->setValue(3);
         },
         [&] {
             EXPECT_EQ(ac->KeyboardPanSpeed, 9);
             EXPECT_EQ(ac->KeyboardZoomSpeed, 3);
             // The navigator holds a factor worked out from the setting, not the slider's 9
             // itself, so the same conversion is applied here before comparing.
             EXPECT_FLOAT_EQ(ac->KeyboardNavigator->PanSpeed, float(KeyboardSpeedFactor(9)));
         }},
        {"selection look",
         [](auto& f) {
             f.MapEditSelItemTextSizeSE->setValue(14);
             // No GenSettingsChange follows this colour, unlike in the grid colour row; the
             // changes to the other controls in this row are what enable Apply.
             f.SelObjOutlineColorShape->SetColor(RGB(9, 8, 7), false);
             f.PolyPointEditControlSizeSE->setValue(5);
             f.ShowAreaDistCB->setChecked(false);
         },
         [&] {
             EXPECT_EQ(sel->TextSize, 14);
             EXPECT_EQ(sel->BorderColor, RGB(9, 8, 7));
             EXPECT_EQ(sel->HandleSize, 5);
             // The first handle's size has no control of its own here but follows from the handle
             // size: 5 gives 7.
             EXPECT_EQ(sel->FirstHandleSize, 7);
             EXPECT_FALSE(sel->ShowAreaDistance);
         }},
        {"point spacing", [](auto& f) { f.ContDrawingIncSE->setValue(37); },
         [&] { EXPECT_EQ(ac->AddPointSpacing, 37); }},
        {"hover",
         [](auto& f) {
             f.HoverActiveCB->setChecked(true);
             // The interval is in milliseconds, so 2300 is what the dialog's label shows as 2.3.
             f.HoverIntervalTB->setValue(2300);
         },
         [&] {
             EXPECT_TRUE(hover->GetActive());
             EXPECT_EQ(hover->GetInterval(), 2300);
         }},
        {"units",
         [](auto& f) {
             f.AreaDisplayTypeCB->setCurrentIndex(2);
             f.DistDisplayTypeCB->setCurrentIndex(3);
         },
         [&] {
             EXPECT_EQ(GetAreaUnit(), 2);
             EXPECT_EQ(GetDistanceUnit(), 3);
         }},
    };
    Open();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        // Brings the controls in line with the live values, so Apply writes this row's change on
        // top of what the earlier rows applied.
        Form->LoadOptions();
        r.Set(*Form);
        // Stops the test if the button is disabled, because a disabled button ignores the click
        // and Check would then look at values that were never written.
        ASSERT_TRUE(Form->ApplyBtn->isEnabled());
        QTest::mouseClick(Form->ApplyBtn, Qt::LeftButton);
        r.Check();
        EXPECT_FALSE(Form->Changed || Form->SettingsChanged);
        EXPECT_FALSE(Form->ApplyBtn->isEnabled());
        EXPECT_TRUE(Form->isVisible()) << "Apply keeps the dialog open";
    }
    // The units are read and set through free functions rather than the fixture's objects, so they
    // would carry over into later tests of the same process.
    ResetDisplayUnits();
}

// The reverse of the Apply test: Live changes the program behind the dialog, LoadOptions runs, and
// Check reads the controls. The dialog isn't opened, since loading doesn't need it to be visible.
TEST_F(OptionsFormTest, LoadShowsTheLiveValues)
{
    struct Row {
        const char* Name;
        std::function<void()> Live;
        std::function<void(TPDOptionsForm&)> Check;
    };
    TPDAppControl* ac = Control;
    // The stored caption type and the list entry don't correspond one to one: icttLL2000 shows as
    // "Position", as the other position types have to, so the rows compare the text and not the
    // index.
    const Row rows[] = {
        {"stored type 4 shows Position", [&] { Icons()->SetChildTextType(icttLL2000); },
         [](auto& f) { EXPECT_EQ(f.IconPointCaptionCB->currentText(), "Position"); }},
        {"type 1 shows Name", [&] { Icons()->SetChildTextType(icttDisplayName); },
         [](auto& f) { EXPECT_EQ(f.IconPointCaptionCB->currentText(), "Name"); }},
        {"keyboard off ticks the box", [&] { ac->KeyboardEnabled = false; },
         [](auto& f) { EXPECT_TRUE(f.KeyboardBrowsingDisabledCB->isChecked()); }},
        {"hover 1500", [&] { ac->HoverControler->SetInterval(1500); },
         [](auto& f) { EXPECT_EQ(f.HoverIntervalLbl->text(), "1.5"); }},
        {"hover 2300", [&] { ac->HoverControler->SetInterval(2300); },
         [](auto& f) { EXPECT_EQ(f.HoverIntervalLbl->text(), "2.3"); }},
        {"simple browsing and its help", [&] { ac->NavigatorType = 1; },
         [](auto& f) {
             EXPECT_EQ(f.MainMapBrowseTypeCB->currentIndex(), 1);
             EXPECT_TRUE(f.MainMapBrowseMemo->toPlainText().startsWith(
                 "This is a simpler way to browse the map"));
         }},
        {"handle size", [&] { ac->Selection->HandleSize = 6; },
         [](auto& f) { EXPECT_EQ(f.PolyPointEditControlSizeSE->value(), 6); }},
        {"grid colour", [&] { Map()->SetColorGrid(RGB(4, 5, 6)); },
         [](auto& f) { EXPECT_EQ(f.MapGridColorShape->Color(), RGB(4, 5, 6)); }},
        {"area unit", [] { SetAreaUnit(3); },
         [](auto& f) { EXPECT_EQ(f.AreaDisplayTypeCB->currentText(), "Acres"); }},
        {"toolbar", [&] { Forms()->LargeToolbar = false; Forms()->ToolbarCaptions = true; },
         [](auto& f) {
             EXPECT_FALSE(f.MainToolbarLargeCB->isChecked());
             EXPECT_TRUE(f.MainToolbarCaptionsCB->isChecked());
         }},
    };
    // Has to come before the first LoadOptions, which replaces this initial text with the interval
    // in seconds, such as 1.5 for 1500.
    EXPECT_EQ(Form->HoverIntervalLbl->text(), "0 seconds");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        r.Live();
        Form->LoadOptions();
        r.Check(*Form);
        // Filling the controls changes their values just as a user would, yet it must not count as
        // an edit, or every opening would enable Apply.
        EXPECT_FALSE(Form->Changed || Form->SettingsChanged || Form->ToolbarChanged);
    }
    ResetDisplayUnits();
}

// Clicks both the swatch and its label, first with the colour dialog cancelled and then accepted.
// PickOk decides the answer, while Picks and PickedFrom record how the dialog was called.
TEST_F(OptionsFormTest, SwatchesTakeTheColourChosenAndNothingOnCancel)
{
    Open();
    struct Row {
        const char* Name;
        TPDColorSwatch* Swatch;
        const char* Label;
    };
    const Row rows[] = {
        {"grid", Form->MapGridColorShape, "MapGridColorLbl"},
        {"outline", Form->SelObjOutlineColorShape, "SelObjOutlineColorLbl"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        for (bool onLabel : {false, true}) {
            // The accepted colour of the previous pass was never applied, so reloading brings the
            // live colour back and clears the flags before the label gets its turn.
            Form->LoadOptions();
            const TColor before = r.Swatch->Color();
            // The casts give both branches the common type QWidget*, which the conditional
            // operator needs. A label that isn't found comes through as null and is caught below.
            QWidget* target = onLabel ? static_cast<QWidget*>(Form->findChild<QLabel*>(r.Label))
                                      : static_cast<QWidget*>(r.Swatch);
            ASSERT_NE(target, nullptr);
            PickOk = false;
            Picks = 0;
            Click(target);
            // Proves that the click did open the dialog; without it, an unchanged colour could
            // just mean that nothing happened.
            EXPECT_EQ(Picks, 1);
            EXPECT_EQ(PickedFrom, before) << "the dialog starts from the swatch";
            EXPECT_EQ(r.Swatch->Color(), before);
            EXPECT_FALSE(Form->Changed);
            PickOk = true;
            Click(target);
            EXPECT_EQ(r.Swatch->Color(), PickAnswer);
            EXPECT_TRUE(Form->Changed && Form->SettingsChanged);
        }
    }
}

// Home selects the first entry whatever was loaded, so the following Down and Up move between the
// two known help texts.
TEST_F(OptionsFormTest, BrowseMemoFollowsItsComboBox)
{
    Open();
    Key(Form->MainMapBrowseTypeCB, Qt::Key_Home);
    EXPECT_TRUE(Form->MainMapBrowseMemo->toPlainText().startsWith(
        "This is the fastest way to browse the map"));
    Key(Form->MainMapBrowseTypeCB, Qt::Key_Down);
    EXPECT_TRUE(Form->MainMapBrowseMemo->toPlainText().startsWith(
        "This is a simpler way to browse the map"));
    Key(Form->MainMapBrowseTypeCB, Qt::Key_Up);
    EXPECT_TRUE(Form->MainMapBrowseMemo->toPlainText().startsWith(
        "This is the fastest way to browse the map"));
}

TEST_F(OptionsFormTest, EachHelpButtonOpensItsText)
{
    Open();
    // Each pair holds a button's object name, which findChild looks up, and just the opening words
    // of its text, so the rest can be reworded without touching this table.
    const std::pair<const char*, const char*> rows[] = {
        {"GenHelpSB", "Clicking these buttons will give you appropriate help and hints."},
        {"MainToolbarHelpTB", "Hiding the toolbar when you are not using it is very useful"},
        {"TransparentToolFormsHelpSB", "Windows 2000/XP can set the Padrel tool forms"},
        {"GenSettingsGenHelpSB", "You can choose to let PADREL restore to last position"},
        {"PosDisplayHelpSB", "The current cursor position is displayed dynamically"},
        {"MapScaleGridHelpBtn", "The map scale box shows dynamically below the map"},
        {"MapSettingsOnClickHelpSB", "Padrel can show you information (and allow you to edit"},
        {"MapSettingsIconsHelpSB", "Switching off map text is a quick way"},
        {"MapBrowseGroupsHelpSB", "Moving around the map is quick and easy"},
        {"QuickKeysHelpSB", "Quick key combinations are indicated on toolbar buttons"},
        {"GotoHelpSB", "You can quickly jump around to places you visit often on the map"},
        {"ColorSchemeHelpSB", "You can instantly restore entire sets of map colours"},
        {"OPhotoHelpSB", "PADREL can display a grayscale orthophoto series covering about 40%"},
        {"CMELocationsHelpBtn", "PADREL will look for map data files (*.CME) in the directories"},
        {"MapDataModulesHelpBtn", "PADREL is distributed by default with the entire LINZ 1:50000"},
    };
    MessageCatcher boxes;
    for (const auto& [name, opening] : rows) {
        auto* button = Form->findChild<QToolButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        Reveal(button);
        // The catcher goes on collecting through all rows, so a new box is recognised by the count
        // rising above this value and not by a fixed number.
        const size_t before = boxes.Count();
        QTest::mouseClick(button, Qt::LeftButton);
        // The box may arrive after the click has returned, so events are run until it does, for at
        // most three seconds.
        ASSERT_TRUE(RunUntil([&] { return boxes.Count() > before; }, 3000)) << name;
        // Searching backwards from position 0 can match at the very start or not at all, which
        // makes a result of 0 mean "begins with".
        EXPECT_EQ(boxes.Texts().back().rfind(opening, 0), 0u) << name;
    }
    EXPECT_EQ(Form->findChild<QToolButton*>("GenHelpSB")->toolTip(),
              "Click me for more information");
}

TEST_F(OptionsFormTest, QuickKeysHoldTheirLinesWithTwoTabStops)
{
    const QStringList lines = Form->QuickKeysMemo->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 28);
    for (const QString& line : lines)
        EXPECT_EQ(line.count('\t'), 2) << line.toStdString();
    EXPECT_EQ(lines.first(), "Important keys:\tF10\tShows PADREL preferences window");
    EXPECT_EQ(lines[3], "Hiding/Showing tool windows:\tCtrl-O\tMap Overview");
    EXPECT_EQ(lines[18], "\tCtrl-Shift-G\tSave Current Position in the Go to List");
    EXPECT_EQ(lines.last(), "\tCtrl+Alt+T\tAdd new Text");
    EXPECT_TRUE(Form->QuickKeysMemo->isReadOnly());
}

// One Apply has to carry out two kinds of change, the grid colour on the map and newly installed
// images in the legend, with neither hiding the other.
TEST_F(OptionsFormTest, ApplyAfterImagesAndGridColourUpdatesBothMapAndImageLegend)
{
    TPDManager* manager = Control->GetDataManager();
    TPDMapToolsLinks tools;
    tools.MainMap = Map();
    tools.GeoImages = manager->GetGeoImages();
    tools.GetGIPropForm = [this]() -> TGIPropForm* { return Forms()->GetGIPropForm(); };
    Forms()->MapToolsForm = std::make_unique<TPDMapToolsForm>(tools, Main.get());
    // The legend page must exist before the image is added; built afterwards, it could already
    // contain the image and there would be no change to see.
    ASSERT_TRUE(Forms()->MapToolsForm->InitPage(mtpGILegend))
        << Forms()->MapToolsForm->GetPageError();
    TGILegend* legend = Forms()->MapToolsForm->GetGILegend();
    const int32_t shown = CountItems(&legend->Items());

    Open();
    // Installed as the ortho-photo page does; the legend learns of it only from "Apply".
    TKGeoImageFolder* north = nullptr;
    // Both pointers start as null and are filled by the call below, so the folders must be fetched
    // before an image can be added to north.
    TKGeoImageFolder* south = nullptr;
    manager->GetOrthoPhotoFolders(north, south);
    manager->AddGeoImage(north, "Sheet1", "NIOPSheet1.CMI");
    // Runs the events already queued, so that an unchanged count means the legend wasn't told, and
    // not that its update was still waiting.
    QCoreApplication::processEvents();
    ASSERT_EQ(CountItems(&legend->Items()), shown) << "the legend only follows on a rebuild";
    // Raised by hand in place of the page that installs images. The colour change below then calls
    // GenSettingsChange, so that Apply can be clicked.
    Form->ImagesChanged = true;
    Form->MapGridColorShape->SetColor(RGB(10, 20, 30), false);
    Form->GenSettingsChange();
    QTest::mouseClick(Form->ApplyBtn, Qt::LeftButton);
    EXPECT_EQ(Map()->GetColorGrid(), RGB(10, 20, 30));
    // Asks for more items than before and no exact number, since the new image may bring more than
    // one entry into the tree.
    EXPECT_GT(CountItems(&legend->Items()), shown);
    EXPECT_FALSE(Form->ImagesChanged);
}

// Makes one setter throw and checks that the message is shown, that the flags don't stay raised,
// and that OK doesn't close the dialog after the failure.
TEST_F(OptionsFormTest, ASetterThatRaisesLeavesTheFlagsClearAndReachesABox)
{
    Links.SetAddPointSpacing = [](int32_t) { throw std::runtime_error("The spacing is broken."); };
    // The fixture's dialog was built before the setter was replaced, so a new one is made from the
    // changed Links. The old dialog is destroyed here, and pointers into it end with it.
    Form = std::make_unique<TPDOptionsForm>(Links, Main.get());
    Open();
    Key(Form->ContDrawingIncSE, Qt::Key_Up);
    ASSERT_TRUE(Form->ApplyBtn->isEnabled());
    MessageCatcher boxes;
    QTest::mouseClick(Form->ApplyBtn, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return boxes.Count() > 0; }, 3000));
    EXPECT_EQ(boxes.Texts().front(), "The spacing is broken.");
    EXPECT_FALSE(Form->Changed || Form->SettingsChanged || Form->ToolbarChanged);
    EXPECT_FALSE(Form->ApplyBtn->isEnabled());
    // "OK" after a failure keeps the dialog open, so nothing looks applied that was not.
    Key(Form->ContDrawingIncSE, Qt::Key_Up);
    // The edit before this click is essential: the failed Apply cleared the flags, and OK on an
    // unchanged dialog writes nothing and closes.
    QTest::mouseClick(Form->OKBtn, Qt::LeftButton);
    // The box from Apply is already counted, so the second failure shows as a count above 1.
    ASSERT_TRUE(RunUntil([&] { return boxes.Count() > 1; }, 3000));
    EXPECT_TRUE(Form->isVisible());
}

namespace {

// The process's resident memory in bytes.
int64_t ResidentBytes()
{
    // The second number in statm is the resident size in pages, so the first is read just to get
    // past it. With pages of 4096 bytes, 2500 resident pages give 10,240,000. If the file can't be
    // read, the result is 0.
    std::ifstream statm("/proc/self/statm");
    int64_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * int64_t(::sysconf(_SC_PAGESIZE));
}

// The system's memory, watched: the cursor at each commit, the resident size before the first
// block and once all are held, and whether each block was zeroed (a mark made at each commit
// must be gone when it is released).
class TWatchedMemory : public TKMemoryBlocks {
public:
    void* Commit(size_t Size) override
    {
        // Committed counts successful blocks, so the size is taken before the first one is held;
        // if that attempt fails, the next call measures again.
        if (Committed == 0)
            Before = ResidentBytes();
        auto* block = static_cast<unsigned char*>(SystemMemoryBlocks().Commit(Size));
        // A refusal by the system is passed on as null and isn't counted, so Committed stays equal
        // to the number of blocks that must come back.
        if (!block)
            return nullptr;
        ++Committed;
        // Combined with the earlier result, so a single commit without the hourglass leaves the
        // flag false for good.
        AllHourglass = AllHourglass && GetScreenCursor() == crHourGlass;
        // Marks the first, middle and last byte with a value other than zero. Fresh memory may
        // already read as zero, so without the marks a flush that wrote nothing would look the
        // same as one that zeroed the block. Size must be at least 1.
        block[0] = block[Size / 2] = block[Size - 1] = 0xAA;
        return block;
    }
    void Release(void* Block, size_t Size) override
    {
        // Measured at the first release, before anything is given back. This is the peak because
        // the flush holds all its blocks before it releases one.
        if (Released++ == 0)
            Peak = ResidentBytes();
        const auto* bytes = static_cast<const unsigned char*>(Block);
        // The bytes have to be read before the block goes back to the system, after which the
        // memory may no longer be touched.
        Zeroed = Zeroed && bytes[0] == 0 && bytes[Size / 2] == 0 && bytes[Size - 1] == 0;
        SystemMemoryBlocks().Release(Block, Size);
    }
    void Trim() override
    {
        ++Trims;
        SystemMemoryBlocks().Trim();
    }
    int32_t Committed = 0, Released = 0, Trims = 0;
    int64_t Before = 0, Peak = 0;
    // Both start true and can only turn false, so they would also hold if no block were ever
    // taken; the counts of blocks have to be checked beside them.
    bool AllHourglass = true, Zeroed = true;
};

// The Preferences' memory flush, confirmed: the blocks are taken from the system under the
// hourglass, zeroed and all given back; the cursor comes back.
TEST_F(OptionsFormTest, TheMemoryFlushTakesTheBlocksAndGivesThemAllBack)
{
    Open();
    TWatchedMemory memory;
    // The control is given the address of a local object, so it must be set back to null before
    // memory goes out of scope at the end of the test.
    Control->SetMemoryBlocks(&memory);
    // Worked out before the flush, because the memory status it depends on changes once the blocks
    // are held.
    const int32_t blocks = FlushBlockCount(GetMemoryStatus());
    MessageCatcher answers(QMessageBox::Yes);
    Form->DragMemBtnClick();
    Control->SetMemoryBlocks(nullptr);
    // Read straight after the flush, before the checks below can allocate memory of their own and
    // blur the figure.
    const int64_t after = ResidentBytes();
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Texts()[0].rfind("This function is useful to improve Padrel performance", 0),
              0u);
    EXPECT_EQ(memory.Committed, blocks);
    EXPECT_EQ(memory.Released, blocks);
    EXPECT_EQ(memory.Trims, 1);
    EXPECT_TRUE(memory.AllHourglass);
    EXPECT_TRUE(memory.Zeroed);
    // Zeroed, the blocks were resident while held; none of them is once they are released.
    EXPECT_GE(memory.Peak - memory.Before, int64_t(blocks) * int64_t(FlushBlockSize) * 9 / 10);
    // The limit is one block above the starting size, since a single zeroed block still held would
    // by itself add that much.
    EXPECT_LT(after, memory.Before + int64_t(FlushBlockSize));
    EXPECT_EQ(GetScreenCursor(), crDefault);
    EXPECT_FALSE(Control->IsBusy());
}

// Answered No, the flush does not run.
TEST_F(OptionsFormTest, TheMemoryFlushAnsweredNoDoesNothing)
{
    Open();
    TWatchedMemory memory;
    Control->SetMemoryBlocks(&memory);
    MessageCatcher answers(QMessageBox::No);
    Form->DragMemBtnClick();
    Control->SetMemoryBlocks(nullptr);
    // Shows that the question was really asked, so the absence of blocks is due to the answer No
    // and not to a call that did nothing.
    EXPECT_EQ(answers.Count(), 1u);
    EXPECT_EQ(memory.Committed, 0);
}

} // namespace
