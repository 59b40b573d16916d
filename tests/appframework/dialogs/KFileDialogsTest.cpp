/*
 * Checks the open and save dialogs at three levels: the conversion of filter text, the builders
 * that turn settings into a QFileDialog, and the calls that show one and return a name. The last
 * are driven by typing into the dialog, with the handler set up before the call that waits for it.
 * Code reaches the dialogs through a replaceable object, and a scripted one shows that calls go to
 * it until the default is put back.
 */
#include "appframework/dialogs/KFileDialogs.h"

#include "tests/support/DialogTestUtils.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString Native(const std::string& Path)
{
    return QDir::toNativeSeparators(QString::fromStdString(Path));
}

// Types Name into the file dialog's name field and presses Enter.
void TypeFileName(const QString& Name)
{
    WhenShown<QFileDialog>([Name](QFileDialog* Dialog) {
        // The field is found by the object name that Qt's own file dialog gives it, so a native
        // system dialog would not do here.
        auto* edit = Dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, Name);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

// Answers in the user's place and remembers what it was asked.
class TScriptedDialogs : public IKFileDialogs {
public:
    bool OpenFileName(const TKFileDialogParams& Params, std::string& FileName) override
    {
        Asked.push_back("open " + Params.Title);
        // An empty Answer plays the part of a cancelled dialog, and the caller's name is left as
        // it was.
        if (Answer.empty())
            return false;
        FileName = Answer;
        return true;
    }
    bool SaveFileName(const TKFileDialogParams& Params, std::string& FileName) override
    {
        // The extension is recorded too, so a test can see that it arrived with the request, as in
        // "save Export .KMD".
        Asked.push_back("save " + Params.Title + " ." + Params.DefaultExt);
        FileName = Answer;
        return !Answer.empty();
    }
    std::vector<std::string> Asked;
    std::string Answer;
};

} // namespace

TEST(FileDialogFilters, FromThePlatformsFilterText)
{
    // The text alternates between descriptions and patterns. Patterns already in a description are
    // replaced, not doubled, and semicolons become spaces, so "Shapes (*.shp;*.shx)" ends as
    // "Shapes (*.shp *.shx)". The pattern *.* becomes a plain *, which also matches names without
    // a dot.
    struct {
        const char* Filter;
        QStringList Expected;
    } const rows[] = {
        {"Map-object data (*.KMD)|*.KMD", {"Map-object data (*.KMD)"}},
        {"Text|*.txt;*.csv|All files (*.*)|*.*", {"Text (*.txt *.csv)", "All files (*)"}},
        {"Shapes (*.shp;*.shx)|*.shp;*.shx", {"Shapes (*.shp *.shx)"}},
        {"|*.dat", {"(*.dat)"}},
        {"Dangling", {}}, // a description without patterns is dropped
        {"", {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(FilterToNameFilters(r.Filter), r.Expected) << r.Filter;
}

TEST(FileDialogBuilders, CarryTheirSettings)
{
    TempDir dir;
    // This dialog has no parent to delete it, so the unique_ptr does.
    std::unique_ptr<QFileDialog> open(CreateOpenDialog(nullptr, "Import", dir.Path().string(),
                                                       "Data|*.dat|All|*.*", "start.dat", ".dat",
                                                       ofFileMustExist));
    EXPECT_EQ(open->windowTitle(), "Import");
    EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(open->directory().absolutePath().toStdString(), dir.Path().string());
    EXPECT_EQ(open->nameFilters(), QStringList({"Data (*.dat)", "All (*)"}));
    EXPECT_EQ(open->selectedNameFilter(), "Data (*.dat)");
    // The extension was given as ".dat", and the leading dot is gone.
    EXPECT_EQ(open->defaultSuffix(), "dat");
    EXPECT_EQ(open->parent(), nullptr);

    QWidget owner;
    QFileDialog* save = CreateSaveDialog(&owner, "Export", "", "", "", "KMD", ofOverwritePrompt);
    EXPECT_EQ(save->parent(), &owner); // freed with its owner
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    // Qt's option is the reverse of the flag: asking for the prompt leaves DontConfirmOverwrite
    // off, and the flags of 0 further down turn it on.
    EXPECT_FALSE(save->testOption(QFileDialog::DontConfirmOverwrite));
    QFileDialog* several = CreateOpenDialog(&owner, "Several", "", "", "", "", ofAllowMultiSelect);
    EXPECT_EQ(several->fileMode(), QFileDialog::ExistingFiles);
    QFileDialog* quiet = CreateSaveDialog(&owner, "Quiet", "", "", "", "", 0);
    EXPECT_TRUE(quiet->testOption(QFileDialog::DontConfirmOverwrite));
}

TEST(FileDialogs, SaveAddsTheDefaultExtension)
{
    TempDir dir;
    std::string name = "unchanged";
    // Only "route" is typed. The folder comes from the params and ".rou" from their default
    // extension.
    TypeFileName("route");
    const TKFileDialogParams params{"Save Route", "Routes|*.rou", "rou", "", dir.Path().string()};
    ASSERT_TRUE(FileDialogs().SaveFileName(params, name));
    EXPECT_EQ(QString::fromStdString(name), Native(dir.File("route.rou")));
}

TEST(FileDialogs, OpenTakesAnExistingFileAndCancelKeepsTheName)
{
    TempDir dir;
    // The file has to be there before the dialog opens, since opening accepts existing files only.
    std::ofstream(dir.File("track.gps")) << "x";
    std::string name;
    TypeFileName("track.gps");
    const TKFileDialogParams params{"Open", "GPS|*.gps", "gps", "", dir.Path().string()};
    ASSERT_TRUE(FileDialogs().OpenFileName(params, name));
    EXPECT_EQ(QString::fromStdString(name), Native(dir.File("track.gps")));

    // A known value shows whether cancelling writes to the name, which an empty string would not.
    name = "kept";
    WhenShown<QFileDialog>([](QFileDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_FALSE(FileDialogs().OpenFileName(params, name));
    EXPECT_EQ(name, "kept");
}

TEST(FileDialogs, CanBeReplaced)
{
    TScriptedDialogs scripted;
    scripted.Answer = "/data/Padrel.KMD";
    // The call returns the object it replaces, and null means that the default was in use.
    IKFileDialogs* before = SetFileDialogs(&scripted);
    EXPECT_EQ(before, nullptr);
    std::string name;
    EXPECT_TRUE(FileDialogs().SaveFileName({"Export", "", "KMD", "", ""}, name));
    EXPECT_EQ(name, "/data/Padrel.KMD");
    scripted.Answer.clear();
    EXPECT_FALSE(FileDialogs().OpenFileName({"Import", "", "", "", ""}, name));
    EXPECT_EQ(scripted.Asked, (std::vector<std::string>{"save Export .KMD", "open Import"}));
    // Passing null brings the default back. It has to happen before the test ends, because the
    // scripted object is local and the pointer to it would dangle.
    EXPECT_EQ(SetFileDialogs(nullptr), &scripted);
    EXPECT_NE(dynamic_cast<TKFileDialogs*>(&FileDialogs()), nullptr);
}
