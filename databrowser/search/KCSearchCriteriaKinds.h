#pragma once

// The nine kinds of search criteria. Each adds its comparison value as property 11 ("CCV") and
// decides how an item's property is read and compared, how the comparison shows in the
// criterion's name, and how typed text (a prompt's answer, a preset's value) becomes the value.

#include "databrowser/search/KCSearchCriteria.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringList.h"
#include "platform/core/Types.h"

// What the four text kinds share: partial match and case, and the comparison of texts.
class TKCSearchCriteriaTextItem : public TKCSearchCriteriaItem {
    KC_ITEM_CLASS(TKCSearchCriteriaTextItem)
    enum : int32_t {
        piValue = TKCSearchCriteriaItem::PropEnd,
        piPartialMatch,
        piCaseSensitive,
        PropEnd
    };
    using TKCSearchCriteriaItem::TKCSearchCriteriaItem;

    // Texts are upper-cased unless case-sensitive; with partial match a property text holding
    // the value is cut down to that occurrence, so "=" reads "contains" and "not =" "does not
    // contain"; then the user's locale orders the two.
    bool Evaluate(TKCItem* Item) override;
    void GetComparisonText(std::string& Text) override;
    void SetValueText(const std::string& Text) override;

    const std::string& GetValue() const { return Value; }
    void SetValue(const std::string& Text);
    bool GetPartialMatch() const { return PartialMatch; }
    void SetPartialMatch(bool Value);
    bool GetCaseSensitive() const { return CaseSensitive; }
    void SetCaseSensitive(bool Value);

    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;

protected:
    // The item's property and the comparison value as the comparison sees them.
    virtual std::string ItemText(TKCItem* Item, int32_t Index) { return Item->GetText(Index); }
    virtual std::string ComparisonValue() const { return Value; }
    // "contains", "does not contain", "(part of) <" or the plain operator.
    std::string OperatorPart(bool BlankAfterContains) const;
    // The value as shown: cut to 20 characters and "...", upper-cased when the search is
    // case-sensitive; a search that ignores case shows the value as typed.
    std::string ShownValue(const std::string& Text) const;

    // The comparison value as compared (upper-cased unless case-sensitive), made again after
    // a change of the value or of the case switch.
    const std::string& PreparedValue();
    void ValueChanged() { PreparedValid = false; }

    std::string Value;
    bool PartialMatch = true;
    bool CaseSensitive = false;

private:
    std::string Prepared;
    bool PreparedValid = false;
    // The item's text upper-cased, for an order; its room serves item after item.
    std::string UpperText;
};

class TKCSearchCriteriaStringsItem : public TKCSearchCriteriaTextItem {
    KC_ITEM_CLASS(TKCSearchCriteriaStringsItem)
    using TKCSearchCriteriaTextItem::TKCSearchCriteriaTextItem;

    void GetComparisonText(std::string& Text) override;
    // The lines of the text.
    void SetValueText(const std::string& Text) override;
    const TStringList& GetLines() const { return Lines; }
    // Replaces the lines by a copy.
    void SetLines(const TStringList& Value);

    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    TStringList* GetStrings(int32_t Index) override;
    void SetStrings(int32_t Index, const TStringList& Strings) override;

protected:
    // Every line followed by a line break.
    std::string ItemText(TKCItem* Item, int32_t Index) override;
    std::string ComparisonValue() const override;

private:
    TStringList Lines;
};

class TKCSearchCriteriaStringItem : public TKCSearchCriteriaTextItem {
    KC_ITEM_CLASS(TKCSearchCriteriaStringItem)
    using TKCSearchCriteriaTextItem::TKCSearchCriteriaTextItem;
};

// Compares the text of a link: the linked object's name. It applies to descendants of the
// target class by default.
class TKCSearchCriteriaObjectItem : public TKCSearchCriteriaTextItem {
    KC_ITEM_CLASS(TKCSearchCriteriaObjectItem)
    TKCSearchCriteriaObjectItem(TKC* Owner, int32_t UniqueCode, const std::string& Name);
};

// Compares the text of a list choice.
class TKCSearchCriteriaListIndexItem : public TKCSearchCriteriaTextItem {
    KC_ITEM_CLASS(TKCSearchCriteriaListIndexItem)
    using TKCSearchCriteriaTextItem::TKCSearchCriteriaTextItem;
};

