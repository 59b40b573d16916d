/*
 * Turns values into little-endian bytes and back through cursors that check the room left before
 * each access. Strings and lists carry a 16-bit count in front, and the size functions choose a
 * string's stored form the same way the writers do, so a block sized by them fits what is then
 * written. Extended reals are copied where long double has the x87 layout, else built from
 * mantissa and exponent. The rounding functions finish what the header's inline versions cannot
 * settle through double, and currency values depend on them.
 */
#include "itemframework/records/BufCodec.h"

#include "itemframework/items/KCException.h"
#include "platform/core/CodePage.h"
#include "platform/core/StringList.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The x87 layout is long double's own on x86: copying keeps every bit, NaN payloads included.
constexpr bool NativeExtended = LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384;

} // namespace

// The message reads like "Reading a word needs 2 bytes, but only 1 are left."
void RaiseBufShort(const char* Verb, const char* What, size_t Needed, size_t Left)
{
    throw TKCException(std::string(Verb) + " " + What + " needs " + std::to_string(Needed) +
                       " bytes, but only " + std::to_string(Left) + " are left.");
}

namespace {

constexpr int ExtBias = 16383;
// The exponent with all bits set marks infinities and NaN, so no finite value may use it.
constexpr int ExtMaxExp = 0x7FFF;
// The exponent that scales the 64-bit mantissa of a denormal: 2^(1 - 16383 - 63).
constexpr int ExtDenormalShift = 1 - ExtBias - 63;

// Bytes 0 to 7 get the mantissa, bytes 8 and 9 the exponent with the sign on top. For 1.0 frexp
// gives m = 0.5 and e = 1, so the exponent is 16383 and the mantissa 2^63, the integer bit alone.
// Zero matches no branch and keeps both parts zero.
template <class F> void PackExt(F Value, uint8_t* Bytes)
{
    uint16_t exponent = 0;
    uint64_t mantissa = 0;
    if (std::isnan(Value)) {
        exponent = ExtMaxExp;
        // One quiet NaN stands for all of them here; a payload is not carried over.
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(Value)) {
        exponent = ExtMaxExp;
        mantissa = 0x8000000000000000ull;
    } else if (Value != 0) {
        F a = std::fabs(Value);
        int e = 0;
        F m = std::frexp(a, &e); // a = m * 2^e with m in [0.5, 1)
        int biased = e - 1 + ExtBias;
        if (biased <= 0) {
            // Only a long double wider than x87 gets here: store as a denormal.
            F s = std::nearbyint(std::ldexp(a, -ExtDenormalShift));
            mantissa = uint64_t(s);
            // A denormal rounded up to 2^63 has become the smallest normal number, whose exponent
            // is 1.
            biased = (mantissa >> 63) ? 1 : 0;
        } else {
            F s = std::nearbyint(std::ldexp(m, 64));
            // An F with more than 64 mantissa bits can round up to 2^64, which uint64_t cannot
            // hold. Half of it with the next exponent is the same value.
            if (s >= std::ldexp(F(1), 64)) {
                s = std::ldexp(F(1), 63);
                ++biased;
            }
            mantissa = uint64_t(s);
        }
        // Tested after the rounding, since the carry above can push the largest values up to the
        // reserved exponent; they become infinity.
        if (biased >= ExtMaxExp) {
            biased = ExtMaxExp;
            mantissa = 0x8000000000000000ull;
        }
        exponent = uint16_t(biased);
    }
    // signbit also sees the sign of -0 and of a NaN, which a comparison with 0 would miss.
    if (std::signbit(Value))
        exponent |= 0x8000;
    StoreLE64(Bytes, mantissa);
    StoreLE16(Bytes + 8, exponent);
}

// The reverse of PackExt: mantissa 2^63 with exponent 16383 gives 2^63 * 2^-63 = 1. When F is
// double, the mantissa is rounded to 53 bits on conversion.
template <class F> F UnpackExt(const uint8_t* Bytes)
{
    uint64_t mantissa = LoadLE64(Bytes);
    uint16_t word = LoadLE16(Bytes + 8);
    int exponent = word & 0x7FFF;
    F r;
    // The shift drops the integer bit, so only the fraction bits tell infinity from NaN.
    if (exponent == ExtMaxExp)
        r = (mantissa << 1) == 0 ? std::numeric_limits<F>::infinity()
                                 : std::numeric_limits<F>::quiet_NaN();
    else if (mantissa == 0)
        r = 0;
    else
        // A denormal (and a pseudo-denormal with its integer bit set) scales like exponent 1.
        r = std::ldexp(F(mantissa), (exponent == 0 ? 1 : exponent) - ExtBias - 63);
    return (word & 0x8000) ? -r : r;
}

} // namespace

