/*
 * Shows a progress bar and a text in a box laid over another widget. Build comes first: until then
 * the part pointers are null and the setters for background, picture and text do nothing. ShowOver
 * attaches the box to its target, and SetValue then moves the bar or, once the target is hidden,
 * detaches the box.
 */
#include "gui/kit/ProgressBox.h"

#include "base/Log.h"
#include "gui/kit/Label.h"
#include "gui/kit/Panel.h"

#include <QProgressBar>

C_RJProgressBox::C_RJProgressBox(QWidget* parent) : QDialog(nullptr)
{
    setParent(parent, Qt::SplashScreen);
}

// The parts are the box's children and go with it.
C_RJProgressBox::~C_RJProgressBox()
{
    LogText(2, QStringLiteral("C_RJProgressBox::~C_RJProgressBox()"));
}

void C_RJProgressBox::Build(const QPixmap& picture, const TextStyle& style)
{
    // Made first so that the picture panel and the top label, its later siblings, stack above it.
    m_background = new C_RJPanel;
    m_background->setParent(this);
    m_background->SetGeometry(0, 0, 241, 178);
    resize(241, 178);

    m_bar = new QProgressBar(m_background);
    m_bar->setTextVisible(false);
    m_bar->setGeometry(34, 40, 174, 12);

    m_picturePanel = new C_RJPanel;
    m_picturePanel->setParent(this);
    m_picturePanel->SetBackground(picture, 0, 0, 0, 0);
    m_picturePanel->SetGeometry(45, 64, 152, 80);

    m_textLabel = new C_RJLabel(style, m_picturePanel);
    m_textLabel->setGeometry(m_picturePanel->rect());
    // Leaves 112 x 40 of the panel's 152 x 80 for the text.
    m_textLabel->setMargin(20);
    m_textLabel->setWordWrap(true);
    m_textLabel->setAlignment(Qt::AlignCenter);

    m_pictureLabel = new C_RJLabel(this);
    m_pictureLabel->setGeometry(0, 0, 241, 35);
    m_pictureLabel->setAlignment(Qt::AlignCenter);
}

void C_RJProgressBox::SetBackground(const QPixmap& picture, int left, int right, int top, int bottom)
{
    if (m_background)
        m_background->SetBackground(picture, left, right, top, bottom);
}

void C_RJProgressBox::SetPicture(const QPixmap& picture)
{
    if (m_pictureLabel)
        m_pictureLabel->setPixmap(picture);
}

void C_RJProgressBox::SetText(const QString& text)
{
    if (m_textLabel)
        m_textLabel->setText(text);
}

void C_RJProgressBox::ShowOver(QWidget* target)
{
    // Empty flags turn the window into a plain child, so the move below counts from the target's
    // corner. A target of 800 x 600 puts a box of 241 x 178 at (280, 211).
    setParent(target, Qt::WindowFlags());
    move(target->width() / 2 - width() / 2, target->height() / 2 - height() / 2);
    show();
}

void C_RJProgressBox::SetValue(int value)
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    if (parent->isVisible()) {
        if (m_bar)
            m_bar->setValue(value);
    } else {
        // Without a parent, further calls return at the first test until ShowOver attaches the box
        // again.
        setParent(nullptr);
    }
}

void C_RJProgressBox::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Just the background follows the new size; the other parts keep the places Build gave them.
    if (m_background)
        m_background->SetGeometry(0, 0, width(), height());
}
