/*
 * Keeps one process-wide log, made at first use, and requests four logging managers whose
 * destructors write to it.
 */
#include "AppControlTestClasses.h"

std::vector<std::string>& TestLog()
{
    static std::vector<std::string> Log;
    return Log;
}

void InstallLoggingManagers()
{
    KAccessInstance<TKEventlogManager, TLogEventlog>(1);
    KAccessInstance<TKCursorManager, TLogCursors>(1);
    KAccessInstance<TKObserverManager, TLogObservers>(1);
    KAccessInstance<TKProcessGate, TLogGate>(1);
}
