/*
 * Measures a text, or a list of lines, against the limits of the buffer codec and words the
 * refusal. Both checks only read their arguments and answer an empty string when everything fits.
 */
#include "itemframework/records/StorableText.h"

#include "itemframework/records/BufCodec.h"
#include "platform/core/StringList.h"

namespace {

std::string TooLong(const std::string& What, size_t Bytes)
{
    return What + " is too long to be saved (" + std::to_string(Bytes) +
           " bytes; a text can hold at most " + std::to_string(MaxBufCount) +
           "). Nothing was changed.";
}

} // namespace

std::string UnstorableTextMessage(const std::string& Field, const std::string& Text)
{
    return FitsBufString(Text) ? std::string() : TooLong("The text of \"" + Field + "\"", Text.size());
}

std::string UnstorableLinesMessage(const std::string& Field, const TStringList& Lines)
{
    // The line count has a limit of its own, tested first, so an overlong list is refused without
    // looking at its lines.
    if (size_t(Lines.Count()) > MaxBufCount)
        return "\"" + Field + "\" has too many lines to be saved (" +
               std::to_string(Lines.Count()) + "; at most " + std::to_string(MaxBufCount) +
               "). Nothing was changed.";
    for (int i = 0; i < Lines.Count(); ++i)
        if (!FitsBufString(Lines[i]))
            return TooLong("Line " + std::to_string(i + 1) + " of \"" + Field + "\"",
                           Lines[i].size());
    return {};
}
