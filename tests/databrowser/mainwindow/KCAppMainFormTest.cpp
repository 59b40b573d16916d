/*
 * Runs a small item application inside the real main form and checks it from outside: selections
 * passing from tree views to the editor, settings kept in the registry, the data dictionary menu,
 * action images, custom toolbars and destruction. TDictForm names TDictControl as its application
 * control, which names TDictProvider as the manager that owns the items, and the form then
 * registers the provider's roots in its two views. A TFormSetup has to be filled in before the
 * form is made, because the form answers the framework's questions from it. Hooks and Log record
 * calls in order, so the tests can compare whole sequences.
 */
#include "databrowser/mainwindow/KCAppMainForm.h"

#include "TreeViewTestItems.h"
#include "appframework/control/KActionControler.h"
#include "appframework/control/KCAbsManager.h"
#include "appframework/control/KCAppControl.h"
#include "appframework/mainwindow/KCToolbars.h"
#include "appframework/dialogs/KMemoDlg.h"
#include "appframework/control/KProcessGate.h"
#include "databrowser/mainwindow/KCCustomizeToolbarDialog.h"
#include "databrowser/editor/KCEditor.h"
#include "databrowser/treeview/KCTreeView.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/CoolBar.h"
#include "platform/core/QtText.h"
#include "platform/system/Registry.h"
#include "platform/widgets/ToolButton.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/TempRegistry.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using TLog = std::vector<std::string>;

// The data of the test application: "Data" with two leaves around another class, and "More".
class TDictProvider : public TKCAbsManager {
public:
    TDictProvider()
    {
        // The order of the children matters: o, of another class, stands between the leaves a and
        // b, so that a step by class and a step by position end on different items.
        Data = NewItem<TTVFolder>(nullptr, 1, "Data");
        for (auto [cls, name] : {std::pair{&TTVLeaf::ClassInfo, "a"},
                                 {&TTVOther::ClassInfo, "o"},
                                 {&TTVLeaf::ClassInfo, "b"}})
            Data->AddChildOfClass(cls)->SetName(name);
        More = NewItem<TTVFolder>(nullptr, 2, "More");
        More->AddChildOfClass(&TTVLeaf::ClassInfo)->SetName("m1");
    }
    // An index other than 0 gives More, so callers must stay below GetRootCount. The provider
    // keeps ownership of both roots.
    TKCItem* GetRoot(int32_t Index) override { return Index == 0 ? Data.get() : More.get(); }
    int32_t GetRootCount() override { return 2; }
    void MainFormShown() override { ++Shown; }
    // Searches only the direct children of Data and gives the first match, or null when there is
    // none; items under More are not found here.
    TKCItem* Child(const std::string& Name) const
    {
        for (int32_t i = 0; i < Data->GetCount(); ++i)
            if (Data->GetItem(i)->GetName() == Name)
                return Data->GetItem(i);
        return nullptr;
    }

    std::unique_ptr<TTVFolder> Data, More;
    int Shown = 0;
};

// An item application with the integrity checker, no files and a known number of the
// framework's action images.
class TDictControl : public TKCAppControl {
public:
    static constexpr int32_t BaseImages = 7;
    // The name is part of DefaultsKey and of the report titles the tests expect, and the version
    // "1.0" appears in that key as "1.00". A change here must be carried over to both.
    void GetAppInfo(TKAppInfo& Info) override
    {
        TKCAppControl::GetAppInfo(Info);
        Info.Name = "Dict Test";
        Info.Version = "1.0";
    }
    TKAppFeatures GetFeatures() override { return afIntegrityChecker; }
    TKCAbsManagerClass GetManagerClass() override
    {
        return &KAccessInstance<TKCAbsManager, TDictProvider>;
    }
    TKCFileDatabaseManagerClass GetFileDatabaseManagerClass() override { return nullptr; }
    TKCFileIOManagerClass GetFileIOManagerClass() override { return nullptr; }
    void Idle() override { ++IdleCount; }
    int IdleCount = 0;

protected:
    // The framework's image count is told to the control after its own creation.
    // ActionImagesMovePastTheFrameworkImages relies on it: with 7 images, an action's index 2
    // becomes 9.
    void Create() override
    {
        TKCAppControl::Create();
        SetBaseActionImageCount(BaseImages);
    }
};

