#pragma once

// The user-interface edge: item-model strings (Windows-1252) to and from Qt's strings.

#include "platform/CodePage.h"

#include <QString>
#include <string>

inline QString ToQString(const std::string& Text)
{
    QString out;
    out.reserve(qsizetype(Text.size()));
    for (unsigned char c : Text)
        out += QChar(char16_t(Cp1252ToUnicode(c)));
    return out;
}

std::string FromQString(const QString& Text);
