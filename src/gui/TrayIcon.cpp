/*
 * Keeps an icon's picture, tooltip and menu, and drives a backend that lives from show() to
 * hide(). While it lives, changes are passed on at once; otherwise they wait in the members until
 * show() hands them to Add. The user's actions come back the other way: Activated wraps them in a
 * QMouseEvent, event() passes it to the handler for its type, and the release and double-click
 * handlers emit a signal or pop the menu.
 */
#include "gui/TrayIcon.h"

#include "gui/SystemTrayBackend.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>

namespace {

TrayBackendFactory g_backendFactory;

std::unique_ptr<I_RJTrayBackend> NewBackend(I_RJTrayBackend::Activation activation)
{
    if (g_backendFactory)
        return g_backendFactory(std::move(activation));
    return std::make_unique<C_RJSystemTrayBackend>(std::move(activation));
}

} // namespace

TrayIcon::TrayIcon() = default;

TrayIcon::~TrayIcon()
{
    // The backend's callback holds a pointer to this object, so the backend has to go first.
    hide();
}

void TrayIcon::SetBackendFactoryForTests(TrayBackendFactory factory) { g_backendFactory = std::move(factory); }

QPixmap TrayIcon::DesktopPicture(const QPixmap& picture)
{
    if (picture.isNull())
        return picture;
    // This format has an alpha channel to clear, whatever the picture came with.
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    // Only an exact match is masked: a near black such as (1, 1, 1) stays visible.
    const QImage black = image.createMaskFromColor(qRgb(0, 0, 0), Qt::MaskInColor);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (black.pixelIndex(x, y))
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
    }
    return QPixmap::fromImage(image);
}

QString TrayIcon::Tip() const
{
    // Cut only on the way to the backend: of 100 characters it gets the first 63, while toolTip()
    // still returns them all.
    return m_toolTip.left(kTipLength);
}

void TrayIcon::setIcon(const QPixmap& picture)
{
    // Pictures are not compared, so each call reaches a shown icon, with the tip sent again beside
    // it.
    m_icon = picture;
    if (m_backend)
        m_backend->Modify(DesktopPicture(m_icon), Tip());
}

void TrayIcon::setToolTip(const QString& text)
{
    if (text == m_toolTip)
        return;
    m_toolTip = text;
    if (m_backend)
        m_backend->Modify(DesktopPicture(m_icon), Tip());
}

void TrayIcon::show()
{
    // A second call would otherwise replace the backend without its Remove.
    if (m_backend)
        return;
    m_backend = NewBackend([this](QEvent::Type type, Qt::MouseButton button, const QPoint& global) {
        Activated(type, button, global);
    });
    m_backend->Add(DesktopPicture(m_icon), Tip());
}

void TrayIcon::hide()
{
    if (!m_backend)
        return;
    m_backend->Remove();
    m_backend.reset();
}

void TrayIcon::newTrayOwner()
{
    // hide() has to come first, because show() returns at once while a backend exists. A hidden
    // icon ends up shown.
    hide();
    show();
}

void TrayIcon::Activated(QEvent::Type type, Qt::MouseButton button, const QPoint& global)
{
    // There is no widget to be relative to, so the local position is the global one too.
    QMouseEvent mouse(type, QPointF(global), QPointF(global), button, button, QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(this, &mouse);
}

bool TrayIcon::event(QEvent* event)
{
    // QObject has no mouse handlers of its own, so the events are sorted by hand; the type checked
    // here is what makes each cast valid.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mousePressEvent(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        mouseReleaseEvent(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonDblClick:
        mouseDoubleClickEvent(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove:
        mouseMoveEvent(static_cast<QMouseEvent*>(event));
        return true;
    default:
        return QObject::event(event);
    }
}

void TrayIcon::mouseMoveEvent(QMouseEvent* event)
{
    event->ignore();
}

void TrayIcon::mousePressEvent(QMouseEvent* event)
{
    event->ignore();
}

void TrayIcon::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    switch (event->button()) {
    case Qt::LeftButton:
    case Qt::MiddleButton:
        emit clicked(global, int(event->button()));
        break;
    case Qt::RightButton:
        if (m_popup) {
            // popup() returns without waiting for a choice, which arrives later through the menu's
            // own signals.
            m_popup->popup(global);
            m_popup->activateWindow();
        }
        break;
    default:
        break;
    }
}

void TrayIcon::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Double clicks of other buttons are dropped.
    if (event->button() == Qt::LeftButton)
        emit doubleClicked(event->globalPosition().toPoint());
}
