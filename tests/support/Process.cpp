/*
 * Runs a child program to its end and collects what it wrote. RunProgram puts the input in a
 * memory file, makes two pipes, spawns the child with these as descriptors 0 to 2, drains both
 * pipes through readOutputs and then reaps the child. The Python helpers go through the same
 * function. A step that fails before the child runs leaves the default result: exit code -1 and no
 * output.
 */
#include "support/Process.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tuple>
#include <vector>

extern char** environ;

namespace {

// A descriptor closed with its owner.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // Marks it closed, so that the destructor does not close a number that may by then belong
        // to another file.
        m_fd = -1;
    }

private:
    int m_fd;
};

// The program's input as a file it reads from the start: nothing to write
// while it runs, and no broken pipe when it stops reading early.
int inputFile(const QByteArray& input)
{
    const int fd = ::memfd_create("input", MFD_CLOEXEC);
    qint64 done = 0;
    while (fd >= 0 && done < input.size()) {
        // A write may take less than asked, so the loop goes on from done; an interrupted one adds
        // nothing and is tried again.
        const ssize_t n = ::write(fd, input.constData() + done, size_t(input.size() - done));
        if (n < 0 && errno != EINTR)
            break;
        done += n > 0 ? n : 0;
    }
    // The child shares this descriptor's offset: without the seek back to 0 it would start at the
    // end and see no input.
    if (fd >= 0 && (done != input.size() || ::lseek(fd, 0, SEEK_SET) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads both outputs until the program closes them or the deadline passes.
bool readOutputs(Fd& out, Fd& err, ProgramResult& r, std::chrono::steady_clock::time_point deadline)
{
    char buffer[65536];
    // Both pipes are served as data comes. Reading one to its end first could leave the child
    // blocked on the other, full one.
    while (out.Get() >= 0 || err.Get() >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // poll ignores a negative descriptor, so a closed side keeps its place here and reports no
        // events.
        pollfd fds[2] = {{out.Get(), POLLIN, 0}, {err.Get(), POLLIN, 0}};
        if (::poll(fds, 2, int(left.count())) < 0 && errno != EINTR)
            return false;
        for (auto [fd, bytes, revents] : {std::tuple<Fd*, QByteArray*, short>{&out, &r.out, fds[0].revents},
                                          {&err, &r.err, fds[1].revents}}) {
            // Any event leads to a read, not just POLLIN: a closed write end may show as POLLHUP
            // alone, and the read returning 0 then closes this side.
            if (fd->Get() < 0 || !revents)
                continue;
            const ssize_t n = ::read(fd->Get(), buffer, sizeof buffer);
            if (n > 0)
                bytes->append(buffer, n);
            else if (n == 0 || errno != EINTR)
                fd->Close();
        }
    }
    return true;
}

} // namespace

// Started by posix_spawn rather than QProcess: Qt starts its child in the
// caller's memory and thread state until exec, and ThreadSanitizer then loses
// track of the calling thread's locks and joins for the rest of the test.
ProgramResult RunProgram(const QString& program, const QStringList& args, const QByteArray& input)
{
    ProgramResult r;
    Fd in(inputFile(input));
    int outPipe[2], errPipe[2];
    if (in.Get() < 0 || ::pipe2(outPipe, O_CLOEXEC) != 0)
        return r;
    Fd outRead(outPipe[0]), outWrite(outPipe[1]);
    if (::pipe2(errPipe, O_CLOEXEC) != 0)
        return r;
    Fd errRead(errPipe[0]), errWrite(errPipe[1]);

    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& arg : args)
        words.push_back(QFile::encodeName(arg));
    std::vector<char*> argv;
    // These pointers lead into words, which must not change until the spawn is done.
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.Get(), 0);
    posix_spawn_file_actions_adddup2(&actions, outWrite.Get(), 1);
    posix_spawn_file_actions_adddup2(&actions, errWrite.Get(), 2);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return r;
    in.Close();
    // While the parent holds the write ends the pipes never report their end, and reading would
    // last until the deadline.
    outWrite.Close();
    errWrite.Close();

    // The five minutes cover the whole run. What was read by then stays in the result, and the
    // kill lets the wait below end.
    if (!readOutputs(outRead, errRead, r, std::chrono::steady_clock::now() + std::chrono::minutes(5)))
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

QString PythonProgram()
{
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFileInfo(system).isExecutable() ? system : QStringLiteral("python3");
}

ProgramResult RunPython(const QString& script, const QStringList& args)
{
    return RunProgram(PythonProgram(), QStringList{QStringLiteral("-c"), script} + args);
}

QString PythonCrc(const QString& path)
{
    // An empty file gives "$00000000"; a file Python cannot open gives an empty text, as the error
    // goes to the other output.
    return QString::fromLatin1(
        RunPython(QStringLiteral("import zlib,sys;print('$%08X'%zlib.crc32(open(sys.argv[1],'rb').read()),end='')"),
                  {path})
            .out);
}
