// The tree view's popup menu and item commands, driven through their dialogs.

#include "TreeViewTestItems.h"

#include "appframework/control/KCExtAppControl.h"
#include "appframework/dialogs/KCheckListDlg.h"
#include "appframework/plugins/KCPluginManager.h"
#include "browserservices/KCEConfig.h"
#include "browserservices/KCEViewColorScheme.h"
#include "databrowser/mainwindow/KCEViewColorSchemeForm.h"
#include "appframework/dialogs/KFileDialogs.h"
#include "databrowser/editor/KCPropertyLines.h"
#include "databrowser/search/KCSearchCriteria.h"
#include "databrowser/search/KCSearchCriteriaKinds.h"
#include "databrowser/search/KCSearchManager.h"
#include "browserservices/KCSearchResult.h"
#include "tests/support/TempDir.h"
#include "itemframework/items/KC.h"
#include "itemframework/menus/KCBookmark.h"
#include "itemframework/records/ViewBlob.h"
#include "itemframework/records/BufCodec.h"
#include "platform/core/DateTime.h"
#include "platform/widgets/MenuItems.h"
#include "tests/appframework/DialogTestUtils.h"
#include "tests/appframework/MessageCatcher.h"
#include "tests/support/TempRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeySequence>
#include <QListWidget>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

// The entry whose caption starts with Caption, anywhere in the menu tree.
QAction* FindEntry(QObject* Parent, const std::string& Caption)
{
    for (int32_t i = 0; i < MenuItemCount(Parent); ++i) {
        QAction* A = MenuItemAt(Parent, i);
        if (MenuItemCaption(A).rfind(Caption, 0) == 0)
            return A;
        if (MenuItemSubmenu(A, false))
            if (QAction* Found = FindEntry(A, Caption))
                return Found;
    }
    return nullptr;
}

std::string Kids(const TKC* K)
{
    std::string S;
    for (int32_t i = 0; i < K->GetCount(); ++i)
        S += (i ? " " : "") + K->GetItem(i)->GetName();
    return S;
}

class TreeViewCommands : public TreeViewTest {
protected:
    void SetUp() override
    {
        TreeViewTest::SetUp();
        Connect();
        View->RegisterRoot(Root.get(), true, false, false);
    }
    QAction* Entry(const std::string& Caption)
    {
        QAction* A = FindEntry(View->GetPopupMenu(), Caption);
        EXPECT_NE(A, nullptr) << Caption;
        return A;
    }
    bool Shown(const std::string& Caption) { return Entry(Caption)->isVisible(); }
    bool Enabled(const std::string& Caption) { return Entry(Caption)->isEnabled(); }
    // Answers the next input query with Text.
    void AnswerQuery(const std::string& Text)
    {
        WhenShown<QInputDialog>([Text](QInputDialog* D) {
            D->setTextValue(QString::fromStdString(Text));
            D->accept();
        });
    }
    // Ticks the entries of the next check list and closes it with OK.
    void TickAndAccept(std::vector<int> Rows)
    {
        WhenShown<QDialog>([Rows](QDialog* D) {
            auto* L = D->findChild<QListWidget*>();
            ASSERT_NE(L, nullptr);
            for (int r : Rows)
                L->item(r)->setCheckState(Qt::Checked);
            D->done(1);
        });
    }
};

TEST_F(TreeViewCommands, PopupCaptionsAndStatesByOptionBits)
{
    View->ClickSelect(false, false, A);
    View->UpdatePopup();
    // Default options $6A hide Add Multiple, the plug-ins, the search and the bookmarks.
    EXPECT_TRUE(Shown("&Add"));
    EXPECT_FALSE(Shown("&Add Multiple"));
    EXPECT_FALSE(Shown("&Plugins"));
    EXPECT_FALSE(Shown("Sear&ch"));
    EXPECT_FALSE(Shown("&Bookmarks"));
    EXPECT_TRUE(Shown("E&xport/Import"));
    EXPECT_EQ(MenuItemCaption(Entry("&Delete")), "&Delete A");
    EXPECT_TRUE(Enabled("&Delete"));
    EXPECT_EQ(MenuItemCaption(Entry("E&xport A")), "E&xport A...");
    EXPECT_EQ(MenuItemCaption(Entry("&Copy A")), "&Copy A");
    EXPECT_EQ(MenuItemCaption(Entry("Copy A")), "Copy A including &Subitems");
    EXPECT_FALSE(Enabled("Find Next"));
    // Several kinds: submenus, the Other class under its category path.
    EXPECT_NE(FindEntry(View->GetPopupMenu(), "Add Leaf"), nullptr);
    QAction* More = FindEntry(View->GetPopupMenu(), "More");
    ASSERT_NE(More, nullptr);
    EXPECT_NE(FindEntry(More, "Add Other"), nullptr);

    // One kind: a direct command.
    TKC* Box = static_cast<TKC*>(Root->AddChildOfClass(&TTVBox::ClassInfo));
    View->ClickSelect(false, false, Box);
    View->UpdatePopup();
    QAction* Add = Entry("&Add Leaf");
    EXPECT_EQ(MenuItemSubmenu(Add, false), nullptr);
    Add->trigger();
    EXPECT_EQ(Box->GetCount(), 1);

    // Nothing selected: "<None>" and disabled; bit 19 hides the disabled entries as well.
    View->ClickSelect(false, false, nullptr);
    View->UpdatePopup();
    EXPECT_EQ(MenuItemCaption(Entry("&Delete")), "&Delete <None>");
    EXPECT_FALSE(Enabled("&Delete"));
    EXPECT_TRUE(Shown("&Delete"));
    View->SetMenuOptions(0x6A | 0x80000);
    View->UpdatePopup();
    EXPECT_FALSE(Shown("&Delete"));
    EXPECT_TRUE(Shown("Subitems By &Name")); // never hidden by bit 19
    EXPECT_TRUE(Shown("Structure to Clipboard"));
    EXPECT_FALSE(Entry("Structure to Clipboard")->isEnabled());
    // Bit 12 hides Delete whatever its state.
    View->SetMenuOptions(0x106A);
    View->ClickSelect(false, false, c);
    View->UpdatePopup();
    EXPECT_FALSE(Shown("&Delete"));
}

