/*
 * Turns an equation text into symbols, sub-expressions and calculation steps, then evaluates them
 * to a double. Text is upper-cased and split at its parentheses, each group becoming a calc set
 * whose tokens are symbols in one shared table. Sets are stored innermost first, so a reference
 * reads the value of a set that comes earlier, and the last set holds the answer. Names must be
 * resolved after a successful parse and before evaluation, because a new parse discards the
 * earlier symbols. Syntax errors end in a failed parse, while arithmetic and lookup faults travel
 * as exceptions up to the evaluation call, which turns them into error text.
 */
#include "itemframework/equations/EquationParser.h"

#include "itemframework/equations/EquationProgram.h"
#include "itemframework/text/KCResStrings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

// The header declares these extern, which gives the constants external linkage; without that
// declaration a namespace-scope const would be private to this file. This one is the prefix of the
// messages built below, so the others carry neither prefix nor closing period.
const char* const SEquationError = "Equation error : ";
const char* const SIllegalEquationString = "Illegal equation string";
const char* const SIllegalExpression = "Illegal expression";
const char* const SUnknownVariableType = "Unknown variable type";
const char* const SNilVariablePointer = "Nil variable pointer";
const char* const SUnknownVarPointerType = "Unknown variable pointer type";
const char* const SVarResolverNotAssigned = "Variable resolving function not assigned";
const char* const SUnknownVariableValue = "Unknown variable value";
const char* const SUnknownVarReferenceType = "Unknown variable reference type";
const char* const SUnknownFunction = "Unknown function";
const char* const SUnknownOperator = "Unknown operator";
const char* const SUnableResolveExtFunction = "Unable to resolve extended function";
const char* const SErrorParsingExpression = "Error parsing expression";
const char* const SErrorEvaluatingExpression = "Error evaluating expression";
const char* const SZeroDivide = "Floating point division by zero";
const char* const SInvalidOp = "Invalid floating point operation";
const char* const SOverflow = "Floating point overflow";

namespace {

// The texts by number as well, for the owners that show them.
void RegisterEquationTexts()
{
    static bool done = false;
    if (done)
        return;
    // The three floating-point texts are not in this table, so they get no number here.
    const TKResString texts[] = {
        {65198, SEquationError},           {65176, SIllegalEquationString},
        {65177, SIllegalExpression},       {65173, SUnknownVariableType},
        {65168, SNilVariablePointer},      {65199, SUnknownVarPointerType},
        {65171, SVarResolverNotAssigned},  {65169, SUnknownVariableValue},
        {65172, SUnknownVarReferenceType}, {65174, SUnknownFunction},
        {65175, SUnknownOperator},         {65170, SUnableResolveExtFunction},
        {65196, SErrorParsingExpression},  {65197, SErrorEvaluatingExpression},
    };
    RegisterResStrings(texts);
    done = true;
}

// Builds for example "Equation error : Unknown variable value (X)." and never returns, which lets
// value-returning callers end a branch with it.
[[noreturn]] void RaiseItemError(const char* Message, const std::string& Name)
{
    throw EEPParserError(std::string(SEquationError) + Message + " (" + Name + ").");
}

// A numeric literal as typed: digits with an optional decimal point and exponent. Read in the C
// locale whatever the user's locale is, so an equation means the same on every machine;
// std::from_chars never looks at the locale.
bool ReadLiteral(const std::string& Name, double& Value)
{
    // A leading digit or point is required, so "E5" stays a name while ".5" and "2E3" can be
    // numbers. The cast matters because isdigit is undefined for negative char values.
    if (Name.empty() || !(std::isdigit(static_cast<unsigned char>(Name[0])) || Name[0] == '.'))
        return false;
    // from_chars also takes "INF" and "NAN", which are names here.
    for (char c : Name)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'E'))
            return false;
    const char* end = Name.data() + Name.size();
    const auto r = std::from_chars(Name.data(), end, Value, std::chars_format::general);
    // The whole name must be consumed: "1.2.3" stops after "1.2" and is refused. A number outside
    // the range of double, such as "1E999", also reports an error, and the caller then treats it
    // as a name.
    return r.ec == std::errc() && r.ptr == end;
}

