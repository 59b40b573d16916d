/*
 * Pins down how observers are registered on subjects and how notifications reach them, above all
 * when a callback changes the very lists being delivered. A subject's Notify applies its update
 * brackets and suspension, then the manager calls the matching registrations with the flags cut
 * down to each mask. While a delivery is running, removals are queued and take effect when the
 * outermost delivery ends, whereas freeing a subject takes effect at once. The tests use small
 * subjects and actors whose callbacks deregister, register, delete or throw, then check the call
 * counts, the queue and the delivery depth. The last two tests watch one subject through two
 * managers.
 */
#include "ItemTestFixture.h"
#include "TestItems.h"

#include "itemframework/items/KObserverManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// A subject whose SetName does nothing, so it sends only what a test passes to Notify.
class TPlainSubject : public TKObservedItem {
public:
    void SetName(const std::string&) override {}
};

// An observer whose reaction is chosen by the test.
struct TActor {
    // May stay empty; the actor then only counts its calls.
    std::function<void(int32_t)> Action;
    int Calls = 0;
    void OnNotify(TKObservedItem*, TKObservedItem*, int32_t Flags)
    {
        // Counted before the action runs, so a call whose action throws or frees the subject is
        // still counted.
        ++Calls;
        if (Action)
            Action(Flags);
    }
    // Builds a new callback object on each call. Deregistering with a second one works because
    // callbacks are matched by object and method, not by the callback object itself.
    TKObserverCallback Callback() { return TKObserverCallback(this, &TActor::OnNotify); }
};

// Two callbacks that share their object and differ only in the method, so matching by the object
// alone would take them for one.
struct TTwoMethods {
    std::vector<int> Order;
    void First(TKObservedItem*, TKObservedItem*, int32_t) { Order.push_back(1); }
    void Second(TKObservedItem*, TKObservedItem*, int32_t) { Order.push_back(2); }
};

using ObserverTest = ItemTest;

TEST_F(ObserverTest, SecondRegistrationOfSameCallbackKeepsFirstMask)
{
    TPlainSubject S;
    TNotifyLog Log;
    Manager()->RegisterObserver(&Log, &S, Log.Callback(), cfValue, false);
    TKObserverItem* List = Manager()->RegisterObserver(&Log, &S, Log.Callback(), cfAll, true);
    ASSERT_EQ(List->Count(), 1);
    EXPECT_EQ(List->GetRegistration(0).Mask, cfValue);
    S.Notify(&S, cfValue | cfAppearance);
    // Two flags were sent, but the kept mask lets only cfValue through. Had the second
    // registration replaced the first, cfAppearance would have arrived too.
    EXPECT_EQ(Log.Flags(), std::vector<int32_t>{cfValue});

    Manager()->DeregisterObserver(&Log, &S, Log.Callback());
    // The list itself outlives its last registration, so the pointer from RegisterObserver can
    // still be read here.
    EXPECT_EQ(List->Count(), 0);
    S.Notify(&S, cfValue);
    EXPECT_EQ(Log.Entries.size(), 1u);
}

TEST_F(ObserverTest, TwoMethodsOfOneObserverAreCalledInRegistrationOrder)
{
    TPlainSubject S;
    TTwoMethods O;
    // Second is registered before First, so the expected order 2, 1 can only come from the order
    // of registration.
    Manager()->RegisterObserver(&O, &S, TKObserverCallback(&O, &TTwoMethods::Second), cfAll, false);
    Manager()->RegisterObserver(&O, &S, TKObserverCallback(&O, &TTwoMethods::First), cfAll, false);
    S.Notify(&S, cfValue);
    EXPECT_EQ(O.Order, (std::vector<int>{2, 1}));
}

