/*
 * Defines the small item classes that the browser tests build trees from, and the helpers that
 * write an item to a byte buffer and read it back. TTestEntry stores its three own properties in
 * plain fields and passes other indices to TKCItem. WriteItemRecord and ReadItemRecord form a
 * pair: the bytes of one feed the other, which then resolves links and runs AfterLoad.
 */
#include "BrowserTestItems.h"

#include "itemframework/records/BufCodec.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/records/KCObjLinker.h"

#include <cmath>

namespace {

// The rows must stay in the order of piCatch, piNote and piWeight, which number the properties
// from TKCItem::PropEnd on.
constexpr TKCPropInfo EntryProps[] = {
    {"CA", "Catch", ptNumber, psInt32, 0},
    {"NO", "Note", ptString, psPlainText, 0},
    {"WT", "Weight", ptNumber, psDouble, 0},
};
constexpr const TKCClassInfo* SetChildren[] = {&TKCEViews::ClassInfo};
constexpr const TKCClassInfo* FolderChildren[] = {&TTestEntry::ClassInfo, &TTestTrip::ClassInfo,
                                                  &THiddenEntry::ClassInfo,
                                                  &TTestFolder::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(
    TTestEntry, TKCItem,
    {.ClassCode = 3001, .DisplayName = "Catch Entry", .RegistryFlags = 4, .Props = EntryProps});
KC_DEFINE_ITEM_CLASS(TTestTrip, TKCItem,
                     {.ClassCode = 3002, .DisplayName = "Trip", .RegistryFlags = 5});
KC_DEFINE_ITEM_CLASS(TTestPlain, TKCItem,
                     {.ClassCode = 3003, .DisplayName = "Plain", .RegistryFlags = 1});
KC_DEFINE_ITEM_CLASS(THiddenEntry, TKCItem,
                     {.ClassCode = 3004, .DisplayName = "Hidden", .Options = ioHidden});
KC_DEFINE_ITEM_CLASS(TTestFolder, TKC,
                     {.ClassCode = 3005, .DisplayName = "Folder", .ChildClasses = FolderChildren});
KC_DEFINE_ITEM_CLASS(TTestViewSet, TKCEViewSet,
                     {.ClassCode = 3010, .DisplayName = "Test Views", .ChildClasses = SetChildren});

long double TTestEntry::GetNumber(int32_t Index)
{
    switch (Index) {
    case piCatch:
        return Catch;
    case piWeight:
        return Weight;
    default:
        return TKCItem::GetNumber(Index);
    }
}

void TTestEntry::SetNumber(int32_t Index, long double Value)
{
    switch (Index) {
    case piCatch:
        // Rounds rather than truncates: 2.7 is stored as 3, and in the default rounding mode 2.5
        // as 2.
        Catch = int32_t(std::nearbyintl(Value));
        break;
    case piWeight:
        Weight = double(Value);
        break;
    default:
        TKCItem::SetNumber(Index, Value);
    }
}

std::string TTestEntry::GetText(int32_t Index)
{
    return Index == piNote ? Note : TKCItem::GetText(Index);
}

void TTestEntry::SetText(int32_t Index, const std::string& S)
{
    if (Index == piNote)
        Note = S;
    else
        TKCItem::SetText(Index, S);
}

void BrowserTest::ReleaseSingletons()
{
    TKObserverManager::ReleaseInstance();
    TKUniqueIDManager::ReleaseInstance();
    TKCClassManager::ReleaseInstance();
    TKCObjLinker::ReleaseInstance();
}

TBytes WriteItemRecord(TKCItem& Item)
{
    uint16_t Count = 0;
    // The buffer is sized by GetRecordSize before anything is written, so the check for 0 bytes
    // left proves that the size and the writing agree.
    TBytes Bytes(Item.GetRecordSize(false, true, true, 0, Count));
    TKWriteCursor C(Bytes.data(), Bytes.size());
    Item.WriteRecord(C, false, true, 0, true);
    EXPECT_EQ(C.Left(), 0u);
    return Bytes;
}

void ReadItemRecord(TKCItem& Item, const TBytes& Bytes)
{
    TKCObjLinker* Linker = TKCObjLinker::Instance();
    // Drops links still queued from an earlier read, so that Resolve deals only with this record.
    Linker->ClearQueues();
    TKReadCursor C(Bytes.data(), Bytes.size());
    bool Skipped = false;
    uint8_t Kind = 0;
    Item.ReadRecord(C, false, true, true, Skipped, Kind, Linker, true);
    EXPECT_FALSE(Skipped);
    // Links are resolved after the whole record is read, since a link may name an item that comes
    // later in it. Codes are looked up only within Item. AfterLoad follows, so it sees the links
    // in place.
    Linker->Resolve(
        &Item, [&Item](int32_t Code, bool Recursive) { return Item.FindByCode(Code, Recursive); });
    Item.AfterLoad(false);
}