// "{#12}" -> 12; -1 for anything else.
int32_t ReferenceIndex(const std::string& Name)
{
    // The shortest reference, "{#0}", has four characters.
    if (Name.size() < 4 || Name[0] != '{' || Name[1] != '#' || Name.back() != '}')
        return -1;
    int32_t n = -1;
    const char* first = Name.data() + 2;
    const char* last = Name.data() + Name.size() - 1;
    const auto r = std::from_chars(first, last, n);
    if (r.ec != std::errc() || r.ptr != last || n < 0)
        return -1;
    return n;
}

// Copying the bytes avoids any alignment or aliasing demand on the address. The read happens at
// each call, so a change in the owner's variable shows in the next value. A 64-bit integer beyond
// 2^53 may be rounded in the conversion.
template <typename T> double ReadAs(const void* Ptr)
{
    T v;
    std::memcpy(&v, Ptr, sizeof v);
    return double(v);
}

bool IsOperatorChar(char c)
{
    return c == '*' || c == '+' || c == '-' || c == '/' || c == '^';
}

// Braces and "#" are refused, so typed text can't contain a reference: each "{#n}" found later was
// put there by ParseEquation. Lower-case letters are refused too, since the caller has already
// converted them, and so is a comma.
bool IsAllowedChar(char c)
{
    // strchr finds the terminating NUL too, so a NUL byte must be refused before it.
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("()*+-./:@[]^_", c));
}

// Only references, and more than one: groups side by side with no operator between them, as in
// (A)(B). They would leave values nothing combines.
bool IsOperandRun(const std::string& ReferencesOnly)
{
    return std::count(ReferencesOnly.begin(), ReferencesOnly.end(), '{') > 1;
}

} // namespace

