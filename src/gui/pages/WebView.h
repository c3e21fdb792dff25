#pragma once

#include <QTextBrowser>

// The home page's view of local pages: the service's news kept in the user's
// data folder and the program's own pages. It shows only regular files of
// those two folders, loads nothing else (no network, no other file), runs no
// script, and hands a clicked web link to the desktop's browser.
class C_RJWebView : public QTextBrowser {
    Q_OBJECT
public:
    explicit C_RJWebView(QWidget* parent = nullptr);

    // The two folders whose files the view may show.
    static QString NewsFolder();
    static QString InfoFolder();

    // Whether the page shown is the file at `path`.
    bool IsShowing(const QString& path) const;

    QVariant loadResource(int type, const QUrl& name) override;
    // The part of the view its parent leaves visible: the page is laid out
    // and scrolled inside it.
    void SetVisibleArea(const QRect& area);

public slots:
    // Shows the file when it is allowed, read afresh even when it is the page
    // shown; anything else is logged and the view stays as it was. True when
    // shown.
    bool Navigate(const QString& path);

private:
    void OnAnchorClicked(const QUrl& link);
};
