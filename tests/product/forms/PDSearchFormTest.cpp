/*
 * Drives the search dialog through its real widgets and compares what it shows, stores and returns
 * with expected values. Several cases reduce the form to one TShown value through ShownBy, so that
 * a single comparison covers the text, the four numbers and the four switches. Stored settings are
 * written by Store into a temporary registry and read by LoadSearchSettings; what
 * SaveSearchSettings writes is found again by walking the whole current-user tree. Modal runs
 * queue their keys and clicks with WhenShown before calling exec, because exec returns only once
 * the dialog has closed. Tests that send keys to a control or click in the list show the window
 * first, since focus and geometry depend on it.
 */
#include "product/forms/PDSearchForm.h"

#include "platform/core/ModalResult.h"
#include "platform/core/StringList.h"
#include "platform/system/Registry.h"
#include "product/search/PDPlaceSearch.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/StringLists.h"
#include "tests/support/TempRegistry.h"
#include "tests/support/WindowShots.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Ends in a backslash, so a value name can be appended directly; that gives the same "key
// path\name" form that CollectValues produces.
const std::string DialogsKey = "Software\\Korvel Software\\Padrel\\1.00\\Dialogs\\";

// One registry value to put in place. Number serves both Int and Bool, where anything but 0 is
// true, and Text is read for Str alone; the field that does not apply is filled with 0 or "".
struct TStored {
    const char* Name;
    enum { Int, Bool, Str } Kind;
    int32_t Number;
    const char* Text;
};

// The ASSERT needs a void function and leaves only this one when it fails, so the calling test
// would go on without its stored values.
void Store(const std::vector<TStored>& Values)
{
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(DialogsKey, true));
    for (const TStored& v : Values) {
        // The kind decides the registry type that is written, which lets a row store a number
        // under a name where the form expects text, or the reverse.
        if (v.Kind == TStored::Int)
            reg.WriteInteger(v.Name, v.Number);
        else if (v.Kind == TStored::Bool)
            reg.WriteBool(v.Name, v.Number != 0);
        else
            reg.WriteString(v.Name, v.Text);
    }
}

// Every value below the current user, as "key path\name".
void CollectValues(TRegistry& Reg, const std::string& Path, std::set<std::string>& Out)
{
    // Path is the full path from the root at each level of the recursion. It has to be, because
    // the one Reg object is moved to another key by each nested call.
    ASSERT_TRUE(Reg.OpenKey("\\" + Path, false));
    std::vector<std::string> names, keys;
    // Both name lists are copied out before the recursion starts, since the nested calls leave Reg
    // open on a different key.
    Reg.GetValueNames(names);
    Reg.GetKeyNames(keys);
    for (const std::string& n : names)
        Out.insert(Path + n);
    for (const std::string& k : keys)
        CollectValues(Reg, Path + k + "\\", Out);
}

// What the form shows, one field per kept value (and the one that is not kept).
struct TShown {
    std::string Text;
    int32_t Scope, Match, Action, Max;
    bool Case, InView, Towns, Append;
    // The defaulted comparison takes in each field, so one added later is compared without further
    // work here, though ShownBy and the printing operator must still be extended.
    friend bool operator==(const TShown&, const TShown&) = default;
};

// The getters fill the struct by position, so their order must follow the declaration order of
// TShown. Two swapped numbers or two swapped switches would still compile.
TShown ShownBy(const TPDSearchForm& F)
{
    return {F.GetSearchText(), F.GetSearchScope(), F.GetMatchMode(), F.GetResultAction(),
            F.GetMaxResults(),  F.GetCaseSensitive(), F.GetInViewOnly(), F.GetShowTowns(),
            F.GetAppendResults()};
}

// Lets gtest print both sides of a failed comparison as readable text; it is found because it
// stands in the same namespace as TShown.
std::ostream& operator<<(std::ostream& S, const TShown& V)
{
    return S << '"' << V.Text << "\" in " << V.Scope << " match " << V.Match << " action "
             << V.Action << " max " << V.Max << " case " << V.Case << " view " << V.InView
             << " towns " << V.Towns << " append " << V.Append;
}

