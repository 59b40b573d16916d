/*
 * Writes a text report over trees of item classes into a string list. BuildReport makes one pass
 * object per section, and each pass walks from the root classes depth first, through the bridge
 * classes and then the child classes. A class is described in full once per pass; met again as a
 * child it gets a short line instead. The lists of reported classes, codes and notes belong to the
 * pass, so a second pass starts afresh.
 */
#include "itemframework/records/KCIntegrityChecker.h"

#include "itemframework/items/KC.h"
#include "platform/core/StringList.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace {

// Short and Detailed are the two passes of a detailed report, in that order; Plain is the whole of
// the other report and uses display names.
enum class TPass { Short, Detailed, Plain };

class TReportPass {
public:
    TReportPass(TStringList& Out, TPass Kind) : Out(Out), Kind(Kind) {}

    // A root that was already reached through an earlier root adds nothing, not even a line.
    void ReportTree(TKCItemClass C)
    {
        if (!IsReported(C))
            Report(C, 0);
    }
    // Both totals grow only when a class is reported in full, so repeated classes are not counted
    // twice.
    int32_t ClassCount = 0;
    int32_t PropertyCount = 0;

private:
    static std::string Indent(int32_t D) { return std::string(size_t(D) * 4, ' '); }
    bool IsReported(TKCItemClass C) const
    {
        return std::find(Reported.begin(), Reported.end(), C) != Reported.end();
    }

    // The nearest parent comes first: a class derived from B, itself derived from A, gives "
    // [->B->A]", and a class without a parent gives "  []".
    std::string Ancestry(TKCItemClass C) const
    {
        std::string S = "  [";
        for (const TKClassInfo* P = C->ClassParent(); P; P = P->ClassParent())
            S += std::string("->") + P->ClassName();
        return S + "]";
    }

    // Compares the code with those met earlier in this pass. A duplicate is not added to Codes, so
    // a third class with the same code also names the first one. Code 12, met first, gives
    // "Unique"; 5 is marked as not properly assigned; -1 is shown without a mark.
    std::string CodeLine(TKCItemClass C)
    {
        int16_t Code = C->ClassCode();
        std::string Line = "UniqueCode = " + std::to_string(Code);
        auto Seen = std::find_if(Codes.begin(), Codes.end(),
                                 [Code](const auto& P) { return P.first == Code; });
        // Tested before the ranges, so a repeated code below 10 is reported as a duplicate too.
        if (Seen != Codes.end())
            return "****" + Line + " - DUPLICATE ERROR UniqueCode (" + Seen->second->ClassName() +
                   ")";
        Codes.emplace_back(Code, C);
        if (Code > 9)
            return Line + " - Unique";
        if (Code >= 0)
            return "****" + Line + " - UniqueCode NOT PROPERLY ASSIGNED";
        return Line;
    }

    // Lists repeated tags and tags of more than 8 bytes: 8 pass, 9 are listed. A tag is named once
    // as repeated however often it recurs, so A, B, A, A lists only A. A line with both findings
    // starts with eight asterisks, as each finding puts four in front.
    static std::string PropLine(TKCItemClass C)
    {
        int32_t N = C->PropCount();
        std::string Line = "Has " + std::to_string(N) + " PPs";
        std::vector<std::string> Tags, Repeated, Long;
        for (int32_t I = 0; I < N; ++I) {
            std::string T = C->GetPropTag(I);
            if (std::find(Tags.begin(), Tags.end(), T) != Tags.end()) {
                if (std::find(Repeated.begin(), Repeated.end(), T) == Repeated.end())
                    Repeated.push_back(T);
            } else {
                Tags.push_back(T);
            }
            if (T.size() > 8)
                Long.push_back(T);
        }
        if (!Repeated.empty()) {
            Line = "****" + Line + " [ DUPLICATES FOUND!!! ";
            for (const std::string& T : Repeated)
                Line += T + " ";
            Line += "])";
        }
        if (!Long.empty()) {
            Line = "****" + Line + " [ LONG NAMES FOUND! ";
            for (const std::string& T : Long)
                Line += T + " ";
            Line += "])";
        }
        return Line;
    }

