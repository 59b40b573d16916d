/*
 * Checks how the editor turns a list of items into numbered rows: which items it takes, which
 * properties become rows, and what names, colours, limits and values these show. SetItems starts
 * the work, and a selected view, range set or name set changes the outcome, so these are prepared
 * before it or followed by BuildRows. The fixture makes its view on demand and edits the view's
 * bytes directly, while ranges and names are fed in as blobs laid out by hand. Rows count from 1
 * and properties from 0, and many of the expected values rest on that difference.
 */
#include "databrowser/editor/KCEditor.h"

#include "EditorTestItems.h"
#include "appframework/control/KCConfigManager.h"
#include "appframework/control/KCUser.h"
#include "browserservices/KCEConfig.h"
#include "browserservices/KCSearchResult.h"
#include "itemframework/items/KCClassInfo.h"
#include "itemframework/items/KCException.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "itemframework/records/ViewBlob.h"

#include <QLineEdit>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// A configuration entry that keeps whatever blob it is given: ranges and alternative names.
class TRawConfig : public TKCEConfig {
    KC_ITEM_CLASS(TRawConfig)
    using TKCEConfig::TKCEConfig;
    // Takes the bytes as they come, so a test can hand over a blob that ends before the last
    // property.
    void SetData(int32_t Size, const uint8_t* Data) override { Blob.assign(Data, Data + Size); }
};
// The middle level of set, list and entry. It is the list that knows the target class and the
// selected entry.
class TRawConfigs : public TKCEConfigs {
    KC_ITEM_CLASS(TRawConfigs)
    using TKCEConfigs::TKCEConfigs;
};
class TRawSet : public TAbsKCEConfigSet {
    KC_ITEM_CLASS(TRawSet)
    using TAbsKCEConfigSet::TAbsKCEConfigSet;
    int32_t GetClassFilter() const override { return 4; }
};
// AddChildByIndex(0) makes a child of the first class named here, which is what RawSet counts on
// when it casts the results.
constexpr const TKCClassInfo* RawConfigsChildren[] = {&TRawConfig::ClassInfo};
constexpr const TKCClassInfo* RawSetChildren[] = {&TRawConfigs::ClassInfo};

// A class with 300 number properties, beyond what a one-byte row number reaches.
class TWideInfo : public TKCClassInfo {
public:
    using TKCClassInfo::TKCClassInfo;
    // Properties 0 and 1 are the ones every item has and go to the base class; 2 to 299 are made
    // up from their index, so that property 299 has the tag "P299".
    int32_t PropCount() const override { return 300; }
    std::string GetPropTag(int32_t I) const override
    {
        return I < 2 ? TKCClassInfo::GetPropTag(I) : "P" + std::to_string(I);
    }
    std::string GetPropName(int32_t I) const override
    {
        return I < 2 ? TKCClassInfo::GetPropName(I) : "Property " + std::to_string(I);
    }
    std::string GetPropUnits(int32_t I) const override { return I < 2 ? TKCClassInfo::GetPropUnits(I) : ""; }
    TKCPropType GetPropType(int32_t I, TKCPropSubType& Sub) const override
    {
        if (I < 2)
            return TKCClassInfo::GetPropType(I, Sub);
        // Sub is an output and has to be set along with the returned type.
        Sub = psInt32;
        return ptNumber;
    }
    TKCPropFlags GetPropFlags(int32_t I) const override
    {
        // No flags at all, so none of the made-up properties is hidden or barred from typing.
        return I < 2 ? TKCClassInfo::GetPropFlags(I) : 0;
    }
};
class TWideItem : public TKCItem {
    KC_ITEM_CLASS_WITH_INFO(TWideItem, TWideInfo)
    using TKCItem::TKCItem;
    // The property index is used directly as the array index. Slots 0 and 1 therefore stay unused,
    // and the array needs as many elements as PropCount reports.
    long double GetNumber(int32_t I) override { return I < 2 ? TKCItem::GetNumber(I) : Values[I]; }
    void SetNumber(int32_t I, long double V) override
    {
        if (I < 2)
            return TKCItem::SetNumber(I, V);
        Values[I] = V;
    }
    long double Values[300] = {};
};

} // namespace

