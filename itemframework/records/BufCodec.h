#pragma once

// The binary buffer codec: little-endian values, strings and string lists with 16-bit counts,
// read and written through a moving cursor over a memory block.
//
// Both cursors know where their block ends. A reader that would pass the end raises
// TKCException naming what it was reading, so no damaged or truncated input can make a reader
// touch memory outside its block; a writer that would pass the end is a sizing fault of the
// caller and raises the same way instead of corrupting memory.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class TStringList;

// The most characters of a string, or entries of a string list, that the format can hold.
constexpr size_t MaxBufCount = 65535;

// Raises TKCException: Verb ("Reading", "Writing") What needs Needed bytes, only Left are left.
[[noreturn]] void RaiseBufShort(const char* Verb, const char* What, size_t Needed, size_t Left);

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
    void Need(size_t N, const char* What) const
    {
        if (N > Left()) [[unlikely]]
            RaiseBufShort("Reading", What, N, Left());
    }
    // The address of the next N bytes, and the cursor moved past them.
    const uint8_t* Take(size_t N, const char* What)
    {
        Need(N, What);
        const uint8_t* at = P;
        P += N;
        return at;
    }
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
    void Need(size_t N, const char* What) const
    {
        if (N > Left()) [[unlikely]]
            RaiseBufShort("Writing", What, N, Left());
    }
    uint8_t* Take(size_t N, const char* What)
    {
        Need(N, What);
        uint8_t* at = P;
        P += N;
        return at;
    }
    void Put(const void* Data, size_t N, const char* What);
};

// Little-endian words in raw bytes, for fixed layouts (file headers, blob entries, counters).
// Inline: every value of every record passes through them.
inline uint16_t LoadLE16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t LoadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t LoadLE64(const uint8_t* p)
{
    return uint64_t(LoadLE32(p)) | (uint64_t(LoadLE32(p + 4)) << 32);
}
inline void StoreLE16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void StoreLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
inline void StoreLE64(uint8_t* p, uint64_t v)
{
    StoreLE32(p, uint32_t(v));
    StoreLE32(p + 4, uint32_t(v >> 32));
}

// The bytes the format stores for S, without the length word: S itself when it fits in
// MaxBufCount bytes. A longer text whose every character Windows-1252 holds is stored in that
// code page, as older files hold it; the reader takes it back to the same text. So every string
// read can be written again, though widening to UTF-8 may have taken it past the limit.
// False when no form fits: the format cannot hold S.
bool StoredBufString(std::string_view S, std::string& Form);
// Whether the format can hold S, in one form or the other.
bool FitsBufString(std::string_view S);
// The length of S's stored form; S's own length when the format cannot hold it.
size_t StoredBufStringLength(std::string_view S);

// Sizes of the variable-length encodings, counting each string's stored form.
constexpr size_t SizeOfBufBoolean()
{
    return 1;
}
size_t SizeOfBufString(const std::string& S);
size_t SizeOfBufStrings(const std::vector<std::string>& Strings);
size_t SizeOfBufStrings(const TStringList& Strings);