// By position: scope 2, match 1, action 2 and at most 300 results, with case and in-view off,
// towns on and append off.
const TShown Defaults{DefaultSearchText, 2, 1, 2, 300, false, false, true, false};

// Changes a copy of Defaults, so a row spells out just the fields that differ. The row that sets
// Scope to 5 still expects match 1, action 2 and 300 results.
TShown With(std::function<void(TShown&)> Change)
{
    TShown v = Defaults;
    Change(v);
    return v;
}

TEST(PDSearchForm, ControlsAndCaptions)
{
    // The form is neither shown nor told to load, so the checks below see the state its
    // constructor leaves.
    TPDSearchForm form(nullptr, DialogsKey);
    EXPECT_EQ(form.windowTitle(), "Search");
    ASSERT_EQ(form.MainPC->count(), 3);
    EXPECT_EQ(form.MainPC->tabText(0), "Search");
    EXPECT_EQ(form.MainPC->tabText(1), "Categories");
    EXPECT_EQ(form.MainPC->tabText(2), "Advanced");
    EXPECT_EQ(form.SearchForLbl->text(), "Search For");
    EXPECT_EQ(form.SearchInLbl->text(), "Restrict Search To");
    EXPECT_EQ(form.SearchMatchLbl->text(), "Search Results must Match");
    EXPECT_EQ(form.SelectingResultsLbl->text(), "When Selecting Results (in the Results List)");
    EXPECT_EQ(form.ShowTownCB->text(), "Show Closest Town for each Result");
    EXPECT_EQ(form.AppendToResultsCB->text(), "Append New results to Current results");
    EXPECT_EQ(form.ResultsInViewCB->text(), "Only return Results in Current main Map View");
    EXPECT_EQ(form.CaseSensitiveCB->text(), "Case Sensitive Search");
    EXPECT_EQ(form.OKBtn->text(), "&OK");
    EXPECT_TRUE(form.OKBtn->isDefault());
    EXPECT_EQ(form.CancelBtn->text(), "Cancel");
    // Each box is compared with the function that lists its entries, in order. Order matters
    // because the index of an entry is the number the getters return and the settings keep.
    const std::pair<QComboBox*, void (*)(TStringList&)> lists[] = {
        {form.SearchInCB, ListSearchScopes},
        {form.SearchMatchCB, ListMatchModes},
        {form.SelectingResultsCB, ListResultActions}};
    for (auto [box, fill] : lists) {
        TStringList expected;
        fill(expected);
        // Must stop the test on a mismatch, as the loop below indexes expected with the row
        // numbers of the box.
        ASSERT_EQ(box->count(), expected.Count());
        for (int i = 0; i < box->count(); ++i)
            EXPECT_EQ(box->itemText(i).toStdString(), expected[i]);
    }
    EXPECT_EQ(form.MaxResultsTB->minimum(), 100);
    EXPECT_EQ(form.MaxResultsTB->maximum(), 1500);
    EXPECT_EQ(form.MaxResultsTB->singleStep(), 100);
    EXPECT_EQ(form.MaxResultsTB->pageStep(), 100);
    EXPECT_EQ(form.MaxResultsTB->tickInterval(), 100);
    EXPECT_EQ(form.MaxResultsLbl->text(), "Max Results Returned: 300");
    EXPECT_EQ(ShownBy(form), Defaults);
}

