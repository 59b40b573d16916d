/*
 * Checks how the item application control lists search presets for an item, finds a preset from
 * its code and brings the target of a search result into view. The fixture makes a fresh control
 * and two item trees: a holder with nested presets beside a plain entry, and a global presets
 * container that the control uses only after a test assigns it to GlobalSearchPresets. The last
 * test works on a root of the control's own provider instead, and ends by releasing the control to
 * watch the search manager hook run.
 */
#include "appframework/control/KCExtAppControl.h"

#include "ItemAppTestClasses.h"
#include "browserservices/KCSearchPreset.h"
#include "browserservices/KCSearchResult.h"
#include "platform/core/StringList.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempRegistry.h"

#include <gtest/gtest.h>

namespace {

// A container that may hold search presets, as a search definition does.
class TPresetHolder : public TKC {
    KC_ITEM_CLASS(TPresetHolder)
    using TKC::TKC;
};
// Both classes are needed: the fixture puts a presets container and a plain entry side by side
// under one holder, so the entry has presets near it.
constexpr const TKCClassInfo* HolderChildren[] = {&TKCSearchPresets::ClassInfo,
                                                  &TAppEntry::ClassInfo};
KC_DEFINE_ITEM_CLASS(TPresetHolder, TKC,
                     {.ClassCode = 3401,
                      .DisplayName = "Preset Holder",
                      .ChildClasses = HolderChildren});

TKCSearchPreset* AddPreset(TKC* Folder, const std::string& Name)
{
    auto* P = static_cast<TKCSearchPreset*>(Folder->AddChildOfClass(&TKCSearchPreset::ClassInfo));
    P->SetName(Name);
    return P;
}

class ExtAppControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old control goes first and the setup is complete before MakeItemControl runs, so
        // nothing set by an earlier test carries over.
        TKAppControl::ReleaseInstance();
        ControlSetup() = TControlSetup();
        ControlSetup().ProgramFolder = Data.Path().string() + "/";
        C = MakeItemControl();
        Holder = NewItem<TPresetHolder>(nullptr, 500, "Holder");
        Local = static_cast<TKC*>(Holder->AddChildOfClass(&TKCSearchPresets::ClassInfo));
        Local->SetName("Local");
        Depth = AddPreset(Local, "Depth");
        // Sub lies inside Local, which puts Tide one level deeper than Depth and shows that nested
        // folders are searched too.
        auto* Sub = static_cast<TKC*>(Local->AddChildOfClass(&TKCSearchPresets::ClassInfo));
        Sub->SetName("Sub");
        Tide = AddPreset(Sub, "Tide");
        Entry = Holder->AddChildOfClass(&TAppEntry::ClassInfo);
        Global = NewItem<TKCSearchPresets>(nullptr, 600, "Global");
        Shared = AddPreset(Global.get(), "Shared");
    }
    void TearDown() override
    {
        Holder.reset();
        Global.reset();
        TKAppControl::ReleaseInstance();
        TestLog().clear();
    }

    TempRegistry Registry;
    TempDir Data;
    // Not owned here: the control goes with ReleaseInstance, the local items with Holder, and
    // Shared with Global.
    TTestItemControl* C = nullptr;
    std::unique_ptr<TPresetHolder> Holder;
    TKC* Local = nullptr;
    TKCSearchPreset* Depth = nullptr;
    TKCSearchPreset* Tide = nullptr;
    TKCItem* Entry = nullptr;
    std::unique_ptr<TKCSearchPresets> Global;
    TKCSearchPreset* Shared = nullptr;
};

