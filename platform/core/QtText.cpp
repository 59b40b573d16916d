/*
 * Converts text between byte strings and QString with explicit sizes, so an embedded NUL does not
 * cut it, repairing invalid UTF-8 before Qt decodes it.
 */
#include "platform/core/QtText.h"

#include "platform/core/CodePage.h"

QString ToQString(const std::string& Text)
{
    if (IsValidUtf8(Text))
        return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
    const std::string utf8 = RepairUtf8(Text);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string FromQString(const QString& Text)
{
    const QByteArray utf8 = Text.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}
