#pragma once

// Equation operands: small item trees that compute a number for an item. Each operand answers
// Evaluate (the number) and GetValueText (a readable text) for the item it is applied to, and
// reports its errors to the equation that collects them (or shows them when there is none):
//
//     auto* sum = static_cast<TKCEOperator*>(equation->AddChildOfClass(&TKCEOperator::ClassInfo));
//     sum->SetTargetClass(&TOrder::ClassInfo);      // add up this over the orders inside
//     auto* amount = static_cast<TKCEPPOperand*>(sum->AddChildOfClass(&TKCEPPOperand::ClassInfo));
//     amount->SetTargetClass(&TOrder::ClassInfo);
//     amount->SetTargetProperty("AMT");
//     equation->Evaluate(customer, nullptr);       // the customer's orders' total
//
// A field value or operator may hold criteria targets; the operand then applies only to the
// items that match them, through the private search of its equations root.

#include "databrowser/search/KCPresetRef.h"
#include "itemframework/items/KC.h"

#include <cstdint>
#include <string>
#include <vector>

class TKCEquation;
class TKCSearchCriteriaSpec;
class TKCSearchPreset;

// Operands that name the class of a property-tag property, so an editor can offer its tags.
inline constexpr TGUID IID_IKCPropTargetClass = {
    0x2A91A059, 0xB530, 0x4093, {0xAF, 0x8E, 0xFD, 0xFC, 0xD4, 0xDB, 0x38, 0x1F}};
class IKCPropTargetClass {
public:
    virtual ~IKCPropTargetClass() = default;
    // The class whose properties the tag property names; null for any other tag.
    virtual TKCItemClass GetPropTargetClass(const std::string& Tag) = 0;
    virtual bool HasPropTargetClass() { return true; }
};

// Shows a message to the user, or hands it to the collecting equation.
void ReportOperandError(TKCEquation* Errors, TKCItem* Operand, TKCItem* Item,
                        const std::string& Message);

class TKCECustomOperand : public TKC {
    KC_ITEM_CLASS(TKCECustomOperand)
    enum : int32_t {
        piStorePreset = TKC::PropEnd,
        piStorePresetID,
        piStorePresetName,
        piReadUndefinedAsZero,
        PropEnd
    };
    using TKC::TKC;

    // The number for Item: here read from GetValueText (0 for an empty text, 0 for the class's
    // undefined value when reading it as 0). A text that is no number gives 0 and a report.
    virtual double Evaluate(TKCItem* Item, TKCEquation* Errors);
    virtual void GetValueText(TKCItem* Item, TKCEquation* Errors, std::string& Text)
    {
        Text.clear();
    }

    TKCSearchPreset* GetStorePreset() { return StorePreset.Find(this); }
    void SetStorePreset(TKCSearchPreset* Preset);
    // The result as text in the preset that receives every result, if any.
    void StoreResult(double Value);
    bool GetReadUndefinedAsZero() const { return ReadUndefinedAsZero; }
    void SetReadUndefinedAsZero(bool Value);

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;
    TKCItem* GetObject(int32_t Index) override;
    void SetObject(int32_t Index, TKCItem* Item) override;
    void GetChoices(int32_t Index, TStringList& Strings) override;

protected:
    // Preset link properties: the link itself (Link), its code (Link + 1) and name (Link + 2).
    bool GetPresetNumber(int32_t Index, int32_t Link, TKCPresetRef& Ref, long double& Value);
    bool SetPresetNumber(int32_t Index, int32_t Link, TKCPresetRef& Ref, long double Value);
    void SetPresetLink(TKCPresetRef& Ref, TKCItem* Item);
    // An operand child at Index, null for any other child.
    TKCECustomOperand* OperandAt(int32_t Index) const;

    TKCPresetRef StorePreset;
    bool ReadUndefinedAsZero = true;
};

// A constant, or the value of a preset.
class TKCEOperand : public TKCECustomOperand {
    KC_ITEM_CLASS(TKCEOperand)
    enum : int32_t {
        piValue = TKCECustomOperand::PropEnd,
        piPreset,
        piPresetID,
        piPresetName,
        PropEnd
    };
    using TKCECustomOperand::TKCECustomOperand;

    // The value; a found preset's value first replaces it (without notification).
    void GetValueText(TKCItem* Item, TKCEquation* Errors, std::string& Text) override;
    virtual void SetValue(const std::string& Text);
    const std::string& GetValue() const { return Value; }
    TKCSearchPreset* GetPreset() { return Preset.Find(this); }
    void SetPreset(TKCSearchPreset* P);

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    TKCItem* GetObject(int32_t Index) override;
    void SetObject(int32_t Index, TKCItem* Item) override;
    void GetChoices(int32_t Index, TStringList& Strings) override;

private:
    std::string Value;
    TKCPresetRef Preset;
};

class TKCEPPOperandClassInfo : public TKCClassInfo {
public:
    using TKCClassInfo::TKCClassInfo;
    bool SupportsInterface(const TGUID& IID) const override;
};

// "Field Value": the value of a property of the target item, found from the item it is
// applied to by climbing to the nearest enclosing item of the target class.
class TKCEPPOperand : public TKCECustomOperand, public IKCPropTargetClass {
    KC_ITEM_CLASS_WITH_INFO(TKCEPPOperand, TKCEPPOperandClassInfo)
    enum : int32_t { piTargetClass = TKCECustomOperand::PropEnd, piTargetProperty, PropEnd };
    using TKCECustomOperand::TKCECustomOperand;

