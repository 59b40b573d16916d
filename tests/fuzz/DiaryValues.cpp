// fuzz-links: product
// The fishing and hunting diary's own values: trips, fish, hunts and quarry read from any bytes
// of "Padrel.fad"'s user info, and the texts a user types into each of their properties (one
// line of the input per property, in order). Every value then reads as text, the computed ones
// (the condition factor) included, and the diary writes to a record that reads back to the
// same bytes.
#include "itemframework/items/KCException.h"
#include "platform/core/CodePage.h"
#include "itemframework/items/KCTraveler.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "itemframework/records/BufCodec.h"
#include "product/data/PDDiary.h"
#include "product/data/PDUserInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> WriteAll(TKCItem& Item)
{
    uint16_t count = 0;
    std::vector<uint8_t> bytes(Item.GetRecordSize(true, true, true, 0, count));
    TKWriteCursor c(bytes.data(), bytes.size());
    Item.WriteRecord(c, true, true, 0, true);
    if (c.Left() != 0)
        std::abort();
    return bytes;
}

bool IsDiaryItem(TKCItem* Item)
{
    return dynamic_cast<TPDNullSupportedValue*>(Item) != nullptr;
}

// A diary of one fishing trip with a fish and one hunt with its quarry.
void AddDiary(TPDUserInfo& Info)
{
    TKC* diary = Info.GetDiary();
    if (!diary)
        diary = Info.AddChild(TPDDiary::ClassInfo.ClassCode())->AsContainer();
    TKC* trip = diary->AddChild(TPDFishingDiaryEntry::ClassInfo.ClassCode())->AsContainer();
    trip->AddChild(TPDFish::ClassInfo.ClassCode());
    TKC* hunt = diary->AddChild(TPDHuntingDiaryEntry::ClassInfo.ClassCode())->AsContainer();
    hunt->AddChild(TPDQuarry::ClassInfo.ClassCode());
}

// Each own property of each diary item takes the next typed line, then every value is read.
void TypeAndRead(TKCItem& Root, const std::vector<std::string>& Lines)
{
    size_t next = 0;
    TKCFastTraveler walk(&Root);
    for (; !walk.IsDone(); walk.Next()) {
        TKCItem* item = walk.GetCurrent();
        if (!IsDiaryItem(item))
            continue;
        const TKCClassInfo& cls = item->ClassType();
        for (int32_t p = 0; p < cls.PropCount(); ++p) {
            TKCPropSubType sub = 0;
            const TKCPropType type = cls.GetPropType(p, sub) & ptTypeMask;
            if (p >= cls.FirstOwnProp() && !Lines.empty() &&
                (type == ptString || type == ptNumber || type == ptText)) {
                try {
                    item->SetText(p, Lines[next++ % Lines.size()]);
                } catch (const TKCException&) {
                    // A text the property refuses, as its editor says.
                }
            }
            (void)item->GetText(p);
            if (type == ptNumber)
                (void)item->GetNumber(p);
            else if (type == ptBoolean)
                (void)item->GetBool(p);
            else if (type == ptText)
                (void)item->GetStrings(p);
        }
    }
}

std::unique_ptr<TPDUserInfo> Read(const uint8_t* Data, size_t Size)
{
    auto info = NewItem<TPDUserInfo>(nullptr, 1, "User Info");
    TKReadCursor c(Data, Size);
    bool skipped = false;
    uint8_t kind = 0;
    info->ReadRecord(c, true, true, true, skipped, kind, nullptr, true);
    return info;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // Each input is a start of its own: the codes an earlier file raised the counter to do
    // not carry over.
    TKUniqueIDManager::ReleaseInstance();
    // The first two bytes give the record's length; the rest after it are typed lines.
    if (Size < 2)
        return 0;
    const size_t length = std::min<size_t>(Data[0] | (Data[1] << 8), Size - 2);
    const std::vector<uint8_t> record(Data + 2, Data + 2 + length);
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 2 + length; i < Size; ++i) {
        if (Data[i] == '\n') {
            lines.push_back(line);
    // Typed into a widget: always UTF-8.
    for (std::string& typed : lines)
        MakeUtf8(typed);
            line.clear();
        } else
            line += char(Data[i]);
    }
    lines.push_back(line);
    // Typed into a widget: always UTF-8.
    for (std::string& typed : lines)
        MakeUtf8(typed);

    std::unique_ptr<TPDUserInfo> info;
    try {
        info = Read(record.data(), record.size());
    } catch (const TKCException&) {
        info = NewItem<TPDUserInfo>(nullptr, 1, "User Info");
    }
    AddDiary(*info);
    TypeAndRead(*info, lines);

    const std::vector<uint8_t> first = WriteAll(*info);
    std::unique_ptr<TPDUserInfo> again = Read(first.data(), first.size());
    TypeAndRead(*again, {});
    if (WriteAll(*again) != first)
        std::abort();
    return 0;
}
