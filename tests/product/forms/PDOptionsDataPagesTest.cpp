/*
 * Works the data pages of the Preferences window as a user would and checks both the lists on
 * screen and the objects and files behind them: saved views, colour schemes, orthophotos, GPS
 * units with their recordings, map data folders and modules. Message boxes are answered and
 * recorded by a MessageCatcher, other windows by a callback set up before the click that opens
 * them, and whatever comes later through the event loop is waited for with RunUntil. Several tests
 * close the program and start it again over the same folder; the options window goes first, then
 * the main window, and pointers taken before that are dead. To make a write fail, tests put a
 * folder where the file would go.
 */
#include "product/forms/PDOptionsForm.h"

#include "appframework/documents/KCCompiledFileManager.h"
#include "appframework/documents/KCFileDatabaseManager.h"
#include "appframework/documents/KCFileIOManager.h"
#include "appframework/dialogs/KMemoDlg.h"
#include "appframework/documents/KObjectFile.h"
#include "databrowser/treeview/KCTreeView.h"
#include "gps/GPSController.h"
#include "gps/GPSPlottedLine.h"
#include "gps/GPSUnits.h"
#include "gps/KCTarnelGPS.h"
#include "gps/PDGPSPropertiesForm.h"
#include "mapengine/images/KGeoImage.h"
#include "mapengine/legend/DMOLegend.h"
#include "mapengine/legend/KDMOLegendCategory.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "platform/core/StringList.h"
#include "platform/widgets/ActionList.h"
#include "product/app/PDAppFileCode.h"
#include "product/app/PDManager.h"
#include "product/data/PDSettings.h"
#include "product/data/PDUserMapObjs.h"
#include "product/maps/PDGeoImages.h"
#include "tests/product/CommentsFiles.h"
#include "tests/product/OptionsFormFixture.h"
#include "tests/product/RaisingLoad.h"
#include "product/forms/PDCopyMapDataForm.h"
#include "product/forms/PDUserObjPropForm.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/NMEAWriter.h"
#include "tests/support/ObjectFileWriter.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempDir.h"
#include "tests/support/ShapeRecordWriter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QPointer>
#include <QTreeWidget>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace {

// Adds short cuts for selecting rows, pressing action buttons and making GPS units. They use Form
// and Links as they are at the call, so they go on working after a test has replaced both in a
// restart.
class OptionsDataTest : public OptionsFormTest {
protected:
    // Read through Links each time, so after a restart it gives the manager of the new run.
    TPDManager* Manager() const { return Links.Manager; }

    // Leaves exactly the given rows selected. The actions are brought up to date at once, so that
    // their buttons reflect this selection before anything is clicked or checked.
    void SelectRows(QListWidget* List, std::initializer_list<int> Rows)
    {
        List->clearSelection();
        for (int r : Rows)
            List->item(r)->setSelected(true);
        Form->OptionsActionList->UpdateActions();
    }

    // Clicks the button of an action as the user does.
    void Press(TAction* Action)
    {
        // Finds the button by name: the action's name with "Btn" added.
        auto* button = Form->findChild<QPushButton*>(QString::fromStdString(Action->Name()) + "Btn");
        ASSERT_NE(button, nullptr) << Action->Name();
        Reveal(button);
        Form->OptionsActionList->UpdateActions();
        // A click on a disabled button does nothing, so this stops here with the action's name
        // instead of letting a later check fail without a hint. It ends Press alone, not the
        // calling test.
        ASSERT_TRUE(button->isEnabled()) << Action->Name();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    std::string CommentsOf(TKMO* Object) { return CommentsShown(*Control, Object); }
    // The leading :: in the body picks the free function; without it the name would find this
    // member again, which takes other arguments.
    void EditCommentsTo(TKMO* Object, const std::string& Text)
    {
        ::EditCommentsTo(*Control, Object, Text);
    }

    // The new unit goes behind the units already there, which is why tests look for it in the last
    // row of the list. Tracks are numbered from 1: "Garmin track 1", "Garmin track 2".
    TPDGPSPoint* AddUnit(const std::string& Name, int Tracks)
    {
        auto* unit = static_cast<TPDGPSPoint*>(Manager()->GetGPSUnits()->CreateChild(
            TPDGPSPoint::ClassInfo.ClassCode(), -1, true));
        unit->SetName(Name);
        for (int t = 0; t < Tracks; ++t) {
            auto* track = static_cast<TPDGPSPlottedLine*>(
                unit->CreateChild(TPDGPSPlottedLine::ClassInfo.ClassCode(), -1, true));
            track->SetName(Name + " track " + std::to_string(t + 1));
            // Each track starts 100000 units east of the one before and is 50000 wide, so their
            // extents do not overlap: the second runs from 27600000 to 27650000. The northing is
            // passed before the easting.
            const double x = 27500000 + t * 100000;
            track->AppendTrackPoint(false, 61800000, x, 0, 0);
            track->AppendTrackPoint(false, 61900000, x + 50000, 0, 0);
        }
        return unit;
    }

    std::vector<std::string> Texts(QListWidget* List)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < List->count(); ++i)
            texts.push_back(List->item(i)->text().toStdString());
        return texts;
    }

    // The folder the additional module's land layers go into.
    void AddLandFolder()
    {
        // Takes the first item of the map data as the container. The module tests add no layers
        // without this folder and more than none with it.
        TKC* island = Manager()->GetMapData()->GetItem(0)->AsContainer();
        auto* land = static_cast<TKDMOLayerFolder*>(
            island->AddChild(TKDMOLayerFolder::ClassInfo.ClassCode()));
        land->SetName("Land");
    }

    // The rows of the unit list stand in the order of the root's children, so a row number is also
    // a child index.
    TKCItem* ItemOfRow(int Row) const
    {
        return Manager()->GetGPSUnits()->GetItem(Row);
    }

    // Tests compare this count before and after an action, so lines already present do not matter.
    int32_t UserLines() const
    {
        return Manager()->GetUserMapObjs()->CountDescendants(&TPDPolyMapObj::ClassInfo);
    }
};

// What a window went through: "shown" (or "shown modal") and "hidden", in order.
class TShowRecorder : public QObject {
public:
    // The window becomes the recorder's parent and would delete it in the end; a test that wants a
    // fresh record deletes it sooner, which also takes the filter off.
    explicit TShowRecorder(QWidget* Window) : QObject(Window) { Window->installEventFilter(this); }
    std::vector<std::string> Steps;

protected:
    // The modality is read while the show event passes, so a step tells how the window was at that
    // show and not what it became later. The cast holds because the filter is installed on a
    // widget alone.
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        const auto* window = static_cast<QWidget*>(Watched);
        if (Event->type() == QEvent::Show)
            Steps.push_back(window->windowModality() == Qt::ApplicationModal ? "shown modal"
                                                                             : "shown");
        else if (Event->type() == QEvent::Hide)
            Steps.push_back("hidden");
        // False passes the event on, so recording changes nothing about how the window shows or
        // hides.
        return false;
    }
};

} // namespace

TEST_F(OptionsDataTest, DeletingTheSecondAndThirdViewKeepsTheOthersAlsoAfterASave)
{
    TPDSettings* settings = Manager()->GetSettings();
    TStringList views;
    // A saved view is one string of two quoted parts, the name and four numbers:
    // "Home","100,200,300,400".
    for (const char* name : {"Home", "Taupo", "Ruapehu", "Coast", "Hut"})
        views.Add(std::string("\"") + name + "\",\"100,200,300,400\"");
    settings->SetStrings(TPDSettings::piUserGotos, views);
    Open();
    ASSERT_EQ(Texts(Form->GotoLB),
              (std::vector<std::string>{"Home", "Taupo", "Ruapehu", "Coast", "Hut"}));
    // Neighbouring rows show whether deleting minds the shift of the indices. Once Taupo has left
    // row 1, Ruapehu moves up to it and Coast stands at row 2, so going upwards by the old numbers
    // would delete Coast.
    SelectRows(Form->GotoLB, {1, 2});
    MessageCatcher boxes(QMessageBox::Yes);
    Press(Form->DeleteGotoAction);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "Are you sure you want to delete the selected Go To's?");
    const std::vector<std::string> kept{"Home", "Coast", "Hut"};
    EXPECT_EQ(Texts(Form->GotoLB), kept);

    // Saved to a file of its own and read into fresh settings, so the names checked below come
    // from the bytes written and not from the objects in memory.
    const std::string file = Folder.File("settings-copy.dat");
    ASSERT_EQ(SaveItemToFileName(settings, true, PDAppFileCode, 1, file), "");
    auto reread = NewItem<TPDSettings>(nullptr, -1, "Settings");
    ASSERT_EQ(LoadItemFromFileName(reread.get(), PDAppFileCode, 1,
                                   TPDSettings::ClassInfo.ClassCode(), true, false, file, false),
              "");
    TStringList names;
    reread->ListGotoNames(names);
    ASSERT_EQ(names.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(names[i], kept[size_t(i)]);

    // Answering No deletes nothing.
    SelectRows(Form->GotoLB, {0});
    boxes.SetAnswer(QMessageBox::No);
    Press(Form->DeleteGotoAction);
    EXPECT_EQ(Texts(Form->GotoLB), kept);
}

