// Linked into every program of the tsan build (tests and the program the tests
// start). Qt is not built with ThreadSanitizer: what its library does inside to
// order threads (a thread's end, a wait on a condition, read-write and
// recursive locks, the queue of posted events) is invisible to the checker,
// which then reports as races what Qt orders. These definitions stand in front
// of the Qt calls through which our code orders its threads, tell the checker
// what each one orders, and call the library's own. Calls that Qt makes inside
// its library keep to the library's own definitions.

#include "TsanNext.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <QPointer>
#include <QReadWriteLock>
#include <QThread>
#include <QVariant>
#include <QWaitCondition>

#include <sanitizer/tsan_interface.h>

#include <algorithm>
#include <utility>
#include <vector>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
extern "C" void AnnotateIgnoreSyncBegin(const char* file, int line);
extern "C" void AnnotateIgnoreSyncEnd(const char* file, int line);

namespace {

// The library's own definition of `symbol`.
template <typename Function>
Function Real(const char* symbol)
{
    return NextDefinition<Function>(symbol, "Qt_6");
}

// While alive, the checker looks away from this thread: the library's own
// locks and memory inside a call are its business, and half of them would be
// seen (those it takes through the C++ library). The annotations around the
// call say what the call orders.
class Unseen {
public:
    Unseen()
    {
        __tsan_ignore_thread_begin();
        AnnotateIgnoreSyncBegin(__FILE__, __LINE__);
    }
    ~Unseen()
    {
        AnnotateIgnoreSyncEnd(__FILE__, __LINE__);
        __tsan_ignore_thread_end();
    }
    Unseen(const Unseen&) = delete;
    Unseen& operator=(const Unseen&) = delete;
};

// The read-write locks this thread holds, and whether for reading: the
// checker needs the kind at the unlock.
thread_local std::vector<std::pair<const void*, bool>> t_heldLocks;

void Locked(const void* lock, bool read)
{
    t_heldLocks.emplace_back(lock, read);
}

bool UnlockingRead(const void* lock)
{
    const auto it = std::find_if(t_heldLocks.rbegin(), t_heldLocks.rend(),
                                 [lock](const std::pair<const void*, bool>& held) { return held.first == lock; });
    if (it == t_heldLocks.rend())
        return false;
    const bool read = it->second;
    t_heldLocks.erase(std::next(it).base());
    return read;
}

constexpr char kEndReported[] = "_sv_tsan_end_reported";

// Posting an event or a call to another thread's queue happens before what
// that thread delivers after it: Qt takes the queue's lock on both sides.
char g_postedEvents;

class DeliveryOrder : public QObject {
public:
    bool eventFilter(QObject*, QEvent*) override
    {
        __tsan_acquire(&g_postedEvents);
        return false;
    }
};

// The application's filter sees every event delivered on its thread, where
// our code's posts go; installed from that thread (the only one that touches
// `installed`), once per application.
void WatchDeliveries()
{
    static QPointer<QObject> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || installed)
        return;
    auto* filter = new DeliveryOrder;
    filter->setParent(app);
    app->installEventFilter(filter);
    installed = filter;
}

void Posting()
{
    WatchDeliveries();
    __tsan_release(&g_postedEvents);
}

// A wait on a condition unlocks the caller's mutex and locks it again inside
// the library, out of sight of the annotations that QMutex's inline code gives.
template <typename Wait>
bool WaitUnlocking(QMutex* mutex, Wait wait)
{
    __tsan_mutex_pre_unlock(mutex, 0);
    __tsan_mutex_post_unlock(mutex, 0);
    bool woken;
    {
        const Unseen unseen;
        woken = wait();
    }
    __tsan_mutex_pre_lock(mutex, 0);
    __tsan_mutex_post_lock(mutex, 0, 0);
    return woken;
}

} // namespace

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority)
{
    static const auto real = Real<void (*)(QObject*, QEvent*, int)>(
        "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    Posting();
    real(receiver, event, priority);
}

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                   void* ret)
{
    static const auto real = Real<bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    Posting();
    // The call's reference count orders its delete after the call, on
    // whichever thread drops the last reference, as the library's own code
    // does on the receiving side, out of the checker's sight. The caller's
    // reference is therefore taken and dropped here, unseen too, not inside
    // the library.
    {
        const Unseen unseen;
        slot->ref();
    }
    const bool queued = real(object, slot, type, ret);
    {
        const Unseen unseen;
        slot->destroyIfLastRef();
    }
    return queued;
}

