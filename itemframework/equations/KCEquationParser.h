#pragma once

// Equations over item properties, evaluated for one item. A variable names a number property:
//
//   @AMT            AMT of the item itself
//   120:@AMT        AMT of the nearest owner of class code 120
//   5[2]@AMT        AMT of the second item of class code 5 below the item
//   120:5[1]@AMT    the same below that owner
//   SUM(5[1]@AMT)   AMT added over every item of class code 5 below the item (also AVG,
//                   SUMSQR, ENTCNT); inside an aggregate the index only has to be valid
//
// The character ahead of the tag is a sigil of any kind; tags compare case-sensitively, so only
// upper-case tags can be named (the parser upper-cases the text).

#include "itemframework/items/KCTypes.h"
#include "itemframework/items/KSingleton.h"

#include <cstdint>
#include <memory>
#include <string>

class TEquationParser;
class TKObservedItem;

// Aggregation modes of AggregateProperty.
enum : uint8_t { amNth = 0, amSum = 1, amSumSqr = 2, amAverage = 3, amCount = 4 };

class TKCEquationParser {
public:
    K_SINGLETON_GATE(TKCEquationParser)

    TKCEquationParser();
    virtual ~TKCEquationParser();
    TKCEquationParser(const TKCEquationParser&) = delete;
    TKCEquationParser& operator=(const TKCEquationParser&) = delete;

    // The value of Equation for Item; ErrorText empty on success. -1 when the evaluation did
    // not run (no item, no equation, a text that does not parse).
    double Evaluate(TKObservedItem* Item, const std::string& Equation, std::string& ErrorText);

    // Runs the calculator's lines ("[sigil]TAG = expression", "//" for a comment) over every
    // item in order: each line stores its value into the item's writable number or list-index
    // property. The lines are the strings of the calculator's first text property. The first
    // failing line of an item ends that item's lines; Error is the first failure of the run,
    // as FormatEquationError words it (empty when every line ran).
    void ApplyCalculatorLines(TKCItem* Calculator, const TKCItemList& Items, std::string& Error);
    // "Error evaluating" "Line" (Message).
    static std::string FormatEquationError(const std::string& Line, const std::string& Message);

    // [ClassCode ":"] [ChildClass "[" N "]"] Sigil Tag; false for a plain tag, a malformed
    // name, or numbers outside 16 bits.
    bool ParseVariable(const std::string& Name, int16_t& ClassCode, int16_t& ChildClass, int16_t& N,
                       std::string& Tag) const;
    // The value of a variable with an owner or a child class for the current item; the answer
    // is ParseVariable's, Failed says whether Value is usable.
    bool ResolveValue(uint8_t FuncCode, const std::string& Name, bool& Failed, double& Value);

    // The item of the current (or last) evaluation. Not owned: it is only used while an
    // evaluation runs.
    TKCItem* Item() const { return FItem; }
    TEquationParser& Parser() const { return *FParser; }

private:
    void ResolveVariable(const std::string& Name, int32_t Context, uint8_t& Kind, double& Value);
    double ExtendedFunction(uint8_t FuncCode, const std::string& ArgText, bool& Failed);

    TKCItem* FItem = nullptr;
    std::unique_ptr<TEquationParser> FParser;
    // Evaluations running now: one started from inside another (an item whose value is itself
    // an equation) gets a parser of its own.
    int32_t FDepth = 0;
};

// Mode over the Tag property of the items of class code ChildClass below Root (Root's children
// at every depth, and with ViaBridges the trees its bridges lead to); Count is the number of
// items counted. Mode amNth stops at the N-th item (counted from 1) and answers its value.
// Items of classes derived from that class and undefined values do not count.
double AggregateProperty(uint8_t Mode, bool AsDouble, TKCItem* Root, int16_t ChildClass, int16_t N,
                         const std::string& Tag, int32_t& Count, bool ViaBridges);

// Whether items of class code ClassCode can be held by ContainerClass: 1 as the class itself or
// below its child classes, 2 only through a bridge class, 0 not at all. Found is that class.
uint8_t FindContainedClass(TKCItemClass ContainerClass, int16_t ClassCode, TKCItemClass& Found,
                           bool ViaBridges, bool Recursive);

// Whether ContainerClass can hold items of TargetClass (Exact: of that very class, else also of
// a class derived from it): 1 as the class itself or through child classes, 2 only through a
// bridge class, 0 not at all. Visited lists the class codes already looked at (";120;5"); the
// search works on a copy.
uint8_t ClassCanContain(TKCItemClass ContainerClass, TKCItemClass TargetClass, bool Exact,
                        bool Recursive, bool ViaBridges, const std::string& Visited);

extern const char* const SKCItemClassError;    // "TKCItem class error"
extern const char* const SEmptyEquationString; // "Empty Equation String"
extern const char* const SErrorEvaluating;      // "Error evaluating"
extern const char* const SLeftSideNotSpecified; // "Equation left-hand side not specified"
extern const char* const SLeftSideUnresolved;   // "Unable to resolve left-hand side"
extern const char* const SLeftSideNotWritable;  // "Cannot assign to left-hand side"