namespace {

// The Windows-1252 byte of a character; false for one the code page lacks.
bool UnicodeToCp1252(char32_t C, unsigned char& Byte)
{
    // Outside 0x80 to 0x9F the code page and Unicode use the same numbers.
    if (C < 0x80 || (C >= 0xA0 && C <= 0xFF)) {
        Byte = static_cast<unsigned char>(C);
        return true;
    }
    // The table only maps bytes to characters, so the other direction is a search through these 32
    // bytes.
    for (unsigned b = 0x80; b < 0xA0; ++b)
        if (Cp1252ToUnicode(static_cast<unsigned char>(b)) == C) {
            Byte = static_cast<unsigned char>(b);
            return true;
        }
    return false;
}

// S in Windows-1252, when that fits and reads back as S.
bool Cp1252Form(std::string_view S, std::string& Form)
{
    Form.clear();
    Form.reserve(MaxBufCount);
    size_t i = 0;
    while (i < S.size()) {
        unsigned char b = 0;
        // The length is tested before the append, so a text of more than 65535 characters fails at
        // the first one too many. One of 40000 two-byte letters, 80000 bytes in UTF-8, can shrink
        // to 40000.
        if (!UnicodeToCp1252(NextCodePoint(S, i), b) || Form.size() == MaxBufCount)
            return false;
        Form += char(b);
    }
    // A form that passes for UTF-8 would be read as other text, and a byte of S that was no
    // whole character would come back as another one.
    return !IsValidUtf8(Form) && Cp1252ToUtf8(Form) == S;
}

[[noreturn]] void RaiseStringTooLong(size_t Size)
{
    throw TKCException("A string of " + std::to_string(Size) +
                       " bytes is too long to be stored (at most 65535).");
}

} // namespace

// On false, Form may hold the part converted so far and must not be used.
bool StoredBufString(std::string_view S, std::string& Form)
{
    if (S.size() <= MaxBufCount) {
        Form.assign(S);
        return true;
    }
    return Cp1252Form(S, Form);
}

bool FitsBufString(std::string_view S)
{
    if (S.size() <= MaxBufCount)
        return true;
    std::string form;
    return Cp1252Form(S, form);
}

// An unstorable string still gets a length, so sizing does not raise; WriteBufString does that
// later.
size_t StoredBufStringLength(std::string_view S)
{
    if (S.size() <= MaxBufCount)
        return S.size();
    std::string form;
    return Cp1252Form(S, form) ? form.size() : S.size();
}

void TKWriteCursor::Put(const void* Data, size_t N, const char* What)
{
    uint8_t* at = Take(N, What);
    // memcpy must not be given a null pointer even for 0 bytes, and an empty source may have one.
    if (N > 0)
        std::memcpy(at, Data, N);
}

// The 2 is the length word: "abc" takes 5 bytes.
size_t SizeOfBufString(const std::string& S)
{
    return StoredBufStringLength(S) + 2;
}

// One word for the count, then a length word per string: "a" and "bc" take 2 + 3 + 4 = 9 bytes.
size_t SizeOfBufStrings(const std::vector<std::string>& Strings)
{
    size_t size = 2;
    for (const std::string& s : Strings)
        size += StoredBufStringLength(s) + 2;
    return size;
}

size_t SizeOfBufStrings(const TStringList& Strings)
{
    size_t size = 2;
    for (int i = 0; i < Strings.Count(); ++i)
        size += StoredBufStringLength(Strings[i]) + 2;
    return size;
}

static_assert(std::numeric_limits<double>::is_iec559);

void WriteBufSingle(TKWriteCursor& C, float Value)
{
    static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559);
    uint32_t bits;
    std::memcpy(&bits, &Value, 4);
    StoreLE32(C.Take(4, "a single"), bits);
}

