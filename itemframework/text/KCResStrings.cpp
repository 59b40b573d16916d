/*
 * Keeps one map from 16-bit ids to texts and serves the whole program from it. The first call of a
 * public function here builds the map from the built-in array; registration then adds entries and
 * lookups read them, so a subsystem has to register its texts before asking for them. Entries are
 * never changed or removed once they are in. No lock guards the map, so registration must not
 * overlap with lookups on other threads.
 */
#include "itemframework/text/KCResStrings.h"

#include "itemframework/items/KCException.h"

#include <map>

namespace {

// The library's own texts: colour names, enumeration texts, common words and messages.
const TKResString LibraryTexts[] = {
    {65120, "Dark Gray"},
    {65121, "Fuchsia"},
    {65122, "Green"},
    {65123, "Lime"},
    {65124, "Light Gray"},
    {65125, "Maroon"},
    {65126, "Navy"},
    {65127, "Olive"},
    {65128, "Purple"},
    {65129, "Red"},
    {65130, "Teal"},
    {65131, "White"},
    {65132, "Yellow"},
    {65136, "not ="},
    {65137, "<"},
    {65138, ">"},
    {65139, "<="},
    {65140, ">="},
    {65141, "+"},
    {65142, "-"},
    {65143, "*"},
    {65144, "/"},
    {65145, "Specified Date"},
    {65146, "Today"},
    {65147, "Months From Specified Date"},
    {65148, "Months From Today"},
    {65149, "Aqua"},
    {65150, "Black"},
    {65151, "Blue"},
    {65152, "Space"},
    {65153, "Solid"},
    {65154, "Dash"},
    {65155, "Dot"},
    {65156, "Dash Dot"},
    {65157, "Dash Dot Dot"},
    {65158, "None"},
    {65159, "Solid"},
    {65160, "Clear"},
    {65161, "Horizontal"},
    {65162, "Vertical"},
    {65163, "Forward Diagonal"},
    {65164, "Backwards Diagonal"},
    {65165, "Cross"},
    {65166, "Diagonal Cross"},
    {65167, "="},
    {65178, "Right Align"},
    {65179, "Centre Align"},
    {65180, "Left Align"},
    {65181, "None"},
    {65182, "Lowered"},
    {65183, "Raised"},
    {65184, "Text"},
    {65185, "Today"},
    {65186, "True"},
    {65187, "Type"},
    {65188, "Unable to create file"},
    {65189, "Unknown"},
    {65190, "Unpacking"},
    {65191, "Value Missing"},
    {65192, "Version"},
    {65193, "Yes"},
    {65194, "On"},
    {65195, "Off"},
    {65200, "OR"},
    {65201, "Open"},
    {65202, "part of"},
    {65203, "You cannot change your administrator security level while you are logged on."},
    {65204,
     "You cannot change the security level of the only Administrator while a logon is required."},
    {65205, "You can not require a logon until a user with Administrator rights (0) exists."},
    {65206, "Real"},
    {65207, "Retrieving"},
    {65208, "Save"},
    {65209, "Save As"},
    {65210, "Select"},
    {65211, "Sort"},
    {65212, "Specify"},
    {65213, "Stop at found items"},
    {65214, "String"},
    {65215, "Target Undefined"},
    {65216, "Lines"},
    {65217, "Link"},
    {65218, "List"},
    {65219, "List Index"},
    {65220, "Loading"},
    {65221, "Look for"},
    {65222, "Months"},
    {65223, "New"},
    {65224, "No"},
    {65225, "The Clipboard does not contain any text"},
    {65226, "No items selected"},
    {65227, "No matches found"},
    {65228, "No more matches found"},
    {65229, "None"},
    {65230, "Number"},
    {65231, "Object"},
    {65232, "Export error"},
    {65233, "Extended Nodes"},
    {65234, "False"},
    {65235, "Fields"},
    {65236, "File"},
    {65237, "File does not exist"},
    {65238, "Find"},
    {65239, "Find Next"},
    {65240, "Font"},
    {65241, "Go to"},
    {65242, "Illegal file format"},
    {65243, "Import error"},
    {65244, "Import Package"},
    {65245, "Information"},
    {65246, "Integer"},
    {65247, "Items"},
    {65248, "Binary Data"},
    {65249, "Boolean"},
    {65250, "Build"},
    {65251, "Calculator"},
    {65252, "Child Nodes"},
    {65253, "Color"},
    {65254, "contains"},
    {65255, "Copy"},
    {65256, "Data Fields"},
    {65257, "Data Nodes"},
    {65258, "Date"},
    {65259, "Delete"},
    {65260, "Directory"},
    {65261, "does not contain"},
    {65262, "Error opening file"},
    {65263, "Evaluating"},
    {65268, "Access class %s through Instance only"},
    {65269, "Illegal request %d in AccessInstance"},
    {65270, "Add"},
    {65271, "Add Multiple"},
    {65272, "Add to"},
    {65273, "Add to search results"},
    {65274, "After"},
    {65275, "All"},
    {65276, "AND"},
    {65277, "Append"},
    {65278, "As For"},
    {65279, "Before"},
};

// Hands out a reference to the one map, so an insertion through it is seen by every later caller.
// The language guarantees that the initialiser runs once, even when two threads arrive together;
// that guarantee does not cover later insertions.
std::map<uint16_t, std::string>& Table()
{
    // Built on first use, so the library's texts are there before any static initialiser of
    // another unit could ask for one.
    static std::map<uint16_t, std::string> table = [] {
        std::map<uint16_t, std::string> t;
        // On a repeated id emplace keeps the earlier text and reports nothing, so ids within the
        // built-in array have to be unique by hand.
        for (const TKResString& s : LibraryTexts)
            t.emplace(s.Id, s.Text);
        return t;
    }();
    return table;
}

} // namespace

// Works in two passes: compare everything, then merge. With 65186 holding "True", registering
// "True" under it again passes, while "Yes" raises the exception and leaves the map as it was.
// Texts are copied, so the caller's array need not outlive the call.
void RegisterResStrings(std::span<const TKResString> Texts)
{
    auto& table = Table();
    // Check the whole table first, so a conflict leaves nothing half registered.
    std::map<uint16_t, std::string> added;
    for (const TKResString& s : Texts) {
        // A null pointer counts as an empty text, since building a std::string from null is
        // undefined. Such an id exists for HasResString although its text is empty.
        const std::string text = s.Text ? s.Text : "";
        const auto old = table.find(s.Id);
        const auto same = added.find(s.Id);
        // The shared map is consulted first, then the entries gathered in this call, which catches
        // an id listed twice with different texts within Texts itself.
        const std::string* held = old != table.end()    ? &old->second
                                  : same != added.end() ? &same->second
                                                        : nullptr;
        if (held && *held != text)
            throw TKCException("String table: id " + std::to_string(s.Id) + " already holds \"" +
                               *held + "\"");
        added.emplace(s.Id, text);
    }
    // Moves over the entries whose ids are new; those already in the map stay behind in added and
    // vanish with it. Merging relinks existing nodes without allocating, so it cannot stop halfway
    // for lack of memory.
    table.merge(added);
}

// Returns a copy, and looks up with find because operator[] would insert an empty entry for an
// unknown id.
std::string LoadResString(uint16_t Id)
{
    const auto& table = Table();
    const auto it = table.find(Id);
    return it == table.end() ? std::string() : it->second;
}

// Tells an id registered with an empty text from an unknown one, which LoadResString answers
// alike.
bool HasResString(uint16_t Id)
{
    return Table().count(Id) != 0;
}