KC_DEFINE_ITEM_CLASS(TRawConfig, TKCEConfig, {.ClassCode = 3120, .DisplayName = "Raw"});
KC_DEFINE_ITEM_CLASS(TRawConfigs, TKCEConfigs,
                     {.ClassCode = 3121, .DisplayName = "Raws", .ChildClasses = RawConfigsChildren});
KC_DEFINE_ITEM_CLASS(TRawSet, TAbsKCEConfigSet,
                     {.ClassCode = 3122, .DisplayName = "Raw Set", .ChildClasses = RawSetChildren});
// Written out by hand because the class info is of the derived type TWideInfo. constinit makes the
// compiler insist on constant initialisation, so the object is ready before any dynamic
// initialiser runs.
constinit const TWideInfo TWideItem::ClassInfo{"TWideItem", &TKCItem::ClassInfo,
                                               KCFactoryOf<TWideItem>(),
                                               {.ClassCode = 3123, .DisplayName = "Wide"}};

namespace {

// Adds views and raw configuration sets to the common editor fixture. A test that never asks for
// the view runs without one.
class EditorRows : public EditorTest {
protected:
    // The selected view of TEdItem, made on first call.
    TKCEView* View()
    {
        // The first call also hands the set to the editor. Rows that are already built do not
        // change until SetItems or BuildRows is called.
        if (!ViewSet) {
            ViewSet = NewItem<TTestViewSet>(nullptr, 900, "Views");
            auto* list = static_cast<TKCEViews*>(ViewSet->AddChildByIndex(0));
            list->SetTargetClass(&TEdItem::ClassInfo);
            TheView = static_cast<TKCEView*>(list->AddChildByIndex(0));
            list->SetSelected(TheView);
            Editor->ViewSet = ViewSet.get();
        }
        return TheView;
    }
    // Points into the view's own bytes, so a write takes effect in the view. It makes the view if
    // there is none yet. The size is not checked, so Index must be a valid property index.
    uint8_t* ViewEntryOf(int32_t Index)
    {
        int32_t size = 0;
        return ViewEntry(View()->GetData(size), size_t(Index));
    }
    // A set holding one selected raw entry for TEdItem with Bytes as its blob.
    TAbsKCEConfigSet* RawSet(std::unique_ptr<TRawSet>& Holder, const std::vector<uint8_t>& Bytes)
    {
        // Holder owns the set and the caller gets a bare pointer, so the editor's pointer must be
        // cleared before Holder goes.
        Holder = NewItem<TRawSet>(nullptr, 901, "Raw");
        auto* list = static_cast<TRawConfigs*>(Holder->AddChildByIndex(0));
        list->SetTargetClass(&TEdItem::ClassInfo);
        auto* entry = static_cast<TRawConfig*>(list->AddChildByIndex(0));
        entry->SetData(int32_t(Bytes.size()), Bytes.data());
        list->SetSelected(entry);
        return Holder.get();
    }
    // Lists the property behind each row from top to bottom. Lines are fetched by row number,
    // hence the loop from 1 up to and including the count.
    std::vector<int32_t> ShownProps() const
    {
        std::vector<int32_t> props;
        for (int32_t r = 1; r <= Editor->GetDisplayInfo().GetLineCount(); ++r)
            props.push_back(Editor->GetDisplayInfo().GetLine(r)->PropIndex);
        return props;
    }