// A thread's end: everything it did happens before QThread::finished, which it
// emits itself once run() has returned, and so before whatever learns of the
// end from wait() or isFinished().
void QThread::start(Priority priority)
{
    static const auto real = Real<void (*)(QThread*, Priority)>("_ZN7QThread5startENS_8PriorityE");
    WatchDeliveries();
    if (!property(kEndReported).isValid()) {
        setProperty(kEndReported, true);
        connect(this, &QThread::finished, [this] { __tsan_release(this); });
    }
    real(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto real = Real<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    bool ended;
    {
        const Unseen unseen;
        ended = real(this, deadline);
    }
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QThread::isFinished() const
{
    static const auto real = Real<bool (*)(const QThread*)>("_ZNK7QThread10isFinishedEv");
    const bool finished = real(this);
    if (finished)
        __tsan_acquire(const_cast<QThread*>(this));
    return finished;
}

bool QThread::isRunning() const
{
    static const auto real = Real<bool (*)(const QThread*)>("_ZNK7QThread9isRunningEv");
    const bool running = real(this);
    if (!running)
        __tsan_acquire(const_cast<QThread*>(this));
    return running;
}

bool QWaitCondition::wait(QMutex* mutex, QDeadlineTimer deadline)
{
    static const auto real = Real<bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer)>(
        "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    return WaitUnlocking(mutex, [&] { return real(this, mutex, deadline); });
}

bool QWaitCondition::wait(QMutex* mutex, unsigned long time)
{
    static const auto real = Real<bool (*)(QWaitCondition*, QMutex*, unsigned long)>(
        "_ZN14QWaitCondition4waitEP6QMutexm");
    return WaitUnlocking(mutex, [&] { return real(this, mutex, time); });
}

// The read-write lock is wholly inside the library.
void QReadWriteLock::lockForRead()
{
    static const auto real = Real<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock11lockForReadEv");
    __tsan_mutex_pre_lock(this, __tsan_mutex_read_lock);
    {
        const Unseen unseen;
        real(this);
    }
    __tsan_mutex_post_lock(this, __tsan_mutex_read_lock, 0);
    Locked(this, true);
}

void QReadWriteLock::lockForWrite()
{
    static const auto real = Real<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock12lockForWriteEv");
    __tsan_mutex_pre_lock(this, 0);
    {
        const Unseen unseen;
        real(this);
    }
    __tsan_mutex_post_lock(this, 0, 0);
    Locked(this, false);
}

bool QReadWriteLock::tryLockForRead()
{
    return tryLockForRead(0);
}

bool QReadWriteLock::tryLockForRead(int timeout)
{
    static const auto real = Real<bool (*)(QReadWriteLock*, int)>("_ZN14QReadWriteLock14tryLockForReadEi");
    __tsan_mutex_pre_lock(this, __tsan_mutex_read_lock | __tsan_mutex_try_lock);
    bool locked;
    {
        const Unseen unseen;
        locked = real(this, timeout);
    }
    __tsan_mutex_post_lock(
        this, __tsan_mutex_read_lock | __tsan_mutex_try_lock | (locked ? 0 : __tsan_mutex_try_lock_failed), 0);
    if (locked)
        Locked(this, true);
    return locked;
}

bool QReadWriteLock::tryLockForWrite()
{
    return tryLockForWrite(0);
}

bool QReadWriteLock::tryLockForWrite(int timeout)
{
    static const auto real = Real<bool (*)(QReadWriteLock*, int)>("_ZN14QReadWriteLock15tryLockForWriteEi");
    __tsan_mutex_pre_lock(this, __tsan_mutex_try_lock);
    bool locked;
    {
        const Unseen unseen;
        locked = real(this, timeout);
    }
    __tsan_mutex_post_lock(this, __tsan_mutex_try_lock | (locked ? 0 : __tsan_mutex_try_lock_failed), 0);
    if (locked)
        Locked(this, false);
    return locked;
}

void QReadWriteLock::unlock()
{
    static const auto real = Real<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock6unlockEv");
    const unsigned flags = UnlockingRead(this) ? __tsan_mutex_read_lock : 0;
    __tsan_mutex_pre_unlock(this, flags);
    {
        const Unseen unseen;
        real(this);
    }
    __tsan_mutex_post_unlock(this, flags);
}

// The recursive mutex too.
bool QRecursiveMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto real = Real<bool (*)(QRecursiveMutex*, int)>("_ZN15QRecursiveMutex7tryLockEi");
    __tsan_mutex_pre_lock(this, __tsan_mutex_write_reentrant | __tsan_mutex_try_lock);
    bool locked;
    {
        const Unseen unseen;
        locked = real(this, timeout);
    }
    __tsan_mutex_post_lock(this, __tsan_mutex_try_lock | (locked ? 0 : __tsan_mutex_try_lock_failed), 0);
    return locked;
}

void QRecursiveMutex::unlock() noexcept
{
    static const auto real = Real<void (*)(QRecursiveMutex*)>("_ZN15QRecursiveMutex6unlockEv");
    __tsan_mutex_pre_unlock(this, 0);
    {
        const Unseen unseen;
        real(this);
    }
    __tsan_mutex_post_unlock(this, 0);
}
