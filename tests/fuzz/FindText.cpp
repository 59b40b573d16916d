// fuzz-links: product
// What a user types into Find (and the "Search Text" the settings bring back) searched over the
// shipped name files in every scope and match mode, with and without case. The first byte picks
// the options, the rest is the text. Results stay in step with their details and positions,
// never pass the maximum, and a case-sensitive search for the start of a name finds only names
// that start with those bytes (a text of no words finds every name).
#include "appframework/documents/CommaText_p.h"
#include "itemframework/items/KCException.h"
#include "product/search/PDPlaceSearch.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

TPDSearchControler& Search()
{
    static TPDSearchControler* search = [] {
        auto* s = new TPDSearchControler;
        s->SetDataFolder(PADREL_PROGRAM_DIR "/");
        s->LoadCategories();
        for (int i = 0; i < s->Categories.Count(); i += 3)
            s->SelectedCategories.AddObject(s->Categories[i], s->Categories.Objects(i));
        return s;
    }();
    return *search;
}

void Check(bool Condition)
{
    if (!Condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 1)
        return 0;
    const uint8_t options = Data[0];
    const std::string text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    const int32_t scope = options % 4;
    const int32_t mode = (options >> 2) % 4;
    const bool caseSensitive = (options & 0x10) != 0;
    const bool inView = (options & 0x20) != 0;
    const int32_t maxResults = (options & 0x40) ? 5 : 200;
    const TKMapRect wellington{26500000, 60100000, 26800000, 59800000};
    TPDSearchControler& s = Search();
    try {
        s.Run(text, scope, false, wellington, inView, caseSensitive, (options & 0x80) != 0,
              scope == ssCurrentResults, maxResults, mode);
    } catch (const TKCException&) {
        // A damaged name file; the shipped ones are sound, but the search says so either way.
        __builtin_trap();
    }
    Check(s.ResultNames.Count() == s.ResultDetails.Count() &&
          s.ResultNames.Count() == s.ResultPositions.Count());
    Check(scope == ssCurrentResults || s.ResultNames.Count() <= maxResults);
    // A text of no words (blanks, control characters) filters nothing.
    if (caseSensitive && mode == mmFirstPart && scope != ssCurrentResults &&
        !SplitCommaText(text).empty())
        for (int i = 0; i < s.ResultNames.Count(); ++i)
            Check(s.ResultNames[i].compare(0, text.size(), text) == 0);
    // The current results are searched within next time; keep them from growing without end.
    if (s.ResultNames.Count() > 1000) {
        s.ResultNames.Clear();
        s.ResultDetails.Clear();
        s.ResultPositions.Clear();
    }
    return 0;
}
