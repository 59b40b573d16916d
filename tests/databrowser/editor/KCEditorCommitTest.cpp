/*
 * Tests how the property editor turns typed text, or a value handed to CommitValue, into stored
 * item properties. Most tests follow one path: create items, give them to the editor with
 * SetItems, type into a row, commit, then compare the items and the messages caught. The cases
 * cover conversion by property type, range limits, refused values and the notices that one commit
 * sends for several items.
 */
#include "databrowser/editor/KCEditor.h"

#include "EditorTestItems.h"
#include "platform/core/DateTime.h"
#include "tests/support/MessageCatcher.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class EditorCommit : public EditorTest {};

TEST_F(EditorCommit, TypedTextStoresByTypeAndSubtype)
{
    // Before is the value in the item when the editor loads it, so a row whose Stored equals a
    // non-zero Before shows that nothing was written. Typed list numbers count from 1 while stored
    // ones count from 0: "3" stores 2, the index of Eel. An empty or blank number stores 0, or -1
    // in the class that supports null.
    struct {
        TKCItemClass Cls;
        int32_t Prop;
        long double Before;
        const char* Text;
        long double Stored;
    } const Cases[] = {
        {&TEdItem::ClassInfo, TEdItem::piCount, 0, "12,5", 125}, // the comma is filtered out
        {&TEdItem::ClassInfo, TEdItem::piWeight, 0, "12.5", 12.5},
        {&TEdItem::ClassInfo, TEdItem::piWeight, 0, " -3 kg", -3},
        {&TEdItem::ClassInfo, TEdItem::piCount, 9, "", 0},
        {&TEdNullItem::ClassInfo, TEdItem::piCount, 9, "  ", -1},
        {&TEdItem::ClassInfo, TEdItem::piColour, 0, "0,255,0", 0x00FF00},
        {&TEdItem::ClassInfo, TEdItem::piColour, 0, "Red", 0x0000FF},
        {&TEdItem::ClassInfo, TEdItem::piDate, 0, "3 2001", EncodeDate(2001, 3, 1)},
        {&TEdItem::ClassInfo, TEdItem::piKind, 0, "Salmon", 1},
        {&TEdItem::ClassInfo, TEdItem::piKind, 0, "eel", 2},
        {&TEdItem::ClassInfo, TEdItem::piKind, 0, "3", 2},
        {&TEdItem::ClassInfo, TEdItem::piKind, 1, "0", 1},   // no entry 0: nothing stored
        {&TEdItem::ClassInfo, TEdItem::piKind, 1, "4", 1},   // beyond the choices
        {&TEdItem::ClassInfo, TEdItem::piKind, 1, "Pike", 1},
        {&TEdNullItem::ClassInfo, TEdItem::piKind, 1, "0", -1}, // null where supported
    };
    MessageCatcher messages;
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Text);
        TEdItem* a = AddItem("a", c.Cls);
        // The value has to be in place before SetItems, because the editor loads the items there.
        a->SetNumber(c.Prop, c.Before);
        Editor->SetItems(a, nullptr, false);
        TypeInto(c.Prop, c.Text);
        // The commit returns true even for a choice that does not exist, such as "Pike", and the
        // count after the loop shows that no message appears either.
        EXPECT_TRUE(Editor->CommitEdit(false));
        EXPECT_EQ(a->GetNumber(c.Prop), c.Stored);
    }
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(EditorCommit, TextsBooleansAndUnchangedText)
{
    TEdItem* a = AddItem("a");
    Editor->SetItems(a, nullptr, false);
    TypeInto(TEdItem::piNote, "hello");
    Editor->CommitEdit(false);
    EXPECT_EQ(a->Texts[TEdItem::piNote], "hello");
    TypeInto(TEdItem::piDone, "yes");
    Editor->CommitEdit(false);
    EXPECT_TRUE(a->Done);

    // The loaded text is committed only when forced.
    a->SetNumber(TEdItem::piCount, 4);
    // Selecting the row loads "4" into the box. The write to the map then leaves box and item
    // different: the unforced commit sees an unedited text and leaves the 5, while the forced one
    // writes the 4 back.
    Editor->SelectRow(false, false, RowOf(TEdItem::piCount));
    a->Numbers[TEdItem::piCount] = 5; // behind the editor's back
    Editor->CommitEdit(false);
    EXPECT_EQ(a->GetNumber(TEdItem::piCount), 5);
    Editor->CommitEdit(true);
    EXPECT_EQ(a->GetNumber(TEdItem::piCount), 4);

    // Rows that take no typing commit nothing.
    Editor->SelectRow(false, false, RowOf(TEdItem::piLines));
    EXPECT_FALSE(Editor->CommitEdit(true));
}

