/*
 * Holds tables as a list of column items, each with its own lines of text, and looks values up
 * across them. Column 0 supplies the keys: Lookup finds the row whose key fits and answers with
 * the same line of the named column. The other lookup methods turn a row or column index into key
 * text or a column name and end in Lookup. Setters notify observers with cfValue, and the simple
 * ones stay silent when nothing changes.
 */
#include "itemframework/items/KCTable.h"

#include "itemframework/text/KCStrings.h"
#include "platform/core/DateTime.h"

#include <cmath>

namespace {

constexpr TKCPropInfo ColumnProps[] = {
    {"TCV", "Values", ptText, psMemo, 0},
    {"TCR", "Ranged", ptBoolean, psYesNo, 0},
    {"TCD", "Contains dates", ptBoolean, psYesNo, 0},
};
constexpr TKCPropInfo TableProps[] = {
    {"TIX", "Indexed", ptBoolean, psYesNo, 0},
    {"TRC", "Row Count", ptNumber, psWord, 0},
    {"TBV", "Values", ptNone, psTableEditor, pfNotStored},
};
constexpr const TKCClassInfo* TableChildren[] = {&TKCTableColumn::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(
    TKCTableColumn, TKCItem,
    {.ClassCode = 120, .DisplayName = "Table Column", .ImageIndex = 21, .Props = ColumnProps});
KC_DEFINE_ITEM_CLASS(TKCTable, TKC,
                     {.ClassCode = 118,
                      .DisplayName = "Table",
                      .ImageIndex = 20,
                      .Props = TableProps,
                      .ChildClasses = TableChildren});

std::string TKCTableColumn::GetLine(int32_t Row)
{
    // A column may hold fewer lines than the table has rows, so a row past its end reads as empty.
    return Row >= 0 && Row < Values.Count() ? Values[Row] : std::string();
}

std::string TKCTableColumn::GetLineText(int32_t Row)
{
    return GetLine(Row);
}

std::string TKCTableColumn::GetValue(int32_t Row)
{
    return IsRanged() ? GetLine(Row + 1) : GetLine(Row);
}

void TKCTableColumn::SetRanged(bool Value)
{
    if (Ranged == Value)
        return;
    Ranged = Value;
    Notify(this, cfValue);
}

void TKCTableColumn::SetContainsDates(bool Value)
{
    if (ContainsDates == Value)
        return;
    ContainsDates = Value;
    Notify(this, cfValue);
}

void TKCTableColumn::SetValue(int32_t Row, const std::string& Text)
{
    // The owning table sets the bound: without one, or for a row at or past its row count, the
    // call does nothing.
    auto* table = dynamic_cast<TKCTable*>(GetOwner());
    if (Row < 0 || !table || Row >= int32_t(table->RowCount()))
        return;
    if (Row < Values.Count() && Values[Row] == Text)
        return;
    Values.BeginUpdate();
    while (Values.Count() <= Row)
        Values.Add("");
    Values.SetString(Row, Text);
    Values.EndUpdate();
    Notify(this, cfValue);
}

void TKCTableColumn::SetValues(const TStringList& Lines)
{
    Values.Assign(Lines);
    // A first line equal to the column's name is taken as a heading and dropped. While isReading
    // is set it stays, so a stored value that happens to equal the name is not lost.
    if (!(State & isReading) && Values.Count() > 0 && SameText(Values[0], GetName()))
        Values.Delete(0);
    Notify(this, cfValue);
}

std::string TKCTableColumn::GetText(int32_t Index)
{
    return Index == piValues ? "[Edit Column Values]" : TKCItem::GetText(Index);
}

TStringList* TKCTableColumn::GetStrings(int32_t Index)
{
    return Index == piValues ? &GetValues() : TKCItem::GetStrings(Index);
}

void TKCTableColumn::SetStrings(int32_t Index, const TStringList& Strings)
{
    if (Index == piValues)
        SetValues(Strings);
    else
        TKCItem::SetStrings(Index, Strings);
}

bool TKCTableColumn::GetBool(int32_t Index)
{
    if (Index == piRanged)
        return IsRanged();
    if (Index == piContainsDates)
        return HasDates();
    return TKCItem::GetBool(Index);
}

void TKCTableColumn::SetBool(int32_t Index, bool Value)
{
    if (Index == piRanged)
        SetRanged(Value);
    else if (Index == piContainsDates)
        SetContainsDates(Value);
    else
        TKCItem::SetBool(Index, Value);
}

void TKCTable::SetIndexed(bool Value)
{
    if (FIndexed == Value)
        return;
    FIndexed = Value;
    Notify(this, cfValue);
}

void TKCTable::SetRowCount(uint16_t Value)
{
    if (FRowCount == Value)
        return;
    FRowCount = Value;
    Notify(this, cfValue);
}

TKCTableColumn* TKCTable::GetColumn(int32_t Index) const
{
    // Null also comes back for a child that is not a table column, so callers must test the result
    // even for a good index.
    if (Index < 0 || Index >= GetCount())
        return nullptr;
    return dynamic_cast<TKCTableColumn*>(GetItem(Index));
}

void TKCTable::Lookup(const std::string& Key, const std::string& ColumnName, std::string& Result,
                      bool& Inexact, bool Ranged)
{
    Inexact = false;
    Result.clear();
    // Only the columns are searched: a table named like one of its columns is no column.
    TKCTableColumn* column = nullptr;
    for (int32_t i = 0; i < GetCount() && !column; ++i)
        if (TKCTableColumn* c = GetColumn(i); c && SameText(c->GetName(), ColumnName))
            column = c;
    // An empty table answers with an empty result marked inexact, whereas a missing column gives
    // an empty result that is not.
    if (RowCount() == 0) {
        Inexact = true;
        return;
    }
    TKCTableColumn* keys = GetColumn(0);
    if (!keys || !column)
        return;

    const bool dates = keys->HasDates();
    auto read = [dates](const std::string& S, double& V) {
        return dates ? TryStrToDate(S, V) : TryStrToFloat(S, V);
    };
    double k = 0;
    // An unreadable key becomes a number just below zero. With keys starting at 0 it therefore
    // ends at the first row, marked inexact.
    if (Ranged && !read(Key, k))
        k = -0.0001;
    const TStringList& lines = keys->GetValues();
    const TStringList& values = column->GetValues();
    auto take = [&](int32_t Row) {
        // A column shorter than the key column leaves Result as it was.
        if (Row < values.Count())
            Result = values[Row];
    };
    for (int32_t i = 0; i < lines.Count(); ++i) {
        // Without ranges, keys are compared as text regardless of case, and the first match wins.
        if (!Ranged) {
            if (SameText(lines[i], Key)) {
                take(i);
                return;
            }
            continue;
        }
        // -1 stands for "no upper bound", also when a bound really is -1.
        double lo = 0;
        double hi = -1.0;
        // A row needs its own key and the next one to be readable; the last row has no next. A
        // number directly above a line of plain text is thus matched as text too.
        bool readable = read(lines[i], lo) && (i + 1 >= lines.Count() || read(lines[i + 1], hi));
        if (!readable) {
            if (SameText(lines[i], Key)) {
                take(i);
                return;
            }
            continue;
        }
        // Each row covers its key up to, but not including, the next. With keys 0, 10 and 20, "10"
        // finds row 1 exactly, "15" finds row 1 inexactly and "25" finds row 2 inexactly.
        if (lo <= k && (hi == -1.0 || k < hi)) {
            take(i);
            Inexact = k != lo && k != hi;
            return;
        }
        // A key below the first row provisionally takes that row. The scan goes on, so a later row
        // whose range holds the key replaces it.
        if (k < lo && i == 0) {
            take(0);
            Inexact = true;
        }
    }
}

void TKCTable::LookupInColumn(const std::string& Key, int32_t ColumnIndex, std::string& Result,
                              bool& Inexact, bool Ranged)
{
    if (ColumnIndex < 0 || ColumnIndex >= GetCount()) {
        Result.clear();
        Inexact = false;
        return;
    }
    Lookup(Key, GetItem(ColumnIndex)->GetName(), Result, Inexact, Ranged);
}

void TKCTable::LookupRow(int32_t Row, const std::string& ColumnName, std::string& Result,
                         bool& Inexact, bool Ranged)
{
    TKCTableColumn* keys = GetColumn(0);
    if (!keys || Row < 0 || Row >= int32_t(RowCount())) {
        Result.clear();
        Inexact = false;
        return;
    }
    // Row supplies only the key text; the answer comes from whichever row Lookup finds for it.
    Lookup(keys->GetLine(Row), ColumnName, Result, Inexact, Ranged);
}

void TKCTable::LookupRowInColumn(int32_t Row, int32_t ColumnIndex, std::string& Result,
                                 bool& Inexact, bool Ranged)
{
    if (ColumnIndex < 0 || ColumnIndex >= GetCount()) {
        Result.clear();
        Inexact = false;
        return;
    }
    LookupRow(Row, GetItem(ColumnIndex)->GetName(), Result, Inexact, Ranged);
}

std::string TKCTable::GetText(int32_t Index)
{
    return Index == piTableValues ? "[Edit Table Values]" : TKC::GetText(Index);
}

long double TKCTable::GetNumber(int32_t Index)
{
    return Index == piRowCount ? RowCount() : TKC::GetNumber(Index);
}

void TKCTable::SetNumber(int32_t Index, long double Value)
{
    if (Index != piRowCount)
        return TKC::SetNumber(Index, Value);
    // A row count is a word: values outside it are held at its ends.
    long double rows = std::nearbyint(Value);
    // The negated test also catches NaN, which fails every comparison and must not reach the
    // integer cast. So -3 and NaN give 0, and 70000 gives 65535.
    if (!(rows >= 0))
        rows = 0;
    SetRowCount(rows > 65535 ? uint16_t(65535) : uint16_t(rows));
}

bool TKCTable::GetBool(int32_t Index)
{
    return Index == piIndexed ? IsIndexed() : TKC::GetBool(Index);
}

void TKCTable::SetBool(int32_t Index, bool Value)
{
    if (Index == piIndexed)
        SetIndexed(Value);
    else
        TKC::SetBool(Index, Value);
}
