#include "platform/EndSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace plat {
namespace {

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Read by the handler, which may run on any thread at any moment: a
// lock-free atomic is safe there, and the pipe is never closed.
std::atomic<int> g_writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnEndSignal(int signal)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds ends nobody has read: one more adds nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd.load(std::memory_order_relaxed), &byte, 1);
    errno = saved;
}

// The pipe's read end, made and the handler installed once per process; -1
// when the pipe could not be made.
int ReadEnd()
{
    static const int readEnd = [] {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return -1;
        g_writeEnd.store(ends[1]);
        struct sigaction action {};
        action.sa_handler = OnEndSignal;
        // The system calls a signal interrupts restart where they can.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (int signal : kSignals)
            ::sigaction(signal, &action, nullptr);
        return ends[0];
    }();
    return readEnd;
}

} // namespace

EndSignals::EndSignals(QObject* parent) : QObject(parent) {}

EndSignals::~EndSignals() = default;

bool EndSignals::Listen(Handler handler)
{
    const int fd = ReadEnd();
    if (fd < 0)
        return false;
    m_handler = std::move(handler);
    delete m_notifier;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::Read);
    return true;
}

void EndSignals::Read()
{
    unsigned char bytes[16];
    for (;;) {
        const ssize_t n = ::read(ReadEnd(), bytes, sizeof bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i)
            m_handler(bytes[i]);
    }
}

} // namespace plat
