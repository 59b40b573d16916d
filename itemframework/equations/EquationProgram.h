#pragma once

// The steps of a parsed equation flattened into one list of operations whose operands are the
// addresses their values sit at: a literal's value, a variable's own double, the value of an
// earlier step or sub-expression. Evaluating walks the list once, allocates nothing and calls
// no virtual function for operands that are plain doubles.
//
//   (AMT*1.15 - 2^3)   ->  mul  s0 <- [AMT] [1.15]
//                          sub  s2 <- s0 [8]          (2^3 is folded while compiling)
//                          copy set0 <- s2
//
// Steps whose operands are all constant are computed once while compiling, unless they fail:
// a failing step stays in the list so that it fails at evaluation, in its place.

#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

class TEPAbstractItem;
class TEPCalc;
class TEPCalcSet;

// The arithmetic of the steps, shared by TEPCalc::CalculateStep and the program. Results the
// floating-point unit would refuse raise EMathError; underflow gives 0.
namespace EPArith {

[[noreturn]] void RaiseFault(double Value);

inline double Checked(double Value)
{
    if (!std::isfinite(Value)) [[unlikely]]
        RaiseFault(Value);
    return Value;
}

double Ln(double X);
// Left^Right as exp(Right * ln Left): the base must be positive.
double Power(double Left, double Right);
double Divide(double Left, double Right);

} // namespace EPArith

class TEPProgram {
public:
    // Compiles the steps of every set, in set order. Call again whenever the steps or the
    // operands' kinds change (a new parse, a resolution).
    void Compile(const std::vector<std::unique_ptr<TEPCalcSet>>& Sets);
    void Clear();
    // Runs every operation; raises what the steps raise.
    void Run() const;
    size_t Size() const { return FOps.size(); }

private:
    struct TOp {
        uint8_t Code;
        double* Dest;
        const double* Left;
        const double* Right;
        TEPAbstractItem* Source; // the operand a load reads
        TEPCalc* Step;           // the step a fallback runs
    };

    const double* Operand(TEPAbstractItem* Item, bool& Constant);
    static void Execute(const TOp& Op);

    std::vector<TOp> FOps;
    // Values of operands that need a call to be read, one slot per use; never reallocated
    // while the operations point into it.
    std::unique_ptr<double[]> FScratch;
    size_t FScratchUsed = 0;
    size_t FScratchSize = 0;
    // Steps and sets whose value was computed while compiling.
    std::unordered_set<const void*> FConstants;
};
