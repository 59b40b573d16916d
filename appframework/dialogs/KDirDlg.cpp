#include "appframework/dialogs/KDirDlg.h"

#include "appframework/dialogs/KDialogTexts.h"
#include "platform/widgets/DirectoryListBox.h"
#include "platform/core/QtText.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

TKDirDlg::TKDirDlg(const std::string& Caption, TKDialogButtons Buttons, bool RememberPosition,
                   const std::string& RegistryKeyBase)
{
    Create(Caption, Buttons | DialogButton(mbIgnore), RememberPosition, RegistryKeyBase);

    auto* top = new QWidget(Form());
    top->setFixedHeight(23);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(4, 0, 0, 0);
    DirLabel = new QLabel(top);
    DirLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    topLayout->addWidget(DirLabel);
    AlignTop(top);

    DriveBox = new TDriveComboBox(Form());
    AlignBottom(DriveBox);

    DirList = new TDirectoryListBox(Form());
    AlignClient(DirList);
    DirList->OnChange = [this] {
        DirLabel->setText(QDir::toNativeSeparators(DirList->Directory()));
        DriveBox->SetDriveOf(DirList->Directory());
    };
    DirList->OnChange();
    DriveBox->OnChange = [this](const QString& Drive) { DirList->SetDirectory(Drive); };
    FMainControl = DirList;

    ReassignButton(mrIgnore, std::string("&New"), [this] { NewDirectory(); });
    PlaceForm();
}

std::string TKDirDlg::GetDirectory() const
{
    return FromQString(QDir::toNativeSeparators(DirList->SelectedDirectory()));
}

void TKDirDlg::SetDirectory(const std::string& Path)
{
    DirList->SetDirectory(ToQString(Path));
}

void TKDirDlg::NewDirectory()
{
    bool ok = false;
    const QString answer = QInputDialog::getText(
        Form(), QStringLiteral("Create new directory"), QStringLiteral("Enter new directory name"),
        QLineEdit::Normal, QDir::toNativeSeparators(DirList->Directory()), &ok);
    if (!ok)
        return;
    // A bare name is meant inside the folder the user is looking at.
    const QString path =
        QDir(DirList->Directory()).absoluteFilePath(QDir::fromNativeSeparators(answer));
    auto report = [this, &answer](TKDialogText Text) {
        QMessageBox::critical(Form(), QStringLiteral("Error"),
                              ToQString(LoadDialogText(Text)) + QStringLiteral(" (") + answer +
                                  QStringLiteral(")."),
                              QMessageBox::Ok);
    };
    if (!answer.isEmpty() && QFileInfo(path).isDir()) {
        report(dtDirectoryExists);
        return;
    }
    if (answer.isEmpty() || !QDir().mkdir(path)) {
        report(dtUnableToCreateDirectory);
        return;
    }
    DirList->Update();
}