TEST_F(ObserverTest, MaskAndSenderSwitchFilterDeliveries)
{
    TPlainSubject S, Other;
    TNotifyLog Own, Any;
    // The last argument decides whether notifications from senders other than the subject are
    // accepted. Own takes only those sent by S itself, Any takes them from Other as well.
    Own.Watch(&S, cfValue | cfOrder, false);
    Any.Watch(&S, cfAppearance, true);

    S.Notify(&S, cfValue | cfAppearance | cfSelection);
    S.Notify(&Other, cfValue | cfAppearance);
    // Matches neither mask. Own therefore ends with one entry, from the first call, and Any with
    // two, from the first and second calls.
    S.Notify(&S, cfSelection);

    ASSERT_EQ(Own.Entries.size(), 1u);
    EXPECT_EQ(Own.Entries[0].Flags, cfValue);
    ASSERT_EQ(Any.Entries.size(), 2u);
    EXPECT_EQ(Any.Entries[0].Flags, cfAppearance);
    EXPECT_EQ(Any.Entries[1].Sender, &Other);
    EXPECT_EQ(Any.Entries[1].Subject, &S);
}

TEST_F(ObserverTest, ZeroOrNegativeFlagsDeliverNothing)
{
    TPlainSubject S;
    TNotifyLog Log;
    // A mask of -1 has every bit set, so it would let -5 through; the flags themselves have to be
    // rejected.
    Log.Watch(&S, -1);
    S.Notify(&S, 0);
    S.Notify(&S, -5);
    EXPECT_TRUE(Log.Entries.empty());
}

TEST_F(ObserverTest, NestedBracketsDeliverOnceWithCollectedFlags)
{
    TPlainSubject S, Other;
    TNotifyLog Log;
    Log.Watch(&S, cfAll, true);
    S.BeginUpdate();
    S.BeginUpdate();
    S.Notify(&S, 0x001);
    S.Notify(&Other, 0x004); // dropped, never replayed
    S.Notify(&S, 0x002);
    // Brings the bracket count from 2 to 1, so nothing may be delivered yet. The outer EndUpdate
    // delivers 0x001 | 0x002 = 0x003 in a single call. 0x004 is missing although the log accepts
    // any sender, because a bracket collects only what the subject itself sends.
    S.EndUpdate();
    EXPECT_TRUE(Log.Entries.empty());
    S.EndUpdate();
    ASSERT_EQ(Log.Entries.size(), 1u);
    EXPECT_EQ(Log.Entries[0].Flags, 0x003);
    EXPECT_EQ(Log.Entries[0].Sender, &S);
    EXPECT_EQ(S.GetPendingFlags(), 0);
}

TEST_F(ObserverTest, UnmatchedEndUpdateAndSuspension)
{
    TPlainSubject S;
    TNotifyLog Log;
    Log.Watch(&S);
    S.EndUpdate();
    // The count must not drop below 0: at -1, the next BeginUpdate would only bring it back to 0
    // and hold nothing back.
    EXPECT_EQ(S.GetUpdateCount(), 0);
    EXPECT_TRUE(Log.Entries.empty());

    S.BeginUpdate();
    S.SetSuspended(true);
    S.BeginUpdate(); // not counted while suspended
    EXPECT_EQ(S.GetUpdateCount(), 1);
    S.Notify(&S, cfValue);
    EXPECT_TRUE(Log.Entries.empty());
    // Lifting the suspension also clears the bracket opened before it, without an EndUpdate. What
    // was sent while suspended is lost, so the single entry expected below comes from the Notify
    // after this line.
    S.SetSuspended(false);
    EXPECT_EQ(S.GetUpdateCount(), 0);
    S.Notify(&S, cfValue);
    EXPECT_EQ(Log.Entries.size(), 1u);
}

