/*
 * Checks the item model at two levels. Questions about a class go to its static ClassInfo object,
 * which answers without an instance, while questions about an item go to instances made with
 * NewItem or to small trees built from NewRoot, AddFolder and AddTestItem. Change notices land in
 * a TNotifyLog, so a test acts on an item and then compares the flags, sender and subject
 * recorded. Unique codes come from counters shared through TKUniqueIDManager::Instance(), which
 * makes the order of calls part of what the code tests expect.
 */
#include "ItemTestFixture.h"
#include "RecordTestItems.h"
#include "TestItems.h"

#include "itemframework/items/KCException.h"
#include "itemframework/items/KCItem.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using ItemModelTest = ItemTest;

// Turns the message of a TKCException into a value that EXPECT_EQ can compare. When F throws
// nothing the fixed text in brackets comes back, so a missing error shows up as a readable
// mismatch. An exception of another type is not caught and fails the test.
std::string ErrorOf(const std::function<void()>& F)
{
    try {
        F();
    } catch (const TKCException& E) {
        return E.what();
    }
    return "(no TKCException)";
}

TEST_F(ItemModelTest, ClassQueriesNeedNoInstance)
{
    const TKCClassInfo& C = TTestItem::ClassInfo;
    EXPECT_EQ(C.ClassCode(), 500);
    EXPECT_EQ(C.GetClassDisplayName(), "Test Item");
    EXPECT_EQ(C.PropCount(), TTestItem::PropEnd);
    // Indexes 0 and 1 belong to the base item, so the properties a class declares itself start at
    // 2.
    EXPECT_EQ(C.GetPropTag(0), "U");
    EXPECT_EQ(C.GetPropTag(1), "D");
    EXPECT_EQ(C.GetPropName(0), "Unique ID");
    EXPECT_EQ(C.GetPropName(1), "Display Name");
    EXPECT_EQ(C.GetPropTag(TTestItem::piNameOnly), "Name Only");
    EXPECT_EQ(C.GetPropUnits(TTestItem::piNumber), "m");
    EXPECT_EQ(C.GetPropFlags(0), pfReadOnly);
    // An index out of range gives 0 flags instead of an exception, unlike the name, tag and type
    // queries in ClassQueryErrors.
    EXPECT_EQ(C.GetPropFlags(999), 0);
    // The subtype comes back through the second argument and the type as the result, so Sub must
    // be checked after each call, before the next one overwrites it.
    TKCPropSubType Sub = 0;
    EXPECT_EQ(C.GetPropType(0, Sub), ptNumber);
    EXPECT_EQ(Sub, psInt32);
    EXPECT_EQ(C.GetPropType(1, Sub), ptString);
    EXPECT_EQ(Sub, psPlainText);
    EXPECT_EQ(C.ClassImageIndex(), 1);
    EXPECT_TRUE(C.HasPersistentCode());
    EXPECT_FALSE(C.NullSupported());
    EXPECT_EQ(C.NullValue(), -1.0L);
    EXPECT_EQ(C.DefaultOptions(), ioNoAdd | ioNoReorder | ioNoExpand);

    // A subclass appends after its parent and inherits what it leaves out.
    const TKCClassInfo& S = TTestSub::ClassInfo;
    EXPECT_EQ(S.PropCount(), TTestItem::PropEnd + 1);
    EXPECT_EQ(S.GetPropTag(TTestSub::piExtra), "X");
    EXPECT_EQ(S.GetPropTag(TTestItem::piNumber), "NUM");
    EXPECT_EQ(S.GetClassCategory(), "Tests;Items");
    EXPECT_TRUE(S.InheritsFrom(&TTestItem::ClassInfo));
    // Inheritance runs one way: the subclass inherits from the parent, not the reverse.
    EXPECT_FALSE(TTestItem::ClassInfo.InheritsFrom(&S));
    EXPECT_FALSE(THiddenItem::ClassInfo.HasPersistentCode());

    const TKCClassInfo& K = TKC::ClassInfo;
    EXPECT_EQ(K.ClassCode(), 1);
    EXPECT_EQ(K.GetClassDisplayName(), "Collection");
    EXPECT_EQ(K.ChildClassCount(), 1);
    // Class infos are compared by address, which works because each class has a single static
    // ClassInfo.
    EXPECT_EQ(K.GetChildClass(0), &TKCItem::ClassInfo);
    EXPECT_EQ(K.ClassImageIndex(), 2);
    EXPECT_EQ(K.DefaultOptions(), 0u);
    EXPECT_EQ(K.PropCount(), 3);
    EXPECT_EQ(K.GetPropTag(2), "I");
    EXPECT_EQ(K.GetPropName(2), "Items");
    EXPECT_EQ(K.GetPropFlags(2), pfReadOnly | pfNotStored);
    EXPECT_EQ(TTestFolder::ClassInfo.ClassImageIndex(), 7);
    // The argument is a class code and the result a position in the list of child classes: 501
    // stands second, hence 1, and a code not in the list gives -1.
    EXPECT_EQ(TTestFolder::ClassInfo.IndexOfChildCode(501), 1);
    EXPECT_EQ(TTestFolder::ClassInfo.IndexOfChildCode(1), -1);
}

