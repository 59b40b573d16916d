/*
 * Translates filter texts and option bits into what QFileDialog understands. The two functions are
 * independent: one returns name filters for the caller to install, the other changes a dialog
 * directly.
 */
#include "platform/widgets/FileDialog.h"

#include "platform/core/QtText.h"

#include <QFileDialog>

// Walks the "|" parts in pairs. "Text files (*.txt)|*.txt|All files|*.*" gives "Text files
// (*.txt)" and "All files (*)".
QStringList FilterToNameFilters(const std::string& Filter)
{
    QStringList filters;
    const QStringList parts = ToQString(Filter).split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // The patterns as written, kept beside the translated ones: a description "All files
        // (*.*)" must be matched against "*.*", not "*", for its brackets to be cut off.
        QStringList given;
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            given << p.trimmed();
            // "*.*" means every file on the platform the filters were written for; Qt on other
            // systems would only match names with a dot.
            patterns << (p.trimmed() == QStringLiteral("*.*") ? QStringLiteral("*") : p.trimmed());
        }
        // Qt reads the patterns from the brackets at the end, so a description that shows them
        // already gives them once.
        const QString shown = QStringLiteral("(") + given.join(QLatin1Char(' ')) + QLatin1Char(')');
        const QString shownList =
            QStringLiteral("(") + given.join(QLatin1Char(';')) + QLatin1Char(')');
        if (description.endsWith(shown))
            description.chop(shown.size());
        else if (description.endsWith(shownList))
            description.chop(shownList.size());
        description = description.trimmed();
        const QString list =
            QStringLiteral("(") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
        filters << (description.isEmpty() ? list : description + QLatin1Char(' ') + list);
    }
    return filters;
}

void ApplyOpenOptions(QFileDialog& Dialog, TOpenOptions Options, bool ForSave)
{
    if (ForSave) {
        Dialog.setAcceptMode(QFileDialog::AcceptSave);
        Dialog.setFileMode(QFileDialog::AnyFile);
        // Qt's option is the negative of ours, hence the "!": without ofOverwritePrompt the dialog
        // replaces a file without asking.
        Dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Options & ofOverwritePrompt));
    } else {
        Dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Multiple selection is tested first and wins over ofFileMustExist; ExistingFiles requires
        // existing files anyway. DefaultOpenOptions has neither bit, so it yields AnyFile.
        Dialog.setFileMode((Options & ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                           : (Options & ofFileMustExist)  ? QFileDialog::ExistingFile
                                                          : QFileDialog::AnyFile);
    }
    Dialog.setOption(QFileDialog::DontResolveSymlinks, (Options & ofNoDereferenceLinks) != 0);
    if (Options & ofForceShowHidden)
        Dialog.setFilter(Dialog.filter() | QDir::Hidden);
}