TEST_F(OptionsDataTest, SchemesAreListedSortedAndTheSelectedFilesDeleted)
{
    std::string folder;
    Control->GetSchemesFolder(folder);
    QDir().mkpath(QString::fromStdString(folder));
    // The extension comes in both cases and one file is no scheme at all. The expected order
    // ignores case: by plain character codes "autumn" would come after "Winter".
    for (const char* name : {"Winter.SCH", "autumn.SCH", "Bright.sch", "notes.txt", "Gone.SCH"}) {
        QFile f(QString::fromStdString(folder + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Open();
    EXPECT_EQ(Texts(Form->ColorSchemesLB),
              (std::vector<std::string>{"autumn", "Bright", "Gone", "Winter"}));
    SelectRows(Form->ColorSchemesLB, {1, 2, 3});
    // One of the selected files cannot be deleted any more: the others still go.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(folder + "Gone.SCH")));
    MessageCatcher boxes(QMessageBox::Yes);
    Press(Form->DeleteSchemesAction);
    EXPECT_EQ(boxes.Texts().at(0), "Are you sure you want to delete the selected Color Scheme's?");
    // The scheme whose file was already gone leaves the list too, together with the two that could
    // be deleted.
    EXPECT_EQ(Texts(Form->ColorSchemesLB), (std::vector<std::string>{"autumn"}));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + "notes.txt")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "Bright.sch")));
}

TEST_F(OptionsDataTest, InstallOrthoPhotosAddsOnlyTheMissingSheets)
{
    TKGeoImageFolder* north = nullptr;
    TKGeoImageFolder* south = nullptr;
    Manager()->GetOrthoPhotoFolders(north, south);
    // Two of the six northern sheets exist and none of the southern ones, so installing has to add
    // four to one folder and six to the other without doubling the first two.
    Manager()->AddGeoImage(north, "Sheet1", "NIOPSheet1.CMI");
    Manager()->AddGeoImage(north, "Sheet2", "NIOPSheet2.CMI");
    Open();
    Form->ShowPage(opOrthoPhotos);
    // Attached to the running program: item pictures and connecting lines.
    EXPECT_TRUE(Form->OPhotoKCTV->IsConnected());
    MessageCatcher boxes;
    QTest::mouseClick(Form->InstallOPhotosBtn, Qt::LeftButton);
    EXPECT_EQ(boxes.Count(), 0u);
    ASSERT_EQ(north->GetCount(), 6);
    ASSERT_EQ(south->GetCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(north->GetItem(i)->GetName(), "Sheet" + std::to_string(i + 1));
        EXPECT_EQ(south->GetItem(i)->GetName(), "Sheet" + std::to_string(i + 1));
    }
    EXPECT_EQ(static_cast<TKGeoImage*>(north->GetItem(5))->GetSourceFile(), "NIOPSheet6.CMI");
    EXPECT_EQ(static_cast<TKGeoImage*>(south->GetItem(0))->GetSourceFile(), "SIOPSheet1.CMI");
    EXPECT_TRUE(Form->ImagesChanged);

    QTest::mouseClick(Form->InstallOPhotosBtn, Qt::LeftButton);
    // With nothing left to add, the answer is a box that may come after the click has returned, so
    // it is waited for.
    ASSERT_TRUE(RunUntil([&] { return boxes.Count() == 1; }, 3000));
    // rfind with position 0 looks at the start of the text alone, so a result of 0 means "begins
    // with". The same form is used for other long messages below.
    EXPECT_EQ(boxes.Texts()[0].rfind("You already have all the orthophotos sheets installed.", 0),
              0u);
    EXPECT_EQ(north->GetCount(), 6);
}

TEST_F(OptionsDataTest, OrthoPhotoPropertiesOnlyForAnImageAndRemoveOnlyOnOK)
{
    TKGeoImageFolder* north = nullptr;
    TKGeoImageFolder* south = nullptr;
    Manager()->GetOrthoPhotoFolders(north, south);
    Manager()->AddGeoImage(north, "Sheet1", "NIOPSheet1.CMI");
    Manager()->AddGeoImage(north, "Sheet2", "NIOPSheet2.CMI");
    Open();
    Form->ShowPage(opOrthoPhotos);
    // A folder can be removed but has no image properties, so the two actions differ here;
    // selecting a sheet enables both.
    Form->OPhotoKCTV->SelectItem(north, true, false);
    Form->OptionsActionList->UpdateActions();
    EXPECT_FALSE(Form->OPhotoPropAction->isEnabled());
    EXPECT_TRUE(Form->OPhotoRemoveAction->isEnabled());
    TKCItem* sheet = north->GetItem(0);
    Form->OPhotoKCTV->SelectItem(sheet, true, false);
    Form->OptionsActionList->UpdateActions();
    EXPECT_TRUE(Form->OPhotoPropAction->isEnabled());

    // The same removal is tried twice, first cancelled and then confirmed. ImagesChanged must stay
    // false after the first, since nothing was removed.
    MessageCatcher boxes(QMessageBox::Cancel);
    Press(Form->OPhotoRemoveAction);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0].rfind("Are you sure you want to remove from the orthophotos", 0), 0u);
    EXPECT_EQ(north->GetCount(), 2) << "closed without OK: kept";
    EXPECT_FALSE(Form->ImagesChanged);
    boxes.SetAnswer(QMessageBox::Ok);
    Press(Form->OPhotoRemoveAction);
    EXPECT_EQ(north->GetCount(), 1);
    EXPECT_EQ(north->GetItem(0)->GetName(), "Sheet2");
    EXPECT_TRUE(Form->ImagesChanged);
}

TEST_F(OptionsDataTest, GPSUnitsAddDeleteAndMakeDefaultActOnTheRoot)
{
    TKC* root = Manager()->GetGPSUnits();
    // The program may start with units of its own, so rows and counts are reckoned from this
    // number: the two new units stand at before and before + 1.
    const int32_t before = root->GetCount();
    TPDGPSPoint* first = AddUnit("Etrex", 1);
    TPDGPSPoint* second = AddUnit("Garmin", 2);
    Open();
    Form->ShowPage(opGPS);
    ASSERT_EQ(Form->LBGPSUnits->count(), before + 2);

    // The first unit cannot be made the default: it is already.
    Form->LBGPSUnits->setCurrentRow(0);
    Form->OptionsActionList->UpdateActions();
    EXPECT_FALSE(Form->MakeGPSDefaultAction->isEnabled());

    Form->LBGPSUnits->setCurrentRow(before + 1);
    EXPECT_EQ(Texts(Form->GPSUnitLinesLB),
              (std::vector<std::string>{"Garmin track 1", "Garmin track 2"}));
    // The unit moves to the top both in the list and under the root, and the selection moves with
    // it to row 0.
    Press(Form->MakeGPSDefaultAction);
    EXPECT_EQ(Form->LBGPSUnits->item(0)->text(), "Garmin");
    EXPECT_EQ(Form->LBGPSUnits->currentRow(), 0);
    EXPECT_EQ(root->GetItem(0), second) << "the GPS command takes the root's first unit";

    Press(Form->AddGPSAction);
    // Adding appends: two units made by the test and one by the button give before + 3, the newest
    // at index before + 2.
    ASSERT_EQ(root->GetCount(), before + 3);
    TKCItem* added = root->GetItem(before + 2);
    EXPECT_EQ(Form->LBGPSUnits->currentItem()->text().toStdString(), added->GetName());
    EXPECT_NE(added->GetName().find("GPS Unit"), std::string::npos) << added->GetName();
    EXPECT_TRUE(Form->GPSUnitLinesLB->count() == 0);

    // Deleting frees the unit with its tracks and empties the recordings.
    Form->LBGPSUnits->setCurrentRow(0);
    ASSERT_EQ(Form->GPSUnitLinesLB->count(), 2);
    Press(Form->DeleteGPSAction);
    // The deleted unit is compared by address alone and not used through its pointer, which is
    // dead by now.
    for (int32_t i = 0; i < root->GetCount(); ++i)
        EXPECT_NE(root->GetItem(i), static_cast<TKCItem*>(second)) << "freed";
    EXPECT_EQ(root->GetCount(), before + 2);
    // Another unit may be current after the deletion and show recordings of its own, so the check
    // is that none of the deleted unit's remain, not that the list is empty.
    for (int i = 0; i < Form->GPSUnitLinesLB->count(); ++i)
        EXPECT_EQ(Form->GPSUnitLinesLB->item(i)->text().toStdString().find("Garmin"),
                  std::string::npos);
    EXPECT_NE(root->IndexOf(first), -1);
}

TEST_F(OptionsDataTest, RecordingsDeleteAsksWithTheirCount)
{
    TPDGPSPoint* unit = AddUnit("Garmin", 3);
    Open();
    Form->ShowPage(opGPS);
    Form->LBGPSUnits->setCurrentRow(Form->LBGPSUnits->count() - 1);
    // Rows 0 and 2 leave a gap, so the test also notices a deletion that takes a run of rows. The
    // same two are selected again for the round that answers Yes, and "Garmin track 2" is what
    // must remain.
    SelectRows(Form->GPSUnitLinesLB, {0, 2});
    MessageCatcher boxes(QMessageBox::No);
    Press(Form->DeleteGPSLineAction);
    EXPECT_EQ(boxes.Texts().at(0),
              "Are you sure you want to delete the 2 selected GPS recording(s)?");
    EXPECT_EQ(unit->GetCount(), 3);
    boxes.SetAnswer(QMessageBox::Yes);
    SelectRows(Form->GPSUnitLinesLB, {0, 2});
    Press(Form->DeleteGPSLineAction);
    EXPECT_EQ(unit->GetCount(), 1);
    EXPECT_EQ(Texts(Form->GPSUnitLinesLB), (std::vector<std::string>{"Garmin track 2"}));
}