void WriteBufExtended(TKWriteCursor& C, long double Value)
{
    uint8_t* at = C.Take(10, "an extended");
    // In memory an x87 long double is padded beyond its 10 value bytes; the padding is not stored.
    if constexpr (NativeExtended)
        std::memcpy(at, &Value, 10);
    else
        PackExtended(Value, at);
}

void WriteBufComp(TKWriteCursor& C, int64_t Value)
{
    StoreLE64(C.Take(8, "a comp"), uint64_t(Value));
}

// 1.23456 becomes 12345.6 and is stored as 12346. NaN and infinities are stored as 0.
void WriteBufCurrency(TKWriteCursor& C, long double Value)
{
    StoreLE64(C.Take(8, "a currency"), uint64_t(RoundToInt64(Value * 10000)));
}

void WriteBufString(TKWriteCursor& C, const std::string& S)
{
    if (S.size() <= MaxBufCount) {
        // Room for length and text is checked together, so a failure leaves no length word without
        // its text.
        C.Need(2 + S.size(), "a string");
        WriteBufWord(C, uint16_t(S.size()));
        C.Put(S.data(), S.size(), "a string");
        return;
    }
    std::string form;
    if (!Cp1252Form(S, form))
        RaiseStringTooLong(S.size());
    C.Need(2 + form.size(), "a string");
    WriteBufWord(C, uint16_t(form.size()));
    C.Put(form.data(), form.size(), "a string");
}

// The count is checked before anything is written. If a string raises later, the count and the
// strings before it are already in the block.
void WriteBufStrings(TKWriteCursor& C, const std::vector<std::string>& Strings)
{
    if (Strings.size() > MaxBufCount)
        throw TKCException("A list of " + std::to_string(Strings.size()) +
                           " strings is too long to be stored (at most 65535).");
    WriteBufWord(C, uint16_t(Strings.size()));
    for (const std::string& s : Strings)
        WriteBufString(C, s);
}

void WriteBufStrings(TKWriteCursor& C, const TStringList& Strings)
{
    if (size_t(Strings.Count()) > MaxBufCount)
        throw TKCException("A list of " + std::to_string(Strings.Count()) +
                           " strings is too long to be stored (at most 65535).");
    WriteBufWord(C, uint16_t(Strings.Count()));
    for (int i = 0; i < Strings.Count(); ++i)
        WriteBufString(C, Strings[i]);
}

