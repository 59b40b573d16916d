#pragma once

// The user-interface and file-system edge: item-model strings (UTF-8) to and from Qt's strings.

#include <QString>
#include <string>

// A string that is not UTF-8 (text of an older file that slipped past the readers) shows as
// the Windows-1252 characters it holds rather than as replacement boxes.
QString ToQString(const std::string& Text);
std::string FromQString(const QString& Text);
