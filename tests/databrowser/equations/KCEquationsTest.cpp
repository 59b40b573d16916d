/*
 * Builds small equation trees and runs them over parts and kits held in memory, checking the
 * number, the text and the error messages each kind of operand gives. The fixture keeps two
 * separate trees: the equations under one root, and the kit whose parts they read. A test adds
 * operands to an equation or to a free-standing operator, evaluates it against a part or the whole
 * kit, and catches the message boxes on the way. Parts count the reads of their price, a counter
 * shared by all parts, which shows whether a value was worked out again or reused.
 */
#include "databrowser/equations/KCEquations.h"

#include "BrowserTestItems.h"
#include "databrowser/equations/KCEFormulas.h"
#include "databrowser/search/KCSearchCriteriaKinds.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/items/KCTable.h"
#include "tests/appframework/MessageCatcher.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// A part with a price and a name, counting reads of its price; a kit holds parts and kits.
class TPart : public TKCItem {
    KC_ITEM_CLASS(TPart)
    enum : int32_t { piPrice = TKCItem::PropEnd, piColour, piTotal, PropEnd };
    using TKCItem::TKCItem;
    long double GetNumber(int32_t I) override
    {
        if (I == piPrice) {
            ++PriceReads;
            return Price;
        }
        return I == piTotal ? Total : TKCItem::GetNumber(I);
    }
    void SetNumber(int32_t I, long double V) override
    {
        if (I == piPrice)
            Price = double(V);
        else if (I == piTotal)
            Total = double(V);
        else
            TKCItem::SetNumber(I, V);
    }
    // The price read as text counts as a read too, so an operand cannot get at the price through
    // either getter without the counter showing it.
    std::string GetText(int32_t I) override
    {
        if (I == piColour)
            return Colour;
        if (I == piPrice) {
            ++PriceReads;
            return FloatToStr(Price);
        }
        return TKCItem::GetText(I);
    }
    // Total is the field that equations made by NewEquation write to, while Price is the usual
    // input, so applying an equation does not change what it reads.
    double Price = 0, Total = 0;
    std::string Colour;
    // Static, so it adds up over all parts of a test and would carry over into the next one; SetUp
    // puts it back to 0.
    static inline int PriceReads = 0;
};

class TKit : public TKC {
    KC_ITEM_CLASS(TKit)
    using TKC::TKC;
};

// A part that no kit lists as a child class of its own.
class TSparePart : public TPart {
    KC_ITEM_CLASS(TSparePart)
    using TPart::TPart;
};

// Null values are -1 here, read as 0 when asked to.
class TUndefinedPart : public TPart {
    KC_ITEM_CLASS(TUndefinedPart)
    using TPart::TPart;
};

// The rows stand in the order of the enum piPrice, piColour, piTotal. The tests name fields by the
// tags in the first column, so a tag changed here must change there too.
constexpr TKCPropInfo PartProps[] = {
    {"PRC", "Price", ptNumber, psDouble, 0},
    {"COL", "Colour", ptString, psPlainText, 0},
    {"TOT", "Total", ptNumber, psDouble, 0},
};
// TSparePart is missing from this list, and the test on items of a subclass depends on that:
// listed here, a spare part would be found as a child class in its own right and not through
// TPart. Only addresses are taken, so the list can be constant although the class descriptions are
// defined further down.
constexpr const TKCClassInfo* KitChildren[] = {&TPart::ClassInfo, &TKit::ClassInfo,
                                               &TUndefinedPart::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TPart, TKCItem,
                     {.ClassCode = 3301, .DisplayName = "Part", .Props = PartProps});
KC_DEFINE_ITEM_CLASS(TKit, TKC,
                     {.ClassCode = 3302, .DisplayName = "Kit", .ChildClasses = KitChildren});
// The null value is the -1 that tests store as a price to mean "undefined". TPart declares no
// null, so for a plain part -1 is a price like any other.
KC_DEFINE_ITEM_CLASS(TUndefinedPart, TPart,
                     {.ClassCode = 3303,
                      .DisplayName = "Undefined Part",
                      .NullSupported = true,
                      .NullValue = -1.0L});
KC_DEFINE_ITEM_CLASS(TSparePart, TPart, {.ClassCode = 3304, .DisplayName = "Spare Part"});

