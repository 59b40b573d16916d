/*
 * Turns the steps of parsed equation sets into a flat list of operations and runs that list.
 * Compile walks the sets in order and asks Operand for the address each operand is read from.
 * Execute carries out one operation, both when Compile folds constants and when Run walks the
 * list. The operations hold bare addresses into steps, sets, symbols and the scratch array, so all
 * of these must stay in place while the list is in use.
 */
#include "itemframework/equations/EquationProgram.h"

#include "itemframework/equations/EquationParser.h"

#include <cstdint>

namespace EPArith {

// NaN raises SInvalidOp and either infinity SOverflow. Call it only with a value that failed
// isfinite, as Checked does; a finite one would be reported as an overflow.
void RaiseFault(double Value)
{
    throw EMathError(std::isnan(Value) ? SInvalidOp : SOverflow);
}

double Ln(double X)
{
    if (X == 0)
        throw EMathError(SZeroDivide);
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused along with negative numbers.
    if (!(X > 0))
        throw EMathError(SInvalidOp);
    return std::log(X);
}

double Power(double Left, double Right)
{
    // Called for its checks alone: a zero base raises SZeroDivide, a negative or NaN one
    // SInvalidOp. (-2)^2 therefore fails here, although pow would answer 4.
    Ln(Left);
    // exp(Right * ln Left) is not a number here, where pow would answer one.
    if (std::isnan(Right) || (Right == 0 && std::isinf(Left)) ||
        (Left == 1 && std::isinf(Right)))
        throw EMathError(SInvalidOp);
    return Checked(std::pow(Left, Right));
}

double Divide(double Left, double Right)
{
    // Tested before dividing, because Checked would report the infinity of 5/0 as an overflow. 5/0
    // raises SZeroDivide, while 0/0 and NaN/0 raise SInvalidOp.
    if (Right == 0)
        throw EMathError(Left == 0 || std::isnan(Left) ? SInvalidOp : SZeroDivide);
    return Checked(Left / Right);
}

} // namespace EPArith

namespace {

enum : uint8_t {
    opLoad,     // Dest := Source's value, asked of the symbol
    opStep,     // the step computes itself (aggregates, codes the program does not know)
    opCopy,     // Dest := Left, unchecked: a lone operand passes through as it is
    opPlus,     // a leading "+"
    opNegate,   // a leading "-"
    opAdd,
    opSubtract,
    opMultiply,
    opDivide,
    opPower,
    opCos,
    opSin,
    opLn,
    opExp
};

// The program's code for a step, or opStep when the step must run itself.
uint8_t ProgramCode(const TEPCalc& Step)
{
    const TEPItem* op = Step.Operator;
    if (op->Kind == epkFunction) {
        switch (op->Subtype) {
        case epcCos:
            return opCos;
        case epcSin:
            return opSin;
        case epcLn:
            return opLn;
        case epcExp:
            return opExp;
        default:
            return opStep;
        }
    }
    // The switch on binary operators below ends in a default that answers opSubtract, so a new
    // code inside this range would be compiled as a subtraction unless it gets its own case.
    if (op->Kind != epkOperator || op->Subtype < epcPower || op->Subtype > epcSubtract)
        return opStep;
    if (!Step.Right)
        return op->Subtype == epcSubtract ? opNegate : opPlus;
    switch (op->Subtype) {
    case epcPower:
        return opPower;
    case epcMultiply:
        return opMultiply;
    case epcDivide:
        return opDivide;
    case epcAdd:
        return opAdd;
    default:
        return opSubtract;
    }
}

} // namespace

void TEPProgram::Clear()
{
    FOps.clear();
    FScratch.reset();
    FScratchUsed = 0;
    FScratchSize = 0;
    FConstants.clear();
}

// Answers the address the operand's value will be read from and sets Constant when that value is
// already final. An operand without a readable address gets a scratch slot and a load pushed to
// FOps, so the caller must push its own operation after this call.
const double* TEPProgram::Operand(TEPAbstractItem* Item, bool& Constant)
{
    Constant = false;
    if (auto* step = dynamic_cast<TEPCalc*>(Item)) {
        Constant = FConstants.count(&step->Value) != 0;
        return &step->Value;
    }
    if (auto* t = dynamic_cast<TEPItem*>(Item)) {
        if (t->Kind == epkConstant) {
            Constant = true;
            return &t->Value;
        }
        if (t->Kind == epkOperand) {
            switch (t->Subtype) {
            // A variable resolved to a constant is folded with the value it holds now; a new value
            // needs another Compile.
            case epoConstant:
            case epoLiteral:
                Constant = true;
                return &t->Value;
            case epoPointer:
                // A double the owner keeps is read where it is; other widths are converted
                // by a load.
                if (t->Ptr && (t->PtrType == epptDouble || t->PtrType == epptReal) &&
                    reinterpret_cast<uintptr_t>(t->Ptr) % alignof(double) == 0)
                    return static_cast<const double*>(t->Ptr);
                break;
            // Ptr is compared with the addresses recorded in FConstants, so a reference to the
            // value of a set folded earlier is itself constant.
            case epoReference:
                if (t->Ptr) {
                    const auto* value = static_cast<const double*>(t->Ptr);
                    Constant = FConstants.count(value) != 0;
                    return value;
                }
                break;
            default:
                break;
            }
        }
    }
    // Everything else is asked of the symbol at evaluation, which also raises its errors.
    double* slot = &FScratch[FScratchUsed++];
    FOps.push_back({opLoad, slot, nullptr, nullptr, Item, nullptr});
    return slot;
}

