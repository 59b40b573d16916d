/*
 * Turns values into little-endian bytes and gathers them into a record. The typed methods all go
 * through Entry, which appends to one body and counts, while Child keeps the finished bytes of
 * another record. Bytes works out the header from these and leaves the writer unchanged, so it can
 * be called again after more additions. The overrides alter only the numbers stated in the record,
 * not the bytes that follow.
 */
#include "tests/support/RecordWriter.h"

#include <cstring>

TBytes LE16(uint16_t V)
{
    return {uint8_t(V), uint8_t(V >> 8)};
}

TBytes LE32(uint32_t V)
{
    return {uint8_t(V), uint8_t(V >> 8), uint8_t(V >> 16), uint8_t(V >> 24)};
}

TBytes LE64(uint64_t V)
{
    return Concat({LE32(uint32_t(V)), LE32(uint32_t(V >> 32))});
}

TBytes BufString(const std::string& S)
{
    // The length counts bytes: "abc" becomes 03 00 61 62 63.
    TBytes out = LE16(uint16_t(S.size()));
    out.insert(out.end(), S.begin(), S.end());
    return out;
}

TBytes Concat(std::initializer_list<TBytes> Parts)
{
    TBytes out;
    for (const TBytes& p : Parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TRecordWriter::TRecordWriter(int16_t ClassCode, bool Container)
    : FClassCode(ClassCode), FContainer(Container)
{
}

TRecordWriter& TRecordWriter::Entry(const std::string& Tag, uint16_t Type, uint16_t SubType,
                                    const TBytes& Value)
{
    TBytes e = Concat({BufString(Tag), LE16(Type), LE16(SubType), Value});
    FBody.insert(FBody.end(), e.begin(), e.end());
    ++FEntries;
    return *this;
}

TRecordWriter& TRecordWriter::String(const std::string& Tag, const std::string& Value,
                                     uint16_t SubType)
{
    return Entry(Tag, 1, SubType, BufString(Value));
}

TRecordWriter& TRecordWriter::Int32(const std::string& Tag, int32_t Value, uint16_t Type,
                                    uint16_t SubType)
{
    return Entry(Tag, Type, SubType, LE32(uint32_t(Value)));
}

TRecordWriter& TRecordWriter::Double(const std::string& Tag, double Value, uint16_t Type)
{
    uint64_t bits;
    // Copies the bit pattern, where a cast would convert the number: 1.0 ends in the bytes F0 3F.
    std::memcpy(&bits, &Value, 8);
    return Entry(Tag, Type, 9, LE64(bits));
}

TRecordWriter& TRecordWriter::Bool(const std::string& Tag, bool Value, uint16_t SubType)
{
    return Entry(Tag, 3, SubType, {uint8_t(Value ? 1 : 0)});
}

TRecordWriter& TRecordWriter::Child(const TRecordWriter& Record)
{
    // The child is captured as it is now; later changes to Record do not reach this parent.
    FChildren.push_back(Record.Bytes());
    return *this;
}

TBytes TRecordWriter::Bytes() const
{
    TBytes children;
    if (FContainer) {
        // An override of 0 counts as set, so a record can deny children that it holds.
        int count = ChildCountOverride >= 0 ? ChildCountOverride : int(FChildren.size());
        children = LE16(uint16_t(count));
        for (const TBytes& c : FChildren)
            children.insert(children.end(), c.begin(), c.end());
    }
    // The size covers the header, entries and child part: a container with neither entries nor
    // children gives 12 + 0 + 2 = 14.
    uint32_t size = uint32_t(12 + FBody.size() + children.size());
    if (SizeOverride >= 0)
        size = uint32_t(SizeOverride);
    int props = PropCountOverride >= 0 ? PropCountOverride : FEntries;
    TBytes header = Concat({{uint8_t(FContainer ? 1 : 0), 0},
                            LE16(uint16_t(FClassCode)),
                            LE32(size),
                            LE16(uint16_t(props)),
                            LE16(0)});
    return Concat({header, FBody, children});
}
