/*
 * Builds the item trees the tests work on and gives them a class with properties of many types.
 * TTestItem maps a property index to a plain member through a getter and setter per kind of value,
 * and hands an index it does not handle to TKCItem; TTestSub puts one more property on top in the
 * same way. The tables must keep the order of the index enums. The helpers at the end create
 * children through the parent by class code, then name them.
 */
#include "TestItems.h"

#include <cstring>

namespace {

// Same order as the enum in TTestItem, from piNumber to piPlainBool. FNT has no accessor in the
// class, so a request for it ends in TKCItem.
constexpr TKCPropInfo TestProps[] = {
    {"NUM", "Number", ptNumber, psInt32, 0, "m"},
    {"R", "Real", ptNumber, psDouble, 0},
    {"BIG", "Big", ptNumber, psInt64, 0},
    {"YN", "Yes No", ptBoolean, psYesNo, 0},
    {"COL", "Colour", ptNumber, psColor, 0},
    {"DT", "Date", ptNumber, psDate, 0},
    {"LNK", "Link", ptLink, psNone, 0},
    {"TXT", "Lines", ptText, psMemo, 0},
    {"BLB", "Blob", ptBinary, psShapeRecord, pfHidden},
    {"LST", "List", ptList, psNone, 0},
    {"CLS", "Class", ptLinkType, psClass, 0},
    {"FLG", "Flags", ptListIndex, psFlags, 0},
    {nullptr, "Name Only", ptListIndex, psPickList, 0},
    {"TF", "True False", ptBoolean, psTrueFalse, 0},
    {"EXT", "Extended", ptNumber, psExtended, 0},
    {"FNT", "Font", ptNone, psFontName, pfNotStored},
    {"PB", "Plain Bool", ptBoolean, psNone, 0},
};
constexpr TKCPropInfo SubProps[] = {
    {"X", "Extra", ptNumber, psInt16, 0},
};
constexpr const TKCClassInfo* FolderChildren[] = {
    &TTestItem::ClassInfo,   &TTestSub::ClassInfo,      &THiddenItem::ClassInfo,
    &TTestFolder::ClassInfo, &TTestShortcut::ClassInfo,
};

} // namespace

KC_DEFINE_ITEM_CLASS(
    TTestItem, TKCItem,
    {.ClassCode = 500, .DisplayName = "Test Item", .Category = "Tests;Items", .Props = TestProps});
KC_DEFINE_ITEM_CLASS(TTestSub, TTestItem,
                     {.ClassCode = 501, .DisplayName = "Test Sub", .Props = SubProps});
KC_DEFINE_ITEM_CLASS(
    THiddenItem, TTestItem,
    {.ClassCode = 502, .DisplayName = "Hidden Item", .Options = ioHidden, .PersistentCode = false});
KC_DEFINE_ITEM_CLASS(TTestFolder, TKC,
                     {.ClassCode = 510,
                      .DisplayName = "Test Folder",
                      .ImageIndex = 7,
                      .ChildClasses = FolderChildren});
KC_DEFINE_ITEM_CLASS(TTestShortcut, TKC,
                     {.ClassCode = 520,
                      .DisplayName = "Test Shortcut",
                      .Shortcut = true,
                      .ChildClasses = TKCClassList{}});

long double TTestItem::GetNumber(int32_t Index)
{
    switch (Index) {
    case piNumber:
        return Number;
    case piReal:
        return Real;
    case piInt64:
        // Passing through long double keeps large values exact only where its mantissa is wide
        // enough; with the 53 bits of a plain double they would be rounded.
        return Big;
    case piColor:
        return Color;
    case piDate:
        return DateValue;
    // Two properties share one field, so writing either changes both.
    case piFlags:
    case piNameOnly:
        return Flags;
    case piExtended:
        return Extended;
    default:
        return TKCItem::GetNumber(Index);
    }
}

void TTestItem::SetNumber(int32_t Index, long double Value)
{
    switch (Index) {
    case piNumber:
        // The conversion cuts off the fraction: 2.9 is stored as 2.
        Number = int32_t(Value);
        break;
    case piReal:
        Real = double(Value);
        break;
    case piInt64:
        Big = int64_t(Value);
        break;
    case piColor:
        Color = int32_t(Value);
        break;
    case piDate:
        DateValue = double(Value);
        break;
    case piFlags:
    case piNameOnly:
        Flags = int32_t(Value);
        break;
    case piExtended:
        Extended = Value;
        break;
    default:
        TKCItem::SetNumber(Index, Value);
        // Returning here keeps the Notify below to this class's own properties; the base class
        // answers for the others.
        return;
    }
    // Sent even when the stored value is the same as before. The setters for other kinds of value
    // store without notifying here, and so does TTestSub for its extra property.
    Notify(this, cfValue);
}

