#pragma once

#include <QEvent>
#include <QPixmap>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

// One icon in the desktop's notification area, as TrayIcon drives it: it
// exists only while the icon is shown. The backend reports the user's
// actions on the icon as mouse events (type, button, global position).
class I_RJTrayBackend {
public:
    using Activation = std::function<void(QEvent::Type type, Qt::MouseButton button, const QPoint& global)>;

    virtual ~I_RJTrayBackend() = default;
    virtual void Add(const QPixmap& icon, const QString& tip) = 0;
    virtual void Modify(const QPixmap& icon, const QString& tip) = 0;
    virtual void Remove() = 0;
};

// Makes the backend of an icon being shown, with the callback of its actions.
using TrayBackendFactory = std::function<std::unique_ptr<I_RJTrayBackend>(I_RJTrayBackend::Activation)>;