// The captions as Qt shows them ("&&" as "&", the access-key marks and "..." gone), for every
// entry in the menu tree.
void CollectShown(QObject* Parent, Names& Shown)
{
    for (int32_t i = 0; i < MenuItemCount(Parent); ++i) {
        QAction* A = MenuItemAt(Parent, i);
        Shown.push_back(A->iconText().toStdString());
        if (MenuItemSubmenu(A, false))
            CollectShown(A, Shown);
    }
}

// Names keep their "&" in every caption they go into, and on the quickbar's hints, while the
// captions keep their own access keys.
TEST_F(TreeViewCommands, NamesShowTheirAmpersandsInThePopupAndOnTheQuickbar)
{
    Root->SetName("Rocks & Reefs");
    View->ClearRoots(false);
    View->RegisterRoot(Root.get(), true, false, false);
    A->SetName("Shapes & Text");
    View->SetMenuOptions(0);
    View->ClickSelect(false, false, A);
    View->CopySelection(1);
    View->UpdatePopup();
    Names Shown;
    CollectShown(View->GetPopupMenu(), Shown);
    for (const char* Expected :
         {"Delete Shapes & Text", "Export Shapes & Text", "Import Shapes & Text",
          "Copy Shapes & Text", "Copy Shapes & Text including Subitems",
          "Add Shapes & Text to Search Results", "Shapes & Text Into Shapes & Text",
          "Shapes & Text As Subitems In Shapes & Text (Append)", "Rocks & Reefs"})
        EXPECT_NE(std::find(Shown.begin(), Shown.end(), Expected), Shown.end()) << Expected;
    QAction* Export = Entry("E&xport ");
    ASSERT_NE(Export, nullptr);
    EXPECT_EQ(QKeySequence::mnemonic(Export->text()), QKeySequence(Qt::ALT | Qt::Key_X));
    EXPECT_EQ(QKeySequence::mnemonic(Entry("Shapes")->text()), QKeySequence(Qt::ALT | Qt::Key_I));

    const auto& Hints = View->GetQuickbarHints();
    EXPECT_NE(std::find(Hints.begin(), Hints.end(), "Delete Shapes & Text"), Hints.end());

    // The roots' entries follow a renamed root as the options open.
    Root->SetName("Rocks & Rays");
    emit MenuItemSubmenu(Entry("O&ptions"), false)->aboutToShow();
    EXPECT_EQ(MenuItemAt(Entry("&Show Nodes"), 0)->iconText(), "Rocks & Rays");
}

// A folder of search specifications offers its one kind by the class's own name, and a new
// one is named after it (the name is stored with the item).
TEST_F(TreeViewCommands, SearchSpecificationsAreAddedByTheirClassName)
{
    auto Criteria = NewItem<TKCSearchCriteria>(nullptr, 5, "Search criteria");
    View->ClearRoots(false);
    View->RegisterRoot(Criteria.get(), true, false, false);
    View->ClickSelect(false, false, Criteria.get());
    View->UpdatePopup();
    const auto& Hints = View->GetQuickbarHints();
    ASSERT_FALSE(Hints.empty());
    EXPECT_EQ(Hints.front(), "Add Search specification (+Ctrl to Add Multiple Items)");
    QAction* Add = Entry("&Add Search specification");
    ASSERT_NE(Add, nullptr);
    Add->trigger();
    ASSERT_EQ(Criteria->GetCount(), 1);
    EXPECT_EQ(Criteria->GetItem(0)->GetName(), "New Search specification");
    EXPECT_EQ(RowNames(), Names({"Search criteria", "New Search specification"}));
    View->ClearRoots(false);
}

