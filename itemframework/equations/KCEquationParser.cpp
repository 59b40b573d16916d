/*
 * Evaluates equation texts against the numeric properties of an item and applies lists of
 * assignment lines to items. Evaluate hands the text to a TEquationParser, which calls back into
 * ResolveVariable and ExtendedFunction. Both go through ResolveValue, which splits the name with
 * ParseVariable and reads one property or combines many with AggregateProperty. FItem is the item
 * the callbacks read and FDepth the number of evaluations in progress, so Evaluate sets both
 * before it parses. The class searches work on classes alone and tell whether, and by which way,
 * one class can hold another.
 */
#include "itemframework/equations/KCEquationParser.h"

#include "itemframework/equations/EquationParser.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KCClassInfo.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/text/KCResStrings.h"
#include "itemframework/text/KCStrings.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringList.h"

#include <unordered_set>
#include <vector>

const char* const SKCItemClassError = "TKCItem class error";
const char* const SEmptyEquationString = "Empty Equation String";
const char* const SErrorEvaluating = "Error evaluating";
const char* const SLeftSideNotSpecified = "Equation left-hand side not specified";
const char* const SLeftSideUnresolved = "Unable to resolve left-hand side";
const char* const SLeftSideNotWritable = "Cannot assign to left-hand side";

namespace {

// An item formula whose value comes from an equation that reads the same formula again would
// otherwise recurse until the stack runs out.
constexpr int32_t MaxNestedEvaluations = 32;

// Index must be valid, so callers rule out a negative one first. A list index counts as a number
// too.
bool IsNumberProp(TKCItemClass Cls, int32_t Index)
{
    TKCPropSubType sub = 0;
    const TKCPropType type = Cls->GetPropType(Index, sub) & ptTypeMask;
    return type == ptNumber || type == ptListIndex;
}

// The class's undefined value stands for "no value".
bool IsUndefined(TKCItemClass Cls, TKCItem* Item, int32_t Index)
{
    return Cls->NullSupported() && Cls->NullValue() == Item->GetNumber(Index);
}

// A number outside the 16-bit range is refused, not cut: 40000 fails instead of turning into
// -25536. Value is left alone on failure.
bool ReadInt16(const std::string& S, int16_t& Value)
{
    int32_t v = 0;
    if (!TryStrToInt(S, v) || v < INT16_MIN || v > INT16_MAX)
        return false;
    Value = int16_t(v);
    return true;
}

uint8_t ModeOf(uint8_t FuncCode)
{
    switch (FuncCode) {
    case epcSum:
        return amSum;
    case epcAvg:
        return amAverage;
    case epcSumSqr:
        return amSumSqr;
    case epcEntCnt:
        return amCount;
    default:
        return amNth;
    }
}

bool IsContainerClass(TKCItemClass Cls)
{
    return Cls->InheritsFrom(&TKC::ClassInfo);
}

// Classes already searched: two classes that hold each other would otherwise send the search
// round for ever.
uint8_t FindContainedClassIn(TKCItemClass Cls, int16_t ClassCode, TKCItemClass& Found,
                             bool ViaBridges, bool Recursive,
                             std::unordered_set<TKCItemClass>& Seen)
{
    // Seen is shared by the whole search, so a class reached by two paths is searched once and
    // answers 0 the second time.
    if (!Cls || ClassCode < 0 || !Seen.insert(Cls).second)
        return 0;
    if (Cls->ClassCode() == ClassCode) {
        Found = Cls;
        return 1;
    }
    const int32_t children = Cls->ChildClassCount();
    for (int32_t i = 0; i < children; ++i) {
        TKCItemClass child = Cls->GetChildClass(i);
        if (!child || child == Cls)
            continue;
        if (Recursive) {
            // The answer tells how this level got there: a match below a child class gives 1, even
            // if a bridge was crossed further down.
            if (FindContainedClassIn(child, ClassCode, Found, ViaBridges, true, Seen))
                return 1;
        } else if (child->ClassCode() == ClassCode) {
            Found = child;
            return 1;
        }
    }
    if (!ViaBridges)
        return 0;
    const int32_t bridges = Cls->BridgeCount();
    for (int32_t i = 0; i < bridges; ++i) {
        TKCItemClass bridge = Cls->GetBridgeClass(i);
        if (!bridge)
            continue;
        if (bridge->ClassCode() == ClassCode) {
            Found = bridge;
            return 2;
        }
        if (Recursive && FindContainedClassIn(bridge, ClassCode, Found, true, true, Seen))
            return 2;
    }
    return 0;
}

// Visited holds ";code" for every class looked at; only whole codes match.
bool WasVisited(const std::string& Visited, const std::string& Code)
{
    // With ";123;12" and code 12 the first hit is followed by "3" and is passed over; the second
    // ends the text and matches.
    const std::string key = ";" + Code;
    for (size_t at = Visited.find(key); at != std::string::npos; at = Visited.find(key, at + 1)) {
        const size_t end = at + key.size();
        if (end == Visited.size() || Visited[end] == ';')
            return true;
    }
    return false;
}

uint8_t ClassContainsClass(TKCItemClass Cls, TKCItemClass Target, bool Exact, bool Recursive,
                           bool ViaBridges, std::string& Visited)
{
    // The code is noted before any test, so a class is examined once however many paths lead to
    // it. The marks are class codes, so classes that share a code count as one.
    if (Cls) {
        const std::string code = std::to_string(Cls->ClassCode());
        if (WasVisited(Visited, code))
            return 0;
        Visited += ";" + code;
    }
    if (!Cls || !Target)
        return 0;
    const auto matches = [&](TKCItemClass C) {
        return Exact ? C == Target : C->InheritsFrom(Target);
    };
    // A class that is not a container is only compared itself; its child classes and bridges are
    // not looked into.
    if (!IsContainerClass(Cls))
        return matches(Cls) ? 1 : 0;
    if (matches(Cls))
        return 1;
    const int32_t children = Cls->ChildClassCount();
    for (int32_t i = 0; i < children; ++i) {
        TKCItemClass child = Cls->GetChildClass(i);
        if (!child || child == Cls)
            continue;
        if (Recursive) {
            if (ClassContainsClass(child, Target, Exact, true, ViaBridges, Visited))
                return 1;
        } else if (child == Target) {
            return 1;
        }
    }
    if (!ViaBridges)
        return 0;
    const int32_t bridges = Cls->BridgeCount();
    for (int32_t i = 0; i < bridges; ++i) {
        TKCItemClass bridge = Cls->GetBridgeClass(i);
        if (!bridge)
            continue;
        // Tested ahead of the recursion, so a bridge class matches even when Recursive is false or
        // its code is already in Visited.
        if (matches(bridge))
            return 2;
        if (Recursive && ClassContainsClass(bridge, Target, Exact, true, true, Visited))
            return 2;
    }
    return 0;
}

void RegisterItemEquationTexts()
{
    static const TKResString texts[] = {{65072, SEmptyEquationString}};
    static bool done = false;
    // Every TKCEquationParser constructor comes through here; the flag limits the registration to
    // the first.
    if (!done) {
        RegisterResStrings(texts);
        done = true;
    }
}

} // namespace

