#include "gui/pages/WebView.h"

#include "base/Log.h"
#include "base/Shortcuts.h"
#include "platform/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// The canonical path of an existing regular file inside one of the allowed
// folders; empty otherwise. Canonical paths see through ".." and links.
QString AllowedFile(const QString& path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        return {};
    const QString canonical = file.canonicalFilePath();
    for (const QString& folder : {C_RJWebView::NewsFolder(), C_RJWebView::InfoFolder()}) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (!root.isEmpty() && canonical.startsWith(root + QLatin1Char('/')))
            return canonical;
    }
    return {};
}

} // namespace

C_RJWebView::C_RJWebView(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &C_RJWebView::OnAnchorClicked);
}

QString C_RJWebView::NewsFolder()
{
    return GetUserDataPath() + QStringLiteral("news/");
}

QString C_RJWebView::InfoFolder()
{
    return GetInstallPath() + QStringLiteral("infos/");
}

bool C_RJWebView::Navigate(const QString& path)
{
    const QString file = AllowedFile(path);
    if (file.isEmpty()) {
        LogText(2, QStringLiteral("C_RJWebView::Navigate() > refused: ") + path);
        return false;
    }
    // The core writes a page again at the same path, and announces it once its
    // pictures are there: the same page is read again, not kept as it was.
    const QUrl url = QUrl::fromLocalFile(file);
    if (source() == url)
        reload();
    else
        setSource(url);
    return true;
}

bool C_RJWebView::IsShowing(const QString& path) const
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && source() == QUrl::fromLocalFile(canonical);
}

// Pages and pictures come only from the allowed folders: a remote address or
// any other file gives nothing.
QVariant C_RJWebView::loadResource(int type, const QUrl& name)
{
    const QUrl url = source().resolved(name);
    if (!url.isLocalFile())
        return {};
    const QString file = AllowedFile(url.toLocalFile());
    if (file.isEmpty())
        return {};
    return QTextBrowser::loadResource(type, QUrl::fromLocalFile(file));
}

void C_RJWebView::SetVisibleArea(const QRect& area)
{
    // Scroll bars would stand in the hidden part and narrow the page by their
    // width: they are off, the wheel and the keys still scroll.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(area.left(), area.top(), width() - area.right() - 1, height() - area.bottom() - 1);
}

void C_RJWebView::OnAnchorClicked(const QUrl& link)
{
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        plat::GetShell().OpenUrl(link);
}
