// Arbitrary bytes as the service's listing, indexed and sorted as the service
// client leaves it, through both stored-data trees; everything is then chosen
// and written as a choice file, which must hold only listing lines.
#include "FuzzFiles.h"
#include "data/RJBackVaultFile.h"
#include "gui/kit/IconCache.h"
#include "gui/trees/RestoreTree.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>

#include <cstdint>
#include <cstdlib>

namespace {

struct Host {
    Host()
    {
        // Without an application centre the trees read "listvault" from the
        // working folder: the fuzzer's own.
        QDir::setCurrent(QString::fromStdString(FuzzFolder()));
        restore.Init(&versions, checks, &icons, nullptr, C_RJDisplayLabels());
        remove.Init(&versions, checks, &icons, nullptr, C_RJDisplayLabels());
    }

    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app{argc, argv};
    QPixmap checks[4];
    C_RJIconCache icons;
    QComboBox versions;
    C_RJRestoreTree restore;
    C_RJDeleteTree remove;
};

void ChooseAllAndSave(C_RJRestoreTree& tree, int mode)
{
    tree.versionChanged(mode);
    if (QTreeWidgetItem* root = tree.topLevelItem(0)) {
        for (int k = 0; k < root->childCount(); ++k) {
            auto* row = static_cast<C_RJTreeItem*>(static_cast<C_RJTreeItem4State*>(root->child(k)));
            tree.OnCheckClicked(row, row->state);
        }
    }
    const QString out = QStringLiteral("chosen");
    if (!tree.SaveSelection(out))
        return;
    // Opened as it is (an index of its own would undo the sort).
    StringFile listing(QStringLiteral("listvault"), false, false);
    StringFile chosen(out, false, false);
    if (chosen.GetCount() > listing.GetCount())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // Never destroyed: Qt's own globals are gone by the time static objects end.
    static Host& host = *new Host;
    const std::string listing = FuzzFolder() + "/listvault";
    std::remove((listing + ".idx").c_str());
    WriteFuzzFile(listing, bytes, size);
    {
        RJBackVaultFile list(QString::fromStdString(listing));
        list.Sort(false);
    }
    host.restore.populate(QStringLiteral("listvault"));
    host.remove.populate(QStringLiteral("listvault"));
    ChooseAllAndSave(host.restore, size % 3);
    ChooseAllAndSave(host.remove, 2);
    host.restore.Clear();
    host.remove.Clear();
    return 0;
}
