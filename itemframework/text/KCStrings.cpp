/*
 * Turns numbers, points and rectangles into text and back, and splits, filters, searches and
 * replaces strings. FloatToStrDigits is the centre of number output: it bounds its arguments, then
 * picks a fixed, exponent or general helper, and the point and rectangle writers go through it.
 * Separators come from FormatSettings at the moment of the call, so a changed setting shows in the
 * next result. Text is handled as UTF-8 bytes, with case-insensitive work left to FindTextNoCase,
 * MatchTextAt and SameText.
 */
#include "itemframework/text/KCStrings.h"

#include "itemframework/text/KCGeometry.h"
#include "platform/core/CodePage.h"
#include "platform/core/DateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

// The decimal digits of |Value| rounded to Count significant digits: Value = 0.D x 10^(Exp + 1),
// that is, D[0] stands at 10^Exp.
struct TDecimal {
    std::string D;
    // For 123.45 at five digits D is "12345" and Exp is 2, so the integer part has Exp + 1 = 3
    // digits.
    int Exp = 0;
    // Also set for negative zero, so callers decide themselves whether a minus sign is shown.
    bool Negative = false;
};

// Lets printf do the rounding and picks the digits out of its exponent form, skipping the decimal
// point. A carry is thereby settled already: 9.996 at three digits gives "100" with Exp 1. Value
// must be finite and Count at least 1, as printf ignores a negative precision.
TDecimal ToDecimal(long double Value, int Count)
{
    TDecimal r;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*Le", Count - 1, Value);
    const char* p = buf;
    if (*p == '-') {
        r.Negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p)
        if (IsDigit(*p))
            r.D += *p;
    if (*p == 'e')
        r.Exp = std::atoi(p + 1);
    return r;
}

// Expects bare digits without a sign, or the sign would be counted as a digit.
std::string WithThousands(const std::string& IntPart)
{
    const char sep = FormatSettings().ThousandSeparator;
    std::string out;
    for (size_t i = 0; i < IntPart.size(); ++i) {
        // True where a multiple of three digits remains: for "1234567" at i = 1 (six left) and i =
        // 4 (three left). Testing i > 0 avoids a separator in front of "123456".
        if (i > 0 && (IntPart.size() - i) % 3 == 0)
            out += sep;
        out += IntPart[i];
    }
    return out;
}

// Fixed point with Digits decimals, rounded once, to no more than Precision significant digits.
// Empty when the integer part alone needs more digits than Precision.
std::string FixedText(long double Value, int Digits, int Precision, bool Thousands)
{
    const TDecimal d = ToDecimal(Value, Precision);
    // Exp belongs to the rounded value, so 999.9 at Precision 3 has become 1000, needs four digits
    // and is refused.
    if (d.Exp + 1 > Precision)
        return {};
    std::string intPart, frac;
    // Everything asked for fits the precision, so the original value is printed directly. Starting
    // from the digits in d would round twice: 2.446 at Precision 3 is 2.45, which could then
    // become 2.5 instead of 2.4.
    if (d.Exp + 1 + Digits <= Precision) {
        char buf[512];
        std::snprintf(buf, sizeof buf, "%.*Lf", Digits, std::fabs(Value));
        const char* dot = std::strchr(buf, '.');
        intPart = dot ? std::string(buf, size_t(dot - buf)) : std::string(buf);
        frac = dot ? std::string(dot + 1) : std::string();
    } else if (d.Exp >= 0) {
        // More decimals asked for than the precision holds: the rest are zeros.
        intPart = d.D.substr(0, size_t(d.Exp) + 1);
        // 123.456 with Precision 5 and Digits 4 has digits "12346" and Exp 2: "123" and "46",
        // padded to "4600". In this branch and the next the digits are fewer than Digits, so
        // resize only pads and never cuts.
        frac = d.D.substr(size_t(d.Exp) + 1);
        frac.resize(size_t(Digits), '0');
    } else {
        intPart = "0";
        // The exponent gives the zeros after the point: 0.00123 with Precision 2 and Digits 6 has
        // digits "12" and Exp -3, hence "00" + "12", padded to "001200".
        frac = std::string(size_t(-d.Exp - 1), '0') + d.D;
        frac.resize(size_t(Digits), '0');
    }
    // Judged on the finished digits, so -0.004 with two decimals comes out as 0.00 without a minus
    // sign.
    const bool zero =
        std::all_of(intPart.begin(), intPart.end(), [](char c) { return c == '0'; }) &&
        std::all_of(frac.begin(), frac.end(), [](char c) { return c == '0'; });
    std::string s = (d.Negative && !zero) ? "-" : "";
    s += Thousands ? WithThousands(intPart) : intPart;
    if (Digits > 0) {
        s += FormatSettings().DecimalSeparator;
        s += frac;
    }
    return s;
}

