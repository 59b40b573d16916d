/*
 * Evaluates equations, shows their errors and writes their results into items. ApplyTo finds the
 * target number property, runs Evaluate and writes the result only if nothing failed. Evaluate
 * passes the equation itself to its operand children, which report back through SetError, so the
 * state of the last run lives in the equation. The Busy flag, shared by Evaluate and GetValueText,
 * stops an equation that reaches itself again. The root holds the search its operands use for
 * criteria.
 */
#include "databrowser/equations/KCEquations.h"

#include "databrowser/equations/KCEFormulas.h"
#include "itemframework/items/KCException.h"
#include "platform/widgets/MessageDialogs.h"

namespace {

constexpr const char* SReentered =
    "The equation refers to itself, so it cannot be evaluated. The result has been set to 0";

constexpr const TKCClassInfo* EquationsChildren[] = {&TKCEquation::ClassInfo,
                                                     &TKCEquations::ClassInfo};
constexpr const TKCClassInfo* RootChildren[] = {&TKCEquations::ClassInfo};

// Runs while Flag is clear, and keeps it set meanwhile.
struct TBusy {
    bool& Flag;
    explicit TBusy(bool& F) : Flag(F) { Flag = true; }
    // Also runs when an exception leaves the scope, so the equation can be evaluated again
    // afterwards.
    ~TBusy() { Flag = false; }
};

} // namespace

constinit const TKCEPPOperandClassInfo TKCEquation::ClassInfo{
    "TKCEquation", &TKCEPPOperand::ClassInfo, KCFactoryOf<TKCEquation>(),
    TKCClassDef{.ClassCode = 132, .DisplayName = "Equation", .ImageIndex = 23}};
KC_DEFINE_ITEM_CLASS(TKCEquations, TKC,
                     {.ClassCode = 130,
                      .DisplayName = "Equations",
                      .ImageIndex = 22,
                      .ChildClasses = EquationsChildren});
KC_DEFINE_ITEM_CLASS(TKCEquationsRoot, TKCEquations,
                     {.ClassCode = 129,
                      .DisplayName = "Equations Root",
                      .ImageIndex = 22,
                      .Options = ioNoDelete | ioNoDrag | ioNoExport | ioNoCopy,
                      .ChildClasses = RootChildren});
constinit const TKCEEquationCriteriaTargetClassInfo TKCEEquationCriteriaTarget::ClassInfo{
    "TKCEEquationCriteriaTarget", &TKCSearchCriteriaTarget::ClassInfo,
    KCFactoryOf<TKCEEquationCriteriaTarget>(), TKCClassDef{.ClassCode = 148}};

TKCPropFlags TKCEEquationCriteriaTargetClassInfo::GetPropFlags(int32_t Index) const
{
    const TKCPropFlags Flags = TKCClassInfo::GetPropFlags(Index);
    return Index == TKCSearchCriteriaTarget::piTargetClass ? TKCPropFlags(Flags | pfReadOnly)
                                                           : Flags;
}

// TKCEquation

bool TKCEquation::AppliesTo(TKCItem* Item)
{
    // The default null item gives false, as does an equation without a class or property.
    return Item && GetTargetClass() && !GetTargetProperty().empty() &&
           Item->IsInstanceOf(GetTargetClass());
}

double TKCEquation::Evaluate(TKCItem* Item, TKCEquation* /*Errors*/)
{
    // The inner call only marks the failure. The outer run, still in its loop, then finds Failed
    // set, shows the one message and returns 0 too.
    if (Busy) {
        SetError(this, Item, SReentered);
        return 0;
    }
    TBusy Running(Busy);
    // Cleared only after the Busy test, so a nested call cannot wipe an error the outer run has
    // already collected.
    Failed = false;
    LastItem = Item;
    double Result = 0;
    for (int32_t I = 0; I < GetCount(); ++I)
        if (TKCECustomOperand* Op = OperandAt(I)) {
            // An operand that meets an item it cannot read fails the equation, as a bad
            // value does, instead of leaving it.
            try {
                Result = Op->Evaluate(Item, this);
            } catch (const TKCException& E) {
                SetError(Op, Item, E.what());
            }
        }
    if (Failed) {
        ShowMessage(ErrorText);
        return 0;
    }
    // Reached only on success: a failed run keeps the previous LastValue and stores nothing in the
    // preset.
    LastValue = Result;
    StoreResult(Result);
    return Result;
}

void TKCEquation::GetValueText(TKCItem* Item, TKCEquation* /*Errors*/, std::string& Text)
{
    Text.clear();
    if (Busy) {
        SetError(this, Item, SReentered);
        return;
    }
    TBusy Running(Busy);
    LastItem = Item;
    for (int32_t I = 0; I < GetCount(); ++I)
        if (TKCECustomOperand* Op = OperandAt(I)) {
            try {
                Op->GetValueText(Item, this, Text);
            } catch (const TKCException& E) {
                SetError(Op, Item, E.what());
                Text = ErrorText;
            }
            // The first operand child gives the text; later ones are not asked.
            break;
        }
    LastText = Text;
}

void TKCEquation::SetError(TKCItem* Operand, TKCItem* Item, const std::string& Message)
{
    Failed = true;
    // Each report replaces the one before. Item "Smith", message "Bad value" and operand "Sum"
    // give: "Smith" Bad value [Sum].
    ErrorText.clear();
    if (Item)
        ErrorText = "\"" + Item->GetName() + "\" ";
    ErrorText += Message;
    if (Operand)
        ErrorText += " [" + Operand->GetName() + "]";
}

bool TKCEquation::ApplyTo(TKCItem* Item)
{
    if (!Item || GetTargetProperty().empty())
        return false;
    // Looked up in the item's own class; a negative index means it lacks the property.
    const int32_t Index = IndexOfPropTag(&Item->ClassType(), GetTargetProperty());
    TKCPropSubType Sub = psNone;
    if (Index < 0 || (Item->GetPropType(Index, Sub) & ptTypeMask) != ptNumber)
        return false;
    const double Result = Evaluate(Item, this);
    // A result of 0 can be genuine, so Failed decides; otherwise a failure would overwrite the
    // property with 0.
    if (Failed)
        return false;
    Item->SetNumberValue(Index, Result);
    return true;
}

// TKCEquationsRoot

TKCEquationsRoot::TKCEquationsRoot(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKCEquations(Owner, UniqueCode, Name),
      SearchSpec(NewItem<TKCSearchCriteriaSpec>(nullptr, -1, "etempss"))
{
}

// The search spec was created with a null owner; the unique_ptr frees it here.
TKCEquationsRoot::~TKCEquationsRoot() = default;
