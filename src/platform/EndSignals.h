#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace plat {

// SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C, a closed terminal) as calls on
// the listening thread's event loop. The signal handler only writes the
// signal's number as one byte to a pipe, which a socket notifier reads.
// Once caught, the signals stay caught for the rest of the process's life:
// one that arrives while nobody listens (during the end) waits in the pipe
// and ends nothing, and a handler never writes to a closed descriptor.
class EndSignals : public QObject {
public:
    using Handler = std::function<void(int signal)>;

    explicit EndSignals(QObject* parent = nullptr);
    ~EndSignals() override;

    // Catches the three signals and calls the handler once per signal caught,
    // in order, from the calling thread's event loop, beginning with those
    // caught before. False when the pipe cannot be made (the signals then
    // keep their default action).
    bool Listen(Handler handler);

private:
    void Read();

    QSocketNotifier* m_notifier = nullptr;
    Handler m_handler;
};

} // namespace plat
