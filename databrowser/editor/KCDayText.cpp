#include "databrowser/editor/KCDayText.h"

#include "itemframework/items/KCPropValues.h"
#include "itemframework/text/KCStrings.h"
#include "platform/core/DateTime.h"

#include <cmath>

bool ReadDayText(const std::string& Text, double& Day, std::string& Time)
{
    Time.clear();
    const std::string text = Trim(Text);
    double value = 0;
    if (!TryParseMonthYear(text, value))
        return false;
    // Before 30/12/1899 the day counts back while its time counts forward: the whole days are
    // the day written either way.
    Day = std::trunc(value);
    if (value == Day)
        return true;
    // The time is what follows the blanks that end the day: the split at which the day and the
    // time are each read whole, as the date conversion read them together.
    for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 1)) {
        TDateTime day = 0, time = 0;
        const std::string rest = Trim(text.substr(at));
        if (TryStrToDate(text.substr(0, at), day) && day == Day && TryStrToTime(rest, time)) {
            Time = rest;
            return true;
        }
    }
    Time = TimeToStr(value);
    return true;
}

std::string TimeNotKeptMessage(const std::string& Field, double Day, const std::string& Time)
{
    return "\"" + Field + "\" keeps the day " + DateToStr(Day) + "; the time of day " + Time +
           " is not kept.";
}