TEST_F(EditorCommit, RangeErrorsRefuseWarningsStore)
{
    TEdItem* a = AddItem("a");
    Editor->SetItems(a, nullptr, false);
    TKCEDisplayLine& line = Line(TEdItem::piCount);
    // The four places are allowed minimum, probable minimum, probable maximum and allowed maximum.
    // With these limits -6 is refused for lying below -5, -1 is stored with a warning for lying
    // below 0, 120 is stored with a warning for exceeding 100, and 151 is refused for exceeding
    // 150.
    line.RangeEnabled = {true, true, true, true};
    line.RangeLimits = {-5, 0, 100, 150};
    struct {
        const char* Text;
        long double Stored;
        const char* Message;
    } const Cases[] = {
        {"150", 150, "150 is greater than maximum probable value."}, // stored: allowed limit
        {"151", 150, "151 is greater than maximum allowed value!"},
        {"-6", 150, "-6 is smaller than minimum allowed value!"},
        {"-1", -1, "-1 is smaller than minimum probable value."},
        {"120", 120, "120 is greater than maximum probable value."},
        {"50", 50, nullptr},
        {"1.2.3", 50, "Illegal numeric format (1.2.3)"},
        {"-", 50, "Illegal numeric format (-)"},
    };
    MessageCatcher messages;
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Text);
        messages.Clear();
        TypeInto(TEdItem::piCount, c.Text);
        Editor->CommitEdit(false);
        EXPECT_EQ(a->GetNumber(TEdItem::piCount), c.Stored);
        // This must be an ASSERT, since the text at index 0 is read next.
        ASSERT_EQ(messages.Count(), c.Message ? 1u : 0u);
        if (c.Message) {
            EXPECT_EQ(messages.Texts()[0], c.Message);
        }
    }
}

TEST_F(EditorCommit, SetterThatRaisesIsReportedAsIllegalFormat)
{
    TEdItem* a = AddItem("a");
    // The text "5" is a valid number, so the message can only come from the setter that raises.
    // The user sees the same wording as for a malformed number.
    a->FailingIndex = TEdItem::piCount;
    Editor->SetItems(a, nullptr, false);
    MessageCatcher messages;
    TypeInto(TEdItem::piCount, "5");
    Editor->CommitEdit(false);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Texts()[0], "Illegal numeric format (5)");
}

TEST_F(EditorCommit, OneCommitReachesEveryItemInOneBracket)
{
    TEdItem* a = AddItem("a");
    TEdItem* b = AddItem("b");
    TEdItem* c = AddItem("c");
    Editor->SetItems(TKCItemList{a, b, c}, nullptr, false);
    int changes = 0;
    Editor->OnPPChange = [&](TKCEditor*) { ++changes; };
    int handled = 0;
    Editor->ChangeHandlers.push_back({&TEdItem::ClassInfo, "CN", true, [&](TKCItem*) { ++handled; }});
    // Inside the owner's bracket nothing is sent: the first notice finds every item stored.
    std::vector<bool> allStored;
    // The address of Code identifies the callback. Deregistering passes the same address with a
    // different, empty lambda, so the variable has to be one object for both calls.
    static const char Code = 0;
    TKObserverManager::Instance()->RegisterObserver(
        this, Root.get(),
        TKObserverCallback(&Code,
                           [&](TKObservedItem*, TKObservedItem*, int32_t) {
                               allStored.push_back(a->GetNumber(TEdItem::piCount) == 8 &&
                                                   b->GetNumber(TEdItem::piCount) == 8 &&
                                                   c->GetNumber(TEdItem::piCount) == 8);
                           }),
        cfAll, true);
    TypeInto(TEdItem::piCount, "8");
    Editor->CommitEdit(false);
    for (TEdItem* item : {a, b, c})
        EXPECT_EQ(item->GetNumber(TEdItem::piCount), 8);
    // Three notices arrive, one for each item, and each of them already finds 8 in all three.
    EXPECT_EQ(allStored, std::vector<bool>(3, true));
    // The observer's lambda refers to locals of this test, so it must be gone before they are.
    TKObserverManager::Instance()->DeregisterObserver(
        this, Root.get(), TKObserverCallback(&Code, [](TKObservedItem*, TKObservedItem*, int32_t) {}));
    // The editor reports the commit once as a whole, whereas the change handler for "CN" runs once
    // for each item.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(handled, 3);
    EXPECT_EQ(Editor->EditBox->text(), "8");
}

