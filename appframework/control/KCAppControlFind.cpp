// The item application control's lookups (by code and by resolve string) and its data
// dictionary.

#include "appframework/control/KCAppControl.h"

#include "itemframework/items/KC.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/records/KCIntegrityChecker.h"
#include "itemframework/items/KCPropValues.h"
#include "itemframework/text/KCResStrings.h"
#include "itemframework/text/KCStrings.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringList.h"

#include <algorithm>
#include <exception>
#include <string_view>

namespace {

constexpr uint16_t rsFields = 65235;

// The tokens of a resolve string, read from the front.
class TTokens {
public:
    explicit TTokens(const std::string& Text) { SplitText(Text, Tokens, ","); }
    bool Empty() const { return Next >= Tokens.size(); }
    // The next token without taking it; empty at the end.
    std::string Peek() const { return Empty() ? std::string() : Trim(Tokens[Next]); }
    // At the end Next stays put, so further calls keep giving an empty string, which
    // WalkResolveString reads as the end of the path.
    std::string Take()
    {
        std::string T = Peek();
        if (!Empty())
            ++Next;
        return T;
    }

private:
    std::vector<std::string> Tokens;
    size_t Next = 0;
};

// A code token; a token that is no number makes the walk fail.
struct TBadToken {};
// The throw leaves the whole walk at once and ends in ResolveInDocuments, which answers null, so
// no step in between has to test for a bad code.
int32_t CodeOf(const std::string& Token)
{
    int32_t N = 0;
    if (!TryStrToInt(Token, N))
        throw TBadToken();
    return N;
}

// Each hop goes from Item to the item with the next code and then, if a "#" step follows, over
// that item's bridge to the Item of the next hop. For "0,5,12,#3,7" the caller takes "0" and 5;
// the first hop finds 12 from document 5 and follows its bridge 3, and the second finds 7 from
// there, meets the end and returns it.
TKCItem* WalkResolveString(TTokens& Path, TKCItem* Item)
{
    // Bridges never form a loop in a sound tree; the bound keeps a broken one from hanging.
    for (int Hops = 0; Item && Hops < 1000; ++Hops) {
        TKCItem* Result = Item;
        // A path that starts with "#" takes no code here, so "0,5,#3" follows bridge 3 of document
        // 5 itself.
        if (Path.Peek().rfind('#', 0) != 0) {
            // -1 means to stay on Item, whether the path has ended or the token says so; this is
            // how "0,5" gives the document.
            const int32_t N = Path.Empty() ? -1 : CodeOf(Path.Take());
            if (N != -1) {
                Result = Item->FindByCode(N, true);
                // A last code that is not found still gives Item when Item is not referenceable.
                // With tokens left, Result stays null and the walk fails.
                if (!Result && Path.Empty() && !Item->IsReferenceable())
                    Result = Item;
            }
        }
        const std::string Next = Path.Take();
        if (Next.empty() || Next[0] != '#' || Next == "#")
            return Result;
        if (!Result)
            return nullptr;
        Item = Result->GetBridge(CodeOf(Next.substr(1)));
    }
    // Reached when a bridge leads nowhere or the hops run out.
    return nullptr;
}

bool TextLess(const std::string& A, const std::string& B)
{
    return CompareText(A, B) < 0;
}

} // namespace

// Two passes, because a class code match in a later document goes before a unique code found in an
// earlier one.
TKCItem* TKCAppControl::FindItemByCode(int32_t Code)
{
    for (TKCItem* D : Documents)
        if (D->ClassCode() == Code)
            return D;
    for (TKCItem* D : Documents)
        if (TKCItem* Found = D->FindByCode(Code, false))
            return Found;
    return nullptr;
}

TKCItem* ResolveInDocuments(const std::vector<TKCItem*>& Documents, const std::string& Text)
{
    // The try encloses the loop, so a failure in one document ends the search for the others too.
    // TBadToken does not derive from std::exception and needs its own handler.
    try {
        TTokens Tokens(Text);
        if (Tokens.Take() != "0")
            return nullptr;
        const int32_t DocumentCode = Tokens.Empty() ? -1 : CodeOf(Tokens.Take());
        for (TKCItem* D : Documents) {
            if (!D || D->GetUniqueCode() != DocumentCode)
                continue;
            // Each candidate walks its own copy, since a walk uses up tokens and several documents
            // may share the code.
            TTokens Rest = Tokens;
            if (TKCItem* Found = WalkResolveString(Rest, D))
                return Found;
        }
    } catch (const TBadToken&) {
    } catch (const std::exception&) {
        // A stale string may lead into items that refuse the step: nothing is found.
    }
    return nullptr;
}

TKCItem* TKCAppControl::FindItemByResolveString(const std::string& Text)
{
    return ResolveInDocuments(Documents, Text);
}

void TKCAppControl::AppendClassSection(TStringList& Lines, const TKClassInfo* Cls, int32_t Number,
                                       bool Detailed)
{
    const TKCClassInfo* Item = Cls->AsItemClass();
    if (!Item) {
        Lines.Add(std::string(Cls->ClassName()) + " (not TKCItemClass)");
        Lines.Add("");
        return;
    }
    std::string Head = std::to_string(Number) + ". " + Item->GetClassDisplayName() + " (" +
                       std::to_string(Item->PropCount()) + " " + LoadResString(rsFields) + ")";
    if (Detailed)
        Head += " - " + std::string(Item->ClassName());
    Lines.Add(Head);
    std::vector<std::string> Props;
    for (int32_t I = 0; I < Item->PropCount(); ++I) {
        TKCPropSubType Sub = 0;
        const TKCPropType Type = Item->GetPropType(I, Sub);
        Props.push_back("\t" + GetPropDisplayName(Item, I) + " - " + PropertyKindName(Type, Sub) +
                        " {" + Item->GetPropTag(I) + "}");
    }
    // Every line starts with a tab, so the display name decides the order; lines that compare
    // equal keep their property order.
    std::stable_sort(Props.begin(), Props.end(), TextLess);
    for (const std::string& P : Props)
        Lines.Add(P);
    Lines.Add("");
}

void TKCAppControl::GetClassReport(TKCItemClass ItemClass, TStringList* Lines, bool Detailed)
{
    if (!Lines)
        return;
    Lines->BeginUpdate();
    Lines->Clear();
    Lines->Add("NOTE: Field names unique identifier listed in curly brackets {}");
    Lines->Add("");
    if (ItemClass) {
        AppendClassSection(*Lines, ItemClass, 1, Detailed);
    } else {
        TKClassManager* Registry = TKCClassManager::Instance();
        // Sorting comes before both loops, because the index and the sections take their numbers
        // from the registry position. If the second entry is no item class, the index reads 1, 3,
        // and the section of the third entry is headed 3 as well.
        Registry->Sort(true);
        for (int32_t I = 0; I < Registry->Count(); ++I)
            if (const TKCClassInfo* C = Registry->GetEntry(I).Cls->AsItemClass())
                Lines->Add(std::to_string(I + 1) + ". " + C->GetClassDisplayName());
        Lines->Add("");
        for (int32_t I = 0; I < Registry->Count(); ++I)
            AppendClassSection(*Lines, Registry->GetEntry(I).Cls, I + 1, Detailed);
    }
    if (IntegrityChecker) {
        TStringList Report;
        IntegrityChecker->BuildReport(Report, nullptr, Detailed);
        for (int I = 0; I < Report.Count(); ++I)
            Lines->Add(Report[I]);
    }
    Lines->EndUpdate();
}