// Numbers outside a range go to its nearest end: scope 9 becomes 5, -1 becomes 0, a maximum of 50
// becomes 100 and 2000 becomes 1500. An empty text or a value of the wrong type gives the default
// instead. In the last row Append is stored as true and still expected as false, since it is not
// among the values read back.
TEST(PDSearchForm, LoadKeepsStoredValuesInsideTheirBounds)
{
    struct TRow {
        const char* Name;
        std::vector<TStored> Stored;
        TShown Expected;
    };
    const TRow rows[] = {
        {"nothing stored", {}, Defaults},
        {"scope above", {{"Search In", TStored::Int, 9, ""}}, With([](TShown& v) { v.Scope = 5; })},
        {"scope below", {{"Search In", TStored::Int, -1, ""}}, With([](TShown& v) { v.Scope = 0; })},
        {"match above", {{"Search Match", TStored::Int, 7, ""}},
         With([](TShown& v) { v.Match = 3; })},
        {"action below", {{"Search Select", TStored::Int, -2, ""}},
         With([](TShown& v) { v.Action = 0; })},
        {"max below", {{"Search Max", TStored::Int, 50, ""}}, With([](TShown& v) { v.Max = 100; })},
        {"max above", {{"Search Max", TStored::Int, 2000, ""}},
         With([](TShown& v) { v.Max = 1500; })},
        {"max between the ticks", {{"Search Max", TStored::Int, 250, ""}},
         With([](TShown& v) { v.Max = 250; })},
        {"empty text", {{"Search Text", TStored::Str, 0, ""}}, Defaults},
        {"a number where text belongs", {{"Search Text", TStored::Int, 5, ""}}, Defaults},
        {"text where a number belongs", {{"Search In", TStored::Str, 0, "4"}}, Defaults},
        // Loading a scope does not choose the action for it.
        {"scope without its action",
         {{"Search In", TStored::Int, 1, ""}, {"Search Select", TStored::Int, 0, ""}},
         With([](TShown& v) {
             // Scope 1 picked with the keyboard would leave action 1, so the stored 0 surviving
             // here shows that loading keeps the two values independent.
             v.Scope = 1;
             v.Action = 0;
         })},
        {"every value",
         {{"Search Text", TStored::Str, 0, "Whangārei"},
          {"Search In", TStored::Int, 4, ""},
          {"Search Match", TStored::Int, 0, ""},
          {"Search Select", TStored::Int, 1, ""},
          {"Search Case", TStored::Bool, 1, ""},
          {"Search In View", TStored::Bool, 1, ""},
          {"Search Max", TStored::Int, 700, ""},
          {"Search Show Towns", TStored::Bool, 0, ""},
          {"Search Append", TStored::Bool, 1, ""}},
         {"Whangārei", 4, 0, 1, 700, true, true, false, false}},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Name);
        // A new one for each row, made before anything is stored. The rows that expect Defaults
        // rely on nothing being left from the rows before them.
        TempRegistry registry;
        Store(r.Stored);
        TPDSearchForm form(nullptr, DialogsKey);
        // Values left from an earlier showing are replaced.
        form.SearchForEdit->setText("earlier");
        // Neither scope 3 nor the 900 below is expected by any row, so a field that loading
        // skipped would show up as a difference.
        form.SearchInCB->setCurrentIndex(3);
        form.MaxResultsTB->setValue(900);
        form.LoadSearchSettings();
        EXPECT_EQ(ShownBy(form), r.Expected);
        // The caption has to follow a loaded value as well as one set by hand, including a value
        // that was pulled into range.
        EXPECT_EQ(form.MaxResultsLbl->text().toStdString(),
                  "Max Results Returned: " + std::to_string(r.Expected.Max));
    }
}

