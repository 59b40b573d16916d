// fuzz-links: tides
// The tides file is read from the data folder: any bytes end in a loaded ports tree or an error
// text, and whatever was loaded answers for its days and its nearest port without a crash.
#include "appframework/documents/KObjectFile.h"
#include "tides/KCAbsPort.h"
#include "itemframework/items/KCTraveler.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr int32_t AppCode = 9001;

void Put32(std::vector<uint8_t>& B, size_t At, uint32_t V)
{
    for (int i = 0; i < 4; ++i)
        B[At + i] = uint8_t(V >> (8 * i));
}

void Run(const std::vector<uint8_t>& Data)
{
    auto root = NewItem<TKCPortsRoot>(nullptr, 1, "Port Data");
    if (!UnpackItem(root.get(), Data.data(), int64_t(Data.size()), AppCode, 0, true, false, true,
                    true)
             .empty())
        return;
    TKCFastTraveler walk(root.get());
    for (; !walk.IsDone(); walk.Next()) {
        auto* port = dynamic_cast<TKCAbsPort*>(walk.GetCurrent());
        if (!port)
            continue;
        TKTideDayRecord rec;
        rec.Date = EncodeDate(2025, 6, 21);
        port->GetDayTides(rec);
        double lo, hi;
        port->GetHeightRange(lo, hi);
    }
    FindNearestPort(root.get(), {25000000, 60000000});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    Run(bytes);
    // The same bytes behind a valid header of a ports root.
    if (size >= 40 && size < 0xFFFFFFFFu) {
        Put32(bytes, 0, uint32_t(size));
        Put32(bytes, 4, 123123123);
        Put32(bytes, 8, uint32_t(AppCode));
        Put32(bytes, 16, 110);
        Run(bytes);
    }
    return 0;
}