namespace {

// Root owns Folder and Folder owns the equations; Kit owns the parts. The raw pointers the helpers
// return are therefore borrowed, and hold until their tree is reset or the item is deleted.
class Equations : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        // TSparePart is not registered here; the one test that uses it makes it directly with
        // NewItem.
        for (TKCItemClass C : {&TPart::ClassInfo, &TKit::ClassInfo, &TUndefinedPart::ClassInfo})
            TKCClassManager::Instance()->RegisterClass(C, 1);
        Root = NewItem<TKCEquationsRoot>(nullptr, 0, "Equations Root");
        Folder = static_cast<TKCEquations*>(Root->AddChildOfClass(&TKCEquations::ClassInfo));
        Kit = NewItem<TKit>(nullptr, 1, "Kit");
        TPart::PriceReads = 0;
    }
    // Both trees go before the base class tears down. Left to the unique_ptr members, they would
    // be freed only with the fixture itself, after that.
    void TearDown() override
    {
        Kit.reset();
        Root.reset();
        BrowserTest::TearDown();
    }

    // The equation is aimed at the Total of parts. It has no operands yet; the test adds them, and
    // the last child added is the one that gives the equation its value.
    TKCEquation* NewEquation(const char* Name)
    {
        auto* E = static_cast<TKCEquation*>(Folder->AddChildOfClass(&TKCEquation::ClassInfo));
        E->SetName(Name);
        E->SetTargetClass(&TPart::ClassInfo);
        E->SetTargetProperty("TOT");
        return E;
    }
    // The new child is used unchecked, so the parent must accept class T. A parent that refuses a
    // child returns null, as the lookup does for a second table.
    template <class T> static T* Add(TKC* To, const char* Name = "")
    {
        auto* C = static_cast<T*>(To->AddChildOfClass(&T::ClassInfo));
        C->SetName(Name);
        return C;
    }
    // The value is kept as text and converted on evaluation, which is how a test can put "abc" in.
    // The name matters in some parents: a formula uses it as a variable, a select as the key or
    // lower bound to match.
    static TKCEOperand* Constant(TKC* To, const char* Value, const char* Name = "")
    {
        auto* C = Add<TKCEOperand>(To, Name);
        C->SetValue(Value);
        return C;
    }
    // Writes the fields directly, not through SetNumber. The part's name stays empty, which is why
    // the expected messages begin with an empty pair of quotes.
    TPart* NewPart(TKC* In, double Price, const char* Colour = "")
    {
        auto* P = Add<TPart>(In);
        P->Price = Price;
        P->Colour = Colour;
        return P;
    }
    static std::string Text(TKCECustomOperand* Op, TKCItem* Item)
    {
        std::string S;
        Op->GetValueText(Item, nullptr, S);
        return S;
    }

    std::unique_ptr<TKCEquationsRoot> Root;
    TKCEquations* Folder = nullptr;
    std::unique_ptr<TKit> Kit;
};

// A blank constant counts as 0 without failing, while text that is no number also gives 0 but
// marks the equation failed and shows one message.
TEST_F(Equations, ConstantsAndTheirErrors)
{
    TPart* Part = NewPart(Kit.get(), 1);
    TKCEquation* E = NewEquation("Widget");
    TKCEOperand* C = Constant(E, "12.5");
    EXPECT_DOUBLE_EQ(E->Evaluate(Part, nullptr), 12.5);
    C->SetValue("");
    EXPECT_DOUBLE_EQ(E->Evaluate(Part, nullptr), 0);
    EXPECT_FALSE(E->GetFailed());

    MessageCatcher Boxes;
    C->SetValue("abc");
    // Named only now, so that the message can be seen to end with the name of the constant at
    // fault.
    C->SetName("Const");
    EXPECT_DOUBLE_EQ(E->Evaluate(Part, nullptr), 0);
    EXPECT_TRUE(E->GetFailed());
    EXPECT_EQ(Boxes.Texts(),
              std::vector<std::string>{"\"\" There has been an error converting a value. Most "
                                       "likely this value is blank. [Const]"});
}

// Covers an operand with no target, one whose target class is a base class of the item, and one
// whose target is found by climbing from the item.
TEST_F(Equations, FieldValuesReadTheTargetAndItsUndefinedValue)
{
    auto* Odd = Add<TUndefinedPart>(Kit.get());
    Odd->Price = -1;
    auto* F =
        Add<TKCEPPOperand>(static_cast<TKC*>(Folder->AddChildOfClass(&TKCEquation::ClassInfo)));
    EXPECT_EQ(Text(F, Odd), "Value Missing");
    F->SetTargetClass(&TPart::ClassInfo);
    F->SetTargetProperty("PRC");
    // The property is set by its tag, "PRC", but shown by its display name.
    EXPECT_EQ(F->GetText(TKCEPPOperand::piTargetProperty), "Price");
    EXPECT_DOUBLE_EQ(F->Evaluate(Odd, nullptr), 0) << "the undefined value reads as 0";
    // With the switch off the stored null comes through as it is, so the same item gives -1 where
    // it gave 0 before.
    F->SetReadUndefinedAsZero(false);
    EXPECT_DOUBLE_EQ(F->Evaluate(Odd, nullptr), -1);

    // From a part, a kit's field is read from the nearest enclosing kit.
    auto* KitField =
        Add<TKCEPPOperand>(static_cast<TKC*>(Folder->AddChildOfClass(&TKCEquation::ClassInfo)));
    KitField->SetTargetClass(&TKit::ClassInfo);
    KitField->SetTargetProperty("D");
    auto* Inner = Add<TKit>(Kit.get(), "Inner");
    // Deep lies in Inner, which lies in Kit. The climb stops at the first kit it meets, so the
    // name read is "Inner" and not "Kit".
    TPart* Deep = NewPart(Inner, 3);
    EXPECT_EQ(Text(KitField, Deep), "Inner");
}

