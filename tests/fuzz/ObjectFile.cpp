// fuzz-links: appframework
// Object files and packages come from disk and from other users: any bytes end in a loaded
// item or an error text, never in a read past the input. The header words are also fixed up,
// so that the damage reaches the record and package readers behind a valid header.
#include "appframework/documents/KObjectFile.h"
#include "appframework/documents/KPackageFile.h"
#include "itemframework/items/KC.h"
#include "platform/core/StringList.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

class TFzLeaf : public TKCItem {
    KC_ITEM_CLASS(TFzLeaf)
    using TKCItem::TKCItem;
    long double GetNumber(int32_t Index) override
    {
        return Index == TKCItem::PropEnd ? Value : TKCItem::GetNumber(Index);
    }
    void SetNumber(int32_t Index, long double V) override
    {
        if (Index == TKCItem::PropEnd)
            Value = V;
        else
            TKCItem::SetNumber(Index, V);
    }
    long double Value = 0;
};

class TFzBox : public TKC {
    KC_ITEM_CLASS(TFzBox)
    using TKC::TKC;
};

namespace {
constexpr TKCPropInfo LeafProps[] = {{"V", "Value", ptNumber, psInt32, 0}};
constexpr const TKCClassInfo* BoxChildren[] = {&TFzLeaf::ClassInfo, &TFzBox::ClassInfo};
constexpr int32_t AppCode = 123123123;

void Put32(std::vector<uint8_t>& B, size_t At, uint32_t V)
{
    for (int i = 0; i < 4; ++i)
        B[At + i] = uint8_t(V >> (8 * i));
}

void Run(const std::vector<uint8_t>& Data)
{
    auto Box = NewItem<TFzBox>(nullptr, 1, "Box");
    (void)UnpackItem(Box.get(), Data.data(), int64_t(Data.size()), AppCode, 0, true, false, false,
                     true);
    std::vector<TKCItem*> Roots = {Box.get()};
    TStringList Paths;
    std::string Error;
    double Date;
    int32_t Version;
    const uint8_t* Pos = ReadPackageHeader(Data.data(), uint32_t(Data.size()), AppCode, true, Paths,
                                           Error, Date, Version);
    if (Pos) {
        try {
            (void)UnpackPackageItems(Roots, Pos, Data.data() + Data.size(), Paths);
        } catch (const std::exception&) {
        }
    }
}
} // namespace

KC_DEFINE_ITEM_CLASS(TFzLeaf, TKCItem,
                     {.ClassCode = 950, .DisplayName = "Leaf", .Props = LeafProps});
KC_DEFINE_ITEM_CLASS(TFzBox, TKC,
                     {.ClassCode = 951, .DisplayName = "Box", .ChildClasses = BoxChildren});

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> Bytes(data, data + size);
    Run(Bytes);
    if (size >= 40 && size < 0xFFFFFFFFu) {
        Put32(Bytes, 0, uint32_t(size));
        Put32(Bytes, 4, 123123123);
        Run(Bytes);
    }
    return 0;
}
