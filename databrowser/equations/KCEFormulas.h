#pragma once

// Four further operands: a formula text over the operand's children by name, a select that
// picks one child by a key, a lookup in a table child, and the value of another equation.

#include "databrowser/equations/KCEOperands.h"
#include "itemframework/equations/EquationParser.h"

#include <memory>

class TKCEquation;
class TKCTable;

inline constexpr TGUID IID_IKCExpressionProperty = {
    0x6C51D7C0, 0xE160, 0x11D4, {0x9E, 0x87, 0x00, 0x80, 0xC8, 0xFD, 0x9A, 0x41}};

class TKCEFormulaClassInfo : public TKCEHiddenPropertyClassInfo {
public:
    using TKCEHiddenPropertyClassInfo::TKCEHiddenPropertyClassInfo;
    bool SupportsInterface(const TGUID& IID) const override;
};

// An arithmetic expression whose variables are the formula's children, found by name:
// "A*2+B" with children named a and B.
class TKCEFormula : public TKCEPPOperand {
    KC_ITEM_CLASS_WITH_INFO(TKCEFormula, TKCEFormulaClassInfo)
    enum : int32_t { piFormula = TKCEPPOperand::PropEnd, PropEnd };
    TKCEFormula(TKC* Owner, int32_t UniqueCode, const std::string& Name);
    ~TKCEFormula() override;

    // 0 without item, text or target; a text that does not parse is reported. An evaluation
    // error of the parser is reported too, so an equation never stores a silent 0.
    double Evaluate(TKCItem* Item, TKCEquation* Errors) override;
    // The result with two decimals, or why there is none.
    void GetValueText(TKCItem* Item, TKCEquation* Errors, std::string& Text) override;
    // The parser's variable resolver: the child of that name (any case) evaluated on the
    // current item; 0 when no child has the name.
    virtual void ResolveVariable(const std::string& Name, int32_t Context, uint8_t& Kind,
                                 double& Value, const void*& Ptr, uint8_t& PtrType,
                                 TEPValueGetter& Getter);
    bool PropSupportsInterface(int32_t Index, const TGUID& IID) override;

    const std::string& GetFormula() const { return Formula; }
    void SetFormula(const std::string& Text);
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;

private:
    enum class TRun { NoTarget, NotParsed, EvaluationFailed, Done };
    // Steps 2 to 4 of an evaluation: parse, resolve the variables, evaluate.
    TRun Run(TKCItem* Item, TKCEquation* Errors, double& Result);

    std::string Formula;
    std::unique_ptr<TEquationParser> Parser;
    TKCItem* CurrentItem = nullptr;
    TKCEquation* CurrentErrors = nullptr;
};

// Chooses one child by a key: by its exact name, or (ranged) by the numeric range its name
// and the next child's name bound.
class TKCESelect : public TKCEPPOperand {
    KC_ITEM_CLASS_WITH_INFO(TKCESelect, TKCEPPOperandClassInfo)
    enum : int32_t {
        piPreset = TKCEPPOperand::PropEnd,
        piPresetID,
        piPresetName,
        piRanged,
        piDefaultToLastChild,
        PropEnd
    };
    using TKCEPPOperand::TKCEPPOperand;

    // The chosen child's value, read back from the text as every operand's.
    double Evaluate(TKCItem* Item, TKCEquation* Errors) override
    {
        return TKCECustomOperand::Evaluate(Item, Errors);
    }
    void GetValueText(TKCItem* Item, TKCEquation* Errors, std::string& Text) override;

    TKCSearchPreset* GetPreset() { return Preset.Find(this); }
    void SetPreset(TKCSearchPreset* P);
    bool GetRanged() const { return Ranged; }
    void SetRanged(bool Value);
    bool GetDefaultToLastChild() const { return DefaultToLastChild; }
    void SetDefaultToLastChild(bool Value);

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;
    TKCItem* GetObject(int32_t Index) override;
    void SetObject(int32_t Index, TKCItem* Item) override;
    void GetChoices(int32_t Index, TStringList& Strings) override;

private:
    TKCPresetRef Preset;
    bool Ranged = false;
    bool DefaultToLastChild = true;
};