    std::unique_ptr<TTestViewSet> ViewSet;
    // Belongs to the tree under ViewSet and is not owned here.
    TKCEView* TheView = nullptr;
};

// Without a view the rows follow the order of the properties, and flags alone decide what is left
// out.
TEST_F(EditorRows, EveryPropertyButHiddenOnesWithoutAView)
{
    TEdItem* a = AddItem("a");
    Editor->SetItems(a, nullptr, false);
    std::vector<int32_t> expected;
    for (int32_t p = 0; p < a->PropCount(); ++p)
        if (p != TEdItem::piSecret)
            expected.push_back(p);
    EXPECT_EQ(ShownProps(), expected);
    // A display name is the name, a blank and the units.
    EXPECT_EQ(Line(TEdItem::piWeight).DisplayName, "Weight kg");
    EXPECT_EQ(Line(TEdItem::piWeight).Tag, "WT");
    EXPECT_EQ(Line(TEdItem::piCount).RowColor, Editor->Color);
    EXPECT_EQ(Editor->GetCurrentRow(), 1);
}

// Pins down for each kind of property whether its text can be typed and whether it has a button. A
// row with both flags set, such as the unique code, can only be read.
TEST_F(EditorRows, TypingAndButtonsByKindOfProperty)
{
    Editor->SetItems(AddItem("a"), nullptr, false);
    struct {
        int32_t Prop;
        bool NoTyping, NoButton;
    } const Cases[] = {
        {TKCItem::piUniqueCode, true, true},   {TEdItem::piCount, false, false},
        {TEdItem::piColour, false, false},     {TEdItem::piKind, false, false},
        {TEdItem::piFlags, true, false},       {TEdItem::piDone, false, false},
        {TEdItem::piNote, false, true},        {TEdItem::piFile, false, false},
        {TEdItem::piLink, true, false},        {TEdItem::piLinkClass, true, false},
        {TEdItem::piLines, true, false},       {TEdItem::piFixed, true, true},
        {TEdItem::piBlob, true, false},        {TEdItem::piButtonOnly, true, false},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Prop);
        EXPECT_EQ(Line(c.Prop).NoTyping, c.NoTyping);
        EXPECT_EQ(Line(c.Prop).NoButton, c.NoButton);
    }
}

TEST_F(EditorRows, ViewOrdersHidesProtectsAndColoursRows)
{
    TEdItem* a = AddItem("a");
    View();
    // Broken orders: 0, beyond the count, and a duplicate.
    ViewEntryOf(TEdItem::piCount)[ViewEntryOrderOffset] = 1;
    // Gives the name the same order as the count. Only one can have it, and the check on the first
    // row shows which.
    ViewEntryOf(TKCItem::piName)[ViewEntryOrderOffset] = 1;
    ViewEntryOf(TKCItem::piUniqueCode)[ViewEntryOrderOffset] = 0;
    // Far more than the number of properties, so it cannot be a real position.
    ViewEntryOf(TEdItem::piWeight)[ViewEntryOrderOffset] = 250;
    ViewEntryOf(TEdItem::piNote)[ViewEntryVisibleOffset] = 0;
    ViewEntryOf(TEdItem::piCount)[ViewEntryReadOnlyOffset] = 1;
    ViewEntryOf(TEdItem::piSecret)[ViewEntryVisibleOffset] = 1; // hidden by its flags anyway
    SetViewEntryColor(ViewEntryOf(TEdItem::piColour), 0x123456);
    int32_t size = 0;
    // The line colour belongs to the view as a whole, so it is set on the blob and not on one
    // entry.
    SetViewLineColor(View()->GetData(size), 0x00FF00);

    Editor->SetItems(a, nullptr, false);
    const std::vector<int32_t> shown = ShownProps();
    // Of the two holding order 1 the name comes first in storage, so it keeps the order.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), TKCItem::piName);
    for (int32_t p = 0; p < a->PropCount(); ++p) {
        SCOPED_TRACE(p);
        const bool expected = p != TEdItem::piNote && p != TEdItem::piSecret;
        // Broken orders may move a row but must not lose or double it: each property that is not
        // hidden shows exactly once.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), p), expected ? 1 : 0);
    }
    // Without a view the count can be typed and has a button, so both flags here come from the
    // view's read-only mark.
    EXPECT_TRUE(Line(TEdItem::piCount).NoTyping);
    EXPECT_TRUE(Line(TEdItem::piCount).NoButton);
    EXPECT_EQ(Line(TEdItem::piColour).RowColor, 0x123456u);
    EXPECT_EQ(Editor->GetDisplayInfo().GetLineColor(), 0x00FF00u);
    EXPECT_EQ(Editor->GetCurrentView(), TheView);
}

