#pragma once

#include "gui/kit/Slices.h"

#include <QList>
#include <QPen>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class C_RJLabel;
class TextStyle;

// Base of every skinned panel: a picture background stretched in nine slices,
// an optional border line, a title label and the list of child widgets the
// panel was given. Subclasses build their children in Init, delete them in
// Shut and set their texts in Translate.
class C_RJPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr QPoint kDefaultTitleOffset{8, 1};

    C_RJPanel();
    // Detaches the children without deleting them: that is the subclass's Shut.
    ~C_RJPanel() override;

    virtual bool Init() { return true; }
    virtual bool Shut() { return true; }
    virtual void Translate() {}
    virtual void SetGeometry(const QRect& rect);
    virtual void SetGeometry(int x, int y, int w, int h);

    // Borders are the widths of the picture's fixed edges; all 0 stretches it whole.
    void SetBackground(const QPixmap& picture, int left, int right, int top, int bottom);
    void SetBorder(bool on, int width, const QColor& colour);
    // Places the title at the offset, inset by it on every side. The default
    // offset keeps the one given before.
    void SetTitle(const QString& text, QPoint offset = kDefaultTitleOffset);
    void SetTitleColor(const QString& text, const QColor& colour, QPoint offset = kDefaultTitleOffset);
    void SetTitleStyle(const TextStyle& style);
    C_RJLabel* TitleLabel() const { return m_titleLabel; }

    // Reparents the widget into the panel at its own geometry and lists it.
    bool AddChild(QWidget* child);
    // Detaches one listed widget, or every one for null; never deletes.
    bool RemoveChild(QWidget* child);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Relayout();

    QList<QWidget*> m_children;
    QPixmap m_background;
    C_RJLabel* m_titleLabel;
    QPoint m_titleOffset = kDefaultTitleOffset;
    bool m_hasBackground = false;
    int m_left = 0;
    int m_right = 0;
    int m_top = 0;
    int m_bottom = 0;
    bool m_borderOn = false;
    QPen m_borderPen;
    C_RJSlices m_slices;
};
