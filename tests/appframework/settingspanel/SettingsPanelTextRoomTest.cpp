// The room a settings panel's captions need: at the least width it answers every caption is
// drawn whole, a pixel narrower the widest one is cut, and folded groups are measured as if
// open without being left open or telling their observers.

#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/settingspanel/KCSPGroups.h"
#include "appframework/settingspanel/KCSPItemKinds.h"
#include "appframework/settingspanel/KCSettingsPanel.h"
#include "itemframework/items/KObserverManager.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

bool Names(const std::vector<std::string>& Cut, const std::string& Caption)
{
    return std::find(Cut.begin(), Cut.end(), Caption) != Cut.end();
}

} // namespace

TEST(SettingsPanelTextRoom, LeastWidthShowsEachKindOfCaptionWhole)
{
    const auto none = [](TKCSPDisplayItem*) {};
    // Each kind of item that draws a caption, alone in a panel, with a short and a long text.
    const struct {
        const char* Kind;
        std::function<TKCSPDisplayItem*(TKCSPDisplayItems&, const std::string&)> Add;
    } kinds[] = {
        {"title",
         [](TKCSPDisplayItems& I, const std::string& T) {
             return I.AddTitle(nullptr, 18, T, 0, clBtnFace, clBtnText, true);
         }},
        {"button",
         [&](TKCSPDisplayItems& I, const std::string& T) {
             return I.AddButton(nullptr, T, none, 22, T);
         }},
        {"check button in the right half",
         [&](TKCSPDisplayItems& I, const std::string& T) {
             TKCSPDisplayItemSplitter* split = I.AddSplitter(nullptr, 0, 50, 0, 0, 0, 0);
             I.AddCheckButton(split->GetLeft(), "Left", none, false, 18, 11, false, "Left");
             return I.AddCheckButton(split->GetRight(), T, none, true, 18, 11, false, T);
         }},
        {"radio button in a folded group",
         [&](TKCSPDisplayItems& I, const std::string& T) {
             TKCSPDisplayItem* fold = I.AddFoldGroup(nullptr, 18, "Options", 8, true, "Options");
             return I.AddRadioButton(fold, T, none, true, 18, 11, T);
         }},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.Kind);
        int32_t least[2] = {};
        int32_t n = 0;
        for (const std::string text : {"Print Map Scale", "Print Map Scale and Print Map Grid"}) {
            TKCSettingsPanel panel;
            panel.resize(150, 300);
            k.Add(panel.Items(), text);
            const int32_t w = panel.LeastWidthForTexts(20, 800);
            ASSERT_LT(w, 800) << text;
            EXPECT_TRUE(panel.CutTextsAt(w).empty()) << text << " at " << w;
            EXPECT_TRUE(Names(panel.CutTextsAt(w - 1), text)) << text << " at " << w - 1;
            least[n++] = w;
        }
        // The room follows the text's width.
        EXPECT_GT(least[1], least[0] + 40);
    }
}

TEST(SettingsPanelTextRoom, FoldedGroupsAreMeasuredAndStayFolded)
{
    TKCSettingsPanel panel;
    panel.resize(150, 300);
    TKCSPDisplayItems& items = panel.Items();
    auto* fold = items.AddFoldGroup(nullptr, 18, "Map Print Options", 8, true, "Options");
    items.AddCheckButton(fold, "Print User Object Info", [](TKCSPDisplayItem*) {}, false, 18, 11,
                         false, "Info");
    ASSERT_TRUE(fold->GetFoldedUp());
    int notes = 0;
    const char code = 0;
    TKObserverCallback count(&code, [&](TKObservedItem*, TKObservedItem*, int32_t) { ++notes; });
    TKObserverManager::Instance()->RegisterObserver(&notes, &items, count, -1, true);

    const std::vector<std::string> cut = panel.CutTextsAt(60);
    EXPECT_TRUE(Names(cut, "Print User Object Info"));
    EXPECT_TRUE(Names(cut, "Map Print Options"));
    EXPECT_TRUE(fold->GetFoldedUp());
    EXPECT_EQ(notes, 0);
    EXPECT_FALSE(items.IsSuspended());
    TKObserverManager::Instance()->DeregisterObserver(&notes, &items, count);

    // What the panel then draws at that width marks the same caption cut.
    fold->SetFoldedUp(false);
    TBitmap picture(60, 100);
    panel.DrawContent(&picture.Canvas(), TRect(0, 0, 60, 100));
    EXPECT_GT(fold->GetTextCut(), 0);
}
