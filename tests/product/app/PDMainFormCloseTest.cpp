// A close asked for while the start loads the user's documents: the load lets events run, so
// the window manager's close, the Exit command or a quit reach the main window in the middle of
// it. The close waits for the start, and then saves and ends as a close at any other time.

#include "product/app/PDMainForm.h"

#include "itemframework/items/KC.h"
#include "itemframework/items/KCTraveler.h"
#include "mapengine/geometry/KMapTypes.h"
#include "product/app/PDAppControl.h"
#include "product/app/PDManager.h"
#include "product/data/PDIconPoint.h"
#include "tests/product/ProgramFolder.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/ObjectFileWriter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Steps;
constexpr TKMapPoint IconPlace{27800000, 61850000};

class TStepControl : public TPDAppControl {
public:
    void DelayedStart() override
    {
        TPDAppControl::DelayedStart();
        Steps.push_back("started");
    }
    bool Shutdown() override
    {
        Steps.push_back("shut down");
        return TPDAppControl::Shutdown();
    }
};

// The product's window, with a close asked for when the first document is being read.
class TCloseWhileLoadingForm : public TPDMainForm {
public:
    TKAppControlFactory GetAppControlClass() override
    {
        return [] {
            return std::unique_ptr<TKAppControlHooks>(
                TKAppControl::AccessInstanceOf<TStepControl>(1));
        };
    }
    void ShowProcessStatus(void* Sender, const std::string& Title, const std::string& Message,
                           int32_t Percent) override
    {
        TPDMainForm::ShowProcessStatus(Sender, Title, Message, Percent);
        // The progress call that said this runs the queued events next.
        if (Message.rfind("Retrieving ", 0) == 0 && AskClose)
            std::exchange(AskClose, {})(*this);
        // The documents are in: the icon added now is the user's data to save at the close.
        if (Message == "Initializing map layers..." && Control())
            Control()->GetDataManager()->AddIcon(IconPlace, 1000, 3);
    }
    std::function<void(TCloseWhileLoadingForm&)> AskClose;
};

// Closed as the window manager closes a window (the close button, Alt+F4).
void QueueWindowManagerClose(QWidget& Form)
{
    QCoreApplication::postEvent(Form.windowHandle(), new QCloseEvent);
}

void WriteCounter(const std::string& FileName, int32_t Value)
{
    TBytes bytes(4);
    std::memcpy(bytes.data(), &Value, 4);
    WriteFileBytes(FileName, bytes);
}

int32_t ReadCounter(const std::string& FileName)
{
    const TBytes bytes = ReadFileBytes(FileName);
    int32_t value = 0;
    if (bytes.size() == 4)
        std::memcpy(&value, bytes.data(), 4);
    return value;
}

} // namespace

TEST(PDMainFormClose, ACloseAskedForWhileTheStartLoadsWaitsForItThenSaves)
{
    struct Case {
        const char* Name;
        std::function<void(TCloseWhileLoadingForm&)> Ask;
    };
    const Case cases[] = {
        {"the window manager's close",
         [](TCloseWhileLoadingForm& F) { QueueWindowManagerClose(F); }},
        {"the window closed by a command",
         [](TCloseWhileLoadingForm& F) {
             QMetaObject::invokeMethod(&F, [&F] { F.close(); }, Qt::QueuedConnection);
         }},
        {"every window closed, as a quit does",
         [](TCloseWhileLoadingForm&) {
             QMetaObject::invokeMethod(qApp, &QApplication::closeAllWindows, Qt::QueuedConnection);
         }},
        {"a second close while the first waits",
         [](TCloseWhileLoadingForm& F) {
             QueueWindowManagerClose(F);
             QueueWindowManagerClose(F);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ProgramFolder folder;
        const std::string counter = folder.File("Padrel.cnt");
        WriteCounter(counter, 5000);
        const TBytes tree = ReadFileBytes(folder.File("Padrel.ml"));
        Steps.clear();
        MessageCatcher boxes;

        std::unique_ptr<TCloseWhileLoadingForm> form(KCreateMainForm<TCloseWhileLoadingForm>());
        form->AskClose = c.Ask;
        form->show();
        const auto started = [] {
            return std::find(Steps.begin(), Steps.end(), "started") != Steps.end();
        };
        ASSERT_TRUE(RunUntil([&] { return started() && !form->isVisible(); }));
        EXPECT_FALSE(form->AskClose) << "asked for inside the load";
        // One close, after the start (what is still queued runs first); the window is gone,
        // and nothing went wrong on the way.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(Steps, (std::vector<std::string>{"started", "shut down"}));
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Texts()[0] : std::string());
        form.reset();

        // The counter read before it was written; the layer tree as it was; the icon saved.
        EXPECT_GT(ReadCounter(counter), 5000);
        EXPECT_EQ(ReadFileBytes(folder.File("Padrel.ml")), tree);
        auto next = StartPadrel<TPDMainForm>();
        TKC* icons = next->Control()->GetDataManager()->GetIconPoints();
        std::vector<TKMapPoint> places;
        for (TKCTraveler walk(icons); !walk.IsDone(); walk.Next())
            if (auto* icon = dynamic_cast<TPDIconPoint*>(walk.GetCurrent());
                icon && icon->GetMapData())
                places.push_back(MapRectCenter(icon->GetExtent(false)));
        EXPECT_EQ(places, (std::vector<TKMapPoint>{IconPlace}));
        CloseAndFree(next);
    }
}