TEST_F(ItemModelTest, ClassQueryErrors)
{
    // The message starts with the name of the class that was asked and ends with the offending
    // index in brackets.
    EXPECT_EQ(ErrorOf([] { TTestItem::ClassInfo.GetPropName(99); }),
              "TTestItem - Property name index out of range. (99)");
    EXPECT_EQ(ErrorOf([] { TTestItem::ClassInfo.GetPropTag(-1); }),
              "TTestItem - Property name index out of range. (-1)");
    // PropEnd is one past the last valid index, so it is the smallest index that must fail. The
    // expected text is built from the constant and stays right when properties are added to the
    // test class.
    EXPECT_EQ(ErrorOf([] {
                  TKCPropSubType S;
                  TTestSub::ClassInfo.GetPropType(TTestSub::PropEnd, S);
              }),
              "TTestSub - Property type index out of range. (" + std::to_string(TTestSub::PropEnd) +
                  ")");
    // A query that takes no index has no number to report, so the message ends without brackets.
    EXPECT_EQ(ErrorOf([] { TKC::ClassInfo.PropGroupCount(); }),
              "TKC - Object does not support GROUP enumerator.");
    EXPECT_EQ(ErrorOf([] { TKC::ClassInfo.GetPropGroupName(2); }),
              "TKC - Property group index out of range. (2)");
}

TEST_F(ItemModelTest, VirtualConstructorBuildsTheClassAsked)
{
    // The class is chosen at run time through its info object, and the result is held as the base
    // type. The checks that follow prove that the dynamic type is still the subclass.
    std::unique_ptr<TKCItem> I = TTestSub::ClassInfo.Create(nullptr, 12, "Made");
    EXPECT_EQ(&I->ClassType(), &TTestSub::ClassInfo);
    EXPECT_STREQ(I->ClassName(), "TTestSub");
    EXPECT_EQ(I->GetUniqueCode(), 12);
    EXPECT_EQ(I->GetName(), "Made");
    // The constructing bit must be gone once Create returns; a finished item that kept it would
    // still count as half built.
    EXPECT_EQ(I->GetState() & isConstructing, 0u);
    // An item starts with -1 as its stored code and as its state image, so 0 stays free as a real
    // value for either.
    EXPECT_EQ(I->GetStoredCode(), -1);
    EXPECT_EQ(I->GetStateImage(), -1);
    EXPECT_EQ(I->GetDepth(), 0);
    EXPECT_EQ(I->GetRoot(), nullptr); // an ownerless item that is no container
}