TEST_F(OptionsDataTest, MakeEditableCopiesTheFirstPartAndRemovesOnlyCopiedTracksOnYes)
{
    // A recording of three parts, and one whose first part lost its points.
    const std::vector<TKMapPoint> first = {
        {27500000, 61800000}, {27510000, 61805000}, {27520000, 61803000}};
    // Just the first of these parts may reach the editable line. The other two lie elsewhere, so a
    // copy of the whole recording would differ from the bytes expected further down.
    const TBytes threeParts = TShapeRecordWriter()
                                  .Line(2, first)
                                  .Line(2, {{27600000, 61900000}, {27610000, 61905000}})
                                  .Line(2, {{27700000, 61950000}, {27710000, 61960000}})
                                  .Bytes();
    // The first part has a bounding rectangle but no points, and a second part still holds some.
    // Such a recording counts among the new lines, yet stays in the list even when the answer is
    // Yes.
    const TBytes emptyFirst = TShapeRecordWriter()
                                  .Raw(2, {}, 0, TKMapRect{27500000, 61800000, 27500000, 61800000})
                                  .Line(2, {{27600000, 61900000}, {27610000, 61905000}})
                                  .Bytes();
    struct Row {
        QMessageBox::StandardButton Answer;
        int32_t NewLines;
        std::vector<std::string> TracksLeft;
        size_t Boxes;
    };
    // No copies and keeps the recordings, Yes copies and removes "full" alone, Cancel does nothing
    // and so brings no second box with the count. "other" is not selected and must survive each
    // answer.
    const Row rows[] = {
        {QMessageBox::No, 2, {"full", "hollow", "other"}, 2},
        {QMessageBox::Yes, 2, {"hollow", "other"}, 2},
        {QMessageBox::Cancel, 0, {"full", "hollow", "other"}, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.Answer));
        const std::string name = "Unit " + std::to_string(int(r.Answer));
        TPDGPSPoint* unit = AddUnit(name, 3);
        unit->GetItem(0)->SetName("full");
        unit->GetItem(1)->SetName("hollow");
        unit->GetItem(2)->SetName("other");
        // Replaces the two points that AddUnit gave the track with the prepared record.
        static_cast<TKMO*>(unit->GetItem(0))->SetMapData(threeParts.size(), threeParts.data());
        static_cast<TKMO*>(unit->GetItem(1))->SetMapData(emptyFirst.size(), emptyFirst.data());
        Open();
        Form->ShowPage(opGPS);
        Form->LBGPSUnits->setCurrentRow(Form->LBGPSUnits->count() - 1);
        SelectRows(Form->GPSUnitLinesLB, {0, 1});
        const int32_t lines = UserLines();
        MessageCatcher boxes(r.Answer);
        Press(Form->MakeGPSLineEditableAction);
        ASSERT_TRUE(RunUntil([&] { return boxes.Count() >= r.Boxes; }, 3000));
        EXPECT_EQ(boxes.Texts()[0].rfind("A new copy of each selected recording", 0), 0u);
        if (r.Boxes == 2) {
            EXPECT_EQ(boxes.Texts()[1], "2 new line(s) created from GPS recordings.");
        }
        EXPECT_EQ(UserLines(), lines + r.NewLines);
        EXPECT_EQ(Texts(Form->GPSUnitLinesLB), r.TracksLeft);
        std::vector<std::string> left;
        for (int32_t i = 0; i < unit->GetCount(); ++i)
            left.push_back(unit->GetItem(i)->GetName());
        EXPECT_EQ(left, r.TracksLeft);
        if (r.NewLines > 0) {
            // The line named like the full recording holds exactly its first part.
            auto* copy = dynamic_cast<TKMO*>(
                Manager()->GetUserMapObjs()->FindByName("full", true, true));
            ASSERT_NE(copy, nullptr);
            const TBytes expected = TShapeRecordWriter().Line(2, first).Bytes();
            // Checked with ASSERT before the bytes are compared, because the next line reads that
            // many bytes from the copy.
            ASSERT_EQ(copy->MapDataUsed(), expected.size());
            EXPECT_EQ(TBytes(copy->GetMapData(), copy->GetMapData() + expected.size()), expected);
            // The next row names its lines alike.
            delete copy;
            delete Manager()->GetUserMapObjs()->FindByName("hollow", true, true);
        }
        Form->hide();
    }
}

// The editable copy of a recording carries the user's comments, as the comments dialog shows
// them, in a file of its own (while the recording stays, an edit of one leaves the other); and so
// after a restart.
TEST_F(OptionsDataTest, MakeEditableCarriesTheRecordingsComments)
{
    // One text has a line break and the other an empty line between two lines, so text of several
    // lines has to come through whole.
    const struct {
        QMessageBox::StandardButton Answer;
        const char* Name;
        const char* Comments;
    } rows[] = {
        {QMessageBox::No, "Kept track", "Gate at the saddle.\nKeep it shut."},
        {QMessageBox::Yes, "Removed track", "Water at the hut.\n\nBoil it."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Name);
        TPDGPSPoint* unit = AddUnit(r.Name, 1);
        auto* track = static_cast<TPDPolyMapObj*>(unit->GetItem(0));
        track->SetName(r.Name);
        EditCommentsTo(track, r.Comments);
        ASSERT_EQ(CommentsOf(track), r.Comments);

        Open();
        Form->ShowPage(opGPS);
        Form->LBGPSUnits->setCurrentRow(Form->LBGPSUnits->count() - 1);
        SelectRows(Form->GPSUnitLinesLB, {0});
        {
            // Two boxes are expected: the question, answered as the row says, and then the count
            // of lines made. The count comes later, hence the wait.
            MessageCatcher boxes(r.Answer);
            Press(Form->MakeGPSLineEditableAction);
            ASSERT_TRUE(RunUntil([&] { return boxes.Count() >= 2; }, 3000));
            EXPECT_EQ(boxes.Texts()[1], "1 new line(s) created from GPS recordings.");
        }
        Form->hide();
        auto* line =
            dynamic_cast<TKMO*>(Manager()->GetUserMapObjs()->FindByName(r.Name, true, true));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(CommentsOf(line), r.Comments);
        // With No, both objects exist side by side, so an edit of the line can be checked against
        // the recording. With Yes there is no recording left to compare with.
        if (r.Answer == QMessageBox::No) {
            ASSERT_EQ(unit->GetCount(), 1);
            EditCommentsTo(line, "Now the line's own.");
            EXPECT_EQ(CommentsOf(line), "Now the line's own.");
            EXPECT_EQ(CommentsOf(track), r.Comments);
            // The original text is put back, because the check after the restart expects it for
            // both rows.
            EditCommentsTo(line, r.Comments);
        } else {
            EXPECT_EQ(unit->GetCount(), 0);
        }
    }

    // The options window holds links into the main window's objects, so it goes first. Closing
    // writes the data, and SetUp starts the program again over the same folder.
    Form.reset();
    CloseAndFree(Main);
    OptionsFormTest::SetUp();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Name);
        // Looked up by name again, since the objects of the first run are gone.
        auto* line =
            dynamic_cast<TKMO*>(Manager()->GetUserMapObjs()->FindByName(r.Name, true, true));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(CommentsOf(line), r.Comments);
    }
}

// "Make Editable" is one of the doors a line comes in by: every object then names a comments
// file of its own or none, and an edit of a line's comments leaves its recording's.
TEST_F(OptionsDataTest, MakeEditableLeavesEveryObjectItsOwnCommentsFile)
{
    TPDGPSPoint* unit = AddUnit("Walks", 3);
    // The middle recording has no comments, so the case of an object that names no comments file
    // is covered as well.
    const char* const comments[] = {"Gate at the saddle.", "", "Water at the hut."};
    for (int i = 0; i < 3; ++i)
        if (*comments[i])
            EditCommentsTo(static_cast<TKMO*>(unit->GetItem(i)), comments[i]);
    Open();
    Form->ShowPage(opGPS);
    Form->LBGPSUnits->setCurrentRow(Form->LBGPSUnits->count() - 1);
    SelectRows(Form->GPSUnitLinesLB, {0, 1, 2});
    {
        MessageCatcher boxes(QMessageBox::No);
        Press(Form->MakeGPSLineEditableAction);
        ASSERT_TRUE(RunUntil([&] { return boxes.Count() >= 2; }, 3000));
        EXPECT_EQ(boxes.Texts()[1], "3 new line(s) created from GPS recordings.");
    }
    Form->hide();
    // The helper describes comments files named by more than one object; an empty text means there
    // are none.
    EXPECT_EQ(SharedCommentsFiles(*Control), "");
    for (int i = 0; i < 3; ++i) {
        auto* track = static_cast<TKMO*>(unit->GetItem(i));
        SCOPED_TRACE(track->GetName());
        auto* line = dynamic_cast<TKMO*>(
            Manager()->GetUserMapObjs()->FindByName(track->GetName(), true, true));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(CommentsOf(line), comments[i]);
        EditCommentsTo(line, "The line's own.");
        EXPECT_EQ(CommentsOf(track), comments[i]);
    }
    // Checked once more after the edits: the middle line had no comments until now, so its edit
    // had to get a file that no other object names.
    EXPECT_EQ(SharedCommentsFiles(*Control), "");
}

