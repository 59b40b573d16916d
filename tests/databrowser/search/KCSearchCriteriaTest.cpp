/*
 * Exercises the search criteria of the data browser on small item classes made up here. A
 * specification holds criteria targets, each target holds criteria, and the tests match such a
 * tree against one item or let the search manager walk a tree of shops, customers and orders with
 * it. Hits are read back from the manager's result list by name. The search manager and the
 * process gate are singletons, so the fixture releases them after each test, before it deletes the
 * items. A criterion remembers what held on the items entered so far, so a specification that is
 * matched again directly is first told to leave them with LeaveItem(nullptr).
 */
#include "databrowser/search/KCSearchCriteria.h"

#include "BrowserTestItems.h"
#include "appframework/control/KAppControl.h"
#include "appframework/control/KCExtAppControl.h"
#include "appframework/control/KProcessGate.h"
#include "databrowser/search/KCSearchCriteriaKinds.h"
#include "databrowser/search/KCSearchManager.h"
#include "browserservices/KCSearchPreset.h"
#include "browserservices/KCSearchResult.h"
#include "itemframework/items/KCClassManager.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/TempRegistry.h"

#include <QApplication>
#include <QInputDialog>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// An order with one property of every kind a criterion reads; counts reads of its amount.
class TOrder : public TKCItem {
    KC_ITEM_CLASS(TOrder)
    enum : int32_t {
        // Numbering starts where the inherited properties end, so the indices never collide with
        // those of TKCItem. OrderProps lists its entries in this same order, and the two have to
        // be changed together.
        piAmount = TKCItem::PropEnd,
        piNote,
        piPaid,
        piFlag,
        piColour,
        piDate,
        piLines,
        piKind,
        PropEnd
    };
    using TKCItem::TKCItem;
    long double GetNumber(int32_t I) override
    {
        if (I == piAmount) {
            // Only reads through the property interface are counted, which is how a criterion gets
            // at the amount. Tests that touch Amount directly leave the counter alone.
            ++AmountReads;
            return Amount;
        }
        if (I == piColour)
            return Colour;
        if (I == piDate)
            return When;
        // An index that is not a number here, such as piNote, goes on to the base class, whose
        // refusal is the error that ACriterionOfTheWrongKindEndsTheWalkAndSaysWhy expects.
        return TKCItem::GetNumber(I);
    }
    void SetNumber(int32_t I, long double V) override
    {
        if (I == piAmount)
            Amount = double(V);
        else if (I == piColour)
            Colour = TColor(V);
        else if (I == piDate)
            When = double(V);
        else
            TKCItem::SetNumber(I, V);
    }
    std::string GetText(int32_t I) override { return I == piNote ? Note : TKCItem::GetText(I); }
    void SetText(int32_t I, const std::string& S) override
    {
        if (I == piNote)
            Note = S;
        else
            TKCItem::SetText(I, S);
    }
    bool GetBool(int32_t I) override
    {
        return I == piPaid ? Paid : I == piFlag ? Flag : TKCItem::GetBool(I);
    }
    void SetBool(int32_t I, bool V) override
    {
        if (I == piPaid)
            Paid = V;
        else if (I == piFlag)
            Flag = V;
        else
            TKCItem::SetBool(I, V);
    }
    TStringList* GetStrings(int32_t I) override
    {
        // Hands out the order's own list, not a copy, so the pointer is good only as long as the
        // order lives.
        return I == piLines ? &Lines : TKCItem::GetStrings(I);
    }
    TKCItemClass GetClassRef(int32_t I) override
    {
        return I == piKind ? Kind : TKCItem::GetClassRef(I);
    }
    double Amount = 0;
    std::string Note;
    bool Paid = false, Flag = false;
    TColor Colour = 0;
    TDateTime When = 0;
    TStringList Lines;
    TKCItemClass Kind = nullptr;
    // One counter for all orders of the process. Search::SetUp sets it to zero, and a test that
    // measures a second walk has to reset it itself.
    static inline int AmountReads = 0;
};

class TCustomer : public TKC {
    KC_ITEM_CLASS(TCustomer)
    using TKC::TKC;
};
class TShop : public TKC {
    KC_ITEM_CLASS(TShop)
    using TKC::TKC;
};

// Three Yes/No switches and two numbers, for the matching and naming tables.
class TThing : public TKCItem {
    KC_ITEM_CLASS(TThing)
    enum : int32_t { piA = TKCItem::PropEnd, piB, piC, piSize, piCount, PropEnd };
    using TKCItem::TKCItem;
    bool GetBool(int32_t I) override
    {
        return I >= piA && I <= piC ? Bits[I - piA] : TKCItem::GetBool(I);
    }
    long double GetNumber(int32_t I) override
    {
        return I == piSize ? Size : I == piCount ? Count : TKCItem::GetNumber(I);
    }
    bool Bits[3] = {false, false, false};
    double Size = 0, Count = 0;
};

// A rush order is an order that no class lists as a child class of its own.
class TRushOrder : public TOrder {
    KC_ITEM_CLASS(TRushOrder)
    using TOrder::TOrder;
};
// An account holds things, and reaches one order through its bridge.
class TAccount : public TKC {
    KC_ITEM_CLASS(TAccount)
    using TKC::TKC;
    // Only index 0 leads anywhere, and it yields null until a test sets Order. The account merely
    // points at the order, which stands in another tree.
    TKCItem* GetBridge(int32_t Index) const override { return Index == 0 ? Order : nullptr; }
    TKCItem* Order = nullptr;
};

// The first text of each entry is the tag by which a criterion names its property, the second is
// the caption shown in criterion names. The two Boolean entries differ in psYesNo and psTrueFalse,
// which decides whether a value is shown as "No" or as "False".
constexpr TKCPropInfo OrderProps[] = {
    {"AMT", "Amount", ptNumber, psDouble, 0}, {"DSC", "Note", ptString, psPlainText, 0},
    {"PAI", "Paid", ptBoolean, psYesNo, 0},   {"FLG", "Flag", ptBoolean, psTrueFalse, 0},
    {"COL", "Colour", ptNumber, psColor, 0},  {"DAT", "Date", ptNumber, psDate, 0},
    {"LNS", "Lines", ptText, psMemo, 0},      {"KND", "Kind", ptLinkType, psClass, 0},
};
constexpr TKCPropInfo ThingProps[] = {
    {"A", "Visible", ptBoolean, psYesNo, 0}, {"B", "B", ptBoolean, psYesNo, 0},
    {"C", "C", ptBoolean, psYesNo, 0},       {"SIZ", "Size", ptNumber, psDouble, 0},
    {"CNT", "Count", ptNumber, psDouble, 0},
};
// These tables state which classes may stand below or behind which: shop to customer to order,
// shop to thing, account to thing, and account over its bridge to order. TRushOrder is in none of
// them on purpose, so that it can be reached only by way of its base class.
constexpr const TKCClassInfo* CustomerChildren[] = {&TOrder::ClassInfo};
constexpr const TKCClassInfo* ShopChildren[] = {&TCustomer::ClassInfo, &TThing::ClassInfo};
constexpr const TKCClassInfo* AccountChildren[] = {&TThing::ClassInfo};
constexpr const TKCClassInfo* AccountBridges[] = {&TOrder::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TOrder, TKCItem,
                     {.ClassCode = 3101, .DisplayName = "Order", .Props = OrderProps});
KC_DEFINE_ITEM_CLASS(TCustomer, TKC,
                     {.ClassCode = 3102,
                      .DisplayName = "Customer",
                      .ChildClasses = CustomerChildren});
