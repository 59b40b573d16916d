/*
 * Lists the families of Qt's font database, each with whether it scales smoothly.
 */
#include "platform/graphics/FontList.h"

#include "platform/core/QtText.h"

#include <QFontDatabase>
#include <QGuiApplication>

std::vector<TFontFamily> ScreenFontFamilies()
{
    std::vector<TFontFamily> families;
    // The cast fails for a missing application and for a plain QCoreApplication alike.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return families;
    const QStringList names = QFontDatabase::families();
    families.reserve(size_t(names.size()));
    for (const QString& name : names)
        families.push_back({FromQString(name), QFontDatabase::isSmoothlyScalable(name)});
    return families;
}
