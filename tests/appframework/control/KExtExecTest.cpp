/*
 * Exercises how TKFileExec picks a way to open a file: an internal handler first, then a
 * configured external program, and otherwise the desktop association. The fixture gives each of
 * its tests an empty folder, a recorder that takes the place of the desktop for "file" URLs, and a
 * fresh TKFileExec. OpenFile reports through its error argument, which ends up empty on success,
 * so tests preload it with junk to prove that it gets cleared.
 */
#include "appframework/control/KExtExec.h"

#include "tests/support/StringLists.h"
#include "tests/support/TempDir.h"

#include <QDesktopServices>
#include <QObject>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Stands in for the desktop: records the files the association would open.
class DesktopRecorder : public QObject {
    Q_OBJECT
public:
    // The handler is registered for the whole process and Qt invokes it by name, so Open has to
    // remain a slot and the string has to match it.
    DesktopRecorder() { QDesktopServices::setUrlHandler("file", this, "Open"); }
    // Without this, Qt would keep a pointer to a destroyed object.
    ~DesktopRecorder() override { QDesktopServices::unsetUrlHandler("file"); }
    QStringList Opened;
public slots:
    void Open(const QUrl& Url) { Opened << Url.toLocalFile(); }
};

class KExtExecTest : public ::testing::Test {
protected:
    std::string MakeFile(const std::string& Name, const std::string& Content = "data")
    {
        // The unnamed stream is destroyed at the end of this statement, so the content is flushed
        // and closed before the path is handed out.
        std::ofstream(Dir.File(Name), std::ios::binary) << Content;
        return Dir.File(Name);
    }
    TempDir Dir;
    DesktopRecorder Desktop;
    TKFileExec Exec;
};

} // namespace

TEST(KExtExec, ShellErrorTexts)
{
    EXPECT_EQ(ShellExecuteErrorText(42), "");
    // Results above 32 count as success, so 33 is the lowest value without a text and 32 the
    // highest with one.
    EXPECT_EQ(ShellExecuteErrorText(33), "");
    EXPECT_EQ(ShellExecuteErrorText(32), "The specified Dyn-link library was not found.");
    EXPECT_EQ(ShellExecuteErrorText(2), "The specified file was not found.");
    EXPECT_EQ(ShellExecuteErrorText(1), "Unknown system error.");
}

TEST_F(KExtExecTest, OpensThroughTheAssociation)
{
    const std::string photo = MakeFile("Photo.JPG");
    std::string error = "junk";
    Exec.OpenFile(photo, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(Desktop.Opened, QStringList{QString::fromStdString(photo)});

    Exec.OpenFile(Dir.File("missing.jpg"), error);
    EXPECT_EQ(error, "The specified file was not found.");
    // Here the parent folder is missing too, which gives the path message instead of the file
    // message.
    Exec.OpenFile(Dir.File("no/such/folder.jpg"), error);
    EXPECT_EQ(error, "The specified path was not found.");
    EXPECT_EQ(Desktop.Opened.size(), 1);
}

TEST_F(KExtExecTest, RefusesToRunProgramsAndScripts)
{
    // Name and content each suffice for a refusal: notes.txt is caught by its "#!" start and tool
    // by its ELF header, while install.sh has only its extension to give it away. The ELF literal
    // is split because E and F are hex digits and "\x7fELF" would be read as one longer escape.
    const std::string files[] = {
        MakeFile("setup.exe"),
        MakeFile("launcher.desktop", "[Desktop Entry]\nExec=rm -rf ~\n"),
        MakeFile("notes.txt", "#!/bin/sh\necho hi\n"),
        MakeFile("tool", std::string("\x7f"
                                     "ELF\x02\x01\x01",
                                     7)),
        MakeFile("install.sh", "echo hi\n"),
    };
    for (const std::string& file : files) {
        std::string error;
        Exec.OpenFile(file, error);
        EXPECT_NE(error.find("is a program or script and is not opened"), std::string::npos)
            << file;
    }
    EXPECT_TRUE(Desktop.Opened.isEmpty());
}

TEST_F(KExtExecTest, InternalHandlerWinsOverProgramEntries)
{
    const std::string map = MakeFile("Area.cme");
    std::string seenExt, seenEntry;
    // The two-field entry is passed over, and ".CME" matches "Area.cme" without regard to case.
    SetStrings(Exec.InternalHandlers, {".bad,entry", ".CME,internal,\"\""});
    SetStrings(Exec.ProgramHandlers, {".cme,/usr/bin/touch,\"\""});
    Exec.OnOpenInternal = [&](TKFileExec* Sender, const std::string& FileName,
                              const std::string& Ext, const std::string& Entry) {
        EXPECT_EQ(Sender, &Exec);
        EXPECT_EQ(FileName, map);
        seenExt = Ext;
        seenEntry = Entry;
        // True means the file has been dealt with, so the search ends here.
        return true;
    };
    std::string error = "junk";
    Exec.OpenFile(map, error);
    EXPECT_EQ(error, "");
    // The extension arrives as the entry spells it, not as the file name does.
    EXPECT_EQ(seenExt, ".CME");
    EXPECT_EQ(seenEntry, ".CME,internal,\"\"");
    EXPECT_TRUE(Desktop.Opened.isEmpty());
}

TEST_F(KExtExecTest, ProgramGetsTheFileNameAsOneArgument)
{
    // touch makes the file it is given, so the name it received can be checked exactly.
    const std::string odd = Dir.File("a b; echo $(id) `x`.note");
    // This entry matches but its handler answers false, which sends OpenFile on to the program
    // entries.
    SetStrings(Exec.InternalHandlers, {".NOTE,internal,x"});
    Exec.OnOpenInternal = [](TKFileExec*, const std::string&, const std::string&,
                             const std::string&) { return false; };
    SetStrings(Exec.ProgramHandlers, {".note,/usr/bin/touch,\"%1\""});
    std::string error = "junk";
    // The file does not exist yet, and a matching program entry is still started without an error.
    Exec.OpenFile(odd, error);
    EXPECT_EQ(error, "");
    // OpenFile does not wait for the program, so the test polls for up to ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return std::filesystem::exists(odd); }, 10000));
    // A name split at its spaces would have left a file called "a" here instead.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 1);

    SetStrings(Exec.ProgramHandlers, {".note,/no/such/program,x"});
    Exec.OpenFile(odd, error);
    EXPECT_EQ(error, "The specified file was not found.");
    // A program that cannot be started does not fall back to the desktop.
    EXPECT_TRUE(Desktop.Opened.isEmpty());
}

#include "KExtExecTest.moc"