KC_DEFINE_ITEM_CLASS(TShop, TKC,
                     {.ClassCode = 3103, .DisplayName = "Shop", .ChildClasses = ShopChildren});
KC_DEFINE_ITEM_CLASS(TThing, TKCItem,
                     {.ClassCode = 3104, .DisplayName = "Thing", .Props = ThingProps});
KC_DEFINE_ITEM_CLASS(TRushOrder, TOrder, {.ClassCode = 3105, .DisplayName = "Rush order"});
KC_DEFINE_ITEM_CLASS(TAccount, TKC,
                     {.ClassCode = 3106,
                      .DisplayName = "Account",
                      .ChildClasses = AccountChildren,
                      .BridgeClasses = AccountBridges});

namespace {

// Keeps two separate trees: Criteria holds the specifications, Shop the data they are run on. The
// helpers add to one or the other and return plain pointers that the trees keep alive.
class Search : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        for (TKCItemClass C :
             {&TOrder::ClassInfo, &TCustomer::ClassInfo, &TShop::ClassInfo, &TThing::ClassInfo})
            TKCClassManager::Instance()->RegisterClass(C, 1);
        Criteria = NewItem<TKCSearchCriteria>(nullptr, 0, "Search criteria");
        Shop = NewItem<TShop>(nullptr, 1, "Shop");
        // The counter is static and would otherwise carry over the reads of the test before.
        TOrder::AmountReads = 0;
    }
    void TearDown() override
    {
        // The manager's results refer to items of the shop, so the manager goes first and the shop
        // after it.
        TKCSearchManager::ReleaseInstance();
        TKProcessGate::ReleaseInstance();
        Shop.reset();
        Criteria.reset();
        BrowserTest::TearDown();
    }

    TKCSearchCriteriaSpec* NewSpec(TKCItemClass ResultTarget, const char* Name = "SearchSpec")
    {
        auto* S = static_cast<TKCSearchCriteriaSpec*>(
            Criteria->AddChildOfClass(&TKCSearchCriteriaSpec::ClassInfo));
        S->SetName(Name);
        // With a null class the result target stays unset, which WhatFindsNothing uses to provoke
        // the message about an undefined target.
        if (ResultTarget)
            S->SetResultTarget(ResultTarget);
        return S;
    }
    static TKCSearchCriteriaTarget* NewTarget(TKCSearchCriteriaSpec* S, TKCItemClass Cls)
    {
        auto* T = static_cast<TKCSearchCriteriaTarget*>(
            S->AddChildOfClass(&TKCSearchCriteriaTarget::ClassInfo));
        T->SetTargetClass(Cls);
        return T;
    }
    // The comparison is a plain number: 0 is equal, 1 not equal, 2 less, 3 greater, 4 less or
    // equal, 5 greater or equal. For text with partial match, 0 reads as "contains" and 1 as "does
    // not contain". The property tag is looked up in the class of the target, so the target should
    // have its class first.
    template <class K>
    static K* NewCriterion(TKCSearchCriteriaTarget* T, const char* Tag, int32_t Comparison = 0)
    {
        auto* C = static_cast<K*>(T->AddChildOfClass(&K::ClassInfo));
        C->SetTargetProperty(Tag);
        C->SetComparisonType(Comparison);
        return C;
    }
    // Adds a customer to the shop with one order per amount, in the order given. An empty list
    // makes a customer without orders, to which a test adds its own.
    TCustomer* NewCustomer(const char* Name, std::initializer_list<double> Amounts)
    {
        auto* C = static_cast<TCustomer*>(Shop->AddChildOfClass(&TCustomer::ClassInfo));
        C->SetName(Name);
        for (double A : Amounts)
            static_cast<TOrder*>(C->AddChildOfClass(&TOrder::ClassInfo))->Amount = A;
        return C;
    }
    // Gives the names in list order, so a comparison with it checks the sequence of the hits as
    // well as the hits themselves.
    std::vector<std::string> ResultNames()
    {
        std::vector<std::string> Names;
        TKCSearchResults* R = TKCSearchManager::Instance()->GetResults();
        for (int32_t I = 0; I < R->GetCount(); ++I)
            Names.push_back(static_cast<TKCSearchResult*>(R->GetResult(I))->GetTarget()->GetName());
        return Names;
    }

    std::unique_ptr<TKCSearchCriteria> Criteria;
    std::unique_ptr<TShop> Shop;
};

TEST_F(Search, MatchingFoldsLeftAndBreaksEndGroups)
{
    // One thing serves all layouts, as only its switches change between the matches.
    auto* Thing = static_cast<TThing*>(Shop->AddChildOfClass(&TThing::ClassInfo));
    struct Layout {
        const char* Name;
        // Per criterion on A, B, C: join by AND, break from next; C may sit in a second target.
        bool And[3], Break[3];
        bool CInSecondTarget;
        bool (*Expected)(bool, bool, bool);
    };
    // Inside a group the joins are worked off from left to right, without AND binding tighter. For
    // "A OR B AND C" with only A set this gives (1 or 0) and 0, which is false, where the usual
    // precedence would give true. In the last layout with only C set, a plain fold would give (0
    // and 0) or 1, which is true, but the failed first group has already settled the answer as
    // false.
    const Layout Layouts[] = {
        {"A AND B OR C",
         {true, false, false},
         {false, false, false},
         false,
         [](bool a, bool b, bool c) { return (a && b) || c; }},
        {"A OR B AND C",
         {false, true, false},
         {false, false, false},
         false,
         [](bool a, bool b, bool c) { return (a || b) && c; }},
        {"(A OR) (B AND C) across targets",
         {false, true, false},
         {true, false, false},
         true,
         [](bool a, bool b, bool c) { return a || (b && c); }},
        // A failed group joined by AND ends the answer at once, whatever follows.
        {"(A AND) (B) OR (C)",
         {true, false, false},
         {true, true, false},
         false,
         [](bool a, bool b, bool c) { return a && (b || c); }},
    };
    for (const Layout& L : Layouts) {
        SCOPED_TRACE(L.Name);
        // Removes the specification of the previous layout, so pointers into it must not be used
        // past this point.
        Criteria->Clear();
        TKCSearchCriteriaSpec* S = NewSpec(&TThing::ClassInfo);
        TKCSearchCriteriaTarget* T = NewTarget(S, &TThing::ClassInfo);
        // Without a second target T2 is T itself, so C simply becomes the third criterion of the
        // first target.
        TKCSearchCriteriaTarget* T2 = L.CInSecondTarget ? NewTarget(S, &TThing::ClassInfo) : T;
        TKCSearchCriteriaBooleanItem* C[3];
        const char* Tags[] = {"A", "B", "C"};
        for (int I = 0; I < 3; ++I) {
            C[I] = NewCriterion<TKCSearchCriteriaBooleanItem>(I == 2 ? T2 : T, Tags[I]);
            C[I]->SetValue(true);
            C[I]->SetJoinNextByAnd(L.And[I]);
            C[I]->SetBreakFromNext(L.Break[I]);
        }
        // Runs through all eight settings of the switches, with bit 0 for A, bit 1 for B and bit 2
        // for C. The value 5, for instance, sets A and C and clears B.
        for (int Bits = 0; Bits < 8; ++Bits) {
            for (int I = 0; I < 3; ++I)
                Thing->Bits[I] = (Bits >> I) & 1;
            // Clears what the criteria remember of the previous round. The same thing is matched
            // again with other switches, and a criterion that held before would otherwise still
            // count.
            S->LeaveItem(nullptr);
            EXPECT_EQ(S->Matches(Thing), L.Expected(Thing->Bits[0], Thing->Bits[1], Thing->Bits[2]))
                << "bits " << Bits;
        }
    }
}