TEST_F(ObserverTest, DeregisteredDuringDeliveryIsNotCalledAgain)
{
    TPlainSubject S;
    TActor Remover, Victim;
    Remover.Action = [&](int32_t) {
        // Victim stands behind Remover in the list being delivered. The removal is queued so that
        // the list does not change under the running loop, yet Victim must already be passed over
        // in this delivery.
        Manager()->DeregisterObserver(&Victim, &S, Victim.Callback());
        EXPECT_EQ(Manager()->QueuedCount(), 1);
    };
    Manager()->RegisterObserver(&Remover, &S, Remover.Callback(), cfAll, false);
    TKObserverItem* List =
        Manager()->RegisterObserver(&Victim, &S, Victim.Callback(), cfAll, false);

    S.Notify(&S, cfValue);
    EXPECT_EQ(Remover.Calls, 1);
    EXPECT_EQ(Victim.Calls, 0);
    // The queued removal ran when the delivery ended.
    EXPECT_EQ(Manager()->QueuedCount(), 0);
    EXPECT_EQ(List->Count(), 1);
    EXPECT_EQ(Manager()->GetDeliveryDepth(), 0);
}

TEST_F(ObserverTest, SelfDeregistrationInNestedDeliveryWaitsForOutermost)
{
    TPlainSubject A, B;
    TActor OnA, OnB;
    // Deliveries nest here: A calls OnA, which notifies B, whose OnB queues its own removal and
    // notifies B once more. That innermost delivery must skip OnB, or it would recurse without
    // end. The queue waits until the delivery on A is over, and only then does B's count go from 1
    // to 0.
    OnA.Action = [&](int32_t) {
        B.Notify(&B, cfValue);
        // Still queued: the delivery on A has not ended yet.
        EXPECT_EQ(Manager()->FindObserverItem(&B)->Count(), 1);
    };
    OnB.Action = [&](int32_t) {
        Manager()->DeregisterObserver(&OnB, &B, OnB.Callback());
        B.Notify(&B, cfValue); // must not reach OnB again
    };
    Manager()->RegisterObserver(&OnA, &A, OnA.Callback(), cfAll, false);
    Manager()->RegisterObserver(&OnB, &B, OnB.Callback(), cfAll, false);
    A.Notify(&A, cfValue);
    EXPECT_EQ(OnB.Calls, 1);
    EXPECT_EQ(Manager()->FindObserverItem(&B)->Count(), 0);
}

TEST_F(ObserverTest, RegisteringAgainAfterQueuedRemovalKeepsTheRegistration)
{
    TPlainSubject S;
    TActor A;
    bool First = true;
    A.Action = [&](int32_t) {
        // Lets only the first call swap the registration; the second one just counts.
        if (!First)
            return;
        First = false;
        Manager()->DeregisterObserver(&A, &S, A.Callback());
        // The old registration is still in the list with its removal queued. Treating this call as
        // a duplicate of it would lose both once the queue is applied. The mask cfValue, in place
        // of cfAll, shows at the end that the new registration survived, and two calls for two
        // notifications show that it was not also called in the delivery that added it.
        Manager()->RegisterObserver(&A, &S, A.Callback(), cfValue, false);
    };
    Manager()->RegisterObserver(&A, &S, A.Callback(), cfAll, false);
    S.Notify(&S, cfValue);
    S.Notify(&S, cfValue | cfOrder);
    EXPECT_EQ(A.Calls, 2);
    EXPECT_EQ(S.GetObservers()->GetRegistration(0).Mask, cfValue);
}

TEST_F(ObserverTest, RegistrationAddedDuringDeliveryWaitsForNextNotification)
{
    TPlainSubject S;
    TActor Adder, Late;
    Adder.Action = [&](int32_t) {
        // Runs in both notifications. The second time Late is already registered, so the same
        // callback is not added again.
        Manager()->RegisterObserver(&Late, &S, Late.Callback(), cfAll, false);
    };
    Manager()->RegisterObserver(&Adder, &S, Adder.Callback(), cfAll, false);
    S.Notify(&S, cfValue);
    EXPECT_EQ(Late.Calls, 0);
    S.Notify(&S, cfValue);
    EXPECT_EQ(Late.Calls, 1);
}

