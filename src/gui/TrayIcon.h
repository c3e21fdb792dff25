#pragma once

#include "gui/TrayBackend.h"

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QString>

#include <memory>

class QMenu;
class QMouseEvent;

// A notification-area icon: a picture, a tooltip and an optional popup menu
// (not owned). The desktop's side is a backend that exists only while the
// icon is shown; its activations come back as mouse events: a left or middle
// release emits clicked, a right release pops the menu, a left double click
// emits doubleClicked.
class TrayIcon : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString toolTip READ toolTip WRITE setToolTip)
    Q_PROPERTY(QPixmap icon READ icon WRITE setIcon)
public:
    // The desktop's part keeps the tip short.
    static constexpr int kTipLength = 63;

    TrayIcon();
    ~TrayIcon() override;

    QString toolTip() const { return m_toolTip; }
    QPixmap icon() const { return m_icon; }
    void SetPopup(QMenu* menu) { m_popup = menu; }
    QMenu* Popup() const { return m_popup; }
    bool IsShown() const { return m_backend != nullptr; }

    // The picture as the desktop gets it: exactly black pixels become
    // transparent, on top of the picture's own transparency.
    static QPixmap DesktopPicture(const QPixmap& picture);

    // Tests: the backend of the icons shown from then on (null restores the
    // desktop's).
    static void SetBackendFactoryForTests(TrayBackendFactory factory);

    bool event(QEvent* event) override;

signals:
    void clicked(const QPoint& global, int button);
    void doubleClicked(const QPoint& global);

public slots:
    void setIcon(const QPixmap& picture);
    // An unchanged text reaches nobody: the footer repeats it often.
    void setToolTip(const QString& text);
    void show();
    void hide();
    // The desktop's panel changed hands: the icon is added anew.
    void newTrayOwner();

protected:
    virtual void mouseMoveEvent(QMouseEvent* event);
    virtual void mousePressEvent(QMouseEvent* event);
    virtual void mouseReleaseEvent(QMouseEvent* event);
    virtual void mouseDoubleClickEvent(QMouseEvent* event);

private:
    void Activated(QEvent::Type type, Qt::MouseButton button, const QPoint& global);
    QString Tip() const;

    QMenu* m_popup = nullptr;
    QPixmap m_icon;
    QString m_toolTip;
    std::unique_ptr<I_RJTrayBackend> m_backend;
};