TEST_F(Search, GroupsThatCannotChangeTheAnswerAreNotTested)
{
    auto* Thing = static_cast<TThing*>(Shop->AddChildOfClass(&TThing::ClassInfo));
    TKCSearchCriteriaSpec* S = NewSpec(&TThing::ClassInfo);
    TKCSearchCriteriaTarget* T = NewTarget(S, &TThing::ClassInfo);
    auto* A = NewCriterion<TKCSearchCriteriaBooleanItem>(T, "A");
    auto* B = NewCriterion<TKCSearchCriteriaBooleanItem>(T, "B");
    auto* C = NewCriterion<TKCSearchCriteriaBooleanItem>(T, "C");
    for (auto* X : {A, B, C})
        X->SetValue(true);

    // A OR (break), B (break): A holds, so B is never tested.
    A->SetBreakFromNext(true);
    B->SetBreakFromNext(true);
    // The thing's third switch is off, so C would hold too if it were tested. The result is true
    // either way, and only the entered counts show that the match stopped after A.
    C->SetValue(false);
    Thing->Bits[0] = true;
    S->LeaveItem(nullptr);
    EXPECT_TRUE(S->Matches(Thing));
    EXPECT_EQ(A->GetEnteredCount(), 1);
    EXPECT_EQ(B->GetEnteredCount(), 0);
    EXPECT_EQ(C->GetEnteredCount(), 0);

    // A AND (break), B OR (break), C: A fails, so neither B nor C is tested.
    A->SetJoinNextByAnd(true);
    Thing->Bits[0] = false;
    // B and C would both hold on this thing, so their counts stay at 0 only because the failed A,
    // joined by AND, ended the match before them.
    Thing->Bits[1] = Thing->Bits[2] = true;
    C->SetValue(true);
    S->LeaveItem(nullptr);
    EXPECT_FALSE(S->Matches(Thing));
    EXPECT_EQ(B->GetEnteredCount(), 0);
    EXPECT_EQ(C->GetEnteredCount(), 0);
}

TEST_F(Search, WhatFindsNothing)
{
    auto* Thing = static_cast<TThing*>(Shop->AddChildOfClass(&TThing::ClassInfo));
    Thing->Bits[0] = true;
    TKCSearchCriteriaSpec* S = NewSpec(&TThing::ClassInfo);
    // The specification is completed step by step on the same thing, so each refusal has exactly
    // one cause, and the match after the last step shows that nothing else was lacking.
    EXPECT_FALSE(S->Matches(Thing)) << "no criteria target";
    TKCSearchCriteriaTarget* T = NewTarget(S, &TThing::ClassInfo);
    EXPECT_FALSE(S->Matches(Thing)) << "a target without criteria";
    NewCriterion<TKCSearchCriteriaBooleanItem>(T, "A")->SetValue(true);
    EXPECT_TRUE(S->Matches(Thing));

    // An item of an unrelated class does not match, and it is passed over without a message. The
    // catcher is set up just before, so its count covers this match and the ones below.
    auto Hidden = NewItem<THiddenEntry>(nullptr, 5, "hidden");
    MessageCatcher Boxes;
    EXPECT_FALSE(S->Matches(Hidden.get()));
    EXPECT_EQ(Boxes.Count(), 0u);

    // A missing result target is treated differently from missing criteria: the match is refused
    // and the user gets a message. The texts are compared before FindAll runs, so they hold the
    // message of Matches alone.
    TKCSearchCriteriaSpec* NoTarget = NewSpec(nullptr);
    EXPECT_FALSE(NoTarget->Matches(Thing));
    EXPECT_EQ(Boxes.Texts(), std::vector<std::string>{"Target Undefined!"});
    EXPECT_FALSE(NoTarget->FindAll(Shop.get()));
}

TEST_F(Search, TheWalkAddsEnclosingResultTargetsOnce)
{
    // Two of the three orders exceed the limit of 100 set below, so the customer would be listed
    // twice if each matching order added it anew.
    TCustomer* Big = NewCustomer("Big Ltd", {150, 200, 50});
    NewCustomer("Small", {10});
    TKCSearchCriteriaSpec* S = NewSpec(&TCustomer::ClassInfo);
    auto* Amount =
        NewCriterion<TKCSearchCriteriaNumberItem>(NewTarget(S, &TOrder::ClassInfo), "AMT", 3);
    Amount->SetValue(100);

    TKCSearchManager::Instance()->Evaluate(S, Shop.get(), false);
    EXPECT_EQ(ResultNames(), std::vector<std::string>{"Big Ltd"});
    // All orders were walked, also after the first match.
    EXPECT_EQ(TOrder::AmountReads, 4);

    // A result target that matches by itself is not searched further.
    TKCSearchCriteriaSpec* ByName = NewSpec(&TCustomer::ClassInfo);
    // The tag D is not in the tables above; it is an inherited property that yields the item's
    // name. A new criterion looks for part of the text without regard to case, so "big" is found
    // in "Big Ltd".
    NewCriterion<TKCSearchCriteriaStringItem>(NewTarget(ByName, &TCustomer::ClassInfo), "D")
        ->SetValue("big");
    NewCriterion<TKCSearchCriteriaNumberItem>(NewTarget(ByName, &TOrder::ClassInfo), "AMT", 3)
        ->SetValue(1e9);
    // Set back to zero because the walk before has already counted four reads.
    TOrder::AmountReads = 0;
    TKCSearchManager::Instance()->Evaluate(ByName, Shop.get(), false);
    EXPECT_EQ(ResultNames(), std::vector<std::string>{"Big Ltd"});
    // Big Ltd holds by its name, so its three orders are left alone. Small does not, so its order
    // is read and fails against the limit of 1e9. The two targets are joined by OR, which is the
    // default of a new criterion.
    EXPECT_EQ(TOrder::AmountReads, 1) << "only Small's order is read";

    // A criterion that held on an enclosing customer counts for the orders inside it, and for
    // no order of the next customer.
    TKCSearchCriteriaSpec* Orders = NewSpec(&TOrder::ClassInfo);
    NewCriterion<TKCSearchCriteriaStringItem>(NewTarget(Orders, &TCustomer::ClassInfo), "D")
        ->SetValue("big");
    TKCSearchManager::Instance()->Evaluate(Orders, Shop.get(), false);
    // The three orders of Big Ltd are found through a criterion on the customer above them. A
    // fourth hit would mean that the criterion was still taken as held when the walk reached
    // Small.
    EXPECT_EQ(ResultNames().size(), 3u);
    for (int32_t I = 0; I < 3; ++I)
        EXPECT_EQ(
            static_cast<TKCSearchResult*>(TKCSearchManager::Instance()->GetResults()->GetResult(I))
                ->GetTarget(),
            Big->GetItem(I));
}

