/*
 * Holds references that could not be set while records were read, because their targets might not
 * exist yet. Items are queued with a property index and the stored codes; Resolve then moves code
 * numbers and blob contents to the new codes, sets the object links and empties the queues.
 */
#include "itemframework/records/KCObjLinker.h"

#include "itemframework/items/KC.h"
#include "itemframework/items/KCItem.h"

namespace {

// A negative SubType accepts any subtype. A null item or an index outside the class's properties
// answers false, so a stale entry is passed over.
bool IsPropOfType(TKCItem* Item, int32_t Index, TKCPropType Type, int SubType)
{
    if (!Item || Index < 0 || Index >= Item->PropCount())
        return false;
    TKCPropSubType sub = 0;
    TKCPropType type = Item->GetPropType(Index, sub);
    return (type & ptTypeMask) == Type && (SubType < 0 || sub == SubType);
}

// Sets isReading for the duration, restoring it only when it was not set before.
class TReadingState {
public:
    explicit TReadingState(TKCItem* Item) : FItem(Item), FWasSet(Item->GetState() & isReading)
    {
        Item->IncludeState(isReading);
    }
    ~TReadingState()
    {
        if (!FWasSet)
            FItem->ExcludeState(isReading);
    }
    TReadingState(const TReadingState&) = delete;
    TReadingState& operator=(const TReadingState&) = delete;

private:
    TKCItem* FItem;
    bool FWasSet;
};

} // namespace

TKCObjLinker::~TKCObjLinker()
{
    KForgetInstance<TKCObjLinker>(this);
}

void TKCObjLinker::AddLink(TKCItem* Item, int32_t Index, std::vector<int32_t> Codes, int32_t Code)
{
    // The queues hold bare pointers: the item must live until Resolve or ClearQueues has dropped
    // the entry.
    Links.push_back({Code, std::move(Codes), Item, Index});
}

void TKCObjLinker::AddRelink(TKCItem* Item, int32_t Index, std::vector<int32_t> Codes, int32_t Code)
{
    Relinks.push_back({Code, std::move(Codes), Item, Index});
}

void TKCObjLinker::AddBlobRefs(TKCItem* Item, int32_t Index, std::vector<int32_t> Codes,
                               int32_t Code)
{
    BlobRefs.push_back({Code, std::move(Codes), Item, Index});
}

void TKCObjLinker::Resolve(TKCItem* Root, const TKCFindFunc& FindFunc)
{
    if (FindFunc && Root && Root->AsContainer()) {
        for (const TKCObjLinkerItem& r : Relinks) {
            // Searched by the code stored in the record, since the copy itself now has another
            // one. Nothing found leaves the number as read.
            TKCItem* found = FindByStoredCode(Root, r.Code, true);
            if (found && IsPropOfType(r.Item, r.Index, ptLink, psLinkCode))
                r.Item->SetNumber(r.Index, found->GetUniqueCode());
        }
        for (const TKCObjLinkerItem& b : BlobRefs) {
            // Codes without a match stay: if only 5 is found and its item now has 105, then 5, 9
            // becomes 105, 9.
            std::vector<int32_t> codes = b.Codes;
            for (int32_t& code : codes)
                if (TKCItem* found = FindByStoredCode(Root, code, true))
                    code = found->GetUniqueCode();
            b.Item->SetBlobReferences(b.Index, codes);
        }
    }
    if (FindFunc) {
        for (const TKCObjLinkerItem& l : Links) {
            TReadingState reading(l.Item);
            if (!l.Codes.empty()) {
                TKCItemList list;
                list.reserve(l.Codes.size());
                // A code not found gives a null entry, so the list keeps the length and order of
                // the codes.
                for (int32_t code : l.Codes)
                    list.push_back(FindFunc(code, true));
                l.Item->SetObjectList(l.Index, list);
            } else if (TKCItem* found = FindFunc(l.Code, true)) {
                if (IsPropOfType(l.Item, l.Index, ptLink, -1))
                    l.Item->SetObject(l.Index, found);
            }
        }
    }
    // With Keep on, the entries stay for a later Resolve, which goes through them again.
    if (!Keep)
        ClearQueues();
}

void TKCObjLinker::ClearQueues()
{
    Links.clear();
    Relinks.clear();
    BlobRefs.clear();
}

void TKCObjLinker::SetKeep(bool Value)
{
    Keep = Value;
    if (!Value)
        ClearQueues();
}