TEST_F(EditorRows, ViewRemembersItsRowAcrossItems)
{
    TEdItem* a = AddItem("a");
    TEdItem* b = AddItem("b");
    // The row is remembered with the view, so the test needs one before any items are set.
    View();
    Editor->SetItems(a, nullptr, false);
    Editor->SelectRow(false, false, 4);
    Editor->SetItems(b, nullptr, false);
    // Other items are shown now, yet the row stays at 4 and does not fall back to 1.
    EXPECT_EQ(Editor->GetCurrentRow(), 4);
}

TEST_F(EditorRows, EveryEntryInvisibleGivesNoRows)
{
    View();
    for (int32_t p = 0; p < TEdItem::ClassInfo.PropCount(); ++p)
        ViewEntryOf(p)[ViewEntryVisibleOffset] = 0;
    Editor->SetItems(AddItem("a"), nullptr, false);
    EXPECT_EQ(Editor->GetDisplayInfo().GetLineCount(), 0);
    // 0 stands for no current row, since the first real one is 1.
    EXPECT_EQ(Editor->GetCurrentRow(), 0);
}

// Both blobs start with 4 bytes, followed by one record per property: 56 bytes in the ranges and
// 62 in the names. Property p of the ranges therefore begins at 4 + 56 * p.
TEST_F(EditorRows, RangesAndAlternativeNamesComeFromTheirBlobs)
{
    const int32_t n = TEdItem::ClassInfo.PropCount();
    // The names blob ends after the weight's entry: later properties keep their own names.
    std::vector<uint8_t> ranges(4 + 56 * size_t(n)), names(4 + 62 * (TEdItem::piWeight + 1));
    uint8_t* r = ranges.data() + 4 + 56 * TEdItem::piCount;
    // Bytes 16 to 19 of a record switch the four limits on, one byte each, in the order of
    // RangeEnabled.
    r[16] = 1; // minimum allowed
    r[19] = 1; // maximum allowed
    const double limits[4] = {-5, 0, 0, 150};
    // The four doubles fill bytes 24 to 55, exactly to the end of the 56-byte record.
    std::memcpy(r + 24, limits, sizeof limits);
    // The name field lies 16 bytes into its record and starts with a length byte: 4, then "Mass"
    // without a closing zero.
    uint8_t* a = names.data() + 4 + 62 * TEdItem::piWeight + 16;
    a[0] = 4;
    std::memcpy(a + 1, "Mass", 4);
    std::unique_ptr<TRawSet> rangeHolder, nameHolder;
    // Both sets must be in place before SetItems, which reads them while it builds the rows.
    Editor->RangeSet = RawSet(rangeHolder, ranges);
    Editor->AltNameSet = RawSet(nameHolder, names);
    Editor->SetItems(AddItem("a"), nullptr, false);

    const TKCEDisplayLine& count = Line(TEdItem::piCount);
    EXPECT_EQ(count.RangeEnabled, (std::array<bool, 4>{true, false, false, true}));
    EXPECT_EQ(count.RangeLimits[rlMinAllowed], -5);
    EXPECT_EQ(count.RangeLimits[rlMaxAllowed], 150);
    EXPECT_EQ(Line(TEdItem::piWeight).DisplayName, "Masskg"); // name and units, no blank
    // This record would lie past the end of the names blob, so the property keeps its own name,
    // with the blank and no units after it.
    EXPECT_EQ(Line(TEdItem::piKind).DisplayName, "Kind ");
    // The holders are locals and are freed on return, so the editor must forget them now.
    Editor->RangeSet = nullptr;
    Editor->AltNameSet = nullptr;
}

