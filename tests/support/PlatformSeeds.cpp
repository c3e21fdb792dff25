/*
 * Puts a test's starting state in place. The seed functions write registry hives and folders.ini
 * below the platform root, so that root must be set before they run. The scoped classes swap the
 * mounts text, the power object or the thread's capabilities and undo it when they end.
 */
#include "support/PlatformSeeds.h"

#include "platform/Folders.h"
#include "platform/RegistryStore.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

void SeedRegistryHiveText(const QString& hive, const QByteArray& text)
{
    WriteAll(plat::RegistryStore::DefaultFolder() + hive + QStringLiteral(".reg"), text);
}

void SeedFewFileTypes()
{
    SeedRegistryHiveText(QStringLiteral("HKEY_CLASSES_ROOT"),
                         "[.doc]\n@=REG_SZ:application/msword\n"
                         "[application/msword]\n@=REG_SZ:Word document\n"
                         "[.txt]\n@=REG_SZ:text/plain\n"
                         "[text/plain]\n@=REG_SZ:plain text document\n"
                         "[.jpg]\n@=REG_SZ:image/jpeg\n"
                         "[image/jpeg]\n@=REG_SZ:JPEG image\n");
}

void SeedRegistryValue(const QString& hive, const QString& key, const QString& name,
                       const QString& type, const QByteArray& data)
{
    plat::RegistryStore store;
    // Throws when the store refuses either step, so that a test does not run on without its value.
    if (store.CreateKey(hive, key) != plat::RegistryResult::Ok
        || store.WriteValue(hive, key, name, plat::RegistryValue{type, data}) != plat::RegistryResult::Ok)
        throw std::runtime_error("cannot seed the registry value " + name.toStdString());
}

QByteArray OldCipher(const QByteArray& clear)
{
    QByteArray out;
    // Each byte becomes two lower-case hexadecimal digits: 'A' is 0x41, XORed with 0x5A gives
    // 0x1B, written as "1b".
    for (char c : clear)
        out += QByteArray(1, static_cast<char>(c ^ 0x5A)).toHex();
    return out;
}

void SeedFoldersIni(const QMap<QString, QString>& values)
{
    QByteArray text;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        text += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
    WriteAll(plat::PlatformRoot() + QStringLiteral("folders.ini"), text);
}

ScopedMountsText::ScopedMountsText(const QByteArray& text)
{
    plat::MountTable::SetMountsText(text);
}

ScopedMountsText::~ScopedMountsText()
{
    // An earlier text is not kept, so the end of an inner scope ends the outer one's text as well.
    plat::MountTable::SetMountsText(std::nullopt);
}

// The replaced object is held as a bare pointer: it must outlive this one, and nested recorders
// must end in reverse order.
RecordingPower::RecordingPower(bool answer)
    : result(answer)
    , m_previous(plat::SetPower(this))
{
}

RecordingPower::~RecordingPower()
{
    plat::SetPower(m_previous);
}

bool RecordingPower::PowerOff()
{
    calls << QStringLiteral("poweroff");
    return result;
}

bool RecordingPower::Reboot()
{
    calls << QStringLiteral("reboot");
    return result;
}

bool ForbiddenPower::PowerOff()
{
    // The failure does not stop the test; the caller goes on with false, as after a refused
    // power-off.
    ADD_FAILURE() << "a test reached the real power-off";
    return false;
}

bool ForbiddenPower::Reboot()
{
    ADD_FAILURE() << "a test reached the real reboot";
    return false;
}

namespace {
constexpr unsigned kDacBits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool capabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool setCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}
} // namespace

ScopedFileModesBind::ScopedFileModesBind()
{
    __user_cap_data_struct data[2]{};
    // With neither bit in effect nothing is touched, and m_dropped stays false, so the destructor
    // has nothing to undo.
    if (!capabilities(data) || !(data[0].effective & kDacBits))
        return;
    m_effective[0] = data[0].effective;
    m_effective[1] = data[1].effective;
    data[0].effective &= ~kDacBits;
    m_dropped = setCapabilities(data);
}

ScopedFileModesBind::~ScopedFileModesBind()
{
    if (!m_dropped)
        return;
    __user_cap_data_struct data[2]{};
    // Reads the sets afresh and replaces only the effective words. The call acts on the calling
    // thread, so the object must end on the thread that made it.
    if (!capabilities(data))
        return;
    data[0].effective = m_effective[0];
    data[1].effective = m_effective[1];
    setCapabilities(data);
}