    // Describes the class, then goes down into its bridges and children one level deeper.
    void Report(TKCItemClass C, int32_t D)
    {
        ++ClassCount;
        PropertyCount += C->PropCount();
        // Must come before the recursion: a class that can hold its own class, directly or through
        // others, would otherwise be reported without end.
        Reported.push_back(C);
        Notes[C] = "";
        const int32_t Bridges = C->BridgeCount();
        const int32_t Children = C->ChildClassCount();
        switch (Kind) {
        case TPass::Short:
            Out.Add(Indent(D) + C->ClassName());
            break;
        case TPass::Detailed:
            Out.Add(Indent(D) + C->ClassName() + Ancestry(C));
            Out.Add(Indent(D + 1) + CodeLine(C));
            Out.Add(Indent(D + 1) + PropLine(C));
            break;
        case TPass::Plain: {
            std::string Line = Indent(D) + C->GetClassDisplayName() + " (" +
                               std::to_string(C->PropCount()) + " Data Fields";
            if (Bridges > 0)
                Line += ", Extended Nodes=" + std::to_string(Bridges);
            if (Children > 0)
                Line += ", Child Nodes=" + std::to_string(Children);
            Out.Add(Line + ")");
            break;
        }
        }
        if (Bridges > 0) {
            if (Kind == TPass::Detailed)
                Out.Add(Indent(D + 1) + "Bridges to " + std::to_string(Bridges) + " class(es):");
            // Bridge classes that are already reported are passed over silently, unlike child
            // classes, which get a short line below.
            for (int32_t I = 0; I < Bridges; ++I)
                if (TKCItemClass B = C->GetBridgeClass(I); B && !IsReported(B))
                    Report(B, D + 1);
        }
        // Only container classes go on to the child classes.
        if (!C->InheritsFrom(&TKC::ClassInfo))
            return;
        if (Kind == TPass::Detailed)
            Out.Add(Indent(D + 1) + "Supports " + std::to_string(Children) + " class(es):");
        for (int32_t I = 0; I < Children; ++I) {
            TKCItemClass K = C->GetChildClass(I);
            if (!K)
                continue;
            // Asked again for each child, because the subtree of an earlier sibling may have
            // reported this class in the meantime.
            if (!IsReported(K)) {
                Report(K, D + 1);
                continue;
            }
            AlreadyReported(C, K, D);
        }
    }

    // Writes the short line for a child class met again. In the detailed pass the note grows with
    // each repeat and is extended before it is printed: a repeat under A shows "(as for A)", a
    // later one under B "(as for A, B)". In the plain pass the note keeps the first such class,
    // and it is printed only when K has bridges.
    void AlreadyReported(TKCItemClass C, TKCItemClass K, int32_t D)
    {
        std::string& Note = Notes[K];
        if (Kind == TPass::Detailed)
            Note = Note.empty() ? std::string(C->ClassName()) : Note + ", " + C->ClassName();
        else if (Kind == TPass::Plain && Note.empty())
            Note = C->GetClassDisplayName();
        const int32_t KBridges = K->BridgeCount();
        switch (Kind) {
        case TPass::Short:
            Out.Add(Indent(D + 1) + K->ClassName());
            break;
        case TPass::Detailed:
            if (KBridges > 0)
                Out.Add(Indent(D + 1) + "Bridges to " + std::to_string(KBridges) + " class(es).");
            Out.Add(Indent(D + 1) + K->ClassName() + " (as for " + Note + ")");
            break;
        case TPass::Plain:
            if (KBridges > 0)
                Out.Add(Indent(D + 1) + "Extended Nodes As For " + Note);
            Out.Add(Indent(D + 1) + K->GetClassDisplayName());
            break;
        }
    }

    TStringList& Out;
    TPass Kind;
    std::vector<TKCItemClass> Reported;
    std::map<TKCItemClass, std::string> Notes;
    // The first class met with each code, in the order of the walk.
    std::vector<std::pair<int16_t, TKCItemClass>> Codes;
};

} // namespace

// Null and classes that are not item classes are ignored. The order of adding is the order in
// which the trees are reported.
void TKCIntegrityChecker::AddClass(const TKClassInfo* Cls)
{
    TKCItemClass C = Cls ? Cls->AsItemClass() : nullptr;
    if (C && std::find(Classes.begin(), Classes.end(), C) == Classes.end())
        Classes.push_back(C);
}

void TKCIntegrityChecker::BuildReport(TStringList& Strings, TKCItemClass RootClass,
                                      bool Detailed) const
{
    // A given root replaces the added classes; it is not reported along with them.
    std::vector<TKCItemClass> Roots;
    if (RootClass)
        Roots.push_back(RootClass);
    else
        Roots = Classes;
    // Runs one pass over all roots with fresh state, ends it with an empty line and returns its
    // totals.
    auto Run = [&](TPass Kind) {
        TReportPass Pass(Strings, Kind);
        for (TKCItemClass R : Roots)
            Pass.ReportTree(R);
        Strings.Add("");
        return std::make_pair(Pass.ClassCount, Pass.PropertyCount);
    };
    Strings.BeginUpdate();
    // Whatever the list held before is dropped.
    Strings.Clear();
    if (Detailed) {
        // The totals of this pass are not used: the detailed pass walks the same classes and
        // counts the same.
        Run(TPass::Short);
        auto [ClassTotal, PropTotal] = Run(TPass::Detailed);
        Strings.Add("Total Classes = " + std::to_string(ClassTotal));
        Strings.Add("Total Published Properties = " + std::to_string(PropTotal));
    } else {
        Run(TPass::Plain);
    }
    Strings.EndUpdate();
}