// For such a user no view means no rows, the opposite of what the other tests see. Once there is a
// view, the entries it shows appear.
TEST_F(EditorRows, NonAdministratorSeesOnlyWhatAViewShows)
{
    // The manager is shared by the whole program, so the current user and data root set here must
    // be undone before the test ends.
    TKCConfigManager* manager = TKCConfigManager::Instance();
    auto users = NewItem<TKC>(nullptr, 800, "Data");
    // Released from its smart pointer because InsertChild puts it into the tree, which then owns
    // it; two owners would free it twice.
    auto* list = NewItem<TKCUsers>(users.get(), 801, "Users").release();
    users->InsertChild(list, -1, true);
    auto* user = static_cast<TKCUser*>(list->AddChildByIndex(0));
    user->SetSecurityLevel(2);
    manager->SetDataRoot(users.get());
    manager->SetCurrent(user->GetUniqueCode(), 0);

    TEdItem* a = AddItem("a");
    Editor->SetItems(a, nullptr, false);
    EXPECT_EQ(Editor->GetDisplayInfo().GetLineCount(), 0);
    View();
    ViewEntryOf(TEdItem::piNote)[ViewEntryVisibleOffset] = 0;
    // The items have not changed, so the rows are rebuilt directly to bring in the new view.
    Editor->BuildRows();
    EXPECT_EQ(Editor->GetDisplayInfo().GetLineCount(), a->PropCount() - 2); // note, secret
    // The user and the root are dropped while the tree still exists, so the manager is not left
    // pointing at freed items.
    manager->SetCurrent(-1, 0);
    manager->SetDataRoot(nullptr);
}

TEST_F(EditorRows, ItemsOfTheFirstClassOnceEachSearchResultsByTarget)
{
    TEdItem* a = AddItem("a");
    TEdItem* b = AddItem("b");
    TKCItem* other = Root->AddChild(TTestEntry::ClassInfo.ClassCode());
    auto result = NewItem<TKCSearchResult>(nullptr, 950, "found");
    result->SetTarget(b);
    // The result counts as its target b, which comes first and so sets the class. The null is
    // skipped, "other" is of another class, and the second b and a are repeats, which leaves b and
    // a in that order.
    Editor->SetItems(TKCItemList{result.get(), nullptr, other, a, b, a}, nullptr, false);
    ASSERT_EQ(Editor->GetItemCount(), 2);
    EXPECT_EQ(Editor->GetItem(0), b);
    EXPECT_EQ(Editor->GetItem(1), a);
    // Two items have the indexes 0 and 1, so 2 is the first that must throw.
    EXPECT_THROW(Editor->GetItem(2), TKCException);
    Editor->SetItems(result.get(), nullptr, false);
    EXPECT_EQ(Editor->GetFirstItem(), b);
}