TEST_F(ItemModelTest, AccessorErrorsNameTheClassAndIndex)
{
    // Every message below must name TTestSub, the class of the object, even where the accessor
    // that refuses is inherited.
    auto I = NewItem<TTestSub>(nullptr, 105, "x");
    EXPECT_EQ(I->GetText(0), "105");
    EXPECT_EQ(I->GetText(1), "x");
    // Property 0 can be read as text but is read-only, so the refusal speaks of SET and not of the
    // index.
    EXPECT_EQ(ErrorOf([&] { I->SetText(0, "7"); }),
              "TTestSub - Object does not support SET enumerator. (0)");
    // Property 1 holds text, so a numeric read is refused. Index 99 does not exist at all and gets
    // the same wording, as instance accessors do not tell a wrong type from a wrong index.
    EXPECT_EQ(ErrorOf([&] { I->GetNumber(1); }),
              "TTestSub - Object does not support GET enumerator. (1)");
    EXPECT_EQ(ErrorOf([&] { I->GetNumber(99); }),
              "TTestSub - Object does not support GET enumerator. (99)");
    EXPECT_EQ(ErrorOf([&] {
                  TStringList L;
                  I->GetChoices(3, L);
              }),
              "TTestSub - Object does not support LIST enumerator. (3)");
    EXPECT_EQ(ErrorOf([&] { I->GetObjectText(2); }),
              "TTestSub - Object does not support GET enumerator. (2)");
}

TEST_F(ItemModelTest, WideNumbersKeepTheirFullValue)
{
    auto I = NewItem<TTestItem>(nullptr, 1, "n");
    // The first value is 2^53 + 1, the smallest positive whole number a double cannot hold: it
    // would come back as 9007199254740992. The others take in both ends of the 64-bit range, so a
    // detour through double anywhere on the way would show.
    const int64_t Cases[] = {9007199254740993LL, std::numeric_limits<int64_t>::max(),
                             std::numeric_limits<int64_t>::min(), -123456789012345678LL};
    for (int64_t V : Cases) {
        I->SetNumber(TTestItem::piInt64, (long double)V);
        EXPECT_EQ(int64_t(I->GetNumber(TTestItem::piInt64)), V);
        // The field is checked beside the getter, since a setter and a getter with matching errors
        // could cancel each other out.
        EXPECT_EQ(I->Big, V);
    }
    I->SetNumber(TTestItem::piExtended, 1.0L / 3.0L);
    EXPECT_EQ(I->GetNumber(TTestItem::piExtended), 1.0L / 3.0L);
    EXPECT_EQ(I->GetDouble(TTestItem::piExtended), double(1.0L / 3.0L));
}

TEST_F(ItemModelTest, UniqueCodeIsRoundedAndRaisesTheCounter)
{
    auto I = NewItem<TTestItem>(nullptr, 0, "c");
    TNotifyLog Log;
    Log.Watch(I.get());
    // Halves round to the even neighbour: 2.5 becomes 2, while 3.5 becomes 4.
    I->SetNumber(0, 2.5);
    EXPECT_EQ(I->GetUniqueCode(), 2);
    I->SetNumber(0, 3.5);
    EXPECT_EQ(I->GetUniqueCode(), 4);
    // Setting the code through property 0 sends no notice. NewUniqueCode further down does send
    // one, which is why the log holds a single cfValue at the end.
    EXPECT_TRUE(Log.Entries.empty());
    // Asking for the next code also uses it up. Code 4 raised the persistent counter, so 5 is
    // handed out here, 6 by the later call and 7 by NewUniqueCode. Adding or moving one of these
    // calls shifts the numbers after it.
    EXPECT_EQ(TKUniqueIDManager::Instance()->NextPersistentCode(), 5);
    EXPECT_EQ(TKUniqueIDManager::Instance()->NextTransientCode(), 0);

    // THiddenItem has no persistent code and draws on the transient counter. Code 40 moves that
    // counter to 41, the check takes 41, and the new code is therefore 42, while the persistent
    // series carries on undisturbed.
    auto H = NewItem<THiddenItem>(nullptr, 0, "h");
    H->SetNumber(0, 40);
    EXPECT_EQ(TKUniqueIDManager::Instance()->NextTransientCode(), 41);
    H->NewUniqueCode();
    EXPECT_EQ(H->GetUniqueCode(), 42);
    EXPECT_EQ(TKUniqueIDManager::Instance()->NextPersistentCode(), 6);

    I->NewUniqueCode();
    EXPECT_EQ(I->GetUniqueCode(), 7);
    EXPECT_EQ(Log.Flags(), std::vector<int32_t>{cfValue});
    // 1e12 does not fit the 32-bit unique code and must be refused, not cut down to some other
    // code.
    EXPECT_THROW(I->SetNumber(0, 1e12), TKCException);
}