// Says when it is disconnected, how many roots it kept and whether the control still ran.
class TLoggingTreeView : public TKCTreeView {
public:
    TLoggingTreeView(QWidget* Owner, const char* Name, std::shared_ptr<TLog> ALog)
        : TKCTreeView(Owner), Log(std::move(ALog))
    {
        // The name labels the log lines and is also the prefix of the view's stored values, as in
        // "DataTV Color Type", so each view needs a different one.
        setObjectName(Name);
    }
    void DisconnectAppControl() override
    {
        // The base disconnects first, so the count logged next is of the roots still held
        // afterwards, which is 0 when the view has let go of its data.
        TKCTreeView::DisconnectAppControl();
        Log->push_back(FromQString(objectName()) + " roots " + std::to_string(RootCount()) +
                       (TKAppControl::AccessInstance(0) ? ", control running" : ", control gone"));
    }
    // Shared with the form and, in some tests, with a local copy, so that the entries written
    // during destruction can still be read once form and views are gone.
    std::shared_ptr<TLog> Log;
};

struct TFormSetup {
    // A bit mask: 7 sets the three lowest bits, while 6 clears the lowest, which leaves the window
    // without a main menu and without the data dictionary menu.
    TKAppMainComponents Components = 7;
    TKAppMainOptions AddedOptions = 0;
    bool WithEditor = true;
    // These two are the answers of the toolbar hooks. A false answer also means that the hook adds
    // no tool bar.
    bool LoadAnswers = false;
    bool DefaultAnswers = false;
};

// Two tree views (OtherTV with a handler of its own) and an editor, as an item application
// lays them out.
class TDictForm : public TKCAppMainForm {
public:
    // Only lays out widgets. The data is not touched here, since it is reached through the
    // application control; the roots are registered in AfterConstruction. Log already exists at
    // this point because its member initialiser runs before this body, so the views can share it.
    explicit TDictForm(TFormSetup ASetup) : Setup(ASetup)
    {
        resize(600, 400);
        auto* central = new QWidget(this);
        auto* layout = new QHBoxLayout(central);
        DataTV = new TLoggingTreeView(central, "DataTV", Log);
        OtherTV = new TLoggingTreeView(central, "OtherTV", Log);
        // Set before the views are connected, so the window finds a handler already there;
        // selections in this view are then counted here and do not feed the editor.
        OtherTV->OnSelectedChange = [this](QObject*) { ++OtherChanges; };
        for (TKCTreeView* view : {DataTV, OtherTV}) {
            // The fixed width gives the pixel positions in RowPoint and BackgroundPair a known
            // place, and leaves the editor whatever remains of the window: at most 600 - 2 * 140 =
            // 320 at the initial size.
            view->setFixedWidth(140);
            layout->addWidget(view);
        }
        if (Setup.WithEditor) {
            Editor = new TKCEditor(central);
            layout->addWidget(Editor, 1);
        }
        setCentralWidget(central);
    }
    void AfterConstruction() override
    {
        // The base goes first because Provider() below goes through the application control, which
        // must exist by then.
        TKCAppMainForm::AfterConstruction();
        DataTV->RegisterRoot(Provider()->Data.get(), true, false, false);
        OtherTV->RegisterRoot(Provider()->More.get(), true, false, false);
        // The roots are opened so that their children have rows of their own; RowPoint needs those
        // rows to aim a click at a, b or m1.
        for (TKCTreeView* view : {DataTV, OtherTV})
            view->SetItemExpanded(view->GetRoot(0)->Item, true, false, false);
    }
    // The result of the factory belongs to whoever holds the unique_ptr. Control() casts without a
    // check and is right only as long as this makes a TDictControl.
    TKAppControlFactory GetAppControlClass() override
    {
        return [] {
            return std::unique_ptr<TKAppControlHooks>(
                TKAppControl::AccessInstanceOf<TDictControl>(1));
        };
    }
    TKAppMainComponents GetFormComponents() override { return Setup.Components; }
    // With "&Customize Toolbar...".
    TKAppMainMenuItems GetMenuItems() override { return TKCAppMainForm::GetMenuItems() | 8; }
    TKAppMainOptions GetFormOptions() override
    {
        return TKCAppMainForm::GetFormOptions() | Setup.AddedOptions;
    }
    TKCEditor* GetEditor() override { return Editor; }
    TActionList* GetActionList() override { return &Actions; }
    double GetSplashTime() override { return 0.01; }
    void RegisterStandardActions() override
    {
        // The command added after the standard ones is the one AddBar puts on its tool bar by the
        // name "TESTCMD"; its caption is what the toolbar test reads from the button.
        TKCAppMainForm::RegisterStandardActions();
        Control()->GetActionControler()->AddNewAction(QKeySequence(), "TESTCMD", "", "", "Test", -1,
                                                      0, true, "&Test Command", {}, {});
    }
    bool LoadCustomToolbars(TKCTContainers* Containers) override
    {
        // Recorded before the answer is worked out, so a hook that answers false still shows in
        // Hooks. The && keeps AddBar from running in that case.
        Hooks.push_back("load");
        return Setup.LoadAnswers && AddBar(Containers, "Loaded");
    }
    bool CreateDefaultToolbars(TKCTContainers* Containers) override
    {
        // Asked only when the load hook has answered false, as the cases in
        // CustomToolbarsComeFromTheLoadHookFirst show.
        Hooks.push_back("default");
        return Setup.DefaultAnswers && AddBar(Containers, "Default");
    }
    void CustomToolbarsChanged(TKCTContainers*) override { Hooks.push_back("changed"); }
    void TreeViewSelectionChanged(QObject* Sender) override
    {
        // A sender other than DataTV is written as "selection ?", which matches none of the
        // expected sequences and so makes the comparison fail.
        Hooks.push_back(Sender == DataTV ? "selection DataTV" : "selection ?");
    }

