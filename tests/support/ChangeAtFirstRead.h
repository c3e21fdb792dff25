#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

// Runs `change` at the first read of a file, by any thread, while that read
// waits for it (a fanotify permission event): a write made while another
// reads the file, at a known point. Fanotify takes CAP_SYS_ADMIN: without it
// Active() is false and nothing waits. The change may read the file: the
// watch is gone by then.
class ChangeAtFirstRead {
public:
    ChangeAtFirstRead(const QString& path, std::function<void()> change);
    // Lets a read still waiting go on.
    ~ChangeAtFirstRead();
    ChangeAtFirstRead(const ChangeAtFirstRead&) = delete;
    ChangeAtFirstRead& operator=(const ChangeAtFirstRead&) = delete;

    bool Active() const { return m_thread.joinable(); }
    // Whether the change ran.
    bool Ran() const { return m_ran; }

private:
    void Listen();

    QByteArray m_path;
    std::function<void()> m_change;
    int m_group = -1;
    int m_stop[2] = {-1, -1};
    std::atomic<bool> m_ran{false};
    std::thread m_thread;
};