// A rush order may stand wherever an order may: under a customer, and behind an account's bridge
// to an order.
TEST_F(Search, ItemsOfASubclassAreFoundWhereTheirBaseClassMayBe)
{
    TCustomer* Big = NewCustomer("Big Ltd", {});
    // The pointer is released from its owner because the customer takes the item as a child in
    // InsertChild two lines further on.
    auto* Rush = NewItem<TRushOrder>(nullptr, 0, "Rush").release();
    Rush->Amount = 500;
    Big->InsertChild(Rush, -1, true);
    // The account stands outside the shop, so a walk that starts at it can reach the rush order
    // only over the bridge.
    auto Account = NewItem<TAccount>(nullptr, 7, "Account");
    Account->Order = Rush;
    // The criteria target names the subclass, while the tables of customer and account name only
    // TOrder. The tag AMT is found all the same, since TRushOrder inherits the order's properties.
    auto Over100 = [&](TKCSearchCriteriaSpec* S) {
        NewCriterion<TKCSearchCriteriaNumberItem>(NewTarget(S, &TRushOrder::ClassInfo), "AMT", 3)
            ->SetValue(100);
        return S;
    };
    TKCSearchCriteriaSpec* Rushes = Over100(NewSpec(&TRushOrder::ClassInfo, "Rush orders"));
    TKCSearchCriteriaSpec* Accounts = Over100(NewSpec(&TAccount::ClassInfo, "Accounts"));
    struct TCase {
        const char* Name;
        TKCSearchCriteriaSpec* Criteria;
        TKCItem* From;
        std::vector<std::string> Found;
    };
    // The cases differ in where the walk starts and in what it reports. The second passes through
    // the account to report the order, while the third uses the order to report the account, which
    // is the starting item itself.
    const TCase Cases[] = {
        {"rush orders in the shop", Rushes, Shop.get(), {"Rush"}},
        {"rush orders behind the account", Rushes, Account.get(), {"Rush"}},
        {"accounts with a big rush order", Accounts, Account.get(), {"Account"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TKCSearchManager::Instance()->Evaluate(C.Criteria, C.From, false);
        EXPECT_EQ(ResultNames(), C.Found);
    }
    TKCItem* First = nullptr;
    // Rushes has been evaluated above, so its memory is cleared before it is used directly.
    // FindFirst hands its hit back through the last argument.
    Rushes->LeaveItem(nullptr);
    EXPECT_TRUE(Rushes->FindFirst(Account.get(), false, false, First));
    EXPECT_EQ(First, Rush);
}

TEST_F(Search, DisplayNames)
{
    TKCSearchCriteriaSpec* S = NewSpec(&TThing::ClassInfo);
    TKCSearchCriteriaTarget* T = NewTarget(S, &TThing::ClassInfo);
    EXPECT_EQ(T->GetName(), "look for Things where:");
    EXPECT_EQ(T->GetText(TKCSearchCriteriaTarget::piTargetProperties), "0 items");
    auto* Size = NewCriterion<TKCSearchCriteriaNumberItem>(T, "SIZ", 3);
    Size->SetValue(5);
    Size->SetJoinNextByAnd(true);
    auto* Visible = NewCriterion<TKCSearchCriteriaBooleanItem>(T, "A");
    Visible->SetValue(true);
    Visible->SetBreakFromNext(true);
    auto* Count = NewCriterion<TKCSearchCriteriaNumberItem>(T, "CNT", 4);
    Count->SetValue(3);
    // The brackets show the groups. Size opens one, Visible closes it because it breaks from the
    // next, and Count, being alone in its group, gets both. The last criterion shows no join word,
    // as nothing follows it.
    EXPECT_EQ(Size->GetName(), "(Size > 5 AND");
    EXPECT_EQ(Visible->GetName(), "Visible = Yes) OR");
    EXPECT_EQ(Count->GetName(), "(Count <= 3)");
    EXPECT_EQ(T->GetText(TKCSearchCriteriaTarget::piTargetProperties), "3 items");

    // Across criteria targets of one search the group goes on.
    Visible->SetBreakFromNext(false);
    // Without the break Visible no longer closes a group, so Count loses its opening bracket.
    Visible->SetJoinNextByAnd(true);
    TKCSearchCriteriaTarget* T2 = NewTarget(S, &TThing::ClassInfo);
    // Now that a second target follows, Count is no longer the last criterion. It therefore shows
    // its join word and drops the closing bracket, which moves on to C2.
    Count->SetJoinNextByAnd(true);
    auto* C2 = NewCriterion<TKCSearchCriteriaBooleanItem>(T2, "B");
    C2->SetBreakFromNext(true);
    EXPECT_EQ(Visible->GetName(), "Visible = Yes AND");
    EXPECT_EQ(Count->GetName(), "Count <= 3 AND");
    EXPECT_EQ(C2->GetName(), "B = No)");

    // A tag the class lacks; a target without class.
    auto* Odd = NewCriterion<TKCSearchCriteriaNumberItem>(NewTarget(S, nullptr), "XYZ");
    // A property that cannot be found is shown as a question mark, so building a name never
    // depends on the tag being right. The new criterion comes after the break of C2 and is the
    // last one, hence both brackets.
    EXPECT_EQ(Odd->GetName(), "(? = 0)");
    EXPECT_EQ(Odd->GetCriteriaTarget()->GetName(), "look for [target unassigned]");
    // Changing the class deletes the criteria.
    T->SetTargetClass(&TOrder::ClassInfo);
    // Size, Visible and Count stood under this target, so those pointers are dead from here on.
    EXPECT_EQ(T->GetCount(), 0);
}

TEST_F(Search, KindsCompareAndShowTheirValues)
{
    auto* Customer = NewCustomer("C", {});
    auto* O = static_cast<TOrder*>(Customer->AddChildOfClass(&TOrder::ClassInfo));
    TKCSearchCriteriaSpec* S = NewSpec(&TOrder::ClassInfo);
    TKCSearchCriteriaTarget* T = NewTarget(S, &TOrder::ClassInfo);

    auto* Str = NewCriterion<TKCSearchCriteriaStringItem>(T, "DSC");
    Str->SetValue("ab");
    // Each row sets all options of the one string criterion, so no row depends on what the row
    // before left behind.
    struct TextCase {
        const char* Note;
        int32_t Comparison;
        bool Partial, Case;
        const char* Value;
        bool Expected;
    };
    // The rows on order show why the case has to be folded first. Compared as they stand, "apple"
    // would come after "BANANA", since capitals sort before small letters; as APPLE and BANANA it
    // comes before. In the same way "Cherry" comes after "banana" only as CHERRY against BANANA.
    const TextCase Texts[] = {
        {"Cabin", 0, true, false, "ab", true},
        {"CAB", 0, true, false, "ab", true},
        {"a b", 0, true, false, "ab", false},
        {"Cabin", 1, true, false, "ab", false},
        {"a b", 1, true, false, "ab", true},
        {"ab", 0, false, false, "AB", true},
        {"Cabin", 0, false, false, "ab", false},
        {"b", 3, false, true, "a", true},
        {"a", 3, false, true, "a", false},
        {"Ōtaki", 0, true, true, "ō", false},
        {"Ōtaki", 0, true, true, "Ō", true},
        // Without case, whole characters: ō is Ō.
        {"Ōtaki", 0, true, false, "ōTA", true},
        {"Lake Taupō", 0, true, false, "TAUPŌ", true},
        {"Lake Taupo", 0, true, false, "taupō", false},
        {"ŌTAKI", 1, false, false, "ōtaki", false},
        {"Ōtaki rush", 1, false, false, "ōtaki", true},
        // An empty value is inside every text.
        {"anything", 0, true, false, "", true},
        // Orders without case compare the upper-cased texts.
        {"apple", 2, false, false, "BANANA", true},
        {"Cherry", 3, false, false, "banana", true},
        {"cherry", 5, false, false, "CHERRY", true},
    };
    for (const TextCase& C : Texts) {
        SCOPED_TRACE(std::string(C.Note) + " vs " + C.Value);
        O->Note = C.Note;
        Str->SetComparisonType(C.Comparison);
        Str->SetPartialMatch(C.Partial);
        Str->SetCaseSensitive(C.Case);
        Str->SetValue(C.Value);
        // Evaluate asks the single criterion directly, so the joins, breaks and targets of the
        // specification play no part in this test.
        EXPECT_EQ(Str->Evaluate(O), C.Expected);
    }

    auto* Num = NewCriterion<TKCSearchCriteriaNumberItem>(T, "AMT", 4);
    Num->SetValue(5);
    // The limit itself belongs to "less or equal", so 5.0 holds, while 5.01 is just past it.
    for (auto [Amount, Expected] : {std::pair{5.0, true}, {4.5, true}, {5.01, false}}) {
        O->Amount = Amount;
        EXPECT_EQ(Num->Evaluate(O), Expected) << Amount;
    }

    // Booleans ignore the comparison type.
    auto* Paid = NewCriterion<TKCSearchCriteriaBooleanItem>(T, "PAI", 1);
    // The words of both styles are understood whatever the property's own style is: PAI is a
    // Yes/No property, yet "true" sets it.
    Paid->SetValueText("true");
    O->Paid = true;
    EXPECT_TRUE(Paid->Evaluate(O));
    O->Paid = false;
    EXPECT_FALSE(Paid->Evaluate(O));
    Paid->SetValueText("no");
    EXPECT_FALSE(Paid->GetValue());

    auto* Colour = NewCriterion<TKCSearchCriteriaColorItem>(T, "COL");
    Colour->SetValueText("Red");
    EXPECT_EQ(Colour->GetValue(), RGB(255, 0, 0));
    Colour->SetValueText("red");
    EXPECT_EQ(Colour->GetValue(), RGB(255, 0, 0)) << "only the exact name is taken";
    O->Colour = RGB(255, 0, 0);
    EXPECT_TRUE(Colour->Evaluate(O));

    // Months from today clip the day: 31 May minus three months is the last day of February.
    SetClock([] { return EncodeDate(2026, 5, 31) + 0.75; });
    // The clock set above stands at 18:00 on 31 May, which lets the checks below show that the
    // time of day is dropped from the compared date.
    auto* When = NewCriterion<TKCSearchCriteriaDateItem>(T, "DAT");
    When->SetDateMode(TKCSearchCriteriaDateItem::dmMonthsFromToday);
    When->SetMonths(-3);
    // Three months back would be 31 February, so the day is cut to 28, as 2026 is no leap year.
    // The expected value is midnight, without the 0.75 of the clock.
    EXPECT_EQ(When->ComparedDate(), EncodeDate(2026, 2, 28));
    O->When = EncodeDate(2026, 2, 28);
    EXPECT_TRUE(When->Evaluate(O));
    When->SetDateMode(TKCSearchCriteriaDateItem::dmToday);
    // The order is dated noon of the same day, while "today" is compared as midnight, so the two
    // are not equal.
    O->When = EncodeDate(2026, 5, 31) + 0.5;
    EXPECT_FALSE(When->Evaluate(O)) << "a time of day equals today only at midnight";
    // Gives up the fixed clock as soon as the relative dates are done, so it does not affect what
    // follows.
    SetClock(nullptr);
    // Text that cannot be read as a date raises no error; the value then reads as 1 January 2001.
    When->SetValueText("not a date");
    EXPECT_EQ(When->GetValue(), EncodeDate(2001, 1, 1));

    auto* Kind = NewCriterion<TKCSearchCriteriaClassItem>(T, "KND");
    Kind->SetValue(&TCustomer::ClassInfo);
    O->Kind = &TCustomer::ClassInfo;
    EXPECT_TRUE(Kind->Evaluate(O));
    O->Kind = &TShop::ClassInfo;
    EXPECT_FALSE(Kind->Evaluate(O));

    auto* Lines = NewCriterion<TKCSearchCriteriaStringsItem>(T, "LNS");
    // The text is split at the line ends into two lines. Below, the order has one line more than
    // was asked for and one in other case, and the criterion still holds.
    Lines->SetValueText("two\r\nthree");
    EXPECT_EQ(Lines->GetLines().Count(), 2);
    O->Lines.Add("one");
    O->Lines.Add("TWO");
    O->Lines.Add("three");
    EXPECT_TRUE(Lines->Evaluate(O));

    // A tag the item's class lacks is an error that ends a walk.
    auto* Missing = NewCriterion<TKCSearchCriteriaNumberItem>(T, "NOPE");
    // Reading a property that does not exist throws instead of counting as no match. Only the
    // evaluation is this strict; the name of such a criterion can still be shown, as DisplayNames
    // checks.
    EXPECT_THROW(Missing->Evaluate(O), std::exception);
}

TEST_F(Search, ComparisonTexts)
{
    TKCSearchCriteriaTarget* T = NewTarget(NewSpec(&TOrder::ClassInfo), &TOrder::ClassInfo);
    // GetComparisonText writes into the string it is given, so the helper wraps it to return the
    // text, with a fresh string for each call.
    auto Text = [](TKCSearchCriteriaItem* C) {
        std::string S;
        C->GetComparisonText(S);
        return S;
    };
    // A new criterion ignores case and shows its value as typed; a case-sensitive one shows
    // it upper-cased.
    auto* Str = NewCriterion<TKCSearchCriteriaStringItem>(T, "DSC");
    Str->SetValue("abc");
    EXPECT_EQ(Text(Str), "contains\"abc\"");
    EXPECT_EQ(Str->GetName(), "(Note contains\"abc\")");
    Str->SetCaseSensitive(true);
    EXPECT_EQ(Text(Str), "contains\"ABC\"");
    Str->SetCaseSensitive(false);
    Str->SetComparisonType(1);
    EXPECT_EQ(Text(Str), "does not contain\"abc\"");
    Str->SetComparisonType(2);
    // With partial match an order comparison gets the words "(part of)" in front, whereas equal
    // and not equal turn into "contains" and "does not contain".
    EXPECT_EQ(Text(Str), "(part of) <\"abc\"");
    Str->SetPartialMatch(false);
    // Twenty-five letters: the display keeps the first twenty, a to t, and puts three dots after
    // them.
    Str->SetValue("abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ(Text(Str), "<\"abcdefghijklmnopqrst...\"");
    Str->SetCaseSensitive(true);
    EXPECT_EQ(Text(Str), "<\"ABCDEFGHIJKLMNOPQRST...\"");
    Str->SetCaseSensitive(false);
    // Twenty letters that take two bytes each in UTF-8, forty bytes in all. They are shown whole,
    // so the limit counts characters and not bytes.
    Str->SetValue("āēīōūāēīōūāēīōūāēīōū");
    EXPECT_EQ(Text(Str), "<\"āēīōūāēīōūāēīōūāēīōū\"") << "twenty characters are not cut";

    auto* Lines = NewCriterion<TKCSearchCriteriaStringsItem>(T, "LNS");
    // The spacing differs by case: two blanks before an empty value and before a line count, one
    // blank before a single line. The tests compare it exactly.
    EXPECT_EQ(Text(Lines), "contains  \"\"");
    Lines->SetValueText("one");
    EXPECT_EQ(Text(Lines), "contains \"one\"");
    Lines->SetCaseSensitive(true);
    EXPECT_EQ(Text(Lines), "contains \"ONE\"");
    Lines->SetValueText("one\ntwo\nthree");
    EXPECT_EQ(Text(Lines), "contains  [3 Lines]");

    auto* Num = NewCriterion<TKCSearchCriteriaNumberItem>(T, "AMT", 5);
    Num->SetValue(2.5);
    EXPECT_EQ(Text(Num), ">= 2.5");
    auto* Flag = NewCriterion<TKCSearchCriteriaBooleanItem>(T, "FLG");
    EXPECT_EQ(Text(Flag), "= False");
    auto* Paid = NewCriterion<TKCSearchCriteriaBooleanItem>(T, "PAI");
    EXPECT_EQ(Text(Paid), "= No");
    auto* Colour = NewCriterion<TKCSearchCriteriaColorItem>(T, "COL");
    Colour->SetValue(RGB(0, 0, 128));
    EXPECT_EQ(Text(Colour), "= Navy");
    // A colour without a name is shown in hexadecimal with red in the lowest byte, so red 1, green
    // 2, blue 3 reads as 03 02 01.
    Colour->SetValue(RGB(1, 2, 3));
    EXPECT_EQ(Text(Colour), "= $00030201");

    auto* When = NewCriterion<TKCSearchCriteriaDateItem>(T, "DAT", 2);
    When->SetValue(EncodeDate(2026, 3, 4));
    // The expected text is made with the same conversion, so the test does not depend on the date
    // format of the machine.
    const std::string D = DateToStr(EncodeDate(2026, 3, 4));
    EXPECT_EQ(Text(When), "< " + D);
    When->SetDateMode(1);
    EXPECT_EQ(Text(When), "<Today");
    When->SetDateMode(2);
    // The sign of the months chooses the word: -3 is shown as "3 Months Before" and 2 as "2 Months
    // After". Mode 2 counts from today, mode 3 from the date set above.
    When->SetMonths(-3);
    EXPECT_EQ(Text(When), "< 3 Months Before Today");
    When->SetDateMode(3);
    When->SetMonths(2);
    EXPECT_EQ(Text(When), "< 2 Months After " + D);
    // A mode outside the known ones replaces the whole text, so even the comparison sign is
    // missing.
    When->SetDateMode(7);
    EXPECT_EQ(Text(When), "another");

    auto* Kind = NewCriterion<TKCSearchCriteriaClassItem>(T, "KND");
    EXPECT_EQ(Text(Kind), "= [unassigned]");
    Kind->SetValue(&TCustomer::ClassInfo);
    EXPECT_EQ(Text(Kind), "= \"Customer\"");
}

namespace {

// The item application's control, through which a criterion finds its preset again.
class TPresetControl : public TKCExtAppControl {
public:
    // The control exists only so that presets can be looked up. The test opens no database, so
    // both manager classes can be null.
    TKCFileDatabaseManagerClass GetFileDatabaseManagerClass() override { return nullptr; }
    TKCFileIOManagerClass GetFileIOManagerClass() override { return nullptr; }
};

} // namespace

// A preset's name stands in the value's place and is cased as a typed value is; the search
// still compares the preset's value as it stands.
TEST_F(Search, ComparisonTextsWithAPreset)
{
    TempRegistry Registry;
    // Releases the control however the test ends, also when an ASSERT returns early. It is
    // declared after the registry and so is destroyed before it.
    // APresetLinkSurvivesLookupsWithoutPresets relies on no control being left over.
    struct Releaser {
        ~Releaser() { TKAppControl::ReleaseInstance(); }
    } releaser;
    ASSERT_NE(TKAppControl::AccessInstanceOf<TPresetControl>(1), nullptr);
    TKCSearchCriteriaSpec* S = NewSpec(&TOrder::ClassInfo);
    TKCSearchCriteriaTarget* T = NewTarget(S, &TOrder::ClassInfo);
    // The presets hang below the specification, beside its criteria targets.
    auto* Presets = static_cast<TKC*>(S->AddChildOfClass(&TKCSearchPresets::ClassInfo));
    auto* Town =
        static_cast<TKCSearchPreset*>(Presets->AddChildOfClass(&TKCSearchPreset::ClassInfo));
    Town->SetName("Town");
    Town->SetValue("Ōtaki");
    const auto Text = [](TKCSearchCriteriaItem* C) {
        std::string Shown;
        C->GetComparisonText(Shown);
        return Shown;
    };
    // Setting up the table already creates a criterion per row under the target. Preset and
    // options are set in the loop, so a row describes only what is expected of it.
    const struct {
        const char* What;
        TKCSearchCriteriaItem* Criterion;
        int32_t Comparison;
        bool Partial, CaseSensitive;
        const char* Shown;
    } rows[] = {
        {"string", NewCriterion<TKCSearchCriteriaStringItem>(T, "DSC"), 0, true, false,
         "contains\"[Town]\""},
        {"string, case sensitive", NewCriterion<TKCSearchCriteriaStringItem>(T, "DSC"), 0, true,
         true, "contains\"[TOWN]\""},
        {"string, not =, case sensitive", NewCriterion<TKCSearchCriteriaStringItem>(T, "DSC"), 1,
         true, true, "does not contain\"[TOWN]\""},
        {"string, whole, case sensitive", NewCriterion<TKCSearchCriteriaStringItem>(T, "DSC"), 2,
         false, true, "<\"[TOWN]\""},
        {"linked object, case sensitive", NewCriterion<TKCSearchCriteriaObjectItem>(T, "DSC"), 0,
         true, true, "contains\"[TOWN]\""},
        {"list choice, case sensitive", NewCriterion<TKCSearchCriteriaListIndexItem>(T, "DSC"), 0,
         true, true, "contains\"[TOWN]\""},
        {"list choice", NewCriterion<TKCSearchCriteriaListIndexItem>(T, "DSC"), 0, true, false,
         "contains\"[Town]\""},
        // Only a single line is cased in the string-list kind; its preset shows as named.
        {"string list, case sensitive", NewCriterion<TKCSearchCriteriaStringsItem>(T, "LNS"), 0,
         true, true, "contains  [Town]"},
    };
    auto* O = static_cast<TOrder*>(NewCustomer("Hit", {})->AddChildOfClass(&TOrder::ClassInfo));
    O->Note = "Ōtaki";
    O->Lines.Add("Ōtaki");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.What);
        // The cast holds because each kind used in the table is a text criterion; a row of another
        // kind, such as a number, must not be added here.
        auto* C = static_cast<TKCSearchCriteriaTextItem*>(r.Criterion);
        C->SetComparisonType(r.Comparison);
        C->SetPartialMatch(r.Partial);
        C->SetCaseSensitive(r.CaseSensitive);
        C->SetPreset(Town);
        // Reading the preset back goes through the application control. If that failed, the text
        // checks below would have no preset name to show, so the test stops here.
        ASSERT_EQ(C->GetPreset(), Town);
        EXPECT_EQ(Text(C), r.Shown);
        // The tree shows it in the criterion's name.
        EXPECT_NE(C->GetName().find(r.Shown), std::string::npos) << C->GetName();
        // Only the display is cased: a case-sensitive search still finds the value as typed.
        if (r.Comparison == 0) {
            EXPECT_TRUE(C->Evaluate(O));
        }
    }
}