    TDictControl* Control() { return static_cast<TDictControl*>(AppControl()); }
    // The unchecked cast holds because GetManagerClass of TDictControl names TDictProvider.
    TDictProvider* Provider()
    {
        return static_cast<TDictProvider*>(Control()->GetDataRootProvider());
    }
    // The centre of Item's row in its tree view.
    static QPoint RowPoint(TKCTreeView* View, TKCItem* Item)
    {
        // The 9 pixels are counted from the top of the row and are not derived from RowHeight, so
        // rows must be higher than that for the click to land in the right one. The 60 lies well
        // inside the view's width of 140.
        return QPoint(60, View->TopMargin + View->RowOf(Item) * View->RowHeight + 9);
    }

    TFormSetup Setup;
    std::shared_ptr<TLog> Log = std::make_shared<TLog>();
    TLoggingTreeView* DataTV = nullptr;
    TLoggingTreeView* OtherTV = nullptr;
    TKCEditor* Editor = nullptr;
    TActionList Actions;
    int OtherChanges = 0;
    TLog Hooks;

private:
    static bool AddBar(TKCTContainers* Containers, const std::string& Name)
    {
        TKCTContainer* bar = Containers->AddToolbar();
        bar->SetName(Name);
        bar->SetShowCaptions(true);
        // True only when a button was really made, so the hook's answer also tells whether
        // "TESTCMD" could be placed.
        return bar->AddButton("TESTCMD") != nullptr;
    }
};

const char* const DefaultsKey = "\\Software\\Korvel Software\\Dict Test\\1.00\\Defaults\\";