// Answers 0 for no match, 1 for the class itself or a way through child classes, 2 for a way
// through a bridge. Found is written only on a match, so callers set it beforehand.
uint8_t FindContainedClass(TKCItemClass ContainerClass, int16_t ClassCode, TKCItemClass& Found,
                           bool ViaBridges, bool Recursive)
{
    std::unordered_set<TKCItemClass> seen;
    return FindContainedClassIn(ContainerClass, ClassCode, Found, ViaBridges, Recursive, seen);
}

// Codes already in Visited, written like ";12", are left out of the search. The search adds its
// marks to a copy, so the caller's text does not change.
uint8_t ClassCanContain(TKCItemClass ContainerClass, TKCItemClass TargetClass, bool Exact,
                        bool Recursive, bool ViaBridges, const std::string& Visited)
{
    std::string visited = Visited;
    return ClassContainsClass(ContainerClass, TargetClass, Exact, Recursive, ViaBridges, visited);
}

int32_t ClassCanContain(TKCItemClass ContainerClass, TKCItemClass TargetClass)
{
    return ClassCanContain(ContainerClass, TargetClass, false, true, true, std::string());
}

// Looks up the class with code ChildClass and the index of Tag in it, then walks the items under
// Root and combines that property over them. Count is the number of values used; callers need it
// to tell a real result of 0 from nothing found.
double AggregateProperty(uint8_t Mode, bool AsDouble, TKCItem* Root, int16_t ChildClass, int16_t N,
                         const std::string& Tag, int32_t& Count, bool ViaBridges)
{
    Count = 0;
    double result = 0;
    if (!Root)
        return 0;
    TKCItemClass found = nullptr;
    if (!FindContainedClass(&Root->ClassType(), ChildClass, found, ViaBridges, true) || !found)
        return 0;
    const int32_t index = IndexOfPropTag(found, Tag);
    if (index < 0 || !IsNumberProp(found, index))
        return 0;

    // Depth first, each container's children before its bridges, without recursion: data read
    // from files decides how deep the tree is. A node is entered once, so bridges that lead back
    // into a tree already walked end there.
    struct TFrame {
        TKCItem* Node;
        int32_t NextChild;
        int32_t NextBridge;
    };
    std::vector<TFrame> stack;
    std::unordered_set<const TKCItem*> entered;
    const auto enter = [&](TKCItem* Node) {
        if (Node && entered.insert(Node).second)
            stack.push_back({Node, 0, 0});
    };
    enter(Root);
    while (!stack.empty()) {
        // This reference points into the vector, and enter may push and move its elements. Frame
        // must not be touched after a call to enter, which is why the positions are advanced
        // before it.
        TFrame& frame = stack.back();
        TKC* container = frame.Node->AsContainer();
        if (container && frame.NextChild < container->GetCount()) {
            TKCItem* child = container->GetItem(frame.NextChild++);
            // The index was looked up in found, so only items of exactly that class are read with
            // it, not those of derived classes.
            if (&child->ClassType() == found && !IsUndefined(found, child, index)) {
                // Undefined values are not counted. For 4, undefined, 8 the average is 12 / 2 = 6,
                // and N = 2 picks the 8.
                ++Count;
                const double x =
                    AsDouble ? child->GetDouble(index) : double(child->GetNumber(index));
                switch (Mode) {
                case amNth:
                    result = x;
                    break;
                case amSumSqr:
                    result += x * x;
                    break;
                case amCount:
                    result = Count;
                    break;
                // Sum and average both add up here; the average is divided once the walk is over.
                default:
                    result += x;
                    break;
                }
                // Leaves the walk, not the switch above: once the Nth value is read, the rest of
                // the tree must not overwrite it.
                if (Mode == amNth && Count == N)
                    break;
            }
            if (child->AsContainer())
                enter(child);
            continue;
        }
        if (ViaBridges && frame.NextBridge < frame.Node->BridgeCount()) {
            TKCItem* bridge = frame.Node->GetBridge(frame.NextBridge++);
            // A bridged node is walked for its children, but its own value is not counted, since
            // values are taken only from what GetItem answers. The same holds for Root.
            enter(bridge);
            continue;
        }
        stack.pop_back();
    }
    if (Mode == amAverage && Count > 0)
        result /= Count;
    return result;
}