TEST_F(Equations, OperatorsFoldAndAggregate)
{
    TPart* Part = NewPart(Kit.get(), 0);
    TKCEquation* E = NewEquation("Widget");
    auto* Div = Add<TKCEOperator>(E, "Ratio");
    Div->SetOperatorType(TKCEOperator::otDivide);
    // 10 / 0 is set to 0 with a message, and 0 / 5 is then 0 without another, so one message is
    // expected for the three constants.
    for (const char* V : {"10", "0", "5"})
        Constant(Div, V);
    MessageCatcher Boxes;
    EXPECT_DOUBLE_EQ(E->Evaluate(Part, nullptr), 0);
    // One message, naming the item and the operator.
    EXPECT_EQ(Boxes.Texts(),
              std::vector<std::string>{"\"\" The equation is trying to divide by 0. The result of "
                                       "this part of the equation has been set to 0 [Ratio]"});

    // "+" over the parts inside a kit, through a kit inside it.
    auto Sum = NewItem<TKCEOperator>(nullptr, 0, "Sum");
    // With a target class set, the operator works over the items of that class found inside the
    // item it is given, not over one item's operands alone.
    Sum->SetTargetClass(&TPart::ClassInfo);
    auto* Price = Add<TKCEPPOperand>(Sum.get());
    Price->SetTargetClass(&TPart::ClassInfo);
    Price->SetTargetProperty("PRC");
    Part->Price = 1;
    NewPart(Kit.get(), 2);
    NewPart(Add<TKit>(Kit.get()), 4);
    // 1 + 2 from the parts directly in the kit, and 4 from the part one kit deeper.
    EXPECT_DOUBLE_EQ(Sum->Evaluate(Kit.get(), nullptr), 7);

    // Texts and whole numbers.
    auto Plus = NewItem<TKCEOperator>(nullptr, 0, "");
    Constant(Plus.get(), "1");
    Constant(Plus.get(), "2");
    // As text, "+" joins its operands, so "1" and "2" give "12" and not 3. With ShowPlus on, the
    // sign is written out instead.
    EXPECT_EQ(Text(Plus.get(), Part), "(12)");
    Plus->SetShowPlus(true);
    EXPECT_EQ(Text(Plus.get(), Part), "(1 + 2)");
    auto Minus = NewItem<TKCEOperator>(nullptr, 0, "");
    Minus->SetOperatorType(TKCEOperator::otSubtract);
    Minus->SetWholeNumberOnly(true);
    Constant(Minus.get(), "10");
    Constant(Minus.get(), "3.5");
    EXPECT_EQ(Text(Minus.get(), Part), "Trunc(10 - 3.5)");
    // 10 - 3.5 is 6.5, cut to 6. The text form shows the same step as "Trunc(...)".
    EXPECT_DOUBLE_EQ(Minus->Evaluate(Part, nullptr), 6);
    EXPECT_EQ(Minus->GetImageIndex(), 25);
    EXPECT_EQ(Minus->GetText(TKCEOperator::piOperatorType), "-");
    // An operator hides the target property it inherits from the field operand; the aggregates
    // here set a target class only.
    EXPECT_TRUE(Minus->GetPropFlags(TKCEPPOperand::piTargetProperty) & pfHidden);
}