// MinDigits pads but never shortens: 5 with four digits and a plus sign gives "+0005", while -12
// with MinDigits 0 gives "-12".
std::string ExponentDigits(int Exp, int MinDigits, bool PlusSign)
{
    std::string digits = std::to_string(std::abs(Exp));
    if (int(digits.size()) < MinDigits)
        digits.insert(0, size_t(MinDigits) - digits.size(), '0');
    return (Exp < 0 ? "-" : (PlusSign ? "+" : "")) + digits;
}

// Rewrites just the exponent of what FloatToStrF returns: an ending "E20" becomes "E0020" for
// ExpDigits 4. Text without an 'E' passes unchanged.
std::string GeneralText(long double Value, int Precision, int ExpDigits)
{
    std::string s = FloatToStrF(Value, Precision);
    const size_t e = s.find('E');
    if (e == std::string::npos)
        return s;
    return s.substr(0, e + 1) + ExponentDigits(std::atoi(s.c_str() + e + 1), ExpDigits, false);
}

// 12345 with Precision 3 and ExpDigits 2 gives 1.23E+04 when the decimal separator is a point.
// Precision 1 leaves a single digit and no separator.
std::string ExponentText(long double Value, int Precision, int ExpDigits)
{
    const TDecimal d = ToDecimal(Value, Precision);
    std::string s = d.Negative && Value != 0 ? "-" : "";
    s += d.D[0];
    if (d.D.size() > 1) {
        s += FormatSettings().DecimalSeparator;
        s += d.D.substr(1);
    }
    return s + "E" + ExponentDigits(Value == 0 ? 0 : d.Exp, ExpDigits, true);
}

} // namespace

