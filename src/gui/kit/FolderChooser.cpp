#include "gui/kit/FolderChooser.h"

#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace {

// The file model's columns.
constexpr int kNameColumn = 0;
constexpr int kDateColumn = 3;

// The file model's rows with their modification dates written the French way.
class FrenchDates : public QIdentityProxyModel {
public:
    explicit FrenchDates(QObject* parent) : QIdentityProxyModel(parent) {}

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.column() == kDateColumn && role == Qt::DisplayRole) {
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
                return m_french.toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    const QLocale m_french{QLocale::French, QLocale::France};
};

} // namespace

C_RJFolderChooser::C_RJFolderChooser(QWidget* parent, const QString& caption, const QString& start)
    : QFileDialog(parent, caption, start)
{
    // The toolkit's dialog first: the file model and the views exist from then on.
    setOptions(ShowDirsOnly | DontResolveSymlinks | DontUseNativeDialog);
    setFileMode(Directory);
    setProxyModel(new FrenchDates(this));
    // Qt sizes the date column of its detail view ("treeView") for a short
    // English date, too narrow for the French heading: the name column, the
    // widest, gives it the difference.
    if (auto* view = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = view->header();
        const int missing = header->sectionSizeHint(kDateColumn) - header->sectionSize(kDateColumn);
        if (missing > 0) {
            header->resizeSection(kNameColumn, header->sectionSize(kNameColumn) - missing);
            header->resizeSection(kDateColumn, header->sectionSize(kDateColumn) + missing);
        }
    }
}

QString C_RJFolderChooser::Ask(QWidget* parent, const QString& caption, const QString& start)
{
    C_RJFolderChooser chooser(parent, caption, start);
    return chooser.exec() == QDialog::Accepted ? chooser.selectedFiles().value(0) : QString();
}