// Over a kit, each part gives what it gives by itself: its undefined value, whole numbers,
// a number read through its text, a division by 0, and a kit among the parts.
TEST_F(Equations, AnAggregateGivesEachPartsOwnValue)
{
    TPart* Plain = NewPart(Kit.get(), 2.25, "1.5");
    auto* Odd = Add<TUndefinedPart>(Kit.get());
    Odd->Price = -1;
    Odd->Colour = "2";
    NewPart(Add<TKit>(Kit.get()), 4.75, "3");
    struct TCase {
        const char* Name;
        int32_t Type;
        std::vector<const char*> Tags;
        bool UndefinedAsZero, WholeNumbers;
        double Sum;
        size_t Messages;
    };
    // Prices are 2.25, undefined (-1) and 4.75. Read as 0 the undefined one gives 7, kept it gives
    // 6. Doubled and cut part by part they give 4 + 0 + 9 = 13, where cutting the total would give
    // 14. The colours give 1.5 + 2 + 3 = 6.5. In the last case the parts give 1, 0 (0 / 0, a
    // message) and 1; dividing those in turn gives 1 / 0, a second message, and ends at 0.
    const TCase Cases[] = {
        {"price", TKCEOperator::otAdd, {"PRC"}, true, false, 7, 0},
        {"price, undefined kept", TKCEOperator::otAdd, {"PRC"}, false, false, 6, 0},
        {"twice the price, whole", TKCEOperator::otAdd, {"PRC", "PRC"}, true, true, 13, 0},
        {"colour as a number", TKCEOperator::otAdd, {"COL"}, true, false, 6.5, 0},
        {"price over price", TKCEOperator::otDivide, {"PRC", "PRC"}, true, false, 0, 2},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto Op = NewItem<TKCEOperator>(nullptr, 0, C.Name);
        Op->SetTargetClass(&TPart::ClassInfo);
        Op->SetOperatorType(C.Type);
        Op->SetWholeNumberOnly(C.WholeNumbers);
        for (const char* Tag : C.Tags) {
            auto* F = Add<TKCEPPOperand>(Op.get());
            F->SetTargetClass(&TPart::ClassInfo);
            F->SetTargetProperty(Tag);
            F->SetReadUndefinedAsZero(C.UndefinedAsZero);
        }
        // Made anew for each case, so the count of one case does not include the messages of those
        // before it.
        MessageCatcher Boxes;
        EXPECT_DOUBLE_EQ(Op->Evaluate(Kit.get(), nullptr), C.Sum);
        EXPECT_EQ(Boxes.Texts().size(), C.Messages);
    }
    EXPECT_DOUBLE_EQ(Plain->Price, 2.25);
}

// A spare part sits where a kit allows parts: what looks for spare parts finds it there, and
// what looks for the kit climbs to it from there.
TEST_F(Equations, ItemsOfASubclassAreFoundWhereTheirBaseClassIsAllowed)
{
    NewPart(Kit.get(), 2);
    // Released from its unique_ptr because the kit takes it over on insertion; two owners would
    // delete it twice.
    auto* Spare = NewItem<TSparePart>(nullptr, 9, "Spare").release();
    Spare->Price = 3;
    Kit->InsertChild(Spare, -1, true);
    auto Sum = NewItem<TKCEOperator>(nullptr, 0, "Spares");
    Sum->SetTargetClass(&TSparePart::ClassInfo);
    auto* Price = Add<TKCEPPOperand>(Sum.get());
    Price->SetTargetClass(&TSparePart::ClassInfo);
    Price->SetTargetProperty("PRC");
    // The plain part at 2 must stay out: a search that took every part would give 5.
    EXPECT_DOUBLE_EQ(Sum->Evaluate(Kit.get(), nullptr), 3) << "the spare part's price only";
    auto KitName = NewItem<TKCEPPOperand>(nullptr, 0, "");
    KitName->SetTargetClass(&TKit::ClassInfo);
    KitName->SetTargetProperty("D");
    EXPECT_EQ(Text(KitName.get(), Spare), "Kit");
}

TEST_F(Equations, CriteriaTargetsChooseTheItems)
{
    TPart* Red = NewPart(Kit.get(), 5, "Red");
    TPart* Blue = NewPart(Kit.get(), 7, "Blue");
    TKCEquation* E = NewEquation("Red only");
    auto* Op = Add<TKCEOperator>(E);
    Op->SetTargetClass(&TPart::ClassInfo);
    auto* Price = Add<TKCEPPOperand>(Op);
    Price->SetTargetClass(&TPart::ClassInfo);
    Price->SetTargetProperty("PRC");
    // The criteria target sits among the operator's children beside the price operand, but it
    // selects items and adds no value of its own.
    auto* Target = static_cast<TKCEEquationCriteriaTarget*>(
        Op->AddChildOfClass(&TKCEEquationCriteriaTarget::ClassInfo));
    EXPECT_EQ(Target->GetTargetClass(), &TPart::ClassInfo) << "takes the operand's class";
    EXPECT_TRUE(Target->GetPropFlags(TKCSearchCriteriaTarget::piTargetClass) & pfReadOnly);
    auto* IsRed = static_cast<TKCSearchCriteriaStringItem*>(
        Target->AddChildOfClass(&TKCSearchCriteriaStringItem::ClassInfo));
    IsRed->SetTargetProperty("COL");
    // Lower case "red" matches the colour "Red": this criterion ignores case, unlike the select
    // operand, which does not.
    IsRed->SetValue("red");
    EXPECT_DOUBLE_EQ(E->Evaluate(Red, nullptr), 5);
    EXPECT_DOUBLE_EQ(E->Evaluate(Blue, nullptr), 0);
    EXPECT_DOUBLE_EQ(Op->Evaluate(Kit.get(), nullptr), 5) << "summed over the red parts only";
    // The root's search only borrowed the target: it is still the operator's.
    EXPECT_EQ(Target->GetOwner(), Op);
}