// ---------------------------------------------------------------------------------------------

TKCEquationParser::TKCEquationParser()
{
    RegisterItemEquationTexts();
    // Both callbacks capture this, and nested parsers copy them, so the object must stay at its
    // address while any of these parsers is in use.
    FParser = std::make_unique<TEquationParser>(
        [this](const std::string& Name, int32_t Context, uint8_t& Kind, double& Value, const void*&,
               uint8_t&, TEPValueGetter&) { ResolveVariable(Name, Context, Kind, Value); });
    FParser->OnExtFunction = [this](uint8_t FuncCode, const std::string& ArgText, bool& Failed) {
        return ExtendedFunction(FuncCode, ArgText, Failed);
    };
}

TKCEquationParser::~TKCEquationParser()
{
    KForgetInstance<TKCEquationParser>(this);
}

// A refused or unparsable equation answers -1.0, which is also a possible result, so callers must
// judge success by ErrorText being empty.
double TKCEquationParser::Evaluate(TKObservedItem* Item, const std::string& Equation,
                                   std::string& ErrorText)
{
    ErrorText.clear();
    TKCItem* item = dynamic_cast<TKCItem*>(Item);
    if (!item) {
        ErrorText = SKCItemClassError;
        return -1.0;
    }
    if (Equation.empty()) {
        ErrorText = SEmptyEquationString;
        return -1.0;
    }
    // With 32 evaluations in progress the next one is refused. FDepth has not been raised yet, so
    // there is nothing to undo.
    if (FDepth >= MaxNestedEvaluations) {
        ErrorText = std::string(SErrorEvaluatingExpression) + " (" + SEquationError +
                    SIllegalExpression + ".)";
        return -1.0;
    }

    // A nested evaluation must not reset the parse the outer one is still working through.
    std::unique_ptr<TEquationParser> nested;
    TEquationParser* parser = FParser.get();
    if (FDepth > 0) {
        nested = std::make_unique<TEquationParser>(FParser->OnResolveVariable);
        nested->OnExtFunction = FParser->OnExtFunction;
        parser = nested.get();
    }
    // Undoes the changes on every way out, an exception included. A nested evaluation puts the
    // outer item back, because the outer equation may still have names or aggregates to read from
    // it.
    struct TScope {
        TKCEquationParser& Owner;
        TKCItem* Outer;
        bool Nested;
        ~TScope()
        {
            --Owner.FDepth;
            if (Nested)
                Owner.FItem = Outer;
        }
    } scope{*this, FItem, FDepth > 0};
    // Scope took over the outer item and depth before these lines change them. Nothing in between
    // can throw, so its decrement is always matched by this increment.
    ++FDepth;
    FItem = item;

    parser->SetEquation(Equation);
    if (!parser->Parsed()) {
        ErrorText = std::string(SErrorParsingExpression) + " (" + parser->ErrorText() + ")";
        return -1.0;
    }
    // Has to follow the parse and precede the evaluation. It runs on each call, since the names
    // are resolved to values of this call's item.
    parser->ResolveVariables();
    const double value = parser->EvaluateEquation();
    if (!parser->Evaluated())
        ErrorText = std::string(SErrorEvaluatingExpression) + " (" + parser->ErrorText() + ")";
    return value;
}

