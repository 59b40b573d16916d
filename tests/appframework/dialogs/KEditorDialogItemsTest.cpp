#include "appframework/dialogs/KEditorDialogItems.h"

#include "browserservices/KCEditor.h"
#include "itemframework/items/KCException.h"
#include "itemframework/items/KCItem.h"

#include <QDialog>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Keeps what it was handed, as the property editor does with its item list.
class TRecordingEditor : public QWidget, public IKCEditor {
public:
    using QWidget::QWidget;
    int32_t GetItemCount() const override { return int32_t(FItems.size()); }
    TKCItem* GetItem(int32_t Index) const override
    {
        // The bounds are tested while the index is still signed, since -1 turned into a size_t
        // would become a huge position.
        if (Index < 0 || Index >= GetItemCount())
            throw TKCException("List index out of bounds (" + std::to_string(Index) + ")");
        return FItems[size_t(Index)];
    }
    TKCItem* GetFirstItem() const override { return FItems.empty() ? nullptr : FItems.front(); }
    int32_t SetItems(const TKCItemList& Items, QWidget* TreeView, bool CommitFirst) override
    {
        FItems = Items;
        LastTreeView = TreeView;
        LastCommitFirst = CommitFirst;
        ++Calls;
        return 0;
    }
    using IKCEditor::SetItems;
    TKCItemList FItems;
    // Starts as a pointer that is not null, so that finding null later proves SetItems wrote it.
    // The commit flag starts false for the same reason, as true is expected.
    QWidget* LastTreeView = reinterpret_cast<QWidget*>(1);
    bool LastCommitFirst = false;
    int Calls = 0;
};

} // namespace

TEST(EditorDialogItems, HandsItemsToTheEditorInsideTheDialog)
{
    // The test owns both items and passes plain pointers, so they must outlive their use in the
    // editor.
    auto a = NewItem<TKCItem>(nullptr, 1, "a");
    auto b = NewItem<TKCItem>(nullptr, 2, "b");
    QDialog dialog;
    // The widgets belong to the dialog through their parents and are deleted with it, so nothing
    // here frees them.
    auto* frame = new QWidget(&dialog);
    auto* editor = new TRecordingEditor(frame); // deeper down, as a form lays it out
    new QVBoxLayout(&dialog);

    EXPECT_TRUE(SetEditorDialogItems(&dialog, TKCItemList{a.get(), b.get()}));
    EXPECT_EQ(editor->Calls, 1);
    EXPECT_EQ(editor->LastTreeView, nullptr);
    EXPECT_TRUE(editor->LastCommitFirst);
    ASSERT_EQ(editor->GetItemCount(), 2);
    EXPECT_EQ(editor->GetFirstItem(), a.get());
    EXPECT_EQ(editor->GetItem(1), b.get());
    EXPECT_THROW(editor->GetItem(2), TKCException);
    EXPECT_THROW(editor->GetItem(-1), TKCException);

    // A single item replaces the earlier two rather than joining them.
    EXPECT_TRUE(SetEditorDialogItems(&dialog, b.get()));
    EXPECT_EQ(editor->GetItemCount(), 1);
    EXPECT_EQ(editor->GetFirstItem(), b.get());
    // The cast selects the overload for one item. A null item gives an empty list, yet the answer
    // is still true because an editor was found.
    EXPECT_TRUE(SetEditorDialogItems(&dialog, static_cast<TKCItem*>(nullptr)));
    EXPECT_EQ(editor->GetItemCount(), 0);
    EXPECT_EQ(editor->GetFirstItem(), nullptr);
}

TEST(EditorDialogItems, DialogWithoutEditorTakesNothing)
{
    auto a = NewItem<TKCItem>(nullptr, 1, "a");
    QDialog dialog;
    // The dialog has a child, so the search has something to look at and must still turn it down.
    new QWidget(&dialog);
    EXPECT_FALSE(SetEditorDialogItems(&dialog, a.get()));
    EXPECT_FALSE(SetEditorDialogItems(nullptr, a.get()));
}
