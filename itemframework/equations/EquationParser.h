#pragma once

// Arithmetic expressions over named variables, compiled into numbered sub-expressions and
// evaluated to a double. The parser knows nothing of what its names stand for: the owner
// resolves them through callbacks.
//
//   2 + 3*X - SIN(PI/2)    ->  sub-expressions "PI/2", "2+3*X-SIN{#0}"
//
// Every operator takes two operands (a leading "+" or "-" takes one); every function takes one
// parenthesised argument; there is no argument separator.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

class TEquationParser;
class TEPCalcSet;
class TEPProgram;

// A fault of the evaluation the parser names itself (an unknown variable, a missing resolver).
class EEPParserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A floating-point fault of the evaluation: a zero divisor, a logarithm of zero or of a negative
// number, an overflow, an invalid operation. Raised by the steps and caught by EvaluateEquation.
class EMathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Symbol kinds.
enum : uint8_t { epkConstant = 1, epkOperand = 2, epkOperator = 3, epkFunction = 4 };

// Operand subtypes: how an operand gets its value. Any other value is an unresolved name.
enum : uint8_t {
    epoUnresolved = 2,
    epoConstant = 3,
    epoLiteral = 4,
    epoPointer = 5,
    epoGetter = 6,
    epoReference = 7
};

// Operator and function codes (the subtype of operators and functions).
enum : uint8_t {
    epcPower = 8,
    epcMultiply = 9,
    epcDivide = 10,
    epcAdd = 11,
    epcSubtract = 12,
    epcCos = 13,
    epcSin = 14,
    epcLn = 15,
    epcExp = 16,
    epcSum = 17,
    epcAvg = 18,
    epcSumSqr = 19,
    epcEntCnt = 20
};

// How a typed-pointer operand reads its value.
enum : uint8_t {
    epptInt8 = 1,
    epptInt16 = 2,
    epptInt32 = 3,
    epptUInt8 = 4,
    epptUInt16 = 5,
    epptInteger = 6, // signed 32-bit as well
    epptUInt32 = 7,
    epptSingle = 8,
    epptDouble = 9,
    epptExtended = 10,
    epptInt64 = 11,
    epptCurrency = 12, // signed 64-bit of value times 10000
    epptReal = 13      // 64-bit real as well
};

// The number of built-in symbols at the head of the symbol table.
constexpr int EPBuiltInCount = 14;

using TEPValueGetter =
    std::function<double(const std::string& Name, int32_t Context, bool& Failed)>;
// Answers Kind 3 (constant Value), 5 (Ptr read by PtrType) or 6 (Getter); 0 leaves the name
// unresolved.
using TEPVariableResolver =
    std::function<void(const std::string& Name, int32_t Context, uint8_t& Kind, double& Value,
                       const void*& Ptr, uint8_t& PtrType, TEPValueGetter& Getter)>;
// FuncCode is one of SUM, AVG, SUMSQR, ENTCNT; ArgText the argument's text, upper-cased and
// without blanks.
using TEPExtFunctionResolver =
    std::function<double(uint8_t FuncCode, const std::string& ArgText, bool& Failed)>;

// Anything that has a value: a symbol or an evaluation step.
class TEPAbstractItem {
public:
    virtual ~TEPAbstractItem() = default;
    virtual void SetValue(double Value) = 0;
    virtual double GetValue() = 0;

    int32_t Context = -1;
};

// One symbol of the parser's symbol table. A name used several times is one symbol.
class TEPItem : public TEPAbstractItem {
public:
    TEPItem(const std::string& Name, uint8_t Kind, uint8_t Subtype = 0, double Value = 0);
    void ApplyResolution(uint8_t Kind, const void* Ptr, double Value, uint8_t PtrType,
                         const TEPValueGetter& Getter);
    void SetValue(double Value) override { this->Value = Value; }
    double GetValue() override;

    std::string Name;
    uint8_t Kind = 0;
    uint8_t Subtype = 0;
    double Value = 0;
    int32_t SubExprIndex = -1;
    uint8_t PtrType = 0;
    const void* Ptr = nullptr;
    TEPValueGetter Getter;
    std::string ArgText;
};

// One evaluation step: an operator over one or two operands, a function of one, or a
// pass-through of a lone operand.
class TEPCalc : public TEPAbstractItem {
public:
    TEPCalc(TEPCalcSet* CalcSet, TEPItem* Operator, TEPAbstractItem* Left, TEPAbstractItem* Right);
    void CalculateStep();
    void SetValue(double Value) override { this->Value = Value; }
    double GetValue() override { return Value; }

    TEPCalcSet* CalcSet;
    TEPItem* Operator;
    TEPAbstractItem* Left;
    TEPAbstractItem* Right;
    double Value = 0;
};