// As the platform's Trim: every character up to the blank goes at both ends.
std::string Trim(const std::string& S)
{
    size_t b = 0, e = S.size();
    // The cast matters where char is signed: bytes of non-ASCII UTF-8 characters would be negative
    // there, compare below the blank and be trimmed away.
    while (b < e && static_cast<unsigned char>(S[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(S[e - 1]) <= ' ')
        --e;
    return S.substr(b, e - b);
}

std::string FloatToStrDigits(int32_t Digits, TFloatFormat Format, int32_t Precision,
                             long double Value)
{
    // NaN and the infinities leave here because the helpers below need digits, which printf does
    // not produce for them.
    if (std::isnan(Value))
        return "NAN";
    if (std::isinf(Value))
        return Value > 0 ? "INF" : "-INF";
    const int precision = std::clamp(Precision, 1, 18);
    const int digits = std::clamp(Digits, 0, 18);
    const int expDigits = std::min(digits, 4);
    switch (Format) {
    case ffExponent:
        return ExponentText(Value, precision, expDigits);
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        std::string s = FixedText(Value, digits, precision, Format != ffFixed);
        // An empty text is FixedText's signal that the integer part exceeds the precision. The
        // general form then stands in, without a dollar sign even for ffCurrency.
        if (s.empty())
            return GeneralText(Value, precision, 0);
        if (Format == ffCurrency) {
            // The dollar, in front of the number and after a minus sign.
            const bool negative = s[0] == '-';
            s.insert(negative ? 1 : 0, "$");
        }
        return s;
    }
    case ffGeneral:
    default:
        return GeneralText(Value, precision, expDigits);
    }
}

// Width counts bytes, so text with multi-byte characters gets less padding than its visible length
// suggests. The size test also keeps the subtraction from wrapping around.
std::string PadLeft(const std::string& S, uint16_t Width, char PadChar)
{
    if (S.size() >= Width)
        return S;
    return std::string(Width - S.size(), PadChar) + S;
}

std::string RepeatStr(const std::string& S, int32_t Count)
{
    std::string out;
    // Has to come before the conversion to size_t, which would turn a negative Count into a huge
    // size.
    if (Count <= 0)
        return out;
    out.reserve(S.size() * size_t(Count));
    for (int32_t i = 0; i < Count; ++i)
        out += S;
    return out;
}

std::string RemoveChar(const std::string& S, char Ch)
{
    std::string out;
    out.reserve(S.size());
    for (char c : S)
        if (c != Ch)
            out += c;
    return out;
}

// "12ab" gives "12" and "ab". Digits must not be the same object as S, because it is written
// before Rest is cut from S.
void SplitLeadingDigits(const std::string& S, std::string& Digits, std::string& Rest)
{
    size_t i = 0;
    while (i < S.size() && IsDigit(S[i]))
        ++i;
    Digits = S.substr(0, i);
    Rest = S.substr(i);
}

std::string CopyFromFirstDigit(const std::string& S)
{
    const auto it = std::find_if(S.begin(), S.end(), IsDigit);
    return std::string(it, S.end());
}

// Exact-case replacement from left to right without overlaps: "aa" to "b" turns "aaa" into "ba".
// Inserted text is never searched again, so NewText may contain OldText.
std::string ReplaceAllText(const std::string& S, const std::string& OldText,
                           const std::string& NewText)
{
    if (OldText == NewText || OldText.empty())
        return S;
    std::string out;
    size_t pos = 0;
    for (size_t p; (p = S.find(OldText, pos)) != std::string::npos; pos = p + OldText.size()) {
        out.append(S, pos, p - pos);
        out += NewText;
    }
    out.append(S, pos);
    return out;
}

// The first '*' splits Pattern into a head and a tail, and a stretch runs from a head to the next
// tail after it. With "f(*)" and "g[*]", "f(x)" yields "g[" and then "x)" with ")" replaced by
// "]", giving "g[x]". If NewText has no star, it replaces the whole stretch, middle included.
std::string ReplaceWildcardText(const std::string& S, const std::string& Pattern,
                                const std::string& NewText)
{
    // Equal texts leave S untouched, even where S spells the match in another case.
    if (Pattern == NewText)
        return S;
    // Finds Sub at or after the 0-based offset From, on whole characters; npos when it is not
    // there. Length answers the bytes of S the match took: a letter and its other case may
    // differ in length ("ı" and "I").
    auto find = [&](const std::string& Sub, size_t From, size_t& Length) {
        const size_t p = FindTextNoCase(S, Sub, From);
        if (p == std::string::npos || !MatchTextAt(S, p, Sub, Length))
            return std::string::npos;
        return p;
    };
    // The result is built as the scan goes; S from pos on is still to be searched. Every match
    // consumes at least one character (no empty text is ever found), so the scan ends.
    std::string out;
    size_t pos = 0;
    size_t length = 0;
    const size_t star = Pattern.find('*');
    if (star == std::string::npos) {
        for (size_t p; (p = find(Pattern, pos, length)) != std::string::npos; pos = p + length) {
            out.append(S, pos, p - pos);
            out += NewText;
        }
        out.append(S, pos);
        return out;
    }
    const std::string pre = Pattern.substr(0, star);
    const std::string post = Pattern.substr(star + 1);
    const size_t newStar = NewText.find('*');
    for (;;) {
        const size_t p = find(pre, pos, length);
        if (p == std::string::npos)
            break;
        // Taken now because the search for the tail overwrites length.
        const size_t afterPre = p + length;
        const size_t q = find(post, afterPre, length);
        // With no tail after this head, a later head could not have one either, so the scan stops
        // and the remainder is copied as it stands.
        if (q == std::string::npos)
            break;
        const size_t end = q + length;
        out.append(S, pos, p - pos);
        if (newStar == std::string::npos) {
            out += NewText;
        } else {
            // The stretch keeps its middle: NPre for Pre, and Post replaced by NPost through the
            // same routine, so Post may hold a wildcard of its own.
            out.append(NewText, 0, newStar);
            out += ReplaceWildcardText(S.substr(afterPre, end - afterPre), post,
                                       NewText.substr(newStar + 1));
        }
        // Resume after the replaced stretch: NPre may hold Pre in another case.
        pos = end;
    }
    out.append(S, pos);
    return out;
}

// Scale multiplies here and in StrToPoint alike, so reading a written point back takes the
// reciprocal: 250 written with 0.01 is 2.50 and needs 100 to return.
std::string PointToStr(TPoint P, int32_t Digits, double Scale)
{
    return FloatToStrDigits(Digits, ffFixed, 15, P.X * Scale) + "," +
           FloatToStrDigits(Digits, ffFixed, 15, P.Y * Scale);
}

// P.X is stored before the second number is parsed, so P is meaningful only when the result is
// true.
bool StrToPoint(const std::string& S, TPoint& P, double Scale)
{
    const size_t comma = S.find(',');
    if (comma == std::string::npos)
        return false;
    double v;
    if (!TryStrToFloat(Trim(S.substr(0, comma)), v))
        return false;
    P.X = RoundHalfEven(v * Scale);
    if (!TryStrToFloat(Trim(S.substr(comma + 1)), v))
        return false;
    P.Y = RoundHalfEven(v * Scale);
    return true;
}

// The order is Top, Left, Bottom, Right, which StrToRect relies on.
std::string RectToStr(const TRect& R, int32_t Digits, double Scale)
{
    auto f = [&](int32_t v) { return FloatToStrDigits(Digits, ffFixed, 15, v * Scale); };
    return f(R.Top) + "," + f(R.Left) + "," + f(R.Bottom) + "," + f(R.Right);
}

bool StrToRect(const std::string& S, TRect& R, double Scale)
{
    const std::string t = Trim(S);
    std::string parts[4];
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t comma = t.find(',', pos);
        if (comma == std::string::npos)
            return false;
        parts[i] = t.substr(pos, comma - pos);
        pos = comma + 1;
    }
    // Takes everything after the third comma, so a surplus fifth number reaches TryStrToFloat as
    // part of this piece.
    parts[3] = t.substr(pos);
    double v[4];
    for (int i = 0; i < 4; ++i)
        if (!TryStrToFloat(parts[i], v[i]))
            return false;
    // R is written after all four numbers have parsed, so a failure leaves it unchanged.
    R.Top = RoundHalfEven(v[0] * Scale);
    R.Left = RoundHalfEven(v[1] * Scale);
    R.Bottom = RoundHalfEven(v[2] * Scale);
    R.Right = RoundHalfEven(v[3] * Scale);
    return true;
}

