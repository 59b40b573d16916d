/*
 * Builds the index, the fixed-size details and the string bytes in one pass over the parcels, and
 * saves all three files at the end. Each parcel adds 12 bytes to ".dax" and 23 to ".dai"; its
 * seven strings go into ".dab" with nothing between them.
 */
#include "tests/support/ParcelFileWriter.h"

#include "tests/support/ObjectFileWriter.h"

#include <algorithm>

namespace {

void Put16(TBytes& B, uint16_t V)
{
    B.push_back(uint8_t(V));
    B.push_back(uint8_t(V >> 8));
}

void Put32(TBytes& B, uint32_t V)
{
    Put16(B, uint16_t(V));
    Put16(B, uint16_t(V >> 16));
}

void Cut(TBytes& B, int Count)
{
    B.resize(B.size() - std::min<size_t>(B.size(), size_t(Count)));
}

} // namespace

void WriteParcelFiles(const std::string& BaseName, const std::vector<TParcelFixture>& Parcels,
                      const TParcelFileOptions& Options)
{
    TBytes dax, dai, dab;
    std::vector<TParcelFixture> order = Parcels;
    // The stable sort keeps parcels with the same Id in the order given.
    if (Options.SortById)
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& A, const auto& B) { return A.Id < B.Id; });
    int32_t number = 0;
    for (const TParcelFixture& p : order) {
        ++number;
        // Taken before the strings are added: if the first parcel's strings total 9 bytes, the
        // second starts at 9.
        const uint32_t offset = uint32_t(dab.size());
        std::array<uint16_t, 7> lengths{};
        for (size_t i = 0; i < 7; ++i) {
            lengths[i] = uint16_t(p.Strings[i].size());
            dab.insert(dab.end(), p.Strings[i].begin(), p.Strings[i].end());
        }
        // Only the stated lengths change; the string bytes stay, so later offsets do not move.
        if (p.Lengths)
            lengths = *p.Lengths;

        Put32(dax, uint32_t(p.Id));
        Put32(dax, p.StringOffset ? uint32_t(*p.StringOffset) : offset);
        Put32(dax, p.RecordNumber ? uint32_t(*p.RecordNumber) : uint32_t(number));

        // Eight bytes the program does not read: filled so that a reader using them would show.
        for (int i = 0; i < 8; ++i)
            dai.push_back(uint8_t(0xA0 + i));
        dai.push_back(p.Kind);
        Put16(dai, p.AppellationType);
        Put16(dai, p.FirstPart);
        dai.push_back(p.SecondPart);
        dai.push_back(p.WordOrder);
        // Six lengths take one byte each, so only the seventh string can state more than 255.
        for (size_t i = 0; i < 6; ++i)
            dai.push_back(uint8_t(lengths[i]));
        Put16(dai, lengths[6]);
    }
    for (int i = 0; i < Options.TrailingIndexBytes; ++i)
        dax.push_back(0x7F);
    Cut(dai, Options.DropDaiBytes);
    Cut(dab, Options.DropDabBytes);
    WriteFileBytes(BaseName + ".dax", dax);
    WriteFileBytes(BaseName + ".dai", dai);
    WriteFileBytes(BaseName + ".dab", dab);
}
