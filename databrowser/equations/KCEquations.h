#pragma once

// Equations: the top of an operand tree. An equation applies to the items of its target class,
// stores its result into their target property (the property editor's "Apply Equations"), and
// collects the errors its operands report so that one message tells the last of them. Equations
// live in folders under an equations root, whose private search the operands use
// to apply their criteria.

#include "databrowser/equations/KCEOperands.h"
#include "databrowser/search/KCSearchCriteria.h"

#include <memory>

class TKCEquation : public TKCEPPOperand {
    KC_ITEM_CLASS_WITH_INFO(TKCEquation, TKCEPPOperandClassInfo)
    using TKCEPPOperand::TKCEPPOperand;

    bool AppliesTo(TKCItem* Item = nullptr) override;
    // Its own collector: Errors is not used. The last child's value; 0 and one message box
    // with the last error when any operand reported one.
    double Evaluate(TKCItem* Item, TKCEquation* Errors) override;
    void GetValueText(TKCItem* Item, TKCEquation* Errors, std::string& Text) override;
    // Called by operands: marks the evaluation failed and keeps this message.
    void SetError(TKCItem* Operand, TKCItem* Item, const std::string& Message);

    TKCItem* GetLastItem() const { return LastItem; }
    const std::string& GetLastText() const { return LastText; }
    double GetLastValue() const { return LastValue; }
    bool GetFailed() const { return Failed; }
    const std::string& GetErrorText() const { return ErrorText; }

    // Stores the result into Item's target property when it is a number property; false when
    // the evaluation failed or the item has no such property.
    bool ApplyTo(TKCItem* Item);

private:
    TKCItem* LastItem = nullptr;
    std::string LastText;
    double LastValue = 0;
    bool Failed = false;
    std::string ErrorText;
    // An equation reached again through equation values while it runs would never end.
    bool Busy = false;
};

class TKCEquations : public TKC {
    KC_ITEM_CLASS(TKCEquations)
    using TKC::TKC;
    // Folders show in the editor's menu as submenus; empty ones are left out there.
    bool AppliesTo(TKCItem* Item = nullptr) override { return true; }
};

class TKCEquationsRoot : public TKCEquations {
    KC_ITEM_CLASS(TKCEquationsRoot)
    TKCEquationsRoot(TKC* Owner, int32_t UniqueCode, const std::string& Name);
    ~TKCEquationsRoot() override;
    virtual TKCSearchCriteriaSpec* GetSearchSpec() const { return SearchSpec.get(); }

private:
    std::unique_ptr<TKCSearchCriteriaSpec> SearchSpec;
};

class TKCEEquationCriteriaTargetClassInfo : public TKCClassInfo {
public:
    using TKCClassInfo::TKCClassInfo;
    // The owning operand sets the class.
    TKCPropFlags GetPropFlags(int32_t Index) const override;
};

class TKCEEquationCriteriaTarget : public TKCSearchCriteriaTarget {
    KC_ITEM_CLASS_WITH_INFO(TKCEEquationCriteriaTarget, TKCEEquationCriteriaTargetClassInfo)
    using TKCSearchCriteriaTarget::TKCSearchCriteriaTarget;
};
