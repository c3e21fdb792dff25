#pragma once

#include <QDialog>
#include <QPixmap>

class C_RJLabel;
class C_RJPanel;
class QProgressBar;
class TextStyle;

// A small frameless box with a progress bar and a text on a picture, shown
// over a widget while that widget fills itself.
class C_RJProgressBox : public QDialog {
    Q_OBJECT
public:
    // A frameless window of the parent until the first ShowOver.
    explicit C_RJProgressBox(QWidget* parent);
    ~C_RJProgressBox() override;

    // Makes the background, the bar, the picture with the text on it and the
    // label above them, and gives the box its size of 241 x 178.
    void Build(const QPixmap& picture, const TextStyle& style);
    void SetBackground(const QPixmap& picture, int left, int right, int top, int bottom);
    void SetPicture(const QPixmap& picture);
    void SetText(const QString& text);
    // Becomes a child of the target, centred on it, and shows.
    void ShowOver(QWidget* target);
    // Advances the bar while the widget it is shown over is visible; once that
    // widget is hidden the box leaves it (and so hides).
    void SetValue(int value);

    QProgressBar* Bar() const { return m_bar; }
    C_RJLabel* PictureLabel() const { return m_pictureLabel; }
    C_RJLabel* TextLabel() const { return m_textLabel; }
    C_RJPanel* BackgroundPanel() const { return m_background; }
    C_RJPanel* PicturePanel() const { return m_picturePanel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QProgressBar* m_bar = nullptr;
    C_RJLabel* m_pictureLabel = nullptr;
    C_RJLabel* m_textLabel = nullptr;
    C_RJPanel* m_background = nullptr;
    C_RJPanel* m_picturePanel = nullptr;
};
