/*
 * Turns Qt text into Windows-1252 bytes by way of UTF-8.
 */
#include "platform/QtText.h"

#include "platform/CodePage.h"

std::string FromQString(const QString& Text)
{
    const QByteArray utf8 = Text.toUtf8();
    return Utf8ToCp1252(std::string_view(utf8.constData(), size_t(utf8.size())));
}
