/*
 * Checks search presets, named values kept in folders that may be nested, and the step that
 * prepares them before use. PreparePresets walks the folders, asks the user for each preset marked
 * to prompt, and resets those marked to initialise. The queries are modal dialogs, so a test must
 * queue its answer with AnswerQuery before calling PreparePresets; the fixture records the prompts
 * and captions shown.
 */
#include "browserservices/KCSearchPreset.h"

#include "BrowserTestItems.h"

#include <QApplication>
#include <QInputDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class SearchPresets : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        Folder = NewItem<TKCSearchPresets>(nullptr, 1, "Presets");
    }
    void TearDown() override
    {
        Folder.reset();
        BrowserTest::TearDown();
    }
    TKCSearchPreset* AddPreset(TKC* In, const std::string& Name, const std::string& Value)
    {
        auto* P = static_cast<TKCSearchPreset*>(In->AddChildOfClass(&TKCSearchPreset::ClassInfo));
        P->SetName(Name);
        P->SetValue(Value);
        return P;
    }
    // Answers the next input query with Text (OK), or cancels it when Text is null; records
    // the prompt it was shown.
    void AnswerQuery(const char* Text)
    {
        // The dialog blocks its caller, so the answer is queued as a zero timer that fires once
        // the dialog runs its own event loop.
        QTimer::singleShot(0, [this, Text] {
            auto* D = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            // A failed assertion here leaves only the lambda, not the test that queued it.
            ASSERT_NE(D, nullptr);
            Prompts.push_back(D->labelText().toStdString());
            Captions.push_back(D->windowTitle().toStdString());
            if (Text) {
                D->setTextValue(Text);
                D->accept();
            } else {
                D->reject();
            }
        });
    }

    std::unique_ptr<TKCSearchPresets> Folder;
    std::vector<std::string> Prompts;
    std::vector<std::string> Captions;
};

TEST_F(SearchPresets, ClassesAndProperties)
{
    EXPECT_EQ(TKCSearchPresets::ClassInfo.ClassCode(), 80);
    EXPECT_EQ(TKCSearchPreset::ClassInfo.ClassCode(), 82);
    EXPECT_EQ(Folder->IndexOfChildCode(82), 0);
    EXPECT_EQ(Folder->IndexOfChildCode(80), 1);
    TKCSearchPreset* P = AddPreset(Folder.get(), "Depth", "12");
    const char* Tags[] = {"SPP", "PCV", "PIN", "PIV"};
    // Relies on the four property indices being consecutive from piPrompt on, in the order of
    // Tags.
    for (int32_t I = 0; I < 4; ++I)
        EXPECT_EQ(P->GetPropTag(TKCSearchPreset::piPrompt + I), Tags[I]);
    P->SetText(TKCSearchPreset::piInitialValue, "3");
    P->SetBool(TKCSearchPreset::piInitialise, true);
    EXPECT_EQ(P->GetText(TKCSearchPreset::piValue), "12");
    EXPECT_EQ(P->GetInitialValue(), "3");
    EXPECT_TRUE(P->GetBool(TKCSearchPreset::piInitialise));
    EXPECT_FALSE(P->GetBool(TKCSearchPreset::piPrompt));

    TChangeCount Changes;
    Changes.Watch(P);
    // Writing back a value already held must not notify; a real change sends exactly one cfValue.
    P->SetValue("12");
    P->SetBool(TKCSearchPreset::piInitialise, true);
    EXPECT_EQ(Changes.Count(), 0u);
    P->SetValue("13");
    EXPECT_EQ(*Changes.Flags, std::vector<int32_t>{cfValue});
}

TEST_F(SearchPresets, PreparingPromptsOrInitialisesDownTheFolders)
{
    TKCSearchPreset* Asked = AddPreset(Folder.get(), "Asked", "old");
    Asked->SetPrompt(true);
    // Prompting wins over initialising.
    Asked->SetInitialise(true);
    Asked->SetInitialValue("initial");
    // Reset sits two folders down and Plain one, so the checks fail if only the top folder is
    // visited.
    auto* Sub = static_cast<TKC*>(Folder->AddChildOfClass(&TKCSearchPresets::ClassInfo));
    auto* Deeper = static_cast<TKC*>(Sub->AddChildOfClass(&TKCSearchPresets::ClassInfo));
    TKCSearchPreset* Reset = AddPreset(Deeper, "Reset", "used");
    Reset->SetInitialise(true);
    Reset->SetInitialValue("fresh");
    TKCSearchPreset* Plain = AddPreset(Sub, "Plain", "kept");
    Plain->SetInitialValue("ignored");

    // One answer covers the whole run, as only Asked may open a dialog. Plain has an initial value
    // but neither flag, so it keeps "kept".
    AnswerQuery("typed");
    PreparePresets(Folder.get());
    EXPECT_EQ(Asked->GetValue(), "typed");
    EXPECT_EQ(Prompts, std::vector<std::string>{"Asked"});
    EXPECT_EQ(Captions, std::vector<std::string>{"Set Preset Value"});
    EXPECT_EQ(Reset->GetValue(), "fresh");
    EXPECT_EQ(Plain->GetValue(), "kept");

    // Cancelling keeps the previous value.
    AnswerQuery(nullptr);
    // Asked is also marked to initialise, so this shows that cancelling does not fall back to
    // "initial" either.
    PreparePresets(Folder.get());
    EXPECT_EQ(Asked->GetValue(), "typed");
    PreparePresets(nullptr);
}

} // namespace