class TKCSearchCriteriaNumberItem : public TKCSearchCriteriaItem {
    KC_ITEM_CLASS(TKCSearchCriteriaNumberItem)
    enum : int32_t { piValue = TKCSearchCriteriaItem::PropEnd, PropEnd };
    using TKCSearchCriteriaItem::TKCSearchCriteriaItem;

    bool Evaluate(TKCItem* Item) override;
    void GetComparisonText(std::string& Text) override;
    // 0 when the text is no number.
    void SetValueText(const std::string& Text) override;
    double GetValue() const { return Value; }
    void SetValue(double V);

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double V) override;

private:
    double Value = 0;
};

// Compares with the comparison value alone: the comparison type plays no part.
class TKCSearchCriteriaBooleanItem : public TKCSearchCriteriaItem {
    KC_ITEM_CLASS(TKCSearchCriteriaBooleanItem)
    enum : int32_t { piValue = TKCSearchCriteriaItem::PropEnd, PropEnd };
    using TKCSearchCriteriaItem::TKCSearchCriteriaItem;

    bool Evaluate(TKCItem* Item) override;
    void GetComparisonText(std::string& Text) override;
    // True when the text begins with "T" or "t".
    void SetValueText(const std::string& Text) override;
    bool GetValue() const { return Value; }
    void SetValue(bool V);

    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool V) override;
    // "Yes"/"No" when the tested property is a Yes/No one, else "True"/"False".
    std::string GetText(int32_t Index) override;

private:
    bool Value = false;
};

class TKCSearchCriteriaColorItem : public TKCSearchCriteriaItem {
    KC_ITEM_CLASS(TKCSearchCriteriaColorItem)
    enum : int32_t { piValue = TKCSearchCriteriaItem::PropEnd, PropEnd };
    using TKCSearchCriteriaItem::TKCSearchCriteriaItem;

    bool Evaluate(TKCItem* Item) override;
    void GetComparisonText(std::string& Text) override;
    // One of the 16 colour names, exactly; any other text leaves the colour.
    void SetValueText(const std::string& Text) override;
    TColor GetValue() const { return Value; }
    void SetValue(TColor V);

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double V) override;

private:
    TColor Value = 0;
};

class TKCSearchCriteriaDateItem : public TKCSearchCriteriaItem {
    KC_ITEM_CLASS(TKCSearchCriteriaDateItem)
    enum : int32_t { piValue = TKCSearchCriteriaItem::PropEnd, piDateMode, piMonths, PropEnd };
    // Compare against: the date given, today, months from today, months from the date given.
    enum : int32_t { dmSpecified, dmToday, dmMonthsFromToday, dmMonthsFromSpecified };
    using TKCSearchCriteriaItem::TKCSearchCriteriaItem;

    bool Evaluate(TKCItem* Item) override;
    void GetComparisonText(std::string& Text) override;
    // The date in the short date format; 1 January 2001 when the text is no date.
    void SetValueText(const std::string& Text) override;
    // The date the item's value is compared with, by the mode.
    TDateTime ComparedDate() const;

    TDateTime GetValue() const { return Value; }
    void SetValue(TDateTime V);
    int32_t GetDateMode() const { return DateMode; }
    void SetDateMode(int32_t V);
    int32_t GetMonths() const { return Months; }
    void SetMonths(int32_t V);

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double V) override;
    std::string GetText(int32_t Index) override;
    void GetChoices(int32_t Index, TStringList& Strings) override;

private:
    TDateTime Value = 0;
    int32_t DateMode = dmSpecified;
    int32_t Months = 0;
};

// Compares the class display names of a link-type property and of the comparison class.
class TKCSearchCriteriaClassItem : public TKCSearchCriteriaItem {
    KC_ITEM_CLASS(TKCSearchCriteriaClassItem)
    enum : int32_t { piValue = TKCSearchCriteriaItem::PropEnd, PropEnd };
    using TKCSearchCriteriaItem::TKCSearchCriteriaItem;

    bool Evaluate(TKCItem* Item) override;
    void GetComparisonText(std::string& Text) override;
    TKCItemClass GetValue() const { return Value; }
    // Only item classes are taken.
    void SetValue(TKCItemClass Cls);

    TKCItemClass GetClassRef(int32_t Index) override;
    void SetClassRef(int32_t Index, TKCItemClass V) override;
    std::string GetText(int32_t Index) override;
    void GetChoices(int32_t Index, TStringList& Strings) override;

private:
    TKCItemClass Value = nullptr;
};
