#pragma once

// The reference linker: links are stored in records as unique codes; the record reader queues
// them here and, once a record or a package of records has been read, Resolve sets them. For
// copies, whose items get new codes, it also moves references held as code numbers or inside
// blobs from the codes stored in the records to the new items' codes.

#include "itemframework/items/KSingleton.h"

#include <cstdint>
#include <functional>
#include <vector>

class TKCItem;

// One queued link: the property Index of Item, by a code or (lists, blobs) by several.
struct TKCObjLinkerItem {
    int32_t Code = -1;
    std::vector<int32_t> Codes;
    TKCItem* Item = nullptr;
    int32_t Index = 0;
};

// Finds an item by unique code, normally the root container's FindByCode.
using TKCFindFunc = std::function<TKCItem*(int32_t Code, bool Recursive)>;

class TKCObjLinker {
public:
    K_SINGLETON_GATE(TKCObjLinker)

    TKCObjLinker() = default;
    TKCObjLinker(const TKCObjLinker&) = delete;
    TKCObjLinker& operator=(const TKCObjLinker&) = delete;
    virtual ~TKCObjLinker();

    // A single link (Codes empty, Code the target's code) or an item list (Codes, Code -1).
    void AddLink(TKCItem* Item, int32_t Index, std::vector<int32_t> Codes, int32_t Code);
    // A link held as the target's code number, to be moved to the copy's code.
    void AddRelink(TKCItem* Item, int32_t Index, std::vector<int32_t> Codes, int32_t Code);
    // A blob holding item codes, to be moved to the copies' codes.
    void AddBlobRefs(TKCItem* Item, int32_t Index, std::vector<int32_t> Codes, int32_t Code);

    // Moves relinks and blob references to the items under Root (by stored code), then sets
    // the links through FindFunc; empties the queues unless Keep.
    void Resolve(TKCItem* Root, const TKCFindFunc& FindFunc);
    void ClearQueues();
    // Keeps the queues across several reads and resolves; clearing it empties them.
    void SetKeep(bool Value);
    bool GetKeep() const { return Keep; }

    const std::vector<TKCObjLinkerItem>& GetLinks() const { return Links; }
    const std::vector<TKCObjLinkerItem>& GetRelinks() const { return Relinks; }
    const std::vector<TKCObjLinkerItem>& GetBlobRefs() const { return BlobRefs; }

private:
    std::vector<TKCObjLinkerItem> Links;
    std::vector<TKCObjLinkerItem> Relinks;
    std::vector<TKCObjLinkerItem> BlobRefs;
    bool Keep = false;
};
