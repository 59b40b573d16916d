/*
 * Lists map data modules with the state of each, copies a chosen data file from a disc to the
 * local drive and removes a copy that a disc still holds. FillDataList looks at the drive and
 * stores what it found in the rows; ShowDataFileInfo reads the current row and sets the text and
 * the buttons from it. A copy or a delete ends in Refill, which looks at the drive afresh, so the
 * list follows what is really there and not what an action was meant to do. A fixed table gives
 * the space, medium and folder of each kind of data. Disc searches, free space and file sizes are
 * asked through virtual methods.
 */
#include "product/forms/PDCopyMapDataForm.h"

#include "appframework/documents/FileUtils.h"
#include "appframework/documents/KCCompiledFileManager.h"
#include "appframework/dialogs/KFileCopyFm.h"
#include "appframework/dialogs/KFileDialogs.h"
#include "platform/core/QtText.h"
#include "platform/core/StringList.h"
#include "product/data/PDMapModules.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// What each row carries in its first column: the kind number, the cds state, the bare file name
// and the full path of the copy found. The path is empty when the file was not found or its module
// is not installed.
constexpr int KindRole = Qt::UserRole;
constexpr int StateRole = Qt::UserRole + 1;
constexpr int FileRole = Qt::UserRole + 2;
constexpr int CopiedRole = Qt::UserRole + 3;

// Free space that must stay after a copy, in MB.
constexpr int32_t SpareMB = 30;
// With this much left over a copy is plainly approved; from SpareMB up to here it is allowed with
// a warning. A module of 230 MB on a drive with 300 MB free leaves 70, so the user is warned but
// may go on.
constexpr int32_t ComfortableMB = 150;

// Alternative tells whether the user may pick another folder. It is true for just the kinds
// HasFixedTarget answers false for, and the two have to change together: a file put in a folder of
// the user's choice can be found again only through the search folders.
struct TKindInfo {
    int32_t RequiredMB;
    const char* Description;
    const char* Medium;
    const char* SubFolder; // below the install folder; null for the folder itself
    bool Alternative;
};

// Kinds count from 1 and the table from 0. A number out of range is pulled to the nearest end, so
// 0 reads as kind 1 and 9 as kind 7.
const TKindInfo& KindInfo(int32_t Kind)
{
    // The position is the kind number less one, so a new entry belongs at the end, with the clamp
    // in the return line and HasFixedTarget adjusted to it.
    static const TKindInfo kinds[] = {
        {650, "Standard Padrel 1:50000 vector data.", "Padrel CD", nullptr, true},
        {230, "North Island vector property boundaries.", "Padrel Property Boundaries CD", "CME",
         true},
        {150, "South Island vector property boundaries.", "Padrel Property Boundaries CD", "CME",
         true},
        {170, "Padrel Additional 1:50000 vector data.", "Padrel Property Boundaries CD", "CME",
         true},
        {110, "Part of the North Island ortho-photo coverage.",
         "Padrel Ortho-photo CD (North Island)", "GeoImages", false},
        {110, "Part of the South Island ortho-photo coverage.",
         "Padrel Ortho-photo CD (South Island)", "GeoImages", false},
        {120, "Padrel Appellation Data - required to view appellation detail.",
         "Padrel Property Boundaries CD", "DCDB", false},
    };
    return kinds[std::clamp(Kind, 1, 7) - 1];
}

// Kinds whose copy must sit in one folder; the others count as copied in any search folder.
bool HasFixedTarget(int32_t Kind) { return Kind >= 5; }

// The error_code form makes a missing drive or an unreadable path answer false instead of
// throwing.
bool IsFile(const std::string& Name)
{
    std::error_code ec;
    return fs::is_regular_file(Name, ec);
}