// "a,,b" with a comma gives three pieces, the middle one empty, but "a," gives just "a", and an
// empty S an empty list. Quotes are removed per piece after cutting and do not protect a separator
// inside them.
void SplitText(const std::string& S, std::vector<std::string>& List, std::string_view Separator)
{
    // S must not be an element of List, as it would be destroyed here before being read.
    List.clear();
    size_t pos = 0;
    while (pos < S.size()) {
        // An empty separator would be found at pos itself and the loop would never advance, so the
        // text is taken as one piece.
        const size_t p = Separator.empty() ? std::string::npos : S.find(Separator, pos);
        if (p == std::string::npos) {
            List.push_back(UnquoteText(S.substr(pos)));
            break;
        }
        List.push_back(UnquoteText(S.substr(pos, p - pos)));
        pos = p + Separator.size();
    }
}

void SplitTabText(const std::string& S, std::vector<std::string>& List)
{
    SplitText(S, List, "\t");
}

// An empty list gives an empty text, while a list of one empty string gives a pair of quotes, so
// the two stay distinct.
std::string QuotedCommaText(const std::vector<std::string>& Strings)
{
    std::string out;
    for (size_t i = 0; i < Strings.size(); ++i) {
        if (i > 0)
            out += ',';
        out += '"';
        out += Strings[i];
        out += '"';
    }
    return out;
}

void AppendStrings(std::vector<std::string>* Dest, const std::vector<std::string>* Src)
{
    if (!Dest || !Src)
        return;
    // Counted first, so a list appended to itself doubles instead of growing without end.
    const size_t n = Src->size();
    Dest->reserve(Dest->size() + n);
    // Indexes Src afresh on each turn: if both lists are the same object, the reserve may have
    // moved its elements.
    for (size_t i = 0; i < n; ++i)
        Dest->push_back((*Src)[i]);
}

// Filters without validating: "1.2.3" keeps both points, and the result may be empty or a lone
// minus. Trimming first lets a minus after leading blanks still count as the first character.
std::string FilterNumericText(const std::string& S, bool IntegerOnly, char DecimalSep)
{
    const std::string t = Trim(S);
    std::string out;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (IsDigit(c) || (c == '-' && i == 0) || (c == DecimalSep && !IntegerOnly))
            out += c;
    }
    return out;
}

// Before the separator foreign characters are skipped; after it the first one other than a minus
// ends the number. With '.' as DecimalSep, "$1,234.50 net" is read as 1234.5. Text without a
// number gives 0, the same as a real zero.
double ExtractNumber(const std::string& S, bool IntegerOnly, char DecimalSep)
{
    const std::string t = Trim(S);
    std::string out;
    bool sepMet = false;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (IsDigit(c)) {
            out += c;
        } else if (sepMet && c != '-') {
            break;
        } else if (c == DecimalSep) {
            sepMet = true;
            // The number is rebuilt with the separator from FormatSettings, since DecimalSep may
            // differ from it and is not passed on to TryStrToFloat.
            if (!IntegerOnly)
                out += FormatSettings().DecimalSeparator;
        } else if (c == '-' && i == 0) {
            out += c;
        }
    }
    double v;
    return TryStrToFloat(out, v) ? v : 0;
}

