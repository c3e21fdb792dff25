// Arbitrary bytes as the service's listing, indexed and sorted as the service
// client leaves it, through both stored-data trees, in which every line must
// be a row or counted as unreadable; everything is then chosen and written as
// a choice file, which must hold only listing lines.
#include "FuzzFiles.h"
#include "GuiFuzzHost.h"
#include "app/AppCenter.h"
#include "data/RJBackVaultFile.h"
#include "gui/kit/IconCache.h"
#include "gui/trees/RestoreTree.h"

#include <QComboBox>

#include <cstdint>
#include <cstdlib>

namespace {

// The trees read "listvault" of the per-user data folder, which the
// application centre names.
struct Host : GuiFuzzHost {
    Host()
    {
        SetAppCenter(&center);
        center.SetUserDataPath(Path("data/"));
        if (!QDir().mkpath(center.GetUserDataPath()))
            std::abort();
        listing = center.GetUserDataPath() + QStringLiteral("listvault");
        restore.Init(&versions, checks, &icons, nullptr, C_RJDisplayLabels());
        remove.Init(&versions, checks, &icons, nullptr, C_RJDisplayLabels());
    }

    C_RJAppCenter center;
    QString listing;
    QPixmap checks[4];
    C_RJIconCache icons;
    // The version list stands on its page, which is never shown: the trees
    // show and hide the list as they fill it, and nothing is painted.
    QWidget page;
    QComboBox versions{&page};
    C_RJRestoreTree restore;
    C_RJDeleteTree remove;
};

Host* host = nullptr;

// No line goes untold: each is an entry, an older version or unreadable.
void CheckEveryLineTold(const C_RJRestoreTree& tree)
{
    qint64 versions = 0;
    for (const C_RJRestoreTreeItem* group : tree.Groups())
        versions += group->versions.size();
    StringFile listing(host->listing, false, false);
    if (tree.entryCount + versions + tree.unreadableCount != qint64(listing.GetCount()))
        std::abort();
}

void ChooseAllAndSave(C_RJRestoreTree& tree, int mode)
{
    tree.versionChanged(mode);
    if (QTreeWidgetItem* root = tree.topLevelItem(0)) {
        for (int k = 0; k < root->childCount(); ++k) {
            auto* row = static_cast<C_RJTreeItem*>(static_cast<C_RJTreeItem4State*>(root->child(k)));
            tree.OnCheckClicked(row, row->state);
        }
    }
    const QString out = host->Path("chosen");
    if (!tree.SaveSelection(out))
        return;
    // Opened as it is (an index of its own would undo the sort).
    StringFile listing(host->listing, false, false);
    StringFile chosen(out, false, false);
    if (chosen.GetCount() > listing.GetCount())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Never destroyed: Qt's own globals are gone by the time static objects end.
    host = new Host;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    QFile::remove(host->listing + QStringLiteral(".idx"));
    WriteFuzzFile(QFile::encodeName(host->listing).toStdString(), bytes, size);
    {
        RJBackVaultFile list(host->listing);
        list.Sort(false);
    }
    host->restore.populate(host->listing);
    host->remove.populate(host->listing);
    CheckEveryLineTold(host->restore);
    CheckEveryLineTold(host->remove);
    ChooseAllAndSave(host->restore, size % 3);
    ChooseAllAndSave(host->remove, 2);
    host->restore.Clear();
    host->remove.Clear();
    return 0;
}