float ReadBufSingle(TKReadCursor& C)
{
    uint32_t bits = LoadLE32(C.Take(4, "a single"));
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

long double ReadBufExtended(TKReadCursor& C)
{
    const uint8_t* at = C.Take(10, "an extended");
    if constexpr (NativeExtended) {
        // Only 10 bytes are copied in, so the zero gives the padding a defined value.
        long double v = 0;
        std::memcpy(&v, at, 10);
        return v;
    } else {
        return UnpackExtended(at);
    }
}

int64_t ReadBufComp(TKReadCursor& C)
{
    return int64_t(LoadLE64(C.Take(8, "a comp")));
}

long double ReadBufCurrency(TKReadCursor& C)
{
    // The cast to signed comes before the division, or negative amounts would turn into huge
    // positive ones.
    return static_cast<long double>(int64_t(LoadLE64(C.Take(8, "a currency")))) / 10000;
}

void ReadBufString(TKReadCursor& C, std::string& S)
{
    // The length is read without moving the cursor, so a truncated string raises with P still at
    // its length word.
    C.Need(2, "a string length");
    size_t n = LoadLE16(C.P);
    C.Need(2 + n, "a string");
    C.P += 2;
    S.assign(reinterpret_cast<const char*>(C.P), n);
    C.P += n;
    // Older files hold Windows-1252.
    MakeUtf8(S);
}

std::string ReadBufString(TKReadCursor& C)
{
    std::string s;
    ReadBufString(C, s);
    return s;
}

void ReadBufStringList(TKReadCursor& C, TStringList* List)
{
    // The bracket closes however the reading ends.
    struct TBracket {
        TStringList* L;
        explicit TBracket(TStringList* List) : L(List)
        {
            if (L)
                L->BeginUpdate();
        }
        ~TBracket()
        {
            if (L)
                L->EndUpdate();
        }
    } bracket(List);
    // Cleared before the count is read: if the input ends early, the list keeps just the strings
    // read until then.
    if (List)
        List->Clear();
    uint16_t count = ReadBufWord(C);
    std::string s;
    for (uint16_t i = 0; i < count; ++i) {
        ReadBufString(C, s);
        if (List)
            List->Add(s);
    }
}

void ReadBufStrings(TKReadCursor& C, std::vector<std::string>* Strings)
{
    if (Strings)
        Strings->clear();
    uint16_t count = ReadBufWord(C);
    std::string s;
    for (uint16_t i = 0; i < count; ++i) {
        ReadBufString(C, s);
        if (Strings)
            Strings->push_back(s);
    }
}

void PackExtended(long double Value, uint8_t Bytes[10])
{
    PackExt(Value, Bytes);
}
long double UnpackExtended(const uint8_t Bytes[10])
{
    return UnpackExt<long double>(Bytes);
}
// Exact for every finite double: 53 bits fit into 64, and double's denormals are normal numbers in
// the wider exponent range.
void PackExtendedFromDouble(double Value, uint8_t Bytes[10])
{
    PackExt(Value, Bytes);
}
// Values beyond double's range come out as infinity, those too small for it as zero.
double UnpackExtendedToDouble(const uint8_t Bytes[10])
{
    return UnpackExt<double>(Bytes);
}

long double RoundHalfEvenSlow(long double Value)
{
    // rint rounds like nearbyint in the default mode; it only may raise the inexact flag,
    // which nothing here reads, and skips saving the floating-point environment.
    return std::rint(Value);
}

// Beyond the int64_t range the low 64 bits are kept: 2^64 + 4096 gives 4096, and 2^63 gives the
// lowest int64_t.
int64_t RoundToInt64Slow(long double Value)
{
    if (!std::isfinite(Value))
        return 0;
    constexpr long double Two63 = 9223372036854775808.0L;
    long double r = std::rint(Value);
    // The upper bound is excluded because 2^63 itself does not fit.
    if (r >= -Two63 && r < Two63)
        return int64_t(r);
    constexpr long double Two64 = 18446744073709551616.0L;
    long double m = std::fmod(r, Two64);
    // fmod keeps the sign of r, so a negative remainder is moved up into 0 to 2^64, its two's
    // complement form.
    if (m < 0)
        m += Two64;
    if (m >= Two64)
        return 0;
    return int64_t(uint64_t(m));
}

bool IsBitSet(uint8_t B, int N)
{
    if (N < 1 || N > 8)
        throw TKCException("Bit number " + std::to_string(N) + " is outside 1 to 8.");
    return (B >> (N - 1)) & 1;
}

// Returns the changed byte and leaves the caller's alone: bit 2 set in 5 gives 7.
uint8_t ChangeBit(uint8_t B, int N, bool Value)
{
    if (N < 1 || N > 8)
        throw TKCException("Bit number " + std::to_string(N) + " is outside 1 to 8.");
    uint8_t mask = uint8_t(1u << (N - 1));
    return Value ? uint8_t(B | mask) : uint8_t(B & ~mask);
}

// Only N is checked. The caller's array must reach byte (N - 1) / 8.
static void CheckArrayBit(int N)
{
    if (N < 1 || N > MaxBitArrayBit)
        throw TKCException("Bit number " + std::to_string(N) + " is outside the bit array.");
}

// Counts from the top of each byte, unlike IsBitSet: bit 10 is in byte 1, shifted down by 6, so
// mask 0x40.
bool GetBitArrayBit(const uint8_t* Bits, int N)
{
    CheckArrayBit(N);
    return (Bits[(N - 1) / 8] >> (7 - (N - 1) % 8)) & 1;
}

void SetBitArrayBit(uint8_t* Bits, int N, bool Value)
{
    CheckArrayBit(N);
    uint8_t mask = uint8_t(0x80u >> ((N - 1) % 8));
    uint8_t& b = Bits[(N - 1) / 8];
    b = Value ? uint8_t(b | mask) : uint8_t(b & ~mask);
}