// Splits a name into an optional class code, an optional child class with its number, and a tag
// behind one sigil character. "12:34[2].PRICE" gives ClassCode 12, ChildClass 34, N 2 and Tag
// PRICE; "12:.PRICE" leaves ChildClass and N at -1.
bool TKCEquationParser::ParseVariable(const std::string& Name, int16_t& ClassCode,
                                      int16_t& ChildClass, int16_t& N, std::string& Tag) const
{
    ClassCode = -1;
    ChildClass = -1;
    N = -1;
    Tag.clear();
    std::string rest = Name;
    // A ":" or "[" in the first place is part of the rest, not a separator.
    const size_t colon = rest.find(':');
    if (colon != std::string::npos && colon > 0) {
        if (!ReadInt16(rest.substr(0, colon), ClassCode))
            return false;
        rest.erase(0, colon + 1);
    }
    const size_t open = rest.find('[');
    if (open != std::string::npos && open > 0) {
        if (!ReadInt16(rest.substr(0, open), ChildClass))
            return false;
        const size_t close = rest.find(']', open + 1);
        if (close == std::string::npos)
            return false;
        if (!ReadInt16(rest.substr(open + 1, close - open - 1), N))
            return false;
        rest.erase(0, close + 1);
    }
    const std::string trimmed = Trim(rest);
    // The first character left after the prefixes is dropped as the sigil, whatever it is.
    if (!trimmed.empty())
        Tag = trimmed.substr(1);
    // A bare tag is refused here, which lets ResolveVariable go on to look it up on the item
    // itself.
    if (ClassCode < 0 && ChildClass < 0)
        return false;
    // The number must be written for sums and averages too, although only amNth uses it:
    // "34[0].PRICE" passes.
    if (ChildClass != -1 && N < 0)
        return false;
    return !Tag.empty();
}

// False means that Name is not in the form ParseVariable accepts; true means it is, and Failed
// then tells whether a value was found. Value may have been written even when Failed is set, so
// test Failed first.
bool TKCEquationParser::ResolveValue(uint8_t FuncCode, const std::string& Name, bool& Failed,
                                     double& Value)
{
    // Set at the start so that every early return below counts as a failure.
    Failed = true;
    int16_t classCode, childClass, n;
    std::string tag;
    if (!ParseVariable(Name, classCode, childClass, n, tag))
        return false;
    TKCItem* target = nullptr;
    // With a class code the value is read from an owner of the item. Without one, children are
    // sought below the item itself, which must then be a container.
    if (classCode >= 0)
        target = FItem ? FItem->FindOwnerByCode(classCode, true) : nullptr;
    else if (FItem && FItem->AsContainer())
        target = FItem;
    if (!target)
        return true;
    if (childClass < 0) {
        TKCItemClass cls = &target->ClassType();
        const int32_t index = IndexOfPropTag(cls, tag);
        if (index >= 0 && IsNumberProp(cls, index)) {
            Value = target->GetDouble(index);
            Failed = IsUndefined(cls, target, index);
        }
        return true;
    }
    const uint8_t mode = ModeOf(FuncCode);
    int32_t count = 0;
    Value = AggregateProperty(mode, true, target, childClass, n, tag, count, true);
    // With n = 3 and only two values found, AggregateProperty answers the second one; comparing
    // count with n refuses it.
    Failed = count == 0 || (mode == amNth && count != n);
    return true;
}