// "Make Editable", Yes, Ctrl+S, then a kill (the program folder as it was then, the close never
// ran) or a close: the recording saved with a comment at an earlier close and its line never
// name one comments file. Killed, the recording is back beside its line and an edit of either
// leaves the other; closed, the recording and its own file are gone and the line keeps the text.
TEST_F(OptionsDataTest, MakeEditableLeavesTheRecordingAndItsLineApartOverAKill)
{
    namespace fs = std::filesystem;
    const struct {
        const char* Name;
        bool Killed;
    } rows[] = {{"Killed track", true}, {"Closed track", false}};
    const std::string comments = "Water at the hut.\nBoil it.";
    // Both lookups go by name at each call, because every restart replaces the objects and earlier
    // pointers may not be used.
    const auto trackNamed = [this](const std::string& Name) {
        return dynamic_cast<TPDPolyMapObj*>(Manager()->GetGPSUnits()->FindByName(Name, true, true));
    };
    const auto lineNamed = [this](const std::string& Name) {
        return dynamic_cast<TPDPolyMapObj*>(
            Manager()->GetUserMapObjs()->FindByName(Name, true, true));
    };
    const auto restart = [this] {
        Form.reset();
        CloseAndFree(Main);
        OptionsFormTest::SetUp();
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Name);
        TPDGPSPoint* unit = AddUnit(std::string("Unit of ") + r.Name, 1);
        unit->GetItem(0)->SetName(r.Name);
        EditCommentsTo(trackNamed(r.Name), comments);
        // The first restart puts the recording and its comment into the files by an ordinary
        // close, so that "Make Editable" later works on one that was loaded and not just made.
        restart();

        TPDPolyMapObj* track = trackNamed(r.Name);
        ASSERT_NE(track, nullptr);
        ASSERT_EQ(CommentsOf(track), comments);
        // The path is taken while the recording still exists; after the close it serves to check
        // that the file is gone.
        std::string trackFile;
        Control->GetCommentsFileName(track->GetCommentsID(), trackFile);
        Open();
        Form->ShowPage(opGPS);
        Form->LBGPSUnits->setCurrentRow(Form->LBGPSUnits->count() - 1);
        SelectRows(Form->GPSUnitLinesLB, {0});
        {
            MessageCatcher boxes(QMessageBox::Yes);
            Press(Form->MakeGPSLineEditableAction);
            ASSERT_TRUE(RunUntil([&] { return boxes.Count() >= 2; }, 3000));
        }
        Form->hide();
        Control->SaveUserData();

        // Copied after the save and before any closing, so this is the folder as a kill at this
        // point would leave it.
        TempDir atTheKill;
        fs::copy(Folder.Dir.Path(), atTheKill.Path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // Both rows really close the program. For the killed one, what the close wrote is then
        // thrown away and the copy put in its place.
        Form.reset();
        CloseAndFree(Main);
        if (r.Killed) {
            // Empties the folder but keeps the folder itself. Files made by the close have to go
            // too, and the copy back then meets no file of the same name.
            for (const fs::directory_entry& e : fs::directory_iterator(Folder.Dir.Path()))
                fs::remove_all(e.path());
            fs::copy(atTheKill.Path(), Folder.Dir.Path(), fs::copy_options::recursive);
        }
        OptionsFormTest::SetUp();

        TPDPolyMapObj* line = lineNamed(r.Name);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(CommentsOf(line), comments);
        track = trackNamed(r.Name);
        // After an ordinary close, the removal of the recording and of its comments file has taken
        // effect, so there is nothing more to compare for this row.
        if (!r.Killed) {
            EXPECT_EQ(track, nullptr);
            EXPECT_FALSE(fs::exists(trackFile));
            continue;
        }
        ASSERT_NE(track, nullptr);
        // Different numbers mean different files. The edits below then go both ways, so neither
        // object can be writing into the other's comments.
        EXPECT_NE(track->GetCommentsID(), line->GetCommentsID());
        EXPECT_EQ(CommentsOf(track), comments);
        EditCommentsTo(line, "The line's own.");
        EXPECT_EQ(CommentsOf(track), comments);
        EditCommentsTo(track, "The recording's own.");
        EXPECT_EQ(CommentsOf(line), "The line's own.");
        EXPECT_EQ(CommentsOf(track), "The recording's own.");
    }
}

// Comments that cannot be copied for the line stay with the recording, which "Yes" then keeps.
TEST_F(OptionsDataTest, MakeEditableKeepsARecordingWhoseCommentsCannotBeCopied)
{
    TPDGPSPoint* unit = AddUnit("Unit", 1);
    auto* track = static_cast<TPDPolyMapObj*>(unit->GetItem(0));
    track->SetName("Walk");
    EditCommentsTo(track, "Tap by the shelter.");
    // The line's file cannot be written: a folder stands where it would be made.
    int32_t next = -1;
    std::string file;
    // Asks for the number and name that the next comments file would get. A folder named like that
    // with ".$$$" added then stands in the way of the line's file.
    Control->NewCommentsFile(next, file);
    ASSERT_TRUE(std::filesystem::create_directory(file + ".$$$"));

    Open();
    Form->ShowPage(opGPS);
    Form->LBGPSUnits->setCurrentRow(Form->LBGPSUnits->count() - 1);
    SelectRows(Form->GPSUnitLinesLB, {0});
    MessageCatcher boxes(QMessageBox::Yes);
    Press(Form->MakeGPSLineEditableAction);
    // Three boxes in order: the question, the notice that the comments could not be copied, and
    // the count. The line is made all the same, just without comments.
    ASSERT_TRUE(RunUntil([&] { return boxes.Count() >= 3; }, 3000));
    EXPECT_EQ(boxes.Texts()[1].rfind("The comments of \"Walk\" could not be copied", 0), 0u)
        << boxes.Texts()[1];
    EXPECT_EQ(boxes.Texts()[2], "1 new line(s) created from GPS recordings.");
    Form->hide();
    ASSERT_EQ(unit->GetCount(), 1);
    EXPECT_EQ(unit->GetItem(0), track);
    EXPECT_EQ(CommentsOf(track), "Tap by the shelter.");
    auto* line =
        dynamic_cast<TPDPolyMapObj*>(Manager()->GetUserMapObjs()->FindByName("Walk", true, true));
    ASSERT_NE(line, nullptr);
    // A number below zero means that the line names no comments file.
    EXPECT_LT(line->GetCommentsID(), 0);
    std::filesystem::remove(file + ".$$$");
}