class KCAppMainFormTest : public BrowserTest {
protected:
    void TearDown() override
    {
        // The form is destroyed before the base class tears down, also when a failed ASSERT ended
        // the test before its Close.
        Form.reset();
        BrowserTest::TearDown();
    }
    // Made, shown and through the posted start.
    TDictForm* Start(TFormSetup Setup = {})
    {
        // The new form is made before reset drops an old one, so a test that starts more than once
        // has to call Close in between, or two forms would exist at the same time.
        Form.reset(KCreateMainForm<TDictForm>(Setup));
        Form->show();
        // EXPECT is used instead of ASSERT because this function returns a value, and a fatal
        // assertion needs a void function.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        // Waiting runs the event loop, which lets the posted start do its work until the gate is
        // no longer busy; the extra processEvents then delivers what that work left in the queue.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !TKProcessGate::Instance()->GetBusy(); }));
        QCoreApplication::processEvents();
        return Form.get();
    }
    void Close()
    {
        // Closing comes first, as when a user leaves, and destruction follows. The pointer that
        // Start returned is dangling afterwards, so anything needed later must be copied before.
        Form->close();
        Form.reset();
    }
    static void Write(const std::function<void(TRegistry&)>& Values)
    {
        TRegistry reg;
        // When the key does not open, the assertion leaves this function and Values is never
        // called.
        ASSERT_TRUE(reg.OpenKey(DefaultsKey, true));
        Values(reg);
    }
    // The editor's row of property Index; 0 when none.
    static int32_t EditorRow(TKCEditor* Editor, int32_t Index)
    {
        TKCEDisplayInfo& info = Editor->GetDisplayInfo();
        // Editor lines are counted from 1 up to and including GetLineCount, which leaves 0 free to
        // mean that no line shows the property.
        for (int32_t row = 1; row <= info.GetLineCount(); ++row)
            if (info.GetLine(row)->PropIndex == Index)
                return row;
        return 0;
    }
    // Two pixels side by side in an empty part of the view, as painted.
    static std::pair<QRgb, QRgb> BackgroundPair(TKCTreeView* View)
    {
        const QImage image = View->grab().toImage();
        // With a width of 140 this reads x = 110 and 111. On a solid background the two pixels are
        // equal, on a checker they differ; rows must not reach this corner.
        const QPoint p(View->width() - 30, View->height() - 30);
        return {image.pixel(p), image.pixel(p + QPoint(1, 0))};
    }

    // Declared before Form, so that it is destroyed after it.
    TempRegistry Registry;
    std::unique_ptr<TDictForm> Form;
};

TEST_F(KCAppMainFormTest, TreeViewsFeedTheEditorWhichMovesTheirSelection)
{
    TDictForm* form = Start();
    TDictProvider* data = form->Provider();
    TKCItem* a = data->Child("a");
    TKCItem* o = data->Child("o");
    TKCItem* b = data->Child("b");
    EXPECT_EQ(form->Control()->Editor, form->Editor);
    EXPECT_EQ(data->Shown, 1);
    EXPECT_TRUE(form->DataTV->IsConnected());
    EXPECT_TRUE(form->OtherTV->IsConnected());

    QTest::mouseClick(form->DataTV, Qt::LeftButton, Qt::NoModifier,
                      form->RowPoint(form->DataTV, a));
    ASSERT_EQ(form->Editor->GetFirstItem(), a);
    EXPECT_EQ(form->Editor->GetActiveTreeView(), form->DataTV);
    // Exactly one entry also proves that registering and expanding the roots during the start
    // reported no selection.
    EXPECT_EQ(form->Hooks, TLog({"selection DataTV"}));

    // A note typed but not entered is stored before the editor takes the next selection.
    form->Editor->SelectRow(true, true, EditorRow(form->Editor, TTVLeaf::piNote));
    // The text is set without a key press, so only the following change of selection can bring it
    // into the item.
    form->Editor->EditBox->setText("caught at dawn");
    QTest::mouseClick(form->DataTV, Qt::LeftButton, Qt::NoModifier,
                      form->RowPoint(form->DataTV, b));
    EXPECT_EQ(static_cast<TTVLeaf*>(a)->Note, "caught at dawn");
    EXPECT_EQ(form->Editor->GetFirstItem(), b);

    // The view with a handler of its own keeps it and leaves the editor alone.
    QTest::mouseClick(form->OtherTV, Qt::LeftButton, Qt::NoModifier,
                      form->RowPoint(form->OtherTV, data->More->GetItem(0)));
    EXPECT_EQ(form->OtherChanges, 1);
    EXPECT_EQ(form->Editor->GetFirstItem(), b);

    // Ctrl+Up and Ctrl+Down in the editor step through the feeding view, by any class or by
    // the edited one.
    struct {
        // With children in the order a, o, b, Down from a gives o when this is 0, and b when it is
        // 1, because o is of another class and is passed over.
        uint8_t SameClass;
        TKCItem* From;
        Qt::Key Key;
        TKCItem* To;
    } const steps[] = {
        {0, a, Qt::Key_Down, o}, {0, o, Qt::Key_Down, b}, {0, b, Qt::Key_Up, o},
        {1, a, Qt::Key_Down, b}, {1, b, Qt::Key_Up, a},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.From->GetName() + " " + std::to_string(s.Key));
        form->Editor->SelectNextMatch = s.SameClass;
        form->DataTV->SelectItem(s.From, true, false);
        ASSERT_EQ(form->Editor->GetFirstItem(), s.From);
        // The key goes to the editor's edit box, not to the view, so the step has to travel from
        // the editor back to DataTV and return as a new selection.
        QTest::keyClick(form->Editor->EditBox, s.Key, Qt::ControlModifier);
        EXPECT_EQ(form->DataTV->GetFirstSelected(), s.To);
        EXPECT_EQ(form->Editor->GetFirstItem(), s.To);
    }

    // The view that feeds the editor paints solid, a view it no longer listens to the checker.
    form->Editor->SetItems(data->More->GetItem(0), form->OtherTV, true);
    // The last step left a selected, so choosing o is a real change. It takes the editor back from
    // OtherTV, which was its source for a moment.
    form->DataTV->SelectItem(o, true, false);
    ASSERT_EQ(form->Editor->GetFirstItem(), o);
    const auto feeding = BackgroundPair(form->DataTV);
    const auto other = BackgroundPair(form->OtherTV);
    EXPECT_EQ(feeding.first, feeding.second);
    EXPECT_NE(other.first, other.second);
    EXPECT_TRUE(form->DataTV->GetSolidBackground());
    EXPECT_FALSE(form->OtherTV->GetSolidBackground());

    // Destruction lets the views go while the control still runs.
    std::shared_ptr<TLog> log = form->Log;
    Close();
    EXPECT_EQ(*log, TLog({"DataTV roots 0, control running", "OtherTV roots 0, control running"}));
}

