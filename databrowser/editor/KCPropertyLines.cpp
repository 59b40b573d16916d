/*
 * Writes property values of items as tab-separated lines and reads such lines back into items. For
 * a paste, the clipboard text is first split into lines, each line can then be checked for text
 * that cannot be stored, and only after that is it applied to its item. The check and the paste
 * cut a line into fields in the same way and skip the same properties through SharesProperty, so
 * both pair a field with the same property; a change to one must be made to the other. Nothing is
 * kept between calls.
 */
#include "databrowser/editor/KCPropertyLines.h"

#include "databrowser/editor/KCDayText.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/records/StorableText.h"
#include "platform/core/StringList.h"

#include <cctype>
#include <charconv>

namespace {

// Gives at least one field, even for an empty line. A trailing TAB adds an empty last field:
// "Snapper<TAB>12<TAB>" gives "Snapper", "12" and "". Callers stop at the end of Props, so that
// extra field is not used for a line copied with the same properties.
std::vector<std::string> SplitFields(const std::string& Line)
{
    std::vector<std::string> Fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = Line.find('\t', start);
        Fields.push_back(Line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    return Fields;
}

// The whole field as a number, blanks around it allowed.
bool ReadNumber(const std::string& Field, double& Value)
{
    size_t b = 0, e = Field.size();
    while (b < e && std::isspace(static_cast<unsigned char>(Field[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(Field[e - 1])))
        --e;
    if (b == e)
        return false;
    // from_chars takes a minus sign but no plus, so "+5" is read from the 5 on.
    if (Field[b] == '+')
        ++b;
    const auto r = std::from_chars(Field.data() + b, Field.data() + e, Value);
    // The number must reach the end of the trimmed field, so "12 kg" is refused. Value may already
    // hold 12 then, so use it only when the answer is true.
    return r.ec == std::errc() && r.ptr == Field.data() + e;
}

} // namespace

bool SharesProperty(TKCItem* Target, TKCItem* First, int32_t Index)
{
    // For the same class the index is not checked, so Props must hold valid indexes of that class.
    if (&Target->ClassType() == &First->ClassType())
        return true;
    if (Index < 0 || Index >= Target->PropCount() || Index >= First->PropCount())
        return false;
    TKCPropSubType a = 0, b = 0;
    // The subtypes are fetched because GetPropType needs somewhere to put them, but they are not
    // compared.
    return Target->GetPropTag(Index) == First->GetPropTag(Index) &&
           (Target->GetPropType(Index, a) & ptTypeMask) == (First->GetPropType(Index, b) & ptTypeMask);
}

std::string PropertiesToText(const TKCItemList& Items, const std::vector<int32_t>& Props)
{
    std::string Text;
    if (Items.empty())
        return Text;
    const TKCClassInfo* Cls = &Items.front()->ClassType();
    for (TKCItem* I : Items) {
        // An item of another class is passed over without leaving an empty line, so the line count
        // can be lower than the item count.
        if (&I->ClassType() != Cls)
            continue;
        for (int32_t p : Props) {
            TKCPropSubType sub = 0;
            const TKCPropType type = I->GetPropType(p, sub) & ptTypeMask;
            // The quotes keep an undefined number apart from a real one. ReadNumber refuses them,
            // so they do not come back as 0.
            if (type == ptNumber && I->NullSupported() && I->GetNumber(p) == I->NullValue())
                Text += "\"\"";
            else
                Text += I->GetText(p);
            Text += '\t';
        }
        Text += "\r\n";
    }
    return Text;
}

std::vector<std::string> SplitPropertyLines(const std::string& Text)
{
    std::vector<std::string> Lines;
    std::string Line;
    for (size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c == '\r' || c == '\n') {
            Lines.push_back(Line);
            Line.clear();
            // CR LF counts as one break, so the LF is skipped here. Two breaks in a row still give
            // an empty line between them.
            if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')
                ++i;
        } else {
            Line += c;
        }
    }
    if (!Line.empty())
        Lines.push_back(Line);
    return Lines;
}

std::string UnstorablePastedText(TKCItem* Target, TKCItem* First,
                                 const std::vector<int32_t>& Props, const std::string& Line)
{
    const std::vector<std::string> Fields = SplitFields(Line);
    for (size_t n = 0; n < Props.size() && n < Fields.size(); ++n) {
        const int32_t p = Props[n];
        // A field that the paste would skip cannot be a reason to refuse the line.
        if (!SharesProperty(Target, First, p))
            continue;
        TKCPropSubType sub = 0;
        const TKCPropType type = First->GetPropType(p, sub) & ptTypeMask;
        if (type != ptString && type != ptText)
            continue;
        const std::string why = UnstorableTextMessage(First->GetPropName(p), Fields[n]);
        if (!why.empty())
            return why;
    }
    return {};
}

std::string PastePropertyLine(TKCItem* Target, TKCItem* First, const std::vector<int32_t>& Props,
                              const std::string& Line)
{
    std::string NotKept;
    const std::vector<std::string> Fields = SplitFields(Line);
    // Stops at the shorter of the two lists, so properties beyond the last field keep their
    // values.
    for (size_t n = 0; n < Props.size() && n < Fields.size(); ++n) {
        const int32_t p = Props[n];
        const std::string& F = Fields[n];
        // The skipped property still uses up its field, which keeps later fields in step with
        // their properties.
        if (!SharesProperty(Target, First, p))
            continue;
        TKCPropSubType sub = 0;
        switch (First->GetPropType(p, sub) & ptTypeMask) {
        case ptString:
            Target->SetText(p, F);
            break;
        case ptNumber: {
            double v = 0;
            std::string Time;
            // A plain number is tried first, so a date property takes it as its raw value, and
            // only other text is read as a day.
            if (ReadNumber(F, v)) {
                Target->SetNumberValue(p, v);
            } else if (sub == psDate && ReadDayText(F, v, Time)) {
                // A day as the field shows it, as copied from another item.
                Target->SetNumberValue(p, v);
                // Messages are parted by a line break, with none before the first.
                if (!Time.empty())
                    NotKept += (NotKept.empty() ? "" : "\n") +
                               TimeNotKeptMessage(First->GetPropName(p), v, Time);
            }
            break;
        }
        case ptBoolean: {
            bool on = false;
            for (char c : F)
                on = on || std::toupper(static_cast<unsigned char>(c)) == 'T' ||
                     std::toupper(static_cast<unsigned char>(c)) == 'Y';
            Target->SetBool(p, on);
            break;
        }
        case ptText: {
            TStringList L;
            L.SetText(F);
            Target->SetStrings(p, L);
            break;
        }
        case ptListIndex: {
            TStringList Choices;
            Target->GetChoices(p, Choices);
            Target->SetNumberValue(p, Choices.IndexOf(F));
            break;
        }
        default:
            break;
        }
    }
    return NotKept;
}
