/*
 * Drives a chain of interactors with hand-made mouse calls and checks who is asked, in which order
 * and with what arguments. Recording interactors made by the fixture append to one shared log, so
 * the order of entries is the order of calls. Other tests check how adding, removing, replacing
 * and clearing change positions and the count, and use weak pointers to see when the chain lets go
 * of an entry. The last one clears the chain from inside a call.
 */
#include "appframework/paint/KCInteractionControler.h"

#include "RecordingInteractor.h"
#include "itemframework/items/KCException.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {

class InteractionControler : public ::testing::Test {
protected:
    // With Handled left at 0 the interactor declines each kind of event, so the next one in the
    // chain is asked too.
    std::shared_ptr<TRecordingInteractor> Make(const std::string& Name, uint32_t Handled = 0)
    {
        return std::make_shared<TRecordingInteractor>(Name, Log, Handled);
    }
    // The names of the interactors that saw the events so far, in order; clears the log.
    std::vector<std::string> Seen()
    {
        std::vector<std::string> names;
        for (const TSeenEvent& e : Log)
            names.push_back(e.Who);
        Log.clear();
        return names;
    }

    // Declared before C and so destroyed after it: the interactors held by the chain write to this
    // log.
    TEventLog Log;
    TKCInteractionControler C;
};

using Names = std::vector<std::string>;

TEST_F(InteractionControler, AsksInChainOrderUntilOneHandles)
{
    C.AddInteractor(Make("first", TRecordingInteractor::Takes(ikMouseDown)), -1);
    C.AddInteractor(Make("second", TRecordingInteractor::Takes(ikMouseMove)), -1);
    C.AddInteractor(Make("third"), -1);

    // The press stops at first. The move is declined by first and taken by second, so third is not
    // asked. Nobody takes the release, so it reaches all three.
    C.MouseDown(nullptr, mbLeft, ssLeft, 5, 6);
    EXPECT_EQ(Seen(), Names({"first"}));
    C.MouseMove(nullptr, ssLeft, 7, 8);
    EXPECT_EQ(Seen(), Names({"first", "second"}));
    C.MouseUp(nullptr, mbLeft, 0, 7, 8);
    EXPECT_EQ(Seen(), Names({"first", "second", "third"}));
}

TEST_F(InteractionControler, PassesTheArgumentsOfEachKind)
{
    QObject sender;
    auto a = Make("a");
    C.AddInteractor(a, -1);

    C.MouseDown(&sender, mbRight, ssRight | ssShift, 10, 20);
    C.MouseUp(&sender, mbRight, ssShift, 11, 21);
    C.MouseMove(&sender, 0, 12, 22); // still the right button of the last press
    C.DblClick(&sender);
    C.MouseLeave(&sender);

    const TEventLog expected = {
        {"a", ikMouseDown, mbRight, TShiftState(ssRight | ssShift), 10, 20},
        {"a", ikMouseUp, mbRight, ssShift, 11, 21},
        {"a", ikMouseMove, mbRight, 0, 12, 22},
        {"a", ikDblClick, mbLeft, 0, -1, -1},
        {"a", ikMouseLeave, mbLeft, 0, -1, -1},
    };
    EXPECT_EQ(Log, expected);
    EXPECT_EQ(a->LastSender, &sender);
}

TEST_F(InteractionControler, DisabledAsksNobodyButRemembersTheButton)
{
    C.AddInteractor(Make("a"), -1);
    EXPECT_TRUE(C.GetEnabled());
    C.SetEnabled(false);
    // The button is stored even though nobody is asked; otherwise the move after enabling again
    // would report a stale one.
    C.MouseDown(nullptr, mbMiddle, ssMiddle, 1, 1);
    C.MouseMove(nullptr, 0, 2, 2);
    C.MouseUp(nullptr, mbMiddle, 0, 2, 2);
    C.DblClick(nullptr);
    C.MouseLeave(nullptr);
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(C.GetLastButton(), mbMiddle);

    C.SetEnabled(true);
    C.MouseMove(nullptr, 0, 3, 3);
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(Log[0].Button, mbMiddle);
}

TEST_F(InteractionControler, EmptyChainHasNoEffect)
{
    C.MouseDown(nullptr, mbLeft, ssLeft, 1, 1);
    C.MouseMove(nullptr, ssLeft, 1, 1);
    C.MouseUp(nullptr, mbLeft, 0, 1, 1);
    EXPECT_EQ(C.GetCount(), 0);
    EXPECT_EQ(C.GetLastButton(), mbLeft);
}

TEST_F(InteractionControler, AddPlacesByIndex)
{
    EXPECT_EQ(C.AddInteractor(Make("a"), -1), 0);
    EXPECT_EQ(C.AddInteractor(Make("b"), -1), 1);
    // Front at 0 gives front, a, b; middle at 2 gives front, a, middle, b; 4 then equals the count
    // and appends.
    EXPECT_EQ(C.AddInteractor(Make("front"), 0), 0);
    EXPECT_EQ(C.AddInteractor(Make("middle"), 2), 2);
    EXPECT_EQ(C.AddInteractor(Make("end"), 4), 4); // at the end is still inside the list
    EXPECT_EQ(C.AddInteractor(nullptr, -1), -1);
    EXPECT_EQ(C.GetCount(), 5);

    C.MouseMove(nullptr, 0, 0, 0);
    EXPECT_EQ(Seen(), Names({"front", "a", "middle", "b", "end"}));
}

