/*
 * Reads and edits tagged byte blobs in place, at fixed offsets, in storage the caller owns. The
 * entry count is not stored: it is worked out from the blob's size on each call. Lookups by
 * display order search the order bytes afresh, so they depend on those bytes running from 1
 * without gaps, which NormalizeViewOrder brings about and a gradient recolouring asks for first.
 */
#include "itemframework/records/ViewBlob.h"

#include "itemframework/records/BufCodec.h"
#include "itemframework/text/ColorBlend.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The highest display order a byte can hold.
constexpr size_t MaxOrder = 255;

uint8_t& OrderOf(uint8_t* Blob, size_t Index)
{
    return ViewEntry(Blob, Index)[ViewEntryOrderOffset];
}

bool IsVisible(const uint8_t* Blob, size_t Index)
{
    return ViewEntry(Blob, Index)[ViewEntryVisibleOffset] != 0;
}

// The index of the first entry with display order Order, or n when none has it.
size_t FindOrder(const uint8_t* Blob, size_t n, size_t Order)
{
    for (size_t i = 0; i < n; ++i)
        if (ViewEntry(Blob, i)[ViewEntryOrderOffset] == Order)
            return i;
    return n;
}

// Short-string names at the start of two entries. The length byte may be damaged: only the
// characters that fit the name field are compared.
bool SameName(const uint8_t* A, const uint8_t* B, size_t EntrySize)
{
    if (A[0] != B[0])
        return false;
    // Two damaged length bytes of 200 in 24-byte entries compare 15 characters, so the read stays
    // inside both entries.
    size_t n = std::min<size_t>({A[0], 15, EntrySize - 1});
    return std::memcmp(A + 1, B + 1, n) == 0;
}

} // namespace

bool AssignTaggedBlob(uint16_t Tag, std::vector<uint8_t>& Blob, size_t NewSize, const void* NewData)
{
    const uint8_t* data = static_cast<const uint8_t*>(NewData);
    // Must come before the clear below, which frees the very bytes data would still point at.
    if (!Blob.empty() && data == Blob.data())
        return false;
    bool changed = false;
    // The length is tested before the tag is read, so a null or very short input is never
    // dereferenced.
    bool fits = data && NewSize > 4 && LoadLE16(data) == Tag;
    // Data of sufficient length but with another tag fails this test and the next one, which is
    // how the held blob survives it.
    if (!Blob.empty() && (!data || NewSize <= 4 || fits)) {
        Blob.clear();
        Blob.shrink_to_fit();
        changed = true;
    }
    // Reached with an empty blob both on a first assignment and after the clear above, so
    // replacing is clearing followed by this copy.
    if (Blob.empty() && fits) {
        Blob.assign(data, data + NewSize);
        changed = true;
    }
    return changed;
}

bool MergeViewSettings(size_t EntrySize, size_t HeaderSize, uint16_t Tag, const uint8_t* Source,
                       size_t SourceSize, uint8_t* Target, size_t TargetSize)
{
    // HeaderSize counts only what follows the first 4 bytes: a value of 4 puts the first entry at
    // byte 8.
    const size_t head = HeaderSize + 4;
    if (!Source || !Target || EntrySize == 0)
        return false;
    // Besides demanding one entry, this keeps the unsigned subtractions of head below from
    // wrapping.
    if (SourceSize < EntrySize + head || TargetSize < EntrySize + head)
        return false;
    // Only Source has to divide evenly; spare bytes at the end of Target are left alone.
    if (LoadLE16(Target) != Tag || (SourceSize - head) % EntrySize != 0)
        return false;
    const size_t sourceCount = (SourceSize - head) / EntrySize;
    const size_t targetCount = (TargetSize - head) / EntrySize;
    bool changed = false;
    for (size_t t = 0; t < targetCount; ++t) {
        uint8_t* entry = Target + head + t * EntrySize;
        for (size_t s = 0; s < sourceCount; ++s) {
            const uint8_t* from = Source + head + s * EntrySize;
            if (SameName(from, entry, EntrySize)) {
                // The whole entry is copied, name included, and counts as a change even when the
                // bytes were already equal.
                std::memmove(entry, from, EntrySize);
                changed = true;
                break;
            }
        }
    }
    return changed;
}

void NormalizeViewOrder(uint8_t* Blob, size_t Size)
{
    const size_t n = ViewEntryCount(Size);
    if (!Blob || n == 0)
        return;
    // A class with more entries than a byte can order shares the last order among the rest.
    const uint8_t last = uint8_t(std::min(n, MaxOrder));
    // Three passes: orders out of range move to last, repeated orders move to last, then gaps are
    // filled from the holders of last. Orders 2, 2, 0 become 2, 2, 3, then 2, 3, 3, then 2, 1, 3.
    for (size_t i = 0; i < n; ++i)
        if (OrderOf(Blob, i) == 0 || OrderOf(Blob, i) > last)
            OrderOf(Blob, i) = last;
    for (size_t order = 1; order <= last; ++order) {
        bool seen = false;
        for (size_t i = 0; i < n; ++i) {
            if (OrderOf(Blob, i) != order)
                continue;
            if (seen)
                OrderOf(Blob, i) = last;
            seen = true;
        }
    }
    for (size_t order = 1; order <= last; ++order) {
        if (FindOrder(Blob, n, order) < n)
            continue;
        // Takes the first surplus holder of last, so entries moved there earlier are given the
        // free orders in blob order.
        size_t holder = FindOrder(Blob, n, last);
        if (holder < n)
            OrderOf(Blob, holder) = uint8_t(order);
    }
}