// Three runs of the form share one registry: the first finds nothing stored and saves changed
// values, the second reads them back, the third meets unusable ones.
TEST_F(KCAppMainFormTest, TreeViewAndEditorSettingsRoundTrip)
{
    TDictForm* form = Start();
    // Nothing stored: the defaults, and half the editor's width as its split.
    EXPECT_EQ(form->DataTV->GetColorBackGroundCustom(), clWindow);
    EXPECT_EQ(form->DataTV->GetColorBckGndType(), 0);
    EXPECT_FALSE(form->DataTV->GetShowQuickbar());
    EXPECT_EQ(form->EditorSplit, form->Editor->width() / 2);
    EXPECT_EQ(form->GetDefaultEditorSplit(), form->Editor->width() / 2);

    // The values set here differ from the defaults checked above; otherwise the second start could
    // not tell a stored value from a default.
    form->DataTV->SetColorBackGroundCustom(0x336699);
    form->DataTV->SetColorBckGndType(2);
    form->DataTV->SetShowQuickbar(true);
    form->Editor->SetSplit(true, 90);
    Close();
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(DefaultsKey, false));
        EXPECT_EQ(reg.ReadInteger("DataTV Custom Color"), 0x336699);
        EXPECT_EQ(reg.ReadInteger("DataTV Color Type"), 2);
        EXPECT_TRUE(reg.ReadBool("DataTV Show Quickbar"));
        EXPECT_EQ(reg.ReadInteger("OtherTV Color Type"), 0);
        EXPECT_EQ(reg.ReadInteger("Editor Split"), 90);
    }

    form = Start();
    EXPECT_EQ(form->DataTV->GetColorBackGroundCustom(), TColor(0x336699));
    EXPECT_EQ(form->DataTV->GetColorBckGndType(), 2);
    EXPECT_TRUE(form->DataTV->GetShowQuickbar());
    EXPECT_FALSE(form->OtherTV->GetShowQuickbar());
    EXPECT_EQ(form->Editor->GetSplit(), 90);
    Close();

    // A type out of range is held to the last one; values of the wrong type give defaults.
    Write([](TRegistry& reg) {
        reg.WriteInteger("DataTV Color Type", 5);
        reg.WriteString("DataTV Custom Color", "teal");
        reg.WriteString("DataTV Show Quickbar", "maybe");
        reg.WriteString("Editor Split", "wide");
    });
    // The stored type 5 comes back as 2, while the texts in place of a number or a flag count as
    // if nothing were stored.
    form = Start();
    EXPECT_EQ(form->DataTV->GetColorBckGndType(), 2);
    EXPECT_EQ(form->DataTV->GetColorBackGroundCustom(), clWindow);
    EXPECT_FALSE(form->DataTV->GetShowQuickbar());
    EXPECT_EQ(form->EditorSplit, form->Editor->width() / 2);
    Close();
}

