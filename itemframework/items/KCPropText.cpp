/*
 * Turns one property of an item into short display text, and orders two items by one property.
 * Both paths check the index, mask the declared type down to its base type and call the typed
 * getter that belongs to it. Formatting turns a getter's standard exception into a marker text,
 * while comparing lets it pass to the caller.
 */
#include "itemframework/items/KCPropText.h"

#include "itemframework/items/KCItem.h"
#include "itemframework/text/KCTexts.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringList.h"

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

namespace {

// Rounded, halves to even, and held at the 64-bit ends (the codec wraps as a store would).
int64_t SaturatedInt64(long double V)
{
    if (std::isnan(V))
        return 0;
    // Well inside the range: rounded half to even by hand, as nearbyintl does in the default
    // mode, without its cost of saving the floating-point environment.
    if (V > -4e18L && V < 4e18L) {
        // The cast cuts toward zero, so F keeps the sign of V. On a tie only an odd T moves away
        // from zero: 2.5 stays 2, 3.5 becomes 4 and -3.5 becomes -4.
        const int64_t T = int64_t(V);
        const long double F = V - T;
        if (F > 0.5L || (F == 0.5L && (T & 1)))
            return T + 1;
        if (F < -0.5L || (F == -0.5L && (T & 1)))
            return T - 1;
        return T;
    }
    // Infinities also arrive here. Both ends are tested before the cast, which is undefined for a
    // value outside the range.
    long double R = std::nearbyintl(V);
    if (R >= 9223372036854775807.0L)
        return std::numeric_limits<int64_t>::max();
    if (R <= -9223372036854775808.0L)
        return std::numeric_limits<int64_t>::min();
    return int64_t(R);
}

std::string ColorText(long double V)
{
    int64_t C = SaturatedInt64(V);
    if (C >= 0 && C <= 0xFFFFFF) {
        std::string Name = ColorName(TColor(C));
        if (!Name.empty())
            return Name;
    }
    // Without a name, the low three bytes are shown in decimal, lowest first: 0x0080FF gives
    // "255:128:0". A negative value wraps in the unsigned cast, so -1 gives "255:255:255".
    uint64_t U = uint64_t(C);
    return std::to_string(U & 0xFF) + ":" + std::to_string((U >> 8) & 0xFF) + ":" +
           std::to_string((U >> 16) & 0xFF);
}

std::string RealText(long double V)
{
    // Fixed point runs out of precision at 15 integer digits; the general format takes over.
    if (std::fabs(V) >= 1e15L)
        return FloatToStr(V);
    return FloatToStrFixed(V, 2);
}

std::string NumberText(TKCItem* Item, int32_t Index, TKCPropSubType Sub)
{
    long double V = Item->GetNumber(Index);
    switch (Sub) {
    case psSingle:
    case psDouble:
    case psExtended:
    case psComp:
    case psCurrency:
        return RealText(V);
    case psColor:
        return ColorText(V);
    case psDate:
        return FormatDateTime("c", double(std::trunc(V)));
    default:
        return std::to_string(SaturatedInt64(V));
    }
}

std::string LinkText(TKCItem* Item, int32_t Index)
{
    TKCItem* Linked = Item->GetObject(Index);
    return Linked ? Linked->GetName() : "-";
}

std::string ValueText(TKCItem* Item, int32_t Index)
{
    TKCPropSubType Sub = 0;
    TKCPropType Type = Item->GetPropType(Index, Sub) & ptTypeMask;
    switch (Type) {
    case ptNone:
        return Sub == psFontName ? "[Font]" : "[Unknown]";
    case ptString:
        return "[String]";
    case ptNumber:
        return NumberText(Item, Index, Sub);
    case ptBoolean:
        if (Sub == psYesNo)
            return Item->GetBool(Index) ? "Yes" : "No";
        if (Sub == psTrueFalse)
            return Item->GetBool(Index) ? "True" : "False";
        return "[Boolean]";
    case ptLink:
        return LinkText(Item, Index);
    case ptLinkType: {
        TKCItemClass C = Item->GetClassRef(Index);
        return C ? C->GetClassDisplayName() : "-";
    }
    case ptText: {
        TStringList* L = Item->GetStrings(Index);
        return "[" + std::to_string(L ? L->Count() : 0) + " Lines]";
    }
    case ptListIndex: {
        // Shows the stored number itself; the caption from GetChoices is not looked up.
        std::string V = std::to_string(SaturatedInt64(Item->GetNumber(Index)));
        return Sub == psFlags ? "[Flags " + V + "]" : "[List entry " + V + "]";
    }
    case ptList: {
        TKCItemList* L = Item->GetObjectList(Index);
        return "[" + std::to_string(L ? L->size() : 0) + " Items]";
    }
    case ptBinary:
        return "[Binary Data (" + std::to_string(Item->GetBlobSize(Index)) + ")]";
    default:
        return "[Unknown]";
    }
}

} // namespace

