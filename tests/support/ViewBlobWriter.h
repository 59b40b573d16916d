#pragma once

// Builds view-definition blobs (tag 25) from values, for tests of the code that reads them.

#include "platform/core/Types.h"

#include <cstdint>
#include <string>
#include <vector>

struct TViewEntryValues {
    std::string Name;
    int Order = -1; // -1: the default, the entry's position + 1
    bool Visible = true;
    TColor Colour = clBtnFace;
    bool ReadOnly = false;
};

std::vector<uint8_t> MakeViewBlob(const std::vector<TViewEntryValues>& Entries,
                                  TColor LineColour = clBtnShadow, uint16_t Tag = 25);
// The display order bytes of a view blob, entry by entry.
std::vector<int> ViewOrders(const std::vector<uint8_t>& Blob);
