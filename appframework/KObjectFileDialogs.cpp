// The plain file dialogs of the object-file routines, used until the run-time dialogs install
// their own through SetObjectFileDialogs.

#include "appframework/KObjectFile.h"
#include "appframework/KObjectFile_p.h"

#include "platform/QtText.h"

#include <QFileDialog>
#include <QStringList>

namespace {

// "Maps (*.dat)|*.dat|All (*.*)|*.*" -> "Maps (*.dat) (*.dat);;All (*.*) (*.*)": each
// description keeps its text and is followed by its masks, as the platform dialog reads them.
QStringList QtFilters(const std::string& Filter)
{
    QStringList Result;
    const QStringList Parts = ToQString(Filter).split(QLatin1Char('|'));
    // Steps over description and mask pairs. A last description without a mask is dropped, and an
    // empty filter splits into one part and so gives no filters.
    for (int i = 0; i + 1 < Parts.size(); i += 2) {
        QString Masks = Parts[i + 1];
        // Qt separates masks by spaces, so "*.dat;*.txt" becomes "*.dat *.txt".
        Masks.replace(QLatin1Char(';'), QLatin1Char(' '));
        Result << Parts[i] + QStringLiteral(" (") + Masks + QLatin1Char(')');
    }
    return Result;
}

// Holds no state; opening and saving differ only in the mode passed to Run.
class TPlainFileDialogs : public IKObjectFileDialogs {
public:
    bool ExecuteSave(const TKFileDialogRequest& Request, std::string& FileName) override
    {
        return Run(Request, QFileDialog::AcceptSave, FileName);
    }
    bool ExecuteOpen(const TKFileDialogRequest& Request, std::string& FileName) override
    {
        return Run(Request, QFileDialog::AcceptOpen, FileName);
    }

private:
    // FileName is written only when the user accepts a file; after a cancel it keeps its value and
    // the answer is false.
    static bool Run(const TKFileDialogRequest& Request, QFileDialog::AcceptMode Mode,
                    std::string& FileName)
    {
        QFileDialog Dialog(nullptr, ToQString(Request.Title), ToQString(Request.Dir));
        Dialog.setAcceptMode(Mode);
        // Saving may name a file that does not exist yet, while opening requires an existing one.
        Dialog.setFileMode(Mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                           : QFileDialog::ExistingFile);
        Dialog.setOption(QFileDialog::DontUseNativeDialog, false);
        const QStringList Filters = QtFilters(Request.Filter);
        // Empty request fields are skipped, so the dialog keeps its own defaults for them.
        if (!Filters.isEmpty())
            Dialog.setNameFilters(Filters);
        // Qt adds this suffix to a typed name that has none.
        if (!Request.DefaultExt.empty())
            Dialog.setDefaultSuffix(ToQString(Request.DefaultExt));
        if (!Request.FileName.empty())
            Dialog.selectFile(ToQString(Request.FileName));
        if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
            return false;
        FileName = FromQString(Dialog.selectedFiles().first());
        return true;
    }
};

} // namespace

IKObjectFileDialogs* PlainObjectFileDialogs()
{
    // Made on the first call and kept until the program ends; the caller must not delete it.
    static TPlainFileDialogs Dialogs;
    return &Dialogs;
}
