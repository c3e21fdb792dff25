/*
 * Gives each test a C_RJBackTree in a shown window, over a made-up disk described by a substitute
 * mounts text. SetUp() installs the style, loads the pictures, makes the disk folders and builds
 * the tree, but leaves it unfilled: a test creates its files and then calls Populate(). Rows are
 * found by their visible text, level by level, through Row() and DiskRow(), which give null when
 * nothing matches.
 */
#include "TreeHost.h"

#include "gui/ProgramSkin.h"
#include "gui/kit/StyleCrypt.h"
#include "platform/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QPixmap Picture(const char* name)
{
    bool ok = false;
    QPixmap picture = C_RJStyleCrypt::LoadFromCryptData(QString::fromLatin1(name), &ok);
    EXPECT_TRUE(ok) << name;
    return picture;
}

} // namespace

void TreeHostTest::SetUp()
{
    CentreTest::SetUp();
    StartCentre();
    // Static because a bare pointer to its data is handed to the style, which may outlast this
    // call.
    static const C_RJTextStyles styles = ProgramTextStyles();
    bool loaded = false;
    InstallProgramStyle(styles.data(), QStringLiteral(":/Data/"), &loaded);
    ASSERT_TRUE(loaded);

    // The position is the row state: 0 unticked, 1 ticked, 2 ticked only below, 3 ticked with
    // something unticked below.
    const char* checkNames[] = {"check/unchecked.png", "check/checked.png", "check/grayed.png",
                                "check/semi_checked.png"};
    for (size_t i = 0; i < checks.size(); ++i)
        checks[i] = Picture(checkNames[i]);
    const QPixmap strip = Picture("icones.png");
    for (int row = 0; row < 5; ++row) {
        // Icons are added row by row, so row 2, column 3, cut at x 48, y 32, is the 14th.
        for (int column = 0; column < 5; ++column)
            icons.AddIcon(new QIcon(strip.copy(column * 16, row * 16, 16, 16)));
    }

    m_disk = env.Path("disk/");
    ASSERT_TRUE(QDir().mkpath(m_disk + "nfs"));
    ASSERT_TRUE(QDir().mkpath(m_disk + "proc"));
    ASSERT_TRUE(QDir().mkpath(DataFolder()));
    // Fields are separated by spaces, and the mount point is written without its final '/'. The
    // folders nfs and proc appear as mounts of their own inside the local disk.
    m_mounts = std::make_unique<ScopedMountsText>("/dev/sda1 " + m_disk.chopped(1).toUtf8() + " ext4 rw 0 0\n"
                                                  "server:/x " + m_disk.toUtf8() + "nfs nfs rw 0 0\n"
                                                  "proc " + m_disk.toUtf8() + "proc proc rw 0 0\n");

    window = std::make_unique<QWidget>();
    window->resize(420, 480);
    // The window owns the tree, so this pointer is dead once TearDown() resets the window.
    tree = new C_RJBackTree(window.get());
    tree->resize(420, 480);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree);
    ASSERT_TRUE(tree->Init(checks.data(), &icons, &box, &lock, window.get(), C_RJDisplayLabels()));
    tree->showFiles = true;
    window->show();
}

void TreeHostTest::TearDown()
{
    // The tree goes first, while the mounts text is still in place. After a failed SetUp() either
    // pointer may be null, which reset() accepts.
    window.reset();
    m_mounts.reset();
    CentreTest::TearDown();
}

QString TreeHostTest::MakeDir(const QString& relative)
{
    EXPECT_TRUE(QDir().mkpath(m_disk + relative));
    return m_disk + relative;
}

QString TreeHostTest::MakeFile(const QString& relative, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(m_disk + relative).path());
    WriteAll(m_disk + relative, bytes);
    return m_disk + relative;
}

void TreeHostTest::SeedMailClients(const QStringList& names)
{
    plat::RegistryStore store;
    for (const QString& client : names)
        ASSERT_EQ(store.CreateKey("HKEY_LOCAL_MACHINE", "Software\\Clients\\Mail\\" + client),
                  plat::RegistryResult::Ok);
}

void TreeHostTest::Populate(const QString& drives, const QString& mailers)
{
    tree->populate(drives, mailers, Selection());
}

QString TreeHostTest::DriveText() const
{
    return m_disk.chopped(1) + " (" + C_RJDisplayLabels().localDisk + ")";
}

// An empty path gives the top row. Hidden rows are passed over, and a part not found makes the
// result null.
C_RJBackTreeItem* TreeHostTest::Row(const QString& textPath) const
{
    QTreeWidgetItem* row = tree->topLevelItem(0);
    // Drive texts hold '/': they are matched whole.
    QStringList parts;
    QString rest = textPath;
    const QString drive = DriveText();
    while (!rest.isEmpty()) {
        if (rest.startsWith(drive)) {
            parts << drive;
            // Skips the '/' after the drive too; past the end, mid() gives an empty string and the
            // loop stops.
            rest = rest.mid(drive.size() + 1);
            continue;
        }
        const int slash = rest.indexOf('/');
        // Without a slash the index is -1, for which left() returns the whole text: the last part.
        parts << rest.left(slash);
        rest = slash < 0 ? QString() : rest.mid(slash + 1);
    }
    for (const QString& part : parts) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; row && i < row->childCount() && !next; ++i) {
            if (!row->child(i)->isHidden() && row->child(i)->text(0) == part)
                next = row->child(i);
        }
        row = next;
    }
    return dynamic_cast<C_RJBackTreeItem*>(row);
}

C_RJBackTreeItem* TreeHostTest::DiskRow(const QString& relative) const
{
    return Row("Poste de travail/" + DriveText() + (relative.isEmpty() ? "" : "/" + relative));
}

C_RJBackTreeItem* TreeHostTest::ExpandDisk(const QString& relative)
{
    QString walked;
    C_RJBackTreeItem* row = DiskRow(QString());
    tree->expandItem(row);
    // Expands one level at a time, since a folder's rows may not exist before its parent is
    // expanded.
    for (const QString& part : relative.split('/', Qt::SkipEmptyParts)) {
        walked += (walked.isEmpty() ? "" : "/") + part;
        row = DiskRow(walked);
        if (!row)
            return nullptr;
        tree->expandItem(row);
    }
    return row;
}

void TreeHostTest::Toggle(C_RJDataTreeItem* row)
{
    // Acts as a click: the value is Checked even when the row is already ticked, and the tree then
    // unticks it.
    row->setData(0, Qt::CheckStateRole, Qt::Checked);
}

QByteArray TreeHostTest::SelectionBytes(const QStringList& lines)
{
    QByteArray bytes("RJ\x01\x01", 4);
    for (const QString& line : lines)
        bytes += line.toUtf8() + '\n';
    return bytes;
}

QStringList TreeHostTest::ChildNames(const QTreeWidgetItem* row)
{
    QStringList names;
    for (int i = 0; row && i < row->childCount(); ++i) {
        const auto* child = static_cast<const C_RJDataTreeItem*>(row->child(i));
        // Placeholders are left out, so an unlisted folder gives an empty list, as does a null
        // row.
        if (!child->isHidden() && !child->IsPlaceholder())
            names << child->text(0);
    }
    return names;
}