TEST_F(Equations, ACriterionOnAPropertyTheItemCannotGiveDoesNotMatch)
{
    TPart* Red = NewPart(Kit.get(), 5, "Red");
    // A number read from a text property and a yes-or-no read from a number: the part gives
    // neither, so neither criterion matches it.
    const auto OnColourAsNumber = [](TKCEEquationCriteriaTarget* T) {
        auto* C = static_cast<TKCSearchCriteriaNumberItem*>(
            T->AddChildOfClass(&TKCSearchCriteriaNumberItem::ClassInfo));
        C->SetTargetProperty("COL");
        C->SetValueText("3");
    };
    const auto OnPriceAsBoolean = [](TKCEEquationCriteriaTarget* T) {
        auto* C = static_cast<TKCSearchCriteriaBooleanItem*>(
            T->AddChildOfClass(&TKCSearchCriteriaBooleanItem::ClassInfo));
        C->SetTargetProperty("PRC");
        C->SetValueText("Yes");
    };
    // Each lambda has a type of its own, so both are wrapped in std::function to stand in one
    // list.
    for (const auto& Make : {std::function<void(TKCEEquationCriteriaTarget*)>(OnColourAsNumber),
                             std::function<void(TKCEEquationCriteriaTarget*)>(OnPriceAsBoolean)}) {
        TKCEquation* E = NewEquation("Unreadable");
        auto* Op = Add<TKCEOperator>(E);
        Op->SetTargetClass(&TPart::ClassInfo);
        auto* Price = Add<TKCEPPOperand>(Op);
        Price->SetTargetClass(&TPart::ClassInfo);
        Price->SetTargetProperty("PRC");
        Make(static_cast<TKCEEquationCriteriaTarget*>(
            Op->AddChildOfClass(&TKCEEquationCriteriaTarget::ClassInfo)));
        // The part's price is 5, so a criterion that was skipped instead of failing to match would
        // show here as 5.
        EXPECT_DOUBLE_EQ(E->Evaluate(Red, nullptr), 0);
        EXPECT_DOUBLE_EQ(Op->Evaluate(Kit.get(), nullptr), 0);
        // This local hides the fixture's Text helper for the rest of the block, hence the direct
        // call to GetValueText.
        std::string Text;
        E->GetValueText(Red, nullptr, Text);
        // Leaving off the first letter finds both "Error" and "error".
        EXPECT_EQ(Text.find("rror"), std::string::npos) << Text;
    }
}

TEST_F(Equations, Formulas)
{
    TPart* Part = NewPart(Kit.get(), 1);
    auto F = NewItem<TKCEFormula>(nullptr, 0, "F");
    Constant(F.get(), "3", "a");
    Constant(F.get(), "4", "B");
    // The operands' names are the variables, matched without regard to case: "A" finds the
    // constant named "a". 3 * 2 + 4 gives 10.
    F->SetFormula("A*2+B");
    EXPECT_DOUBLE_EQ(F->Evaluate(Part, nullptr), 10);
    EXPECT_EQ(Text(F.get(), Part), "10.00");
    F->SetFormula("A*2+C");
    EXPECT_DOUBLE_EQ(F->Evaluate(Part, nullptr), 6) << "an unknown name counts as 0";
    EXPECT_EQ(Text(F.get(), nullptr), "TKCItem class error");
    F->SetFormula("");
    EXPECT_EQ(Text(F.get(), Part), "Empty Equation String");

    // A formula that does not parse, and one that fails to evaluate, make the equation fail.
    MessageCatcher Boxes;
    TKCEquation* E = NewEquation("Widget");
    auto* G = Add<TKCEFormula>(E, "Ratio");
    Constant(G, "0", "Z");
    G->SetFormula("1/");
    EXPECT_DOUBLE_EQ(E->Evaluate(Part, nullptr), 0);
    EXPECT_TRUE(E->GetFailed());
    // rfind with position 0 can match only at the start, so this checks that the text begins with
    // the phrase.
    EXPECT_EQ(Text(G, Part).rfind("Error parsing expression (", 0), 0u);
    G->SetFormula("1/Z");
    // 99 is a marker: neither 0 nor any result of the formula, so it survives only if ApplyTo
    // writes nothing.
    Part->Total = 99;
    EXPECT_FALSE(E->ApplyTo(Part));
    EXPECT_DOUBLE_EQ(Part->Total, 99) << "a failed division is not written";
    ASSERT_EQ(Boxes.Count(), 2u);
    // The second box comes from ApplyTo, the only call made with "1/Z"; the first one belongs to
    // the formula that did not parse.
    EXPECT_NE(Boxes.Texts()[1].find("Error evaluating expression ("), std::string::npos);
    EXPECT_TRUE(G->SupportsInterface(IID_IKCExpressionProperty));
    EXPECT_TRUE(G->PropSupportsInterface(TKCEFormula::piFormula, IID_IKCExpressionProperty));
}

