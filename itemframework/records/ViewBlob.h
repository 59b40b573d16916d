#pragma once

// Routines on tagged blobs (binary property values whose first little-endian word names their
// format) and on the view-definition blob, in which the data browser keeps per item class which
// properties its editor shows, in which order and colours.
//
// View-definition blob (tag 25): tag word, reserved word, the colour of the lines between the
// editor rows, then n entries of 24 bytes: the property tag as a short string (a length byte
// of at most 15 and the characters, 16 bytes), the row colour, the display order (1 .. n), the
// visible byte (0 hidden), the read-only byte and one reserved byte.

#include "platform/core/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint16_t ViewBlobTag = 25;
constexpr size_t ViewHeaderSize = 8;
constexpr size_t ViewEntrySize = 24;
constexpr size_t ViewEntryColorOffset = 16;
constexpr size_t ViewEntryOrderOffset = 20;
constexpr size_t ViewEntryVisibleOffset = 21;
constexpr size_t ViewEntryReadOnlyOffset = 22;
constexpr size_t RangeEntrySize = 56;
constexpr size_t AltNameEntrySize = 62;

// Replaces the held blob by NewData when NewData carries Tag and is longer than 4 bytes;
// clears it when NewData is null or 4 bytes or shorter; keeps it when NewData has another tag.
// Answers whether the held blob changed. Assigning the held blob's own bytes changes nothing.
bool AssignTaggedBlob(uint16_t Tag, std::vector<uint8_t>& Blob, size_t NewSize,
                      const void* NewData);

// Copies over each entry of Target the first entry of Source with the same name (length byte
// and characters, exact). Nothing unless both blobs are long enough to hold one entry, Target
// carries Tag and Source's entries fill it exactly. Answers whether an entry was copied.
bool MergeViewSettings(size_t EntrySize, size_t HeaderSize, uint16_t Tag, const uint8_t* Source,
                       size_t SourceSize, uint8_t* Target, size_t TargetSize);

// Makes the display orders a permutation of 1 .. n, keeping each first holder of an order.
void NormalizeViewOrder(uint8_t* Blob, size_t Size);

// (Size - 8) div 24; 0 for a blob too short to hold its head.
size_t ViewEntryCount(size_t Size);
TColor GetViewLineColor(const uint8_t* Blob);
void SetViewLineColor(uint8_t* Blob, TColor Colour);
inline uint8_t* ViewEntry(uint8_t* Blob, size_t Index)
{
    return Blob + ViewHeaderSize + ViewEntrySize * Index;
}
inline const uint8_t* ViewEntry(const uint8_t* Blob, size_t Index)
{
    return Blob + ViewHeaderSize + ViewEntrySize * Index;
}
TColor GetViewEntryColor(const uint8_t* Entry);
void SetViewEntryColor(uint8_t* Entry, TColor Colour);

size_t VisibleViewEntryCount(const uint8_t* Blob, size_t Size);
uint16_t CountViewEntriesWithColor(const uint8_t* Blob, size_t Size, TColor Colour,
                                   bool VisibleOnly);
// The 1-based index of the entry shown N-th (N = 0 counts as 1); 1 when there is none.
size_t ViewEntryByOrder(const uint8_t* Blob, size_t Size, size_t N);
// The 1-based index of the N-th visible entry in display order (N = 0: the entry with order
// 1, visible or not); 1 when there is none.
size_t ViewEntryByVisibleOrder(const uint8_t* Blob, size_t Size, size_t N);

// Recolours the rows of a view: Color1 for every qualifying entry, or with Gradient a blend
// from Color1 to Color2 over the qualifying entries in display order (the orders are made a
// permutation first, so every entry is visited once). An entry qualifies when TargetOnly is off
// or its colour is TargetColor, and VisibleOnly is off or it is visible. With SetLineColor the
// separator colour becomes LineColor. Answers whether the blob was there to change.
bool ApplyViewColorScheme(uint8_t* Blob, size_t Size, bool Gradient, bool VisibleOnly,
                          bool TargetOnly, bool SetLineColor, TColor Color1, TColor Color2,
                          TColor LineColor, TColor TargetColor);

inline uint8_t* RangeEntry(uint8_t* Blob, size_t Index)
{
    return Blob + 4 + RangeEntrySize * Index;
}
inline uint8_t* AltNameEntry(uint8_t* Blob, size_t Index)
{
    return Blob + 4 + AltNameEntrySize * Index;
}