std::string StripFileNameChars(const std::string& S)
{
    std::string out;
    out.reserve(S.size());
    for (char c : S)
        if (std::string_view("*/:<>?\\|").find(c) == std::string_view::npos &&
            static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            out += c;
    // Done after the filter, so dots that stood behind a removed character go too: "?..a" becomes
    // "a". Text of nothing but dots and blanks ends up empty, because erase then receives npos as
    // its count.
    out.erase(0, out.find_first_not_of(". "));
    return out;
}

std::string UnquoteText(const std::string& S)
{
    // The length test keeps a lone quote, which is both first and last character, as it is. One
    // pair is removed per call.
    if (S.size() > 1 && S.front() == '"' && S.back() == '"')
        return S.substr(1, S.size() - 2);
    return S;
}

bool TextMatches(const std::string& Needle, const std::string& Haystack, bool AllowPartial,
                 bool CaseSensitive)
{
    // An empty Needle matches just an empty Haystack here, although std::string::find would find
    // it in any text.
    if (CaseSensitive)
        return Needle == Haystack ||
               (AllowPartial && !Needle.empty() && Haystack.find(Needle) != std::string::npos);
    // Character by character in place: a search runs this on every property of every item.
    if (AllowPartial)
        return FindTextNoCase(Haystack, Needle) != std::string::npos || SameText(Needle, Haystack);
    return SameText(Needle, Haystack);
}

// Positions count from 1 and 0 means not found; a StartPos below 1 is read as 1.
int32_t FindTextFrom(std::string_view Text, std::string_view SubText, int32_t TextLen,
                     int32_t SubLen, int32_t StartPos, bool CaseSensitive)
{
    // The lengths come from the caller: never read past the strings themselves.
    const int64_t textLen = std::clamp<int64_t>(TextLen, 0, int64_t(Text.size()));
    const int64_t subLen = std::clamp<int64_t>(SubLen, 0, int64_t(SubText.size()));
    if (subLen == 0)
        return 0;
    const int64_t start = std::max<int64_t>(StartPos, 1);
    // The last start at which SubText still fits: 5 - 2 + 1 = 4 for lengths 5 and 2. When SubText
    // is longer than the text this is below 1 and the loop does not run.
    const int64_t last = textLen - subLen + 1;
    for (int64_t p = start; p <= last; ++p) {
        const std::string_view sub = SubText.substr(0, size_t(subLen));
        size_t length = 0;
        // The text is cut to textLen before MatchTextAt sees it, so a match cannot reach beyond
        // the length the caller gave.
        if (CaseSensitive ? Text.substr(size_t(p - 1), size_t(subLen)) == sub
                          : MatchTextAt(Text.substr(0, size_t(textLen)), size_t(p - 1), sub, length))
            return int32_t(p);
    }
    return 0;
}

void CollectFontNames(const std::vector<TFontFamily>& Families, bool TrueTypeOnly,
                      std::vector<std::string>& Strings)
{
    std::vector<std::pair<std::string, std::string>> names; // (upper-case key, name)
    for (const TFontFamily& f : Families) {
        if (TrueTypeOnly && !f.TrueType)
            continue;
        // A face name holds at most 32 bytes.
        std::string name(Utf8Prefix(f.Name, 32));
        // The key comes from the shortened name, so families that differ only in what was cut off
        // merge into one.
        std::string key = UpCaseText(name);
        names.emplace_back(std::move(key), std::move(name));
    }
    // The platform reports a family once per character set: keep the first spelling of each.
    std::stable_sort(names.begin(), names.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // std::unique drops equal neighbours only and so depends on the sort; the sort being stable is
    // what leaves the first reported spelling in front. The keys also make the final order
    // independent of case.
    names.erase(std::unique(names.begin(), names.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                names.end());
    Strings.clear();
    for (auto& n : names)
        Strings.push_back(std::move(n.second));
}

// Replaces whatever Strings held with the screen's families, sorted and without duplicates.
void GetFontNames(std::vector<std::string>& Strings, bool TrueTypeOnly)
{
    CollectFontNames(ScreenFontFamilies(), TrueTypeOnly, Strings);
}