TEST_F(TreeViewCommands, AddMultipleChecksTheRange)
{
    View->ClickSelect(false, false, A);
    View->ClickSelect(true, false, B);
    MessageCatcher Catcher;
    for (const char* Bad : {"0", "101", "abc"}) {
        AnswerQuery(Bad);
        View->AddMultiple(1);
    }
    EXPECT_EQ(Catcher.Texts(),
              std::vector<std::string>(3, "Add multiple items number out of range"));
    EXPECT_EQ(A->GetCount(), 3);
    AnswerQuery("100");
    View->AddMultiple(1); // leaves, into every selected container
    EXPECT_EQ(A->GetCount(), 103);
    EXPECT_EQ(B->GetCount(), 102);
    // Only the last added child is selected.
    EXPECT_EQ(View->GetSelection().size(), 1u);
    EXPECT_EQ(View->GetFirstSelected(), B->GetItem(101));
}

// A record keeps at most 65,535 children: a full folder takes no more and says so, once, while
// the other selected folders still get theirs.
TEST_F(TreeViewCommands, AFullFolderTakesNoMoreChildren)
{
    A->BeginUpdate();
    while (size_t(A->GetCount()) < MaxBufCount)
        Leaf(A, "x");
    A->EndUpdate();
    const int32_t inB = B->GetCount();
    View->ClickSelect(false, false, A);
    View->ClickSelect(true, false, B);
    MessageCatcher Catcher;
    AnswerQuery("3");
    View->AddMultiple(1);
    EXPECT_EQ(size_t(A->GetCount()), MaxBufCount);
    EXPECT_EQ(B->GetCount(), inB + 3);
    ASSERT_EQ(Catcher.Count(), 1u);
    EXPECT_EQ(Catcher.Texts()[0].rfind("The folder \"" + A->GetName() + "\" is full", 0), 0u);
}

TEST_F(TreeViewCommands, FindNeverWrapsAndOpensOnlyThePath)
{
    auto Second = NewItem<TTVFolder>(nullptr, 2, "Second");
    TTVFolder* Deep = Folder(Second.get(), "Deep");
    TKCItem* zz = Leaf(Deep, "zz");
    View->RegisterRoot(Second.get(), true, false, false);
    Root->SetExpanded(true, false, false);
    View->ClickSelect(false, false, b11);
    EXPECT_EQ(View->Find(true, false, false, "a1"), nullptr); // a1 lies before: no wrap
    EXPECT_EQ(View->Find(true, false, false, "zz"), zz);
    EXPECT_FALSE(Root->IsExpanded()); // every root collapsed first
    EXPECT_TRUE(Deep->IsExpanded());
    EXPECT_EQ(SelectedNames(), Names({"zz"}));
    MessageCatcher Catcher;
    View->FindNextClick();
    EXPECT_EQ(Catcher.Texts(), std::vector<std::string>{"No more matches found"});
    // The prompt edits the last text; a hit rebuilds the quickbar.
    View->ClickSelect(false, false, Root.get());
    AnswerQuery("b1");
    View->FindClick();
    EXPECT_EQ(SelectedNames(), Names({"b1"}));
    EXPECT_EQ(View->GetLastFindText(), "b1");
    View->FindNextClick(); // letter case does not count
    EXPECT_EQ(SelectedNames(), Names({"B1"}));
}

TEST_F(TreeViewCommands, SortAsksYesNoCancel)
{
    a1->SetName("m");
    a2->SetName("z");
    a3->SetName("b");
    View->ClickSelect(false, false, A);
    MessageCatcher Catcher(QMessageBox::Cancel);
    View->SortChildren(0);
    EXPECT_EQ(Kids(A), "m z b");
    Catcher.SetAnswer(QMessageBox::Yes);
    View->SortChildren(0);
    EXPECT_EQ(Kids(A), "b m z");
    Catcher.SetAnswer(QMessageBox::No);
    View->SortChildren(0);
    EXPECT_EQ(Kids(A), "z m b");
    EXPECT_EQ(Catcher.Texts(), std::vector<std::string>(3, "Sort items in ascending order?"));
}

TEST_F(TreeViewCommands, MovesKeepTheSelectionsOrder)
{
    Leaf(Root.get(), "d");
    Leaf(Root.get(), "e"); // Root: A B c d e
    View->ClickSelect(false, false, B);
    View->ClickSelect(true, false, Root->GetItem(3)); // d (another class than B: refused)
    EXPECT_EQ(SelectedNames(), Names({"B"}));
    View->ClickSelect(false, false, c);
    View->ClickSelect(true, false, Root->GetItem(4)); // c and e
    EXPECT_EQ(SelectedNames(), Names({"c", "e"}));
    View->MoveToTop();
    EXPECT_EQ(Kids(Root.get()), "c e A B d");
    View->ClickSelect(false, false, c);
    View->MoveUp(); // at 0 it stays
    EXPECT_EQ(Kids(Root.get()), "c e A B d");
    View->ClickSelect(true, false, Root->GetItem(1));
    View->MoveToBottom();
    EXPECT_EQ(Kids(Root.get()), "A B d c e");
    View->MoveUp();
    EXPECT_EQ(Kids(Root.get()), "A B c e d");
    View->MoveDown();
    EXPECT_EQ(Kids(Root.get()), "A B d c e");
}

