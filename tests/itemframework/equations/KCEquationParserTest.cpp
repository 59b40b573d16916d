/*
 * Checks how the equation parser resolves references such as 120:5[2]@AMT against a tree of items,
 * and how the class tables behind the tree are searched. The item classes pair a property table
 * with a GetNumber override, and the class definitions give them the codes that equations name.
 * The fixture builds one ledger tree before each of its tests, which mostly hand an item and an
 * equation to the shared parser and compare value and error text. The ClassContainment tests work
 * on class descriptions alone and need no tree.
 */
#include "itemframework/equations/KCEquationParser.h"

#include "ItemTestFixture.h"
#include "itemframework/equations/EquationParser.h"
#include "itemframework/items/KC.h"
#include "itemframework/text/KCResStrings.h"

#include <gtest/gtest.h>
#include <map>

// A small ledger model: ledgers (120) hold entries (5), groups (7) of entries and sub-entries
// (6, derived from entries), optional amounts (8) whose -1 means "no value", links (9) that
// bridge to another ledger, and formula items (10) whose value is an equation of their own.
class TEqEntry : public TKCItem {
    KC_ITEM_CLASS(TEqEntry)
    enum : int32_t { piAmount = TKCItem::PropEnd, piLabel, piKind, PropEnd };
    using TKCItem::TKCItem;
    // Own properties are numbered from TKCItem::PropEnd in the order of EntryProps, so the enum
    // and that table must change together. The label is text and has no branch here; its index
    // goes on to the base class.
    long double GetNumber(int32_t Index) override
    {
        return Index == piAmount ? Amount : Index == piKind ? Kind : TKCItem::GetNumber(Index);
    }
    double Amount = 0;
    int32_t Kind = 0;
};

class TEqSubEntry : public TEqEntry {
    KC_ITEM_CLASS(TEqSubEntry)
    using TEqEntry::TEqEntry;
};

class TEqOptional : public TKCItem {
    KC_ITEM_CLASS(TEqOptional)
    using TKCItem::TKCItem;
    long double GetNumber(int32_t Index) override
    {
        return Index == TKCItem::PropEnd ? Amount : TKCItem::GetNumber(Index);
    }
    double Amount = 0;
};

class TEqGroup : public TKC {
    KC_ITEM_CLASS(TEqGroup)
    using TKC::TKC;
};

class TEqLedger : public TKC {
    KC_ITEM_CLASS(TEqLedger)
    enum : int32_t { piAmount = TKC::PropEnd, piQuantity, piLower, PropEnd };
    using TKC::TKC;
    long double GetNumber(int32_t Index) override
    {
        switch (Index) {
        case piAmount:
            return Amount;
        case piQuantity:
            return Quantity;
        // There is a real number behind the lower-case tag, so the failure of @low in the tests
        // comes from the tag's case and not from a missing value.
        case piLower:
            return 1;
        default:
            return TKC::GetNumber(Index);
        }
    }
    // The way up across a bridge: the search for owners goes on from this ledger to the link,
    // which is how an entry in a bridged ledger reaches 9:@RATE.
    TKCItem* GetBridgeOwner() const override { return BridgeOwner; }
    double Amount = 0;
    int32_t Quantity = 0;
    TKCItem* BridgeOwner = nullptr;
};

class TEqLink : public TKC {
    KC_ITEM_CLASS(TEqLink)
    using TKC::TKC;
    long double GetNumber(int32_t Index) override
    {
        return Index == TKC::PropEnd ? 0.5 : TKC::GetNumber(Index);
    }
    // The way down across a bridge. Index 0 is the single target, and null for the next index
    // tells a caller that there are no more.
    TKCItem* GetBridge(int32_t Index) const override { return Index == 0 ? Target : nullptr; }
    TEqLedger* Target = nullptr;
};