// "SIN{#0}+1" gives "SIN+1". ParseEquation only asks whether the result is empty, meaning the text
// has nothing of its own besides references. An unclosed "{" drops the rest of the text.
std::string StripReferences(const std::string& S)
{
    std::string out;
    size_t i = 0;
    while (i < S.size()) {
        if (S[i] == '{') {
            const size_t close = S.find('}', i + 1);
            if (close == std::string::npos)
                break;
            i = close + 1;
        } else {
            out += S[i++];
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

TEPItem::TEPItem(const std::string& Name, uint8_t Kind, uint8_t Subtype, double Value)
    : Name(Name), Kind(Kind), Subtype(Subtype), Value(Value)
{
    // Built-in symbols come with a subtype or another kind and are taken as given. Only operands
    // made by AddToken, with subtype 0, are classified from their spelling.
    if (Kind != epkOperand || Subtype != 0)
        return;
    // An operand made from a token: a reference, a literal or a name to resolve.
    if (Name.size() >= 2 && Name[0] == '{' && Name[1] == '#') {
        SubExprIndex = ReferenceIndex(Name);
        if (SubExprIndex >= 0) {
            this->Subtype = epoReference;
        } else {
            // Text glued to a reference ("{#0}X"): not a symbol the sets can compile.
            this->Kind = 0;
        }
    } else if (ReadLiteral(Name, this->Value)) {
        this->Subtype = epoLiteral;
    } else {
        this->Subtype = epoUnresolved;
    }
}

// Stores the resolver's answer. The parameter Kind is the operand subtype being answered, while
// this->Kind is the symbol kind, which stays an operand.
void TEPItem::ApplyResolution(uint8_t Kind, const void* Ptr, double Value, uint8_t PtrType,
                              const TEPValueGetter& Getter)
{
    if (this->Kind != epkOperand)
        return;
    switch (Kind) {
    case epoConstant:
        this->Value = Value;
        break;
    case epoPointer:
        this->PtrType = PtrType;
        this->Ptr = Ptr;
        break;
    case epoGetter:
        this->Getter = Getter;
        break;
    case epoUnresolved:
        break;
    default:
        // Only the answers above carry what the operand needs; a reference or literal claimed
        // by a resolver would read through nothing.
        Kind = 0;
        break;
    }
    // An answer of 0 gives subtype 0, not epoUnresolved, so ResolveVariables doesn't ask for that
    // name again until the next parse makes a fresh symbol. GetValue then raises an error for it.
    Subtype = Kind;
}

// Reads the operand afresh in the way its subtype says, and raises EEPParserError when there is
// nothing to read. Operators and functions have no value of their own, so asking one for it is an
// error as well.
double TEPItem::GetValue()
{
    if (Kind == epkConstant)
        return Value;
    if (Kind != epkOperand)
        RaiseItemError(SUnknownVariableType, Name);
    switch (Subtype) {
    case epoConstant:
    case epoLiteral:
        return Value;
    case epoPointer:
        if (!Ptr)
            RaiseItemError(SNilVariablePointer, Name);
        switch (PtrType) {
        case epptInt8:
            return ReadAs<int8_t>(Ptr);
        case epptInt16:
            return ReadAs<int16_t>(Ptr);
        case epptInt32:
        case epptInteger:
            return ReadAs<int32_t>(Ptr);
        case epptUInt8:
            return ReadAs<uint8_t>(Ptr);
        case epptUInt16:
            return ReadAs<uint16_t>(Ptr);
        case epptUInt32:
            return ReadAs<uint32_t>(Ptr);
        case epptSingle:
            return ReadAs<float>(Ptr);
        case epptDouble:
        case epptReal:
            return ReadAs<double>(Ptr);
        case epptExtended:
            return ReadAs<long double>(Ptr);
        case epptInt64:
            return ReadAs<int64_t>(Ptr);
        // Fixed-point value with four decimals: a stored 12345 reads as 1.2345.
        case epptCurrency: {
            int64_t v;
            std::memcpy(&v, Ptr, sizeof v);
            return double(v) / 10000.0;
        }
        default:
            RaiseItemError(SUnknownVarPointerType, Name);
        }
    // The getter reports failure through the flag, and its return value is then ignored.
    case epoGetter: {
        if (!Getter)
            RaiseItemError(SVarResolverNotAssigned, Name);
        bool failed = false;
        const double v = Getter(Name, Context, failed);
        if (failed)
            RaiseItemError(SUnknownVariableValue, Name);
        return v;
    }
    // Ptr is the Value field of the referenced set, linked by LinkReferences. It is meaningful
    // only once that set has been calculated.
    case epoReference:
        if (!Ptr)
            RaiseItemError(SUnknownVarReferenceType, Name);
        return ReadAs<double>(Ptr);
    default:
        RaiseItemError(SUnknownVarReferenceType, Name);
    }
}

// ---------------------------------------------------------------------------------------------

TEPCalc::TEPCalc(TEPCalcSet* CalcSet, TEPItem* Operator, TEPAbstractItem* Left,
                 TEPAbstractItem* Right)
    : CalcSet(CalcSet), Operator(Operator), Left(Left), Right(Right)
{
}

// Computes this step from its operands and stores the result in Value, where later steps read it
// through GetValue. Operand steps must therefore have run already; CompileCalcSet's order sees to
// that. Any operand may throw, leaving Value as it was.
void TEPCalc::CalculateStep()
{
    using namespace EPArith;
    // Pass-through step made for a set that is a lone operand, such as "X".
    if (!Operator) {
        Value = Left->GetValue();
        return;
    }
    const uint8_t code = Operator->Subtype;
    if (Operator->Kind == epkFunction) {
        if (code < epcCos || code > epcEntCnt)
            RaiseItemError(SUnknownFunction, Operator->Name);
        // Codes from epcSum up are worked out by the owner from the argument's text, not from its
        // value. ArgText is the referenced group's own text, in which a nested group appears as
        // "{#n}".
        if (code >= epcSum) {
            TEquationParser* parser = CalcSet->Parser;
            if (!parser->OnExtFunction)
                throw EEPParserError(std::string(SEquationError) + SUnableResolveExtFunction + ".");
            // The argument is always a reference token: the compiler checked it.
            const auto* arg = static_cast<TEPItem*>(Left);
            bool failed = false;
            const double v = parser->OnExtFunction(code, arg->ArgText, failed);
            if (failed)
                RaiseItemError(SUnknownVariableValue, Operator->Name + "(" + arg->Name + ")");
            Value = Checked(v);
            return;
        }
        const double x = Left->GetValue();
        switch (code) {
        case epcCos:
            Value = Checked(std::cos(x));
            break;
        case epcSin:
            Value = Checked(std::sin(x));
            break;
        case epcLn:
            Value = Checked(Ln(x));
            break;
        // The range check above leaves only epcExp here.
        default:
            Value = Checked(std::exp(x));
            break;
        }
        return;
    }
    if (Operator->Kind != epkOperator || code < epcPower || code > epcSubtract)
        RaiseItemError(SUnknownOperator, Operator->Name);
    const double l = Left->GetValue();
    if (!Right) {
        // Only a leading sign stands without a right operand.
        Value = Checked(code == epcSubtract ? -l : l);
        return;
    }
    const double r = Right->GetValue();
    switch (code) {
    case epcPower:
        Value = Power(l, r);
        break;
    case epcMultiply:
        Value = Checked(l * r);
        break;
    case epcDivide:
        Value = Divide(l, r);
        break;
    case epcAdd:
        Value = Checked(l + r);
        break;
    // The operator range check leaves only epcSubtract here.
    default:
        Value = Checked(l - r);
        break;
    }
}

// ---------------------------------------------------------------------------------------------

TEPCalcSet::TEPCalcSet(TEquationParser* Parser, const std::string& Text)
    : Parser(Parser), Text(Text)
{
}

// Looks the name up first, which is how "+", "SIN" or "PI" obtain their built-in kind and how
// repeated names share one symbol. Tokens holds borrowed pointers; the parser's table owns the
// symbols.
TEPItem* TEPCalcSet::AddToken(const std::string& Name)
{
    TEPItem* item = Parser->FindSymbol(Name);
    if (!item)
        item = Parser->AddSymbol(std::make_unique<TEPItem>(Name, epkOperand));
    Tokens.push_back(item);
    return item;
}

// Checks the token order, then reduces the tokens to steps by precedence until one element is
// left. Returns false for an illegal sequence, possibly with some steps already made;
// ParseEquation then discards everything. For "2+3*4" the steps are 3*4 = 12 and then 2+12 = 14.
bool TEPCalcSet::CompileCalcSet()
{
    ClearSteps();
    const size_t count = Tokens.size();
    if (count == 0)
        return false;
    const auto isOperator = [](const TEPItem* t) { return t->Kind == epkOperator; };
    // Looks at the subtype alone, so the callers make sure the token is an operator first.
    const auto isSign = [](const TEPItem* t) {
        return t->Subtype == epcAdd || t->Subtype == epcSubtract;
    };
    // A leading "+" or "-" is the one place where an operator may lack a left operand.
    if (isOperator(Tokens[0]) && !isSign(Tokens[0]))
        return false;
    if (isOperator(Tokens.back()))
        return false;
    if (count == 1 && Tokens[0]->Kind == epkFunction)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const TEPItem* t = Tokens[i];
        if (t->Kind == 0)
            return false;
        // Two operators in a row are refused, so "2*-3" is illegal and has to be written "2*(-3)".
        // This also guarantees that what follows an operator in the passes below is an operand or
        // a function's result.
        if (i > 0 && isOperator(t) && isOperator(Tokens[i - 1]))
            return false;
        // The token after a function must be a reference, so that CalculateStep can treat the
        // argument as a TEPItem with its ArgText.
        if (t->Kind == epkFunction && i + 1 < count &&
            !(Tokens[i + 1]->Kind == epkOperand && Tokens[i + 1]->Subtype == epoReference))
            return false;
    }

    // Work list entries: Token is set while the entry is still a token of the text.
    struct TEntry {
        TEPAbstractItem* Item;
        TEPItem* Token;
    };
    std::vector<TEntry> work;
    work.reserve(count);
    for (TEPItem* t : Tokens)
        work.push_back({t, t});

    // Steps own the objects through unique_ptr, so the returned address stays valid while the
    // vector grows. Each step is appended after the steps it uses, which makes the stored order a
    // valid order of calculation.
    const auto newStep = [this](TEPItem* op, TEPAbstractItem* l, TEPAbstractItem* r) {
        Steps.push_back(std::make_unique<TEPCalc>(this, op, l, r));
        return Steps.back().get();
    };

    // Functions bind tightest: each takes the reference right behind it. A function at the very
    // end has no argument and stays a token (it fails when its value is asked for).
    {
        std::vector<TEntry> out;
        out.reserve(work.size());
        for (size_t i = 0; i < work.size(); ++i) {
            TEPItem* t = work[i].Token;
            if (t && t->Kind == epkFunction && i + 1 < work.size()) {
                out.push_back({newStep(t, work[i + 1].Item, nullptr), nullptr});
                ++i;
            } else {
                out.push_back(work[i]);
            }
        }
        work.swap(out);
    }

    // Operator passes, each grouping from the left: "^", then "*" "/", then "+" "-".
    const auto inPass = [](int pass, uint8_t code) {
        switch (pass) {
        case 0:
            return code == epcPower;
        case 1:
            return code == epcMultiply || code == epcDivide;
        default:
            return code == epcAdd || code == epcSubtract;
        }
    };
    // Each pass scans the list once and folds matches into the last element of out, which is what
    // groups from the left: "2^3^2" is (2^3)^2 = 64 and "8/4/2" is 1. Operators of later passes
    // are copied through unchanged.
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<TEntry> out;
        out.reserve(work.size());
        for (size_t i = 0; i < work.size(); ++i) {
            TEPItem* t = work[i].Token;
            if (!(t && t->Kind == epkOperator && inPass(pass, t->Subtype))) {
                out.push_back(work[i]);
                continue;
            }
            if (i + 1 >= work.size())
                return false;
            TEPAbstractItem* right = work[i + 1].Item;
            ++i;
            // In "-2*3+4" the sign waits for the last pass, after 2*3 has become one step, so the
            // result is -6+4 = -2.
            if (out.empty()) {
                // A leading sign binds weaker than "^", "*" and "/": -2^2 is -(2^2).
                if (!isSign(t))
                    return false;
                out.push_back({newStep(t, right, nullptr), nullptr});
            } else {
                TEPAbstractItem* left = out.back().Item;
                out.back() = {newStep(t, left, right), nullptr};
            }
        }
        work.swap(out);
    }

    // Operands side by side ("2(3)", "(A)(B)") leave more than one element: not an equation.
    if (work.size() != 1)
        return false;
    // A set made of one token has produced no step yet, so this one carries its value; Evaluate
    // and references read a set's Value, not its token.
    if (work[0].Token)
        newStep(nullptr, work[0].Item, nullptr);
    return true;
}

// The last step is the root of the expression, so its value is the set's. Sets this one refers to
// must be evaluated first. EvaluateEquation runs the flattened program instead of calling this.
double TEPCalcSet::Evaluate()
{
    for (const auto& step : Steps)
        step->CalculateStep();
    Value = Steps.empty() ? 0 : Steps.back()->Value;
    return Value;
}

// ---------------------------------------------------------------------------------------------

TEquationParser::TEquationParser(TEPVariableResolver OnResolveVariable)
    : OnResolveVariable(std::move(OnResolveVariable)), FProgram(std::make_unique<TEPProgram>())
{
    RegisterEquationTexts();
    struct TBuiltIn {
        const char* Name;
        uint8_t Kind;
        uint8_t Subtype;
    };
    // The row count must equal EPBuiltInCount, because ClearSymbols keeps exactly that many
    // symbols at the head of the table when the parser is reset.
    static const TBuiltIn builtIns[EPBuiltInCount] = {
        {"PI", epkConstant, 1},
        {"^", epkOperator, epcPower},
        {"*", epkOperator, epcMultiply},
        {"/", epkOperator, epcDivide},
        {"+", epkOperator, epcAdd},
        {"-", epkOperator, epcSubtract},
        {"COS", epkFunction, epcCos},
        {"SIN", epkFunction, epcSin},
        {"LN", epkFunction, epcLn},
        {"EXP", epkFunction, epcExp},
        {"SUM", epkFunction, epcSum},
        {"AVG", epkFunction, epcAvg},
        {"SUMSQR", epkFunction, epcSumSqr},
        {"ENTCNT", epkFunction, epcEntCnt},
    };
    for (const TBuiltIn& b : builtIns)
        AddSymbol(std::make_unique<TEPItem>(b.Name, b.Kind, b.Subtype,
                                            b.Kind == epkConstant ? 3.141592653589793 : 0));
}

TEquationParser::~TEquationParser()
{
    // Steps and tokens point at symbols: the program and the sets go first.
    FProgram.reset();
    ClearCalcSets();
    ClearSymbols(true);
}

// Exact match against names that parsing has upper-cased: a variable typed as "x" is found as "X".
// Returns null for an unknown name; the table keeps ownership of the symbol.
TEPItem* TEquationParser::FindSymbol(const std::string& Name) const
{
    const auto it = FSymbolIndex.find(Name);
    return it == FSymbolIndex.end() ? nullptr : it->second;
}

// The name must not be in the table yet: emplace keeps an existing index entry, so a duplicate
// would be stored but never found. The returned pointer survives growth of the vector, since the
// symbols live on the heap.
TEPItem* TEquationParser::AddSymbol(std::unique_ptr<TEPItem> Symbol)
{
    TEPItem* item = Symbol.get();
    FSymbols.push_back(std::move(Symbol));
    FSymbolIndex.emplace(item->Name, item);
    return item;
}

// Removes from the back so that the built-ins, added first by the constructor, are the ones that
// stay. Pointers to the removed symbols become dangling, so the sets and the program have to be
// cleared beforehand.
void TEquationParser::ClearSymbols(bool All)
{
    const size_t keep = All ? 0 : std::min<size_t>(EPBuiltInCount, FSymbols.size());
    while (FSymbols.size() > keep) {
        // The index entry goes first, while the symbol that holds its key still exists.
        FSymbolIndex.erase(FSymbols.back()->Name);
        FSymbols.pop_back();
    }
}

// Drops all that came from the last parse but keeps the context, the callbacks and the last
// accepted equation text.
void TEquationParser::Reset()
{
    FSubExpressions.clear();
    // The program points into the sets and symbols.
    FProgram->Clear();
    FProgramReady = false;
    ClearCalcSets();
    ClearSymbols(false);
    FParsed = false;
    FEvaluated = false;
    FErrorText.clear();
    FResult = 0;
}

// EquationText changes only on success, so after an illegal text it still returns the previous
// legal one, although that equation's symbols and sets are gone.
void TEquationParser::SetEquation(const std::string& Text)
{
    FResult = 0;
    if (ParseEquation(Text)) {
        FEquationText = Text;
        FParsed = true;
        FEvaluated = false;
        FErrorText.clear();
    } else {
        FParsed = false;
        FEvaluated = false;
        FErrorText = std::string(SEquationError) + SIllegalEquationString + ".";
    }
}

// Normalises the text, splits it into FSubExpressions, compiles one calc set from each and links
// them. A false return leaves the parser as Reset left it, with no partial sets or symbols.
bool TEquationParser::ParseEquation(const std::string& Text)
{
    Reset();
    std::string s;
    s.reserve(Text.size());
    for (char c : Text) {
        // Blanks vanish even inside a name, so "A B" is the name "AB". Only the space counts as a
        // blank: a tab is refused by IsAllowedChar.
        if (c == ' ')
            continue;
        // Converted by hand for plain ASCII letters, independent of the locale.
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (!IsAllowedChar(c))
            return false;
        s += c;
    }
    if (s.empty())
        return false;

    // Innermost parentheses first: each ")" closes the nearest "(" before it. A group with text
    // of its own becomes a numbered sub-expression and is replaced by its reference "{#n}"; an
    // empty group, or one holding only references, is replaced by what it holds.
    std::string rest;
    rest.reserve(s.size());
    // Positions in rest, not in s, where each open group's content begins. In "2+3*X-SIN(PI/2)"
    // the "(" records 9; at ")" the text from there, "PI/2", is cut off and replaced, giving
    // "2+3*X-SIN{#0}".
    std::vector<size_t> opens;
    for (char c : s) {
        if (c == '(') {
            opens.push_back(rest.size());
        } else if (c == ')') {
            if (opens.empty()) {
                Reset();
                return false;
            }
            const size_t start = opens.back();
            opens.pop_back();
            std::string inner = rest.substr(start);
            rest.resize(start);
            // "((A))" stores only "A": the outer pair holds just "{#0}" and hands it on.
            if (!StripReferences(inner).empty()) {
                rest += "{#" + std::to_string(FSubExpressions.size()) + "}";
                FSubExpressions.push_back(std::move(inner));
            } else if (IsOperandRun(inner)) {
                Reset();
                return false;
            } else {
                rest += inner;
            }
        } else {
            rest += c;
        }
    }
    // A "(" was never closed.
    if (!opens.empty()) {
        Reset();
        return false;
    }
    // The outermost text goes last, so its set gives the result. For "(A+B)" what remains is just
    // "{#0}", nothing is added, and the group's own set is already the last one.
    if (!StripReferences(rest).empty()) {
        FSubExpressions.push_back(rest);
    } else if (IsOperandRun(rest)) {
        Reset();
        return false;
    }

    // Compiled in list order so that the set at index n belongs to the reference "{#n}".
    for (const std::string& sub : FSubExpressions) {
        if (!CompileSubExpression(sub)) {
            Reset();
            return false;
        }
    }
    if (!LinkReferences()) {
        Reset();
        return false;
    }
    // Symbols made by this parse start with context -1 and need the current one.
    SetContext(FContext);
    return true;
}

bool TEquationParser::CompileSubExpression(const std::string& Text)
{
    FCalcSets.push_back(std::make_unique<TEPCalcSet>(this, Text));
    TEPCalcSet* set = FCalcSets.back().get();
    // {#0}*2+X -> "{#0}" "*" "2" "+" "X": cut around each operator and before each "{".
    size_t start = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        // Text collected since the last cut becomes a token, then the operator itself does.
        // Nothing is cut after "}", so "(A)X" yields the single token "{#0}X", which
        // CompileCalcSet refuses.
        if (IsOperatorChar(c)) {
            if (i > start)
                set->AddToken(Text.substr(start, i - start));
            set->AddToken(std::string(1, c));
            start = i + 1;
        } else if (c == '{' && i > start) {
            set->AddToken(Text.substr(start, i - start));
            start = i;
        }
    }
    if (start < Text.size())
        set->AddToken(Text.substr(start));
    return set->CompileCalcSet();
}

