#pragma once

#include "gui/TrayBackend.h"

#include <QSystemTrayIcon>

// What an activation of the toolkit's icon stands for: a mouse event of that
// type and button, at the cursor moved 80 pixels to the left (where the
// program's menu has always opened). NoEvent for a reason with no meaning here.
struct S_RJTrayClick {
    QEvent::Type type = QEvent::None;
    Qt::MouseButton button = Qt::NoButton;
    QPoint global;
};
S_RJTrayClick TrayClickOf(QSystemTrayIcon::ActivationReason reason, const QPoint& cursor);

// The notification area through QSystemTrayIcon, without a menu of its own
// (TrayIcon pops its menu itself). Without a notification area (offscreen, a
// bare X server) it does nothing; the toolkit adds its icon again by itself
// when the desktop's panel restarts.
class C_RJSystemTrayBackend : public I_RJTrayBackend {
public:
    explicit C_RJSystemTrayBackend(Activation activation);

    void Add(const QPixmap& icon, const QString& tip) override;
    void Modify(const QPixmap& icon, const QString& tip) override;
    void Remove() override;

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
};