TEST_F(ExtAppControl, ListsNearAndGlobalPresets)
{
    TStringList Names;
    // This leftover must vanish, as the call replaces the contents of the list. The second call
    // shows the same: two local presets and one global give 3, where appending would give 5.
    Names.Add("stale");
    C->ListSearchPresets(Entry, Names);
    // A line names only the folder directly around the preset, so Tide appears under Sub without
    // Local in front.
    EXPECT_EQ(Names.Text(), "Local:Depth\r\nSub:Tide\r\n");
    C->GlobalSearchPresets = Global.get();
    C->ListSearchPresets(Entry, Names);
    ASSERT_EQ(Names.Count(), 3);
    EXPECT_EQ(Names[2], "Global:Shared");
    EXPECT_EQ(Names.Objects(1), Tide);
    // An item without a presets owner gets only the global ones; without those, nothing.
    auto Alone = NewItem<TAppEntry>(nullptr, 700, "Alone");
    C->ListSearchPresets(Alone.get(), Names);
    EXPECT_EQ(Names.Count(), 1);
    C->GlobalSearchPresets = nullptr;
    C->ListSearchPresets(Alone.get(), Names);
    EXPECT_EQ(Names.Count(), 0);
}

TEST_F(ExtAppControl, FindsPresetsByCode)
{
    C->GlobalSearchPresets = Global.get();
    struct {
        int32_t Code;
        TKCSearchPreset* Expected;
    } const Cases[] = {
        {Tide->GetUniqueCode(), Tide},
        {Shared->GetUniqueCode(), Shared},
        {Entry->GetUniqueCode(), nullptr}, // no preset
        {123456, nullptr},
        {-1, nullptr},
    };
    for (const auto& Case : Cases) {
        // Code and Name are changed by the call. A hit keeps the code and refreshes the name; a
        // miss sets the code to -1 and leaves "old name" alone. The entry's code belongs to a real
        // item, yet counts as a miss because that item is no preset.
        int32_t Code = Case.Code;
        std::string Name = "old name";
        EXPECT_EQ(C->FindSearchPreset(Entry, Code, Name), Case.Expected) << Case.Code;
        EXPECT_EQ(Code, Case.Expected ? Case.Code : -1);
        EXPECT_EQ(Name, Case.Expected ? Case.Expected->GetName() : "old name");
    }
}

TEST_F(ExtAppControl, LocatesResultsAlsoOnceTheirTargetIsGone)
{
    auto* P = static_cast<TTestProvider*>(C->GetDataRootProvider());
    TKC* Doc = P->Roots[2].get();
    auto* Folder = static_cast<TKC*>(Doc->AddChildOfClass(&TAppFolder::ClassInfo));
    TKCItem* Found = Folder->AddChildOfClass(&TAppEntry::ClassInfo);
    auto Results = NewItem<TKCSearchResults>(nullptr, 0, "Search results");
    auto* R = static_cast<TKCSearchResult*>(Results->AddChildOfClass(&TKCSearchResult::ClassInfo));
    R->SetTarget(Found);

    // Found sits two levels below Doc, so both Folder and Doc have to open for the selection to
    // show.
    C->LocateSearchResult(R);
    EXPECT_TRUE(Found->IsSelected());
    EXPECT_TRUE(Folder->IsExpanded());
    EXPECT_TRUE(Doc->IsExpanded());

    // Read back under the same codes (here: a new item given the old code).
    const int32_t Code = Found->GetUniqueCode();
    delete Found;
    ASSERT_EQ(R->GetTarget(), nullptr);
    // Collapsed again so that the later check on Folder proves the second call opened it, not the
    // first.
    Folder->SetExpanded(false, false, false);
    TKCItem* Again = Folder->AddChildOfClass(&TAppEntry::ClassInfo);
    Again->SetNumber(TKCItem::piUniqueCode, Code);
    C->LocateSearchResult(R);
    EXPECT_TRUE(Again->IsSelected());
    EXPECT_TRUE(Folder->IsExpanded());
    C->LocateSearchResult(nullptr);

    // The control frees the search manager with itself.
    static int Released = 0;
    // The lambda captures nothing and so needs a static counter, which must be zeroed in case the
    // test is repeated in one process.
    Released = 0;
    TKCExtAppControl::ReleaseSearchManager = [] { ++Released; };
    TKAppControl::ReleaseInstance();
    // Unhooked before TearDown releases the instance again, so the counter cannot be reached from
    // there or from later tests.
    TKCExtAppControl::ReleaseSearchManager = nullptr;
    EXPECT_EQ(Released, 1);
}

} // namespace