// Runs after all sets exist, giving each reference the address of its target's Value and a copy of
// its text. The addresses hold until ClearCalcSets, because the sets are heap objects.
bool TEquationParser::LinkReferences()
{
    for (size_t k = 0; k < FCalcSets.size(); ++k) {
        for (TEPItem* t : FCalcSets[k]->Tokens) {
            if (t->Kind != epkOperand || t->Subtype != epoReference)
                continue;
            // A set can only refer to a group closed before it.
            if (t->SubExprIndex < 0 || size_t(t->SubExprIndex) >= k)
                return false;
            const TEPCalcSet* target = FCalcSets[size_t(t->SubExprIndex)].get();
            t->Ptr = &target->Value;
            t->ArgText = target->Text;
        }
    }
    return true;
}

void TEquationParser::SetContext(int32_t Value)
{
    FContext = Value;
    for (const auto& symbol : FSymbols)
        symbol->Context = Value;
}

// Asks the owner once for each name still unresolved. The resolver must not start a new parse on
// this parser, since that would change FSymbols during the loop.
void TEquationParser::ResolveVariables()
{
    if (!OnResolveVariable)
        return;
    for (const auto& symbol : FSymbols) {
        if (symbol->Kind != epkOperand || symbol->Subtype != epoUnresolved)
            continue;
        // Fresh for each name, so nothing from one answer carries over to the next.
        uint8_t kind = 0;
        double value = 0;
        const void* ptr = nullptr;
        uint8_t ptrType = 0;
        TEPValueGetter getter;
        OnResolveVariable(symbol->Name, FContext, kind, value, ptr, ptrType, getter);
        symbol->ApplyResolution(kind, ptr, value, ptrType, getter);
    }
    FProgramReady = false;
}

// Compiles the program if needed, runs it and takes the last set's value. ErrorText is not cleared
// on success, so it counts only while Evaluated is false. Exceptions other than the two caught
// here, such as one thrown by an owner's callback, pass to the caller with Evaluated left false.
double TEquationParser::EvaluateEquation()
{
    if (!FParsed) {
        FErrorText = std::string(SEquationError) + SIllegalExpression + ".";
        return 0;
    }
    FEvaluated = false;
    double value = 0;
    try {
        if (!FProgramReady) {
            FProgram->Compile(FCalcSets);
            // Set only after Compile has returned, so a compile that throws is tried again at the
            // next evaluation.
            FProgramReady = true;
        }
        FProgram->Run();
        // There are no sets for a text such as "()", which parses but leaves nothing to calculate;
        // its value is 0.
        if (!FCalcSets.empty())
            value = FCalcSets.back()->Value;
    } catch (const EEPParserError& e) {
        // These messages already begin with the "Equation error" prefix, whereas the arithmetic
        // ones below get it added.
        FErrorText = e.what();
        return 0;
    } catch (const EMathError& e) {
        FErrorText = std::string(SEquationError) + e.what();
        return 0;
    }
    FResult = value;
    FEvaluated = true;
    return value;
}
