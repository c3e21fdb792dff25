/*
 * Carries one notification-area icon over to QSystemTrayIcon and turns the toolkit's activation
 * reasons into mouse events. The constructor makes the toolkit icon once and connects its signal,
 * through TrayClickOf, to the callback; Add, Modify and Remove then act on that same object. A
 * null m_icon means that there was no notification area at construction, and these three methods
 * then do nothing.
 */
#include "gui/SystemTrayBackend.h"

#include <QCursor>
#include <QIcon>

namespace {

constexpr int kMenuShiftLeft = 80;

} // namespace

S_RJTrayClick TrayClickOf(QSystemTrayIcon::ActivationReason reason, const QPoint& cursor)
{
    S_RJTrayClick click;
    click.global = cursor - QPoint(kMenuShiftLeft, 0);
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        click.type = QEvent::MouseButtonRelease;
        click.button = Qt::LeftButton;
        break;
    case QSystemTrayIcon::MiddleClick:
        click.type = QEvent::MouseButtonRelease;
        click.button = Qt::MiddleButton;
        break;
    case QSystemTrayIcon::Context:
        click.type = QEvent::MouseButtonRelease;
        click.button = Qt::RightButton;
        break;
    case QSystemTrayIcon::DoubleClick:
        click.type = QEvent::MouseButtonDblClick;
        click.button = Qt::LeftButton;
        break;
    default:
        // The type stays QEvent::None, by which the handler connected in the constructor knows to
        // drop the activation.
        break;
    }
    return click;
}

C_RJSystemTrayBackend::C_RJSystemTrayBackend(Activation activation)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_icon = std::make_unique<QSystemTrayIcon>();
    QObject::connect(m_icon.get(), &QSystemTrayIcon::activated,
                     [activation = std::move(activation)](QSystemTrayIcon::ActivationReason reason) {
                         const S_RJTrayClick click = TrayClickOf(reason, QCursor::pos());
                         if (click.type != QEvent::None)
                             activation(click.type, click.button, click.global);
                     });
}

void C_RJSystemTrayBackend::Add(const QPixmap& icon, const QString& tip)
{
    if (!m_icon)
        return;
    // Picture and tip go in before show(), since QSystemTrayIcon complains when shown without an
    // icon.
    Modify(icon, tip);
    m_icon->show();
}

void C_RJSystemTrayBackend::Modify(const QPixmap& icon, const QString& tip)
{
    if (!m_icon)
        return;
    m_icon->setIcon(QIcon(icon));
    m_icon->setToolTip(tip);
}

void C_RJSystemTrayBackend::Remove()
{
    // Hidden, not destroyed, so that a later Add can show it again.
    if (m_icon)
        m_icon->hide();
}
