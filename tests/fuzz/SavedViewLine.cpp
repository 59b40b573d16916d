// fuzz-links: product
// A saved view of the settings root, one line of comma text: any line the file holds is read as
// a view or refused without a crash, and its name comes out as one entry; a name the user types,
// saved with a view, always comes back whole with that view.
#include "platform/core/StringList.h"
#include "product/app/PDPositions.h"
#include "product/data/PDSettings.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

void Check(bool Condition)
{
    if (!Condition)
        __builtin_trap();
}

TPDSettings& Settings()
{
    static TPDSettings* settings = NewItem<TPDSettings>(nullptr, -1, "Settings").release();
    return *settings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TStringList* lines = Settings().GetStrings(TPDSettings::piUserGotos);

    // As stored: one name per line, whatever the line.
    lines->Clear();
    lines->Add(text);
    TKMapRect view;
    ParseSavedView(text, view);
    TStringList names;
    Settings().ListGotoNames(names);
    Check(names.Count() == 1);

    // As saved: the first bytes pick a view, the rest is the name typed. A name has no line
    // breaks (the input box holds one line).
    if (size < 16)
        return 0;
    int32_t v[4];
    std::memcpy(v, data, sizeof v);
    const TKMapRect saved{v[0], v[1], v[2], v[3]};
    std::string name(reinterpret_cast<const char*>(data) + 16, size - 16);
    for (char& c : name)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    const std::string line = SavedViewText(name, saved);
    lines->Clear();
    lines->Add(line);
    Settings().ListGotoNames(names);
    Check(names.Count() == 1 && names[0] == name);
    TKMapRect back{};
    Check(ParseSavedView(line, back));
    Check(back.Left == saved.Left && back.Top == saved.Top && back.Right == saved.Right &&
          back.Bottom == saved.Bottom);
    return 0;
}