TEST_F(TreeViewCommands, DeleteSkipsLockedNestedAndRootItems)
{
    TKCItem* L = Root->AddChildOfClass(&TTVLocked::ClassInfo);
    L->SetName("locked");
    for (TKCItem* I : {static_cast<TKCItem*>(B), b11, L, c})
        I->SetSelected(true, false);
    Host.Confirm = true;
    MessageCatcher Catcher(QMessageBox::No);
    View->DeleteSelected();
    EXPECT_EQ(Kids(Root.get()), "A B c locked");
    Catcher.SetAnswer(QMessageBox::Yes);
    View->DeleteSelected(); // b11 goes with B, freed once
    EXPECT_EQ(Kids(Root.get()), "A locked");
    EXPECT_EQ(Catcher.Texts(),
              std::vector<std::string>(2, "Are you sure you want to delete the selected items?"));
    // A selected root is not the view's to free.
    Root->SetSelected(true, false);
    View->DeleteSelected();
    EXPECT_EQ(View->RootCount(), 1);
}

TEST_F(TreeViewCommands, PropertiesRoundTripThroughTheClipboard)
{
    auto* L1 = static_cast<TTVLeaf*>(a1);
    auto* L2 = static_cast<TTVLeaf*>(a2);
    L1->Note = "first";
    L1->Count = 5;
    L2->Note = "second";
    L2->Count = -1; // the class's undefined value
    View->ClickSelect(false, false, a1);
    View->ClickSelect(true, false, a2);
    // Properties listed: Unique Code, Name, Note, Count, Flag; tick Note and Count.
    TickAndAccept({2, 3});
    View->PropertiesToClipboard();
    const std::string Text = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(Text, "first\t5.00\t\r\nsecond\t\"\"\t\r\n");

    View->ClickSelect(false, false, b1);
    View->ClickSelect(true, false, b11);
    static_cast<TTVLeaf*>(b11)->Count = 9;
    TickAndAccept({2, 3});
    View->PropertiesFromClipboard();
    EXPECT_EQ(static_cast<TTVLeaf*>(b1)->Note, "first");
    EXPECT_EQ(static_cast<TTVLeaf*>(b1)->Count, 5);
    EXPECT_EQ(static_cast<TTVLeaf*>(b11)->Note, "second");
    EXPECT_EQ(static_cast<TTVLeaf*>(b11)->Count, 9); // "" is no number: skipped

    // Three selected, two lines: refused with a message.
    View->ClickSelect(true, false, c);
    MessageCatcher Catcher;
    View->PropertiesFromClipboard();
    EXPECT_EQ(Catcher.Texts(),
              std::vector<std::string>{"Selected object count does not match Clipboard text."});
}

TEST_F(TreeViewCommands, APasteADataFileCouldNotKeepChangesNothing)
{
    auto* L1 = static_cast<TTVLeaf*>(a1);
    auto* L2 = static_cast<TTVLeaf*>(a2);
    L1->Note = "first";
    L2->Note = "second";
    // 66,000 bytes with no Windows-1252 form: no data file can hold it.
    std::string huge;
    for (int i = 0; i < 22000; ++i)
        huge += "\xE4\xB8\xAD";
    QGuiApplication::clipboard()->setText(QString::fromStdString("kept\t3\t\r\n" + huge + "\t4\t\r\n"));
    View->ClickSelect(false, false, a1);
    View->ClickSelect(true, false, a2);
    TickAndAccept({2, 3});
    MessageCatcher Catcher;
    View->PropertiesFromClipboard();
    // The first line was sound, but the paste is one change: nothing of it is made.
    EXPECT_EQ(L1->Note, "first");
    EXPECT_EQ(L2->Note, "second");
    EXPECT_EQ(Catcher.Texts(), std::vector<std::string>{
                                   "The text of \"Note\" is too long to be saved (66000 bytes; a "
                                   "text can hold at most 65535). Nothing was changed."});
}

TEST_F(TreeViewCommands, PasteCheckListGreysWhatCannotBePasted)
{
    TKCheckListDlg* D = View->SelectPropertiesDialog("Select Properties To Paste",
                                                     &TTVLeaf::ClassInfo, true);
    ASSERT_EQ(D->GetCount(), 5);
    // The unique code is read-only; the others can be pasted.
    EXPECT_TRUE(D->GetGreyed(0) || !D->GetGreyed(1));
    EXPECT_FALSE(D->GetGreyed(2));
    D = View->SelectPropertiesDialog("Select Properties To Copy", &TTVLeaf::ClassInfo, false);
    for (int i = 0; i < D->GetCount(); ++i)
        EXPECT_FALSE(D->GetGreyed(i));
}

} // namespace

