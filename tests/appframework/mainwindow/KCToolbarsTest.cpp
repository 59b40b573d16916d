/*
 * Checks how a tree of toolbar definitions turns into real Qt toolbars. The fixture registers four
 * commands with an action controller and hands that controller to the root item. Tests then add
 * bars, separators and buttons below the root, where a button is tied to a command by its standard
 * name. BuildToolBar fills one QToolBar from one definition, and SyncCoolBar does so for a whole
 * cool bar, adding or freeing bands until they match the definitions.
 */
#include "appframework/mainwindow/KCToolbars.h"

#include "appframework/control/KActionControler.h"
#include "itemframework/menus/KCMenus.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/CoolBar.h"
#include "platform/core/StringList.h"
#include "platform/widgets/ToolButton.h"

#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

struct ToolbarsFixture : ::testing::Test {
    // The four commands differ in one respect each: APPOPEN is plain, GRID is a check command,
    // ZOOM is a drop-down with a menu name, and HIDDEN is registered with false where the others
    // pass true.
    ToolbarsFixture()
    {
        Root->SetActionControler(&Controler);
        Open = Controler.AddNewAction(QKeySequence(), "APPOPEN", "", "", "Open a file|Opens a file",
                                      0, akPlain, true, "Open", {}, {});
        Controler.AddNewAction(QKeySequence(), "GRID", "", "", "Grid", -1, akCheck, true, "Grid",
                               {}, {});
        Controler.AddNewAction(QKeySequence(), "ZOOM", "ZoomMenu", "", "Zoom", -1, akDropDown, true,
                               "Zoom", {}, {});
        Controler.AddNewAction(QKeySequence(), "HIDDEN", "", "", "Hidden", -1, akPlain, false,
                               "Hidden", {}, {});
    }
    // Collects the tool buttons in bar order. The pointers are borrowed from the bar, so fetch
    // them again after a rebuild, which replaces the buttons.
    static std::vector<TToolButton*> Buttons(QToolBar* Bar)
    {
        std::vector<TToolButton*> result;
        for (int32_t i = 0; i < ToolButtonCount(Bar); ++i)
            result.push_back(ToolButtonAt(Bar, i));
        return result;
    }
    // Declared before Root because members are destroyed in reverse order: the tree, which was
    // given this controller's address, goes first.
    TKActionControler Controler;
    std::unique_ptr<TKCTContainers> Root = NewItem<TKCTContainers>(nullptr, 0, "Custom Toolbars");
    TAction* Open = nullptr;
};

} // namespace

TEST_F(ToolbarsFixture, ClassesAndPropertyRules)
{
    EXPECT_EQ(TKCTContainers::ClassInfo.ClassCode(), 180);
    EXPECT_EQ(TKCTContainers::ClassInfo.PropCount(), 3);
    EXPECT_EQ(TKCTContainer::ClassInfo.PropCount(), 7);
    EXPECT_EQ(TKCTSeperator::ClassInfo.PropCount(), 4);
    EXPECT_EQ(TKCTButton::ClassInfo.PropCount(), 6);
    EXPECT_FALSE(TKCTButton::ClassInfo.HasPersistentCode());
    EXPECT_TRUE(Root->HasOption(ioNoDelete));
    EXPECT_TRUE(Root->HasOption(ioNoDrag));

    TKCTContainer* bar = Root->AddToolbar();
    EXPECT_TRUE(bar->GetFlatButtons());
    EXPECT_FALSE(bar->GetShowCaptions());
    TKCTSeperator* sep = bar->AddSeperator();
    EXPECT_EQ(sep->GetSeperatorType(), stSeperator);
    EXPECT_EQ(sep->GetName(), "Seperator");
    // Widths are limited to 4..40: 2 is raised to 4, 100 is cut to 40, and 25 passes unchanged.
    for (auto [in, out] : {std::pair{2, 4}, {100, 40}, {25, 25}}) {
        sep->SetSeperatorWidth(in);
        EXPECT_EQ(sep->GetSeperatorWidth(), out) << in;
    }
    // 5 matches neither separator type, so the assignment is ignored and the old value stays. The
    // text form below does change it.
    sep->SetNumber(TKCTSeperator::piType, 5);
    EXPECT_EQ(sep->GetSeperatorType(), stSeperator);
    EXPECT_EQ(sep->GetText(TKCTSeperator::piType), "stSeperator");
    sep->SetText(TKCTSeperator::piType, "stDivider");
    EXPECT_EQ(sep->GetSeperatorType(), stDivider);
    TStringList choices;
    sep->GetChoices(TKCTSeperator::piType, choices);
    ASSERT_EQ(choices.Count(), 2);
    EXPECT_EQ(choices.Strings(1), "stSeperator");
}