bool TTestItem::GetBool(int32_t Index)
{
    if (Index == piYesNo)
        return YesNo;
    if (Index == piTrueFalse)
        return TrueFalse;
    if (Index == piPlainBool)
        return PlainBool;
    return TKCItem::GetBool(Index);
}

void TTestItem::SetBool(int32_t Index, bool Value)
{
    if (Index == piYesNo)
        YesNo = Value;
    else if (Index == piTrueFalse)
        TrueFalse = Value;
    else if (Index == piPlainBool)
        PlainBool = Value;
    else
        TKCItem::SetBool(Index, Value);
}

TKCItem* TTestItem::GetObject(int32_t Index)
{
    return Index == piLink ? Link : TKCItem::GetObject(Index);
}

void TTestItem::SetObject(int32_t Index, TKCItem* Item)
{
    // Keeps the bare pointer without taking ownership, so the target must live as long as Link is
    // used.
    if (Index == piLink)
        Link = Item;
    else
        TKCItem::SetObject(Index, Item);
}

TStringList* TTestItem::GetStrings(int32_t Index)
{
    // Hands out the member itself, so a caller can change the lines without going through
    // SetStrings.
    return Index == piLines ? &Lines : TKCItem::GetStrings(Index);
}

void TTestItem::SetStrings(int32_t Index, const TStringList& Strings)
{
    if (Index == piLines)
        Lines.Assign(Strings);
    else
        TKCItem::SetStrings(Index, Strings);
}

const uint8_t* TTestItem::GetBlob(int32_t Index, int32_t& Size)
{
    if (Index != piBlob)
        return TKCItem::GetBlob(Index, Size);
    // The pointer leads into Blob and goes stale once the vector is changed.
    Size = int32_t(Blob.size());
    return Blob.data();
}

void TTestItem::SetBlob(int32_t Index, int32_t& Size, const uint8_t* Data)
{
    if (Index != piBlob) {
        TKCItem::SetBlob(Index, Size, Data);
        return;
    }
    // Copies Size bytes from Data; Size must not be negative, and is left as it was.
    Blob.assign(Data, Data + Size);
}

TKCItemList* TTestItem::GetObjectList(int32_t Index)
{
    return Index == piList ? &List : TKCItem::GetObjectList(Index);
}

void TTestItem::SetObjectList(int32_t Index, const TKCItemList& L)
{
    if (Index == piList)
        List = L;
    else
        TKCItem::SetObjectList(Index, L);
}

TKCItemClass TTestItem::GetClassRef(int32_t Index)
{
    return Index == piClass ? Cls : TKCItem::GetClassRef(Index);
}

void TTestItem::SetClassRef(int32_t Index, TKCItemClass Value)
{
    if (Index == piClass)
        Cls = Value;
    else
        TKCItem::SetClassRef(Index, Value);
}

long double TTestSub::GetNumber(int32_t Index)
{
    return Index == piExtra ? Extra : TTestItem::GetNumber(Index);
}

void TTestSub::SetNumber(int32_t Index, long double Value)
{
    if (Index == piExtra)
        Extra = int32_t(Value);
    else
        TTestItem::SetNumber(Index, Value);
}

std::unique_ptr<TTestFolder> NewRoot(const std::string& Name, int32_t Code)
{
    return NewItem<TTestFolder>(nullptr, Code, Name);
}

TTestItem* AddTestItem(TKC* Parent, const std::string& Name, int32_t Code)
{
    // A negative Code passes true as the last argument and sets no code here; any other, 0
    // included, passes false and is written as property 0 afterwards. The cast relies on 500 being
    // the class code of TTestItem.
    auto* I = static_cast<TTestItem*>(Parent->CreateChild(500, -1, Code < 0));
    I->SetName(Name);
    if (Code >= 0)
        I->SetNumber(0, Code);
    return I;
}

TTestFolder* AddFolder(TKC* Parent, const std::string& Name, int32_t Code)
{
    // Works as in AddTestItem, with 510 for TTestFolder; changing that class code means changing
    // this number too.
    auto* F = static_cast<TTestFolder*>(Parent->CreateChild(510, -1, Code < 0));
    F->SetName(Name);
    if (Code >= 0)
        F->SetNumber(0, Code);
    return F;
}

std::vector<std::string> ChildNames(const TKC* Container)
{
    // Names come in index order, with duplicates kept.
    std::vector<std::string> R;
    for (int32_t I = 0; I < Container->GetCount(); ++I)
        R.push_back(Container->GetItem(I)->GetName());
    return R;
}
