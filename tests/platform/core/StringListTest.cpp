/*
 * Tests a string list's splitting and joining of text, its lookup by text or attached object, and
 * its change notification, which BeginUpdate holds back until EndUpdate.
 */
#include "platform/core/StringList.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(StringListTest, TextSplitsAtEveryLineBreakKind)
{
    TStringList L;
    L.SetText("a\r\nb\nc\rd");
    ASSERT_EQ(L.Count(), 4);
    EXPECT_EQ(L[3], "d");
    // Each item is written with a CR LF after it, the last one too, so a final break adds no empty
    // item on reading.
    EXPECT_EQ(L.Text(), "a\r\nb\r\nc\r\nd\r\n");
    L.SetText("x\r\n");
    EXPECT_EQ(L.Count(), 1);
    EXPECT_THROW(L[1], std::out_of_range);
}

TEST(StringListTest, LookupAndObjects)
{
    TStringList L;
    int Tag = 0;
    L.AddObject("Alpha", &Tag);
    L.Insert(0, "beta");
    // Index 9 is past the end of two items; the call must not throw or move Alpha from 1.
    L.Insert(9, "Gamma");
    EXPECT_EQ(L.IndexOf("ALPHA"), 1);
    L.CaseSensitive = true;
    EXPECT_EQ(L.IndexOf("ALPHA"), -1);
    EXPECT_EQ(L.IndexOfObject(&Tag), 1);
    EXPECT_EQ(L.ObjectAs<int>(1), &Tag);
    L.Delete(0);
    EXPECT_EQ(L[0], "Alpha");
}

TEST(StringListTest, ChangesInsideABracketFireOnce)
{
    TStringList L;
    int Changes = 0;
    L.OnChange = [&] { ++Changes; };
    L.BeginUpdate();
    L.Add("a");
    L.Add("b");
    L.Clear();
    EXPECT_EQ(Changes, 0);
    L.EndUpdate();
    EXPECT_EQ(Changes, 1);
    L.EndUpdate(); // unmatched: nothing
    EXPECT_EQ(Changes, 1);
    L.Clear(); // already empty: no change
    EXPECT_EQ(Changes, 1);
}
