/*
 * Hands documents to the desktop and programs to the system, turning Qt's yes-or-no answers into
 * numeric shell codes. Where Qt reports only failure, the code is worked out afterwards from what
 * exists on disk. A separate test tells whether a file is runnable by its extension, its first
 * bytes and its MIME type; the functions that open and start do not call it, so a caller that
 * wants that check has to make it first.
 */
#include "platform/system/Shell.h"

#include "platform/core/QtText.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <fstream>

namespace {

QString FileNameToQString(const std::string& Name)
{
    return ToQString(Name);
}

// Extensions that run (or install, or change the system) when opened, on one system or another.
const char* const RunnableExtensions[] = {
    "exe",      "com",     "bat", "cmd",  "scr", "pif", "msi",     "msp",  "lnk", "vbs",
    "vbe",      "js",      "jse", "wsf",  "wsh", "ps1", "psm1",    "hta",  "cpl", "reg",
    "jar",      "desktop", "sh",  "bash", "csh", "ksh", "zsh",     "fish", "run", "bin",
    "appimage", "py",      "pyw", "pl",   "rb",  "php", "command", "url",  "inf", "scf"};

// These are compared through QMimeType::inherits, so a type derived from one of them counts as
// well.
const char* const RunnableTypes[] = {"application/x-executable",
                                     "application/x-pie-executable",
                                     "application/x-sharedlib",
                                     "application/x-shellscript",
                                     "application/x-desktop",
                                     "application/x-ms-dos-executable",
                                     "application/x-msdownload",
                                     "application/x-msi",
                                     "application/x-ms-shortcut",
                                     "application/x-bat",
                                     "application/java-archive",
                                     "application/x-java-archive",
                                     "application/vnd.appimage",
                                     "text/x-python",
                                     "text/x-python3",
                                     "application/x-perl",
                                     "application/x-ruby",
                                     "application/x-csh",
                                     "application/x-executable-script",
                                     "application/javascript",
                                     "text/javascript",
                                     "application/x-php"};

} // namespace

uint16_t ShellOpenDocument(const std::string& FileName)
{
    if (FileName.empty())
        return 2;
    const QFileInfo info(FileNameToQString(FileName));
    // A missing file in an existing folder answers 2; when the folder is missing too, the answer
    // is 3.
    if (!info.exists())
        return info.dir().exists() ? 2 : 3;
    // The absolute path is needed because a file URL cannot carry one relative to the working
    // directory. Every refusal by openUrl becomes 31, whatever its cause.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? ShellSuccess
                                                                                   : 31;
}

uint16_t ShellStartProgram(const std::string& Program, const std::vector<std::string>& Arguments)
{
    const QString program = FileNameToQString(Program);
    QStringList args;
    for (const std::string& a : Arguments)
        args << FileNameToQString(a);
    if (QProcess::startDetached(program, args))
        return ShellSuccess;
    // startDetached gives no reason, so it is inferred: a program that can be found but did not
    // start answers 5, one that cannot be found answers 2. A name with a slash is looked up as a
    // path, a bare name along PATH, as the start itself does.
    const QFileInfo info(program);
    const bool found =
        program.contains(u'/') ? info.exists() : !QStandardPaths::findExecutable(program).isEmpty();
    return found ? 5 : 2;
}

// Any one of the three tests is enough for true. The extension goes first because it needs no
// access to the file, so even a missing "setup.EXE" answers true.
bool IsRunnableFile(const std::string& FileName)
{
    const QString name = FileNameToQString(FileName);
    // suffix takes only what follows the last dot, so "notes.txt.sh" yields "sh". Lowering the
    // case requires the table's entries to be lower case.
    const QString ext = QFileInfo(name).suffix().toLower();
    if (std::any_of(std::begin(RunnableExtensions), std::end(RunnableExtensions),
                    [&](const char* e) { return ext == QLatin1String(e); }))
        return true;
    char head[4] = {};
    std::ifstream in(FileName, std::ios::binary);
    in.read(head, sizeof head);
    // The count guards against short files: an empty or unreadable one gives 0, matches no
    // signature and falls through to the MIME test.
    const std::streamsize got = in.gcount();
    if ((got >= 2 && head[0] == '#' && head[1] == '!') ||
        (got >= 2 && head[0] == 'M' && head[1] == 'Z') ||
        (got >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F'))
        return true;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name);
    return std::any_of(std::begin(RunnableTypes), std::end(RunnableTypes),
                       [&](const char* t) { return type.inherits(QLatin1String(t)); });
}
