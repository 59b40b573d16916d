/*
 * Looks up the text of a progress id, in a fixed table for the product's ids and through the
 * framework for the rest, and joins it to the window title.
 */
#include "product/app/PDProgressMessages.h"

#include "itemframework/text/KCTexts.h"

#include <array>

void GetProgressMessage(int32_t Id, std::string& Text)
{
    static constexpr std::array<const char*, 9> Texts = {
        "Initializing Map Tools",         "Initializing General Tools",
        "Initializing Search Engine",     "Initializing Search Form",
        "Searching",                      "Initializing Options Form",
        "Initializing General Tools Page", "Initializing Map Tools Page",
        "Initializing Scheme Wizard"};
    // The upper bound follows the table's size, so an appended text widens the range by itself; id
    // 1009 gives index 8.
    if (Id >= 1001 && Id < 1001 + int32_t(Texts.size()))
        Text = Texts[size_t(Id - 1001)];
    else
        Text = ProcessStatusText(Id);
}

std::string ProgressCaption(const std::string& Title, const std::string& Text)
{
    return Text.empty() ? Title : Title + " - " + Text + "...";
}