TEST_F(ItemModelTest, SetNameNotifiesOnlyChanges)
{
    auto I = NewItem<TTestItem>(nullptr, 1, "Same");
    TNotifyLog Log;
    Log.Watch(I.get());
    I->SetName("Same");
    EXPECT_TRUE(Log.Entries.empty());
    // Names are compared with case, so "same" after "Same" is a real change. Setting property 1 as
    // text takes the same route and sends the same flag.
    I->SetName("same");
    I->SetText(1, "Other");
    EXPECT_EQ(Log.Flags(), (std::vector<int32_t>{cfAppearance, cfAppearance}));
    // A new item already has -1 as its state image, so only the change to 3 adds the third entry.
    I->SetStateImage(-1);
    I->SetStateImage(3);
    EXPECT_EQ(Log.Entries.size(), 3u);
}

TEST_F(ItemModelTest, NotificationsBubbleToOwnersWithTheSender)
{
    auto Root = NewRoot();
    TTestFolder* F = AddFolder(Root.get(), "F");
    TTestItem* I = AddTestItem(F, "I");
    // Both logs watch the root. The last argument of Watch decides whether notices rising from
    // items below are heard too or only those of the root itself.
    TNotifyLog RootAny, RootOwn;
    RootAny.Watch(Root.get(), cfAll, true);
    RootOwn.Watch(Root.get(), cfAll, false);
    I->SetName("J");
    ASSERT_EQ(RootAny.Entries.size(), 1u);
    // The sender stays the item that changed, two levels down, while the subject is the watched
    // item on which the notice arrived.
    EXPECT_EQ(RootAny.Entries[0].Sender, I);
    EXPECT_EQ(RootAny.Entries[0].Subject, Root.get());
    EXPECT_TRUE(RootOwn.Entries.empty());
}

TEST_F(ItemModelTest, DestroyingGoesToOwnObserversAtOnceOnly)
{
    auto Root = NewRoot();
    TTestItem* I = AddTestItem(Root.get(), "I");
    TNotifyLog Own, Owner;
    Own.Watch(I);
    Owner.Watch(Root.get(), cfAll, true);
    // An open update bracket must not hold back cfDestroying: the log is checked before EndUpdate,
    // because an observer told later could be left with a pointer to a dead item.
    I->BeginUpdate();
    I->Notify(I, cfDestroying);
    EXPECT_EQ(Own.Flags(), std::vector<int32_t>{cfDestroying});
    I->EndUpdate();
    EXPECT_TRUE(Owner.Entries.empty());

    // Empties the log so that the next check sees only what the delete itself sends.
    Own.Clear();
    // Deleting a child directly also takes it out of its owner, which hears cfChildRemoved and not
    // cfDestroying. The count of 0 shows that the root keeps no pointer it would free again.
    delete I;
    EXPECT_EQ(Own.Flags(), std::vector<int32_t>{cfDestroying});
    ASSERT_EQ(Owner.Entries.size(), 1u);
    EXPECT_EQ(Owner.Entries[0].Flags, cfChildRemoved);
    EXPECT_EQ(Root->GetCount(), 0);
}