inline void WriteBufByte(TKWriteCursor& C, uint8_t Value)
{
    *C.Take(1, "a byte") = Value;
}
inline void WriteBufBoolean(TKWriteCursor& C, bool Value)
{
    *C.Take(1, "a boolean") = Value ? 1 : 0;
}
inline void WriteBufWord(TKWriteCursor& C, uint16_t Value)
{
    StoreLE16(C.Take(2, "a word"), Value);
}
inline void WriteBufInteger(TKWriteCursor& C, int32_t Value)
{
    StoreLE32(C.Take(4, "an integer"), uint32_t(Value));
}
inline void WriteBufSmallInt(TKWriteCursor& C, int16_t Value)
{
    StoreLE16(C.Take(2, "a small integer"), uint16_t(Value));
}
inline void WriteBufInt64(TKWriteCursor& C, int64_t Value)
{
    StoreLE64(C.Take(8, "a 64-bit integer"), uint64_t(Value));
}
inline void WriteBufShortInt(TKWriteCursor& C, int8_t Value)
{
    *C.Take(1, "a short integer") = uint8_t(Value);
}
inline void WriteBufLongWord(TKWriteCursor& C, uint32_t Value)
{
    StoreLE32(C.Take(4, "a long word"), Value);
}
void WriteBufSingle(TKWriteCursor& C, float Value);
inline void WriteBufDouble(TKWriteCursor& C, double Value)
{
    static_assert(sizeof(double) == 8);
    uint64_t bits;
    std::memcpy(&bits, &Value, 8);
    StoreLE64(C.Take(8, "a double"), bits);
}
void WriteBufExtended(TKWriteCursor& C, long double Value);
void WriteBufComp(TKWriteCursor& C, int64_t Value);
// Value is stored as the 64-bit integer Value x 10000, rounded half to even.
void WriteBufCurrency(TKWriteCursor& C, long double Value);
// Writes the stored form of S (StoredBufString). A string the format cannot hold, or a list
// of more than MaxBufCount entries, raises TKCException: the 16-bit length could not hold it
// and the record would read back wrong.
void WriteBufString(TKWriteCursor& C, const std::string& S);
void WriteBufStrings(TKWriteCursor& C, const std::vector<std::string>& Strings);
void WriteBufStrings(TKWriteCursor& C, const TStringList& Strings);

inline uint8_t ReadBufByte(TKReadCursor& C)
{
    return *C.Take(1, "a byte");
}
// True only for the byte 1.
inline bool ReadBufBoolean(TKReadCursor& C)
{
    return *C.Take(1, "a boolean") == 1;
}
inline uint16_t ReadBufWord(TKReadCursor& C)
{
    return LoadLE16(C.Take(2, "a word"));
}
inline int32_t ReadBufInteger(TKReadCursor& C)
{
    return int32_t(LoadLE32(C.Take(4, "an integer")));
}
inline int16_t ReadBufSmallInt(TKReadCursor& C)
{
    return int16_t(LoadLE16(C.Take(2, "a small integer")));
}
inline int64_t ReadBufInt64(TKReadCursor& C)
{
    return int64_t(LoadLE64(C.Take(8, "a 64-bit integer")));
}
inline int8_t ReadBufShortInt(TKReadCursor& C)
{
    return int8_t(*C.Take(1, "a short integer"));
}
inline uint32_t ReadBufLongWord(TKReadCursor& C)
{
    return LoadLE32(C.Take(4, "a long word"));
}
float ReadBufSingle(TKReadCursor& C);
inline double ReadBufDouble(TKReadCursor& C)
{
    uint64_t bits = LoadLE64(C.Take(8, "a double"));
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}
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


// Value rounded to the nearest whole number, halves to even, as nearbyint rounds in the default
// mode. Inline and through double where the value is one: every number of every record is
// rounded, and the x87 forms reload the control word or the floating-point environment.
inline double RoundHalfEvenDouble(double Value)
{
    // Below 2^52 adding and taking away 2^52 leaves the value rounded in the current mode;
    // from 2^52 on every double is whole.
    constexpr double Two52 = 4503599627370496.0;
    if (!(Value > -Two52 && Value < Two52))
        return Value;
    const double big = Value < 0 ? -Two52 : Two52;
    const double r = (Value + big) - big;
    // -0.4 rounds to -0, as rint gives it.
    return r == 0 ? std::copysign(0.0, Value) : r;
}
long double RoundHalfEvenSlow(long double Value);
inline long double RoundHalfEven(long double Value)
{
    const double d = double(Value);
    if (static_cast<long double>(d) == Value)
        return RoundHalfEvenDouble(d);
    return RoundHalfEvenSlow(Value);
}

// A real rounded to the nearest integer (halves to even) and cut to 64 bits the way an integer
// store cuts it; NaN and infinities give 0.
int64_t RoundToInt64Slow(long double Value);
inline int64_t RoundToInt64(long double Value)
{
    constexpr double Two63 = 9223372036854775808.0;
    const double d = double(Value);
    if (static_cast<long double>(d) == Value && std::fabs(d) < Two63) {
        const double r = RoundHalfEvenDouble(d);
        if (std::fabs(r) < Two63)
            return int64_t(r);
    }
    return RoundToInt64Slow(Value);
}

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