// Adds three customers and a search for those with an order above 100. A with 150 and B with 300
// are hits, C with 5 is not; C is reached in the tests as item 2 of the shop.
class SearchEvaluate : public Search {
protected:
    void SetUp() override
    {
        Search::SetUp();
        A = NewCustomer("A", {150});
        B = NewCustomer("B", {300});
        NewCustomer("C", {5});
        SearchSpec = NewSpec(&TCustomer::ClassInfo, "Big orders");
        NewCriterion<TKCSearchCriteriaNumberItem>(NewTarget(SearchSpec, &TOrder::ClassInfo), "AMT",
                                                  3)
            ->SetValue(100);
        // The callback stores into this fixture. That is sound because TearDown releases the gate
        // while the fixture still exists.
        TKProcessGate::Instance()->SetOnStatus([this](void*, const std::string& Title,
                                                      const std::string&,
                                                      int32_t) { Titles.push_back(Title); });
    }
    TCustomer *A = nullptr, *B = nullptr;
    TKCSearchCriteriaSpec* SearchSpec = nullptr;
    std::vector<std::string> Titles;
};

TEST_F(SearchEvaluate, ReplacesOrAppendsTheResults)
{
    TKCSearchManager* M = TKCSearchManager::Instance();
    // The walk starts at one customer, so the others cannot turn up. The last argument asks for
    // appending in this one call; with false the earlier hits are dropped.
    M->Evaluate(SearchSpec, A, false);
    EXPECT_EQ(ResultNames(), std::vector<std::string>{"A"});
    EXPECT_EQ(M->GetResults()->GetName(), "Search results (1 items)");
    M->Evaluate(SearchSpec, B, false);
    EXPECT_EQ(ResultNames(), std::vector<std::string>{"B"});
    M->Evaluate(SearchSpec, A, true);
    EXPECT_EQ(ResultNames(), (std::vector<std::string>{"B", "A"}));
    // This setting on the list overrules the argument: the next call passes false, and the hits
    // are still kept.
    M->GetResults()->SetAppendNewResults(true);
    M->Evaluate(SearchSpec, Shop.get(), false);
    EXPECT_EQ(ResultNames(), (std::vector<std::string>{"B", "A"})) << "found twice, listed once";
    EXPECT_EQ(M->GetResults()->GetName(), "Search results (2 items)");
    ASSERT_FALSE(Titles.empty());
    // rfind with position 0 tests whether the title starts with the text, so whatever follows it
    // may change.
    EXPECT_EQ(Titles.front().rfind("Evaluating Big orders", 0), 0u) << Titles.front();
    EXPECT_FALSE(TKProcessGate::Instance()->GetBusy());

    // The "Clear" tool empties the list and says so.
    TKCSearchResults::ClearTool(nullptr, {M->GetResults()});
    EXPECT_EQ(M->GetResults()->GetCount(), 0);
    EXPECT_EQ(M->GetResults()->GetName(), "Search results (0 items)");
}