TEST_F(ObserverTest, SubjectFreedDuringItsOwnDeliveryStopsThatDelivery)
{
    auto* S = new TPlainSubject;
    TActor Killer, After;
    // The subject is freed while its own Notify is still on the stack, so neither Notify nor the
    // delivery loop may touch it after the callback returns. Its list goes with it: After is never
    // reached and the manager ends with no items.
    Killer.Action = [&](int32_t) { delete S; };
    Manager()->RegisterObserver(&Killer, S, Killer.Callback(), cfAll, false);
    Manager()->RegisterObserver(&After, S, After.Callback(), cfAll, false);
    S->Notify(S, cfValue);
    EXPECT_EQ(Killer.Calls, 1);
    EXPECT_EQ(After.Calls, 0);
    EXPECT_EQ(Manager()->ItemCount(), 0);
    EXPECT_EQ(Manager()->GetDeliveryDepth(), 0);
}

TEST_F(ObserverTest, ItemFreedByItsOwnersObserverDoesNotCrash)
{
    auto Root = NewRoot();
    TTestItem* Child = AddTestItem(Root.get(), "Child");
    TActor Killer;
    Killer.Action = [&](int32_t Flags) {
        if (Flags & cfValue)
            delete Child;
    };
    // The final true accepts senders other than the root, and the mask keeps every flag but
    // cfValue away from Killer, so the child is deleted only once.
    Manager()->RegisterObserver(&Killer, Root.get(), Killer.Callback(), cfValue, true);
    // Child is deleted inside this call, so SetNumber must not use the item after notifying. The
    // deleted child also takes itself out of the root's list, which is why the count below is 0.
    Child->SetNumber(TTestItem::piNumber, 4); // notifies cfValue, bubbles to the root
    EXPECT_EQ(Root->GetCount(), 0);
    EXPECT_EQ(Killer.Calls, 1);
}

TEST_F(ObserverTest, CallbackExceptionRestoresDepthAndAppliesQueue)
{
    TPlainSubject S;
    TActor Thrower, Victim;
    Thrower.Action = [&](int32_t) {
        Manager()->DeregisterObserver(&Victim, &S, Victim.Callback());
        throw std::runtime_error("boom");
    };
    Manager()->RegisterObserver(&Thrower, &S, Thrower.Callback(), cfAll, false);
    Manager()->RegisterObserver(&Victim, &S, Victim.Callback(), cfAll, false);
    // The exception must reach the caller, but the depth still has to return to 0 and the queued
    // removal has to run. With the depth stuck at 1, later removals would wait for a delivery end
    // that never comes. Only Thrower's registration remains.
    EXPECT_THROW(S.Notify(&S, cfValue), std::runtime_error);
    EXPECT_EQ(Manager()->GetDeliveryDepth(), 0);
    EXPECT_EQ(S.GetObservers()->Count(), 1);
    EXPECT_EQ(Victim.Calls, 0);
}

TEST_F(ObserverTest, FreedSubjectLeavesNoQueuedRemovalBehind)
{
    TPlainSubject Outer;
    auto* Inner = new TPlainSubject;
    TActor A, B;
    A.Action = [&](int32_t) {
        Manager()->DeregisterObserver(&B, Inner, B.Callback());
        // The delivery on Outer is still running, so B's removal is waiting when its subject goes.
        // The entry has to be dropped right here, because applying it later would reach into a
        // freed subject.
        delete Inner;
        EXPECT_EQ(Manager()->QueuedCount(), 0);
    };
    Manager()->RegisterObserver(&A, &Outer, A.Callback(), cfAll, false);
    Manager()->RegisterObserver(&B, Inner, B.Callback(), cfAll, false);
    Outer.Notify(&Outer, cfValue);
    EXPECT_EQ(Manager()->ItemCount(), 1);
}