TEST_F(EditorCommit, CommitValueWithObjectsAndStrings)
{
    TEdItem* a = AddItem("a");
    TEdItem* b = AddItem("b");
    Editor->SetItems(TKCItemList{a, b}, nullptr, false);
    // The arguments after the index are text, number, string list and object, and the property's
    // kind decides which one is used. Both items receive the value, so b ends up linked to itself.
    Editor->CommitValue(TEdItem::piLink, "", 0, nullptr, b, false);
    EXPECT_EQ(a->Link, b);
    EXPECT_EQ(b->Link, b);
    // A class reference travels in the same untyped argument as an item. That argument is not
    // const, hence the cast.
    Editor->CommitValue(TEdItem::piLinkClass, "", 0, nullptr,
                        const_cast<TKCClassInfo*>(&TTestEntry::ClassInfo), false);
    EXPECT_EQ(a->LinkClass, &TTestEntry::ClassInfo);
    TStringList lines;
    lines.Add("one");
    Editor->CommitValue(TEdItem::piLines, "", 0, &lines, nullptr, false);
    EXPECT_EQ(b->Lines.Count(), 1);
    Editor->CommitValue(TEdItem::piDone, "", 1.0, nullptr, nullptr, true);
    EXPECT_TRUE(a->Done && b->Done);
    // Out of range indexes are ignored.
    Editor->CommitValue(999, "x", 0, nullptr, nullptr, false);
}

// A text no data file can hold is refused where it is typed, with a message naming the field:
// stored, it would make every later save of its file fail.
TEST_F(EditorCommit, TextsNoFileCanHoldAreRefusedWithAMessage)
{
    std::string tooLong; // 30000 characters in 90000 bytes, none of them in Windows-1252
    for (int i = 0; i < 30000; ++i)
        tooLong += "\xE6\x9D\xB1";
    // In UTF-8 this character takes three bytes, in Windows-1252 only one. The text therefore
    // needs 30000 bytes in the file, below the limit of 65535, although it is as long in memory as
    // the refused one.
    std::string longButKept; // 30000 "€" in 90000 bytes: the file keeps them in Windows-1252
    for (int i = 0; i < 30000; ++i)
        longButKept += "\xE2\x82\xAC";
    TEdItem* a = AddItem("a");
    TEdItem* b = AddItem("b");
    a->Texts[TEdItem::piNote] = "before";
    b->Texts[TEdItem::piNote] = "before";
    Editor->SetItems(TKCItemList{a, b}, nullptr, false);
    int changes = 0;
    Editor->OnPPChange = [&](TKCEditor*) { ++changes; };
    MessageCatcher messages;

    TypeInto(TEdItem::piNote, tooLong);
    Editor->CommitEdit(false);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Texts()[0], "The text of \"Note\" is too long to be saved (90000 bytes; a "
                                   "text can hold at most 65535). Nothing was changed.");
    EXPECT_EQ(a->Texts[TEdItem::piNote], "before");
    EXPECT_EQ(b->Texts[TEdItem::piNote], "before");
    EXPECT_EQ(changes, 0);

    TStringList lines;
    lines.Add("one");
    lines.Add(tooLong);
    Editor->CommitValue(TEdItem::piLines, "", 0, &lines, nullptr, false);
    // The messages are not cleared between the steps, so the count runs on from the first refusal.
    ASSERT_EQ(messages.Count(), 2u);
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the prefix. The line number in the message counts from 1.
    EXPECT_EQ(messages.Texts()[1].rfind("Line 2 of \"Lines\" is too long to be saved", 0), 0u)
        << messages.Texts()[1];
    // One line that is too long refuses the whole list; the short first line is not stored either.
    EXPECT_EQ(a->Lines.Count(), 0);

    TypeInto(TEdItem::piNote, longButKept);
    Editor->CommitEdit(false);
    EXPECT_EQ(messages.Count(), 2u);
    EXPECT_EQ(a->Texts[TEdItem::piNote], longButKept);
    EXPECT_EQ(b->Texts[TEdItem::piNote], longButKept);
    EXPECT_EQ(changes, 1);
}

TEST_F(EditorCommit, CheckRangeTable)
{
    Editor->SetItems(AddItem("a"), nullptr, false);
    const int32_t row = RowOf(TEdItem::piWeight);
    TKCEDisplayLine& line = Line(TEdItem::piWeight);
    // Only the probable minimum is switched on, with the limit 10. A value of 9 yields a warning,
    // yet the result stays true because only allowed limits refuse. The limit itself is in range,
    // and the call empties the message left by the one before. The text starts with a space
    // because the value is put in front of it.
    line.RangeEnabled = {false, true, false, false};
    line.RangeLimits = {0, 10, 0, 0};
    std::string msg;
    EXPECT_TRUE(Editor->CheckRange(9, row, msg));
    EXPECT_EQ(msg, " is smaller than minimum probable value.");
    EXPECT_TRUE(Editor->CheckRange(10, row, msg));
    EXPECT_EQ(msg, "");
}

} // namespace
