// The Outlook library over the object-model stand-in, on a store of 200
// folders with 10,000 mails of about 20 KB in one: every message saved into a
// fresh folder against cp (and tar) of the same message files, and the
// folder's message list against a Python script reading the same item files.
// The library is loaded once and bound by name, as the program binds it.
#include "BenchUtil.h"
#include "OutlookBenchStore.h"

#include "outlook/RJOutlook.h"
#include "platform/SharedLibrary.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kMessages = 10000;

// The message list written from the item files, as the library writes it.
const char* const kPythonList = R"(
import datetime, os, sys
folder, out = sys.argv[1], sys.argv[2]
lines = []
for position, item in enumerate(open(os.path.join(folder, "items.txt")).read().split(), 1):
    props = dict(line.split("\t", 1) for line in open(os.path.join(folder, item + ".props"), encoding="utf-8").read().splitlines())
    if props["class"] != "43":
        continue
    sent = datetime.datetime.strptime(props["senton"], "%Y-%m-%d %H:%M:%S").strftime("%d/%m/%Y %H:%M:%S")
    subject = props["subject"].translate(str.maketrans("|/\\", "   ")) or "[no subject]"
    lines.append("%d|%s|%s|%s|%s|%s\r\n" % (position, sent, subject, props["sender"] or "[unknown]",
                                            "1" if int(props["attachments"]) > 0 else "0", props["size"]))
open(out, "w", encoding="utf-8", newline="").write("".join(lines))
)";

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    UseFreshFolders(root);
    const std::optional<S_OutlookBenchStore> store = SeedOutlookBenchStore(root, kMessages);
    if (!store)
        return 1;
    const QByteArray& folder = store->folder;
    const QString& items = store->items;

    plat::SharedLibrary library;
    if (!library.Load(QStringLiteral(SOLVANTA_BIN_DIR "/libRJOutlook.so")))
        return 1;
    const auto save = reinterpret_cast<SaveOutlookMessageFn>(library.Symbol(kSaveOutlookMessageSymbol));
    const auto list = reinterpret_cast<GetOutlookMessageListFn>(library.Symbol(kGetOutlookMessageListSymbol));

    int saved = 0;
    const double ours = MedianSeconds(
        [&] { saved = SaveWithExport(save, folder, kMessages, FreshSaveFolder(root)); }, 3);
    if (saved != kMessages) {
        std::fprintf(stderr, "saved %d of %d messages\n", saved, kMessages);
        return 1;
    }
    const double cp = MedianCommandSeconds(
        "sh", {"-c", "d=$(mktemp -d -p \"$1\") && cp \"$0\"/*.eml \"$d\"", items, root}, 3);
    const double tar = MedianCommandSeconds(
        "sh", {"-c", "cd \"$0\" && tar -cf \"$1\" *.eml", items, root + "all.tar"}, 3);
    PrintResult("outlook_save", ours, cp, 3.0);
    PrintResult("outlook_save_vs_tar", ours, tar, 0); // no target: for the record

    const QByteArray listFile = QFile::encodeName(root + "list");
    const double listing = MedianSeconds([&] { list(folder.constData(), listFile.constData()); }, 3);
    const double python = MedianCommandSeconds("python3", {"-c", kPythonList, items, root + "list.py"}, 3);
    QFile ourList(root + "list"), theirList(root + "list.py");
    ourList.open(QIODevice::ReadOnly);
    theirList.open(QIODevice::ReadOnly);
    if (ourList.readAll() != theirList.readAll()) {
        std::fprintf(stderr, "the message lists differ\n");
        return 1;
    }
    PrintResult("outlook_message_list", listing, python, 3.0);
    return 0;
}