// Goes one full round: fill a form, save it, list what reached the registry, then load a second
// form from it.
TEST(PDSearchForm, SaveWritesTheEightValuesAndANewFormReadsThemBackWithoutTheTicks)
{
    TempRegistry registry;
    TStringList categories;
    categories.AddObject("Bay", CategoryIdObject(1003));
    categories.AddObject("Peak", CategoryIdObject(1050));
    categories.AddObject("Lake", CategoryIdObject(1020));
    // The numbers and switches all differ from those in Defaults, so one that was not saved or not
    // read back would fall to its default and be noticed.
    const TShown chosen{"Ōhau", 1, 2, 0, 1200, true, true, false, true};
    {
        // This form lives only in the inner block, so the second one has nothing but the registry
        // to take its values from.
        TPDSearchForm form(nullptr, DialogsKey);
        form.SetCategories(categories);
        form.CategoriesCLB->item(0)->setCheckState(Qt::Checked);
        form.CategoriesCLB->item(2)->setCheckState(Qt::Checked);
        form.SearchForEdit->setText(QString::fromUtf8(chosen.Text.c_str()));
        form.SearchInCB->setCurrentIndex(chosen.Scope);
        form.SearchMatchCB->setCurrentIndex(chosen.Match);
        // Set after the scope, because choosing a scope in the list can change the action: scope 1
        // suggests action 1, while 0 is wanted here.
        form.SetResultAction(chosen.Action);
        form.MaxResultsTB->setValue(chosen.Max);
        form.CaseSensitiveCB->setChecked(chosen.Case);
        form.ResultsInViewCB->setChecked(chosen.InView);
        form.ShowTownCB->setChecked(chosen.Towns);
        form.AppendToResultsCB->setChecked(chosen.Append);
        // Confirms that the controls took the values before they are saved; otherwise a later
        // mismatch could be blamed on the registry.
        ASSERT_EQ(ShownBy(form), chosen);
        form.SaveSearchSettings();
    }
    TRegistry reg(HKEY_CURRENT_USER);
    std::set<std::string> written;
    // The empty path starts the walk at the root of the current user, so a ninth value, or one
    // written under some other key, would break the comparison.
    CollectValues(reg, "", written);
    std::set<std::string> expected;
    for (const char* name : {"Search Text", "Search In", "Search Match", "Search Select",
                             "Search Case", "Search In View", "Search Max", "Search Show Towns"})
        expected.insert(DialogsKey + name);
    EXPECT_EQ(written, expected);

    // A value that an older run left is not read either.
    Store({{"Search Categories", TStored::Str, 0, "Bay\tPeak"}});
    TPDSearchForm again(nullptr, DialogsKey);
    again.SetCategories(categories);
    again.LoadSearchSettings();
    // Append is the one field of the struct that does not survive, so it is expected at its
    // default of false although true was chosen.
    TShown kept = chosen;
    kept.Append = false;
    EXPECT_EQ(ShownBy(again), kept);
    for (int i = 0; i < again.CategoriesCLB->count(); ++i)
        EXPECT_EQ(again.CategoriesCLB->item(i)->checkState(), Qt::Unchecked)
            << again.CategoriesCLB->item(i)->text().toStdString();
}

TEST(PDSearchForm, OKClosesWithOKWhateverIsTicked)
{
    TStringList categories;
    categories.AddObject("Bay", CategoryIdObject(1003));
    categories.AddObject("Peak", CategoryIdObject(1050));
    // Covers the selected-categories scope both without and with a tick, and two other scopes
    // where the ticks do not matter; OK must be accepted in all of them.
    const struct {
        int32_t Scope;
        bool TickPeak;
    } rows[] = {{ssSelectedCategories, false}, {ssSelectedCategories, true},
                {ssAllCategories, false},      {ssRoadNames, true}};
    MessageCatcher boxes;
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.Scope) + (r.TickPeak ? " with Peak ticked" : " no tick"));
        boxes.Clear();
        TPDSearchForm form(nullptr, DialogsKey);
        form.SetCategories(categories);
        form.SearchInCB->setCurrentIndex(r.Scope);
        form.CategoriesCLB->item(1)->setCheckState(r.TickPeak ? Qt::Checked : Qt::Unchecked);
        // Queued before exec, which blocks until the dialog closes. If OK left the dialog open,
        // the reject would make exec return something other than mrOk and the check would fail
        // instead of hanging.
        WhenShown<TPDSearchForm>([](TPDSearchForm* F) {
            QTest::mouseClick(F->OKBtn, Qt::LeftButton);
            if (F->isVisible())
                F->reject(); // refused: Cancel, so the test goes on
        });
        EXPECT_EQ(form.exec(), mrOk);
        EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Texts()[0] : "");
        TStringList ticked;
        form.GetCheckedCategories(&ticked);
        // The ticks can still be read after the dialog has closed, which is when a caller would
        // ask for them.
        EXPECT_EQ(ticked.Count(), r.TickPeak ? 1 : 0);
    }
}

