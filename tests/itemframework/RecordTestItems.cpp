/*
 * Defines small item classes for awkward cases of saving items: a null value, references in three
 * forms, a type code with its high bit set, and accessors that note the state they are called in.
 * Each class gets a descriptor with its code and, where it adds properties, a table in the order
 * of its index enum. Value accessors hand an index that is not their own to TKCItem, while the
 * blob reference pair answers it with an empty list or does nothing.
 */
#include "RecordTestItems.h"

#include <cstring>

namespace {

constexpr TKCPropInfo NullProps[] = {{"N", "Value", ptNumber, psInt32, 0}};
constexpr TKCPropInfo RefProps[] = {
    {"LC", "Code Link", ptLink, psLinkCode, 0},
    {"LT", "Text Link", ptLink, psLinkText, 0},
    {"RB", "References", ptBinary, 49, 0},
};
// HI comes before N so that a reader taking the wrong number of bytes for the high type would also
// spoil the number after it.
constexpr TKCPropInfo HighTypeProps[] = {
    {"HI", "High", TKCPropType(ptNumber | 0x80), psInt32, 0},
    {"N", "Value", ptNumber, psInt32, 0},
};
constexpr TKCPropInfo ProbeProps[] = {{"P", "Probe", ptString, psPlainText, 0}};
// Shared by both boxes. The entries are addresses, so the table can name classes whose descriptors
// are defined further down, the boxes themselves included.
constexpr const TKCClassInfo* BoxChildren[] = {&TPlainLeaf::ClassInfo, &TPlainBox::ClassInfo,
                                               &TTestItem::ClassInfo, &TNullItem::ClassInfo,
                                               &TLooseBox::ClassInfo};
constexpr const TKCClassInfo* RefChildren[] = {&TRefItem::ClassInfo, &TPlainLeaf::ClassInfo,
                                               &TRefBox::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TPlainLeaf, TKCItem, {.ClassCode = 800, .DisplayName = "Plain Leaf"});
KC_DEFINE_ITEM_CLASS(TPlainBox, TKC,
                     {.ClassCode = 801, .DisplayName = "Plain Box", .ChildClasses = BoxChildren});
KC_DEFINE_ITEM_CLASS(TLooseBox, TKC,
                     {.ClassCode = 802,
                      .DisplayName = "Loose Box",
                      .StoresChildren = false,
                      .ChildClasses = BoxChildren});
KC_DEFINE_ITEM_CLASS(TNullItem, TKCItem,
                     {.ClassCode = 803,
                      .DisplayName = "Null Item",
                      .NullSupported = true,
                      .NullValue = -1.0L,
                      .Props = NullProps});
// Written out because ClassInfo has the type TRefItemInfo, whose overrides answer the reference
// and filter questions; constinit makes the compiler refuse it if it would need initialising at
// run time.
constinit const TRefItemInfo TRefItem::ClassInfo{
    "TRefItem", &TKCItem::ClassInfo, KCFactoryOf<TRefItem>(),
    TKCClassDef{.ClassCode = 804, .DisplayName = "Ref Item", .Props = RefProps}};
KC_DEFINE_ITEM_CLASS(TRefBox, TKC,
                     {.ClassCode = 805, .DisplayName = "Ref Box", .ChildClasses = RefChildren});
KC_DEFINE_ITEM_CLASS(TStateProbe, TKCItem,
                     {.ClassCode = 806, .DisplayName = "State Probe", .Props = ProbeProps});
KC_DEFINE_ITEM_CLASS(THighTypeItem, TKCItem,
                     {.ClassCode = 807, .DisplayName = "High Type Item", .Props = HighTypeProps});

long double THighTypeItem::GetNumber(int32_t Index)
{
    if (Index == piHigh)
        ++HighReads;
    if (Index == piHigh || Index == piValue)
        return Index == piValue ? Value : 99;
    return TKCItem::GetNumber(Index);
}

void THighTypeItem::SetNumber(int32_t Index, long double V)
{
    // Writes count as well, so HighReads stays 0 only while neither accessor is asked for piHigh.
    // The written value is dropped, and reads give 99.
    if (Index == piHigh)
        ++HighReads;
    if (Index == piValue)
        Value = int32_t(V);
    else if (Index != piHigh)
        TKCItem::SetNumber(Index, V);
}

long double TNullItem::GetNumber(int32_t Index)
{
    return Index == piValue ? Value : TKCItem::GetNumber(Index);
}

void TNullItem::SetNumber(int32_t Index, long double V)
{
    if (Index == piValue)
        Value = V;
    else
        TKCItem::SetNumber(Index, V);
}

bool TRefItemInfo::PropHoldsReferences(int32_t Index) const
{
    return Index == TRefItem::piRefs;
}

bool TRefItemInfo::IsPropFiltered(int32_t Index, int32_t Filter) const
{
    return Filter == 7 && Index == TRefItem::piTextLink;
}

long double TRefItem::GetNumber(int32_t Index)
{
    return Index == piCodeLink ? CodeLink : TKCItem::GetNumber(Index);
}

void TRefItem::SetNumber(int32_t Index, long double Value)
{
    if (Index == piCodeLink)
        CodeLink = int32_t(Value);
    else
        TKCItem::SetNumber(Index, Value);
}

std::string TRefItem::GetObjectText(int32_t Index)
{
    return Index == piTextLink ? TextLink : TKCItem::GetObjectText(Index);
}

void TRefItem::SetObjectText(int32_t Index, const std::string& S)
{
    if (Index == piTextLink)
        TextLink = S;
    else
        TKCItem::SetObjectText(Index, S);
}

const uint8_t* TRefItem::GetBlob(int32_t Index, int32_t& Size)
{
    if (Index != piRefs)
        return TKCItem::GetBlob(Index, Size);
    Size = int32_t(Refs.size());
    return Refs.data();
}

void TRefItem::SetBlob(int32_t Index, int32_t& Size, const uint8_t* Data)
{
    if (Index != piRefs)
        return TKCItem::SetBlob(Index, Size, Data);
    Refs.assign(Data, Data + Size);
}

void TRefItem::GetBlobReferences(int32_t Index, std::vector<int32_t>& Codes)
{
    Codes = Index == piRefs ? GetRefs() : std::vector<int32_t>{};
}

void TRefItem::SetBlobReferences(int32_t Index, const std::vector<int32_t>& Codes)
{
    if (Index == piRefs)
        SetRefs(Codes);
}

void TRefItem::SetRefs(const std::vector<int32_t>& Codes)
{
    // Four bytes per code in the machine's byte order: three codes make 12 bytes. An empty vector
    // may have a null data pointer, which memcpy must not be given, hence the check.
    Refs.resize(Codes.size() * 4);
    if (!Codes.empty())
        std::memcpy(Refs.data(), Codes.data(), Refs.size());
}

std::vector<int32_t> TRefItem::GetRefs() const
{
    // The division drops an incomplete code at the end, so 10 bytes give two codes. Copying also
    // avoids reading the byte buffer through an int32_t pointer.
    std::vector<int32_t> codes(Refs.size() / 4);
    if (!codes.empty())
        std::memcpy(codes.data(), Refs.data(), codes.size() * 4);
    return codes;
}

std::string TStateProbe::GetText(int32_t Index)
{
    if (Index != piProbe)
        return TKCItem::GetText(Index);
    // Overwritten at each read of the probe, so it tells of the latest one only. With Grows set
    // the first read gives "xx" and the second "xxx", which exposes a caller that reads the value
    // twice.
    SeenWriting = State & isWriting;
    if (Grows)
        Probe += "x";
    return Probe;
}

void TStateProbe::SetText(int32_t Index, const std::string& S)
{
    if (Index != piProbe)
        return TKCItem::SetText(Index, S);
    SeenReading = State & isReading;
    Probe = S;
}