TEST_F(SearchEvaluate, TheTreeViewCommandsClearOnceAndUpdateTheCaption)
{
    TKCSearchManager* M = TKCSearchManager::Instance();
    // Takes the specification out without deleting it and moves it into the manager's own
    // criteria, where EvaluateSearch finds it by its index 0.
    ASSERT_GE(Criteria->RemoveChild(SearchSpec, false), 0);
    M->GetCriteria()->InsertChild(SearchSpec, -1, true);
    // Puts C into the list first. C does not match the search, so its absence below proves that
    // the list was cleared.
    AddToSearchResults({Shop->GetItem(2)});
    EXPECT_EQ(M->GetResults()->GetName(), "Search results (1 items)");
    // Three selected items: the list is cleared once, before the first.
    EvaluateSearch(0, {A, Shop->GetItem(2), B});
    // If the list were cleared before each selected item, only B would be left, since it is
    // evaluated last.
    EXPECT_EQ(ResultNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(M->GetResults()->GetName(), "Search results (2 items)");
    // A is already listed and is not added again, so two items raise the count only from two to
    // three.
    AddToSearchResults({Shop->GetItem(2), A});
    EXPECT_EQ(ResultNames(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(M->GetResults()->GetName(), "Search results (3 items)");
}

TEST_F(SearchEvaluate, ABusyGateRunsNothing)
{
    TKProcessGate* Gate = TKProcessGate::Instance();
    // Occupies the gate with other work, so that Evaluate cannot get it. The search then shows one
    // message and leaves the list empty instead of walking.
    ASSERT_GT(Gate->Start("Other work", false, false, crHourGlass), 0);
    MessageCatcher Boxes;
    TKCSearchManager::Instance()->Evaluate(SearchSpec, Shop.get(), false);
    EXPECT_EQ(Boxes.Count(), 1u) << "the gate's busy message";
    EXPECT_EQ(TKCSearchManager::Instance()->GetResults()->GetCount(), 0);
    Gate->Finish(-1, false);
}

TEST_F(SearchEvaluate, AnErrorEndsTheWalkKeepingTheHits)
{
    // A second criteria target on customers names a tag customers lack: B's walk fails once it
    // reaches a customer after A has been added.
    auto* Bad = NewCriterion<TKCSearchCriteriaNumberItem>(
        NewTarget(SearchSpec, &TCustomer::ClassInfo), "AMT");
    Bad->SetJoinNextByAnd(false);
    TKCSearchManager* M = TKCSearchManager::Instance();
    TKCSearchResults* List = M->GetResults();
    // This hit is put in before the walk, and the list is set to append, so that the checks below
    // can tell whether a failed walk leaves earlier hits in place.
    M->AddResult(B);
    List->SetAppendNewResults(true);
    EXPECT_THROW(M->Evaluate(SearchSpec, Shop.get(), false), std::exception);
    // The exception reaches the caller, yet the list must not stay in its update state and the
    // gate must not stay busy, or the next search could not run.
    EXPECT_EQ(List->GetUpdateCount(), 0);
    EXPECT_FALSE(TKProcessGate::Instance()->GetBusy());
    EXPECT_EQ(ResultNames(), std::vector<std::string>{"B"});
    EXPECT_EQ(List->GetName(), "Search results (1 items)");
}

// A number asked of an order's note cannot be read: the walk ends there and says why, instead
// of finding nothing in silence.
TEST_F(SearchEvaluate, ACriterionOfTheWrongKindEndsTheWalkAndSaysWhy)
{
    auto* Orders = static_cast<TKCSearchCriteriaTarget*>(SearchSpec->GetItem(0));
    // DSC is a text property and a number criterion asks for it through GetNumber. TOrder does not
    // handle that index there and passes it to the base class, which throws.
    NewCriterion<TKCSearchCriteriaNumberItem>(Orders, "DSC")->SetValue(3);
    TKCSearchManager* M = TKCSearchManager::Instance();
    M->GetResults()->SetAppendNewResults(true);
    M->AddResult(B);
    std::string Said;
    try {
        M->Evaluate(SearchSpec, Shop.get(), false);
    } catch (const std::exception& E) {
        Said = E.what();
    }
    EXPECT_EQ(Said, "TOrder - Object does not support GET enumerator. (3)");
    EXPECT_EQ(ResultNames(), std::vector<std::string>{"B"});
    EXPECT_FALSE(TKProcessGate::Instance()->GetBusy());
    // Matching one order on its own, as an equation's operand does, the note only does not
    // match, and the amount still decides.
    EXPECT_TRUE(SearchSpec->Matches(A->GetItem(0)));
}

TEST_F(SearchEvaluate, PromptsAndPresetsBeforeTheWalk)
{
    // The preset sits two groups deep, which shows that presets are initialised through nested
    // groups and not only directly below the specification.
    auto* Presets =
        static_cast<TKCSearchPresets*>(SearchSpec->AddChildOfClass(&TKCSearchPresets::ClassInfo));
    auto* Inner =
        static_cast<TKCSearchPresets*>(Presets->AddChildOfClass(&TKCSearchPresets::ClassInfo));
    auto* P = static_cast<TKCSearchPreset*>(Inner->AddChildOfClass(&TKCSearchPreset::ClassInfo));
    P->SetInitialise(true);
    P->SetInitialValue("start");
    auto* Asked = static_cast<TKCSearchCriteriaNumberItem*>(
        static_cast<TKCSearchCriteriaTarget*>(SearchSpec->GetItem(0))->GetCriterion(0));
    Asked->SetPromptForValue(true);
    // The dialog is modal and Evaluate does not return until it is closed. The answer therefore
    // has to be queued beforehand and runs once the dialog handles events.
    QTimer::singleShot(0, [] {
        auto* D = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(D, nullptr);
        EXPECT_EQ(D->windowTitle().toStdString(), "look for Orders where:");
        // The typed 250 takes the place of the 100 set up by the fixture. That leaves out A with
        // 150 and keeps B with 300, which proves that the prompt comes before the walk.
        D->setTextValue("250");
        D->accept();
    });
    TKCSearchManager::Instance()->Evaluate(SearchSpec, Shop.get(), false);
    EXPECT_EQ(Asked->GetValue(), 250);
    EXPECT_EQ(P->GetValue(), "start");
    EXPECT_EQ(ResultNames(), std::vector<std::string>{"B"});
}

TEST_F(Search, SpecificationsReadBackAndStillMatch)
{
    // The criteria are added in a fixed order that the checks below rely on by index: the date is
    // number 4 and the linked object number 7.
    TKCSearchCriteriaSpec* S = NewSpec(&TCustomer::ClassInfo, "Every kind");
    S->SetEvaluateSameClassChildren(false);
    S->SetAddToResults(true);
    TKCSearchCriteriaTarget* T = NewTarget(S, &TOrder::ClassInfo);
    auto* Str = NewCriterion<TKCSearchCriteriaStringItem>(T, "DSC");
    Str->SetValue("Ōtaki");
    Str->SetCaseSensitive(true);
    Str->SetJoinNextByAnd(true);
    auto* Num = NewCriterion<TKCSearchCriteriaNumberItem>(T, "AMT", 3);
    Num->SetValue(99.5);
    Num->SetBreakFromNext(true);
    NewCriterion<TKCSearchCriteriaBooleanItem>(T, "PAI")->SetValue(true);
    NewCriterion<TKCSearchCriteriaColorItem>(T, "COL")->SetValue(RGB(1, 2, 3));
    auto* When = NewCriterion<TKCSearchCriteriaDateItem>(T, "DAT", 5);
    When->SetValue(EncodeDate(2020, 1, 2));
    When->SetDateMode(3);
    When->SetMonths(-7);
    NewCriterion<TKCSearchCriteriaClassItem>(T, "KND")->SetValue(&TShop::ClassInfo);
    NewCriterion<TKCSearchCriteriaStringsItem>(T, "LNS")->SetValueText("x\r\ny");
    NewCriterion<TKCSearchCriteriaObjectItem>(T, "DSC")->SetValue("obj");
    NewCriterion<TKCSearchCriteriaListIndexItem>(T, "DSC")->SetValue("choice");
    auto* Presets = static_cast<TKC*>(S->AddChildOfClass(&TKCSearchPresets::ClassInfo));
    static_cast<TKCSearchPreset*>(Presets->AddChildOfClass(&TKCSearchPreset::ClassInfo))
        ->SetValue("kept");

    const TBytes Bytes = WriteItemRecord(*S);
    auto Copy = NewItem<TKCSearchCriteriaSpec>(nullptr, 0, "");
    ReadItemRecord(*Copy, Bytes);
    EXPECT_EQ(Copy->GetName(), "Every kind");
    EXPECT_EQ(Copy->GetResultTarget(), &TCustomer::ClassInfo);
    EXPECT_FALSE(Copy->GetEvaluateSameClassChildren());
    EXPECT_TRUE(Copy->GetAddToResults());
    // The two children are the one criteria target and the group of presets.
    ASSERT_EQ(Copy->GetCount(), 2);
    auto* CT = static_cast<TKCSearchCriteriaTarget*>(Copy->GetItem(0));
    EXPECT_EQ(CT->GetTargetClass(), &TOrder::ClassInfo);
    ASSERT_EQ(CT->GetCount(), T->GetCount());
    for (int32_t I = 0; I < T->GetCount(); ++I) {
        EXPECT_EQ(&CT->GetItem(I)->ClassType(), &T->GetItem(I)->ClassType());
        // A criterion's name is built from caption, comparison, value, join and brackets, so equal
        // names show that all of these came back.
        EXPECT_EQ(CT->GetItem(I)->GetName(), T->GetItem(I)->GetName()) << I;
        EXPECT_EQ(CT->GetCriterion(I)->GetPropertyIndex(), T->GetCriterion(I)->GetPropertyIndex());
    }
    // The flag was not set above, so this checks that its initial value survives the round trip.
    EXPECT_TRUE(static_cast<TKCSearchCriteriaObjectItem*>(CT->GetItem(7))->GetFindAnyType());
    EXPECT_EQ(static_cast<TKCSearchCriteriaDateItem*>(CT->GetItem(4))->GetMonths(), -7);

    // It still finds what the original finds.
    TCustomer* C = NewCustomer("Hit", {});
    auto* O = static_cast<TOrder*>(C->AddChildOfClass(&TOrder::ClassInfo));
    // Only the first group can hold here: the note contains the text and 100 is greater than 99.5.
    // The rest is joined by OR, so that is enough. The customer Miss has 500 but an empty note,
    // which fails the group, and its untouched order meets none of the other criteria either.
    O->Note = "Ōtaki";
    O->Amount = 100;
    NewCustomer("Miss", {500});
    Copy->LeaveItem(nullptr);
    TKCSearchManager::Instance()->GetResults();
    // FindAll is called directly, without the manager's Evaluate, and its hit still arrives in the
    // manager's list.
    Copy->FindAll(Shop.get());
    EXPECT_EQ(ResultNames(), std::vector<std::string>{"Hit"});
}

// Without an application control that offers presets no preset is found, but the criterion
// keeps its link: showing the preset's name must not lose the link at the next save.
TEST_F(Search, APresetLinkSurvivesLookupsWithoutPresets)
{
    // A control left behind by another test would make the lookups below take a different path, so
    // the test insists that there is none.
    ASSERT_EQ(TKAppControl::AccessInstance(0), nullptr);
    TKCSearchCriteriaSpec* S = NewSpec(&TCustomer::ClassInfo);
    auto* C = NewCriterion<TKCSearchCriteriaNumberItem>(NewTarget(S, &TOrder::ClassInfo), "AMT");
    // The link is written as bare number and name, since there is no preset object to pass to
    // SetPreset.
    C->SetNumber(TKCSearchCriteriaItem::piPresetID, 4242);
    C->SetText(TKCSearchCriteriaItem::piPresetName, "Threshold");
    // The two lookups have to come before the record is written. They find nothing, and the checks
    // after them show that this did not reset the stored number.
    EXPECT_EQ(C->GetText(TKCSearchCriteriaItem::piPreset), "");
    EXPECT_EQ(C->GetObject(TKCSearchCriteriaItem::piPreset), nullptr);
    EXPECT_EQ(C->GetNumber(TKCSearchCriteriaItem::piPresetID), 4242);

    const TBytes Bytes = WriteItemRecord(*S);
    auto Copy = NewItem<TKCSearchCriteriaSpec>(nullptr, 0, "");
    ReadItemRecord(*Copy, Bytes);
    ASSERT_EQ(Copy->GetCount(), 1);
    auto* Back = static_cast<TKCSearchCriteriaTarget*>(Copy->GetItem(0))->GetCriterion(0);
    ASSERT_NE(Back, nullptr);
    // Both parts of the link are read from the copy, so they must have been in the record.
    EXPECT_EQ(Back->GetNumber(TKCSearchCriteriaItem::piPresetID), 4242);
    EXPECT_EQ(Back->GetText(TKCSearchCriteriaItem::piPresetName), "Threshold");
}

} // namespace
