/*
 * Turns a set of dialog settings into a configured QFileDialog and, for the calls that ask for a
 * name, runs it and converts the answer to native paths. The Create functions and the
 * TKFileDialogs methods both go through BuildDialog, so a setting works the same either way. The
 * TKFileDialogs methods add their own options to a copy of the caller's parameters first.
 * FileDialogs answers the replacement when one is set, else the built-in object.
 */
#include "appframework/dialogs/KFileDialogs.h"

#include "platform/core/QtText.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <memory>

namespace {

IKFileDialogs* Replacement = nullptr;

QFileDialog* BuildDialog(QWidget* Owner, const std::string& Title, const std::string& InitialDir,
                         const std::string& Filter, const std::string& FileName,
                         const std::string& DefaultExt, TOpenOptions Options, bool ForSave)
{
    auto* dialog = new QFileDialog(Owner, ToQString(Title));
    ApplyOpenOptions(*dialog, Options, ForSave);
    if (!InitialDir.empty())
        dialog->setDirectory(ToQString(InitialDir));
    if (!Filter.empty()) {
        const QStringList filters = FilterToNameFilters(Filter);
        dialog->setNameFilters(filters);
        if (!filters.isEmpty())
            dialog->selectNameFilter(filters.first());
    }
    QString ext = ToQString(DefaultExt);
    // Leading dots are dropped, so ".txt" and "txt" both give the suffix "txt"; an empty
    // DefaultExt stays empty.
    while (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    dialog->setDefaultSuffix(ext);
    // Comes after setDirectory, so that an absolute FileName can take the dialog to its own folder
    // instead of InitialDir.
    if (!FileName.empty())
        dialog->selectFile(QDir::fromNativeSeparators(ToQString(FileName)));
    return dialog;
}

bool RunDialog(const TKFileDialogParams& Params, std::vector<std::string>& FileNames,
               bool ForSave)
{
    // The active window is the parent, yet the unique_ptr deletes the dialog on return; a QObject
    // deleted first leaves its parent's child list, so it is not freed twice.
    std::unique_ptr<QFileDialog> dialog(
        BuildDialog(QApplication::activeWindow(), Params.Title, Params.InitialDir, Params.Filter,
                    Params.FileName, Params.DefaultExt, Params.Options, ForSave));
    if (dialog->exec() != QDialog::Accepted)
        return false;
    const QStringList files = dialog->selectedFiles();
    // Past this check there is at least one name, which the single-name overload relies on for
    // names.front(). The caller's list is not touched before this point.
    if (files.isEmpty())
        return false;
    FileNames.clear();
    for (const QString& f : files)
        FileNames.push_back(FromQString(QDir::toNativeSeparators(f)));
    return true;
}

bool RunDialog(const TKFileDialogParams& Params, std::string& FileName, bool ForSave)
{
    std::vector<std::string> names;
    if (!RunDialog(Params, names, ForSave))
        return false;
    FileName = names.front();
    return true;
}

} // namespace

QFileDialog* CreateOpenDialog(QWidget* Owner, const std::string& Title,
                              const std::string& InitialDir, const std::string& Filter,
                              const std::string& FileName, const std::string& DefaultExt,
                              TOpenOptions Options)
{
    return BuildDialog(Owner, Title, InitialDir, Filter, FileName, DefaultExt, Options, false);
}

QFileDialog* CreateSaveDialog(QWidget* Owner, const std::string& Title,
                              const std::string& InitialDir, const std::string& Filter,
                              const std::string& FileName, const std::string& DefaultExt,
                              TOpenOptions Options)
{
    return BuildDialog(Owner, Title, InitialDir, Filter, FileName, DefaultExt, Options, true);
}

bool TKFileDialogs::OpenFileName(const TKFileDialogParams& Params, std::string& FileName)
{
    TKFileDialogParams params = Params;
    params.Options |= ofFileMustExist | ofPathMustExist;
    return RunDialog(params, FileName, false);
}

bool TKFileDialogs::SaveFileName(const TKFileDialogParams& Params, std::string& FileName)
{
    TKFileDialogParams params = Params;
    params.Options |= ofOverwritePrompt | ofPathMustExist;
    return RunDialog(params, FileName, true);
}

bool TKFileDialogs::OpenFileNames(const TKFileDialogParams& Params,
                                  std::vector<std::string>& FileNames)
{
    TKFileDialogParams params = Params;
    params.Options |= ofFileMustExist | ofPathMustExist | ofAllowMultiSelect;
    return RunDialog(params, FileNames, false);
}

// Fallback for an implementation that only answers single names: the list is replaced by that one
// name, or left alone on a cancel.
bool IKFileDialogs::OpenFileNames(const TKFileDialogParams& Params,
                                  std::vector<std::string>& FileNames)
{
    std::string name;
    if (!OpenFileName(Params, name))
        return false;
    FileNames.assign(1, name);
    return true;
}

IKFileDialogs& FileDialogs()
{
    // Built on the first call and kept from then on. The choice is made anew at each call, so a
    // reference held across SetFileDialogs still means the earlier object.
    static TKFileDialogs standard;
    return Replacement ? *Replacement : standard;
}

IKFileDialogs* SetFileDialogs(IKFileDialogs* Dialogs)
{
    IKFileDialogs* old = Replacement;
    Replacement = Dialogs;
    return old;
}
