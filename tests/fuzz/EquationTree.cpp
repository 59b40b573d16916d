// fuzz-links: databrowser
// An equations root read from arbitrary bytes, then every equation evaluated and shown for the
// items of a small tree. A damaged record may only raise TKCException; evaluation never
// raises, never loops and never reads a freed item.
#include "databrowser/equations/KCEFormulas.h"
#include "databrowser/equations/KCEquations.h"
#include "databrowser/search/KCSearchCriteriaKinds.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/items/KCTable.h"
#include "itemframework/items/KCTraveler.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "itemframework/items/KCException.h"

#include "tests/fuzz/FuzzRecords.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class TFuzzPart : public TKCItem {
    KC_ITEM_CLASS(TFuzzPart)
    enum : int32_t { piPrice = TKCItem::PropEnd, piColour, PropEnd };
    using TKCItem::TKCItem;
    long double GetNumber(int32_t I) override
    {
        return I == piPrice ? Price : TKCItem::GetNumber(I);
    }
    std::string GetText(int32_t I) override { return I == piColour ? Colour : TKCItem::GetText(I); }
    double Price = 0;
    std::string Colour;
};

class TFuzzKit : public TKC {
    KC_ITEM_CLASS(TFuzzKit)
    using TKC::TKC;
};

constexpr TKCPropInfo PartProps[] = {{"PRC", "Price", ptNumber, psDouble, 0},
                                     {"COL", "Colour", ptString, psPlainText, 0}};
constexpr const TKCClassInfo* KitChildren[] = {&TFuzzPart::ClassInfo, &TFuzzKit::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TFuzzPart, TKCItem,
                     {.ClassCode = 3401, .DisplayName = "Part", .Props = PartProps});
KC_DEFINE_ITEM_CLASS(TFuzzKit, TKC,
                     {.ClassCode = 3402, .DisplayName = "Kit", .ChildClasses = KitChildren});

namespace {

template <class T> T* Add(TKC* To, const char* Name)
{
    auto* C = static_cast<T*>(To->AddChildOfClass(&T::ClassInfo));
    C->SetName(Name);
    return C;
}

// A root with an equation of every operand kind, as record bytes: the input of the empty run and
// the corpus seed (written where PADREL_FUZZ_SEED_DIR says).
std::vector<uint8_t> ReferenceRoot()
{
    auto Root = NewItem<TKCEquationsRoot>(nullptr, 0, "Root");
    auto* Folder = Add<TKCEquations>(Root.get(), "Folder");
    auto* E = Add<TKCEquation>(Folder, "E");
    E->SetTargetClass(&TFuzzPart::ClassInfo);
    E->SetTargetProperty("PRC");
    auto* V = Add<TKCEEquationValue>(E, "V");
    V->SetEquation(E);
    V->SetRecalculate(true);
    auto* F = Add<TKCEFormula>(E, "F");
    F->SetFormula("A/B+C*D");
    Add<TKCEOperand>(F, "A")->SetValue("3");
    auto* Op = Add<TKCEOperator>(F, "B");
    Op->SetTargetClass(&TFuzzPart::ClassInfo);
    Op->SetOperatorType(TKCEOperator::otDivide);
    auto* P = Add<TKCEPPOperand>(Op, "P");
    P->SetTargetClass(&TFuzzPart::ClassInfo);
    P->SetTargetProperty("PRC");
    auto* T = Add<TKCEEquationCriteriaTarget>(Op, "T");
    auto* C = static_cast<TKCSearchCriteriaStringItem*>(
        T->AddChildOfClass(&TKCSearchCriteriaStringItem::ClassInfo));
    C->SetTargetProperty("COL");
    C->SetValue("red");
    auto* S = Add<TKCESelect>(F, "C");
    S->SetTargetClass(&TFuzzPart::ClassInfo);
    S->SetTargetProperty("PRC");
    S->SetRanged(true);
    Add<TKCEOperand>(S, "0")->SetValue("1");
    Add<TKCEOperand>(S, "10")->SetValue("2");
    auto* L = Add<TKCELookup>(F, "D");
    auto* Table = static_cast<TKCTable*>(L->AddChildOfClass(&TKCTable::ClassInfo));
    Table->SetRowCount(1);
    Table->CreateChild(120, -1, true)->SetName("Key");
    L->SetRowTargetClass(&TFuzzPart::ClassInfo);
    L->SetRowTargetProperty("COL");
    return FuzzRecordBytes(*Root);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const bool Registered = [] {
        for (TKCItemClass C : {&TFuzzPart::ClassInfo, &TFuzzKit::ClassInfo})
            TKCClassManager::Instance()->RegisterClass(C, 1);
        return true;
    }();
    (void)Registered;
    static const std::vector<uint8_t> Reference = ReferenceRoot();
    if (Size == 0) {
        Data = Reference.data();
        Size = Reference.size();
    }
    // Codes an input stored must not reach the next input.
    TKUniqueIDManager::ReleaseInstance();
    auto Root = NewItem<TKCEquationsRoot>(nullptr, 0, "");
    if (!ReadFuzzRecord(*Root, Data, Size))
        return 0;
    auto Kit = NewItem<TFuzzKit>(nullptr, 1, "Kit");
    try {
        for (int I = 0; I < 3; ++I) {
            auto* Part = static_cast<TFuzzPart*>(Kit->AddChildOfClass(&TFuzzPart::ClassInfo));
            Part->Price = I * 5;
            Part->Colour = I ? "red" : "blue";
        }
    } catch (const TKCException&) {
        // A stored code at the top of the range leaves no code for new items: an error the
        // program reports, not a fault.
        return 0;
    }
    std::vector<TKCEquation*> Found;
    for (TKCFastTraveler Walk(Root.get()); !Walk.IsDone(); Walk.Next())
        if (Walk.GetCurrent()->IsInstanceOf(&TKCEquation::ClassInfo))
            Found.push_back(static_cast<TKCEquation*>(Walk.GetCurrent()));
    for (TKCEquation* E : Found) {
        std::string Text;
        E->Evaluate(Kit.get(), nullptr);
        E->GetValueText(Kit.get(), nullptr, Text);
        for (int32_t I = 0; I < Kit->GetCount(); ++I) {
            E->Evaluate(Kit->GetItem(I), nullptr);
            E->GetValueText(Kit->GetItem(I), nullptr, Text);
        }
    }
    return 0;
}
