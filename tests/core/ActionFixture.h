#pragma once

#include "ChoiceList.h"
#include "ServiceFixture.h"
#include "app_core/Core.h"
#include "base/Command.h"
#include "core/Scheduler.h"
#include "support/NoEngineParts.h"

#include "routes_script.h"

#include <QMutex>
#include <QSemaphore>
#include <QStringList>

#include <memory>
#include <vector>

class C_RJAction;

// Stands for the GUI behind the scheduler: keeps every command sent to it.
class RecordingGui : public SchedulerStub {
public:
    bool SendCommand(I_RJCommand* command) override;

    // Each command as "id[field,field]", with '*' after the id when it
    // carries the answer flag: "14[27]", "2[true]", "23*[30,2,0]".
    QStringList Texts() const;
    void Clear();

    // The next command's sender waits inside SendCommand until Release(), so
    // that a test acts while an action is at a known point of its work and
    // not wherever the machine's load has let it run on to.
    void HoldNext();
    // The same for the first command shown as `text` ("15[33]").
    void HoldAt(const QString& text);
    // Whether the held sender is waiting within `ms` milliseconds.
    bool WaitHeld(int ms);
    void Release();

private:
    mutable QMutex m_mutex;
    QStringList m_texts;
    bool m_holdNext = false;
    QString m_holdAt;
    QSemaphore m_held;
    QSemaphore m_released;
};

// The core's settings, folders and service client against the HTTPS
// stand-in, with an account whose stored items the test puts in place.
class ActionTest : public ServiceFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a clone of the prototype with the start command to its end.
    void Run(C_RJAction& prototype, const C_RJCommand& start);
    // Starts it; the caller waits on the returned action.
    std::unique_ptr<C_RJAction> Launch(C_RJAction& prototype, const C_RJCommand& start);

    // Stores a file as the backup does (tar entry "Fic", gzip when
    // `compressed`, enciphered) under a new reference; adds its listing line,
    // with the stored size and CRC-32, to the stand-in's listing and returns
    // it (line feed included).
    QString StoreFile(const QString& path, bool compressed);
    // The stand-in's stored item of a listing line.
    QString StoredItem(const QString& line) const;
    // Request bodies of the command script, in order.
    QStringList ScriptBodies();
    QStringList RequestPaths();

    QString Tmp() const { return env.Path("T/"); }
    QString DataFolder() const;
    QString AccountFolder() const;

    static constexpr const char* kKey1 = "k1ab&x=9";
    static constexpr const char* kKey2 = "k2cdefgh";

    RecordingGui gui;
    C_RJCommand command;
    std::unique_ptr<C_RJCore> core;

private:
    int m_reference = 0;
};