void TKCEquationParser::ResolveVariable(const std::string& Name, int32_t Context, uint8_t& Kind,
                                        double& Value)
{
    // Kind stays 0 for a name that cannot be read, and Value is written only together with a Kind.
    Kind = 0;
    if (!FItem)
        return;
    bool failed = true;
    double v = 0;
    // A name in class form ends here even when its value is missing, so it is never tried again as
    // a plain tag.
    if (ResolveValue(0, Name, failed, v)) {
        if (!failed) {
            Kind = epoConstant;
            Value = v;
        }
        return;
    }
    // A plain tag of the item itself, behind its sigil.
    if (Name.empty())
        return;
    TKCItemClass cls = &FItem->ClassType();
    // ".PRICE" looks up PRICE. For an empty name substr(1) would throw, hence the test above.
    const int32_t index = IndexOfPropTag(cls, Name.substr(1));
    if (index < 0 || !IsNumberProp(cls, index))
        return;
    v = FItem->GetDouble(index);
    if (IsUndefined(cls, FItem, index))
        return;
    Kind = epoConstant;
    Value = v;
}

double TKCEquationParser::ExtendedFunction(uint8_t FuncCode, const std::string& ArgText,
                                           bool& Failed)
{
    double value = 0;
    // The returned bool can be ignored: a text that ParseVariable refuses leaves Failed set and
    // value at 0.
    ResolveValue(FuncCode, ArgText, Failed, value);
    return value;
}

std::string TKCEquationParser::FormatEquationError(const std::string& Line,
                                                   const std::string& Message)
{
    return std::string(SErrorEvaluating) + " \"" + Line + "\" (" + Message + ")";
}

namespace {

// Tags are upper-case ASCII; the bytes of other characters stay as they are.
std::string UpperAscii(std::string S)
{
    for (char& c : S)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return S;
}

// The first text property holds the lines, whatever its tag; later ones are not looked at. Null
// means the item has none.
TStringList* CalculatorLines(TKCItem* Calculator)
{
    for (int32_t i = 0; i < Calculator->PropCount(); ++i) {
        TKCPropSubType sub = 0;
        if ((Calculator->GetPropType(i, sub) & ptTypeMask) == ptText)
            return Calculator->GetStrings(i);
    }
    return nullptr;
}

} // namespace

// Runs the lines as assignments on one item after another, so a line can read what earlier lines
// set. A failure ends the work on that item but not on the next, and values already set stay.
// Error keeps the first failure of the whole run.
void TKCEquationParser::ApplyCalculatorLines(TKCItem* Calculator, const TKCItemList& Items,
                                             std::string& Error)
{
    Error.clear();
    if (Items.empty() || !Items.front() || !Calculator)
        return;
    TStringList* lines = CalculatorLines(Calculator);
    if (!lines || lines->Empty())
        return;
    TKC* owner = Items.front()->GetOwner();
    if (owner)
        owner->BeginUpdate();
    // Calls EndUpdate on every way out, so an exception from an evaluation cannot leave the
    // owner's update open.
    struct TBracket {
        TKC* Owner;
        ~TBracket()
        {
            if (Owner)
                Owner->EndUpdate();
        }
    } bracket{owner};

    for (TKCItem* item : Items) {
        if (!item)
            continue;
        TKCItemClass cls = &item->ClassType();
        for (int i = 0; i < lines->Count(); ++i) {
            const std::string& line = (*lines)[i];
            // The whole line is raised to upper case, so tags in the expression match as well; the
            // line as written is kept for the error text.
            const std::string text = UpperAscii(Trim(line));
            if (text.rfind("//", 0) == 0)
                continue;
            std::string failure;
            const size_t eq = text.find('=');
            // "=" first or second leaves no tag behind the sigil.
            if (eq == std::string::npos || eq < 2) {
                failure = SLeftSideNotSpecified;
            } else {
                // For ".QTY=2" eq is 4, so three characters from position 1 give QTY.
                const int32_t index = IndexOfPropTag(cls, Trim(text.substr(1, eq - 1)));
                TKCPropSubType sub = 0;
                // The type is asked for only with a valid index; a negative one is reported as
                // unresolved below.
                const TKCPropType type =
                    index < 0 ? ptNone : TKCPropType(cls->GetPropType(index, sub) & ptTypeMask);
                if (index < 0)
                    failure = SLeftSideUnresolved;
                else if ((type != ptNumber && type != ptListIndex) ||
                         (cls->GetPropFlags(index) & pfReadOnly))
                    failure = SLeftSideNotWritable;
                else {
                    // Evaluate answers -1.0 when it refuses an equation, so failure and not the
                    // value decides whether the property is written.
                    const double value = Evaluate(item, Trim(text.substr(eq + 1)), failure);
                    if (failure.empty())
                        item->SetNumberValue(index, value);
                }
            }
            if (!failure.empty()) {
                // A later item's success must not hide an earlier failure.
                if (Error.empty())
                    Error = FormatEquationError(line, failure);
                break;
            }
        }
    }
}