// "Make Editable", Yes, while the user's shapes file cannot be saved (it cannot be read nor kept
// aside, or its load raised): the line made would go with the program, so the recording stays,
// and the user is told why; the close says the line is not kept. Or the shapes file is saved
// but cannot be written at the close: the recording comes back before the GPS units are
// written. Either way, closed without the line (Discard), the next start finds the recording
// with its comment.
TEST_F(OptionsDataTest, MakeEditableRemovesARecordingOnlyOnceItsLineIsKept)
{
    namespace fs = std::filesystem;
    const std::string shapes = Folder.File("Padrel.umd");
    // Unreadable puts a folder in place of the shapes file, LoadRaises makes its load throw, and
    // NotWritten blocks the name ".$$$" through which the file is saved.
    enum class TShapes { Unreadable, LoadRaises, NotWritten };
    const std::string created = "1 new line(s) created from GPS recordings.";
    const std::string kept = "\n\nThe recordings stay in the GPS list: the new lines cannot be "
                             "kept. The data file " +
                             shapes;
    const struct {
        const char* Name;
        TShapes Shapes;
        std::string Said;
        bool Listed;
        std::string AtTheClose;
    } rows[] = {
        {"the shapes file can be neither read nor kept aside", TShapes::Unreadable,
         created + kept + " could not be read and not be kept aside; it is not saved over.", true,
         "Your changes to these files are not kept:"},
        {"the shapes file's load raised", TShapes::LoadRaises,
         created + kept + " could not be read (The disk went away.); it is not saved over.", true,
         "Your changes to these files are not kept:"},
        {"the shapes file cannot be written at the close", TShapes::NotWritten, created, false,
         "Your changes could not be saved:"},
    };
    // Starts the program again, on request with a main window whose load of the user's map objects
    // throws. Control, Links and Form all refer to the old main window, so each is made anew.
    const auto restart = [this](bool Raises) {
        Form.reset();
        CloseAndFree(Main);
        if (Raises)
            Main = StartPadrel<TRaisingLoadForm<riUserMapObjs>>();
        else
            Main = StartPadrel<TPDMainForm>();
        Control = Main->Control();
        Links = OptionsLinksFor(*Control);
        Form = std::make_unique<TPDOptionsForm>(Links, Main.get());
    };
    const auto trackNamed = [this](const std::string& Name) {
        return dynamic_cast<TPDPolyMapObj*>(Manager()->GetGPSUnits()->FindByName(Name, true, true));
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Name);
        TPDGPSPoint* unit = AddUnit(std::string("Unit: ") + r.Name, 1);
        unit->GetItem(0)->SetName(r.Name);
        EditCommentsTo(trackNamed(r.Name), "Hut on the ridge.");
        // The user's shapes, in their file.
        Manager()->AddLine(2)->SetName(std::string("Fence: ") + r.Name);
        restart(false);
        // These bytes are the measure for the end of the row: whatever went wrong meanwhile, the
        // shapes file must hold exactly this again.
        const TBytes saved = ReadFileBytes(shapes);
        ASSERT_FALSE(saved.empty());
        // A folder stands where the shapes file is, so that it can be neither read nor copied
        // aside; or where its new bytes go before they take its name.
        const std::string folder = r.Shapes == TShapes::NotWritten ? shapes + ".$$$" : shapes;
        if (r.Shapes == TShapes::Unreadable)
            fs::remove(shapes);
        if (r.Shapes != TShapes::LoadRaises) {
            ASSERT_TRUE(fs::create_directory(folder));
        }
        // The third case needs no restart here: its shapes file was read without trouble, and the
        // obstacle matters when the file is written.
        if (r.Shapes != TShapes::NotWritten) {
            // The start says the file cannot be read, in a box once the splash is gone.
            MessageCatcher said;
            restart(r.Shapes == TShapes::LoadRaises);
            if (r.Shapes == TShapes::Unreadable) {
                ASSERT_TRUE(RunUntil([&] { return said.Count() >= 1; }));
            }
        }

        Open();
        Form->ShowPage(opGPS);
        Form->LBGPSUnits->setCurrentRow(Form->LBGPSUnits->count() - 1);
        SelectRows(Form->GPSUnitLinesLB, {0});
        {
            MessageCatcher boxes(QMessageBox::Yes);
            Press(Form->MakeGPSLineEditableAction);
            ASSERT_TRUE(RunUntil([&] { return boxes.Count() >= 2; }, 3000));
            EXPECT_EQ(boxes.Texts()[1], r.Said);
        }
        // In the first two cases the failure is known already, so the recording stays in the list.
        // In the third it leaves the list now and has to come back during the close, when the
        // write fails.
        EXPECT_EQ(Texts(Form->GPSUnitLinesLB),
                  r.Listed ? std::vector<std::string>{r.Name} : std::vector<std::string>{});
        Form->hide();
        {
            // Closing asks once, because the new line cannot be saved; Discard closes without it.
            // The text has to name the shapes file, followed by a colon and the reason.
            MessageCatcher boxes(QMessageBox::Discard);
            Form.reset();
            CloseAndFree(Main);
            EXPECT_EQ(boxes.Count(), 1u);
            const std::string box = boxes.Count() ? boxes.Texts()[0] : std::string();
            EXPECT_EQ(box.rfind(r.AtTheClose, 0), 0u) << box;
            EXPECT_NE(box.find(shapes + ": "), std::string::npos) << box;
        }
        // Takes the obstacle away. In the LoadRaises case no folder was made and the name is that
        // of the shapes file itself, so removing it would delete the user's shapes.
        if (r.Shapes != TShapes::LoadRaises)
            fs::remove(folder);
        // Here the folder had replaced the real file, so its bytes are written back as they were.
        // In the other two cases the file was left in place, and the comparison below shows that
        // nothing wrote over it.
        if (r.Shapes == TShapes::Unreadable)
            WriteFileBytes(shapes, saved);
        EXPECT_EQ(ReadFileBytes(shapes), saved);
        {
            // With the obstacle gone the start has to be silent: any box here would mean that the
            // failed run left something damaged behind.
            MessageCatcher said;
            OptionsFormTest::SetUp();
            EXPECT_EQ(said.Count(), 0u) << (said.Count() ? said.Texts()[0] : std::string());
        }
        TPDPolyMapObj* track = trackNamed(r.Name);
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(CommentsOf(track), "Hut on the ridge.");
        // The fence was in the shapes file before the trouble began, so finding it shows that the
        // user's older shapes came through too.
        EXPECT_NE(
            Manager()->GetUserMapObjs()->FindByName(std::string("Fence: ") + r.Name, true, true),
            nullptr);
    }
}

// A comments file whose object went is removed at the close only while no document may name it
// in its file: a user line of the shapes file, unread this time (its load raised), still names
// it there, and keeps its comments at the next start.
TEST_F(OptionsDataTest, CommentsNamedInAFileNotReadAreKeptAtTheClose)
{
    TPDPolyMapObj* line = Manager()->AddLine(2);
    line->SetName("Fence");
    EditCommentsTo(line, "Electric: mind the wire.");
    const int32_t number = line->GetCommentsID();
    // A number of zero or more means that the line has a comments file; its removal is asked for
    // below by this number.
    ASSERT_GE(number, 0);
    Form.reset();
    CloseAndFree(Main);
    // The close above wrote the line to the shapes file. In this run the load of that file throws,
    // so the line is named on disk but missing in memory, as the next check confirms.
    Main = StartPadrel<TRaisingLoadForm<riUserMapObjs>>();
    Control = Main->Control();
    Links = OptionsLinksFor(*Control);
    ASSERT_EQ(Manager()->GetUserMapObjs()->FindByName("Fence", true, true), nullptr);
    // Its file goes once nothing names it, as a recording's does after "Make Editable".
    Control->RemoveCommentsWhenSaved(number);
    {
        // Nothing was changed by the user in this run, so the close must not ask about anything.
        // The catcher also covers the start that follows, which has to be silent too.
        MessageCatcher boxes(QMessageBox::Discard);
        CloseAndFree(Main);
        EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Texts()[0] : std::string());
        OptionsFormTest::SetUp();
    }
    auto* fence =
        dynamic_cast<TPDPolyMapObj*>(Manager()->GetUserMapObjs()->FindByName("Fence", true, true));
    ASSERT_NE(fence, nullptr);
    EXPECT_EQ(CommentsOf(fence), "Electric: mind the wire.");
}