class TEqFormula : public TKCItem {
    KC_ITEM_CLASS(TEqFormula)
    using TKCItem::TKCItem;
    long double GetNumber(int32_t Index) override
    {
        if (Index != TKCItem::PropEnd)
            return TKCItem::GetNumber(Index);
        std::string error;
        // Starts a second evaluation on the shared parser while an outer one may still be running,
        // so the parser has to keep the state of the two apart. References in Formula start from
        // this item.
        const double v = TKCEquationParser::Instance()->Evaluate(this, Formula, error);
        // Stored only on failure, so an outer level that ends cleanly does not wipe out the
        // message of a deeper one.
        if (!error.empty())
            InnermostError = error;
        return v;
    }
    std::string Formula;
    std::string InnermostError;
};

namespace {

constexpr TKCPropInfo EntryProps[] = {
    {"AMT", "Amount", ptNumber, psDouble, 0},
    {"LBL", "Label", ptString, psPlainText, 0},
    {"KIND", "Kind", ptListIndex, psPickList, 0},
};
constexpr TKCPropInfo OptionalProps[] = {{"AMT", "Amount", ptNumber, psDouble, 0}};
constexpr TKCPropInfo LedgerProps[] = {
    {"AMT", "Amount", ptNumber, psDouble, 0},
    {"QTY", "Quantity", ptNumber, psInt32, 0},
    {"low", "Lower", ptNumber, psInt32, 0},
};
constexpr TKCPropInfo LinkProps[] = {{"RATE", "Rate", ptNumber, psDouble, 0}};
constexpr TKCPropInfo FormulaProps[] = {{"F", "Formula", ptNumber, psDouble, pfReadOnly}};

// Groups and ledgers list each other, so the class graph has cycles and a search through it must
// remember where it has been. The tables take only addresses, which lets them stand before the
// class definitions.
constexpr const TKCClassInfo* GroupChildren[] = {&TEqEntry::ClassInfo, &TEqSubEntry::ClassInfo,
                                                 &TEqLedger::ClassInfo, &TEqGroup::ClassInfo};
constexpr const TKCClassInfo* LedgerChildren[] = {&TEqEntry::ClassInfo,    &TEqGroup::ClassInfo,
                                                  &TEqOptional::ClassInfo, &TEqLink::ClassInfo,
                                                  &TEqFormula::ClassInfo,  &TEqLedger::ClassInfo};
constexpr const TKCClassInfo* LinkBridges[] = {&TEqLedger::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TEqEntry, TKCItem,
                     {.ClassCode = 5, .DisplayName = "Entry", .Props = EntryProps});
KC_DEFINE_ITEM_CLASS(TEqSubEntry, TEqEntry, {.ClassCode = 6, .DisplayName = "Sub Entry"});
// An amount of -1 reads as undefined and the item is skipped, so 8[1]@AMT from L gives the 4 of O2
// and not the -1 of O1.
KC_DEFINE_ITEM_CLASS(TEqOptional, TKCItem,
                     {.ClassCode = 8,
                      .DisplayName = "Optional",
                      .NullSupported = true,
                      .NullValue = -1.0L,
                      .Props = OptionalProps});
KC_DEFINE_ITEM_CLASS(TEqGroup, TKC,
                     {.ClassCode = 7, .DisplayName = "Group", .ChildClasses = GroupChildren});
KC_DEFINE_ITEM_CLASS(TEqLedger, TKC,
                     {.ClassCode = 120,
                      .DisplayName = "Ledger",
                      .Props = LedgerProps,
                      .ChildClasses = LedgerChildren});
// The child list is empty, so a search can leave a link through BridgeClasses alone. The
// containment tests use this to tell answer 2 from answer 1.
KC_DEFINE_ITEM_CLASS(TEqLink, TKC,
                     {.ClassCode = 9,
                      .DisplayName = "Link",
                      .Props = LinkProps,
                      .ChildClasses = TKCClassList{},
                      .BridgeClasses = LinkBridges});
KC_DEFINE_ITEM_CLASS(TEqFormula, TKCItem,
                     {.ClassCode = 10, .DisplayName = "Formula", .Props = FormulaProps});

namespace {

// CreateChild picks the class by its code, and the cast relies on the result being a T, so the
// code of T must not be shared with another child class of Parent.
template <class T> T* Add(TKC* Parent, const std::string& Name)
{
    auto* item = static_cast<T*>(Parent->CreateChild(T::ClassInfo.ClassCode(), -1, false));
    item->SetName(Name);
    return item;
}

TEqEntry* AddEntry(TKC* Parent, const std::string& Name, double Amount)
{
    auto* e = Add<TEqEntry>(Parent, Name);
    e->Amount = Amount;
    return e;
}

// Not an item: something observable of another kind.
class TPlainSubject : public TKObservedItem {
public:
    void SetName(const std::string&) override {}
};

// The ledger of the tests:
//
//   L  ledger 120, AMT 1000, QTY 3
//     E1 entry 10, E2 entry 20
//     G  group: E3 entry 30, S1 sub-entry 500
//     O1 optional (undefined), O2 optional 4
//     E4 entry 40
class ItemEquationTest : public ItemTest {
protected:
    // The order of insertion decides the indexes. G comes before E4, so a depth-first walk meets
    // E1, E2, E3, E4 and 5[3] is the 30 inside the group; a walk level by level would give 40.
    void SetUp() override
    {
        ItemTest::SetUp();
        L = NewItem<TEqLedger>(nullptr, 1, "L");
        L->Amount = 1000;
        L->Quantity = 3;
        E1 = AddEntry(L.get(), "E1", 10);
        AddEntry(L.get(), "E2", 20);
        G = Add<TEqGroup>(L.get(), "G");
        E3 = AddEntry(G, "E3", 30);
        Add<TEqSubEntry>(G, "S1")->Amount = 500;
        O1 = Add<TEqOptional>(L.get(), "O1");
        O1->Amount = -1;
        Add<TEqOptional>(L.get(), "O2")->Amount = 4;
        AddEntry(L.get(), "E4", 40);
    }
    // Dropping the shared parser here keeps its state out of the next test. L itself is freed
    // later, with the fixture object.
    void TearDown() override
    {
        TKCEquationParser::ReleaseInstance();
        ItemTest::TearDown();
    }
    double Eval(TKObservedItem* Item, const std::string& Equation, std::string& Error)
    {
        return TKCEquationParser::Instance()->Evaluate(Item, Equation, Error);
    }

