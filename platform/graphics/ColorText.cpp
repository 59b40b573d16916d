/*
 * Converts colours to text and back. Reading trims the text, then tries the identifier table, then
 * hexadecimal after a "$", and last a signed decimal; each reader sets the colour only on success,
 * so a failed attempt leaves the caller's value alone. Writing looks in the same table and falls
 * back to eight hexadecimal digits, a form the reader accepts again.
 */
#include "platform/graphics/ColorText.h"

#include <cstdio>
#include <stdexcept>
#include <strings.h>

namespace {

struct TColorIdent {
    TColor Value;
    const char* Name;
};

// Both directions search from the top, so if two entries share a value, the earlier name is the
// one written.
constexpr TColorIdent ColorIdents[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};

std::string Trimmed(const std::string& S)
{
    size_t B = 0, E = S.size();
    // Everything up to the space character counts as blank, tabs and line ends included. Compared
    // as unsigned, bytes of UTF-8 characters are not mistaken for blanks.
    while (B < E && static_cast<unsigned char>(S[B]) <= ' ')
        ++B;
    while (E > B && static_cast<unsigned char>(S[E - 1]) <= ' ')
        --E;
    return S.substr(B, E - B);
}

int HexDigit(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

// "$0000FF": at most eight digits, so the value fits the colour word.
bool ReadHex(const std::string& S, TColor& Color)
{
    // The size includes the "$", which the caller has checked: one to eight digits are left.
    if (S.size() < 2 || S.size() > 9)
        return false;
    TColor V = 0;
    for (size_t I = 1; I < S.size(); ++I) {
        const int D = HexDigit(S[I]);
        if (D < 0)
            return false;
        V = (V << 4) | TColor(D);
    }
    Color = V;
    return true;
}

// A signed 32-bit decimal, as a colour word (negative values are system colours and the like).
bool ReadDecimal(const std::string& S, TColor& Color)
{
    const bool Signed = !S.empty() && (S[0] == '-' || S[0] == '+');
    const bool Neg = Signed && S[0] == '-';
    size_t I = Signed ? 1 : 0;
    // Refuses an empty text and a sign with no digits.
    if (I >= S.size())
        return false;
    int64_t V = 0;
    for (; I < S.size(); ++I) {
        if (S[I] < '0' || S[I] > '9')
            return false;
        V = V * 10 + (S[I] - '0');
        // Checked at each digit, so V cannot overflow however long the text is. The limit is one
        // above the largest positive value because -2147483648 is valid.
        if (V > 2147483648LL)
            return false;
    }
    if (Neg)
        V = -V;
    // Catches 2147483648 without a minus sign, which the loop let through.
    if (V > 2147483647LL)
        return false;
    Color = TColor(int32_t(V));
    return true;
}

} // namespace

bool IdentToColor(const std::string& Ident, TColor& Color)
{
    for (const TColorIdent& C : ColorIdents)
        if (strcasecmp(Ident.c_str(), C.Name) == 0) {
            Color = C.Value;
            return true;
        }
    return false;
}

bool ColorToIdent(TColor Color, std::string& Ident)
{
    for (const TColorIdent& C : ColorIdents)
        if (C.Value == Color) {
            Ident = C.Name;
            return true;
        }
    return false;
}

bool TryStringToColor(const std::string& S, TColor& Color)
{
    const std::string T = Trimmed(S);
    if (IdentToColor(T, Color))
        return true;
    // A text starting with "$" is decided here; it is never retried as a decimal.
    if (!T.empty() && T[0] == '$')
        return ReadHex(T, Color);
    return ReadDecimal(T, Color);
}

TColor StringToColor(const std::string& S)
{
    TColor C = 0;
    if (!TryStringToColor(S, C))
        throw std::invalid_argument("'" + S + "' is not a valid colour");
    return C;
}

std::string ColorToString(TColor Color)
{
    std::string Ident;
    if (ColorToIdent(Color, Ident))
        return Ident;
    char Buf[16];
    // Padding to eight digits makes "$" plus the digits nine characters, the longest text
    // ReadHex() takes.
    std::snprintf(Buf, sizeof Buf, "$%.8X", unsigned(Color));
    return Buf;
}
