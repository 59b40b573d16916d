// The main of every test program: Qt runs on the offscreen platform, and settings and caches
// go to a private temporary home, so no test ever touches the user's files. The application
// object is the program's, with its guard where events are delivered; an exception that reaches
// it fails the running test instead of opening a box (a test of the guard brings the box back).
#include "platform/system/UserNotices.h"
#include "platform/widgets/Application.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <execinfo.h>
#include <string>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// A crash names its signal and where it happened before the program dies of it (the
// sanitizers report their own).
void ReportCrash(int Signal)
{
    char line[64];
    const int n = std::snprintf(line, sizeof line, "\nCrashed with signal %d; the stack:\n", Signal);
    if (n > 0)
        (void)!write(STDERR_FILENO, line, size_t(n));
    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    // The test program's own frames by function and line (addr2line comes with the compiler).
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&ReportCrash), &self) && self.dli_fname) {
        std::string command = "addr2line -f -C -p -e '" + std::string(self.dli_fname) + "'";
        for (int i = 0; i < count; ++i) {
            Dl_info where{};
            if (dladdr(frames[i], &where) && where.dli_fbase == self.dli_fbase) {
                char offset[32];
                std::snprintf(offset, sizeof offset, " 0x%zx",
                              size_t(static_cast<char*>(frames[i]) -
                                     static_cast<char*>(self.dli_fbase) - 1));
                command += offset;
            }
        }
        (void)!std::system((command + " 1>&2").c_str());
    }
    std::signal(Signal, SIG_DFL);
    std::raise(Signal);
}

// What a test leaves in the process reaches the tests after it: a user notice left waiting
// opens as a box, which nobody answers, once a later test starts the program. A test takes the
// notices it causes (TakeUserNotices, or a sink that shows them) and puts back its sink.
class LeftBehind : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        SetUserNoticeSink({});
        for (const std::string& text : TakeUserNotices())
            ADD_FAILURE() << "The test left a user notice waiting: " << text;
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Whole lines reach a pipe as they are printed, so a crash keeps what came before it.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
#if !defined(__SANITIZE_ADDRESS__)
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(sig, ReportCrash);
#endif
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir home;
    if (home.isValid()) {
        setenv("HOME", home.path().toLocal8Bit().constData(), 1);
        setenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit().constData(), 1);
        setenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit().constData(), 1);
    }
    QStandardPaths::setTestModeEnabled(true);
#ifdef PADREL_MESA_DRIVER
    // Kept loaded, so that the leak checker names what the driver holds to the end (lsan.supp).
    dlopen(PADREL_MESA_DRIVER, RTLD_LAZY | RTLD_NODELETE);
#endif
    TApplication app(argc, argv);
    SetExceptionHandler([](const std::string& Text) {
        ADD_FAILURE() << "An exception left an event handler: " << Text;
    });
    ::testing::InitGoogleTest(&argc, argv);
    // Appended after the printer, it hears of a test.s end first: its failure is printed with
    // the test.
    ::testing::UnitTest::GetInstance()->listeners().Append(new LeftBehind);
    return RUN_ALL_TESTS();
}