TEST(PDSearchForm, ChoosingAScopeSuggestsHowToShowItsResults)
{
    TPDSearchForm form(nullptr, DialogsKey);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The action each scope leaves, starting from "Center Map on Result".
    const int32_t expected[6] = {1, 1, 2, 0, 0, 0};
    for (int32_t scope = 0; scope < 6; ++scope) {
        SCOPED_TRACE(scope);
        // Reached with one arrow key from a neighbour, as a user steps through the list.
        const bool fromBelow = scope == 0;
        // Scope 0 has no entry above it, so it is reached with Up from 1; the others are reached
        // with Down from the entry before, as in 2 to 3.
        form.SearchInCB->setCurrentIndex(fromBelow ? 1 : scope - 1);
        // Reset after the index was set by code, so that an action found later comes from the key
        // press.
        form.SetResultAction(0);
        form.SearchInCB->setFocus();
        QTest::keyClick(form.SearchInCB, fromBelow ? Qt::Key_Up : Qt::Key_Down);
        ASSERT_EQ(form.GetSearchScope(), scope);
        EXPECT_EQ(form.GetResultAction(), expected[scope]);
    }
}

TEST(PDSearchForm, ShowingOpensTheSearchTabWithTheTextSelected)
{
    TempRegistry registry;
    Store({{"Search Text", TStored::Str, 0, "Tūī Bay"}});
    TPDSearchForm form(nullptr, DialogsKey);
    form.LoadSearchSettings();
    // The second round starts with the text typed in the first, which is why the selected text is
    // expected to be "Tūī Bay" for tab 2 and "Kaka" for tab 1.
    for (int tab : {2, 1}) {
        SCOPED_TRACE(tab);
        form.MainPC->setCurrentIndex(tab);
        form.SearchForEdit->deselect();
        // A value no tab has, so a callback that never ran cannot look like the first tab.
        int shownTab = -1;
        bool focused = false;
        QString selected;
        WhenShown<TPDSearchForm>([&](TPDSearchForm* F) {
            shownTab = F->MainPC->currentIndex();
            // The window's focus, which it gets once it is active.
            focused = F->focusWidget() == F->SearchForEdit;
            selected = F->SearchForEdit->selectedText();
            // Typing replaces the selected text; Enter is OK.
            QTest::keyClicks(F->SearchForEdit, "Kaka");
            QTest::keyClick(F->SearchForEdit, Qt::Key_Return);
        });
        EXPECT_EQ(form.exec(), mrOk);
        EXPECT_EQ(shownTab, 0);
        EXPECT_TRUE(focused);
        EXPECT_EQ(selected, tab == 2 ? QString("Tūī Bay") : QString("Kaka"));
        EXPECT_EQ(form.GetSearchText(), "Kaka");
    }
    WhenShown<TPDSearchForm>([](TPDSearchForm* F) { QTest::keyClick(F, Qt::Key_Escape); });
    EXPECT_EQ(form.exec(), mrCancel);
}

