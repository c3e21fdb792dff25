/*
 * Holds the first read of a file in the kernel while a callback runs on a listening thread, then
 * lets it go on. The constructor starts the thread only when the group, the stop pipe and the mark
 * are all in place. The thread waits on the group and the pipe together; the destructor writes to
 * the pipe, joins the thread and only then closes the descriptors it was using.
 */
#include "support/ChangeAtFirstRead.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

ChangeAtFirstRead::ChangeAtFirstRead(const QString& path, std::function<void()> change)
    : m_path(QFile::encodeName(path)), m_change(std::move(change))
{
    m_group = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
    if (m_group < 0)
        return;
    if (::pipe2(m_stop, O_CLOEXEC) != 0
        || ::fanotify_mark(m_group, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, m_path.constData()) != 0)
        return;
    m_thread = std::thread([this] { Listen(); });
}

ChangeAtFirstRead::~ChangeAtFirstRead()
{
    if (m_thread.joinable()) {
        const char stop = 0;
        while (::write(m_stop[1], &stop, 1) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
    // Closing the group allows whatever it still held.
    for (int fd : {m_group, m_stop[0], m_stop[1]})
        if (fd >= 0)
            ::close(fd);
}

void ChangeAtFirstRead::Listen()
{
    alignas(fanotify_event_metadata) char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{m_group, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        ssize_t size = ::read(m_group, buffer, sizeof buffer);
        if (size < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (size <= 0)
            return;
        for (auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer); FAN_EVENT_OK(event, size);
             event = FAN_EVENT_NEXT(event, size)) {
            if ((event->mask & FAN_ACCESS_PERM) != 0) {
                // The mark goes before the change runs: a read made by the change would otherwise
                // wait for an answer from this same thread.
                if (!m_ran) {
                    ::fanotify_mark(m_group, FAN_MARK_REMOVE, FAN_ACCESS_PERM, AT_FDCWD, m_path.constData());
                    m_change();
                    m_ran = true;
                }
                // Events queued before the mark was removed get their answer too, or their readers
                // would stay blocked.
                const fanotify_response allow{event->fd, FAN_ALLOW};
                while (::write(m_group, &allow, sizeof allow) < 0 && errno == EINTR) {
                }
            }
            if (event->fd >= 0)
                ::close(event->fd);
        }
    }
}
