// Where the tool windows come back after a restart, as the user meets them: a window left
// maximised at close opens at its last normal place and size, wholly on the screen, and the
// main window stays in sight.
#include "product/app/PDFormControler.h"
#include "product/forms/PDGenToolsForm.h"
#include "product/forms/PDMapToolsForm.h"
#include "tests/product/SampleProgram.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/WindowShots.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <functional>

namespace {

struct ToolWindowCase {
    const char* Name;
    Qt::Key Key; // the key that shows the window on its last page
    std::function<QWidget*(TPDFormControler*)> Window;
};

std::string Text(const QRect& R)
{
    return std::to_string(R.x()) + "," + std::to_string(R.y()) + " " + std::to_string(R.width()) +
           "x" + std::to_string(R.height());
}

QWidget* ShowByKey(TPDMainForm* Form, const ToolWindowCase& Case)
{
    QTest::keyClick(Form->MainMap, Case.Key);
    QWidget* window = Case.Window(TPDFormControler::AccessInstance(0));
    if (!window || !RunUntil([&] { return window->isVisible(); }, 3000))
        return nullptr;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(WaitForSettledFrame(window)) << Case.Name;
    return window;
}

} // namespace

TEST(PDToolWindows, MaximisedAtCloseComesBackAtItsLastNormalPlace)
{
    const ToolWindowCase cases[] = {
        {"General Tools", Qt::Key_F4,
         [](TPDFormControler* F) -> QWidget* { return F->GenToolsForm.get(); }},
        {"Map Tools", Qt::Key_F2,
         [](TPDFormControler* F) -> QWidget* { return F->MapToolsForm.get(); }},
    };
    for (const ToolWindowCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SampleProgram folder;
        QRect normal;
        {
            auto form = StartPadrel<TPDMainForm>();
            QWidget* tools = ShowByKey(form.get(), c);
            ASSERT_NE(tools, nullptr);
            normal = tools->geometry();
            tools->showMaximized();
            ASSERT_TRUE(WaitForSettledFrame(tools, [&] {
                return tools->isMaximized() && tools->width() > normal.width();
            })) << Text(tools->geometry());
            CloseAndFree(form);
        }
        auto form = StartPadrel<TPDMainForm>();
        QWidget* tools = ShowByKey(form.get(), c);
        ASSERT_NE(tools, nullptr);
        SaveScreenShot("after-maximised-close-" + QString(c.Name).replace(' ', '-').toLower());
        // What "Restore" gives the user: the window at its last normal size and place.
        if (tools->isMaximized()) {
            tools->showNormal();
            ASSERT_TRUE(WaitForSettledFrame(tools, [&] { return !tools->isMaximized(); }));
        }
        EXPECT_EQ(tools->size(), normal.size()) << Text(tools->geometry());
        EXPECT_LE((tools->geometry().topLeft() - normal.topLeft()).manhattanLength(), 2)
            << Text(tools->geometry()) << " was " << Text(normal);
        const QRect screen = tools->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(FrameOf(tools)))
            << Text(FrameOf(tools)) << " on " << Text(screen);
        // The main window is not buried under it.
        EXPECT_FALSE(tools->frameGeometry().contains(form->frameGeometry()));
        CloseAndFree(form);
    }
}