TEST(PDSearchForm, TheLabelFollowsTheTrackBar)
{
    TPDSearchForm form(nullptr, DialogsKey);
    form.show();
    // The track bar sits on the third page, which must be the current one for the bar to take
    // focus and mouse events.
    form.MainPC->setCurrentIndex(2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Starting at 300, Page Up and Right each add 100, giving 400 and 500. End goes to 1500, where
    // a further Page Up changes nothing, and Home goes to 100, where Left changes nothing.
    struct {
        Qt::Key Key;
        int Value;
    } steps[] = {{Qt::Key_PageUp, 400}, {Qt::Key_Right, 500}, {Qt::Key_End, 1500},
                 {Qt::Key_PageUp, 1500}, {Qt::Key_Home, 100},  {Qt::Key_Left, 100}};
    form.MaxResultsTB->setFocus();
    for (const auto& s : steps) {
        QTest::keyClick(form.MaxResultsTB, s.Key);
        EXPECT_EQ(form.GetMaxResults(), s.Value);
        EXPECT_EQ(form.MaxResultsLbl->text(), "Max Results Returned: " + QString::number(s.Value));
    }
    // The handle, now at the left end, dragged with the mouse to the right end.
    const int y = form.MaxResultsTB->height() / 2;
    QTest::mousePress(form.MaxResultsTB, Qt::LeftButton, Qt::NoModifier, QPoint(5, y));
    // Ends 20 pixels beyond the right edge, so the value is held at the maximum and does not hinge
    // on the exact width of the handle.
    QTest::mouseMove(form.MaxResultsTB, QPoint(form.MaxResultsTB->width() + 20, y));
    QTest::mouseRelease(form.MaxResultsTB, Qt::LeftButton, Qt::NoModifier,
                        QPoint(form.MaxResultsTB->width() + 20, y));
    EXPECT_EQ(form.GetMaxResults(), 1500);
    EXPECT_EQ(form.MaxResultsLbl->text(), "Max Results Returned: 1500");
}

// Picks Caption from the list's popup once it is up, as a click on it would.
void ChooseFromPopup(const QString& Caption)
{
    // Polls every 5 ms because the popup does not exist yet when this is called; it has to be
    // started before the right-click that opens the menu.
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, Caption] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before the click, so that events handled during it cannot fire the timer a
        // second time. It is freed with deleteLater because this code runs inside its own signal.
        timer->stop();
        timer->deleteLater();
        for (QAction* a : menu->actions())
            if (a->text() == Caption)
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                                  menu->actionGeometry(a).center());
    });
    timer->start();
}

TEST(PDSearchForm, CategoryTicksAndTheirPopup)
{
    TPDSearchForm form(nullptr, DialogsKey);
    TStringList categories;
    SetStrings(categories, {"Bay", "Hill", "Lake", "Town"});
    const int32_t ids[] = {1003, 1020, 1031, 1060};
    for (int i = 0; i < 4; ++i)
        categories.SetObject(i, CategoryIdObject(ids[i]));
    form.SetCategories(categories);
    form.show();
    form.MainPC->setCurrentIndex(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // Ticked with the space bar, as the keyboard does it.
    QListWidget* list = form.CategoriesCLB;
    list->setFocus();
    for (int row : {0, 2}) {
        list->setCurrentRow(row);
        QTest::keyClick(list, Qt::Key_Space);
    }
    TStringList checked;
    // An entry already in the list must be gone after the call, which shows that
    // GetCheckedCategories replaces the contents and does not add to them.
    checked.Add("left from before");
    form.GetCheckedCategories(&checked);
    EXPECT_EQ(Strings(checked), (std::vector<std::string>{"Bay", "Lake"}));
    ASSERT_EQ(checked.Count(), 2);
    EXPECT_EQ(CategoryIdOf(checked, 0), 1003);
    EXPECT_EQ(CategoryIdOf(checked, 1), 1031);
    // A null list is accepted; the test needs no more than for the call to return.
    form.GetCheckedCategories(nullptr);

    EXPECT_EQ(list->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList captions;
    for (QAction* a : list->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"Select All", "Deselect All", "Reverse Selection"}));

    struct TStep {
        QString Caption;
        std::vector<std::string> Ticked;
    };
    // Each step builds on the ticks left by the one before. Bay and Lake are ticked at the start,
    // so the first reversal gives Hill and Town, and reversing a full list gives an empty one.
    const TStep steps[] = {
        {"Reverse Selection", {"Hill", "Town"}},
        {"Select All", {"Bay", "Hill", "Lake", "Town"}},
        {"Reverse Selection", {}},
        {"Select All", {"Bay", "Hill", "Lake", "Town"}},
        {"Deselect All", {}},
    };
    QSignalSpy changes(list->model(), &QAbstractItemModel::dataChanged);
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Caption.toStdString());
        changes.clear();
        // The popup opens where the user right-clicks on the list.
        ChooseFromPopup(s.Caption);
        const QPoint at = list->visualItemRect(list->item(1)).center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &menuEvent);
        // Waits up to two seconds for the change, as the click reaches the menu from a timer and
        // not from this function.
        EXPECT_TRUE(QTest::qWaitFor([&] { return changes.count() > 0; }, 2000));
        // One change of the list for all four entries.
        EXPECT_EQ(changes.count(), 1);
        form.GetCheckedCategories(&checked);
        EXPECT_EQ(Strings(checked), s.Ticked);
        // Looks each ticked name up in the original list to find its id, so that a name paired
        // with the id of another entry would be caught.
        for (int i = 0; i < checked.Count(); ++i)
            EXPECT_EQ(CategoryIdOf(checked, i), ids[categories.IndexOf(checked[i])]);
    }
}

} // namespace