TEST_F(KCAppMainFormTest, MaximisedStartSetsTheStoredSplitAgain)
{
    // Wider than the editor of the normal window allows, narrower than the maximised one.
    Write([](TRegistry& reg) {
        reg.WriteBool("Main Maximised", true);
        // At this width the two views leave the editor at most 500 - 2 * 140 = 220, too little for
        // a split of 300, so the split can only fit once the window is maximised.
        reg.WriteInteger("Main Width", 500);
        reg.WriteInteger("Editor Split", 300);
    });
    TDictForm* form = Start();
    ASSERT_TRUE(form->isMaximized());
    // Makes sure that the screen is wide enough for the split of 300; without that room the checks
    // below would say nothing about the second setting.
    ASSERT_GT(form->Editor->width(), 330);
    EXPECT_EQ(form->EditorSplit, 300);
    EXPECT_EQ(form->Editor->GetSplit(), 300);
}

TEST_F(KCAppMainFormTest, DataDictionaryMenuNamesTheEditedClassAndOpensTheReports)
{
    TDictForm* form = Start();
    QMenu* menu = form->DataDictionariesMenu;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->menuAction()->text(), "Data Di&ctionaries");
    ASSERT_NE(form->ToolsMenu(), nullptr);
    EXPECT_TRUE(form->ToolsMenu()->actions().contains(menu->menuAction()));
    auto entries = [&] {
        // Opening the menu refreshes it.
        menu->popup(form->mapToGlobal(QPoint(20, 20)));
        std::vector<std::string> texts;
        // Writes each entry as one string, with "-" for a separator and " off" after a disabled
        // one, so that a single comparison covers order, text and state.
        for (QAction* a : menu->actions())
            texts.push_back(
                a->isSeparator() ? "-" : FromQString(a->text()) + (a->isEnabled() ? "" : " off"));
        menu->hide();
        return texts;
    };
    // With nothing in the editor the two lower entries carry no class name and are disabled.
    EXPECT_EQ(entries(), TLog({"Data Node Information (All)", "Data Fields Detail (All)", "-",
                               "Data Node Information off", "Data Fields Detail off"}));

    TKCItem* a = form->Provider()->Child("a");
    form->DataTV->SelectItem(a, true, false);
    ASSERT_EQ(form->GetEditorItem(), a);
    EXPECT_EQ(entries(), TLog({"Data Node Information (All)", "Data Fields Detail (All)", "-",
                               "Data Node Information (Leaf)", "Data Fields Detail (Leaf)"}));

    // Each report in the text viewer, answered as the user would.
    struct {
        QAction* Entry;
        const char* Title;
        const char* Contains;
    } const reports[] = {
        {form->DataNodeInformationAllItem, "Dict Test: Data Nodes Information", ""},
        {form->DataFieldsDetailAllItem, "Dict Test: Data Nodes Fields", "curly brackets"},
        {form->DataNodeInformationItem, "Dict Test: Data Nodes Information", ""},
        {form->DataFieldsDetailItem, "Dict Test: Data Nodes Fields", "1. Leaf ("},
    };
    for (const auto& r : reports) {
        SCOPED_TRACE(r.Title);
        std::string title, text, font;
        // The handler is set up before the trigger because the dialog has to be read and answered
        // by the time trigger returns; the checks follow directly after it. Without a text viewer
        // the font stays empty and its check fails.
        WhenShown<QDialog>([&](QDialog* Dialog) {
            title = FromQString(Dialog->windowTitle());
            if (auto* viewer = Dialog->findChild<QTextEdit*>()) {
                text = FromQString(viewer->toPlainText());
                font = FromQString(viewer->font().family());
            }
            for (QPushButton* button : Dialog->findChildren<QPushButton*>())
                if (button->text() == "&OK")
                    QTest::mouseClick(button, Qt::LeftButton);
        });
        r.Entry->trigger();
        EXPECT_EQ(title, r.Title);
        EXPECT_EQ(font, "Courier");
        EXPECT_NE(text.find(r.Contains), std::string::npos) << text;
    }
}

