// Stand-in of the outside mail agent RJMailAgent (tests and demo; never
// shipped as product code). Exit code 1 for success, 0 for any failure:
//   L <folder id> <list path>                 the folder's message list
//   S <folder id> <message id> <destination>  the message file, byte for byte
//   R <folder id> <file>                      the file as a new message
#include "MessageProps.h"
#include "OEStoreData.h"

#include "mail/MailScanners.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr qint64 kSecondsFrom1601To1970 = 11644473600LL;

bool listMessages(const QStringList& args)
{
    return args.size() == 3 && C_RJOEScan().ListMessages(qint32(args[1].toInt()), args[2], false);
}

bool saveMessage(const QStringList& args)
{
    if (args.size() != 4)
        return false;
    const int32_t folder = args[1].toInt();
    const int32_t message = args[2].toInt();
    for (const plat::OEMessageProps& m : oestore::ReadIndex(folder)) {
        if (m.id == message && !(m.state & plat::kOEMessageDeleted)) {
            std::error_code error;
            return std::filesystem::copy_file(oestore::MessageFile(folder, message), QFile::encodeName(args[3]).toStdString(),
                                              std::filesystem::copy_options::overwrite_existing, error)
                   && !error;
        }
    }
    return false;
}

bool restoreMessage(const QStringList& args)
{
    if (args.size() != 3)
        return false;
    QFile file(args[2]);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 modified = QFileInfo(file).lastModified().toSecsSinceEpoch();
    const plat::OEMessageProps props
        = MessagePropsOf(file.readAll(), uint64_t(modified + kSecondsFrom1601To1970) * 10000000ULL);
    return oestore::AddMessage(args[1].toInt(), props, QFile::encodeName(args[2]).toStdString()) > 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (oestore::Fault("agent-crash"))
        std::abort();
    const QString verb = args.value(0);
    if (oestore::Fault("agent-" + verb.toStdString()))
        return 0;
    if (verb == QLatin1String("L"))
        return listMessages(args) ? 1 : 0;
    if (verb == QLatin1String("S"))
        return saveMessage(args) ? 1 : 0;
    if (verb == QLatin1String("R"))
        return restoreMessage(args) ? 1 : 0;
    return 0;
}