TEST_F(ToolbarsFixture, AddButtonTakesOnlyCustomisableCommands)
{
    TKCTContainer* bar = Root->AddToolbar();
    // An unknown name and a command registered as not customisable are both refused with a null
    // result, and the definition stays empty.
    EXPECT_EQ(bar->AddButton("nosuch"), nullptr);
    EXPECT_EQ(bar->AddButton("HIDDEN"), nullptr);
    EXPECT_EQ(bar->GetCount(), 0);
    // The lookup ignores case, yet the button reports the name in its registered spelling,
    // APPOPEN.
    TKCTButton* open = bar->AddButton("appopen");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->GetButtonCaption(), "Open");
    EXPECT_EQ(open->GetName(), "Open");
    EXPECT_EQ(open->GetActionStdName(), "APPOPEN");
    EXPECT_EQ(bar->AddButton("GRID")->GetButtonStyle(), ctbsCheck);
    TKCTButton* zoom = bar->AddButton("ZOOM");
    EXPECT_EQ(zoom->GetButtonStyle(), ctbsDropDown);
    EXPECT_EQ(zoom->GetMenuStdName(), "ZoomMenu");
    EXPECT_EQ(zoom->GetText(TKCTButton::piStyle), "ctbsDropDown");
    // An out-of-range style number leaves the style taken from the command in place.
    zoom->SetNumber(TKCTButton::piStyle, 7);
    EXPECT_EQ(zoom->GetButtonStyle(), ctbsDropDown);
}

TEST_F(ToolbarsFixture, BuildToolBarFollowsTheDefinition)
{
    TKCTContainer* def = Root->AddToolbar();
    def->AddButton("APPOPEN");
    def->AddSeperator()->SetSeperatorWidth(12);
    def->AddButton("ZOOM");
    // Added as a bare child because AddButton would refuse this name. It stands for a definition
    // whose command no longer exists; such a button is still built, with its caption but without
    // an action.
    auto* unknown = static_cast<TKCTButton*>(def->AddChildOfClass(&TKCTButton::ClassInfo));
    unknown->SetButtonCaption("Gone");
    unknown->SetActionStdName("NOTREGISTERED");
    // Set after the buttons were added and still effective, since hints are applied when the bar
    // is built.
    def->SetShowHints(false);

    QToolBar bar;
    // A leftover button that the build must remove; otherwise five buttons would be counted below,
    // not four.
    CreateToolButton(&bar)->setText("old");
    def->BuildToolBar(&bar);
    std::vector<TToolButton*> b = Buttons(&bar);
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0]->Action(), Open);
    EXPECT_EQ(b[0]->Style(), tbsButton);
    EXPECT_FALSE(b[0]->ShowHint());
    EXPECT_EQ(b[1]->Style(), tbsSeparator);
    EXPECT_EQ(b[1]->width(), 12);
    EXPECT_EQ(b[2]->Style(), tbsDropDown);
    EXPECT_EQ(b[2]->menu(), nullptr); // no pop-up menu registered under that name
    EXPECT_EQ(b[3]->Action(), nullptr);
    EXPECT_EQ(b[3]->text(), "Gone");
    int tallest = 0;
    for (TToolButton* button : b)
        tallest = std::max(tallest, static_cast<QWidget*>(button)->sizeHint().height());
    EXPECT_EQ(bar.height(), tallest + 2);

    // An empty definition clears the bar and keeps its height.
    const int height = bar.height();
    // Ends because deleting a child also takes it out of its parent, which lowers GetCount.
    while (def->GetCount() > 0)
        delete def->GetItem(0);
    def->BuildToolBar(&bar);
    EXPECT_EQ(ToolButtonCount(&bar), 0);
    EXPECT_EQ(bar.height(), height);
}

TEST_F(ToolbarsFixture, SyncCoolBarFreesTheLastAndKeepsTheStandardBar)
{
    TCoolBar cool;
    auto* menu = new QToolBar;
    auto* keep = new QToolBar;
    cool.AddBand(menu);
    cool.AddBand(keep);
    // QPointer turns null when its toolbar is deleted, so freed bars can be detected without
    // touching dead memory.
    std::vector<QPointer<QToolBar>> others;
    for (int i = 0; i < 5; ++i) {
        others.emplace_back(new QToolBar);
        cool.AddBand(others.back().data());
    }
    for (int i = 0; i < 4; ++i)
        Root->AddToolbar()->AddButton("APPOPEN");
    // The second button marks definition 3, so the bar that received it can be told from the
    // others.
    static_cast<TKCTContainer*>(Root->GetItem(3))->AddButton("GRID");
    Root->SyncCoolBar(&cool, keep, menu);
    // Seven bands shrink to five: the menu bar plus one for each of the four definitions.
    // Definition 0 goes to the standard bar and 1 to 3 go to others[0] to others[2], which leaves
    // the last two bars to be freed.
    EXPECT_EQ(cool.BandCount(), 5);
    EXPECT_TRUE(others[3].isNull());
    EXPECT_TRUE(others[4].isNull());
    EXPECT_EQ(ToolButtonCount(menu), 0);
    EXPECT_EQ(Buttons(keep).size(), 1u);
    EXPECT_EQ(Buttons(others[2].data()).size(), 2u); // definition 3

    // Three definitions onto a bar with only the menu bar and the standard bar.
    TCoolBar cool2;
    auto* menu2 = new QToolBar;
    auto* keep2 = new QToolBar;
    cool2.AddBand(menu2);
    cool2.AddBand(keep2);
    delete Root->GetItem(3);
    static_cast<TKCTContainer*>(Root->GetItem(2))->AddButton("ZOOM");
    Root->SyncCoolBar(&cool2, keep2, menu2);
    // Here bands are missing: one menu bar plus three definitions need four, so two toolbars are
    // created. The last one carries definition 2, recognisable by its added ZOOM button.
    ASSERT_EQ(cool2.BandCount(), 4);
    EXPECT_EQ(Buttons(keep2).size(), 1u);
    auto* last = qobject_cast<QToolBar*>(cool2.Band(3)->Control());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Buttons(last).size(), 2u);
}
