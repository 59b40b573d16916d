/*
 * Checks the texts for ids 1001 to 1009, the hand-over of other ids to ProcessStatusText, and the
 * caption made from a program name and a text.
 */
#include "product/app/PDProgressMessages.h"

#include "itemframework/text/KCTexts.h"

#include <gtest/gtest.h>

namespace {

TEST(PDProgressMessagesTest, ProductTextsAndTheFrameworksForOtherIds)
{
    struct {
        int32_t Id;
        const char* Text;
    } Own[] = {
        {1001, "Initializing Map Tools"},         {1002, "Initializing General Tools"},
        {1003, "Initializing Search Engine"},     {1004, "Initializing Search Form"},
        {1005, "Searching"},                      {1006, "Initializing Options Form"},
        {1007, "Initializing General Tools Page"}, {1008, "Initializing Map Tools Page"},
        {1009, "Initializing Scheme Wizard"},
    };
    for (const auto& K : Own) {
        // Starts non-empty, so an id without a text must clear the string and not merely leave it
        // alone.
        std::string Text = "stale";
        GetProgressMessage(K.Id, Text);
        EXPECT_EQ(Text, K.Text) << K.Id;
    }
    for (int32_t Id : {501, 601, 605, 609, 1000, 1010, -1, 0}) {
        std::string Text = "stale";
        GetProgressMessage(Id, Text);
        EXPECT_EQ(Text, ProcessStatusText(Id)) << Id;
    }
    std::string Text;
    GetProgressMessage(501, Text);
    // Pins one id with a text and one without, which the comparison above cannot tell apart.
    EXPECT_FALSE(Text.empty());
    GetProgressMessage(1010, Text);
    EXPECT_EQ(Text, "");
}

TEST(PDProgressMessagesTest, Caption)
{
    EXPECT_EQ(ProgressCaption("Padrel", "Searching"), "Padrel - Searching...");
    // An empty text drops the dash and the dots too.
    EXPECT_EQ(ProgressCaption("Padrel", ""), "Padrel");
}

} // namespace
