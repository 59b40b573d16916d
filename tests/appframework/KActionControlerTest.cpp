/*
 * Tests the registry of named commands: adding and finding them, listing them for customising, and
 * giving them menus and images. The controler keeps an entry for each command while its action
 * lives in an action list. The last test shows that this list survives both Clear() and the
 * controler itself.
 */
#include "appframework/KActionControler.h"

#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// An image list of coloured squares, one per index.
class SquareImages : public IActionImages {
public:
    QIcon GetActionIcon(int32_t Index) const override
    {
        QPixmap p(16, 16);
        p.fill(Index == 0 ? Qt::red : Qt::blue);
        return QIcon(p);
    }
};

} // namespace

TEST(KActionControler, RegistersAndFindsCommandsByName)
{
    TKActionControler controler;
    // Without an action there is nothing to register: the call returns null and the entry count
    // stays 0.
    EXPECT_EQ(controler.AddAction(nullptr, "NONE", "", 0, true), nullptr);
    EXPECT_EQ(controler.GetEntryCount(), 0);

    int opened = 0;
    TAction* open = controler.AddNewAction(QKeySequence(Qt::CTRL | Qt::Key_O), "APPOPEN", "",
                                           "actOpen", "Open a file", 0, 0, true, "&Open...",
                                           nullptr, [&](QObject*) { ++opened; });
    // The name differs from the first only in case, so both entries compete in a lookup. The kind
    // 7 is out of range on purpose and must fall back to akPlain.
    TAction* other = controler.AddNewAction(QKeySequence(), "appopen", "", "", "", -1, 7, false,
                                            "Second", nullptr, nullptr);
    ASSERT_EQ(controler.GetEntryCount(), 2);
    EXPECT_EQ(open->ActionList(), controler.GetActionList());
    EXPECT_EQ(open->Name(), "actOpen");
    EXPECT_EQ(controler.GetEntry(1)->Kind, akPlain); // 7 is no kind
    EXPECT_EQ(controler.GetEntry(0)->Controler, &controler);

    // Lower case finds the command; of two with one name the first registered wins.
    EXPECT_EQ(controler.FindEntry("appOpen"), controler.GetEntry(0));
    EXPECT_EQ(controler.FindAction("APPOPEN"), open);
    EXPECT_EQ(controler.FindAction("MISSING"), nullptr);
    EXPECT_NE(other, open);
    // The second command has no handler, so a count of 1 also proves that the lookup reached the
    // first.
    controler.FindAction("appopen")->trigger();
    EXPECT_EQ(opened, 1);
}

TEST(KActionControler, ListsCustomisableCommands)
{
    TKActionControler controler;
    controler.AddNewAction({}, "APPOPEN", "", "", "", 0, akPlain, true, "Open", nullptr, nullptr);
    controler.AddNewAction({}, "ROUTE", "", "", "", 0, akCheck, false, "Route", nullptr, nullptr);
    controler.AddNewAction({}, "LAYERS", "LayerMenu", "", "", 0, akDropDown, true, "Layers",
                           nullptr, nullptr);
    // The stale entry shows that ListActions() replaces the contents; if it appended, the size
    // would be 4 instead of 3.
    std::vector<TKActionListEntry> list{{"stale", nullptr}};
    controler.ListActions(list, false);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].first, "Route");
    EXPECT_EQ(list[1].second, controler.GetEntry(1));
    // With true only commands added as customisable remain. Route was added with false, so Layers
    // moves up from index 2 to 1.
    controler.ListActions(list, true);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].first, "Open");
    EXPECT_EQ(list[1].first, "Layers");
    EXPECT_EQ(list[1].second->Group, "LayerMenu");
}

TEST(KActionControler, PopupMenusAndImages)
{
    TKActionControler controler;
    EXPECT_EQ(controler.FindPopupMenu("LayerMenu"), nullptr);
    QMenu menu;
    controler.PopupMenus.emplace_back("LayerMenu", &menu);
    EXPECT_EQ(controler.FindPopupMenu("layermenu"), &menu);

    TAction* action = controler.AddNewAction({}, "APPOPEN", "", "", "", 1, akPlain, true, "Open",
                                             nullptr, nullptr);
    // Image index 1 has no effect until an image list is set; SetImages() then has to reach
    // actions that were added earlier.
    EXPECT_TRUE(action->icon().isNull());
    SquareImages images;
    controler.SetImages(&images);
    EXPECT_EQ(controler.GetImages(), &images);
    EXPECT_EQ(controler.GetActionList()->Images(), &images);
    EXPECT_FALSE(action->icon().isNull());
    // The images are declared after the controler and are destroyed before it, so they are
    // detached here to leave no dangling pointer.
    controler.SetImages(nullptr);
}

TEST(KActionControler, ActionsOutliveTheControler)
{
    TActionList* list = nullptr;
    TAction* action = nullptr;
    int executed = 0;
    {
        TKActionControler controler;
        list = controler.GetActionList();
        action = controler.AddNewAction({}, "APPOPEN", "", "", "", 0, akPlain, true, "Open",
                                        nullptr, [&](QObject*) { ++executed; });
        // Clear() drops the entries but not the actions: the entry count falls to 0 while the list
        // still holds 1.
        controler.Clear();
        EXPECT_EQ(controler.GetEntryCount(), 0);
        EXPECT_EQ(list->ActionCount(), 1);
    }
    ASSERT_EQ(list->ActionCount(), 1);
    EXPECT_EQ(list->Actions()[0], action);
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(executed, 1);
    // The list outlived the controler, so the test frees it, after the last use of its action.
    delete list;
}