TEST_F(Equations, Selects)
{
    TPart* Part = NewPart(Kit.get(), 15, "red");
    auto S = NewItem<TKCESelect>(nullptr, 0, "S");
    S->SetTargetClass(&TPart::ClassInfo);
    S->SetTargetProperty("PRC");
    // Ranged children are named by their lower bound, bound included: 15 falls under "10" and
    // gives 2, 25 under "20" gives 3, and 0 under "0" gives 1. -5 is below every bound and falls
    // to the last child, 3.
    S->SetRanged(true);
    Constant(S.get(), "1", "0");
    Constant(S.get(), "2", "10");
    Constant(S.get(), "3", "20");
    for (auto [Price, Expected] : {std::pair{15.0, 2.0}, {25.0, 3.0}, {-5.0, 3.0}, {0.0, 1.0}}) {
        Part->Price = Price;
        EXPECT_DOUBLE_EQ(S->Evaluate(Part, nullptr), Expected) << Price;
    }

    auto ByName = NewItem<TKCESelect>(nullptr, 0, "S");
    ByName->SetTargetClass(&TPart::ClassInfo);
    ByName->SetTargetProperty("COL");
    Constant(ByName.get(), "1", "Red");
    Constant(ByName.get(), "2", "Blue");
    EXPECT_DOUBLE_EQ(ByName->Evaluate(Part, nullptr), 2) << "case-sensitive, so the last child";
    ByName->SetDefaultToLastChild(false);
    // With the default switched off, "red" still matches neither "Red" nor "Blue", and no match
    // now gives 0.
    EXPECT_DOUBLE_EQ(ByName->Evaluate(Part, nullptr), 0);
    Part->Colour = "Red";
    EXPECT_DOUBLE_EQ(ByName->Evaluate(Part, nullptr), 1);
}

TEST_F(Equations, Lookups)
{
    // The colour "b" is the row key and the name "Y" the column key. The row is found although the
    // table says "B", so this match ignores case.
    TPart* Part = NewPart(Kit.get(), 0, "b");
    Part->SetName("Y");
    auto L = NewItem<TKCELookup>(nullptr, 0, "L");
    EXPECT_EQ(Text(L.get(), Part), "") << "no table";
    auto* Table = static_cast<TKCTable*>(L->AddChildOfClass(&TKCTable::ClassInfo));
    EXPECT_EQ(L->AddChildOfClass(&TKCTable::ClassInfo), nullptr) << "one table only";
    // Columns are added left to right, and the first one made holds the row keys; the values to
    // look up start in the second.
    auto Column = [&](const char* Name, std::vector<std::string> Values) {
        auto* C = static_cast<TKCTableColumn*>(Table->CreateChild(120, -1, true));
        C->SetName(Name);
        TStringList Lines;
        for (const auto& V : Values)
            Lines.Add(V);
        C->SetValues(Lines);
    };
    Table->SetRowCount(2);
    Column("Key", {"A", "B"});
    Column("X", {"1", "2"});
    Column("Y", {"3", "4"});
    L->SetRowTargetClass(&TPart::ClassInfo);
    L->SetRowTargetProperty("COL");
    L->SetColumnTargetClass(&TPart::ClassInfo);
    L->SetColumnTargetProperty("D");
    EXPECT_DOUBLE_EQ(L->Evaluate(Part, nullptr), 4) << "row B, column Y";
    L->SetColumnTargetProperty("");
    EXPECT_DOUBLE_EQ(L->Evaluate(Part, nullptr), 2) << "row key only: the second column";
    L->SetRowTargetProperty("");
    L->SetColumnTargetProperty("D");
    EXPECT_DOUBLE_EQ(L->Evaluate(Part, nullptr), 4) << "column key only: the second row";
    EXPECT_EQ(L->GetPropTargetClass("CTP"), &TPart::ClassInfo);
    EXPECT_TRUE(L->SupportsInterface(IID_IKCPropTargetClass));

    // A kept link to a preset that is not found is no preset: the item's class decides, and a
    // part is no undefined part.
    L->SetRowTargetClass(&TUndefinedPart::ClassInfo);
    L->SetRowTargetProperty("COL");
    L->SetNumber(TKCELookup::piRowLookupPreset, 7);
    for (const char* ColumnTag : {"", "D"}) {
        L->SetColumnTargetProperty(ColumnTag);
        EXPECT_EQ(Text(L.get(), Part), "") << "column \"" << ColumnTag << "\"";
    }
    EXPECT_EQ(L->GetNumber(TKCELookup::piRowLookupPreset), 7);

    // A table of one row and one column answers nothing, without a crash.
    auto Small = NewItem<TKCELookup>(nullptr, 0, "L");
    auto* T1 = static_cast<TKCTable*>(Small->AddChildOfClass(&TKCTable::ClassInfo));
    T1->SetRowCount(1);
    static_cast<TKCTableColumn*>(T1->CreateChild(120, -1, true))->SetName("Key");
    Small->SetRowTargetClass(&TPart::ClassInfo);
    Small->SetRowTargetProperty("COL");
    Small->SetColumnTargetClass(&TPart::ClassInfo);
    Small->SetColumnTargetProperty("D");
    EXPECT_DOUBLE_EQ(Small->Evaluate(Part, nullptr), 0);
}