// A double click moves the map to the recording in each case, but changes the selection just when
// something was selected before.
TEST_F(OptionsDataTest, DoubleClickCentresOnTheTrackAndSelectsIt)
{
    TPDGPSPoint* unit = AddUnit("Garmin", 2);
    auto* track = static_cast<TKMO*>(unit->GetItem(1));
    auto* other = static_cast<TKMO*>(unit->GetItem(0));
    Open();
    Form->ShowPage(opGPS);
    Form->LBGPSUnits->setCurrentRow(Form->LBGPSUnits->count() - 1);
    TMOSelObjContainers* selection = Control->Selection.get();
    struct Row {
        const char* Name;
        TKMO* SelectedBefore;
        bool SelectedAfter;
    };
    const Row rows[] = {
        {"empty selection stays empty", nullptr, false},
        {"another object gives way to the track", other, true},
        {"the track itself stays", track, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        // A null object with false leaves the selection empty, which is the starting point of the
        // first row.
        selection->Select(r.SelectedBefore, false);
        // Each round starts from the same other view, so the centring has to move the map again.
        // The pending change is waited for, or the double click would work from a view about to be
        // replaced.
        Map()->SetViewRect(CoastBounds, true, true);
        ASSERT_TRUE(RunUntil([&] { return !Map()->IsViewChangePending(); }, 3000));
        // Centring starts from the view drawn last.
        Map()->repaint();
        SelectRows(Form->GPSUnitLinesLB, {1});
        Reveal(Form->GPSUnitLinesLB);
        const QRect at = Form->GPSUnitLinesLB->visualItemRect(Form->GPSUnitLinesLB->item(1));
        // The user picks the recording, then double-clicks it.
        QTest::mouseClick(Form->GPSUnitLinesLB->viewport(), Qt::LeftButton, {}, at.center());
        QTest::mouseDClick(Form->GPSUnitLinesLB->viewport(), Qt::LeftButton, {}, at.center());
        EXPECT_TRUE(RunUntil([&] { return !Map()->IsViewChangePending(); }, 3000));
        const TKMapPoint centre = MapRectCenter(track->GetExtent(false));
        const TKMapPoint shown = MapRectCenter(Map()->GetViewRect());
        // The second track spans 27600000 to 27650000 east and 61800000 to 61900000 north, so its
        // centre is 27625000, 61850000. The view may miss it by 2000 units each way.
        EXPECT_NEAR(shown.x, centre.x, 2000);
        EXPECT_NEAR(shown.y, centre.y, 2000);
        EXPECT_EQ(selection->GetCount(), r.SelectedAfter ? 1 : 0);
        if (r.SelectedAfter) {
            EXPECT_NE(selection->FindContainer(track), nullptr);
        }
    }
}

TEST_F(OptionsDataTest, MapDataFolderButtonsFollowTheSelection)
{
    TKCCompiledFileManager* files = Links.CompiledFiles;
    ASSERT_NE(files, nullptr);
    const std::string install = Links.InstallFolder;
    TStringList dirs;
    dirs.Add("/data/first/");
    // The install folder and its "cme/" folder are entered in capitals, so the page must know them
    // without regard to case: they are the two that cannot be deleted.
    dirs.Add(QString::fromStdString(install).toUpper().toStdString());
    dirs.Add("/data/middle/");
    dirs.Add(QString::fromStdString(install + "cme/").toUpper().toStdString());
    dirs.Add("/data/last/");
    files->SetSearchDirs(dirs);
    Open();
    Form->ShowPage(opMapData);
    struct Row {
        int Selected;
        bool Up, Down, Delete;
    };
    // Up is off for the first row and Down for the last. Delete is off for rows 1 and 3, the
    // program's own folders, wherever they stand; moving them is allowed.
    const Row rows[] = {
        {0, false, true, true},  {1, true, true, false}, {2, true, true, true},
        {3, true, true, false},  {4, true, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Selected);
        const QRect at = Form->CMELocationsLB->visualItemRect(Form->CMELocationsLB->item(r.Selected));
        QTest::mouseClick(Form->CMELocationsLB->viewport(), Qt::LeftButton, {}, at.center());
        EXPECT_EQ(Form->MapDataDirMoveUpBtn->isEnabled(), r.Up);
        EXPECT_EQ(Form->MapDataDirMoveDownBtn->isEnabled(), r.Down);
        EXPECT_EQ(Form->MapDataDirDeleteBtn->isEnabled(), r.Delete);
    }
}

TEST_F(OptionsDataTest, MapDataFolderEditsReachTheManagerOnApplyNotOnCancel)
{
    TKCCompiledFileManager* files = Links.CompiledFiles;
    TStringList dirs;
    for (const char* d : {"/data/a/", "/data/b/", "/data/c/"})
        dirs.Add(d);
    files->SetSearchDirs(dirs);
    // Reads the manager's list afresh at each call, so it shows what has been handed over and not
    // what the page displays.
    const auto managed = [&] {
        TStringList now;
        files->GetSearchDirs(now);
        std::vector<std::string> v;
        for (int i = 0; i < now.Count(); ++i)
            v.push_back(now[i]);
        return v;
    };
    Open();
    Form->ShowPage(opMapData);
    // "Add" takes the folder of the file chosen, once, in its own case.
    OpenAnswer = "/data/New Maps/Padrel.cme";
    QTest::mouseClick(Form->MapDataDirAddBtn, Qt::LeftButton);
    EXPECT_EQ(OpenedIn, "/data/a/");
    // The same file is chosen a second time, and its folder must still be listed once.
    QTest::mouseClick(Form->MapDataDirAddBtn, Qt::LeftButton);
    // An added folder is with the manager right away, before Apply. The move and the delete below
    // are held back until Apply is pressed.
    EXPECT_EQ(managed(),
              (std::vector<std::string>{"/data/a/", "/data/b/", "/data/c/", "/data/New Maps/"}));

    // Moving row 2 up turns a, b, c, New Maps into a, c, b, New Maps; deleting row 3 then takes
    // New Maps, which leaves a, c, b.
    Form->CMELocationsLB->setCurrentRow(2);
    QTest::mouseClick(Form->MapDataDirMoveUpBtn, Qt::LeftButton);
    Form->CMELocationsLB->setCurrentRow(3);
    QTest::mouseClick(Form->MapDataDirDeleteBtn, Qt::LeftButton);
    EXPECT_TRUE(Form->ApplyBtn->isEnabled());
    EXPECT_EQ(managed().size(), 4u) << "nothing written before Apply";
    QTest::mouseClick(Form->ApplyBtn, Qt::LeftButton);
    const std::vector<std::string> applied{"/data/a/", "/data/c/", "/data/b/"};
    EXPECT_EQ(managed(), applied);

    // Deletes a folder and cancels: the manager's list must stay as it was last applied.
    Form->CMELocationsLB->setCurrentRow(0);
    QTest::mouseClick(Form->MapDataDirDeleteBtn, Qt::LeftButton);
    QTest::mouseClick(Form->CancelBtn, Qt::LeftButton);
    EXPECT_EQ(managed(), applied);
    // The page shows the manager's list again at the next opening.
    Open();
    // Goes to another page and back, so that the folder page is shown anew before its list is
    // read.
    Form->ShowPage(opMain);
    Form->ShowPage(opMapData);
    EXPECT_EQ(Texts(Form->CMELocationsLB), applied);
    // An edit cancelled and the dialog opened again: "OK" does not bring it back.
    Form->CMELocationsLB->setCurrentRow(0);
    QTest::mouseClick(Form->MapDataDirDeleteBtn, Qt::LeftButton);
    QTest::mouseClick(Form->CancelBtn, Qt::LeftButton);
    Open();
    QTest::mouseClick(Form->OKBtn, Qt::LeftButton);
    EXPECT_EQ(managed(), applied);
}

// Each page keeps its own pending edits when another page deletes a view or a scheme.
TEST_F(OptionsDataTest, AFolderMovedThenAViewOrSchemeDeletedKeepsTheMoveAtOK)
{
    TKCCompiledFileManager* files = Links.CompiledFiles;
    TPDSettings* settings = Manager()->GetSettings();
    std::string schemes;
    Control->GetSchemesFolder(schemes);
    QDir().mkpath(QString::fromStdString(schemes));
    // Both rounds begin with the same folders, one view and one scheme file, so they differ just
    // in which page does the deleting.
    for (const char* deleted : {"view", "scheme"}) {
        SCOPED_TRACE(deleted);
        TStringList dirs;
        for (const char* d : {"/data/a/", "/data/b/", "/data/c/"})
            dirs.Add(d);
        files->SetSearchDirs(dirs);
        TStringList views;
        views.Add("\"Home\",\"100,200,300,400\"");
        settings->SetStrings(TPDSettings::piUserGotos, views);
        // The temporary file object closes as soon as the statement ends and leaves an empty file,
        // enough for the scheme to be listed.
        QFile(QString::fromStdString(schemes + "Winter.SCH")).open(QIODevice::WriteOnly);
        Open();
        Form->ShowPage(opMapData);
        Form->CMELocationsLB->setCurrentRow(0);
        // Moves the first folder down, giving b, a, c. The move is still pending while another
        // page deletes something, and OK must hand it over all the same.
        QTest::mouseClick(Form->MapDataDirMoveDownBtn, Qt::LeftButton);
        MessageCatcher boxes(QMessageBox::Yes);
        if (std::string(deleted) == "view") {
            Form->ShowPage(opGoto);
            SelectRows(Form->GotoLB, {0});
            Press(Form->DeleteGotoAction);
            EXPECT_EQ(Form->GotoLB->count(), 0);
        } else {
            Form->ShowPage(opColorSchemes);
            SelectRows(Form->ColorSchemesLB, {0});
            Press(Form->DeleteSchemesAction);
            EXPECT_EQ(Form->ColorSchemesLB->count(), 0);
        }
        QTest::mouseClick(Form->OKBtn, Qt::LeftButton);
        TStringList now;
        files->GetSearchDirs(now);
        std::vector<std::string> order;
        for (int i = 0; i < now.Count(); ++i)
            order.push_back(now[i]);
        EXPECT_EQ(order, (std::vector<std::string>{"/data/b/", "/data/a/", "/data/c/"}));
    }
}

TEST_F(OptionsDataTest, ModuleCaptionsFollowTheLayerIds)
{
    TKC* folder = Manager()->GetMapData()->GetItem(0)->AsContainer();
    Open();
    Form->ShowPage(opMapData);
    const auto captions = [&] { return Texts(Form->MapDataModulesLB); };
    EXPECT_EQ(captions(), (std::vector<std::string>{
                              "LINZ 1:50000 Topographic Vector Data (INSTALLED)",
                              "New Zealand Property Boundaries (NOT INSTALLED)",
                              "Additional Topographic Vector Data (NOT INSTALLED)"}));
    // Row 1 and 2 are not installed, but with no module selected neither button may be used.
    EXPECT_FALSE(Form->MapDataModulesInstallBtn->isEnabled());
    EXPECT_FALSE(Form->MapDataModulesUninstallBtn->isEnabled());
    // One layer with each of these two ids is enough to turn both captions to installed; the
    // layers need no data.
    for (int32_t id : {5000, 5200}) {
        auto* layer =
            static_cast<TKDMOLayer*>(folder->AddChild(TKDMOLayer::ClassInfo.ClassCode()));
        layer->SetLayerID(id);
    }
    // The captions are worked out when the page is shown, so the test leaves it and comes back
    // after adding the layers.
    Form->ShowPage(opMain);
    Form->ShowPage(opMapData);
    EXPECT_EQ(captions(), (std::vector<std::string>{
                              "LINZ 1:50000 Topographic Vector Data (INSTALLED)",
                              "New Zealand Property Boundaries (INSTALLED)",
                              "Additional Topographic Vector Data (INSTALLED)"}));
    // An installed module offers Uninstall alone, and the text beside the list describes the
    // module selected.
    Form->MapDataModulesLB->setCurrentRow(2);
    EXPECT_FALSE(Form->MapDataModulesInstallBtn->isEnabled());
    EXPECT_TRUE(Form->MapDataModulesUninstallBtn->isEnabled());
    EXPECT_TRUE(Form->MapDataModulesMemo->toPlainText().startsWith(
        "Map data files: PDADDITIONAL.CME (Size: 170MB)"));
}

TEST_F(OptionsDataTest, ModuleInstallAndUninstallReportTheirLayers)
{
    Open();
    Form->ShowPage(opMapData);
    MessageCatcher boxes(QMessageBox::Yes);
    // Selects the additional module, presses the button and returns the second box, the report;
    // the first is the question. Boxes are cleared beforehand, so the numbering starts afresh at
    // each run. An empty text means that no report came.
    const auto run = [&](QPushButton* Button) {
        Form->MapDataModulesLB->setCurrentRow(2);
        EXPECT_TRUE(Button->isEnabled());
        boxes.Clear();
        QTest::mouseClick(Button, Qt::LeftButton);
        EXPECT_TRUE(RunUntil([&] { return boxes.Count() >= 2; }, 5000));
        return boxes.Count() >= 2 ? boxes.Texts()[1] : std::string();
    };
    // No folder for the module's layers: nothing is added.
    EXPECT_EQ(run(Form->MapDataModulesInstallBtn),
              "Padrel Additional Layers module not installed (0 new map layers added).\n"
              "Please refer to the Optimize page if you want to copy the data to a local drive "
              "(to speed up map drawing).");
    EXPECT_EQ(boxes.Texts()[0], "Are you sure you want to install Padrel Additional Layers?");
    EXPECT_EQ(boxes.Titles()[0], "Install Map Data Module");

    AddLandFolder();
    const std::string report = run(Form->MapDataModulesInstallBtn);
    // Reads the number behind the opening bracket of the report. With no bracket, npos + 1 wraps
    // round to 0, so the text is read from its start, gives 0, and the check below fails with the
    // report shown.
    const int32_t added = std::atoi(report.c_str() + report.find('(') + 1);
    ASSERT_GT(added, 0) << report;
    EXPECT_EQ(report.rfind("Padrel Additional Layers module installed (" + std::to_string(added) +
                               " new map layers added).",
                           0),
              0u)
        << report;
    EXPECT_EQ(Form->MapDataModulesLB->item(2)->text(), "Additional Topographic Vector Data (INSTALLED)");
    // Installing counts the folders made as well; uninstalling the layers removed.
    const std::string removed = run(Form->MapDataModulesUninstallBtn);
    const int32_t n = std::atoi(removed.c_str() + removed.find('(') + 1);
    // Not compared with the number added, as the two count different things; it has to be above
    // zero and fit the wording.
    EXPECT_GT(n, 0);
    EXPECT_EQ(removed, "Padrel Additional Layers module uninstalled (" + std::to_string(n) +
                           " map layers removed).");
    EXPECT_EQ(boxes.Texts()[0], "Are you sure you want to uninstall Padrel Additional Layers?");
    EXPECT_EQ(boxes.Titles()[0], "Uninstall Map Data Module");
}

TEST_F(OptionsDataTest, AFailingSchemeSaveReadsNothingBackAndIsShown)
{
    TDMOLegend* legend = Control->Legend.get();
    const std::vector<TKDMOLegendCategory*> categories = legend->GetCategories().AllCategories();
    ASSERT_FALSE(categories.empty());
    const int32_t id = categories[0]->LayerID;
    const std::string scheme = Control->GetDataFolder() + DefaultSchemeFile;
    // 111 goes into the scheme file and 222 stays in memory, so the colour tells later whether the
    // file was read back.
    categories[0]->LineColor = 111;
    std::string error;
    legend->SaveToFile(scheme, PDAppFileCode, error);
    ASSERT_EQ(error, "");
    // Set since the last save; the next save cannot write its file.
    categories[0]->LineColor = 222;
    // A folder under the name through which the scheme file is written makes the save during the
    // install fail.
    ASSERT_TRUE(std::filesystem::create_directory(scheme + ".$$$"));
    AddLandFolder();

    Open();
    Form->ShowPage(opMapData);
    Form->MapDataModulesLB->setCurrentRow(2);
    MessageCatcher boxes(QMessageBox::Yes);
    QTest::mouseClick(Form->MapDataModulesInstallBtn, Qt::LeftButton);
    // The question, the report of layers added, and then the error of the save: the install itself
    // has succeeded by the time the scheme cannot be written.
    ASSERT_TRUE(RunUntil([&] { return boxes.Count() >= 3; }, 5000));
    ASSERT_NE(boxes.Texts()[1].find("module installed ("), std::string::npos)
        << "layers were added: " << boxes.Texts()[1];
    EXPECT_FALSE(boxes.Texts()[2].empty()) << "the save's error is shown";
    // Looked up again by layer id, because the install may have rebuilt the legend and the earlier
    // pointer is not to be relied on.
    TKDMOLegendCategory* after = legend->GetCategories().FindByLayerID(id);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after->LineColor, 111) << "the older scheme was read back";
}

