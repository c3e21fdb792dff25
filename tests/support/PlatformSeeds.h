#pragma once

#include "platform/MountTable.h"
#include "platform/Power.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// Seeds of the platform stores for tests. Each writes below the test's own
// SOLVANTA_PLATFORM_ROOT (see TempEnv).

// Writes <platform root>/registry/<hive>.reg with the text as it stands.
void SeedRegistryHiveText(const QString& hive, const QByteArray& text);
// Writes a classes hive of a few file types shaped as the system's list reads
// (".doc" -> "application/msword" -> its comment), so that a GUI started on
// this platform root fills its filter tree from it instead of building the
// system's whole file-type list, seconds of CPU per process under the
// sanitizers. Tests of the list built from the system's types leave it out.
void SeedFewFileTypes();
// Writes one value through the registry store, creating its key.
void SeedRegistryValue(const QString& hive, const QString& key, const QString& name,
                       const QString& type, const QByteArray& data);
// A secret as the previous version stored it, in the encoding of the
// libRJDCrypt.so stand-in (outside/rjdcrypt).
QByteArray OldCipher(const QByteArray& clear);
// Writes <platform root>/folders.ini with the key=value pairs.
void SeedFoldersIni(const QMap<QString, QString>& values);

// Puts a mounts text in place of /proc/self/mounts for its lifetime.
class ScopedMountsText {
public:
    explicit ScopedMountsText(const QByteArray& text);
    ~ScopedMountsText();
};

// A power seam that records its calls and answers `result`; installs itself
// for its lifetime and then puts back the one it replaced.
class RecordingPower final : public plat::Power {
public:
    explicit RecordingPower(bool result = true);
    ~RecordingPower() override;
    bool PowerOff() override;
    bool Reboot() override;

    bool result;
    QList<QString> calls;   // "poweroff" or "reboot", in order

private:
    plat::Power* m_previous;
};

// Installed for every test process by the test main: reaching the real power
// seam fails the test instead of switching the machine off.
class ForbiddenPower final : public plat::Power {
public:
    bool PowerOff() override;
    bool Reboot() override;
};

// Runs the calling thread without CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH
// while the object lives, so that file modes bind even when the tests run as
// root. Does nothing for an ordinary user.
class ScopedFileModesBind {
public:
    ScopedFileModesBind();
    ~ScopedFileModesBind();

private:
    bool m_dropped = false;
    unsigned m_effective[2] = {0, 0};
};
