#pragma once

// Builds item records byte by byte from values, straight from the record layout (12-byte
// header, tagged entries, child part), so tests can compare what the codec writes with bytes
// made independently of it, and feed the reader records of any shape, damaged ones included.

#include <cstdint>
#include <string>
#include <vector>

using TBytes = std::vector<uint8_t>;

// Little-endian parts of the buffer encoding.
TBytes LE16(uint16_t V);
TBytes LE32(uint32_t V);
TBytes LE64(uint64_t V);
TBytes BufString(const std::string& S);
TBytes Concat(std::initializer_list<TBytes> Parts);

class TRecordWriter {
public:
    // Kind 1 (a container) gets a child part, written even when it has no child.
    TRecordWriter(int16_t ClassCode, bool Container);

    // An entry with its value bytes as given (nothing for type 0).
    TRecordWriter& Entry(const std::string& Tag, uint16_t Type, uint16_t SubType,
                         const TBytes& Value = {});
    TRecordWriter& String(const std::string& Tag, const std::string& Value, uint16_t SubType = 18);
    TRecordWriter& Int32(const std::string& Tag, int32_t Value, uint16_t Type = 2,
                         uint16_t SubType = 3);
    TRecordWriter& Double(const std::string& Tag, double Value, uint16_t Type = 2);
    TRecordWriter& Bool(const std::string& Tag, bool Value, uint16_t SubType = 15);
    TRecordWriter& Child(const TRecordWriter& Record);

    TBytes Bytes() const;
    // Overrides for damaged records: the header's size, property count or child count.
    int64_t SizeOverride = -1;
    int PropCountOverride = -1;
    int ChildCountOverride = -1;

private:
    int16_t FClassCode;
    bool FContainer;
    int FEntries = 0;
    TBytes FBody;
    std::vector<TBytes> FChildren;
};
