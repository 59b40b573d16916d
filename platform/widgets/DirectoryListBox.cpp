/*
 * Shows a folder as an indented list of its ancestors and subfolders, plus a box of drives.
 * Opening a folder by double click, Enter or code goes through SetDirectory, which checks the
 * path, stores it in FDirectory and has Fill rebuild the entries before OnChange runs. Entries
 * carry their full path as item data, so the indented text is for display and is not parsed back.
 * The drive box reports the user's pick through its own OnChange, and its owner connects the two.
 */
#include "platform/widgets/DirectoryListBox.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>

namespace {

constexpr int PathRole = Qt::UserRole;
constexpr int IndentPerLevel = 2; // blanks per level of the folder tree

// Climbs until cdUp fails, which for an existing folder happens at the root: "/usr/share" goes to
// "/usr", then "/".
QString RootOf(const QString& Path)
{
    QDir dir(Path);
    while (dir.cdUp()) {
    }
    return dir.absolutePath();
}

} // namespace

TDirectoryListBox::TDirectoryListBox(QWidget* Parent) : QListWidget(Parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The path is copied out of the item before SetDirectory runs, because Fill deletes the items,
    // including the one that was clicked.
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* Item) {
        if (Item)
            SetDirectory(Item->data(PathRole).toString());
    });
    SetDirectory(QDir::currentPath());
}

bool TDirectoryListBox::SetDirectory(const QString& Path)
{
    const QFileInfo info(Path);
    if (Path.isEmpty() || !info.isDir())
        return false;
    // Stored absolute and cleaned, so that keyPressEvent can compare it with an entry's path as
    // plain text.
    FDirectory = QDir::cleanPath(info.absoluteFilePath());
    Fill();
    if (OnChange)
        OnChange();
    return true;
}

void TDirectoryListBox::Update()
{
    if (!QFileInfo(FDirectory).isDir()) {
        // The open folder went away: fall back to the nearest folder that is still there.
        QDir dir(FDirectory);
        while (!dir.exists() && dir.cdUp()) {
        }
        FDirectory = dir.absolutePath();
    }
    Fill();
}

// Rebuilds the entries from FDirectory without calling OnChange. For "/usr/share/doc" the chain is
// "/", "/usr", "/usr/share", "/usr/share/doc", indented by 0, 2, 4 and 6 blanks; level then stands
// at 4, so the subfolders get 8.
void TDirectoryListBox::Fill()
{
    clear();
    QStringList chain;
    for (QDir dir(FDirectory);;) {
        chain.prepend(dir.absolutePath());
        if (!dir.cdUp())
            break;
    }
    int level = 0;
    QListWidgetItem* current = nullptr;
    for (const QString& path : chain) {
        // A root has no last path component to show, so the first entry displays its whole path.
        const QString name = level == 0 ? QDir::toNativeSeparators(path) : QDir(path).dirName();
        auto* item =
            new QListWidgetItem(QString(level * IndentPerLevel, QLatin1Char(' ')) + name, this);
        item->setData(PathRole, path);
        current = item;
        ++level;
    }
    const QStringList subfolders =
        QDir(FDirectory)
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : subfolders) {
        auto* item =
            new QListWidgetItem(QString(level * IndentPerLevel, QLatin1Char(' ')) + name, this);
        item->setData(PathRole, QDir(FDirectory).absoluteFilePath(name));
    }
    // The last of the chain is the open folder; selecting it makes SelectedDirectory answer that
    // folder right after a refill.
    setCurrentItem(current);
}

QString TDirectoryListBox::SelectedDirectory() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? FDirectory : selected.first()->data(PathRole).toString();
}

QString TDirectoryListBox::EntryPath(int Index) const
{
    const QListWidgetItem* entry = item(Index);
    return entry ? entry->data(PathRole).toString() : QString();
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* Event)
{
    // Enter opens the entry under the cursor; on the open folder itself it is left to the
    // dialog, whose default button takes it.
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && currentItem()) {
        const QString path = currentItem()->data(PathRole).toString();
        if (QDir::cleanPath(path) == FDirectory) {
            Event->ignore();
            return;
        }
        SetDirectory(path);
        Event->accept();
        return;
    }
    QListWidget::keyPressEvent(Event);
}

TDriveComboBox::TDriveComboBox(QWidget* Parent) : QComboBox(Parent)
{
    for (const QFileInfo& drive : QDir::drives())
        addItem(QDir::toNativeSeparators(drive.absolutePath()), drive.absolutePath());
    // Qt emits activated for a choice by the user, not for setCurrentIndex, so SetDriveOf does not
    // call OnChange.
    connect(this, &QComboBox::activated, this, [this](int Index) {
        if (OnChange && Index >= 0)
            OnChange(itemData(Index).toString());
    });
}

QString TDriveComboBox::Drive() const
{
    return currentData().toString();
}

// Matches without regard to case, so a root "c:/" finds "C:/". When no drive matches, the
// selection stays as it was.
void TDriveComboBox::SetDriveOf(const QString& Path)
{
    const QString root = RootOf(Path);
    for (int i = 0; i < count(); ++i) {
        if (QString::compare(itemData(i).toString(), root, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(i);
            return;
        }
    }
}