TEST_F(Equations, EquationValuesReuseOrRecalculate)
{
    TPart* Part = NewPart(Kit.get(), 6);
    TKCEquation* Base = NewEquation("Base");
    auto* Price = Add<TKCEPPOperand>(Base);
    Price->SetTargetClass(&TPart::ClassInfo);
    Price->SetTargetProperty("PRC");
    TKCEquation* User = NewEquation("User");
    auto* V = Add<TKCEEquationValue>(User);
    V->SetEquation(Base);
    EXPECT_EQ(V->GetText(TKCEEquationValue::piEquation), "Base");
    EXPECT_DOUBLE_EQ(User->Evaluate(Part, nullptr), 6);
    // Taken after the first evaluation, which did read the price; the second must leave the
    // counter where it is.
    const int Reads = TPart::PriceReads;
    EXPECT_DOUBLE_EQ(User->Evaluate(Part, nullptr), 6);
    EXPECT_EQ(TPart::PriceReads, Reads) << "the same item takes the last value";
    V->SetRecalculate(true);
    EXPECT_DOUBLE_EQ(User->Evaluate(Part, nullptr), 6);
    EXPECT_GT(TPart::PriceReads, Reads);

    // Two equations that refer to each other end with an error, not a stack overflow.
    MessageCatcher Boxes;
    // Added last, so it now gives Base its value, and with both links set to recalculate each
    // equation evaluates the other in turn.
    auto* Back = Add<TKCEEquationValue>(Base);
    Back->SetEquation(User);
    Back->SetRecalculate(true);
    EXPECT_DOUBLE_EQ(User->Evaluate(Part, nullptr), 0);
    EXPECT_TRUE(User->GetFailed());
    EXPECT_GE(Boxes.Count(), 1u);

    // A deleted equation gives 0 and is forgotten.
    delete Base;
    EXPECT_DOUBLE_EQ(V->Evaluate(Part, nullptr), 0);
    EXPECT_EQ(V->GetNumber(TKCEEquationValue::piEquationID), -1);
}

TEST_F(Equations, EquationsKeepTheirLastRunAndApply)
{
    TPart* Part = NewPart(Kit.get(), 2);
    TKCEquation* E = NewEquation("Widget");
    EXPECT_TRUE(E->AppliesTo(Part));
    EXPECT_FALSE(E->AppliesTo(Kit.get()));
    Constant(E, "1");
    TKCEOperand* Second = Constant(E, "8");
    EXPECT_DOUBLE_EQ(E->Evaluate(Part, nullptr), 8) << "the last child's value";
    EXPECT_DOUBLE_EQ(E->GetLastValue(), 8);
    EXPECT_EQ(E->GetLastItem(), Part);

    MessageCatcher Boxes;
    Second->SetValue("x");
    auto* Bad = Constant(E, "y", "Ratio");
    (void)Bad;
    // Both "x" and "y" fail to convert, yet one box is shown, for the later of them. The first
    // constant is still good, but the last child decides the result.
    EXPECT_DOUBLE_EQ(E->Evaluate(Part, nullptr), 0);
    EXPECT_TRUE(E->GetFailed());
    EXPECT_DOUBLE_EQ(E->GetLastValue(), 8) << "the last good result stays";
    ASSERT_EQ(Boxes.Count(), 1u) << "one box, with the second error";
    EXPECT_NE(Boxes.Texts()[0].find("[Ratio]"), std::string::npos);

    Second->SetValue("3");
    Bad->SetValue("5");
    // A good run clears the failed flag left by the one before, and the last child's 5 is written
    // to the part's Total.
    EXPECT_TRUE(E->ApplyTo(Part));
    EXPECT_FALSE(E->GetFailed());
    EXPECT_DOUBLE_EQ(Part->Total, 5);

    // An equation without a target property has nowhere to write, so it applies to no part even
    // when the class fits.
    E->SetTargetProperty("");
    EXPECT_FALSE(E->AppliesTo(Part));
    EXPECT_FALSE(E->ApplyTo(Part));
}

