// Typed texts on number rows that hold no number at all: the user hears of it and the old value
// stays, while the filter keeps reading texts that do hold digits.

#include "databrowser/editor/KCEditor.h"

#include "EditorTestItems.h"
#include "tests/support/MessageCatcher.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class EditorNumberText : public EditorTest {};

TEST_F(EditorNumberText, TextWithoutADigitIsRefusedAndTheOldValueStays)
{
    struct {
        TKCItemClass Cls;
        int32_t Prop;
        const char* Text;
        long double Stored;
        const char* Message; // none: stored without a word
    } const Cases[] = {
        {&TEdItem::ClassInfo, TEdItem::piWeight, "abc", 55, "Illegal numeric format (abc)"},
        {&TEdItem::ClassInfo, TEdItem::piCount, "abc", 55, "Illegal numeric format (abc)"},
        {&TEdItem::ClassInfo, TEdItem::piWeight, " kg ", 55, "Illegal numeric format (kg)"},
        {&TEdItem::ClassInfo, TEdItem::piWeight, "x-", 55, "Illegal numeric format (x-)"},
        {&TEdItem::ClassInfo, TEdItem::piWeight, "-kg", 55, "Illegal numeric format (-)"},
        // A class with null numbers takes only an empty box as null, not a word.
        {&TEdNullItem::ClassInfo, TEdItem::piWeight, "abc", 55, "Illegal numeric format (abc)"},
        {&TEdNullItem::ClassInfo, TEdItem::piWeight, "", -1, nullptr},
        // Texts with digits are still filtered: the comma and the letters are dropped.
        {&TEdItem::ClassInfo, TEdItem::piWeight, "12,5", 125, nullptr},
        {&TEdItem::ClassInfo, TEdItem::piWeight, "about 40 cm", 40, nullptr},
        {&TEdItem::ClassInfo, TEdItem::piWeight, "", 0, nullptr},
    };
    MessageCatcher messages;
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Text);
        messages.Clear();
        TEdItem* a = AddItem("a", c.Cls);
        a->SetNumber(c.Prop, 55);
        Editor->SetItems(a, nullptr, false);
        TypeInto(c.Prop, c.Text);
        EXPECT_TRUE(Editor->CommitEdit(false));
        EXPECT_EQ(a->GetNumber(c.Prop), c.Stored);
        ASSERT_EQ(messages.Count(), c.Message ? 1u : 0u);
        if (c.Message) {
            EXPECT_EQ(messages.Texts()[0], c.Message);
            EXPECT_EQ(messages.Titles()[0], "Error");
        }
    }
}

// As the user meets it: Enter over the row, then the box shows the stored value again once the
// row is left and the value reloaded.
TEST_F(EditorNumberText, EnterOnAWordKeepsEveryItemsValue)
{
    TEdItem* a = AddItem("a");
    TEdItem* b = AddItem("b");
    a->SetNumber(TEdItem::piWeight, 55);
    b->SetNumber(TEdItem::piWeight, 55);
    Editor->SetItems(TKCItemList{a, b}, nullptr, false);
    MessageCatcher messages;
    TypeInto(TEdItem::piWeight, "abc");
    Key(Qt::Key_Return);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Texts()[0], "Illegal numeric format (abc)");
    EXPECT_EQ(a->GetNumber(TEdItem::piWeight), 55);
    EXPECT_EQ(b->GetNumber(TEdItem::piWeight), 55);
    Editor->SelectRow(true, true, RowOf(TEdItem::piWeight));
    EXPECT_EQ(Editor->EditBox->text(), "55");
    EXPECT_EQ(messages.Count(), 1u) << "the refused word is not committed again";
}

// The row being edited shows the plain number its items share, so that it can be typed over;
// the items are compared by the texts they show ("55 kg"), not by that plain number.
TEST_F(EditorNumberText, ItemsSharingAValueShowItInTheRowBeingEdited)
{
    const struct {
        TKCItemClass Cls;
        int32_t Prop;
        long double A, B;
        const char* Shown;
    } cases[] = {
        {&TEdItem::ClassInfo, TEdItem::piWeight, 55, 55, "55"},
        {&TEdItem::ClassInfo, TEdItem::piWeight, 12.5, 12.5, "12.5"},
        {&TEdItem::ClassInfo, TEdItem::piWeight, 55, 56, ""},
        {&TEdItem::ClassInfo, TEdItem::piCount, 8, 8, "8"},
        {&TEdNullItem::ClassInfo, TEdItem::piWeight, -1, -1, ""},
        {&TEdNullItem::ClassInfo, TEdItem::piWeight, -1, 55, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shown);
        TEdItem* a = AddItem("a", c.Cls);
        TEdItem* b = AddItem("b", c.Cls);
        a->SetNumber(c.Prop, c.A);
        b->SetNumber(c.Prop, c.B);
        Editor->SetItems(TKCItemList{a, b}, nullptr, false);
        Editor->SelectRow(false, true, RowOf(c.Prop));
        EXPECT_EQ(Editor->EditBox->text().toStdString(), c.Shown);
        // Committing the box unchanged leaves both values.
        Editor->CommitEdit(false);
        EXPECT_EQ(a->GetNumber(c.Prop), c.A);
        EXPECT_EQ(b->GetNumber(c.Prop), c.B);
    }
}

} // namespace
