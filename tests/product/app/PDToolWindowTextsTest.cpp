// The tool windows at their default sizes in the running program, under the screen's own fonts:
// every caption shows whole, and the user-objects page splits its width between its two trees
// however the window was first shown.
#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/settingspanel/KCSPGroups.h"
#include "appframework/settingspanel/KCSettingsPanel.h"
#include "databrowser/treeview/KCTreeView.h"
#include "product/app/PDAppControl.h"
#include "product/app/PDFormControler.h"
#include "product/forms/PDGenToolsForm.h"
#include "product/forms/PDUserObjPropForm.h"
#include "tests/product/SampleProgram.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/WindowShots.h"

#include <QPushButton>
#include <QTest>
#include <algorithm>

namespace {

std::string Joined(const std::vector<std::string>& Texts)
{
    std::string all;
    for (const std::string& t : Texts)
        all += (all.empty() ? "" : ", ") + t;
    return all;
}

TPDGenToolsForm* ShowGeneralTools(TPDMainForm* Form, Qt::Key Key)
{
    QTest::keyClick(Form->MainMap, Key, Qt::ControlModifier);
    TPDGenToolsForm* tools = TPDFormControler::AccessInstance(0)->GenToolsForm.get();
    if (!tools || !RunUntil([&] { return tools->isVisible(); }, 3000))
        return nullptr;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(tools));
    EXPECT_TRUE(WaitForSettledFrame(tools));
    return tools;
}

// The captions below Container that the panel could not show whole since this was last asked.
std::vector<std::string> PaintedCut(const TKC& Container)
{
    std::vector<std::string> cut;
    for (int32_t i = 0; i < Container.GetCount(); ++i) {
        TKCItem* item = Container.GetItem(i);
        if (auto* d = dynamic_cast<TKCSPDisplayItem*>(item); d && d->GetTextCut() > 0) {
            cut.push_back(d->GetItemText() + " (" + std::to_string(d->GetTextCut()) + " px)");
            d->ClearTextCut();
        }
        if (const TKC* inner = item->AsContainer()) {
            const std::vector<std::string> more = PaintedCut(*inner);
            cut.insert(cut.end(), more.begin(), more.end());
        }
    }
    return cut;
}

} // namespace

// The icon pane is half the page also when the page is the first one the window shows, at the
// default size and at the size kept from the last session.
TEST(PDToolWindows, UserObjectsPageSharesItsWidthOverARestart)
{
    SampleProgram folder;
    // The default size first; the window is then made larger, and the next session starts so.
    const QSize later(640, 320);
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "restarted" : "first");
        auto form = StartPadrel<TPDMainForm>();
        // Ctrl+U: the user's icons and map objects.
        TPDGenToolsForm* tools = ShowGeneralTools(form.get(), Qt::Key_U);
        ASSERT_NE(tools, nullptr);
        ASSERT_EQ(tools->GetPage(), gtpUserObjects);
        ASSERT_TRUE(tools->IconTree && tools->UMOTree);
        if (restarted) {
            EXPECT_EQ(tools->size(), later);
        }
        const int half = (tools->width() - 3) / 2;
        QWidget* iconPane = tools->IconTree->parentWidget();
        QWidget* objectPane = tools->UMOTree->parentWidget();
        // Half of the page, unless the object pane needs more for its buttons' captions.
        const int iconWidth = std::min(half, tools->width() - 3 - objectPane->minimumWidth());
        EXPECT_GE(iconWidth, 150);
        EXPECT_NEAR(iconPane->width(), iconWidth, 2) << "of " << tools->width();
        EXPECT_NEAR(objectPane->width(), tools->width() - 3 - iconWidth, 2);
        EXPECT_EQ(Joined(CutOffControls(tools)), "");
        // A new shape selected in its tree: "Attach Comments..." shows whole too.
        form->Control()->AddShape();
        ASSERT_TRUE(RunUntil([&] { return tools->UMOCommentsBtn->isEnabled(); }, 3000));
        EXPECT_EQ(tools->UMOCommentsBtn->text(), "Attach Comments...");
        // (The row is laid out again on the next pass of the event loop.)
        RunUntil([&] { return CutOffControls(tools).empty(); }, 1000);
        EXPECT_EQ(Joined(CutOffControls(tools)), "");
        SaveScreenShot("user-objects-" + QString::number(tools->width()));
        if (!restarted) {
            tools->resize(later);
            ASSERT_TRUE(WaitForSettledFrame(tools, [&] { return tools->size() == later; }));
        }
        CloseAndFree(form);
    }
}