namespace {

// A trip with a day field (whole days; -1 is none), in a folder of its own.
class TTVTrip : public TKCItem {
    KC_ITEM_CLASS(TTVTrip)
    enum : int32_t { piDay = TKCItem::PropEnd, PropEnd };
    using TKCItem::TKCItem;
    long double GetNumber(int32_t Index) override
    {
        return Index == piDay ? Day : TKCItem::GetNumber(Index);
    }
    void SetNumber(int32_t Index, long double Value) override
    {
        if (Index == piDay)
            Day = double(Value);
        else
            TKCItem::SetNumber(Index, Value);
    }
    double Day = -1;
};
class TTVTrips : public TKC {
    KC_ITEM_CLASS(TTVTrips)
    using TKC::TKC;
};
constexpr TKCPropInfo TripProps[] = {{"DY", "Start date", ptNumber, psDate, 0}};
constexpr const TKCClassInfo* TripsChildren[] = {&TTVTrip::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TTVTrip, TKCItem,
                     {.ClassCode = 3108,
                      .DisplayName = "Trip",
                      .NullSupported = true,
                      .NullValue = -1,
                      .Props = TripProps});
KC_DEFINE_ITEM_CLASS(TTVTrips, TKC,
                     {.ClassCode = 3109, .DisplayName = "Trips", .ChildClasses = TripsChildren});

namespace {

// A day field takes a day as it is shown and copied; a time of day after it is not kept, and
// the paste says so, naming it, as the editor does when the day is typed.
TEST_F(TreeViewCommands, APastedDayKeepsTheDayAndSaysWhichTimeOfDayIsNotKept)
{
    auto Trips = NewItem<TTVTrips>(nullptr, 50, "Trips");
    auto* First = static_cast<TTVTrip*>(Trips->AddChildOfClass(&TTVTrip::ClassInfo));
    auto* Second = static_cast<TTVTrip*>(Trips->AddChildOfClass(&TTVTrip::ClassInfo));
    First->SetName("first");
    Second->SetName("second");
    View->RegisterRoot(Trips.get(), true, false, false);
    const double March6 = EncodeDate(2027, 3, 6), May1 = EncodeDate(2026, 5, 1);
    const struct {
        std::string Clipboard;
        double First, Second;
        std::vector<std::string> Told;
    } Cases[] = {
        {"6/03/2027 06:15\t\r\n1/05/2026\t\r\n",
         March6,
         May1,
         {"\"Start date\" keeps the day 6/03/2027; the time of day 06:15 is not kept."}},
        {"6/03/2027 06:15\t\r\n6/03/2027 7:30 PM\t\r\n",
         March6,
         March6,
         {"\"Start date\" keeps the day 6/03/2027; the time of day 06:15 is not kept.\n"
          "\"Start date\" keeps the day 6/03/2027; the time of day 7:30 PM is not kept."}},
        {"6/03/2027\t\r\n3/2026\t\r\n", March6, EncodeDate(2026, 3, 1), {}},
        {"46452\t\r\n\"\"\t\r\n", 46452, 9, {}}, // a number as before; no value skipped
        {"31/02/2027\t\r\nabc\t\r\n", 9, 9, {}}, // no day: skipped
    };
    View->ClickSelect(false, false, First);
    View->ClickSelect(true, false, Second);
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Clipboard);
        First->Day = Second->Day = 9;
        QGuiApplication::clipboard()->setText(QString::fromStdString(C.Clipboard));
        TickAndAccept({2}); // Unique Code, Name, Start date
        MessageCatcher Catcher;
        View->PropertiesFromClipboard();
        EXPECT_EQ(First->Day, C.First) << DateToStr(First->Day) << " " << TimeToStr(First->Day);
        EXPECT_EQ(Second->Day, C.Second) << DateToStr(Second->Day) << " " << TimeToStr(Second->Day);
        EXPECT_EQ(Catcher.Texts(), C.Told);
    }
    View->UnregisterRoot(Trips.get());
}

