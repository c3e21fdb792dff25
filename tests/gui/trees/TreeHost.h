#pragma once

#include "../FakeMessageBox.h"
#include "../WidgetFixture.h"
#include "app/CentreFixture.h"
#include "gui/kit/IBoxLock.h"
#include "gui/kit/IconCache.h"
#include "gui/trees/BackTree.h"
#include "support/PlatformSeeds.h"

#include <QApplication>
#include <QPixmap>
#include <QStringList>

#include <array>
#include <memory>

// A box bracket that can refuse, as the behaviour does while a box is open.
class FakeBoxLock : public I_RJBoxLock {
public:
    bool Lock() override
    {
        ++locks;
        return !refuse;
    }
    void Unlock() override { ++unlocks; }

    bool refuse = false;
    int locks = 0;
    int unlocks = 0;
};

// The backup tree as the save page hosts it: the look's check pictures and
// icon strip, a scripted message box, the application centre (temporary
// folder) and a mount table where the test's "disk/" is a fixed drive,
// "disk/nfs/" a remote one and "disk/proc/" a proc mount.
class TreeHostTest : public CentreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Disk() + relative, the folders made.
    QString MakeDir(const QString& relative);
    QString MakeFile(const QString& relative, const QByteArray& bytes = "x");
    // Registers mail clients in the registry store.
    void SeedMailClients(const QStringList& names);

    void Populate(const QString& drives = QString(), const QString& mailers = QString());
    // The row at a path of column-0 texts below the computer row ("Poste de
    // travail/<drive text>/a/b"); null when absent.
    C_RJBackTreeItem* Row(const QString& textPath) const;
    // The row of a folder or file on the test drive, by its path below Disk().
    C_RJBackTreeItem* DiskRow(const QString& relative) const;
    // Expands the rows from the drive down to the folder, listing each.
    C_RJBackTreeItem* ExpandDisk(const QString& relative);
    // A user toggle as a left click on the row's check box would make it.
    void Toggle(C_RJDataTreeItem* row);
    QString DriveText() const;
    QString Selection() const { return DataFolder() + "dossiers.txt"; }
    // The printf-made bytes of a selection file: the header, then the lines.
    static QByteArray SelectionBytes(const QStringList& lines);
    // Names of the listed children of a row that show when it is open.
    static QStringList ChildNames(const QTreeWidgetItem* row);

    QString Disk() const { return m_disk; }

    int argc = 1;
    char name[8] = "trees";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app = NewWidgetApplication(argc, argv);
    std::array<QPixmap, 4> checks;
    C_RJIconCache icons;
    FakeMessageBox box;
    FakeBoxLock lock;
    std::unique_ptr<QWidget> window;
    C_RJBackTree* tree = nullptr;

private:
    QString m_disk;
    std::unique_ptr<ScopedMountsText> m_mounts;
};