// Without the layer tree the legend holds next to none of the user's colours: installing then
// leaves the scheme of the last whole start as it is, byte for byte, as the close does; so too
// with a tree that could not be read, at the start after the one that found it.
TEST_F(OptionsDataTest, ModuleInstallLeavesTheSchemeAloneWhileTheLayerTreeIsMissing)
{
    // The user's scheme of many layers, as the close of a whole start wrote it.
    auto colours = NewItem<TKDMOLegendCategories>(nullptr, -1, "Categories");
    TKC* group = colours->AddChild(TKDMOLegendGroup::ClassInfo.ClassCode())->AsContainer();
    // Forty layers with ids 1000 to 1039 and line colours 111 to 150, far more than the legend
    // holds without its layer tree, so writing over the file would show.
    for (int32_t i = 0; i < 40; ++i) {
        auto* c = static_cast<TKDMOLegendCategory*>(
            group->AddChild(TKDMOLegendCategory::ClassInfo.ClassCode()));
        c->SetName("Layer " + std::to_string(i));
        c->LayerID = 1000 + i;
        c->LineColor = 111 + i;
    }
    const std::string scheme = Folder.File(DefaultSchemeFile);
    const std::string tree = Folder.File("Padrel.ml");
    // Gives an empty array for a file that cannot be opened, so a scheme that had vanished would
    // also differ from the bytes kept.
    const auto bytes = [](const std::string& File) {
        QFile f(QString::fromStdString(File));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Read before the first case deletes the file, since the second case builds its damaged half
    // from it.
    const QByteArray wholeTree = bytes(tree);
    const struct {
        const char* What;
        bool Damaged;
    } cases[] = {{"missing", false}, {"cut in half, second start", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Form.reset();
        CloseAndFree(Main);
        // Written while the program is closed, so that no close can put its own scheme over it.
        // The bytes kept next are what must survive.
        ASSERT_EQ(SaveItemToFileName(colours.get(), true, PDAppFileCode, 0, scheme), "");
        const QByteArray kept = bytes(scheme);
        // The damaged tree is met twice: the first start reports it and closes, and the install is
        // tried in the second start. A close that forgot about the damage would spoil the scheme
        // in between.
        if (c.Damaged) {
            QFile f(QString::fromStdString(tree));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(wholeTree.left(wholeTree.size() / 2));
            f.close();
            // The first start finds it damaged and says so; its close is the one to follow.
            MessageCatcher damaged;
            OptionsFormTest::SetUp();
            Form.reset();
            CloseAndFree(Main);
        } else {
            ASSERT_TRUE(std::filesystem::remove(tree));
        }
        {
            MessageCatcher told; // the start says what is missing or damaged
            OptionsFormTest::SetUp();
            EXPECT_TRUE(RunUntil([&] { return told.Count() > 0; }, 3000));
        }
        // The premise of the test: the program itself must hold that its legend is not fit to be
        // saved as the default scheme.
        ASSERT_FALSE(Control->IsDefaultSchemeSavable());

        Open();
        Form->ShowPage(opMapData);
        Form->MapDataModulesLB->setCurrentRow(2);
        MessageCatcher boxes(QMessageBox::Yes);
        QTest::mouseClick(Form->MapDataModulesInstallBtn, Qt::LeftButton);
        ASSERT_TRUE(RunUntil([&] { return boxes.Count() >= 2; }, 5000));
        EXPECT_EQ(boxes.Texts()[0], "Are you sure you want to install Padrel Additional Layers?");
        // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the whole
        // contents of both files.
        EXPECT_TRUE(bytes(scheme) == kept)
            << "the scheme was written over: " << bytes(scheme).size() << " bytes, " << kept.size()
            << " before";
    }
}

TEST_F(OptionsDataTest, CopyMapDataShowsTheCopyDialogAndFreesIt)
{
    Open();
    Form->ShowPage(opOptimize);
    // A QPointer turns null when its object is destroyed, which is how the test sees that the
    // dialog was freed.
    QPointer<TPDCopyDataForm> shown;
    // Needed beside the pointer, which would also be null if the dialog had not come up at all.
    bool opened = false;
    WhenShown<QDialog>([&](QDialog* Shown) {
        auto* Dialog = dynamic_cast<TPDCopyDataForm*>(Shown);
        ASSERT_NE(Dialog, nullptr);
        shown = Dialog;
        opened = true;
        EXPECT_GT(Dialog->ListView->topLevelItemCount(), 0);
        Dialog->reject();
    });
    QTest::mouseClick(Form->CopyMapDataBtn, Qt::LeftButton);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(shown.isNull()) << "freed once closed";
}

TEST_F(OptionsDataTest, GPSUnitPropertiesShowTheUnitAndTakeItsNewName)
{
    AddUnit("Etrex", 0);
    Open();
    Form->ShowPage(opGPS);
    Form->LBGPSUnits->setCurrentRow(Form->LBGPSUnits->count() - 1);
    auto* unit = ItemOfRow(Form->LBGPSUnits->currentRow());
    bool seen = false;
    // The unit's own window, not the Preferences under it (both are modal dialogs).
    WhenShown<TPDGPSPropertiesForm>([&](TPDGPSPropertiesForm* Dialog) {
        seen = true;
        // Renames the unit while its window is open, in place of the user; the list in the
        // Preferences must show the new name afterwards.
        unit->SetName("Etrex Legend");
        Dialog->reject();
    });
    Press(Form->GPSPropertiesAction);
    EXPECT_TRUE(seen);
    EXPECT_EQ(Form->LBGPSUnits->currentItem()->text(), "Etrex Legend");
}

// A window shown, hidden and shown again at once can be lost by a window manager still taking
// the first show: the user-object window comes up modal at its first show, and is shown again
// only when the map's selection showed it already.
TEST_F(OptionsDataTest, RecordingPropertiesComeUpModalOverThePreferencesAndGiveThemBackAtClose)
{
    TPDGPSPoint* unit = AddUnit("Garmin", 1);
    auto* track = static_cast<TKMO*>(unit->GetItem(0));
    TPDUserObjPropForm* properties = Forms()->GetUserObjPropForm();
    struct Row {
        const char* Name;
        bool ShownBefore;
        std::vector<std::string> Steps;
    };
    // When the window is already up for the map's selection it has to be hidden first, since a
    // change of modality takes effect at the next show. Otherwise a single modal show is expected.
    const Row rows[] = {
        {"not shown yet", false, {"shown modal", "hidden"}},
        {"shown for the map's selection", true, {"hidden", "shown modal", "hidden"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        // Selecting the track brings the window up for the second row, while the empty selection
        // keeps it hidden for the first; the next line makes sure of that.
        Control->Selection->Select(r.ShownBefore ? track : nullptr, false);
        ASSERT_EQ(properties->isVisible(), r.ShownBefore);
        // The preferences are modal, as the program shows them.
        Form->hide();
        Form->setWindowModality(Qt::ApplicationModal);
        Open();
        Form->ShowPage(opGPS);
        Form->LBGPSUnits->setCurrentRow(Form->LBGPSUnits->count() - 1);
        SelectRows(Form->GPSUnitLinesLB, {0});
        // Attached after the selection has shown the window, so that show is not in the record and
        // the second row begins with "hidden".
        auto* recorder = new TShowRecorder(properties);
        std::string title;
        bool tookInput = false;
        // Once the window is up and takes the input, the user closes it.
        QTimer poll;
        QElapsedTimer waited;
        waited.start();
        // Press does not return while the window is modal, so a timer looks for it from inside.
        // After ten seconds it closes the window anyway, which lets Press return and leaves
        // tookInput false to fail the test.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const bool up = properties->isVisible() &&
                            QApplication::activeModalWidget() == properties;
            if (!up && waited.elapsed() < 10000)
                return;
            poll.stop();
            tookInput = up;
            title = properties->windowTitle().toStdString();
            properties->close();
        });
        poll.start(5);
        Press(Form->GPSLinePropertiesAction);
        EXPECT_TRUE(tookInput);
        EXPECT_EQ(title, "Garmin track 1");
        EXPECT_EQ(recorder->Steps, r.Steps);
        EXPECT_FALSE(properties->isVisible());
        EXPECT_EQ(properties->windowModality(), Qt::NonModal) << "an ordinary tool window again";
        EXPECT_EQ(QApplication::activeModalWidget(), Form.get()) << "the preferences take input";
        // Removed before the next row, so that the two records do not run into each other.
        delete recorder;
        Form->hide();
        // Gives the window back its ordinary modality; it had to be hidden for the change, as at
        // the start of the row.
        Form->setWindowModality(Qt::NonModal);
    }
}

// ---- GPS units and their recordings, as they change elsewhere

// A name shown in the page's lists follows a rename at once, wherever it is made: a recording
// in its properties window, a unit in its own window, whose title follows it too.
TEST_F(OptionsDataTest, TheGPSListsShowANameChangedElsewhereAtOnce)
{
    AddUnit("New GPS Unit", 1);
    Open();
    Form->ShowPage(opGPS);
    Form->LBGPSUnits->setCurrentRow(Form->LBGPSUnits->count() - 1);
    SelectRows(Form->GPSUnitLinesLB, {0});

    // The recording, in the user-object window.
    TPDUserObjPropForm* properties = Forms()->GetUserObjPropForm();
    std::string listed;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    // The window is worked from a timer because Press waits until it closes. After ten seconds the
    // handler runs regardless, so the test ends with a failed check and does not hang.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!properties->isVisible() && waited.elapsed() < 10000)
            return;
        poll.stop();
        properties->EBName->selectAll();
        QTest::keyClicks(properties->EBName, "Walk in 18 Dec");
        // Read while the window is still open, so the list must follow the typing itself and not
        // the closing.
        listed = Form->GPSUnitLinesLB->item(0)->text().toStdString();
        properties->close();
    });
    poll.start(5);
    Press(Form->GPSLinePropertiesAction);
    EXPECT_EQ(listed, "Walk in 18 Dec");

    // The unit, in its "GPS Properties".
    std::string title;
    WhenShown<TPDGPSPropertiesForm>([&](TPDGPSPropertiesForm* Dialog) {
        Dialog->GPSNameEdit->selectAll();
        // The new name replaces the selected old one. List and title are both read before the
        // window is rejected, so the name must have taken effect without any confirmation.
        QTest::keyClicks(Dialog->GPSNameEdit, "Handheld GPS");
        listed = Form->LBGPSUnits->currentItem()->text().toStdString();
        title = Dialog->windowTitle().toStdString();
        Dialog->reject();
    });
    Press(Form->GPSPropertiesAction);
    EXPECT_EQ(listed, "Handheld GPS");
    EXPECT_EQ(title, "Handheld GPS");
}

