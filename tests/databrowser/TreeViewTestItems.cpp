/*
 * Defines the item classes, the image host and the fixture with which the tree view's tests build
 * and watch a small tree. The property tables and class definitions say which properties, options
 * and child classes each item type has, and the accessors hand every index that a class does not
 * hold itself to TKCItem. SetUp builds the tree before it creates the view, and Connect and Show
 * are separate steps that a test calls when it needs them. Selection events collect in Changes and
 * Clicks, and TearDown takes everything apart again, the window first.
 */
#include "TreeViewTestItems.h"

#include "appframework/control/KCConfigManager.h"
#include "databrowser/search/KCSearchManager.h"
#include "itemframework/menus/DragKCIObject.h"
#include "itemframework/records/KCCopyManager.h"

#include <QTest>

namespace {

// The rows stand in the order of the leaf's enum, piNote, piCount, piFlag, which continues from
// TKCItem::PropEnd. A row moved here without its enum value would pair a tag with the wrong
// accessor.
constexpr TKCPropInfo LeafProps[] = {
    {"NO", "Note", ptString, psPlainText, 0},
    {"CT", "Count", ptNumber, psDouble, 0},
    {"FL", "Flag", ptBoolean, psTrueFalse, 0},
};
// The first row equals the leaf's first row, while the second shares only its type and has another
// tag, so leaves and others agree on one property.
constexpr TKCPropInfo OtherProps[] = {
    {"NO", "Note", ptString, psPlainText, 0},
    {"CD", "Code", ptNumber, psDouble, 0},
};
// Only the addresses of the ClassInfo objects are needed here, so the list can name classes that
// are defined further down. The folder lists itself, which is what lets B hold B1.
constexpr const TKCClassInfo* FolderChildren[] = {
    &TTVFolder::ClassInfo, &TTVLeaf::ClassInfo, &TTVOther::ClassInfo, &TTVLocked::ClassInfo,
    &TTVHidden::ClassInfo, &TTVSealed::ClassInfo, &TTVBox::ClassInfo};
constexpr const TKCClassInfo* BoxChildren[] = {&TTVLeaf::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TTVLeaf, TKCItem,
                     {.ClassCode = 3101, .DisplayName = "Leaf", .ImageIndex = 2,
                      .NullSupported = true, .NullValue = -1, .Props = LeafProps});
KC_DEFINE_ITEM_CLASS(TTVOther, TKCItem,
                     {.ClassCode = 3102, .DisplayName = "Other", .ImageIndex = 3,
                      .Category = "More;Extra", .Props = OtherProps});
KC_DEFINE_ITEM_CLASS(TTVLocked, TKCItem,
                     {.ClassCode = 3103, .DisplayName = "Locked", .Options = ioNoDelete | ioNoDrag});
KC_DEFINE_ITEM_CLASS(TTVHidden, TKCItem,
                     {.ClassCode = 3104, .DisplayName = "Hidden", .Options = ioHidden});
KC_DEFINE_ITEM_CLASS(TTVFolder, TKC,
                     {.ClassCode = 3105, .DisplayName = "Folder", .ImageIndex = 1,
                      .ChildClasses = FolderChildren});
KC_DEFINE_ITEM_CLASS(TTVSealed, TKC,
                     {.ClassCode = 3106, .DisplayName = "Sealed", .Options = ioNoExpand,
                      .ChildClasses = BoxChildren});
KC_DEFINE_ITEM_CLASS(TTVBox, TKC,
                     {.ClassCode = 3107, .DisplayName = "Box", .ChildClasses = BoxChildren});

// Each accessor answers for the indexes of its own class and passes the rest on, so the properties
// inherited from TKCItem keep working.
long double TTVLeaf::GetNumber(int32_t Index)
{
    return Index == piCount ? Count : TKCItem::GetNumber(Index);
}
void TTVLeaf::SetNumber(int32_t Index, long double Value)
{
    if (Index == piCount)
        Count = double(Value);
    else
        TKCItem::SetNumber(Index, Value);
}
bool TTVLeaf::GetBool(int32_t Index)
{
    return Index == piFlag ? Flag : TKCItem::GetBool(Index);
}
void TTVLeaf::SetBool(int32_t Index, bool Value)
{
    if (Index == piFlag)
        Flag = Value;
    else
        TKCItem::SetBool(Index, Value);
}
std::string TTVLeaf::GetText(int32_t Index)
{
    return Index == piNote ? Note : TKCItem::GetText(Index);
}
void TTVLeaf::SetText(int32_t Index, const std::string& S)
{
    if (Index == piNote)
        Note = S;
    else
        TKCItem::SetText(Index, S);
}
std::string TTVOther::GetText(int32_t Index)
{
    return Index == piNote ? Note : TKCItem::GetText(Index);
}
void TTVOther::SetText(int32_t Index, const std::string& S)
{
    if (Index == piNote)
        Note = S;
    else
        TKCItem::SetText(Index, S);
}
long double TTVOther::GetNumber(int32_t Index)
{
    return Index == piCode ? Code : TKCItem::GetNumber(Index);
}
void TTVOther::SetNumber(int32_t Index, long double Value)
{
    if (Index == piCode)
        Code = double(Value);
    else
        TKCItem::SetNumber(Index, Value);
}

TTreeHost::TTreeHost()
{
    const TColor colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00,
                              0x000080, 0x008000, 0x800000, 0x008080, 0x800080, 0x808000,
                              0x404040, 0x4080C0, 0xC08040, 0x40C080, 0x8040C0, 0xC04080,
                              0x204060, 0x602040, 0x406020, 0x102030, 0x302010, 0x203010,
                              0x111111};
    // The same square goes into both lists, so a given index shows the same colour in either. The
    // 25 colours all differ, which lets a test tell from one pixel which image was drawn.
    for (TColor c : colours) {
        TBitmap B(16, 16);
        B.Canvas().Brush = TBrush{c, bsSolid, nullptr};
        B.Canvas().FillRect(Rect(0, 0, 16, 16));
        ItemImages.Add(B);
        CommandImages.Add(B);
    }
}