TEST_F(ObserverTest, NotifyObserversBypassesBracketsAndSuspension)
{
    TPlainSubject S;
    TNotifyLog Log;
    Log.Watch(&S);
    S.BeginUpdate();
    // Either the open bracket or the suspension would hold back S.Notify. Calling the manager
    // directly goes past both, since they belong to the subject.
    S.SetSuspended(true);
    Manager()->NotifyObservers(&S, cfLoaded);
    EXPECT_EQ(Log.Flags(), std::vector<int32_t>{cfLoaded});
}

TEST_F(ObserverTest, ManagerReleaseUnlinksSubjects)
{
    TPlainSubject S;
    TNotifyLog Log;
    Log.Watch(&S);
    ASSERT_NE(S.GetObservers(), nullptr);
    TKObserverManager::ReleaseInstance();
    // The subject outlives the manager, so its link has to be cleared on release; the Notify that
    // follows then finds no list and does nothing.
    EXPECT_EQ(S.GetObservers(), nullptr);
    S.Notify(&S, cfValue);
    EXPECT_TRUE(Log.Entries.empty());
}

TEST_F(ObserverTest, SingletonGate)
{
    TKObserverManager::ReleaseInstance(); // nothing stored: nothing happens
    EXPECT_EQ(TKObserverManager::AccessInstance(0), nullptr);
    TKObserverManager* First = TKObserverManager::Instance();
    EXPECT_EQ(TKObserverManager::Instance(), First);
    // Request 2 forgets the stored instance without deleting it, so First stays alive and has to
    // be deleted by the test. Request 0 only reads the stored pointer and creates nothing, which
    // is why it returns null until Instance() is called again.
    EXPECT_EQ(TKObserverManager::AccessInstance(2), nullptr);
    EXPECT_EQ(TKObserverManager::AccessInstance(0), nullptr);
    TKObserverManager* Second = TKObserverManager::Instance();
    EXPECT_NE(Second, nullptr);
    EXPECT_EQ(TKObserverManager::AccessInstance(0), Second);
    // The destructor may clear the stored pointer only if it points to the object being destroyed;
    // otherwise deleting First would lose Second.
    delete First; // forgotten, so the stored instance stays
    EXPECT_EQ(TKObserverManager::AccessInstance(0), Second);
    try {
        TKObserverManager::AccessInstance(3);
        FAIL();
    } catch (const std::runtime_error& E) {
        EXPECT_STREQ(E.what(), "Illegal request 3 in AccessInstance");
    }
    TKObserverManager::ReleaseInstance();
    EXPECT_EQ(TKObserverManager::AccessInstance(0), nullptr);
}

TEST_F(ObserverTest, CallbacksWithoutCodeAreNeverFound)
{
    TPlainSubject S;
    int Calls = 0;
    // The null first argument leaves this callback without an identity, even though it has a
    // function to call. It never matches, not even itself, so registering it twice takes places 0
    // and 1 and Keyed lands at 2.
    TKObserverCallback Anonymous(nullptr,
                                 [&](TKObservedItem*, TKObservedItem*, int32_t) { ++Calls; });
    // Only the address matters, as the identity of the callback; the value is not used.
    static const char Key = 0;
    TKObserverCallback Keyed(&Key, [&](TKObservedItem*, TKObservedItem*, int32_t) { ++Calls; });
    TKObserverItem* L = Manager()->RegisterObserver(&Calls, &S, Anonymous, cfAll, false);
    Manager()->RegisterObserver(&Calls, &S, Anonymous, cfAll, false);
    Manager()->RegisterObserver(&Calls, &S, Keyed, cfAll, false);
    EXPECT_EQ(L->FindRegistration(&Calls, Anonymous), -1);
    EXPECT_EQ(L->FindRegistration(&Calls, Keyed), 2);
    S.Notify(&S, cfValue);
    EXPECT_EQ(Calls, 1); // registrations without code are not called
}

} // namespace

