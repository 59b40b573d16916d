/*
 * Checks the drag object that carries a list of items: how its single instance is reached, how its
 * list is filled, assigned, cleared and shortened when an item is freed, and what its mime data
 * holds. The last test leaves the drag aside and sends copied items from the copy manager through
 * the system clipboard and back. The drag object, copy manager and class manager are shared
 * instances, so the fixture releases them after each test to keep one test's state out of the
 * next.
 */
#include "itemframework/menus/DragKCIObject.h"

#include "ItemTestFixture.h"
#include "TestItems.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/records/KCClipboard.h"
#include "itemframework/records/KCCopyManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

class DragKCIObject : public ItemTest {
protected:
    // The test body's locals, such as root and its items, are already destroyed when this runs, so
    // the drag object outlives the items added to it.
    void TearDown() override
    {
        TKDragKCIObject::ReleaseInstance();
        TKCCopyManager::ReleaseInstance();
        TKCClassManager::ReleaseInstance();
        ItemTest::TearDown();
    }
};

} // namespace

TEST_F(DragKCIObject, OnlyThroughInstance)
{
    QWidget control;
    try {
        TKDragKCIObject direct(&control);
        ADD_FAILURE() << "built directly";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Access class TKDragKCIObject through Instance only");
    }
    TKDragKCIObject* drag = TKDragKCIObject::Instance();
    EXPECT_EQ(TKDragKCIObject::Instance(), drag);
    TKDragKCIObject::ReleaseInstance();
    // AccessInstance(0) does not create an object, so null shows that the release took effect;
    // Instance() would build a new one here.
    EXPECT_EQ(TKDragKCIObject::AccessInstance(0), nullptr);
}

TEST_F(DragKCIObject, ItemsAndAssign)
{
    auto root = NewRoot();
    TTestItem* a = AddTestItem(root.get(), "a", 10);
    TTestItem* b = AddTestItem(root.get(), "b", 11);
    TKDragKCIObject* first = TKDragKCIObject::Instance();
    first->AddItem(a);
    first->AddItem(b);
    EXPECT_EQ(first->ItemCount(), 2);
    EXPECT_EQ(first->GetItem(1), b);
    EXPECT_TRUE(first->Contains(a));
    // Two items give the valid indexes 0 and 1, so 2 is the first one past the end.
    EXPECT_THROW(first->GetItem(2), std::out_of_range);

    // A second drag object (the first forgotten, not freed) takes the first one's items.
    TKDragKCIObject::AccessInstance(2);
    // The singleton no longer knows this object, so ReleaseInstance in TearDown would not free it;
    // the unique_ptr does.
    std::unique_ptr<TKDragKCIObject> owned(first);
    TKDragKCIObject* second = TKDragKCIObject::Instance();
    QWidget control;
    first->Control = &control;
    second->Assign(first);
    EXPECT_EQ(second->ItemCount(), 2);
    EXPECT_EQ(second->GetItem(0), a);
    EXPECT_EQ(second->Control, &control);

    second->ClearItems();
    EXPECT_EQ(second->ItemCount(), 0);
    EXPECT_FALSE(second->Contains(a));
}

TEST_F(DragKCIObject, FreedItemsLeaveTheDrag)
{
    auto root = NewRoot();
    TTestItem* a = AddTestItem(root.get(), "a", 10);
    TTestItem* b = AddTestItem(root.get(), "b", 11);
    TKDragKCIObject* drag = TKDragKCIObject::Instance();
    drag->AddItem(a);
    drag->AddItem(b);
    delete a;
    EXPECT_EQ(drag->ItemCount(), 1);
    // b moves down from index 1 to 0.
    EXPECT_EQ(drag->GetItem(0), b);
}

TEST_F(DragKCIObject, MimeDataCarriesTheObjectAndTheNames)
{
    auto root = NewRoot();
    TKDragKCIObject* drag = TKDragKCIObject::Instance();
    drag->AddItem(AddTestItem(root.get(), "Kiwi", 10));
    drag->AddItem(AddTestItem(root.get(), "Tui", 11));
    std::unique_ptr<QMimeData> data(drag->CreateMimeData());
    EXPECT_EQ(TDragControlObject::FromMimeData(data.get()), drag);
    // Every name is followed by a line break, the last one included.
    EXPECT_EQ(data->text(), QString("Kiwi\r\nTui\r\n"));

    drag->ClearItems();
    // The escapes are UTF-8 bytes, so the check below fails if names are converted as Latin-1.
    drag->AddItem(AddTestItem(root.get(), "\xC5\x8Ctaki", 12));
    drag->AddItem(AddTestItem(root.get(), "\xE6\x9D\xB1\xE4\xBA\xAC", 13));
    data.reset(drag->CreateMimeData());
    EXPECT_EQ(data->text(), QStringLiteral(u"Ōtaki\r\n東京\r\n"));
}

TEST_F(DragKCIObject, CopiesTravelThroughTheClipboard)
{
    TKCClassManager::Instance()->RegisterClass(&TTestItem::ClassInfo, 0);
    auto root = NewRoot();
    TTestItem* a = AddTestItem(root.get(), "Taup\xC5\x8D \xE6\x9D\xB1", 10);
    a->Number = 12;
    a->Lines.Add("Whang\xC4\x81rei");
    TKCCopyManager::Instance()->Copy({a}, TKCCopyManager::cmPlain);
    ASSERT_TRUE(PutCopiesOnClipboard());
    EXPECT_TRUE(ClipboardHasCopies());

    // With the held copies dropped, the count of 1 below can only come from the clipboard.
    TKCCopyManager::Instance()->Discard();
    EXPECT_EQ(TakeCopiesFromClipboard(), "");
    ASSERT_EQ(TKCCopyManager::Instance()->Count(), 1);
    TTestFolder* target = AddFolder(root.get(), "target", 20);
    TKCCopyManager::Instance()->Paste({target}, TKCCopyManager::pmAsChildren);
    ASSERT_EQ(target->GetCount(), 1);
    EXPECT_EQ(static_cast<TTestItem*>(target->GetItem(0))->Number, 12);
    EXPECT_EQ(target->GetItem(0)->GetName(), "Taup\xC5\x8D \xE6\x9D\xB1");
    EXPECT_EQ(static_cast<TTestItem*>(target->GetItem(0))->Lines[0], "Whang\xC4\x81rei");

    // Text on the clipboard, or damaged copies, leave the held copies alone.
    QGuiApplication::clipboard()->setText("just text");
    EXPECT_FALSE(ClipboardHasCopies());
    EXPECT_NE(TakeCopiesFromClipboard(), "");
    auto* forged = new QMimeData;
    // The explicit length of 6 keeps the final zero byte, which a plain C string would lose.
    forged->setData(KCItemRecordsMimeType, QByteArray("PDIR\x01\x00", 6));
    // The clipboard takes ownership of the mime data, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(forged);
    EXPECT_NE(TakeCopiesFromClipboard(), "");
    EXPECT_EQ(TKCCopyManager::Instance()->Count(), 1);
}
