#pragma once

// "Photos/File Reference": the list of photos and files an icon refers to, one path a line.
// "&Add" picks existing files (several at a time) and appends those not yet listed, compared
// ignoring case; "&Delete" removes the selected lines after a confirmation.
//
//     TPDIconFilesForm Form(MainWindow);
//     Form.SetFiles(*Icon->GetMediaFiles());
//     if (Form.exec() == mrOk) {
//         TStringList Files;
//         Form.GetFiles(Files);
//         Icon->SetMediaFiles(Files);
//     }

#include <QDialog>
#include <string>
#include <vector>

class QFileDialog;
class QListWidget;
class QPushButton;
class TAction;
class TActionList;
class TStringList;

class TPDIconFilesForm : public QDialog {
public:
    explicit TPDIconFilesForm(QWidget* Parent = nullptr);
    ~TPDIconFilesForm() override;

    void SetFiles(const TStringList& Files);
    void GetFiles(TStringList& Files) const;
    // Appends each name the list does not hold yet, in order; answers how many were added.
    int32_t AddFiles(const std::vector<std::string>& Names);

    // The handlers of the buttons and the action, as the user reaches them.
    void AddBtnClick();
    void DeleteEntryActionExecute();
    void DeleteEntryActionUpdate();

    QListWidget* FilesLB;
    QPushButton* AddBtn;
    QPushButton* DelBtn;
    QPushButton* CancelBtn;
    QPushButton* OKBtn;
    TActionList* Actions;
    TAction* DeleteEntryAction;
    QFileDialog* OpenDialog;

    // Escape and the close box answer Cancel.
    void reject() override;
    // Centred on the main window, frame included (else on the screen), before it shows.
    void setVisible(bool Visible) override;

protected:
    void showEvent(QShowEvent* Event) override;
};
