#pragma once

// "Copy Data to Local Drive": lists the large data files of the distribution discs with their
// state, tells for the selected one where it comes from, where it goes and whether the space is
// there, copies it (with its companion files) and removes such copies again. The Preferences
// dialog creates it, shows it modally and frees it:
//
//     TPDCopyDataForm form(host, preferences);   // host: the application control's side
//     form.exec();
//
// Copies go through TFileCopyForm, which writes beside the target and renames only a complete
// copy, so a failed or cancelled copy leaves no partial file.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TKCCompiledFileManager;

// What the form needs of the application control and the data manager.
class IPDCopyDataHost {
public:
    virtual ~IPDCopyDataHost() = default;
    // The elements of TPDMapModules::GetInstalledModules.
    virtual uint8_t GetInstalledModules() = 0;
    // Whether the ortho-photo sheet of that file name is in the geo images tree.
    virtual bool HasGeoImageSheet(const std::string& FileName) = 0;
    // The install folder from the App Paths key, with its trailing delimiter.
    virtual std::string GetInstallFolder() = 0;
    virtual TKCCompiledFileManager* GetCompiledFileManager() = 0;
};

// Row states, also the image indexes.
constexpr int32_t cdsCopied = 0;
constexpr int32_t cdsCanCopy = 1;
constexpr int32_t cdsNotInstalled = 2;

class TPDCopyDataForm : public QDialog {
public:
    explicit TPDCopyDataForm(IPDCopyDataHost& Host, QWidget* Parent = nullptr);
    ~TPDCopyDataForm() override;

    void FillDataList();
    void ShowDataFileInfo();
    // Files[0] is looked for on the discs, the others beside it; true when at least one was
    // copied. TargetFolder may change to the folder the user picks.
    bool CopyFiles(const std::vector<std::string>& Files, const std::string& Medium,
                   bool AlternativeAllowed, std::string& TargetFolder);

    void FormShow();
    void ListViewSelectItem();
    void CopyBtnClick();
    void DeleteBtnClick();

    QTreeWidget* ListView;
    QSplitter* Splitter;
    QPlainTextEdit* InfoMemo;
    QPushButton* CloseBtn;
    QPushButton* CopyBtn;
    QPushButton* DeleteBtn;

protected:
    void showEvent(QShowEvent* Event) override;
    // The drive services, replaceable where no disc or drive is at hand.
    virtual bool FindOnCDROM(const std::string& FileName, std::string& Path);
    virtual int32_t DiskFreeMB(const std::string& Folder);
    virtual int32_t FileSizeMB(const std::string& FileName);

private:
    void AddDataFileRow(const std::string& Title, const std::string& FileName, int32_t Kind,
                        bool Installed, const std::vector<std::string>& SearchDirs);
    std::string TargetFolderOf(int32_t Kind);
    // Whether a disc holds the copied file of Row too, so that it can be copied back: the only
    // rows Delete is offered for.
    bool HasOtherCopy(const QTreeWidgetItem* Row);
    void Refill(int32_t Row);

    IPDCopyDataHost& FHost;
};
