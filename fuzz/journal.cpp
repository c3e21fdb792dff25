// Journal bytes through the history's reader, its summary table and its detail
// tree: no crash, no hang, and no '<' of the file reaches the rich-text label.
#include "TreeFuzzHost.h"
#include "gui/trees/LogTree.h"
#include "gui/trees/LogsTree.h"

#include <QLabel>
#include <QTreeWidgetItemIterator>

#include <cstdint>
#include <cstdlib>

namespace {

// The detail tree and the summary label next to the host's backup tree.
struct Host : TreeFuzzHost {
    Host() { entries.Init(checks, &icons.Icons(), nullptr); }

    C_RJLogTree entries;
    QLabel label;
};

// The table's own tags; whatever '<' is left came from the file.
bool OnlyOwnTags(QString markup)
{
    for (const char* tag : {"<TABLE>", "</TABLE>", "<TR>", "</TR>", "<TD WIDTH=150>", "<TD>", "</TD>",
                            "<TR rowspan=3>", "<BR>"})
        markup.remove(QLatin1String(tag));
    return !markup.contains(QLatin1Char('<'));
}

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
    const QString path = host->Path("jnl.1.jnl");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(bytes), qint64(size));
    }
    C_RJLogsTreeItem row;
    ParseJournal(row.summary, path);
    host->entries.Clear();
    ShowJournal(&row, &host->label, &host->entries, C_RJDisplayLabels());
    // Every row opened, so that the rows made on expansion are built too.
    for (QTreeWidgetItemIterator it(&host->entries); *it; ++it)
        (*it)->setExpanded(true);
    if (!OnlyOwnTags(host->label.text()))
        std::abort();
    return 0;
}