bool Confirm(QWidget* Parent, const std::string& Text)
{
    return QMessageBox::question(Parent, QStringLiteral("Confirm"), ToQString(Text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void Inform(QWidget* Parent, const std::string& Text)
{
    QMessageBox::information(Parent, QStringLiteral("Information"), ToQString(Text));
}

void Fail(QWidget* Parent, const std::string& Text)
{
    QMessageBox::critical(Parent, QStringLiteral("Error"), ToQString(Text));
}

// Ends in a delimiter, so callers can append a file name directly.
std::string FolderOf(const std::string& FileName)
{
    return AddTrailingBackslash(fs::path(FileName).parent_path().string());
}

// equivalent compares the files themselves, so two spellings of one path match. It answers false
// when it cannot reach a file, and then the plain comparison of the names decides.
bool SameFile(const std::string& A, const std::string& B)
{
    std::error_code ec;
    return fs::equivalent(A, B, ec) || A == B;
}

} // namespace

// Builds the widgets only; the rows come when the form is shown. Both action buttons start
// disabled and are enabled by ShowDataFileInfo alone.
TPDCopyDataForm::TPDCopyDataForm(IPDCopyDataHost& Host, QWidget* Parent)
    : QDialog(Parent), FHost(Host)
{
    setWindowTitle(QStringLiteral("Copy Data to Local Drive"));
    setSizeGripEnabled(true);
    setMinimumSize(300, 300);
    resize(482, 358);

    ListView = new QTreeWidget;
    ListView->setColumnCount(2);
    ListView->setHeaderLabels({QStringLiteral("Map Data Module"), QStringLiteral("Status")});
    ListView->setRootIsDecorated(false);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->header()->resizeSection(0, 200);

    InfoMemo = new QPlainTextEdit;
    InfoMemo->setReadOnly(true);
    InfoMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    InfoMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    InfoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette p = InfoMemo->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    InfoMemo->setPalette(p);

    Splitter = new QSplitter(Qt::Horizontal);
    Splitter->addWidget(ListView);
    Splitter->addWidget(InfoMemo);
    // Gives the extra width to the memo when the form is widened; the list keeps its own.
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({290, 170});

    CloseBtn = new QPushButton(QStringLiteral("Close"));
    CopyBtn = new QPushButton(QStringLiteral("Copy"));
    DeleteBtn = new QPushButton(QStringLiteral("Delete"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    buttons->addWidget(CopyBtn);
    buttons->addWidget(DeleteBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Splitter, 1);
    layout->addLayout(buttons);

    // Close is also the cancel button; both end with OK.
    connect(CloseBtn, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(CopyBtn, &QPushButton::clicked, this, [this] { CopyBtnClick(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    // This signal also comes when code changes the current row, which is why FillDataList and
    // Refill block the list's signals.
    connect(ListView, &QTreeWidget::currentItemChanged, this, [this] { ListViewSelectItem(); });
    CopyBtn->setEnabled(false);
    DeleteBtn->setEnabled(false);

    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TPDCopyDataForm::~TPDCopyDataForm() = default;

void TPDCopyDataForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FormShow();
}

// Runs at each show, so files that came or went since the last one are noticed. The closing call
// sets the memo and buttons even if no change of the current row was signalled.
void TPDCopyDataForm::FormShow()
{
    FillDataList();
    if (ListView->topLevelItemCount() > 0)
        ListView->setCurrentItem(ListView->topLevelItem(0));
    ShowDataFileInfo();
}

void TPDCopyDataForm::ListViewSelectItem() { ShowDataFileInfo(); }

bool TPDCopyDataForm::FindOnCDROM(const std::string& FileName, std::string& Path)
{
    return FindFileOnCDROM(FileName, Path, "Search");
}

int32_t TPDCopyDataForm::DiskFreeMB(const std::string& Folder)
{
    // A folder not made yet is measured on the nearest one that exists.
    fs::path p(Folder);
    std::error_code ec;
    // For a missing "GeoImages" folder the walk climbs to the install folder. It ends at an empty
    // path for a relative name and at the root, which is its own parent, so it cannot run for ever
    // on a drive that is absent.
    while (!p.empty() && !fs::exists(p, ec) && p != p.parent_path())
        p = p.parent_path();
    return GetDiskFreeMB(p.string());
}

int32_t TPDCopyDataForm::FileSizeMB(const std::string& FileName) { return GetFileSizeMB(FileName); }

// The install folder comes with its trailing delimiter, so the subfolder is appended directly.
// Kind 1 has no subfolder and goes into the install folder itself; kind 5 goes into "GeoImages"
// below it.
std::string TPDCopyDataForm::TargetFolderOf(int32_t Kind)
{
    const TKindInfo& k = KindInfo(Kind);
    std::string folder = FHost.GetInstallFolder();
    return k.SubFolder ? AddTrailingBackslash(folder + k.SubFolder) : folder;
}

// Works out the state of one file and appends its row. A module that is not installed outranks
// everything: the drive is not even looked at, so a file lying there is not offered for deletion.
void TPDCopyDataForm::AddDataFileRow(const std::string& Title, const std::string& FileName,
                                     int32_t Kind, bool Installed,
                                     const std::vector<std::string>& SearchDirs)
{
    std::string copied;
    if (Installed) {
        if (HasFixedTarget(Kind)) {
            const std::string path = TargetFolderOf(Kind) + FileName;
            if (IsFile(path))
                copied = path;
        } else {
            // The first search folder that holds the file wins, and its path is the one Delete
            // removes later.
            for (const std::string& dir : SearchDirs)
                if (IsFile(AddTrailingBackslash(dir) + FileName)) {
                    copied = AddTrailingBackslash(dir) + FileName;
                    break;
                }
        }
    }
    int32_t state;
    std::string text;
    if (!Installed) {
        state = cdsNotInstalled;
        text = "Installation required first. Refer Map Data/OrthoPhotos pages.";
    } else if (!copied.empty()) {
        state = cdsCopied;
        text = "Already copied: " + copied;
    } else {
        state = cdsCanCopy;
        text = HasFixedTarget(Kind) ? "Can be copied to " + TargetFolderOf(Kind)
                                    : std::string("Can be copied to a local drive");
    }
    // Indexed by the state, so the order must follow the constants: cdsCopied 0, cdsCanCopy 1,
    // cdsNotInstalled 2.
    static const QStyle::StandardPixmap images[] = {QStyle::SP_DialogApplyButton,
                                                    QStyle::SP_ArrowDown,
                                                    QStyle::SP_MessageBoxWarning};
    auto* row = new QTreeWidgetItem(ListView, {ToQString(Title), ToQString(text)});
    row->setIcon(0, style()->standardIcon(images[state]));
    row->setData(0, KindRole, Kind);
    row->setData(0, StateRole, state);
    row->setData(0, FileRole, ToQString(FileName));
    row->setData(0, CopiedRole, ToQString(copied));
}

// The tests run from cheap to dear: a row without a copy never starts a disc search. The last one
// covers a search that returns the very file Delete would remove, which is no second copy.
bool TPDCopyDataForm::HasOtherCopy(const QTreeWidgetItem* Row)
{
    const std::string file = FromQString(Row->data(0, FileRole).toString());
    const std::string copied = FromQString(Row->data(0, CopiedRole).toString());
    std::string source;
    return !copied.empty() && FindOnCDROM(file, source) && !SameFile(source, copied);
}

void TPDCopyDataForm::FillDataList()
{
    ListView->setUpdatesEnabled(false);
    // Clearing and adding rows can change the current row, and each change would run
    // ShowDataFileInfo, with its disc search, on a half-filled list. Callers therefore call
    // ShowDataFileInfo themselves afterwards.
    const QSignalBlocker quiet(ListView);
    ListView->clear();
    std::vector<std::string> dirs;
    // Without a manager the folder list stays empty, and files of kinds 1 to 4 cannot show as
    // copied.
    if (TKCCompiledFileManager* manager = FHost.GetCompiledFileManager()) {
        TStringList list;
        manager->GetSearchDirs(list);
        for (int i = 0; i < list.Count(); ++i)
            dirs.push_back(list[i]);
    }
    // A set of module bits. The one property bit decides for the files of both islands.
    const uint8_t modules = FHost.GetInstalledModules();
    const bool property = modules & pmPropertyData;
    // The standard data and the appellation detail pass true, as they depend on no module. The
    // rows do not stand in order of kind (7 comes before 4), so later code reads KindRole and not
    // the row number.
    AddDataFileRow("Padrel Standard Map Data", "Padrel.cme", 1, true, dirs);
    AddDataFileRow("Padrel NI Property Boundaries", NorthPropertyCME, 2, property, dirs);
    AddDataFileRow("Padrel SI Property Boundaries", SouthPropertyCME, 3, property, dirs);
    AddDataFileRow("Padrel Property Appelation Detail", "DcdbApp.dai", 7, true, dirs);
    AddDataFileRow("Padrel Additional Map Data", AdditionalDataCME, 4,
                   modules & pmAdditionalData, dirs);
    // Twelve rows, six sheets for each island. "NI" with 3 gives "NIOPSheet3.CMI" of kind 5; the
    // "SI" sheets are of kind 6.
    for (const char* island : {"NI", "SI"})
        for (int n = 1; n <= 6; ++n) {
            const std::string file = std::string(island) + "OPSheet" + std::to_string(n) + ".CMI";
            AddDataFileRow(std::string("Padrel ") + island + " Ortho-photo Sheet " +
                               std::to_string(n),
                           file, island[0] == 'N' ? 5 : 6, FHost.HasGeoImageSheet(file), dirs);
        }
    ListView->setUpdatesEnabled(true);
}

// Clears the memo and disables both buttons first, so that leaving early for want of a current row
// offers no action.
void TPDCopyDataForm::ShowDataFileInfo()
{
    InfoMemo->clear();
    CopyBtn->setEnabled(false);
    DeleteBtn->setEnabled(false);
    QTreeWidgetItem* row = ListView->currentItem();
    if (!row)
        return;
    const int32_t kind = row->data(0, KindRole).toInt();
    const int32_t state = row->data(0, StateRole).toInt();
    const TKindInfo& k = KindInfo(kind);
    const std::string target = TargetFolderOf(kind);
    const int32_t free = DiskFreeMB(target);
    // An estimate from the table, which may go below zero: 100 MB free for a sheet of 110 gives
    // -10. CopyFiles measures again with the size of the file on the disc.
    const int32_t after = free - k.RequiredMB;
    QStringList lines;
    auto add = [&](const std::string& S) { lines << ToQString(S); };
    add("Module: " + FromQString(row->text(0)));
    add(std::string("Description: ") + k.Description);
    add("File: " + FromQString(row->data(0, FileRole).toString()));
    add(std::string("Copy from: ") + k.Medium);
    add("New location: " + target);
    add("Required disk space: " + std::to_string(k.RequiredMB) + "MB (aprox.)");
    add("Available space: " + std::to_string(free) + " MB");
    // The shipped map data lies in a search folder and counts as copied: removing it when no
    // disc holds it would take the program's only copy.
    const bool removable = state == cdsCopied && HasOtherCopy(row);
    if (state == cdsCopied) {
        add("File is already available on disk.");
        if (!removable)
            add("No disc holds another copy of this file, so it is kept.");
    } else if (state == cdsNotInstalled)
        add("File can only be copied after the module is installed.");
    else {
        if (after < SpareMB)
            add("NOT ENOUGH SPACE TO PERFORM COPY.");
        else if (after >= ComfortableMB)
            add("There is enough disk space to perform the copy.");
        else
            add("Copying is not recommended since disk space is very low.");
        if (k.Alternative)
            add("You can select a alternative location for this file.");
    }
    InfoMemo->setPlainText(lines.join(QLatin1Char('\n')));
    // A kind with a free choice of folder keeps Copy enabled even when the usual drive is too
    // full, since the user may pick another. With 500 MB free, kind 1 needs 650 and can still be
    // started; a sheet of kind 5 with 100 MB free cannot.
    CopyBtn->setEnabled(state == cdsCanCopy && (after >= SpareMB || k.Alternative));
    DeleteBtn->setEnabled(removable);
}

// Settles the folder, then checks for an existing file, the disc and the space, and writes nothing
// before all of these have passed. TargetFolder goes back to the caller with a trailing delimiter,
// ready to be registered as a search folder.
bool TPDCopyDataForm::CopyFiles(const std::vector<std::string>& Files, const std::string& Medium,
                                bool AlternativeAllowed, std::string& TargetFolder)
{
    if (Files.empty())
        return false;
    TargetFolder = AddTrailingBackslash(TargetFolder);
    std::string target = TargetFolder + Files[0];
    if (AlternativeAllowed &&
        Confirm(this, "Do you want to specify an alternative location to copy the data to?")) {
        TKFileDialogParams params;
        params.Title = "Select Map Data Location";
        params.InitialDir = TargetFolder;
        params.FileName = Files[0];
        params.Options = DefaultOpenOptions;
        std::string chosen;
        // Only the folder of the answer counts; the file keeps its own name, because the list
        // looks for it under that name. Cancelling this dialog does not stop the copy but leaves
        // the usual folder in place.
        if (FileDialogs().OpenFileName(params, chosen)) {
            TargetFolder = FolderOf(chosen);
            target = TargetFolder + Files[0];
        }
    }
    if (IsFile(target)) {
        Inform(this, "The data file (" + target + ") already exists on your local drive.");
        return false;
    }
    std::string source;
    if (!FindOnCDROM(Files[0], source)) {
        Fail(this, "The data file (" + Files[0] + ") could not be found. " + "Please insert the " +
                       Medium + " and try again.");
        return false;
    }
    // Uses the real size of the first file: a source of 600 MB needs 630 MB free. The folder may
    // have been changed above, so the space shown in the memo need not be that of this drive.
    if (DiskFreeMB(TargetFolder) < FileSizeMB(source) + SpareMB) {
        Fail(this, "Insufficient free disk space to perform copy.");
        return false;
    }
    // The copy dialog needs the folder; the discs' layout below the install folder is ours.
    std::error_code ec;
    fs::create_directories(TargetFolder, ec);
    const std::string sourceFolder = FolderOf(source);
    bool copied = false;
    for (size_t i = 0; i < Files.size(); ++i) {
        // Only the first file was searched for; the others are taken from the folder it was found
        // in.
        const std::string from = i == 0 ? source : sourceFolder + Files[i];
        TFileCopyForm form(this);
        const int32_t result = form.CopyFile(from, TargetFolder + Files[i], 16384);
        // A cancelled file passes without a message and the loop goes on to the next one. Any
        // other result but success reports an error for that file.
        if (result == fcrCopied)
            copied = true;
        else if (result != fcrCancelled)
            Fail(this, "An unexpected error occurred. Please try again or copy the file manually.");
    }
    return copied;
}

// Takes a row number and not an item, because FillDataList destroys the old items. The signals
// stay blocked while the row is selected again, so the information is worked out once, by the last
// call.
void TPDCopyDataForm::Refill(int32_t Row)
{
    FillDataList();
    if (QTreeWidgetItem* row = ListView->topLevelItem(Row)) {
        const QSignalBlocker quiet(ListView);
        ListView->setCurrentItem(row);
        ListView->scrollToItem(row);
    }
    ShowDataFileInfo();
}

void TPDCopyDataForm::CopyBtnClick()
{
    QTreeWidgetItem* row = ListView->currentItem();
    // The button follows the state already, but the method is public and can be called without it.
    if (!row || row->data(0, StateRole).toInt() != cdsCanCopy)
        return;
    const int32_t index = ListView->indexOfTopLevelItem(row);
    const int32_t kind = row->data(0, KindRole).toInt();
    const std::string file = FromQString(row->data(0, FileRole).toString());
    std::vector<std::string> files{file};
    // The appellation data is a set of three: "DcdbApp.dai" with "DcdbApp.dax" and "DcdbApp.dab".
    // The .dai file stays first, as it is the one searched for on the disc and tested for in the
    // list.
    if (kind == 7) {
        const std::string stem = fs::path(file).stem().string();
        files.push_back(stem + ".dax");
        files.push_back(stem + ".dab");
    }
    const TKindInfo& k = KindInfo(kind);
    std::string target = TargetFolderOf(kind);
    // The list finds these kinds only through the search folders, so without this call a file
    // copied to a new folder would still show as not copied. Kinds with a fixed target are looked
    // for in that folder and need no entry.
    if (CopyFiles(files, k.Medium, k.Alternative, target) && k.Alternative)
        if (TKCCompiledFileManager* manager = FHost.GetCompiledFileManager())
            manager->AddSearchDir(target);
    Refill(index);
}

// HasOtherCopy is asked again at the click, since the disc may have been taken out after the row
// was shown.
void TPDCopyDataForm::DeleteBtnClick()
{
    QTreeWidgetItem* row = ListView->currentItem();
    if (!row || row->data(0, StateRole).toInt() != cdsCopied || !HasOtherCopy(row))
        return;
    const int32_t index = ListView->indexOfTopLevelItem(row);
    const std::string file = FromQString(row->data(0, FileRole).toString());
    if (!Confirm(this, "Are you sure you want to remove this data (" + file +
                           ") from your local drive (You can always copy it back later if "
                           "required)?"))
        return;
    std::error_code ec;
    // Removes the path found when the list was filled. A failure does not throw; the refill then
    // finds the file still there and shows it as copied.
    fs::remove(FromQString(row->data(0, CopiedRole).toString()), ec);
    Refill(index);
}
