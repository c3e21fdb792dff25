/*
 * Lets a separate probe program crash in a chosen way and checks what the crash handling leaves
 * behind: the exit code, the dump, the log lines and the crash.pending marker. The crash needs a
 * process of its own, because the handling ends it. The probe's files stay in the test's temporary
 * environment between runs of one test, so a test that runs it twice removes the ones it means to
 * check again. The mapping from signals to codes is tested directly, without a crash.
 */
#include "app/CrashHandler.h"
#include "support/TempEnv.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>

#include <gtest/gtest.h>

namespace {

struct ProbeResult {
    int exitCode = -1;
    QByteArray dump;
    QByteArray log;
    bool pending = false;
};

class CrashProbeTest : public TempEnvTest {
protected:
    ProbeResult Run(const char* mode)
    {
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The sanitizers keep out of the way, so the program's own handler runs.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           QStringLiteral("handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
                                          "handle_abort=0:detect_leaks=0"));
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(SOLVANTA_CRASH_PROBE), {QString::fromLatin1(mode)});
        EXPECT_TRUE(probe.waitForFinished(60000)) << mode;
        // A handled crash must end through an exit, not by the signal itself; only then does the
        // exit code read below mean anything.
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << probe.readAllStandardError().toStdString();
        ProbeResult result;
        result.exitCode = probe.exitCode();
        const QString log = env.Home() + QStringLiteral("Log/");
        result.dump = ReadAll(log + QStringLiteral("dump.dmp"));
        result.log = ReadAll(log + QStringLiteral("Core.log"));
        result.pending = QFile::exists(log + QStringLiteral("crash.pending"));
        return result;
    }
};

} // namespace

TEST(CrashHandlerCodes, SignalsMapOntoExceptionCodesAndNames)
{
    struct Case {
        int signal;
        int siCode;
        bool stackOverflow;
        std::uint32_t code;
        const char* name;
    };
    // With the overflow flag set, SIGSEGV gives 0xC00000FD instead of 0xC0000005. SIGABRT is not
    // given a code of the 0xC0000000 kind and keeps its signal number, 6.
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, 0xC0000005u, "ACCESS_VIOLATION"},
        {SIGSEGV, SEGV_ACCERR, true, 0xC00000FDu, "STACK_OVERFLOW"},
        {SIGBUS, BUS_OBJERR, false, 0xC0000006u, "IN_PAGE_ERROR"},
        {SIGBUS, BUS_ADRALN, false, 0x80000002u, "DATATYPE_MISALIGNMENT"},
        {SIGFPE, FPE_INTDIV, false, 0xC0000094u, "INT_DIVIDE_BY_ZERO"},
        {SIGFPE, FPE_INTOVF, false, 0xC0000095u, "INT_OVERFLOW"},
        {SIGFPE, FPE_FLTDIV, false, 0xC000008Eu, "FLT_DIVIDE_BY_ZERO"},
        {SIGFPE, FPE_FLTINV, false, 0xC0000090u, "FLT_INVALID_OPERATION"},
        {SIGILL, ILL_ILLOPC, false, 0xC000001Du, "ILLEGAL_INSTRUCTION"},
        {SIGILL, ILL_PRVOPC, false, 0xC0000096u, "PRIV_INSTRUCTION"},
        {SIGTRAP, TRAP_BRKPT, false, 0x80000003u, "BREAKPOINT"},
        {SIGABRT, SI_TKILL, false, 6u, "SIGABRT"},
    };
    for (const Case& c : cases) {
        const std::uint32_t code = C_RJCrashHandler::ExceptionCode(c.signal, c.siCode, c.stackOverflow);
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_STREQ(C_RJCrashHandler::ExceptionName(code), c.name);
    }
    EXPECT_STREQ(C_RJCrashHandler::ExceptionName(0x12345u), "UNKNOWN");
}

TEST_F(CrashProbeTest, NullWriteLeavesDumpLogLinesAndMarker)
{
    const ProbeResult r = Run("null");
    // 255 is the code after full handling; 1 appears below when the handling keeps faulting or has
    // no centre.
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_TRUE(r.dump.startsWith("Solvanta crash dump\nsignal: 11\n")) << r.dump.left(200).toStdString();
    EXPECT_TRUE(r.dump.contains("\nmaps:\n"));
    EXPECT_TRUE(r.dump.contains("crash_probe"));
    EXPECT_TRUE(r.log.contains(" : -Error-Exception code: c0000005 : ACCESS_VIOLATION\r\n"))
        << r.log.toStdString();
    // The fault line names the probe's own code, then the call stack follows.
    const qsizetype fault = r.log.indexOf(" : -Error-\r\nFault address:  ");
    ASSERT_GE(fault, 0);
    const QByteArray faultText = r.log.mid(fault);
    EXPECT_TRUE(faultText.contains("crash_probe\r\nCall stack:\r\nAddress   \tFrame\r\n"))
        << faultText.left(400).toStdString();
    // The fault line itself is the first match, so three matches mean at least two probe frames in
    // the call stack.
    EXPECT_GE(faultText.count("crash_probe\r\n"), 3) << "the probe's frames are in the call stack";
    EXPECT_TRUE(r.pending);
}

TEST_F(CrashProbeTest, AbortAndDivisionAreNamed)
{
    const ProbeResult aborted = Run("abort");
    EXPECT_EQ(aborted.exitCode, 255);
    EXPECT_TRUE(aborted.log.contains("-Error-Exception code: 6 : SIGABRT\r\n")) << aborted.log.toStdString();
    EXPECT_FALSE(aborted.dump.isEmpty());

    // Run reads the whole log, so the abort's lines are removed before the second crash.
    QFile::remove(env.Home() + QStringLiteral("Log/Core.log"));
    const ProbeResult divided = Run("divide");
    EXPECT_EQ(divided.exitCode, 255);
    EXPECT_TRUE(divided.log.contains("-Error-Exception code: c0000094 : INT_DIVIDE_BY_ZERO\r\n"))
        << divided.log.toStdString();
}

TEST_F(CrashProbeTest, FaultsInsideTheHandlingStillEndTheProcess)
{
    // Every entry faults again: the fourth entry ends the process at once.
    const ProbeResult always = Run("inhandler");
    EXPECT_EQ(always.exitCode, 1);
    EXPECT_FALSE(always.dump.isEmpty());

    // One more fault in the first entry: the second entry logs, marks and ends.
    QFile::remove(env.Home() + QStringLiteral("Log/Core.log"));
    // The earlier run may have left a marker, which would make the pending check below pass by
    // itself.
    QFile::remove(env.Home() + QStringLiteral("Log/crash.pending"));
    const ProbeResult once = Run("once");
    EXPECT_EQ(once.exitCode, 255);
    // Both entries meet an access violation, but the first one faults before it logs, so a single
    // line is expected.
    EXPECT_EQ(once.log.count("-Error-Exception code: c0000005 : ACCESS_VIOLATION"), 1);
    EXPECT_TRUE(once.pending);
}

TEST_F(CrashProbeTest, WithoutCentreTheProcessEndsWithOne)
{
    const ProbeResult r = Run("nocentre");
    EXPECT_EQ(r.exitCode, 1);
    // The dump does not depend on the centre; the log line and the marker do.
    EXPECT_FALSE(r.dump.isEmpty());
    EXPECT_FALSE(r.pending);
    EXPECT_FALSE(r.log.contains("Exception code"));
}