size_t ViewEntryCount(size_t Size)
{
    // The size test stops the unsigned subtraction from wrapping. The division drops a partial
    // entry at the end: 60 bytes hold 2 entries.
    return Size < ViewHeaderSize ? 0 : (Size - 8) / 24;
}

TColor GetViewLineColor(const uint8_t* Blob)
{
    return LoadLE32(Blob + 4);
}
void SetViewLineColor(uint8_t* Blob, TColor Colour)
{
    StoreLE32(Blob + 4, Colour);
}
TColor GetViewEntryColor(const uint8_t* Entry)
{
    return LoadLE32(Entry + ViewEntryColorOffset);
}
void SetViewEntryColor(uint8_t* Entry, TColor Colour)
{
    StoreLE32(Entry + ViewEntryColorOffset, Colour);
}

size_t VisibleViewEntryCount(const uint8_t* Blob, size_t Size)
{
    if (!Blob)
        return 0;
    size_t count = 0;
    for (size_t i = 0, n = ViewEntryCount(Size); i < n; ++i)
        count += IsVisible(Blob, i) ? 1 : 0;
    return count;
}

uint16_t CountViewEntriesWithColor(const uint8_t* Blob, size_t Size, TColor Colour,
                                   bool VisibleOnly)
{
    if (!Blob)
        return 0;
    uint16_t count = 0;
    for (size_t i = 0, n = ViewEntryCount(Size); i < n; ++i)
        if (GetViewEntryColor(ViewEntry(Blob, i)) == Colour && (!VisibleOnly || IsVisible(Blob, i)))
            ++count;
    return count;
}

size_t ViewEntryByOrder(const uint8_t* Blob, size_t Size, size_t N)
{
    const size_t n = ViewEntryCount(Size);
    if (!Blob || n == 0 || N > n)
        return 1;
    // With orders 1, 3, 3 a request for 3 answers 1, because nothing holds order 2.
    const size_t wanted = N == 0 ? 1 : N;
    // Every order up to the wanted one must be there, as the editor shows them in turn.
    for (size_t order = 1; order <= wanted; ++order) {
        size_t i = FindOrder(Blob, n, order);
        if (i == n)
            return 1;
        if (order == wanted)
            return i + 1;
    }
    return 1;
}

size_t ViewEntryByVisibleOrder(const uint8_t* Blob, size_t Size, size_t N)
{
    const size_t n = ViewEntryCount(Size);
    if (!Blob || n == 0 || N > n)
        return 1;
    size_t visible = 0;
    for (size_t order = 1; order <= n; ++order) {
        size_t i = FindOrder(Blob, n, order);
        if (i == n)
            return 1;
        if (N == 0)
            return i + 1;
        // Hidden entries are passed over without being counted. With orders 1, 2, 3 and the first
        // entry hidden, N = 1 answers 2, N = 2 answers 3, and N = 3 runs out and answers 1.
        if (IsVisible(Blob, i) && ++visible == N)
            return i + 1;
    }
    return 1;
}

bool ApplyViewColorScheme(uint8_t* Blob, size_t Size, bool Gradient, bool VisibleOnly,
                          bool TargetOnly, bool SetLineColor, TColor Color1, TColor Color2,
                          TColor LineColor, TColor TargetColor)
{
    if (!Blob || Size < ViewHeaderSize)
        return false;
    // Done before any entry is looked at, so the separator changes even when no entry qualifies.
    if (SetLineColor)
        SetViewLineColor(Blob, LineColor);
    const size_t n = ViewEntryCount(Size);
    auto qualifies = [&](size_t i) {
        return (!TargetOnly || GetViewEntryColor(ViewEntry(Blob, i)) == TargetColor) &&
               (!VisibleOnly || IsVisible(Blob, i));
    };
    // One flat colour needs no display order, so the order bytes stay untouched on this path.
    if (!Gradient) {
        for (size_t i = 0; i < n; ++i)
            if (qualifies(i))
                SetViewEntryColor(ViewEntry(Blob, i), Color1);
        return true;
    }
    // Recolouring changes what qualifies, so the entries are chosen before any is coloured.
    NormalizeViewOrder(Blob, Size);
    std::vector<size_t> chosen;
    for (size_t order = 1; order <= n; ++order) {
        const size_t i = FindOrder(Blob, n, order);
        if (i < n && qualifies(i))
            chosen.push_back(i);
    }
    const size_t c = chosen.size();
    // The fraction runs from 0 to 1: three entries get 0, 0.5 and 1. A lone entry would divide by
    // zero and takes Color1 instead.
    for (size_t k = 0; k < c; ++k)
        SetViewEntryColor(ViewEntry(Blob, chosen[k]),
                          c < 2 ? Color1 : BlendColors(Color1, Color2, double(k) / double(c - 1)));
    return true;
}