// A unit deleted while it waits for its receiver stops waiting: nothing tries the device
// again, the main window's caption is the title again, and a receiver plugged back in is left
// alone.
TEST_F(OptionsDataTest, AUnitDeletedWhileItWaitsForItsReceiverLetsItGo)
{
    TempDir dir;
    PseudoTerminal line;
    ASSERT_TRUE(line.Valid());
    // The program opens the device by this link's path, which stays the same while the terminal
    // behind it is taken away and later replaced by another.
    DeviceLink link(dir.File("gps-receiver"));
    ASSERT_TRUE(link.PlugIn(line));
    SetSerialDevicePath(0, link.Path());
    TPDGPSPoint* unit = AddUnit("Garmin", 0);
    unit->SetAutoDetect(false);
    unit->SetActive(true);
    TKCGPSController* controller = TKCGPSController::Instance();
    // Casting to a reference throws if the controller's source is of another kind, so the test
    // stops here instead of going on with a null pointer.
    TGPS& gps = dynamic_cast<TKCTarnelGPS&>(*controller->GetSource()).Receiver();
    ASSERT_TRUE(gps.IsOpen());
    // Once the open is told, a fix: the receiver is heard.
    ASSERT_TRUE(RunUntil([&] { return controller->GetSource()->GetStatus() == nsOpen; }));
    // A position report for 41 degrees 17.19 minutes south, 174 degrees 46.572 minutes east, with
    // a valid fix from nine satellites.
    ASSERT_TRUE(line.Write(NMEASentence(
        "GPGGA,120010.00,4117.1900,S,17446.5720,E,1,09,0.92,15.0,M,19.6,M,,")));
    ASSERT_TRUE(RunUntil([&] { return unit->GetReceiving(); }));
    // Closing the terminal's other end and taking the link away together stand for pulling the
    // receiver out: the open device fails, and its path leads nowhere.
    line.CloseMaster();
    link.Unplug();
    const auto caption = [this] { return Main->windowTitle().toStdString(); };
    // Both signs are awaited, the receiver trying to reopen and the caption saying so, since the
    // deletion has to stop the one and clear the other.
    ASSERT_TRUE(RunUntil([&] {
        return gps.IsReopening() && caption().find("Searching for GPS...") != std::string::npos;
    })) << caption();

    Open();
    Form->ShowPage(opGPS);
    Form->LBGPSUnits->setCurrentRow(Form->LBGPSUnits->count() - 1);
    const int32_t units = Manager()->GetGPSUnits()->GetCount();
    Press(Form->DeleteGPSAction);
    ASSERT_EQ(Manager()->GetGPSUnits()->GetCount(), units - 1);
    EXPECT_FALSE(gps.IsReopening() || gps.IsOpen());
    EXPECT_TRUE(RunUntil([&] { return caption() == Control->GetTitle(); }, 3000)) << caption();
    PseudoTerminal back;
    ASSERT_TRUE(link.PlugIn(back));
    // The receiver reads the time from this variable, so the test can let seconds pass without
    // waiting for them.
    TDateTime clock = 46000.5;
    gps.SetClock([&clock] { return clock; });
    // One day is 1.0, so 1 / 86400 is a second: ten polls cover ten seconds in which a receiver
    // still waiting would have its chance to reopen the device.
    for (int i = 0; i < 10; ++i) {
        clock += 1 / 86400.0;
        gps.Poll();
    }
    EXPECT_FALSE(gps.IsOpen());
    // Looks for an open descriptor on the new terminal; -1 means that nothing in the program has
    // opened it.
    EXPECT_EQ(OpenDescriptorOf(back.SlavePath()), -1);
    EXPECT_EQ(caption(), Control->GetTitle());
    // The clock set above refers to a local variable, while the receiver belongs to the shared
    // controller and lives on, so it is taken out before the test ends.
    gps.SetClock(nullptr);
}
