#pragma once

// The binary buffer codec: little-endian values, strings and string lists with 16-bit counts,
// read and written through a moving cursor over a memory block.
//
// Both cursors know where their block ends. A reader that would pass the end raises
// TKCException naming what it was reading, so no damaged or truncated input can make a reader
// touch memory outside its block; a writer that would pass the end is a sizing fault of the
// caller and raises the same way instead of corrupting memory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

class TStringList;

// The most characters of a string, or entries of a string list, that the format can hold.
constexpr size_t MaxBufCount = 65535;

struct TKReadCursor {
    const uint8_t* P = nullptr;
    const uint8_t* End = nullptr;

    TKReadCursor() = default;
    TKReadCursor(const void* Data, size_t Size)
        : P(static_cast<const uint8_t*>(Data)), End(static_cast<const uint8_t*>(Data) + Size)
    {
    }
    size_t Left() const { return size_t(End - P); }
    bool AtEnd() const { return P >= End; }
    // Raises TKCException unless N bytes are left; What names the value for the message.
    void Need(size_t N, const char* What) const;
    // The address of the next N bytes, and the cursor moved past them.
    const uint8_t* Take(size_t N, const char* What);
    void Skip(size_t N, const char* What) { Take(N, What); }
};

struct TKWriteCursor {
    uint8_t* P = nullptr;
    uint8_t* End = nullptr;

    TKWriteCursor() = default;
    TKWriteCursor(void* Data, size_t Size)
        : P(static_cast<uint8_t*>(Data)), End(static_cast<uint8_t*>(Data) + Size)
    {
    }
    size_t Left() const { return size_t(End - P); }
    void Need(size_t N, const char* What) const;
    uint8_t* Take(size_t N, const char* What);
    void Put(const void* Data, size_t N, const char* What);
};

// Sizes of the variable-length encodings.
constexpr size_t SizeOfBufBoolean()
{
    return 1;
}
size_t SizeOfBufString(const std::string& S);
size_t SizeOfBufStrings(const std::vector<std::string>& Strings);
size_t SizeOfBufStrings(const TStringList& Strings);

void WriteBufByte(TKWriteCursor& C, uint8_t Value);
void WriteBufBoolean(TKWriteCursor& C, bool Value);
void WriteBufWord(TKWriteCursor& C, uint16_t Value);
void WriteBufInteger(TKWriteCursor& C, int32_t Value);
void WriteBufSmallInt(TKWriteCursor& C, int16_t Value);
void WriteBufInt64(TKWriteCursor& C, int64_t Value);
void WriteBufShortInt(TKWriteCursor& C, int8_t Value);
void WriteBufLongWord(TKWriteCursor& C, uint32_t Value);
void WriteBufSingle(TKWriteCursor& C, float Value);
void WriteBufDouble(TKWriteCursor& C, double Value);
void WriteBufExtended(TKWriteCursor& C, long double Value);
void WriteBufComp(TKWriteCursor& C, int64_t Value);
// Value is stored as the 64-bit integer Value x 10000, rounded half to even.
void WriteBufCurrency(TKWriteCursor& C, long double Value);
// More than MaxBufCount characters or entries raise TKCException: the 16-bit length could
// not hold them and the record would read back wrong.
void WriteBufString(TKWriteCursor& C, const std::string& S);
void WriteBufStrings(TKWriteCursor& C, const std::vector<std::string>& Strings);
void WriteBufStrings(TKWriteCursor& C, const TStringList& Strings);

uint8_t ReadBufByte(TKReadCursor& C);
// True only for the byte 1.
bool ReadBufBoolean(TKReadCursor& C);
uint16_t ReadBufWord(TKReadCursor& C);
int32_t ReadBufInteger(TKReadCursor& C);
int16_t ReadBufSmallInt(TKReadCursor& C);
int64_t ReadBufInt64(TKReadCursor& C);
int8_t ReadBufShortInt(TKReadCursor& C);
uint32_t ReadBufLongWord(TKReadCursor& C);
float ReadBufSingle(TKReadCursor& C);
double ReadBufDouble(TKReadCursor& C);
long double ReadBufExtended(TKReadCursor& C);
int64_t ReadBufComp(TKReadCursor& C);
long double ReadBufCurrency(TKReadCursor& C);
void ReadBufString(TKReadCursor& C, std::string& S);
std::string ReadBufString(TKReadCursor& C);
// Clears List and adds every string read, inside one update bracket of the list; with no list
// the strings are read and dropped, so the cursor still moves past the whole list.
void ReadBufStringList(TKReadCursor& C, TStringList* List);
// The same for a plain collection of strings.
void ReadBufStrings(TKReadCursor& C, std::vector<std::string>* Strings);

// The x87 80-bit extended real: 64-bit mantissa with explicit integer bit, 15-bit exponent
// biased by 16383, sign. Converted by hand, so it is exact on every platform whose long double
// holds the value (x87, quad) and rounds to nearest where long double is only a double.
void PackExtended(long double Value, uint8_t Bytes[10]);
long double UnpackExtended(const uint8_t Bytes[10]);
// The same conversion over double, the form it takes where long double is 64-bit.
void PackExtendedFromDouble(double Value, uint8_t Bytes[10]);
double UnpackExtendedToDouble(const uint8_t Bytes[10]);

// Little-endian words in raw bytes, for fixed layouts (file headers, blob entries, counters).
uint16_t LoadLE16(const uint8_t* p);
uint32_t LoadLE32(const uint8_t* p);
uint64_t LoadLE64(const uint8_t* p);
void StoreLE16(uint8_t* p, uint16_t v);
void StoreLE32(uint8_t* p, uint32_t v);
void StoreLE64(uint8_t* p, uint64_t v);

// A real rounded to the nearest integer (halves to even) and cut to 64 bits the way an integer
// store cuts it; NaN and infinities give 0.
int64_t RoundToInt64(long double Value);

// Bits of one byte, N from 1 (the lowest bit) to 8.
bool IsBitSet(uint8_t B, int N);
uint8_t ChangeBit(uint8_t B, int N, bool Value);

// Bit N (from 1) of a bit array: bit 7 - ((N - 1) mod 8) of byte (N - 1) div 8, the most
// significant bit of each byte first. N runs from 1 to MaxBitArrayBit (a 16-bit byte index).
constexpr int MaxBitArrayBit = 32767 * 8;
bool GetBitArrayBit(const uint8_t* Bits, int N);
void SetBitArrayBit(uint8_t* Bits, int N, bool Value);

template <class T> void SwapPointers(T*& A, T*& B)
{
    T* t = A;
    A = B;
    B = t;
}

template <class T> T* OffsetPointer(T* P, std::ptrdiff_t Bytes)
{
    using Byte = std::conditional_t<std::is_const_v<T>, const char, char>;
    using Void = std::conditional_t<std::is_const_v<T>, const void, void>;
    Void* v = static_cast<Byte*>(static_cast<Void*>(P)) + Bytes;
    return static_cast<T*>(v);
}
