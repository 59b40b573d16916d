/*
 * Keeps numbers, booleans and dates in FNumber and text in FText, with FType saying which one
 * counts. Conversions to a number or boolean therefore just read FNumber for the non-text kinds;
 * only text is parsed and can fail.
 */
#include "platform/core/Variant.h"

#include <cmath>
#include <strings.h>

namespace {

std::string Trimmed(const std::string& S)
{
    // The unsigned comparison keeps UTF-8 bytes from 0x80 up, which a signed char would make
    // negative and trim.
    size_t B = 0, E = S.size();
    while (B < E && static_cast<unsigned char>(S[B]) <= ' ')
        ++B;
    while (E > B && static_cast<unsigned char>(S[E - 1]) <= ' ')
        --E;
    return S.substr(B, E - B);
}

[[noreturn]] void RaiseConvertError(const std::string& Text, const char* Kind)
{
    throw EVariantError("Could not convert the text \"" + Text + "\" to " + Kind);
}

} // namespace

TVariant TVariant::FromDate(TDateTime Value)
{
    TVariant V;
    V.FType = varDate;
    V.FNumber = Value;
    return V;
}

std::string TVariant::AsText() const
{
    switch (FType) {
    case varEmpty:
        return "";
    case varNumber:
        return FloatToStr(FNumber);
    case varText:
        return FText;
    case varBoolean:
        return FNumber != 0 ? "True" : "False";
    case varDate:
        return DateTimeToStr(FNumber);
    }
    return "";
}

bool TVariant::TryAsDouble(double& Result) const
{
    if (FType != varText) {
        Result = FNumber;
        return true;
    }
    // Text that parses to an infinity or a NaN is refused too.
    return TryStrToFloat(FText, Result) && std::isfinite(Result);
}

double TVariant::AsDouble() const
{
    double R = 0;
    if (!TryAsDouble(R))
        RaiseConvertError(FText, "a number");
    return R;
}

bool TVariant::AsBoolean() const
{
    if (FType != varText)
        return FNumber != 0;
    // " TRUE " gives true, "0" false and "2" true.
    const std::string T = Trimmed(FText);
    if (strcasecmp(T.c_str(), "True") == 0)
        return true;
    if (strcasecmp(T.c_str(), "False") == 0)
        return false;
    double D = 0;
    if (!TryStrToFloat(T, D))
        RaiseConvertError(FText, "a boolean");
    return D != 0;
}

bool operator==(const TVariant& A, const TVariant& B)
{
    // Kinds are not converted: the number 1 differs from the boolean true.
    if (A.FType != B.FType)
        return false;
    return A.FType == varText ? A.FText == B.FText : A.FNumber == B.FNumber;
}