// An item class whose display name holds an "&".
class TDictAmpersand : public TKCItem {
    KC_ITEM_CLASS(TDictAmpersand)
    using TKCItem::TKCItem;
};
KC_DEFINE_ITEM_CLASS(TDictAmpersand, TKCItem, {.ClassCode = 3191, .DisplayName = "Rock & Roll"});

// The edited item's class shows in the data-dictionary entries as it is, "&" and all.
TEST_F(KCAppMainFormTest, DataDictionaryEntriesShowAClassNameWithItsAmpersand)
{
    TDictForm* form = Start();
    auto item = NewItem<TDictAmpersand>(nullptr, 5, "odd");
    form->Editor->SetItems(TKCItemList{item.get()}, nullptr, false);
    ASSERT_EQ(form->GetEditorItem(), item.get());
    QMenu* menu = form->DataDictionariesMenu;
    ASSERT_NE(menu, nullptr);
    menu->popup(form->mapToGlobal(QPoint(20, 20)));
    // Qt takes a single "&" in an action's text as the mark of a shortcut key, while a doubled one
    // stands for the character itself. An empty mnemonic therefore shows that the name was
    // escaped, and iconText, which drops the marks, gives the name as the user reads it.
    for (QAction* entry : {form->DataNodeInformationItem, form->DataFieldsDetailItem})
        EXPECT_TRUE(QKeySequence::mnemonic(entry->text()).isEmpty()) << FromQString(entry->text());
    EXPECT_EQ(form->DataNodeInformationItem->iconText(), "Data Node Information (Rock & Roll)");
    EXPECT_EQ(form->DataFieldsDetailItem->iconText(), "Data Fields Detail (Rock & Roll)");
    menu->hide();
    // The item belongs to this test and dies at its end, whereas the form lives until TearDown, so
    // the editor must let go of it first.
    form->Editor->SetItems(TKCItemList{}, nullptr, false);
}

TEST_F(KCAppMainFormTest, ActionImagesMovePastTheFrameworkImages)
{
    const int32_t b = TDictControl::BaseImages;
    struct {
        // From 1000 up, an index names a framework image and loses the 1000, so 1003 becomes 3.
        // Smaller ones are the application's own and move up by the 7 framework images, so 2
        // becomes 9. The -1 stays as it is.
        int32_t Before;
        int32_t After;
    } const cases[] = {{1003, 3}, {1000, 0}, {2, b + 2}, {0, b}, {-1, -1}};
    // Made without Start, because the actions must be added after the form exists but before it is
    // shown.
    std::unique_ptr<TDictForm> form(KCreateMainForm<TDictForm>(TFormSetup{}));
    std::vector<TAction*> actions;
    for (const auto& c : cases) {
        actions.push_back(new TAction(&form->Actions));
        actions.back()->SetImageIndex(c.Before);
    }
    form->show();
    for (size_t i = 0; i < actions.size(); ++i)
        EXPECT_EQ(actions[i]->ImageIndex(), cases[i].After) << cases[i].Before;
}

TEST_F(KCAppMainFormTest, CustomToolbarsComeFromTheLoadHookFirst)
{
    struct {
        bool Load;
        bool Default;
        TLog Hooks;
        const char* Button; // on the kept tool bar after the start; none when not built
    } const cases[] = {
        {true, true, {"load"}, "&Test Command"},
        {false, true, {"load", "default"}, "&Test Command"},
        {false, false, {"load", "default"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Load) + std::to_string(c.Default));
        TFormSetup setup;
        setup.AddedOptions = moCoolBar | moCustomToolbars;
        setup.LoadAnswers = c.Load;
        setup.DefaultAnswers = c.Default;
        TDictForm* form = Start(setup);
        // The exact comparison also shows that building the bars at the start does not call
        // CustomToolbarsChanged.
        EXPECT_EQ(form->Hooks, c.Hooks);
        ASSERT_NE(form->CustomToolbars, nullptr);
        EXPECT_EQ(form->CustomToolbars->GetName(), "Custom Toolbars");
        EXPECT_EQ(form->CustomToolbars->GetUniqueCode(), -1);
        if (c.Button) {
            ASSERT_EQ(ToolButtonCount(form->ToolBar()), 1);
            EXPECT_EQ(FromQString(ToolButtonAt(form->ToolBar(), 0)->text()), c.Button);
        } else {
            EXPECT_EQ(ToolButtonCount(form->ToolBar()), 0);
        }
        Close();
    }
}

