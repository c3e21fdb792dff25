#pragma once

#include <QEvent>

// Carries the launch code to a module's ModuleInit; it is never posted.
// Code 5: the GUI and the core run in this one process (in-process link).
// Its type is also the command event's: receivers tell them apart by class.
class C_RJLaunchEvent : public QEvent {
public:
    static constexpr qint32 IN_PROCESS = 5;

    explicit C_RJLaunchEvent(qint32 code) : QEvent(QEvent::User), m_code(code) {}
    qint32 GetCode() const { return m_code; }

private:
    qint32 m_code;
};

// The two halves of the program (core and GUI) as the entry point drives them.
class I_RJModule {
public:
    virtual bool ModuleInit(C_RJLaunchEvent* event) = 0;
    virtual int ModuleRun() = 0;
    virtual bool ModuleShut() = 0;
    virtual ~I_RJModule() = default;
};