class TKCELookupClassInfo : public TKCClassInfo {
public:
    using TKCClassInfo::TKCClassInfo;
    bool SupportsInterface(const TGUID& IID) const override;
};

// A cell of its table child, by a row key and a column key taken from the item's properties
// or from presets.
class TKCELookup : public TKCECustomOperand, public IKCPropTargetClass {
    KC_ITEM_CLASS_WITH_INFO(TKCELookup, TKCELookupClassInfo)
    enum : int32_t {
        piColumnTargetClass = TKCECustomOperand::PropEnd,
        piColumnTargetProperty,
        piColumnLookupPreset,
        piRowTargetClass,
        piRowTargetProperty,
        piRowLookupPreset,
        piRanged,
        PropEnd
    };
    using TKCECustomOperand::TKCECustomOperand;

    void GetValueText(TKCItem* Item, TKCEquation* Errors, std::string& Text) override;
    TKCItemClass GetPropTargetClass(const std::string& Tag) override;
    int32_t QueryInterface(const TGUID& IID, void** Obj) override;
    TKCTable* GetTable() const;

    void SetColumnTargetClass(TKCItemClass Cls);
    void SetColumnTargetProperty(const std::string& Tag);
    void SetColumnLookupPreset(TKCSearchPreset* P);
    void SetRowTargetClass(TKCItemClass Cls);
    void SetRowTargetProperty(const std::string& Tag);
    void SetRowLookupPreset(TKCSearchPreset* P);
    void SetRanged(bool Value);
    bool GetRanged() const { return Ranged; }

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;
    TKCItemClass GetClassRef(int32_t Index) override;
    void SetClassRef(int32_t Index, TKCItemClass Value) override;
    TKCItem* GetObject(int32_t Index) override;
    void SetObject(int32_t Index, TKCItem* Item) override;
    void GetChoices(int32_t Index, TStringList& Strings) override;
    // The table, and only while there is none.
    TKCItem* CreateChild(int16_t ClassCode, int32_t Position, bool NewCode) override;

private:
    struct TSide {
        TKCItemClass Class = nullptr;
        std::string Property;
        TKCPresetRef Preset;
    };
    // The key of one side: the preset's value when found (FromPreset), else the item's tagged
    // property.
    bool Key(TSide& Side, TKCItem* Item, std::string& Key, bool& FromPreset);
    std::string PropertyText(const TSide& Side);
    void SetSideClass(TSide& Side, TKCItemClass Cls);
    void SetSideProperty(TSide& Side, const std::string& Tag);

    TSide Column, Row;
    bool Ranged = false;
};

// The value of another equation, by its unique code: recalculated, or the equation's last
// result for the same item.
class TKCEEquationValue : public TKCECustomOperand {
    KC_ITEM_CLASS(TKCEEquationValue)
    enum : int32_t {
        piEquation = TKCECustomOperand::PropEnd,
        piRecalculate,
        piEquationID,
        piEquationName,
        PropEnd
    };
    using TKCECustomOperand::TKCECustomOperand;

    double Evaluate(TKCItem* Item, TKCEquation* Errors) override;
    void GetValueText(TKCItem* Item, TKCEquation* Errors, std::string& Text) override;
    // Found under the nearest equations root (else the item's root); its name is refreshed,
    // and the code forgotten once it is gone.
    TKCEquation* GetEquation();
    void SetEquation(TKCEquation* Equation);
    bool GetRecalculate() const { return Recalculate; }
    void SetRecalculate(bool Value);

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;
    TKCItem* GetObject(int32_t Index) override;
    void SetObject(int32_t Index, TKCItem* Item) override;
    void GetChoices(int32_t Index, TStringList& Strings) override;

private:
    int32_t EquationID = -1;
    std::string EquationName;
    bool Recalculate = false;
};
