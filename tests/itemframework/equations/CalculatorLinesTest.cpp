/*
 * Checks how calculator lines, equations held as text in one item, are run against a list of other
 * items. The fixture makes two items and the calculator; Run replaces the calculator's lines,
 * applies them to the items and returns the error text, which is empty on success. Each item takes
 * the lines in order until one fails, and the next item still gets its turn.
 */
#include "itemframework/equations/KCEquationParser.h"

#include "TestItems.h"
#include "itemframework/items/KC.h"
#include "platform/core/StringList.h"

#include <gtest/gtest.h>

namespace {

class CalculatorLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        Folder = NewItem<TTestFolder>(nullptr, 1, "Folder");
        for (int i = 0; i < 2; ++i) {
            auto* item = static_cast<TTestItem*>(Folder->AddChild(TTestItem::ClassInfo.ClassCode()));
            item->Number = 10 * (i + 1);
            Items.push_back(item);
        }
        Calculator = NewItem<TTestItem>(nullptr, 2, "Calc");
    }
    // Drops the shared parser so that its state does not pass from one test to the next.
    void TearDown() override { TKCEquationParser::ReleaseInstance(); }
    std::string Run(std::initializer_list<const char*> Lines)
    {
        Calculator->Lines.Clear();
        for (const char* line : Lines)
            Calculator->Lines.Add(line);
        // A value the tests do not expect, so a success that left the text untouched would be
        // noticed.
        std::string error = "stale";
        TKCEquationParser::Instance()->ApplyCalculatorLines(Calculator.get(), Items, error);
        return error;
    }
    TTestItem* Item(size_t I) const { return static_cast<TTestItem*>(Items[I]); }

    std::unique_ptr<TTestFolder> Folder;
    std::unique_ptr<TTestItem> Calculator;
    TKCItemList Items;
};

TEST_F(CalculatorLines, AssignEachItemsWritableNumbers)
{
    // The comment line has no effect, and case and outer blanks do not matter. The second equation
    // sees the result of the first: 10 becomes 20, then R becomes 20.5.
    EXPECT_EQ(Run({"// doubled", "@num = @NUM * 2", " #r=@num+0.5 "}), "");
    EXPECT_EQ(Item(0)->Number, 20);
    EXPECT_EQ(Item(1)->Number, 40);
    EXPECT_EQ(Item(0)->Real, 20.5);
    EXPECT_EQ(Item(1)->Real, 40.5);
}

TEST_F(CalculatorLines, ReportTheFirstFailingLineAsStored)
{
    struct {
        const char* Line;
        std::string Error;
    } const Cases[] = {
        {"=5", "Error evaluating \"=5\" (Equation left-hand side not specified)"},
        {"@=5", "Error evaluating \"@=5\" (Equation left-hand side not specified)"},
        {"@nope = 1", "Error evaluating \"@nope = 1\" (Unable to resolve left-hand side)"},
        {"@YN = 1", "Error evaluating \"@YN = 1\" (Cannot assign to left-hand side)"},
        {"no sign", "Error evaluating \"no sign\" (Equation left-hand side not specified)"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(Run({c.Line, "@NUM = 1"}), c.Error);
        // The failing line ends that item's lines.
        EXPECT_EQ(Item(0)->Number, 10);
    }
}

TEST_F(CalculatorLines, LaterItemsRunAndDoNotHideAnEarlierFailure)
{
    Item(0)->Number = 0;
    // The first item divides by 0; the second holds 20, and 100 / 20 gives 5.
    const std::string error = Run({"@NUM = 100 / @NUM", "@R = 1"});
    EXPECT_NE(error.find("Error evaluating \"@NUM = 100 / @NUM\" ("), std::string::npos) << error;
    EXPECT_EQ(Item(0)->Real, 0);   // its later line did not run
    EXPECT_EQ(Item(1)->Number, 5); // the next item still ran
    EXPECT_EQ(Item(1)->Real, 1);
}

TEST_F(CalculatorLines, NothingWithoutItemsOrLines)
{
    EXPECT_EQ(Run({}), "");
    // With no items left, even a valid line has nothing to run on and gives no error.
    Items.clear();
    EXPECT_EQ(Run({"@NUM = 1"}), "");
    EXPECT_EQ(TKCEquationParser::FormatEquationError("x", "y"), "Error evaluating \"x\" (y)");
}

} // namespace
