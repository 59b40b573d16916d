/*
 * Checks the fixed texts shown to the user: names of enumeration values, colour names, progress
 * messages and library strings looked up by number. Expected values are written out as tables and
 * compared entry by entry, so their order counts as well as their wording. Two kinds of state
 * outlive a call: the waypoint name and count that one progress message reads, and the table of
 * numbered strings that registration adds to. A lookup that finds nothing gives an empty string
 * there, while the enumeration texts fall back to one of their own names.
 */
#include "itemframework/text/KCTexts.h"

#include "itemframework/items/KCException.h"
#include "itemframework/text/KCResStrings.h"

#include <gtest/gtest.h>

#include <functional>

TEST(KCTexts, EnumerationTextsAndFillers)
{
    using Text = std::function<std::string(int32_t)>;
    using Fill = std::function<void(std::vector<std::string>&)>;
    // One list serves both directions: its index is the enumeration value given to the text
    // function, and the whole list is what the filler must produce. For alignment, value 2 must
    // give "Centre Align".
    struct Case {
        const char* name;
        Text text;
        Fill fill;
        std::vector<std::string> texts;
        std::string other; // the text of a value outside the enumeration
    } cases[] = {
        {"alignment",
         AlignmentText,
         FillAlignmentNames,
         {"Left Align", "Right Align", "Centre Align"},
         "Left Align"},
        {"bevel", BevelText, FillBevelNames, {"None", "Lowered", "Raised", "Space"}, "None"},
        {"comparison",
         ComparisonText,
         FillComparisonNames,
         {"=", "not =", "<", ">", "<=", ">="},
         ">="},
        {"pen",
         PenStyleText,
         FillPenStyleNames,
         {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot", "None"},
         "Solid"},
        {"brush",
         BrushStyleText,
         FillBrushStyleNames,
         {"Solid", "Clear", "Horizontal", "Vertical", "Forward Diagonal", "Backwards Diagonal",
          "Cross", "Diagonal Cross"},
         "Solid"},
        {"date choice",
         DateChoiceText,
         FillDateChoiceNames,
         {"Specified Date", "Today", "Months From Today", "Months From Specified Date"},
         "Specified Date"},
        {"arithmetic", ArithmeticOpText, FillArithmeticOpNames, {"+", "-", "*", "/"}, "+"},
    };
    for (const auto& c : cases) {
        for (size_t v = 0; v < c.texts.size(); ++v)
            EXPECT_EQ(c.text(int32_t(v)), c.texts[v]) << c.name << " " << v;
        // The longest list, the brush styles, ends at value 7, so -1 and 9 lie outside every
        // enumeration here. The fallback is not always the first name: comparison answers its
        // last, ">=".
        EXPECT_EQ(c.text(-1), c.other) << c.name;
        EXPECT_EQ(c.text(9), c.other) << c.name;
        // The old entry shows that a filler replaces the contents of the list instead of appending
        // to them.
        std::vector<std::string> list{"stale"};
        c.fill(list);
        EXPECT_EQ(list, c.texts) << c.name;
    }
    // The loop above uses bare numbers; this ties the named constant to its text.
    EXPECT_EQ(AlignmentText(taCenter), "Centre Align");
    EXPECT_EQ(OnOffText(true), "On");
    EXPECT_EQ(OnOffText(false), "Off");
}

TEST(KCTexts, FillEnumNamesFromDeclaredIdentifiers)
{
    constexpr std::string_view ids[] = {"taLeftJustify", "taRightJustify", "taCenter"};
    const TKEnumInfo alignment{"TAlignment", ids};
    std::vector<std::string> list{"stale"};
    // Both bounds are included: 1 to 2 gives two names. A first bound above the last is an empty
    // range, not an error, and still empties the list.
    FillEnumNames(list, alignment, 1, 2);
    EXPECT_EQ(list, (std::vector<std::string>{"taRightJustify", "taCenter"}));
    FillEnumNames(list, alignment, 2, 1);
    EXPECT_TRUE(list.empty());

    // Three identifiers allow values 0 to 2, so 3 is one too far and -1 one too low. A refused
    // range must leave the caller's list as it was.
    list = {"kept"};
    EXPECT_THROW(FillEnumNames(list, alignment, 0, 3), TKCException);
    EXPECT_THROW(FillEnumNames(list, alignment, -1, 0), TKCException);
    EXPECT_EQ(list, std::vector<std::string>{"kept"});
}

TEST(KCTexts, ColourNames)
{
    // Red is in the lowest byte and blue in the highest, the reverse of web notation: 0x0000FF is
    // red and 0xFF0000 blue.
    const std::pair<TColor, const char*> named[] = {
        {0xFFFF00, "Aqua"},    {0x000000, "Black"}, {0xFF0000, "Blue"},  {0x808080, "Dark Gray"},
        {0xFF00FF, "Fuchsia"}, {0x008000, "Green"}, {0x00FF00, "Lime"},  {0xC0C0C0, "Light Gray"},
        {0x000080, "Maroon"},  {0x800000, "Navy"},  {0x008080, "Olive"}, {0x800080, "Purple"},
        {0x0000FF, "Red"},     {0x808000, "Teal"},  {0xFFFFFF, "White"}, {0x00FFFF, "Yellow"},
    };
    const auto& map = ColorNameMap();
    // Stops the test on a different size, since the loop indexes the expected table by the map's
    // size.
    ASSERT_EQ(map.size(), std::size(named));
    for (size_t i = 0; i < map.size(); ++i) {
        EXPECT_EQ(map[i].Value, named[i].first) << i;
        EXPECT_EQ(map[i].Name, named[i].second) << i;
        EXPECT_EQ(ColorName(named[i].first), named[i].second);
    }
    EXPECT_EQ(ColorName(clRed), "Red");
    // Only exact values have names; no nearest colour is sought.
    EXPECT_EQ(ColorName(0x123456), "");
    EXPECT_EQ(ColorName(clWindow), "");
}

TEST(KCTexts, ProcessStatusTexts)
{
    // The text for 609 is built from these two globals, so they must be set before the loop.
    ReceivingWaypointName = "WP01";
    ReceivingWaypointCount = 12;
    const std::pair<int32_t, const char*> cases[] = {
        {501, "Loading GeoReferenced Images..."},
        {601, "Searching for GPS..."},
        {605, "Found GPS. Looking for Active Route..."},
        {609, "Receiving Waypoint \"WP01\" [12 Expected]"},
        {600, ""},
        {1001, ""},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(ProcessStatusText(code), text) << code;
    // The message follows the globals at each call, and an empty name and zero count are still
    // written out. Clearing them also keeps "WP01" from later tests.
    ReceivingWaypointName.clear();
    ReceivingWaypointCount = 0;
    EXPECT_EQ(ProcessStatusText(609), "Receiving Waypoint \"\" [0 Expected]");
}

TEST(KCResStrings, LibraryTextsByNumber)
{
    // Placeholders such as %s and %d come back unfilled; formatting is left to the caller.
    const std::pair<uint16_t, const char*> cases[] = {
        {65184, "Text"},
        {65188, "Unable to create file"},
        {65193, "Yes"},
        {65200, "OR"},
        {65203, "You cannot change your administrator security level while you are logged on."},
        {65205, "You can not require a logon until a user with Administrator rights (0) exists."},
        {65225, "The Clipboard does not contain any text"},
        {65237, "File does not exist"},
        {65262, "Error opening file"},
        {65263, "Evaluating"},
        {65268, "Access class %s through Instance only"},
        {65269, "Illegal request %d in AccessInstance"},
        {65278, "As For"},
        {65279, "Before"},
        {65194, "On"},
        {65129, "Red"},
        {65167, "="},
    };
    for (const auto& [id, text] : cases)
        EXPECT_EQ(LoadResString(id), text) << id;

    // 86 library texts in three runs; the gaps belong to other units (the equation parser's
    // error texts), which may or may not have registered them yet.
    int present = 0;
    for (int id = 65184; id <= 65279; ++id) {
        // The runs hold 10, 64 and 12 numbers, which makes the 86 expected below.
        const bool inRun = id <= 65193 || (id >= 65200 && id <= 65263) || id >= 65268;
        if (inRun) {
            EXPECT_TRUE(HasResString(uint16_t(id))) << id;
            EXPECT_FALSE(LoadResString(uint16_t(id)).empty()) << id;
            ++present;
        }
    }
    EXPECT_EQ(present, 86);
    EXPECT_EQ(LoadResString(1), "");
    EXPECT_FALSE(HasResString(65133));
}

TEST(KCResStrings, SubsystemsRegisterTheirOwnRanges)
{
    const TKResString texts[] = {{40001, "First"}, {40002, "Second"}, {40010, "Tenth"}};
    // The numbers must still be free here, as the test does not take its texts out again.
    ASSERT_FALSE(HasResString(40001));
    RegisterResStrings(texts);
    EXPECT_EQ(LoadResString(40001), "First");
    EXPECT_EQ(LoadResString(40010), "Tenth");
    // Numbers skipped between the entries of a table stay without text.
    EXPECT_EQ(LoadResString(40003), "");
    EXPECT_NO_THROW(RegisterResStrings(texts)); // the same texts again

    // A number already in use, by the library or within the new table, is refused whole.
    const TKResString clash[] = {{40020, "New"}, {65184, "Not Text"}};
    EXPECT_THROW(RegisterResStrings(clash), TKCException);
    EXPECT_FALSE(HasResString(40020));
    EXPECT_EQ(LoadResString(65184), "Text");
    // Here the number is free beforehand, and the clash is between two different texts in one
    // table; neither may be kept.
    const TKResString twice[] = {{40030, "One"}, {40030, "Other"}};
    EXPECT_THROW(RegisterResStrings(twice), TKCException);
    EXPECT_FALSE(HasResString(40030));
}