namespace {

// Subjects taken out in any order leave every other subject's list findable; a subject watched
// through a second manager keeps its first manager's list findable too.
TEST_F(ObserverTest, ListsStayFindableWhateverGoesFirst)
{
    // Owned controls the lifetimes, while Subjects keeps the addresses by index after some owners
    // have been reset.
    std::vector<std::unique_ptr<TPlainSubject>> Owned;
    std::vector<TPlainSubject*> Subjects;
    TActor A;
    for (int I = 0; I < 6; ++I) {
        Owned.push_back(std::make_unique<TPlainSubject>());
        Subjects.push_back(Owned.back().get());
        Manager()->RegisterObserver(&A, Subjects.back(), A.Callback(), cfAll, false);
    }
    // Takes out one from the middle, then the last, then the first, so that entries kept by
    // position would have to move. The three subjects left must each lead to their own list, and
    // one delivery to each gives A three calls.
    for (const int Gone : {1, 5, 0})
        Owned[size_t(Gone)].reset();
    EXPECT_EQ(Manager()->ItemCount(), 3);
    for (const int Kept : {2, 3, 4}) {
        TKObserverItem* List = Manager()->FindObserverItem(Subjects[size_t(Kept)]);
        ASSERT_NE(List, nullptr) << Kept;
        EXPECT_EQ(List->GetSubject(), Subjects[size_t(Kept)]);
        Manager()->NotifyObservers(Subjects[size_t(Kept)], cfValue);
    }
    EXPECT_EQ(A.Calls, 3);

    TKObserverManager Other;
    TActor B;
    TKObserverItem* Mine = Manager()->FindObserverItem(Subjects[2]);
    // The second manager builds its own list for the subject. Each manager must keep finding its
    // own one, and a delivery through the first raises only A's count, from 3 to 4.
    TKObserverItem* Theirs = Other.RegisterObserver(&B, Subjects[2], B.Callback(), cfAll, false);
    ASSERT_NE(Theirs, Mine);
    EXPECT_EQ(Manager()->FindObserverItem(Subjects[2]), Mine);
    EXPECT_EQ(Other.FindObserverItem(Subjects[2]), Theirs);
    Manager()->NotifyObservers(Subjects[2], cfValue);
    EXPECT_EQ(A.Calls, 4);
    EXPECT_EQ(B.Calls, 0);
    // Clears only the second manager's lists; the first one's link to the subject has to survive
    // and still deliver.
    Other.ClearObserverItems();
    EXPECT_EQ(Manager()->FindObserverItem(Subjects[2]), Mine);
    Manager()->NotifyObservers(Subjects[2], cfValue);
    EXPECT_EQ(A.Calls, 5);
}

// A subject that two managers watch takes both lists with it, whichever manager came first:
// neither keeps a freed subject that a later subject at the same address would inherit.
TEST_F(ObserverTest, ASubjectWatchedByTwoManagersLeavesNoListBehind)
{
    // Both orders are tried because the list registered first and the one added later must both go
    // when the subject is freed.
    for (const bool OtherFirst : {false, true}) {
        SCOPED_TRACE(OtherFirst ? "other manager first" : "this manager first");
        TKObserverManager Other;
        TActor A, B;
        auto S = std::make_unique<TPlainSubject>();
        if (OtherFirst)
            Other.RegisterObserver(&B, S.get(), B.Callback(), cfAll, false);
        Manager()->RegisterObserver(&A, S.get(), A.Callback(), cfAll, false);
        if (!OtherFirst)
            Other.RegisterObserver(&B, S.get(), B.Callback(), cfAll, false);
        const int Mine = Manager()->ItemCount();
        // Kept only as an address to look up once the subject is gone; the test never reads
        // through it.
        TKObservedItem* Gone = S.get();
        S.reset();
        EXPECT_EQ(Manager()->ItemCount(), Mine - 1);
        EXPECT_EQ(Other.ItemCount(), 0);
        EXPECT_EQ(Manager()->FindObserverItem(Gone), nullptr);
        EXPECT_EQ(Other.FindObserverItem(Gone), nullptr);
    }
}

} // namespace