    // Owns the root; the raw pointers below lead into its tree and must not be used after it is
    // gone.
    std::unique_ptr<TEqLedger> L;
    TEqEntry* E1 = nullptr;
    TEqEntry* E3 = nullptr;
    TEqGroup* G = nullptr;
    TEqOptional* O1 = nullptr;
};

// Name is the reference as the parser reports it, in upper case and without a surrounding
// function: @low becomes @LOW, and SUM(5[5]@AMT) is reported as 5[5]@AMT.
std::string Unresolved(const std::string& Name)
{
    return "Error evaluating expression (Equation error : Unknown variable reference type (" +
           Name + ").)";
}

} // namespace

// The entries under L are 10, 20, 30 and 40, so SUM is 100, AVG is 100 / 4 = 25 and SUMSQR is 100
// + 400 + 900 + 1600 = 3000. The index inside an aggregate does not limit it, as SUM(5[4]@AMT) is
// still 100, but it must name an existing item, or the reference is unresolved.
TEST_F(ItemEquationTest, EquationsOverTheTree)
{
    // A prefix such as 120: first moves to an owner. For E3, 120:@AMT - @AMT is 1000 - 30 = 970,
    // and 120:5[2]@AMT is the second entry of L, 20.
    struct Case {
        const char* Where;
        const char* Equation;
        double Value;
        std::string Error;
    } cases[] = {
        // Plain tags of the item itself.
        {"L", "@AMT", 1000, ""},
        {"L", "@amt / _QTY", 1000.0 / 3, ""},
        {"E3", "@AMT*2", 60, ""},
        {"E3", "@KIND+1", 1, ""},
        {"L", "@LBL", 0, Unresolved("@LBL")},
        {"E3", "@LBL", 0, Unresolved("@LBL")},
        {"L", "@NONE", 0, Unresolved("@NONE")},
        // Only upper-case tags can be named.
        {"L", "@low", 0, Unresolved("@LOW")},
        {"O1", "@AMT", 0, Unresolved("@AMT")},
        // Owners by class code.
        {"E3", "120:@AMT", 1000, ""},
        {"E3", "120:@AMT - @AMT", 970, ""},
        {"E3", "999:@AMT", 0, Unresolved("999:@AMT")},
        {"E3", "7:@AMT", 0, Unresolved("7:@AMT")},
        // Indexed children, depth first; sub-entries are not entries here.
        {"L", "5[1]@AMT", 10, ""},
        {"L", "5[3]@AMT", 30, ""},
        {"L", "5[4]@AMT", 40, ""},
        {"L", "5[5]@AMT", 0, Unresolved("5[5]@AMT")},
        {"L", "5[0]@AMT", 0, Unresolved("5[0]@AMT")},
        {"L", "6[1]@AMT", 500, ""},
        {"L", "8[1]@AMT", 4, ""},
        {"G", "5[1]@AMT", 30, ""},
        {"G", "5[2]@AMT", 0, Unresolved("5[2]@AMT")},
        {"E3", "5[1]@AMT", 0, Unresolved("5[1]@AMT")},
        {"E3", "120:5[2]@AMT", 20, ""},
        {"L", "5[1]@LBL", 0, Unresolved("5[1]@LBL")},
        {"L", "42[1]@AMT", 0, Unresolved("42[1]@AMT")},
        // Aggregates over the class, undefined values skipped.
        {"L", "SUM(5[1]@AMT)", 100, ""},
        {"L", "AVG(5[1]@AMT)", 25, ""},
        {"L", "ENTCNT(5[1]@AMT)", 4, ""},
        {"L", "SUMSQR(5[1]@AMT)", 3000, ""},
        {"L", "SUM(5[4]@AMT)", 100, ""},
        {"L", "SUM(5[1]@AMT)/ENTCNT(5[1]@AMT) - AVG(5[1]@AMT)", 0, ""},
        {"L", "SUM(8[1]@AMT) + ENTCNT(8[1]@AMT)", 5, ""},
        {"G", "SUM(5[1]@AMT)", 30, ""},
        {"E3", "SUM(120:5[1]@AMT)", 100, ""},
        {"E3", "SUM(120:@AMT)", 1000, ""},
        {"L", "SUM(5[5]@AMT)", 0, Unresolved("5[5]@AMT")},
        {"L", "SUM(42[1]@AMT)", 0, Unresolved("42[1]@AMT")},
        {"L", "SUM(@AMT)", 0,
         "Error evaluating expression (Equation error : Unknown variable value (SUM({#0})).)"},
        // Plain arithmetic still holds.
        {"L", "1/(5[1]@AMT-10)", 0,
         "Error evaluating expression (Equation error : Floating point division by zero)"},
        {"L", "@AMT+", -1, "Error parsing expression (Equation error : Illegal equation string.)"},
        {"L", "", -1, "Empty Equation String"},
    };
    const std::map<std::string, TKCItem*> items = {
        {"L", L.get()}, {"E3", E3}, {"G", G}, {"O1", O1}};
    for (const Case& c : cases) {
        // Starts non-empty, so the successful rows also prove that Evaluate clears the error.
        std::string error = "stale";
        const double v = Eval(items.at(c.Where), c.Equation, error);
        EXPECT_EQ(error, c.Error) << c.Where << ": " << c.Equation;
        // A failure to parse and an empty equation must return -1, and that is checked. The 0 in
        // the other error rows is a filler: what Evaluate returns there is not tested.
        if (c.Error.empty() || c.Value == -1) {
            EXPECT_DOUBLE_EQ(v, c.Value) << c.Where << ": " << c.Equation;
        }
    }
}

// Raising E1 from 10 to 110 lifts the sum from 100 to 200, and a new entry inside G takes the
// count from 4 to 5. Values or item lists kept between calls would fail here.
TEST_F(ItemEquationTest, ValuesAreReadAtEachCall)
{
    std::string error;
    EXPECT_DOUBLE_EQ(Eval(L.get(), "SUM(5[1]@AMT)", error), 100);
    E1->Amount = 110;
    EXPECT_DOUBLE_EQ(Eval(L.get(), "SUM(5[1]@AMT)", error), 200);
    EXPECT_EQ(TKCEquationParser::Instance()->Item(), L.get());
    AddEntry(G, "E5", 1);
    EXPECT_DOUBLE_EQ(Eval(L.get(), "ENTCNT(5[1]@AMT)", error), 5);
    EXPECT_EQ(error, "");
}

// The subject is checked even for 1+1, which reads no property: null and a non-item both give -1
// with the same text.
TEST_F(ItemEquationTest, OnlyItemsCanBeEvaluated)
{
    std::string error;
    EXPECT_EQ(Eval(nullptr, "1+1", error), -1.0);
    EXPECT_EQ(error, "TKCItem class error");
    TPlainSubject subject;
    EXPECT_EQ(Eval(&subject, "1+1", error), -1.0);
    EXPECT_EQ(error, "TKCItem class error");
    EXPECT_EQ(LoadResString(65072), "Empty Equation String");
}

// The two links form a circle, yet each ledger is counted once: 100 + 7 = 107 from either side,
// with five entries. L's link is added after E4, which makes E5 the fifth entry seen from L.
TEST_F(ItemEquationTest, BridgesLeadIntoOtherTreesOnce)
{
    // L's link bridges to a second ledger whose own link bridges back to L.
    auto other = NewItem<TEqLedger>(nullptr, 2, "Other");
    other->Amount = 2000;
    TEqEntry* e5 = AddEntry(other.get(), "E5", 7);
    auto* there = Add<TEqLink>(L.get(), "There");
    there->Target = other.get();
    // Target serves the way down and BridgeOwner the way up, so both are set for this link. Going
    // up from E5, the nearest ledger is Other, hence 2000 and not 1000.
    other->BridgeOwner = there;
    Add<TEqLink>(other.get(), "Back")->Target = L.get();

    std::string error;
    EXPECT_DOUBLE_EQ(Eval(L.get(), "SUM(5[1]@AMT)", error), 107) << error;
    EXPECT_DOUBLE_EQ(Eval(L.get(), "5[5]@AMT", error), 7) << error;
    EXPECT_DOUBLE_EQ(Eval(other.get(), "SUM(5[1]@AMT)", error), 107) << error;
    EXPECT_DOUBLE_EQ(Eval(other.get(), "ENTCNT(5[1]@AMT)", error), 5) << error;
    // Owners are sought on beyond the bridge owner.
    EXPECT_DOUBLE_EQ(Eval(e5, "120:@AMT", error), 2000) << error;
    EXPECT_DOUBLE_EQ(Eval(e5, "9:@RATE", error), 0.5) << error;

    int32_t count = 0;
    // With the last argument false the link is not followed, which leaves 100 from four entries
    // against the 107 above.
    EXPECT_DOUBLE_EQ(AggregateProperty(amSum, true, L.get(), 5, 1, "AMT", count, false), 100);
    EXPECT_EQ(count, 4);
    // The second entry holds 20, and count ends at the index asked for rather than at the number
    // of entries.
    EXPECT_DOUBLE_EQ(AggregateProperty(amNth, false, L.get(), 5, 2, "AMT", count, true), 20);
    EXPECT_EQ(count, 2);
    // LBL is text, so no entry contributes and count drops to 0.
    EXPECT_DOUBLE_EQ(AggregateProperty(amSum, true, L.get(), 5, 1, "LBL", count, true), 0);
    EXPECT_EQ(count, 0);
    EXPECT_DOUBLE_EQ(AggregateProperty(amSum, true, nullptr, 5, 1, "AMT", count, true), 0);
}

TEST_F(ItemEquationTest, DeepTreesAndNestedEvaluations)
{
    // Depth costs no stack in the walk.
    TKC* node = L.get();
    // Builds a chain of 3000 groups with one entry at its end; a recursive walk would need a stack
    // frame for each level. The sum becomes 100 + 5 = 105.
    for (int i = 0; i < 3000; ++i)
        node = Add<TEqGroup>(node, "deeper");
    AddEntry(node, "Deep", 5);
    std::string error;
    EXPECT_DOUBLE_EQ(Eval(L.get(), "SUM(5[1]@AMT)", error), 105) << error;

    // A value that is itself an equation, read while the outer equation is being worked on.
    auto* f = Add<TEqFormula>(L.get(), "F");
    // Seen from f, 120: is L and its second entry holds 20, so @F is 40 and the outer equation
    // gives 40 + 1000 = 1040.
    f->Formula = "120:5[2]@AMT * 2";
    EXPECT_DOUBLE_EQ(Eval(f, "@F + 120:@AMT", error), 1040) << error;
    EXPECT_EQ(TKCEquationParser::Instance()->Item(), f);
    // One that reads itself ends in an error instead of exhausting the stack.
    f->Formula = "@F+1";
    // The returned value and the outer error are left unchecked; the message is read from the
    // item, where GetNumber stored it.
    Eval(f, "@F", error);
    EXPECT_EQ(f->InnermostError,
              "Error evaluating expression (Equation error : Illegal expression.)");
}

// The outputs show how far parsing came even when the answer is false: 120: keeps its class code
// but has no tag. 70000 and 40000 exceed the int16_t maximum of 32767 and come back as -1. Index 0
// parses here, although evaluation finds no item for it.
TEST_F(ItemEquationTest, ParseVariable)
{
    struct Case {
        const char* Name;
        bool Answer;
        int16_t ClassCode, ChildClass, N;
        const char* Tag;
    } cases[] = {
        {"@AMT", false, -1, -1, -1, "AMT"},
        {"120:@AMT", true, 120, -1, -1, "AMT"},
        {"5[2]@AMT", true, -1, 5, 2, "AMT"},
        {"120:5[2]@AMT", true, 120, 5, 2, "AMT"},
        {"120:5[0]#Q", true, 120, 5, 0, "Q"},
        {":@AMT", false, -1, -1, -1, "@AMT"},
        {"[1]@AMT", false, -1, -1, -1, "1]@AMT"},
        {"X:@AMT", false, -1, -1, -1, ""},
        {"5[@AMT", false, -1, 5, -1, ""},
        {"5[X]@AMT", false, -1, 5, -1, ""},
        {"5[-1]@AMT", false, -1, 5, -1, "AMT"},
        {"120:", false, 120, -1, -1, ""},
        {"5[1]", false, -1, 5, 1, ""},
        {"70000:@AMT", false, -1, -1, -1, ""},
        {"5[40000]@AMT", false, -1, 5, -1, ""},
    };
    TKCEquationParser* p = TKCEquationParser::Instance();
    for (const Case& c : cases) {
        // No row expects 0 as a class code or "stale" as a tag, so these starting values show that
        // ParseVariable sets them on failure too.
        int16_t classCode = 0, childClass = 0, n = 0;
        std::string tag = "stale";
        EXPECT_EQ(p->ParseVariable(c.Name, classCode, childClass, n, tag), c.Answer) << c.Name;
        EXPECT_EQ(classCode, c.ClassCode) << c.Name;
        EXPECT_EQ(childClass, c.ChildClass) << c.Name;
        EXPECT_EQ(n, c.N) << c.Name;
        EXPECT_EQ(tag, c.Tag) << c.Name;
    }
}

// The answer is 0 for not found, 1 for found among child classes and 2 for found through a bridge.
// From a link, code 5 is missed when the search stops at the bridged ledger, and gives 2 when it
// may go on into the ledger's children.
TEST(ClassContainment, FindContainedClass)
{
    struct Case {
        TKCItemClass Container;
        int16_t Code;
        bool ViaBridges, Recursive;
        uint8_t Answer;
        TKCItemClass Found;
    } cases[] = {
        {&TEqLedger::ClassInfo, 120, false, true, 1, &TEqLedger::ClassInfo},
        {&TEqLedger::ClassInfo, 5, false, false, 1, &TEqEntry::ClassInfo},
        {&TEqLedger::ClassInfo, 6, false, false, 0, nullptr},
        {&TEqLedger::ClassInfo, 6, false, true, 1, &TEqSubEntry::ClassInfo},
        {&TEqGroup::ClassInfo, 8, false, false, 0, nullptr},
        {&TEqGroup::ClassInfo, 8, false, true, 1, &TEqOptional::ClassInfo}, // in its ledgers
        {&TEqLink::ClassInfo, 5, false, true, 0, nullptr},
        {&TEqLink::ClassInfo, 120, true, false, 2, &TEqLedger::ClassInfo},
        {&TEqLink::ClassInfo, 5, true, false, 0, nullptr},
        {&TEqLink::ClassInfo, 5, true, true, 2, &TEqEntry::ClassInfo},
        // Ledgers hold groups that hold ledgers, and links that bridge to ledgers.
        {&TEqLedger::ClassInfo, 4321, true, true, 0, nullptr},
        {&TEqLedger::ClassInfo, -5, true, true, 0, nullptr},
        {nullptr, 5, true, true, 0, nullptr},
    };
    for (const Case& c : cases) {
        TKCItemClass found = nullptr;
        EXPECT_EQ(FindContainedClass(c.Container, c.Code, found, c.ViaBridges, c.Recursive),
                  c.Answer)
            << (c.Container ? c.Container->ClassName() : "none") << " " << c.Code;
        EXPECT_EQ(found, c.Found) << c.Code;
    }
}

// A class is accepted as its own target, so Entry against Entry gives 1 without a child. Exact
// turns off the match by ancestry: Sub Entry against Entry is 1 without it and 0 with it.
TEST(ClassContainment, ClassCanContain)
{
    // Visited holds class codes, each after a semicolon. ;120 rules out the ledger as a container
    // and ;5 rules out the entry even as the target, while ;1200;12 must not match 120 by a part
    // of its text.
    struct Case {
        TKCItemClass Container, Target;
        bool Exact, Recursive, ViaBridges;
        const char* Visited;
        uint8_t Answer;
    } cases[] = {
        {&TEqLedger::ClassInfo, &TEqEntry::ClassInfo, true, true, true, "", 1},
        {&TEqLedger::ClassInfo, &TEqSubEntry::ClassInfo, true, true, true, "", 1},
        {&TEqLedger::ClassInfo, &TEqSubEntry::ClassInfo, true, false, false, "", 0},
        {&TEqLedger::ClassInfo, &TEqEntry::ClassInfo, true, false, false, "", 1},
        // A class derived from the target counts unless Exact.
        {&TEqGroup::ClassInfo, &TKCItem::ClassInfo, false, true, true, "", 1},
        {&TEqEntry::ClassInfo, &TEqEntry::ClassInfo, true, true, true, "", 1},
        {&TEqSubEntry::ClassInfo, &TEqEntry::ClassInfo, false, true, true, "", 1},
        {&TEqSubEntry::ClassInfo, &TEqEntry::ClassInfo, true, true, true, "", 0},
        {&TEqEntry::ClassInfo, &TEqLedger::ClassInfo, false, true, true, "", 0},
        // Reached only through the bridge.
        {&TEqLink::ClassInfo, &TEqEntry::ClassInfo, true, true, true, "", 2},
        {&TEqLink::ClassInfo, &TEqLedger::ClassInfo, true, false, true, "", 2},
        {&TEqLink::ClassInfo, &TEqEntry::ClassInfo, true, true, false, "", 0},
        // Codes already visited are not searched again; only whole codes count.
        {&TEqLedger::ClassInfo, &TEqEntry::ClassInfo, true, true, true, ";120", 0},
        {&TEqLedger::ClassInfo, &TEqEntry::ClassInfo, true, true, true, ";1200;12", 1},
        {&TEqLedger::ClassInfo, &TEqEntry::ClassInfo, true, true, true, ";5", 0},
        {&TEqLedger::ClassInfo, &TEqFormula::ClassInfo, true, true, true, ";5", 1},
        // Classes that hold each other end the search.
        {&TEqLedger::ClassInfo, &TKC::ClassInfo, true, true, true, "", 0},
        {nullptr, &TEqEntry::ClassInfo, false, true, true, "", 0},
        {&TEqLedger::ClassInfo, nullptr, false, true, true, "", 0},
    };
    for (const Case& c : cases) {
        // Null classes are valid input with the answer 0, so the message must not call ClassName()
        // on them.
        EXPECT_EQ(
            ClassCanContain(c.Container, c.Target, c.Exact, c.Recursive, c.ViaBridges, c.Visited),
            c.Answer)
            << (c.Container ? c.Container->ClassName() : "none") << " / "
            << (c.Target ? c.Target->ClassName() : "none") << " " << c.Visited;
    }
}
