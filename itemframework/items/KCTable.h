#pragma once

// Lookup tables: a TKCTable holds TKCTableColumn children, each with one text per row. The
// first column is the key column; the others hold the values looked up, by exact text or, in
// ranged lookups, by the numeric or date range the key falls in.

#include "itemframework/items/KC.h"
#include "itemframework/items/KCItem.h"
#include "platform/core/StringList.h"

#include <cstdint>
#include <string>

class TKCTableColumn : public TKCItem {
    KC_ITEM_CLASS(TKCTableColumn)
    enum : int32_t { piValues = TKCItem::PropEnd, piRanged, piContainsDates, PropEnd };
    using TKCItem::TKCItem;

    // For a ranged column the value of a row is the line after it; empty beyond the last.
    virtual std::string GetValue(int32_t Row);
    virtual std::string GetLineText(int32_t Row);
    virtual bool IsRanged() { return Ranged; }
    // Line Row of the values; empty when there is none.
    virtual std::string GetLine(int32_t Row);
    virtual void SetRanged(bool Value);
    // Only rows below the owning table's row count; pads with empty lines up to Row.
    virtual void SetValue(int32_t Row, const std::string& Text);
    virtual TStringList& GetValues() { return Values; }
    // A first line equal to the column's name (ignoring case) is a pasted header and dropped,
    // except while a record is read: stored values are taken as they are.
    virtual void SetValues(const TStringList& Lines);
    virtual bool HasDates() { return ContainsDates; }
    virtual void SetContainsDates(bool Value);

    std::string GetText(int32_t Index) override;
    TStringList* GetStrings(int32_t Index) override;
    void SetStrings(int32_t Index, const TStringList& Strings) override;
    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;

protected:
    TStringList Values;
    bool Ranged = false;
    bool ContainsDates = false;
};

class TKCTable : public TKC {
    KC_ITEM_CLASS(TKCTable)
    enum : int32_t { piIndexed = TKC::PropEnd, piRowCount, piTableValues, PropEnd };
    using TKC::TKC;

    virtual bool IsIndexed() { return FIndexed; }
    virtual uint16_t RowCount() { return FRowCount; }
    virtual void SetIndexed(bool Value);
    virtual void SetRowCount(uint16_t Value);
    // Result: the line of column ColumnName in the row whose key matches Key (exact text,
    // ignoring case), or, Ranged, in whose range [key, next key) it falls. Inexact tells that
    // the key matched no bound exactly (or that the table has no rows).
    virtual void Lookup(const std::string& Key, const std::string& ColumnName, std::string& Result,
                        bool& Inexact, bool Ranged);
    virtual void LookupInColumn(const std::string& Key, int32_t ColumnIndex, std::string& Result,
                                bool& Inexact, bool Ranged);
    // The same with the key of row Row.
    virtual void LookupRow(int32_t Row, const std::string& ColumnName, std::string& Result,
                           bool& Inexact, bool Ranged);
    virtual void LookupRowInColumn(int32_t Row, int32_t ColumnIndex, std::string& Result,
                                   bool& Inexact, bool Ranged);

    std::string GetText(int32_t Index) override;
    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;

    // The column at Index, none when there is no such child or it is no column.
    TKCTableColumn* GetColumn(int32_t Index) const;

protected:
    bool FIndexed = false;
    uint16_t FRowCount = 0;
};