// One sub-expression: its tokens (symbols of the parser's table) and its steps.
class TEPCalcSet {
public:
    TEPCalcSet(TEquationParser* Parser, const std::string& Text);
    TEPItem* AddToken(const std::string& Name);
    bool CompileCalcSet();
    double Evaluate();
    void ClearSteps() { Steps.clear(); }
    int32_t GetTokenCount() const { return int32_t(Tokens.size()); }
    TEPItem* GetToken(int32_t Index) const { return Tokens.at(size_t(Index)); }

    TEquationParser* Parser;
    std::vector<TEPItem*> Tokens;
    std::vector<std::unique_ptr<TEPCalc>> Steps;
    std::string Text;
    double Value = 0;
};

class TEquationParser {
public:
    explicit TEquationParser(TEPVariableResolver OnResolveVariable = {});
    ~TEquationParser();
    TEquationParser(const TEquationParser&) = delete;
    TEquationParser& operator=(const TEquationParser&) = delete;

    // Parses Text; an illegal text only leaves Parsed false and ErrorText set.
    void SetEquation(const std::string& Text);
    void ResolveVariables();
    // The value, also kept in Result; when Evaluated is false the answer is 0 and ErrorText
    // says why (Result keeps its earlier value). Runs the compiled program: symbols changed
    // other than through SetEquation and ResolveVariables are not seen.
    double EvaluateEquation();
    void SetContext(int32_t Value);

    const std::string& EquationText() const { return FEquationText; }
    bool Parsed() const { return FParsed; }
    bool Evaluated() const { return FEvaluated; }
    const std::string& ErrorText() const { return FErrorText; }
    double Result() const { return FResult; }
    int32_t Context() const { return FContext; }
    const std::vector<std::string>& SubExpressions() const { return FSubExpressions; }
    int32_t GetSymbolCount() const { return int32_t(FSymbols.size()); }
    TEPItem* GetSymbol(int32_t Index) const { return FSymbols.at(size_t(Index)).get(); }
    int32_t GetCalcSetCount() const { return int32_t(FCalcSets.size()); }
    TEPCalcSet* GetCalcSet(int32_t Index) const { return FCalcSets.at(size_t(Index)).get(); }
    TEPItem* FindSymbol(const std::string& Name) const;

    TEPVariableResolver OnResolveVariable;
    TEPExtFunctionResolver OnExtFunction;

private:
    friend class TEPCalcSet;

    void Reset();
    bool ParseEquation(const std::string& Text);
    bool CompileSubExpression(const std::string& Text);
    bool LinkReferences();
    TEPItem* AddSymbol(std::unique_ptr<TEPItem> Symbol);
    void ClearSymbols(bool All);
    void ClearCalcSets() { FCalcSets.clear(); }

    std::string FEquationText;
    bool FParsed = false;
    bool FEvaluated = false;
    std::string FErrorText;
    std::vector<std::string> FSubExpressions;
    std::vector<std::unique_ptr<TEPItem>> FSymbols;
    std::unordered_map<std::string, TEPItem*> FSymbolIndex;
    std::vector<std::unique_ptr<TEPCalcSet>> FCalcSets;
    int32_t FContext = -1;
    double FResult = 0;
    // The steps flattened for evaluation; compiled at the first evaluation after a parse or a
    // resolution, since resolving changes how operands are read.
    std::unique_ptr<TEPProgram> FProgram;
    bool FProgramReady = false;
};

// S without every group that runs from a "{" to the next "}".
std::string StripReferences(const std::string& S);

// The parser's texts.
extern const char* const SEquationError;             // "Equation error : "
extern const char* const SIllegalEquationString;     // "Illegal equation string"
extern const char* const SIllegalExpression;         // "Illegal expression"
extern const char* const SUnknownVariableType;       // "Unknown variable type"
extern const char* const SNilVariablePointer;        // "Nil variable pointer"
extern const char* const SUnknownVarPointerType;     // "Unknown variable pointer type"
extern const char* const SVarResolverNotAssigned;    // "Variable resolving function not assigned"
extern const char* const SUnknownVariableValue;      // "Unknown variable value"
extern const char* const SUnknownVarReferenceType;   // "Unknown variable reference type"
extern const char* const SUnknownFunction;           // "Unknown function"
extern const char* const SUnknownOperator;           // "Unknown operator"
extern const char* const SUnableResolveExtFunction;  // "Unable to resolve extended function"
extern const char* const SErrorParsingExpression;    // "Error parsing expression"
extern const char* const SErrorEvaluatingExpression; // "Error evaluating expression"
// The floating-point faults.
extern const char* const SZeroDivide; // "Floating point division by zero"
extern const char* const SInvalidOp;  // "Invalid floating point operation"
extern const char* const SOverflow;   // "Floating point overflow"
