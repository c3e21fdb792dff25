#pragma once

#include <QFileDialog>

// The toolkit's own folder chooser, never the desktop's: folders only, links
// shown as links. Its words come from the installed translations; its dates
// are French whatever the machine's locale, which the toolkit's file model
// would use for them, while the rest of the window keeps that locale.
class C_RJFolderChooser : public QFileDialog {
    Q_OBJECT
public:
    C_RJFolderChooser(QWidget* parent, const QString& caption, const QString& start);

    // Runs a chooser as a modal dialog: the chosen folder, "" when cancelled.
    static QString Ask(QWidget* parent, const QString& caption, const QString& start);
};
