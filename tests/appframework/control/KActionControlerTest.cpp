/*
 * Tests the registry of named commands: registering and finding them whatever the case, listing
 * them for customising, handing out popup menus and images, and lifetime. An entry describes a
 * command, while its action sits in the controler's action list. The last test rests on that
 * split: it clears the entries and destroys the controler, then still runs the action.
 */
#include "appframework/control/KActionControler.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageList.h"

#include "tests/support/StringLists.h"
#include <QIcon>
#include <QMenu>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// An image list of two coloured squares.
void FillImages(TImageList& Images)
{
    // Red gets index 0 and blue index 1, the index the image test gives its action.
    for (TColor colour : {clRed, clBlue}) {
        TBitmap square(16, 16);
        square.Canvas().Brush.Color = colour;
        square.Canvas().FillRect(Rect(0, 0, 16, 16));
        Images.Add(square);
    }
}

} // namespace

TEST(KActionControler, RegistersAndFindsCommandsByName)
{
    TKActionControler controler;
    // A null action is refused: null comes back and no entry is made.
    EXPECT_EQ(controler.AddAction(nullptr, "NONE", "", 0, true), nullptr);
    EXPECT_EQ(controler.GetEntryCount(), 0);

    int opened = 0;
    TAction* open = controler.AddNewAction(QKeySequence(Qt::CTRL | Qt::Key_O), "APPOPEN", "",
                                           "actOpen", "Open a file", 0, 0, true, "&Open...",
                                           nullptr, [&](QObject*) { ++opened; });
    // The same name in another case is accepted as a second entry, so names need not be unique.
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
    TStringList list;
    // Left in to prove that ListActions empties the list before it fills it.
    list.Add("stale");
    controler.ListActions(list, false);
    EXPECT_EQ(Strings(list), (std::vector<std::string>{"Open", "Route", "Layers"}));
    EXPECT_EQ(list.Objects(1), controler.GetEntry(1));
    // With true, ROUTE drops out, registered as not customisable; index 1 then means Layers
    // instead of Route.
    controler.ListActions(list, true);
    EXPECT_EQ(Strings(list), (std::vector<std::string>{"Open", "Layers"}));
    EXPECT_EQ(list.ObjectAs<TKActionControlerAction>(1)->Group, "LayerMenu");
}

TEST(KActionControler, PopupMenusAndImages)
{
    TKActionControler controler;
    EXPECT_EQ(controler.FindPopupMenu("LayerMenu"), nullptr);
    QMenu menu;
    controler.PopupMenus.AddObject("LayerMenu", &menu);
    EXPECT_EQ(controler.FindPopupMenu("layermenu"), &menu);

    TAction* action = controler.AddNewAction({}, "APPOPEN", "", "", "", 1, akPlain, true, "Open",
                                             nullptr, nullptr);
    // The action is older than the images, so its icon can come only from SetImages reaching
    // actions already registered.
    EXPECT_TRUE(action->icon().isNull());
    TImageList images;
    FillImages(images);
    controler.SetImages(&images);
    EXPECT_EQ(controler.GetImages(), &images);
    EXPECT_EQ(controler.GetActionList()->Images(), &images);
    EXPECT_FALSE(action->icon().isNull());
    // The image list is declared after the controler and dies first, so it is detached here.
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
        // Clear drops the entries alone; the action stays in the list.
        controler.Clear();
        EXPECT_EQ(controler.GetEntryCount(), 0);
        EXPECT_EQ(list->ActionCount(), 1);
    }
    ASSERT_EQ(list->ActionCount(), 1);
    EXPECT_EQ(list->Actions()[0], action);
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(executed, 1);
    // The controler left the list behind, so the test has to free it.
    delete list;
}
