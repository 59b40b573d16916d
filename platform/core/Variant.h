#pragma once

// A value whose kind is known only at run time: what plug-ins and generic setters hand to an
// item property. Text converts to numbers and booleans under the current locale; a conversion
// that cannot be made raises EVariantError, never answers a made-up value.

#include "platform/core/DateTime.h"

#include <cstdint>
#include <stdexcept>
#include <string>

enum TVarType { varEmpty, varNumber, varText, varBoolean, varDate };

class EVariantError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TVariant {
public:
    TVariant() = default;
    TVariant(double Value) : FType(varNumber), FNumber(Value) {}
    TVariant(int32_t Value) : FType(varNumber), FNumber(Value) {}
    TVariant(int64_t Value) : FType(varNumber), FNumber(double(Value)) {}
    TVariant(bool Value) : FType(varBoolean), FNumber(Value ? 1 : 0) {}
    TVariant(const std::string& Value) : FType(varText), FText(Value) {}
    // Without it a string literal would become a boolean.
    TVariant(const char* Value) : FType(varText), FText(Value ? Value : "") {}
    static TVariant FromDate(TDateTime Value);

    TVarType Type() const { return FType; }
    bool IsEmpty() const { return FType == varEmpty; }
    bool IsText() const { return FType == varText; }

    // Empty gives "", a number its general form, a boolean "True" or "False", a date its
    // date (and its time when it has one).
    std::string AsText() const;
    // Empty gives 0, a boolean 1 or 0, a date its day number; text must be a number.
    double AsDouble() const;
    bool TryAsDouble(double& Result) const;
    // Empty gives false, a number or a date true unless 0; text must be "True" or "False"
    // (any case) or a number.
    bool AsBoolean() const;

    friend bool operator==(const TVariant& A, const TVariant& B);

private:
    TVarType FType = varEmpty;
    double FNumber = 0;
    std::string FText;
};
