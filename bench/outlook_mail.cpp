// A backup's saves of Outlook messages: C_RJDataMailOutlook::Save of 10,000
// mails of about 20 KB from one folder into a fresh folder, through the
// program's Outlook provider (the library loaded once and kept), against the
// bare export called in the same loop, and against cp of the same message
// files.
#include "BenchUtil.h"
#include "OutlookBenchStore.h"

#include "mail/DataMail.h"
#include "platform/SharedLibrary.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kMessages = 10000;

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    UseFreshFolders(root);
    const std::optional<S_OutlookBenchStore> store = SeedOutlookBenchStore(root, kMessages);
    if (!store)
        return 1;
    QFile::link(QStringLiteral(SOLVANTA_BIN_DIR "/libRJOutlook.so"), root + "SOLVANTA_HOME/libRJOutlook.so");

    // The records as a scan of the folder selected as "1|7|Dossiers personnels/Gros/" makes them.
    std::vector<std::unique_ptr<C_RJDataMail>> items;
    for (int position = 1; position <= kMessages; ++position) {
        auto record = std::make_unique<C_RJDataMailInfo>();
        record->code = kMailOutlook;
        record->folder = QLatin1Char('/') + QString::fromUtf8(store->folder) + QLatin1Char('/');
        record->messageId = position;
        items.push_back(NewMailItem(std::move(record)));
    }
    int saved = 0;
    const double ours = MedianSeconds(
        [&] {
            const QString out = FreshSaveFolder(root);
            saved = 0;
            for (int i = 0; i < kMessages; ++i)
                saved += items[i]->Save(out + QString::number(i + 1) + ".eml");
        },
        3);
    if (saved != kMessages) {
        std::fprintf(stderr, "saved %d of %d messages through the items\n", saved, kMessages);
        return 1;
    }

    plat::SharedLibrary library;
    if (!library.Load(QStringLiteral(SOLVANTA_BIN_DIR "/libRJOutlook.so")))
        return 1;
    const auto save = reinterpret_cast<SaveOutlookMessageFn>(library.Symbol(kSaveOutlookMessageSymbol));
    const double bare = MedianSeconds(
        [&] { saved = SaveWithExport(save, store->folder, kMessages, FreshSaveFolder(root)); }, 3);
    if (saved != kMessages) {
        std::fprintf(stderr, "saved %d of %d messages through the export\n", saved, kMessages);
        return 1;
    }
    const double cp = MedianCommandSeconds(
        "sh", {"-c", "d=$(mktemp -d -p \"$1\") && cp \"$0\"/*.eml \"$d\"", store->items, root}, 3);
    PrintResult("outlook_mail_save_vs_export", ours, bare, 1.2);
    PrintResult("outlook_mail_save_vs_cp", ours, cp, 3.0);
    return 0;
}