TTVFolder* TreeViewTest::Folder(TKC* Owner, const std::string& Name)
{
    auto* F = static_cast<TTVFolder*>(Owner->AddChildOfClass(&TTVFolder::ClassInfo));
    F->SetName(Name);
    return F;
}

TKCItem* TreeViewTest::Leaf(TKC* Owner, const std::string& Name)
{
    TKCItem* L = Owner->AddChildOfClass(&TTVLeaf::ClassInfo);
    L->SetName(Name);
    return L;
}

void TreeViewTest::SetUp()
{
    BrowserTest::SetUp();
    TKUniqueIDManager::Instance()->RaisePersistent(100);
    BuildTree();
    Top = std::make_unique<QWidget>();
    Top->resize(320, 240);
    View = new TKCTreeView(Top.get());
    View->SetBounds(0, 0, 300, 200);
    // Each event appends one entry, so the size of a vector is the number of events.
    View->OnSelectedChange = [this](QObject*) { Changes.push_back(1); };
    View->OnSelectClick = [this](QObject*) { Clicks.push_back(1); };
}

// The letters are plain pointers into the tree that Root owns. A second call replaces Root, which
// destroys the former tree, and sets every one of them anew, so copies taken before it must not be
// used.
void TreeViewTest::BuildTree()
{
    Root = NewItem<TTVFolder>(nullptr, 1, "Root");
    A = Folder(Root.get(), "A");
    a1 = Leaf(A, "a1");
    a2 = Leaf(A, "a2");
    a3 = Leaf(A, "a3");
    B = Folder(Root.get(), "B");
    b1 = Leaf(B, "b1");
    B1 = Folder(B, "B1");
    b11 = Leaf(B1, "b11");
    c = Leaf(Root.get(), "c");
}

void TreeViewTest::TearDown()
{
    // The window goes first and takes its child, the view, with it while the items shown are still
    // alive. The base class is torn down last, mirroring SetUp.
    Top.reset();
    Root.reset();
    TKCSearchManager::ReleaseInstance();
    delete TKDragKCIObject::AccessInstance(0);
    delete TKCCopyManager::AccessInstance(0);
    delete TKCConfigManager::AccessInstance(0);
    BrowserTest::TearDown();
}

void TreeViewTest::Connect()
{
    View->ConnectAppControl(Host);
}

void TreeViewTest::Show()
{
    Top->show();
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Top.get()));
    QCoreApplication::processEvents();
}

std::vector<std::string> TreeViewTest::RowNames()
{
    std::vector<std::string> Names;
    for (int32_t i = 0; i < View->RowCount(); ++i)
        Names.push_back(View->RowItem(i)->GetName());
    return Names;
}

std::vector<std::string> TreeViewTest::SelectedNames()
{
    std::vector<std::string> Names;
    for (TKCItem* I : View->GetSelection())
        Names.push_back(I->GetName());
    return Names;
}
