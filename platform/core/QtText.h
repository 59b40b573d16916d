#pragma once

// The user-interface and file-system edge: item-model strings (UTF-8) to and from Qt's strings.

#include <QString>
#include <string>

// Bytes that are not UTF-8 (text cut inside a character, or of an older file that slipped past
// the readers) show as the Windows-1252 characters they are rather than as replacement boxes.
QString ToQString(const std::string& Text);
std::string FromQString(const QString& Text);
