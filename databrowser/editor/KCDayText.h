#pragma once

// A day field (a number of subtype psDate) holds whole days. A day typed or pasted into one is
// read as a typed date is read (TryParseMonthYear); a time of day written after it has no place
// in the field, so the day is kept and the user is told that the time is not.
//
//     ReadDayText("6/03/2027 06:15", day, time); // day 6 March 2027, time "06:15"

#include <string>

// False when Text names no day. Time gets the time of day as written after the day, empty when
// none is written or it is midnight (nothing of it is lost).
bool ReadDayText(const std::string& Text, double& Day, std::string& Time);

// "\"Start date\" keeps the day 6/03/2027; the time of day 06:15 is not kept."
std::string TimeNotKeptMessage(const std::string& Field, double Day, const std::string& Time);