TEST_F(Equations, TheTreeReadsBackWithTheSameValues)
{
    TPart* Part = NewPart(Kit.get(), 4, "red");
    TKCEquation* E = NewEquation("All kinds");
    // The equation's own last value (nothing yet), then the formula as the last child.
    auto* EV = Add<TKCEEquationValue>(E, "EV");
    EV->SetEquation(E);
    auto* F = Add<TKCEFormula>(E, "F");
    F->SetFormula("A+B+C+D");
    Constant(F, "1", "A");
    auto* Op = Add<TKCEOperator>(F, "B");
    Op->SetOperatorType(TKCEOperator::otMultiply);
    Op->SetWholeNumberOnly(true);
    auto* Price = Add<TKCEPPOperand>(Op);
    Price->SetTargetClass(&TPart::ClassInfo);
    Price->SetTargetProperty("PRC");
    Constant(Op, "2.5");
    auto* Sel = Add<TKCESelect>(F, "C");
    Sel->SetTargetClass(&TPart::ClassInfo);
    Sel->SetTargetProperty("COL");
    Sel->SetDefaultToLastChild(false);
    // The name is in the same case as the part's colour, as a select needs; with the default off,
    // a mismatch would give 0 and not 100.
    Constant(Sel, "100", "red");
    auto* L = Add<TKCELookup>(F, "D");
    auto* Table = static_cast<TKCTable*>(L->AddChildOfClass(&TKCTable::ClassInfo));
    Table->SetRowCount(1);
    auto* Keys = static_cast<TKCTableColumn*>(Table->CreateChild(120, -1, true));
    Keys->SetName("Key");
    TStringList K;
    K.Add("red");
    Keys->SetValues(K);
    auto* Values = static_cast<TKCTableColumn*>(Table->CreateChild(120, -1, true));
    Values->SetName("V");
    TStringList V;
    V.Add("1000");
    Values->SetValues(V);
    // Only a row target is set, so the value comes from the second column: row "red" gives 1000.
    L->SetRowTargetClass(&TPart::ClassInfo);
    L->SetRowTargetProperty("COL");
    auto* Target = static_cast<TKCEEquationCriteriaTarget*>(
        Op->AddChildOfClass(&TKCEEquationCriteriaTarget::ClassInfo));
    auto* Cheap = static_cast<TKCSearchCriteriaNumberItem*>(
        Target->AddChildOfClass(&TKCSearchCriteriaNumberItem::ClassInfo));
    Cheap->SetTargetProperty("PRC");
    Cheap->SetComparisonType(2);
    // The price of 4 has to meet this criterion, or the operator would add 0 instead of 10 and the
    // total would be 1101.
    Cheap->SetValue(50);
    const double Expected = E->Evaluate(Part, nullptr);
    EXPECT_DOUBLE_EQ(Expected, 1111) << "1 + Trunc(4 * 2.5) + 100 + 1000";

    const TBytes Bytes = WriteItemRecord(*Root);
    auto Copy = NewItem<TKCEquationsRoot>(nullptr, 0, "");
    ReadItemRecord(*Copy, Bytes);
    // The copy's first item is the folder and the folder's first item the equation. The cast is
    // not checked, so the class is asserted before anything else is called on it.
    auto* CopyE = static_cast<TKCEquation*>(static_cast<TKC*>(Copy->GetItem(0))->GetItem(0));
    ASSERT_TRUE(CopyE->IsInstanceOf(&TKCEquation::ClassInfo));
    EXPECT_EQ(CopyE->GetName(), "All kinds");
    EXPECT_EQ(CopyE->GetTargetProperty(), "TOT");
    // The part lies outside the written tree, so original and copy are evaluated against the same
    // item and any difference comes from the writing or the reading.
    EXPECT_DOUBLE_EQ(CopyE->Evaluate(Part, nullptr), Expected);
    std::string A, B;
    E->GetValueText(Part, nullptr, A);
    CopyE->GetValueText(Part, nullptr, B);
    EXPECT_EQ(A, B);
}

} // namespace