// A line pasted into items of other classes reaches only the properties they share.
TEST(PropertyLines, PasteGivesFieldsOnlyWhereTagAndTypeMatch)
{
    auto First = NewItem<TTVLeaf>(nullptr, 1, "f");
    auto Other = NewItem<TTVOther>(nullptr, 2, "o");
    auto Plain = NewItem<TTVLocked>(nullptr, 3, "p");
    const std::vector<int32_t> Props = {TTVLeaf::piNote, TTVLeaf::piCount, TTVLeaf::piFlag};
    struct Case {
        const char* Line;
        std::string Note;
        double Count;
        bool Flag;
    } Cases[] = {
        {"n\t7\tyes", "n", 7, true}, {"m\tx\tF", "m", 7, false},  {"k", "k", 7, false},
        {"\t 2.5 \tt", "", 2.5, true}, {"q\t1e400\tT", "q", 2.5, true},
    };
    for (const Case& C : Cases) {
        PastePropertyLine(First.get(), First.get(), Props, C.Line);
        EXPECT_EQ(First->Note, C.Note) << C.Line;
        EXPECT_EQ(First->Count, C.Count) << C.Line;
        EXPECT_EQ(First->Flag, C.Flag) << C.Line;
    }
    // Other: index 2 is its Note (same tag and type), index 3 its Code (another tag).
    Other->Code = 4;
    PastePropertyLine(Other.get(), First.get(), Props, "shared\t8\tT");
    EXPECT_EQ(Other->Note, "shared");
    EXPECT_EQ(Other->Code, 4);
    // A class without those indexes takes nothing and does not throw.
    EXPECT_NO_THROW(PastePropertyLine(Plain.get(), First.get(), Props, "a\t1\tT"));
    EXPECT_EQ(SplitPropertyLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitPropertyLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
}

TEST_F(TreeViewCommands, StructureToClipboardAndCopyPaste)
{
    View->ClickSelect(false, false, B);
    View->StructureToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "B\r\n\tb1\r\n\tB1\r\n\t\tb11\r\n");
    View->CopySelection(2);
    View->ClickSelect(false, false, A);
    View->PasteIntoSelection(1);
    EXPECT_EQ(Kids(A), "a1 a2 a3 B");
    EXPECT_EQ(Kids(A->GetItem(3)->AsContainer()), "b1 B1");
}

} // namespace

namespace {

// Answers the file dialogs with a fixed name, or cancels.
class TAnswerDialogs : public IKFileDialogs {
public:
    std::string Answer;
    std::string LastTitle;
    bool OpenFileName(const TKFileDialogParams& P, std::string& FileName) override
    {
        return Give(P, FileName);
    }
    bool SaveFileName(const TKFileDialogParams& P, std::string& FileName) override
    {
        return Give(P, FileName);
    }

private:
    bool Give(const TKFileDialogParams& P, std::string& FileName)
    {
        LastTitle = P.Title;
        if (Answer.empty())
            return false;
        FileName = Answer;
        return true;
    }
};

TEST_F(TreeViewCommands, ExportAndImportReportFailuresButNotCancels)
{
    TempDir Dir;
    TAnswerDialogs Dialogs;
    SetFileDialogs(&Dialogs);
    MessageCatcher Catcher;
    View->ClickSelect(false, false, B);
    View->ExportSelected(); // cancelled: nothing shown
    EXPECT_EQ(Dialogs.LastTitle, "Save B As");
    EXPECT_EQ(Catcher.Count(), 0u);
    Dialogs.Answer = Dir.File("b.dat");
    View->ExportSelected();
    EXPECT_EQ(Catcher.Count(), 0u);
    EXPECT_TRUE(std::filesystem::exists(Dir.File("b.dat")));
    // Reading a file that is not an object file fails, and says so.
    { std::ofstream(Dir.File("junk.dat")) << "not an object file"; }
    Dialogs.Answer = Dir.File("junk.dat");
    View->ImportSelected();
    EXPECT_EQ(Dialogs.LastTitle, "Load B From");
    EXPECT_EQ(Catcher.Count(), 1u);
    EXPECT_EQ(Kids(B), "b1 B1");
    SetFileDialogs(nullptr);
}

} // namespace

