// Journal bytes through the history's reader, its summary table and its detail
// tree: no crash, no hang, and no '<' of the file reaches the rich-text label.
#include "FuzzFiles.h"
#include "gui/trees/LogTree.h"
#include "gui/trees/LogsTree.h"

#include <QApplication>
#include <QLabel>

#include <cstdint>
#include <cstdlib>

namespace {

struct Host {
    Host() { tree.Init(checks, &icons, nullptr); }

    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app{argc, argv};
    QPixmap checks[4];
    C_RJIconList icons;
    C_RJLogTree tree;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static Host host;
    static const std::string path = FuzzFolder() + "/jnl.1.jnl";
    WriteFuzzFile(path, bytes, size);
    C_RJLogsTreeItem row;
    ParseJournal(row.summary, QString::fromStdString(path));
    host.tree.Clear();
    ShowJournal(&row, &host.label, &host.tree, C_RJDisplayLabels());
    if (!OnlyOwnTags(host.label.text()))
        std::abort();
    return 0;
}