namespace {

// Every page of the form as it comes up on a screen: centred on the main window, each caption
// whole (run under a window manager too, see tests/CMakeLists.txt).
TEST(PDSearchForm, OnScreenCentredOnTheMainWindowWithNothingCutOff)
{
    QWidget main;
    main.setWindowTitle("Padrel");
    main.resize(900, 700);
    main.move(120, 90);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // The owner must have reached its final place before the dialog opens, or the offset measured
    // below would be taken from a position that still changes.
    ASSERT_TRUE(WaitForSettledFrame(&main)) << FrameText(&main);
    TPDSearchForm form(&main, DialogsKey);
    TStringList categories;
    SetStrings(categories, {"Bay", "Hill", "Lake", "Populated Place", "Town"});
    form.SetCategories(categories);
    form.CategoriesCLB->item(3)->setCheckState(Qt::Checked);
    std::vector<std::string> cut;
    QPoint offset;
    bool inside = false;
    WhenShown<TPDSearchForm>([&](TPDSearchForm* F) {
        // Where the window manager has put the dialog once it is done with it.
        EXPECT_TRUE(WaitForSettledFrame(F)) << FrameText(F);
        offset = FrameOf(F).center() - FrameOf(&main).center();
        inside = FrameOf(&main).contains(FrameOf(F));
        // The cut-off check goes page by page, with a short wait for each to be laid out; every
        // finding is prefixed with the caption of its tab.
        for (int tab = 0; tab < 3; ++tab) {
            F->MainPC->setCurrentIndex(tab);
            QTest::qWait(200);
            for (const std::string& c : CutOffControls(F))
                cut.push_back(F->MainPC->tabText(tab).toStdString() + ": " + c);
            SaveScreenShot("search-form-" + QString::number(tab));
        }
        QTest::keyClick(F, Qt::Key_Escape);
    });
    EXPECT_EQ(form.exec(), mrCancel);
    // The form asks for the middle of its owner; a window manager may still place a dialog
    // by its own rule (openbox: the middle of the free area), so there it need only lie on
    // the owner.
    if (QGuiApplication::platformName() == "xcb") {
        EXPECT_TRUE(inside);
    } else {
        // One pixel is allowed because the centre of a frame with an even size is rounded to a
        // whole pixel.
        EXPECT_LE(std::abs(offset.x()), 1);
        EXPECT_LE(std::abs(offset.y()), 1);
    }
    // The message part is evaluated only when the check fails, so front is never called on an
    // empty list.
    EXPECT_TRUE(cut.empty()) << cut.front();
}

} // namespace
