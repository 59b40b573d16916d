// The appellation (legal description) of a land parcel, looked up by parcel id in the three
// shipped files "<folder>/DcdbApp.dax", ".dai" and ".dab" and told in a few lines:
//
//     TStringList lines;
//     if (GetParcelInfo(folder + "/DcdbApp", parcelId, lines))
//         ...   // "LINZ Parcel ID 12345: General", "Deposited Plan 4567", "Lot 2", ...
//
// ".dax" is an index of 12-byte records sorted by signed parcel id; ".dai" holds 23-byte records
// numbered from 1; ".dab" the seven strings of each parcel back to back. The index is never
// loaded: it is searched by halving with one 12-byte read a step. Every routine opens its file
// read-only and closes it before it returns; every number taken from a file is checked first.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class TStringList;

struct TParcelIndexRecord {
    int32_t ParcelId = 0;
    int32_t StringOffset = 0; // into ".dab"
    int32_t RecordNumber = 0; // into ".dai", from 1
};

inline constexpr int ParcelIndexRecordSize = 12;
inline constexpr int ParcelRecordSize = 23;
// The seven strings of one parcel are read in one piece of at most this many bytes.
inline constexpr int ParcelStringsBufferSize = 4096;

struct TParcelRecord {
    uint8_t Kind = 0;                  // 1 General, 2 Maori, 3 Other
    uint16_t AppellationType = 0;      // table of appellation types; 0 none
    uint16_t FirstPart = 0;            // table of parcel parts; 0 none
    uint8_t SecondPart = 0;            // table of parcel parts; 0 none
    uint8_t WordOrder = 0;             // 2: the appellation text before the type name
    std::array<uint16_t, 7> Lengths{}; // of strings 1 to 7; only the last exceeds 255
};

// Strings 1 to 7: the parcel id as shown, a qualifier, the appellation text, the first and
// second part texts, the block and a free line.
using TParcelStrings = std::array<std::string, 7>;

// The index as the search sees it, so a test can count the records read.
class IParcelIndexReader {
public:
    virtual ~IParcelIndexReader() = default;
    virtual int64_t RecordCount() const = 0;
    // Record Number, from 1; false on a short read.
    virtual bool ReadIndexRecord(int64_t Number, TParcelIndexRecord& Record) = 0;
};

bool GetParcelInfo(const std::string& BaseName, int32_t ParcelId, TStringList& Lines);

// Binary search for Record.ParcelId; on success the whole index record is copied into Record.
bool FindParcelIndex(const std::string& FileName, TParcelIndexRecord& Record);
bool SearchParcelIndex(IParcelIndexReader& Reader, TParcelIndexRecord& Record);

bool ReadParcelRecord(const std::string& FileName, int64_t Number, TParcelRecord& Record);
bool ReadParcelStrings(const std::string& FileName, int64_t Offset, const TParcelRecord& Record,
                       TParcelStrings& Strings);
int ParcelStringsLength(const TParcelRecord& Record);

void FormatParcelInfo(TStringList& Lines, const TParcelRecord& Record,
                      const TParcelStrings& Strings);
std::string ParcelKindName(int Kind);
std::string AppellationTypeName(int Code);
std::string ParcelPartName(int Code);

// Decoding of the fixed layouts, shared with the fixture writer's tests.
TParcelIndexRecord DecodeParcelIndexRecord(const uint8_t* P);
TParcelRecord DecodeParcelRecord(const uint8_t* P);