// A search result whose target is gone can still find the item again by its code in the root it
// remembers. Codes are looked up within one root, so results from a second root are left out.
TEST_F(EditorRows, ResultsWhoseTargetsWereFreedAreFoundInTheFirstRoot)
{
    // Codes past those of the roots, as a started program gives them.
    TKUniqueIDManager::Instance()->RaisePersistent(10);
    TEdItem* a = AddItem("a");
    TEdItem* b = AddItem("b");
    auto other = NewItem<TEdFolder>(nullptr, 2, "Other");
    auto* c = static_cast<TEdItem*>(other->AddChild(TEdItem::ClassInfo.ClassCode()));
    // Kept as plain numbers because a, b and c dangle once their trees are cleared.
    const int32_t codes[] = {a->GetUniqueCode(), b->GetUniqueCode(), c->GetUniqueCode()};
    auto resultOf = [](TKCItem* Target) {
        auto result = NewItem<TKCSearchResult>(nullptr, 0, "found");
        result->SetTarget(Target);
        return result;
    };
    // Made while the targets are alive, so that each result can note the code and the root of its
    // target.
    auto ra = resultOf(a), rb = resultOf(b), rc = resultOf(c);
    // Both trees are freed and read back: new items under the old codes.
    for (TKC* root : {static_cast<TKC*>(Root.get()), static_cast<TKC*>(other.get())}) {
        // The record has to be written before Clear, which frees the very items that it describes.
        const TBytes bytes = WriteItemRecord(*root);
        root->Clear();
        ReadItemRecord(*root, bytes);
    }
    // Freeing the items took away the targets; the new items with the same codes are not linked by
    // themselves.
    ASSERT_FALSE(ra->GetTarget() || rb->GetTarget() || rc->GetTarget());
    ASSERT_EQ(ra->GetTargetRoot(), Root.get());
    ASSERT_EQ(rc->GetTargetRoot(), other.get());
    ASSERT_EQ(Root->GetCount(), 2);
    // The pointer found is that of the newly read item, not the old address.
    EXPECT_EQ(ra->FindInRoot(), Root->GetItem(0));
    EXPECT_EQ(rb->FindInRoot(), Root->GetItem(1));

    // ra comes first, so its root is the one searched. rc stands between the two others to show
    // that skipping it does not end the search.
    Editor->SetItems(TKCItemList{ra.get(), rc.get(), rb.get()}, nullptr, false);
    ASSERT_EQ(Editor->GetItemCount(), 2); // the second root's result is skipped
    EXPECT_EQ(Editor->GetItem(0), Root->GetItem(0));
    EXPECT_EQ(Editor->GetItem(0)->GetUniqueCode(), codes[0]);
    EXPECT_EQ(Editor->GetItem(1), Root->GetItem(1));
    EXPECT_EQ(Editor->GetItem(1)->GetUniqueCode(), codes[1]);

    Editor->SetItems(TKCItemList{rc.get(), ra.get()}, nullptr, false);
    ASSERT_EQ(Editor->GetItemCount(), 1); // whichever root comes first
    EXPECT_EQ(Editor->GetFirstItem(), other->GetItem(0));
    EXPECT_EQ(Editor->GetFirstItem()->GetUniqueCode(), codes[2]);

    // A freed root is forgotten, not searched.
    Editor->SetItems(TKCItemList{}, nullptr, false);
    other.reset();
    EXPECT_EQ(rc->GetTargetRoot(), nullptr);
    // rc has neither target nor root left and cannot claim the first root, so rb's root takes that
    // place.
    Editor->SetItems(TKCItemList{rc.get(), rb.get()}, nullptr, false);
    ASSERT_EQ(Editor->GetItemCount(), 1);
    EXPECT_EQ(Editor->GetFirstItem(), Root->GetItem(1));
}

TEST_F(EditorRows, CommonTextAndColourAreSharedValuesOnly)
{
    TEdItem* a = AddItem("a");
    TEdItem* b = AddItem("b");
    a->SetNumber(TEdItem::piCount, 7);
    b->SetNumber(TEdItem::piCount, 7);
    a->SetNumber(TEdItem::piWeight, 2.5);
    b->SetNumber(TEdItem::piWeight, 3);
    a->SetNumber(TEdItem::piColour, 0x0000FF);
    b->SetNumber(TEdItem::piColour, 0x0000FF);
    Editor->SetItems(TKCItemList{a, b}, nullptr, false);
    EXPECT_EQ(Editor->GetCommonText(TEdItem::piCount), "7");
    // 2.5 and 3 differ, so the row shows nothing rather than the value of one item.
    EXPECT_EQ(Editor->GetCommonText(TEdItem::piWeight), "");
    EXPECT_EQ(Editor->GetCommonColor(TEdItem::piColour), 0x0000FFu);
    // Both counts are 7, but the count is not a colour property, so sharing a value does not make
    // it a colour.
    EXPECT_EQ(Editor->GetCommonColor(TEdItem::piCount), clWindow);
    b->SetNumber(TEdItem::piColour, 0x00FF00);
    EXPECT_EQ(Editor->GetCommonColor(TEdItem::piColour), clWindow);

    // The current number row shows the plain number, ready to be typed over.
    Editor->SetItems(a, nullptr, false);
    Editor->SelectRow(false, false, RowOf(TEdItem::piWeight));
    // The plain number, without the "kg" that the row's text would have when it is not being
    // edited.
    EXPECT_EQ(Editor->GetCommonText(TEdItem::piWeight), "2.5");
    EXPECT_EQ(Editor->EditBox->text(), "2.5");
}