TEST_F(KCAppMainFormTest, CustomizeDialogOkTellsTheWindowTheCloseBoxDoesNot)
{
    TFormSetup setup;
    setup.AddedOptions = moCoolBar | moCustomToolbars;
    setup.LoadAnswers = true;
    TDictForm* form = Start(setup);
    // Drops the "load" entry of the start, so that only calls caused by the dialog are compared
    // below.
    form->Hooks.clear();
    QAction* customize = nullptr;
    for (QAction* a : form->ViewMenu()->actions())
        if (a->text() == "&Customize Toolbar...")
            customize = a;
    ASSERT_NE(customize, nullptr);
    TKCTContainers* model = form->CustomToolbars.get();
    auto* bar = static_cast<TKCTContainer*>(model->GetItem(0));

    // A second tool bar, then "&OK".
    WhenShown<QDialog>([&](QDialog* Dialog) {
        auto* dialog = dynamic_cast<TKCCustomizeToolbarDialog*>(Dialog);
        ASSERT_NE(dialog, nullptr);
        dialog->ItemKCTV->SelectItem(model, true, false);
        // Triggering a disabled QAction does nothing, so the states are brought up to date after
        // the selection and before the trigger.
        dialog->UpdateActions();
        dialog->AddToolbarAction->trigger();
        QTest::mouseClick(dialog->CloseBtn, Qt::LeftButton);
    });
    customize->trigger();
    EXPECT_EQ(form->Hooks, TLog({"changed"}));
    EXPECT_EQ(model->GetCount(), 2);
    EXPECT_EQ(form->CoolBar()->BandCount(), 3); // the menu and two tool bars

    // A separator, then the close box: the model keeps it, the window is not told.
    WhenShown<QDialog>([&](QDialog* Dialog) {
        auto* dialog = dynamic_cast<TKCCustomizeToolbarDialog*>(Dialog);
        ASSERT_NE(dialog, nullptr);
        dialog->ItemKCTV->SelectItem(bar, true, false);
        dialog->UpdateActions();
        dialog->AddSeperatorAction->trigger();
        Dialog->close();
    });
    customize->trigger();
    EXPECT_EQ(form->Hooks, TLog({"changed"}));
    // The model holds the button and the new separator, while the window still shows one button,
    // since closing by the box does not rebuild the bars.
    EXPECT_EQ(bar->GetCount(), 2);
    EXPECT_EQ(ToolButtonCount(form->ToolBar()), 1); // the bars show the state of the last OK
}

TEST_F(KCAppMainFormTest, ProductShapedWindowConnectsPanelsRunsIdleAndLetsThemGo)
{
    // No editor and no main menu, as in the map viewer.
    TFormSetup setup;
    setup.Components = 6;
    setup.WithEditor = false;
    TDictForm* form = Start(setup);
    EXPECT_EQ(form->MainMenu(), nullptr);
    EXPECT_EQ(form->DataDictionariesMenu, nullptr);
    EXPECT_EQ(form->Control()->Editor, nullptr);
    // With no editor to measure, the default is a fixed 50 instead of half the editor's width.
    EXPECT_EQ(form->GetDefaultEditorSplit(), 50);
    EXPECT_TRUE(form->DataTV->IsConnected());
    EXPECT_EQ(form->DataTV->GetHiddenCanvas(), form->Control()->GetHiddenCanvas());

    // Selections find no editor and no menu to refresh.
    form->DataTV->SelectItem(form->Provider()->Child("a"), true, false);
    form->UpdateDataMenu();
    EXPECT_EQ(form->GetEditorItem(), nullptr);
    EXPECT_EQ(form->Hooks, TLog({"selection DataTV"}));

    // Idle passes come when the event loop is about to wait.
    QEventLoop loop;
    // The loop runs for 50 ms with little to do, so it gets to the point of waiting, where the
    // idle passes are made; how many there are is not fixed, hence only a check for more than
    // none.
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GT(form->Control()->IdleCount, 0);

    std::shared_ptr<TLog> log = form->Log;
    Close();
    // The views are let go of in the same order and state as in the window with an editor, so this
    // does not depend on one being there.
    EXPECT_EQ(*log, TLog({"DataTV roots 0, control running", "OtherTV roots 0, control running"}));
}

} // namespace
