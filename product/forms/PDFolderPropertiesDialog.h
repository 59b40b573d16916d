#pragma once

// "Properties" of a folder of icons or of user map objects: its name and whether the map shows
// what it holds. The caller fills the controls and reads them back after OK.
//
//     TPDFolderPropertiesDialog Dialog;
//     Dialog.NameEdit->setText(ToQString(Folder->GetName()));
//     Dialog.ShowSubItemsCB->setChecked(Folder->GetShowSubitems());
//     if (Dialog.exec() == mrOk) ...

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TPDFolderPropertiesDialog : public QDialog {
public:
    explicit TPDFolderPropertiesDialog(QWidget* Parent = nullptr);

    QLabel* NameLabel;
    QLineEdit* NameEdit;
    QCheckBox* ShowSubItemsCB;
    QPushButton* CancelBtn;
    QPushButton* OKBtn;

    // Escape and the close box answer Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* Event) override;
};