// The properties window of a new icon, shape and text, as "Add" opens it: every label, button
// and choice shows its caption whole, and every control lies inside the window.
TEST(PDToolWindows, NewObjectWindowsShowTheirCaptionsWhole)
{
    SampleProgram folder;
    auto form = StartPadrel<TPDMainForm>();
    TPDAppControl* control = form->Control();
    const struct {
        const char* Name;
        void (TPDAppControl::*Add)();
    } cases[] = {{"New Shape", &TPDAppControl::AddShape},
                 {"New Line", &TPDAppControl::AddLine},
                 {"New Icon", &TPDAppControl::AddIcon},
                 {"New Text", &TPDAppControl::AddText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        (control->*c.Add)();
        QWidget* window = TPDFormControler::AccessInstance(0)->UserObjPropForm.get();
        ASSERT_TRUE(window && RunUntil([&] { return window->isVisible(); }, 3000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(WaitForSettledFrame(window));
        RunUntil([&] { return CutOffControls(window).empty(); }, 1000);
        EXPECT_EQ(Joined(CutOffControls(window)), "");
        EXPECT_GE(window->width(), 201);
        EXPECT_GE(window->height(), 222);
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisibleTo(window)) {
                const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
                EXPECT_TRUE(window->rect().contains(r)) << w->objectName().toStdString();
            }
        SaveScreenShot(QString(c.Name).replace(' ', '-').toLower());
    }
    CloseAndFree(form);
}

// Ctrl+P at the default size: every caption of the print settings shows whole, its folded
// groups opened one by one as the user opens them, and the preview keeps its room.
TEST(PDToolWindows, PrintPreviewSettingsShowTheirCaptionsWhole)
{
    SampleProgram folder;
    auto form = StartPadrel<TPDMainForm>();
    TPDGenToolsForm* tools = ShowGeneralTools(form.get(), Qt::Key_P);
    ASSERT_NE(tools, nullptr);
    ASSERT_EQ(tools->GetPage(), gtpPrint);
    TKCSettingsPanel* settings = tools->PrintSettingsPanel;
    ASSERT_TRUE(settings && tools->PrintPreviewPanel);
    EXPECT_GE(settings->width(), 185);
    EXPECT_GE(tools->PrintPreviewPanel->width(), 150);
    // What the panel measures agrees with what it draws: narrower by far, captions are cut.
    EXPECT_FALSE(settings->CutTextsAt(120).empty());
    EXPECT_EQ(Joined(settings->CutTextsAt(settings->width())), "");
    // Each group opened as the user opens it, and drawn so.
    std::vector<TKCSPDisplayItemGroup*> groups;
    TKCSPDisplayItems& items = settings->Items();
    for (int32_t i = 0; i < items.GetCount(); ++i)
        if (auto* g = dynamic_cast<TKCSPDisplayItemGroup*>(items.GetItem(i)))
            groups.push_back(g);
    ASSERT_EQ(groups.size(), 4u);
    PaintedCut(items);
    for (TKCSPDisplayItemGroup* g : groups) {
        SCOPED_TRACE(g->GetItemText());
        for (TKCSPDisplayItemGroup* other : groups)
            other->SetFoldedUp(other != g);
        settings->repaint();
        EXPECT_EQ(Joined(PaintedCut(items)), "");
        SaveScreenShot("print-preview-" +
                       QString::fromStdString(g->GetItemText()).replace(' ', '-').toLower());
    }
    CloseAndFree(form);
}