// For this class -1 stands for null. Null is tried in the first item, in the second and in both,
// because a null beside a 4 must not let the 4 pass as shared.
TEST_F(EditorRows, NullNumbersShowEmpty)
{
    auto* a = AddItem("a", &TEdNullItem::ClassInfo);
    auto* b = AddItem("b", &TEdNullItem::ClassInfo);
    a->SetNumber(TEdItem::piCount, -1);
    b->SetNumber(TEdItem::piCount, 4);
    Editor->SetItems(TKCItemList{a, b}, nullptr, false);
    EXPECT_EQ(Editor->GetCommonText(TEdItem::piCount), "");
    a->SetNumber(TEdItem::piCount, 4);
    b->SetNumber(TEdItem::piCount, -1);
    EXPECT_EQ(Editor->GetCommonText(TEdItem::piCount), "");
    a->SetNumber(TEdItem::piCount, -1);
    EXPECT_EQ(Editor->GetCommonText(TEdItem::piCount), "");
}

TEST_F(EditorRows, CaptionNamesWhatIsEdited)
{
    EXPECT_EQ(Editor->GetCaptionText(), "No Item Selected");
    TEdItem* a = AddItem("Snapper");
    Editor->SetItems(a, nullptr, false);
    EXPECT_EQ(Editor->GetCaptionText(), "Snapper");
    Editor->SetItems(TKCItemList{a, AddItem("b"), AddItem("c")}, nullptr, false);
    // Several items are named by their number and the display name of their class, not by their
    // own names.
    EXPECT_EQ(Editor->GetCaptionText(), "3 items (Fish Detail)");
}

// The editor follows its items: a changed value reaches the edit box without a new SetItems, and a
// deleted item makes it drop the whole selection.
TEST_F(EditorRows, DestroyedItemEmptiesTheEditorAndChangesRefreshValues)
{
    TEdItem* a = AddItem("a");
    TEdItem* b = AddItem("b");
    Editor->SetItems(TKCItemList{a, b}, nullptr, false);
    Editor->SelectRow(false, false, RowOf(TEdItem::piCount));
    a->SetNumber(TEdItem::piCount, 3);
    b->SetNumber(TEdItem::piCount, 3);
    EXPECT_EQ(Editor->EditBox->text(), "3");
    delete b;
    // Item a is still alive, but the editor lets go of it as well.
    EXPECT_EQ(Editor->GetItemCount(), 0);
    EXPECT_EQ(Editor->GetDisplayInfo().GetLineCount(), 0);
}

TEST_F(EditorRows, RowsPast255CommitToTheirOwnProperty)
{
    auto wide = NewItem<TWideItem>(nullptr, 960, "wide");
    Editor->SetItems(wide.get(), nullptr, false);
    ASSERT_EQ(Editor->GetDisplayInfo().GetLineCount(), 300);
    // Row 300 is the last one and stands for property 299.
    Editor->SelectRow(false, false, 300);
    EXPECT_EQ(Editor->GetCurrentRow(), 300);
    EXPECT_EQ(Editor->GetDisplayInfo().GetCurrentLine()->PropIndex, 299);
    Editor->EditBox->setText("7");
    Editor->CommitEdit(false);
    EXPECT_EQ(wide->Values[299], 7);
    // 299 - 256 is 43, the slot that an index cut down to one byte would have written to.
    EXPECT_EQ(wide->Values[299 - 256], 0);
    // The item belongs to this test and is freed on return, so the editor must release it first.
    Editor->SetItems(TKCItemList{}, nullptr, false);
}

} // namespace