std::string FormatPropertyValue(TKCItem* Item, int32_t Index)
{
    if (!Item || Index < 0 || Index >= Item->PropCount())
        return "[Index Error]";
    try {
        return ValueText(Item, Index);
    } catch (const std::exception&) {
        // A class whose accessor does not answer the type it declares: shown, not raised.
        return "[Unknown]";
    }
}

// Negative puts A first, positive B. Zero means equal but also not comparable, and the size of the
// result is not limited to 1.
double CompareItemsByProperty(TKCItem* A, TKCItem* B, int32_t Index)
{
    if (!A || !B || Index < 0 || Index >= A->PropCount())
        return 0;
    TKCPropSubType SubA = 0, SubB = 0;
    TKCPropType Type = A->GetPropType(Index, SubA);
    // Items of one class share a descriptor, so the check on A covers B. Otherwise B must have the
    // index and the same unmasked type; subtypes may differ.
    if (&A->ClassType() != &B->ClassType()) {
        if (Index >= B->PropCount() || B->GetPropType(Index, SubB) != Type)
            return 0;
    }
    switch (Type & ptTypeMask) {
    case ptString: {
        // Compares character codes, so case counts: "B" sorts before "a".
        int C = A->GetText(Index).compare(B->GetText(Index));
        return C < 0 ? -1 : (C > 0 ? 1 : 0);
    }
    case ptNumber:
    case ptListIndex:
        // Subtracting before narrowing keeps small differences: where long double is wider than
        // double, 9007199254740993 and 9007199254740992 still differ by 1.
        return double(A->GetNumber(Index) - B->GetNumber(Index));
    case ptBoolean: {
        bool VA = A->GetBool(Index);
        if (VA == B->GetBool(Index))
            return 0;
        return VA ? 1 : -1;
    }
    case ptLink: {
        const TKCItem* LA = A->GetObject(Index);
        const TKCItem* LB = B->GetObject(Index);
        // std::less orders unrelated pointers consistently, which a plain < does not promise. The
        // order follows addresses, not names, so it serves to group items with the same target.
        std::less<const TKCItem*> Less;
        return Less(LA, LB) ? -1 : (Less(LB, LA) ? 1 : 0);
    }
    case ptText: {
        TStringList* LA = A->GetStrings(Index);
        TStringList* LB = B->GetStrings(Index);
        // Only the line counts are compared, so different texts of equal length tie.
        return double((LA ? LA->Count() : 0) - (LB ? LB->Count() : 0));
    }
    case ptList: {
        TKCItemList* LA = A->GetObjectList(Index);
        TKCItemList* LB = B->GetObjectList(Index);
        // The sizes are made signed first: 2 against 5 gives -3, where unsigned subtraction would
        // wrap to a huge positive number.
        return double(int64_t(LA ? LA->size() : 0) - int64_t(LB ? LB->size() : 0));
    }
    case ptBinary:
        return double(int64_t(A->GetBlobSize(Index)) - int64_t(B->GetBlobSize(Index)));
    default:
        return 0;
    }
}