TEST_F(ItemModelTest, OwnerInsideBracketHearsNothingFromChildren)
{
    auto Root = NewRoot();
    TTestItem* I = AddTestItem(Root.get(), "I");
    TNotifyLog Own, Owner;
    Own.Watch(I);
    Owner.Watch(Root.get(), cfAll, true);
    // Naming the base class switches off virtual dispatch, so the container's own BeginUpdate does
    // not run. EndUpdate has to be called the same way to keep the brackets paired.
    Root->TKCItem::BeginUpdate(); // the owner alone, not its children
    I->SetName("J");
    EXPECT_EQ(Own.Entries.size(), 1u);
    Root->TKCItem::EndUpdate();
    // Checked after the bracket has closed: the child's notice was dropped for the owner, not kept
    // for later delivery.
    EXPECT_TRUE(Owner.Entries.empty());
}

TEST_F(ItemModelTest, PathsAndResolveStrings)
{
    auto Root = NewRoot("Root", 7);
    TTestFolder* F = AddFolder(Root.get(), "Folder", 8);
    TTestItem* I = AddTestItem(F, "Item", 9);
    // A resolve string is made of unique codes. With true it begins with "0,", and for a nested
    // item it names the root and the item but skips the folder between them, so 8 does not appear
    // in "0,7,9".
    EXPECT_EQ(Root->GetResolveString(true), "0,7");
    EXPECT_EQ(Root->GetResolveString(false), "7");
    EXPECT_EQ(I->GetResolveString(true), "0,7,9");
    EXPECT_EQ(I->GetResolveString(false), "7,9");
    EXPECT_EQ(I->GetPathName(false), "Root: Folder: Item");
    // With true the item's own name is left off and the path ends at its owner.
    EXPECT_EQ(I->GetPathName(true), "Root: Folder");
    EXPECT_EQ(I->GetQualifiedName(false), "Item"); // referenceable: its own name
    // The number says how many owners to show. One owner leaves the root out, marked by the dots;
    // two reach the root, so there is nothing to mark.
    EXPECT_EQ(GetOwnerPathText(I, 1), "...Folder:Item");
    EXPECT_EQ(GetOwnerPathText(I, 2), "Root:Folder:Item");
    EXPECT_EQ(I->GetDepth(), 2);
    EXPECT_EQ(I->GetRoot(), Root.get());
    EXPECT_EQ(Root->GetRoot(), Root.get());
    EXPECT_EQ(I->GetIndex(), 0);
    // The search climbs from the owner and stops at the nearest match, and a class derived from
    // the one asked for counts, so the folder is found before the root.
    EXPECT_EQ(I->FindOwnerByClass(&TKC::ClassInfo), F);
    // 510 is the class code of TTestFolder, not a unique code; the folder's unique code is 8.
    EXPECT_EQ(I->FindOwnerByCode(510, false), F);
    EXPECT_EQ(I->FindOwnerAccepting(500), F);
    // The search starts above F. F is not its own answer, although its class accepts folders as
    // well.
    EXPECT_EQ(F->FindOwnerAcceptingClass(&TTestFolder::ClassInfo), Root.get());
    EXPECT_EQ(FindReferenceable(I), I);
}

TEST_F(ItemModelTest, FindByCodeOfAPlainItem)
{
    auto I = NewItem<TTestItem>(nullptr, 33, "x");
    EXPECT_EQ(I->FindByCode(33), I.get());
    EXPECT_EQ(I->FindByCode(34), nullptr);
}