TEST_F(InteractionControler, AddBeyondTheEndRaisesAndKeepsTheChain)
{
    C.AddInteractor(Make("a"), -1);
    std::weak_ptr<TRecordingInteractor> stray;
    {
        // The local pointer ends with this block, so afterwards only a reference kept by the chain
        // could hold the object. With one entry, 0 and 1 are valid positions and 2 is not.
        auto x = Make("x");
        stray = x;
        EXPECT_THROW(C.AddInteractor(x, 2), TKCException);
    }
    EXPECT_TRUE(stray.expired()); // the chain kept no reference
    EXPECT_EQ(C.GetCount(), 1);
    C.MouseMove(nullptr, 0, 0, 0);
    EXPECT_EQ(Seen(), Names({"a"}));
}

TEST_F(InteractionControler, RemoveTakesTheFirstEntryOfThatVeryObject)
{
    auto a = Make("a");
    auto twin = Make("a"); // equal in every field, but another object
    C.AddInteractor(a, -1);
    C.AddInteractor(twin, -1);
    C.AddInteractor(a, -1);

    // The chain is a, twin, a. Removing the entry at 0 leaves twin, a, so the second call finds
    // the object at 1 and the third finds nothing.
    EXPECT_EQ(C.RemoveInteractor(a.get()), 0);
    EXPECT_EQ(C.GetCount(), 2);
    EXPECT_EQ(C.RemoveInteractor(a.get()), 1);
    EXPECT_EQ(C.RemoveInteractor(a.get()), -1);
    EXPECT_EQ(C.RemoveInteractor(nullptr), -1);
    EXPECT_EQ(C.GetCount(), 1);
    C.MouseMove(nullptr, 0, 0, 0);
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(twin->LastSender, nullptr);
}

TEST_F(InteractionControler, ReplaceKeepsThePositionAndLooksUpTheMouseAgain)
{
    auto a = Make("a");
    auto b = Make("b");
    C.AddInteractor(a, -1);
    C.AddInteractor(b, -1);

    C.ReplaceInteractor(a.get(), Make("new"));
    C.MouseMove(nullptr, 0, 0, 0);
    EXPECT_EQ(Seen(), Names({"new", "b"}));

    // A replacement without a mouse interface stays in the chain and is passed by.
    auto keys = std::make_shared<TKeysOnlyInteractor>();
    C.ReplaceInteractor(b.get(), keys);
    EXPECT_EQ(C.GetCount(), 2);
    C.MouseMove(nullptr, 0, 0, 0);
    EXPECT_EQ(Seen(), Names({"new"}));

    // Null arguments and strangers change nothing.
    C.ReplaceInteractor(nullptr, Make("x"));
    C.ReplaceInteractor(keys.get(), nullptr);
    C.ReplaceInteractor(a.get(), Make("y"));
    C.MouseMove(nullptr, 0, 0, 0);
    EXPECT_EQ(Seen(), Names({"new"}));
    EXPECT_EQ(C.RemoveInteractor(keys.get()), 1);
}

TEST_F(InteractionControler, EntriesHoldTheirInteractorsAlive)
{
    std::weak_ptr<TRecordingInteractor> a, b, c;
    {
        auto pa = Make("a"), pb = Make("b"), pc = Make("c");
        a = pa, b = pb, c = pc;
        C.AddInteractor(pa, -1);
        C.AddInteractor(pb, -1);
        C.AddInteractor(pc, -1);
    }
    EXPECT_FALSE(a.expired());
    // The temporary from lock() lives until the end of the statement, so the pointer stays valid
    // during the call and the object dies only after it.
    C.RemoveInteractor(a.lock().get());
    EXPECT_TRUE(a.expired());
    C.ReplaceInteractor(b.lock().get(), Make("d"));
    EXPECT_TRUE(b.expired());
    C.Clear();
    EXPECT_TRUE(c.expired());
    EXPECT_EQ(C.GetCount(), 0);
}

// Clears the chain while it is being asked, as a command run from a popup menu might.
class TModeSwitcher : public IKCMouseInteractor {
public:
    explicit TModeSwitcher(TKCInteractionControler& AOwner) : Owner(AOwner) {}
    void MouseEvent(QObject*, TKInteractionKind, TMouseButton, TShiftState, int32_t, int32_t,
                    bool&) override
    {
        // This drops the chain's entry for the very object that is running. The increment below
        // still needs it, so the dispatch must hold its own reference until the call returns.
        Owner.Clear();
        ++Calls;
    }
    TKCInteractionControler& Owner;
    int Calls = 0;
};

TEST_F(InteractionControler, ClearingDuringADispatchEndsItSafely)
{
    auto switcher = std::make_shared<TModeSwitcher>(C);
    C.AddInteractor(switcher, -1);
    C.AddInteractor(Make("behind"), -1);
    std::weak_ptr<TModeSwitcher> alive = switcher;
    // From here on the chain is the only owner. Handled stays false, so without the clearing the
    // interactor behind would be asked next and fill the log.
    switcher.reset();

    C.MouseDown(nullptr, mbLeft, ssLeft, 0, 0);
    EXPECT_TRUE(alive.expired());
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(C.GetCount(), 0);
}

} // namespace
