#pragma once

// The directory picker controls: a list of the current folder's ancestors and subfolders in
// which a double click (or Enter) opens a folder, and a box of the machine's drives that drives
// it. Paths are local paths with "/" separators, as QDir gives them.

#include <QComboBox>
#include <QListWidget>
#include <functional>

class TDirectoryListBox : public QListWidget {
public:
    explicit TDirectoryListBox(QWidget* Parent = nullptr);

    // The folder open in the list.
    QString Directory() const { return FDirectory; }
    // False, with nothing changed, when Path is no existing folder.
    bool SetDirectory(const QString& Path);
    // The folder of the selected entry; the open folder when none is selected.
    QString SelectedDirectory() const;
    // Reads the open folder's subfolders again.
    void Update();
    // The folder of entry Index, empty outside the list.
    QString EntryPath(int Index) const;

    // After every change of the open folder.
    std::function<void()> OnChange;

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void Fill();

    QString FDirectory;
};

class TDriveComboBox : public QComboBox {
public:
    explicit TDriveComboBox(QWidget* Parent = nullptr);

    // The drive (root folder) shown.
    QString Drive() const;
    // Shows the drive that holds Path.
    void SetDriveOf(const QString& Path);

    // When the user picks another drive.
    std::function<void(const QString& Drive)> OnChange;
};