TEST_F(ItemModelTest, SelectingExpandsOwnersAndSendsSelectionOnly)
{
    auto Root = NewRoot();
    TTestFolder* F = AddFolder(Root.get(), "F");
    TTestItem* I = AddTestItem(F, "I");
    TNotifyLog Log;
    Log.Watch(I);
    // Owners are opened so that the selected item can be seen, yet the item's observers hear of
    // the selection alone. Selecting it again changes nothing and sends nothing.
    I->SetSelected(true, true);
    EXPECT_TRUE(F->IsExpanded());
    EXPECT_TRUE(Root->IsExpanded());
    EXPECT_EQ(Log.Flags(), std::vector<int32_t>{cfSelection});
    I->SetSelected(true, true);
    EXPECT_EQ(Log.Entries.size(), 1u);

    // The folder has to be collapsed first; with an open path ExpandPath has nothing to do and
    // stays silent, as the second call shows.
    F->SetExpanded(false, false, false);
    I->ExpandPath(true, false);
    EXPECT_EQ(Log.Flags(), (std::vector<int32_t>{cfSelection, cfExpanded}));
    I->ExpandPath(true, false); // nothing collapsed any more
    EXPECT_EQ(Log.Entries.size(), 2u);
}

TEST_F(ItemModelTest, CopyPropertyCopiesEveryTypeBetweenRelatedItems)
{
    auto A = NewItem<TTestItem>(nullptr, 1, "A");
    auto B = NewItem<TTestSub>(nullptr, 2, "B");
    auto Other = NewItem<TKC>(nullptr, 3, "Other");
    A->Number = 11;
    A->Big = 1LL << 60;
    A->YesNo = true;
    A->Link = Other.get();
    A->Lines.Add("one");
    A->Blob = {1, 2, 3};
    A->List = {Other.get()};
    A->Cls = &TKC::ClassInfo;
    B->Extra = 5;
    // Runs over the properties of the subclass on purpose, so it also meets the read-only code at
    // index 0 and piExtra, which A does not have. Both must be passed over without an exception.
    for (int32_t I = 0; I < TTestSub::PropEnd; ++I)
        B->CopyProperty(A.get(), I, nullptr);
    EXPECT_EQ(B->GetUniqueCode(), 2); // read-only
    EXPECT_EQ(B->GetName(), "A");
    EXPECT_EQ(B->Number, 11);
    EXPECT_EQ(B->Big, 1LL << 60);
    EXPECT_TRUE(B->YesNo);
    EXPECT_EQ(B->Link, Other.get());
    // Text() ends every line with CR LF, the last one included.
    EXPECT_EQ(B->Lines.Text(), "one\r\n");
    EXPECT_EQ(B->Blob, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(B->List, TKCItemList{Other.get()});
    EXPECT_EQ(B->Cls, &TKC::ClassInfo);
    EXPECT_EQ(B->Extra, 5); // only the subclass has it

    // Both classes have a display name at index 1, but neither derives from the other, so nothing
    // is copied.
    Other->CopyProperty(A.get(), 1, nullptr); // unrelated classes
    EXPECT_EQ(Other->GetName(), "Other");

    auto C = NewItem<TTestItem>(nullptr, 4, "C");
    // Assign also works from a subclass to its parent class: the shared properties arrive and the
    // unique code stays 4.
    C->Assign(B.get(), nullptr, 0);
    EXPECT_EQ(C->GetName(), "A");
    EXPECT_EQ(C->Number, 11);
    EXPECT_EQ(C->GetUniqueCode(), 4);
}

TEST_F(ItemModelTest, FreeRoutinesOverClasses)
{
    EXPECT_EQ(IndexOfPropTag(&TTestSub::ClassInfo, "X"), TTestSub::piExtra);
    // Tags are matched with case, unlike the choice texts of a list property.
    EXPECT_EQ(IndexOfPropTag(&TTestSub::ClassInfo, "x"), -1);
    EXPECT_EQ(PropTypeOf(&TTestItem::ClassInfo, TTestItem::piBlob), ptBinary);
    EXPECT_EQ(PropSubTypeOf(&TTestItem::ClassInfo, TTestItem::piBlob), psShapeRecord);
    EXPECT_EQ(GetPropDisplayName(&TTestItem::ClassInfo, TTestItem::piNumber), "Number m");
    // Name and units are joined by a blank, which remains at the end when a property has no units.
    EXPECT_EQ(GetPropDisplayName(&TTestItem::ClassInfo, 1), "Display Name ");
    TStringList L;
    L.Add("old");
    // The list is emptied first, so "old" disappears, and with false the read-only Items property
    // is still listed.
    FillPropNames(&TKC::ClassInfo, L, false);
    EXPECT_EQ(L.Text(), "Unique ID\r\nDisplay Name\r\nItems\r\n");
    EXPECT_EQ(IndexOfChildClass(&TTestFolder::ClassInfo, &TTestSub::ClassInfo), 1);
    // The lookup wants the listed class itself: TKCItem is an ancestor of the listed classes and
    // still gives -1.
    EXPECT_EQ(IndexOfChildClass(&TTestFolder::ClassInfo, &TKCItem::ClassInfo), -1);
    EXPECT_EQ(FindChildClassByCode(&TTestFolder::ClassInfo, 510), &TTestFolder::ClassInfo);
    // Containment asks for items of the target class or a class derived from it: a plain
    // container's children are only known to be items, a folder is itself a container.
    EXPECT_EQ(ClassCanContain(&TKC::ClassInfo, &TTestSub::ClassInfo), 0);
    EXPECT_EQ(ClassCanContain(&TKC::ClassInfo, &TKCItem::ClassInfo), 1);
    EXPECT_EQ(ClassCanContain(&TTestFolder::ClassInfo, &TTestSub::ClassInfo), 1);
    EXPECT_EQ(ClassCanContain(&TTestFolder::ClassInfo, &TKC::ClassInfo), 1);
    EXPECT_EQ(ClassCanContain(&TTestShortcut::ClassInfo, &TTestItem::ClassInfo), 0);
}

// Where an item of a class may stand: a class allowed as a child also admits the classes derived
// from it, so a box that takes test items can hold a test sub, which the narrower question above
// denies.
TEST_F(ItemModelTest, ClassesThatCanHoldAClass)
{
    struct TCase {
        TKCItemClass Container, Target;
        int32_t Holds;
    };
    // The rows cover a listed class, a class derived from a listed one, classes that are not
    // accepted, and a null on either side, which gives 0.
    const TCase Cases[] = {
        {&TPlainBox::ClassInfo, &TTestSub::ClassInfo, 1},
        {&TPlainBox::ClassInfo, &TTestItem::ClassInfo, 1},
        {&TPlainBox::ClassInfo, &TTestFolder::ClassInfo, 0},
        {&TKC::ClassInfo, &TTestSub::ClassInfo, 1},
        {&TTestFolder::ClassInfo, &TKC::ClassInfo, 1},
        {&TTestSub::ClassInfo, &TTestItem::ClassInfo, 1},
        {&TTestItem::ClassInfo, &TTestFolder::ClassInfo, 0},
        {&TTestShortcut::ClassInfo, &TTestItem::ClassInfo, 0},
        {nullptr, &TTestItem::ClassInfo, 0},
        {&TPlainBox::ClassInfo, nullptr, 0},
    };
    // Two rows carry a null class, so the failure text tests each pointer before asking for its
    // name.
    for (const TCase& C : Cases)
        EXPECT_EQ(ClassCanHold(C.Container, C.Target), C.Holds)
            << (C.Container ? C.Container->ClassName() : "none") << " / "
            << (C.Target ? C.Target->ClassName() : "none");
    // The same pair as the first row of the table, answered 0 here and 1 there, which shows the
    // two questions side by side.
    EXPECT_EQ(ClassCanContain(&TPlainBox::ClassInfo, &TTestSub::ClassInfo), 0);
}

} // namespace