    // "Value Missing" without item, class or tag; empty when the criteria reject the item.
    void GetValueText(TKCItem* Item, TKCEquation* Errors, std::string& Text) override;
    // A number property is read as its number, not through its text.
    double Evaluate(TKCItem* Item, TKCEquation* Errors) override;
    TKCItemClass GetPropTargetClass(const std::string& Tag) override;
    // The equations root's private search, null outside a root.
    virtual TKCSearchCriteriaSpec* GetSearchSpec();
    // Finds the item the operand works on (Item itself, or the nearest enclosing item of the
    // target class) and applies the operand's criteria to it.
    virtual bool ResolveTarget(TKCItem*& Item);
    int32_t QueryInterface(const TGUID& IID, void** Obj) override;

    TKCItemClass GetTargetClass() const { return TargetClass; }
    // A changed class clears the property and passes to the criteria targets.
    void SetTargetClass(TKCItemClass Cls);
    const std::string& GetTargetProperty() const { return TargetProperty; }
    void SetTargetProperty(const std::string& Tag);

    TKCItemClass GetClassRef(int32_t Index) override;
    void SetClassRef(int32_t Index, TKCItemClass Value) override;
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    void GetChoices(int32_t Index, TStringList& Strings) override;
    // A new criteria target takes the operand's class.
    TKCItem* CreateChild(int16_t ClassCode, int32_t Position, bool NewCode) override;

    // True when Evaluate on an item of Cls reads no more than the item's own property: an
    // operand of this very class, on Cls, with a property, no criteria and nothing to store into.
    bool ReadsDirectly(TKCItemClass Cls) const;
    // The index of the target property in Item's class when it is a number, else -1.
    int32_t NumberIndex(TKCItem* Item);

protected:
    bool HasCriteriaTargets() const;
    // The index of the target property in Item's class; the last class asked for is kept.
    int32_t TargetIndex(TKCItem* Item);

private:
    TKCItemClass TargetClass = nullptr;
    std::string TargetProperty;
    TKCItemClass IndexClass = nullptr;
    int32_t IndexOfTag = -1;
    bool TagIsNumber = false;
};

// Operands whose target property is no input of theirs (an operator, a formula) hide it.
class TKCEHiddenPropertyClassInfo : public TKCEPPOperandClassInfo {
public:
    using TKCEPPOperandClassInfo::TKCEPPOperandClassInfo;
    TKCPropFlags GetPropFlags(int32_t Index) const override;
};

// "+", "-", "*" or "/" folded over the operand children, or, applied to an item that holds
// items of the target class, over those items.
class TKCEOperator : public TKCEPPOperand {
    KC_ITEM_CLASS_WITH_INFO(TKCEOperator, TKCEHiddenPropertyClassInfo)
    enum : int32_t {
        piOperatorType = TKCEPPOperand::PropEnd,
        piShowPlus,
        piWholeNumberOnly,
        PropEnd
    };
    enum : int32_t { otAdd, otSubtract, otMultiply, otDivide };
    using TKCEPPOperand::TKCEPPOperand;

    double Evaluate(TKCItem* Item, TKCEquation* Errors) override;
    void GetValueText(TKCItem* Item, TKCEquation* Errors, std::string& Text) override;
    int32_t GetImageIndex() const override;

    int32_t GetOperatorType() const { return OperatorType; }
    void SetOperatorType(int32_t Value);
    bool GetShowPlus() const { return ShowPlus; }
    void SetShowPlus(bool Value);
    bool GetWholeNumberOnly() const { return WholeNumberOnly; }
    void SetWholeNumberOnly(bool Value);

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    std::string GetText(int32_t Index) override;
    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;
    void GetChoices(int32_t Index, TStringList& Strings) override;

private:
    // Result op Value; dividing by 0 gives 0 and a report.
    double Apply(double Result, double Value, TKCItem* Item, TKCEquation* Errors);
    double Fold(TKCItem* Item, TKCEquation* Errors);

    struct TDirectRead {
        TKCEPPOperand* Op;
        int32_t Index; // the number property in the current class, -1 for the general path
    };
    // What the current item's class decides, kept while the items' class stays the same.
    struct TDirectClass {
        const TKCClassInfo* Class = nullptr;
        bool IsTarget = false;
        bool NullSupported = false;
        double NullValue = 0;
        // Whether Item is of the target class; a new class refreshes the reads' indexes.
        bool Update(TKCItem* Item, TKCItemClass Target, std::vector<TDirectRead>& Reads)
        {
            return &Item->ClassType() == Class ? IsTarget : Refresh(Item, Target, Reads);
        }
        bool Refresh(TKCItem* Item, TKCItemClass Target, std::vector<TDirectRead>& Reads);
    };
    // The operands in order when every one reads its items directly (see ReadsDirectly).
    bool DirectReads(TKCItemClass Target, std::vector<TDirectRead>& Reads);
    double FoldDirect(TKCItem* Item, const std::vector<TDirectRead>& Reads, const TDirectClass& Cls,
                      TKCEquation* Errors);

    int32_t OperatorType = otAdd;
    bool ShowPlus = false;
    bool WholeNumberOnly = false;
};