namespace {

using namespace std::string_literals;

// The captions of a menu level.
Names Captions(QObject* Parent)
{
    Names N;
    for (int32_t i = 0; Parent && i < MenuItemCount(Parent); ++i)
        N.push_back(MenuItemCaption(MenuItemAt(Parent, i)));
    return N;
}

// A tool of a plug-in is offered for the selected item's class and for the classes derived
// from it; one without a class everywhere in the popup, but not on the quickbar.
TEST_F(TreeViewCommands, PluginToolsFollowTheSelectedClassDownwards)
{
    static const KSPluginVtbl Vtbl = {
        KS_IID_PLUGIN, nullptr, nullptr,
        [](KSPlugin*, char* Buf, int32_t Size) {
            std::snprintf(Buf, size_t(Size), "Helper");
            return int32_t(6);
        },
        nullptr, nullptr};
    KSPlugin Plugin{&Vtbl, nullptr};
    struct Releaser {
        ~Releaser() { TkcPluginManager::ReleaseInstance(); }
    } releaser;
    TkcPluginManager* PM = TkcPluginManager::Instance();
    const std::pair<std::string, TKCItemClass> Tools[] = {
        {"Any", nullptr},
        {"Containers", &TKC::ClassInfo},
        {"Folders", &TTVFolder::ClassInfo},
        {"Items", &TKCItem::ClassInfo},
        {"Leaves", &TTVLeaf::ClassInfo},
    };
    for (int32_t i = 0; i < int32_t(std::size(Tools)); ++i) {
        PM->RegisterTool(&Plugin, nullptr, i, Tools[i].first, Tools[i].first + " hint", 0, "");
        PM->GetTool(i)->ItemClass = Tools[i].second;
    }
    auto Bare = NewItem<TKC>(nullptr, 7, "Bare");
    View->RegisterRoot(Bare.get(), true, false, false);
    View->SetMenuOptions(0x6A & ~0x8u);
    View->SetQuickbarOptions(0x206A & ~0x8u);

    struct {
        TKCItem* Selected;
        Names Offered;
    } const Cases[] = {
        {Bare.get(), {"Any", "Containers", "Folders"}},
        {a1, {"Any", "Leaves"}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Selected->GetName());
        View->ClickSelect(false, false, C.Selected);
        View->UpdatePopup();
        ASSERT_TRUE(Shown("&Plugins"));
        QAction* Group = FindEntry(Entry("&Plugins"), "Helper");
        ASSERT_NE(Group, nullptr);
        EXPECT_EQ(Captions(Group), C.Offered);
        Names OnBar;
        for (const std::string& H : View->GetQuickbarHints())
            if (H.size() > 5 && H.compare(H.size() - 5, 5, " hint") == 0)
                OnBar.push_back(H.substr(0, H.size() - 5));
        Names WithClass(C.Offered.begin() + 1, C.Offered.end());
        EXPECT_EQ(OnBar, WithClass);
    }
    View->ClearRoots(false);
}

// The item application's control as a bookmark needs it: the tree's root is its one document.
class TBookmarkControl : public TKCExtAppControl {
public:
    TKCFileDatabaseManagerClass GetFileDatabaseManagerClass() override { return nullptr; }
    TKCFileIOManagerClass GetFileIOManagerClass() override { return nullptr; }
    TKCItem* FindItemByResolveString(const std::string& Text) override
    {
        return ResolveInDocuments(Roots, Text);
    }
    std::vector<TKCItem*> Roots;
};

// Going to a bookmark asks the control to locate it, so a target freed and read back under
// its code is still found, and its folders open.
TEST_F(TreeViewCommands, GoToBookmarkFindsTheTargetReadBack)
{
    TempRegistry Registry;
    struct Releaser {
        ~Releaser() { TKAppControl::ReleaseInstance(); }
    } releaser;
    auto* C = dynamic_cast<TBookmarkControl*>(TKAppControl::AccessInstanceOf<TBookmarkControl>(1));
    ASSERT_NE(C, nullptr);
    C->Roots = {Root.get()};
    auto Marks = NewItem<TKCBookmarkGroup>(nullptr, 900, "Bookmarks");
    C->BookmarksRoot = Marks.get();

    View->ClickSelect(false, false, b11);
    View->AddToBookmarkGroupClick(Marks->GetUniqueCode());
    ASSERT_EQ(Marks->GetCount(), 1);
    const int32_t Mark = Marks->GetItem(0)->GetUniqueCode();

    const int32_t Code = b11->GetUniqueCode();
    delete b11;
    B->SetExpanded(false, false, false);
    B1->SetExpanded(false, false, false);
    TKCItem* Again = Leaf(B1, "b11 read back");
    Again->SetNumber(TKCItem::piUniqueCode, Code);
    View->ClickSelect(false, false, nullptr);
    Changes.clear();

    View->GoToBookmark(Mark);
    EXPECT_EQ(SelectedNames(), Names({"b11 read back"}));
    EXPECT_EQ(RowNames(), Names({"Root", "A", "B", "b1", "B1", "b11 read back", "c"}));
    EXPECT_FALSE(Changes.empty());
    C->BookmarksRoot = nullptr;
}

// "Evaluate Search" on results shown in the tree walks from the items they stand for: the
// walk clears the list, which frees the selected results, before it starts.
TEST_F(TreeViewCommands, EvaluatingSelectedResultsWalksFromTheirTargets)
{
    for (TKCItem* L : {a1, a3, b1, b11, c})
        L->SetText(TTVLeaf::piNote, "x");
    TKCSearchManager* M = TKCSearchManager::Instance();
    auto* NotedSearch = static_cast<TKCSearchCriteriaSpec*>(
        M->GetCriteria()->AddChildOfClass(&TKCSearchCriteriaSpec::ClassInfo));
    NotedSearch->SetName("Noted leaves");
    NotedSearch->SetResultTarget(&TTVLeaf::ClassInfo);
    auto* Target = static_cast<TKCSearchCriteriaTarget*>(
        NotedSearch->AddChildOfClass(&TKCSearchCriteriaTarget::ClassInfo));
    Target->SetTargetClass(&TTVLeaf::ClassInfo);
    auto* Noted = static_cast<TKCSearchCriteriaStringItem*>(
        Target->AddChildOfClass(&TKCSearchCriteriaStringItem::ClassInfo));
    Noted->SetTargetProperty("NO");
    Noted->SetValue("x");

    TKCSearchResults* List = M->GetResults();
    View->RegisterRoot(List, true, false, false);
    View->SetMenuOptions(0x4A); // the search entries shown
    // The items the results stand for.
    auto Hits = [List] {
        Names Found;
        for (int32_t I = 0; I < List->GetCount(); ++I)
            Found.push_back(
                static_cast<TKCSearchResult*>(List->GetResult(I))->GetTarget()->GetName());
        return Found;
    };
    // Selects the results of Items and evaluates the search on them from the popup menu.
    auto EvaluateOnResultsOf = [&](const TKCItemList& Items) {
        List->ClearResults();
        AddToSearchResults(Items);
        View->ClickSelect(false, false, nullptr);
        for (int32_t I = 0; I < List->GetCount(); ++I)
            View->ClickSelect(I > 0, false, List->GetResult(I));
        ASSERT_EQ(View->GetSelection().size(), Items.size());
        View->UpdatePopup();
        QAction* Run = Entry("Noted leaves");
        ASSERT_NE(Run, nullptr);
        Run->trigger();
    };

    struct TCase {
        const char* What;
        TKCItemList Results;
        Names Hits;
    };
    const TCase Cases[] = {
        {"a result for a folder", {A}, {"a1", "a3"}},
        {"two results: both walked, the second although the first walk freed it", {B, A},
         {"b1", "b11", "a1", "a3"}},
        {"a result for a leaf that is found", {c}, {"c"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        EvaluateOnResultsOf(C.Results);
        EXPECT_EQ(Hits(), C.Hits);
        // The same walk run straight from the targets finds the same items.
        M->Evaluate(NotedSearch, C.Results.front(), false);
        for (size_t I = 1; I < C.Results.size(); ++I)
            M->Evaluate(NotedSearch, C.Results[I], true);
        EXPECT_EQ(Hits(), C.Hits);
    }
    EvaluateOnResultsOf({A});
    EXPECT_EQ(RowNames(),
              Names({"Root", "Search results (2 items)", "Root:A:a1", "Root:A:a3"}));

    // A result whose folder was freed and read back walks from the folder read back.
    List->ClearResults();
    AddToSearchResults({B1});
    const int32_t Code = B1->GetUniqueCode();
    delete B1;
    TTVFolder* Again = Folder(B, "B1 read back");
    Again->SetNumber(TKCItem::piUniqueCode, Code);
    TKCItem* Kept = Leaf(Again, "kept");
    Kept->SetText(TTVLeaf::piNote, "x");
    View->ClickSelect(false, false, List->GetResult(0));
    View->UpdatePopup();
    Entry("Noted leaves")->trigger();
    EXPECT_EQ(Hits(), Names({"kept"}));
}

// "Apply Color Scheme" of a data view asks through its dialog even when no property editor was
// ever made.
TEST_F(TreeViewCommands, ApplyColorSchemeShowsItsDialogWithoutAnEditor)
{
    ViewColorSchemeChooser = nullptr; // as at the program's start
    auto Views = NewItem<TTestViewSet>(nullptr, 900, "Views");
    auto* List = static_cast<TKCEViews*>(Views->AddChildByIndex(0));
    List->SetTargetClass(&TTVLeaf::ClassInfo);
    auto* V = static_cast<TKCEView*>(List->AddChildByIndex(0));
    auto* Tree = new TKCTreeView(Top.get());
    Tree->SetBounds(0, 0, 300, 200);
    Tree->ConnectAppControl(Host);
    Tree->RegisterRoot(Views.get(), true, false, false);
    Tree->SelectItem(V, false, false);
    Tree->UpdatePopup();
    QAction* Tool = FindEntry(Tree->GetPopupMenu(), "Apply Color Scheme");
    ASSERT_NE(Tool, nullptr);

    bool Asked = false;
    WhenShown<QDialog>([&Asked](QDialog* D) {
        auto* F = dynamic_cast<TKCEViewColorSchemeForm*>(D);
        Asked = F != nullptr;
        if (!F)
            return D->reject();
        F->ApplyToColorOnlyCB->setChecked(false);
        F->SetSwatchColor(F->Color1Shape, RGB(1, 2, 3));
        F->OKBtn->click();
    });
    Tool->trigger();
    EXPECT_TRUE(Asked);
    int32_t Size = 0;
    const uint8_t* Blob = V->GetData(Size);
    ASSERT_GT(ViewEntryCount(size_t(Size)), 0u);
    for (size_t i = 0; i < ViewEntryCount(size_t(Size)); ++i)
        EXPECT_EQ(GetViewEntryColor(ViewEntry(Blob, i)), RGB(1, 2, 3)) << i;
    Tree->ClearRoots(false);
    delete Tree;
}

} // namespace