void TEPProgram::Compile(const std::vector<std::unique_ptr<TEPCalcSet>>& Sets)
{
    Clear();
    size_t steps = 0;
    for (const auto& set : Sets)
        steps += set->Steps.size();
    // At most two loads per step.
    FScratchSize = 2 * steps;
    FScratch = std::make_unique<double[]>(FScratchSize ? FScratchSize : 1);
    // Only a first guess, as loads are not counted. The list may grow past it, because nothing
    // keeps the address of a TOp.
    FOps.reserve(steps + Sets.size());

    for (const auto& set : Sets) {
        for (const auto& owned : set->Steps) {
            TEPCalc* step = owned.get();
            if (!step->Operator) {
                bool constant = false;
                const double* value = Operand(step->Left, constant);
                if (constant) {
                    step->Value = *value;
                    FConstants.insert(&step->Value);
                } else if (!FOps.empty() && FOps.back().Code == opLoad && FOps.back().Dest == value) {
                    // The last operation is the load that delivers this operand, so it is pointed
                    // at the step's own value and no copy is needed.
                    FOps.back().Dest = &step->Value;
                } else {
                    FOps.push_back({opCopy, &step->Value, value, nullptr, nullptr, nullptr});
                }
                continue;
            }
            const uint8_t code = ProgramCode(*step);
            if (code == opStep) {
                // Such a step is not folded and its value does not enter FConstants, so the steps
                // that read it are not folded either.
                FOps.push_back({opStep, &step->Value, nullptr, nullptr, nullptr, step});
                continue;
            }
            bool leftConstant = false;
            // Starts true so that a step without a right operand is folded on its left one alone.
            bool rightConstant = true;
            TOp op{code, &step->Value, Operand(step->Left, leftConstant), nullptr, nullptr, nullptr};
            if (step->Right && code != opPlus && code != opNegate)
                op.Right = Operand(step->Right, rightConstant);
            if (leftConstant && rightConstant) {
                // For 2^3 this puts 8 in step->Value, and later steps see a constant. For 1/0
                // Divide raises, the address stays out of FConstants, and the operation is pushed
                // below, behind any loads of its operands.
                try {
                    Execute(op);
                    FConstants.insert(&step->Value);
                    continue;
                } catch (const EMathError&) {
                    // Left in place, to fail where the step stands.
                }
            }
            FOps.push_back(op);
        }
        if (set->Steps.empty()) {
            set->Value = 0;
            FConstants.insert(&set->Value);
            continue;
        }
        TEPCalc* last = set->Steps.back().get();
        if (FConstants.count(&last->Value)) {
            set->Value = last->Value;
            FConstants.insert(&set->Value);
        } else if (!FOps.empty() && FOps.back().Dest == &last->Value &&
                   FOps.back().Code != opStep) {
            // Nothing inside the set reads its last step: the step writes the set's value.
            FOps.back().Dest = &set->Value;
        } else {
            // A step that computes itself writes its own Value, and Execute ignores Dest for it,
            // so the result has to be copied to the set.
            FOps.push_back({opCopy, &set->Value, &last->Value, nullptr, nullptr, nullptr});
        }
    }
}

void TEPProgram::Execute(const TOp& Op)
{
    using namespace EPArith;
    switch (Op.Code) {
    case opLoad:
        *Op.Dest = Op.Source->GetValue();
        break;
    case opStep:
        Op.Step->CalculateStep();
        break;
    case opCopy:
        *Op.Dest = *Op.Left;
        break;
    case opPlus:
        *Op.Dest = Checked(*Op.Left);
        break;
    case opNegate:
        *Op.Dest = Checked(-*Op.Left);
        break;
    case opAdd:
        *Op.Dest = Checked(*Op.Left + *Op.Right);
        break;
    case opSubtract:
        *Op.Dest = Checked(*Op.Left - *Op.Right);
        break;
    case opMultiply:
        *Op.Dest = Checked(*Op.Left * *Op.Right);
        break;
    case opDivide:
        *Op.Dest = Divide(*Op.Left, *Op.Right);
        break;
    case opPower:
        *Op.Dest = Power(*Op.Left, *Op.Right);
        break;
    case opCos:
        *Op.Dest = Checked(std::cos(*Op.Left));
        break;
    case opSin:
        *Op.Dest = Checked(std::sin(*Op.Left));
        break;
    case opLn:
        *Op.Dest = Checked(Ln(*Op.Left));
        break;
    // Stands for opExp; a new code without its own case would be computed as an exponential.
    default:
        *Op.Dest = Checked(std::exp(*Op.Left));
        break;
    }
}

void TEPProgram::Run() const
{
    // The order matters, since an operation reads what earlier ones wrote. An exception ends the
    // walk and leaves the later destinations with their old values.
    for (const TOp& op : FOps)
        Execute(op);
}
