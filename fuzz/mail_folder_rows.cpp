// Folder-list lines of a mail client (ids, parents, repeated ids, names with
// '|' and line breaks) through the backup tree's mail listing into a client
// row; the saved selection then holds no CR and no line that is not the client's.
#include "TreeFuzzHost.h"
#include "platform/RegistryStore.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct Host : TreeFuzzHost {
    Host()
    {
        plat::RegistryStore().CreateKey(QStringLiteral("HKEY_LOCAL_MACHINE"),
                                        QStringLiteral("Software\\Clients\\Mail\\Eudora"));
    }
};

Host* host = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static Host instance;
    host = &instance;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // Eudora is never listed by populate: only the fuzzed lines make its rows.
    host->tree.populate(QString(), QStringLiteral("9"), host->Path("none.txt"));
    // Lines end at LF; a 0x1F byte stands for an LF inside a name.
    QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char*>(bytes), qsizetype(size)).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line.replace(QChar(0x1F), QLatin1Char('\n'));
    host->tree.AddMailFolders(QStringLiteral("9|"), lines);
    if (C_RJDataTreeItem* client = host->tree.FindItemByKey(QStringLiteral("9|"))) {
        client->SetState(1);
        host->tree.SetChildrenState(client, 1);
    }
    const QString output = host->Path("saved.txt");
    if (host->tree.SaveSelection(output, false)) {
        QFile saved(output);
        if (!saved.open(QIODevice::ReadOnly))
            std::abort();
        const QByteArray text = saved.readAll();
        if (text.contains('\r'))
            std::abort();
        // Every line is one of the client's: a name never starts a line of its own.
        for (const QByteArray& line : text.mid(4).split('\n')) {
            if (!line.isEmpty() && !line.startsWith("1|9|") && !line.startsWith("-1|9|"))
                std::abort();
        }
    }
    return 0;
}
