/*
 * Lays out and runs a modal box whose run ends through a button, the countdown or Dismiss. The
 * caller fills in the countdown, buttons and text; exec then sizes the box and blocks in the
 * dialog's loop. The three endings meet in Close, which drops the buttons and ends the loop with
 * the result. Showing the box centres it and starts the countdown, and hiding it stops the timer.
 */
#include "gui/kit/MessageBox.h"

#include "base/Log.h"
#include "gui/kit/Button.h"
#include "gui/kit/Panel.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace {

constexpr int kSpacing = 5;
constexpr int kTextRowStretch = 300;

QStyle::StandardPixmap StandardPicture(int picture)
{
    switch (picture) {
    case I_RJMessageBox::INFORMATION:
        return QStyle::SP_MessageBoxInformation;
    case I_RJMessageBox::WARNING:
        return QStyle::SP_MessageBoxWarning;
    case I_RJMessageBox::CRITICAL:
        return QStyle::SP_MessageBoxCritical;
    // QUESTION lands here; SetText has already filtered out numbers that name no picture.
    default:
        return QStyle::SP_MessageBoxQuestion;
    }
}

bool IsStandardPicture(int picture)
{
    // Relies on the four pictures being numbered 1 to 4 without a gap: 0 and 5 both fail.
    return picture >= I_RJMessageBox::INFORMATION && picture <= I_RJMessageBox::QUESTION;
}

} // namespace

C_RJMessageBox::C_RJMessageBox(int wrapWidth, int margin)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      m_background(new C_RJPanel),
      m_text(new QLabel),
      m_picture(new QLabel),
      m_wrapWidth(wrapWidth),
      m_countdownLabel(new QLabel),
      m_tickTimer(new QTimer(this)),
      m_grid(new QGridLayout(this)),
      m_buttonRow(new QHBoxLayout)
{
    setModal(true);
    // The background is not in the grid, so it needs its parent set by hand, the lowest place in
    // the stacking order, and its size from resizeEvent.
    m_background->setParent(this);
    m_background->lower();
    m_text->setTextFormat(Qt::PlainText);

    m_grid->setSpacing(kSpacing);
    m_grid->setContentsMargins(margin, margin, margin, margin);
    m_grid->addWidget(m_picture, 1, 1);
    m_grid->addWidget(m_text, 1, 2, 1, 2);
    m_buttonRow->setSpacing(kSpacing);
    m_grid->addLayout(m_buttonRow, 2, 1, 1, 3, Qt::AlignHCenter);
    m_grid->addWidget(m_countdownLabel, 3, 2, 1, 2, Qt::AlignRight);
    // Only the text row stretches, so spare height goes to it and not to the buttons or the
    // countdown.
    m_grid->setRowStretch(1, kTextRowStretch);
    m_grid->setColumnMinimumWidth(3, m_wrapWidth);

    m_countdownLabel->hide();
    m_tickTimer->setInterval(kCountdownStepMs);
    connect(m_tickTimer, &QTimer::timeout, this, &C_RJMessageBox::on_Tick);
}

void C_RJMessageBox::SetBackground(const QPixmap& picture, int left, int right, int top, int bottom)
{
    m_background->SetBackground(picture, left, right, top, bottom);
}

void C_RJMessageBox::SetDrag(int movable, int bandHeight)
{
    m_movable = movable;
    m_dragBand = bandHeight;
}

void C_RJMessageBox::SetOwner(QWidget* owner)
{
    // setParent replaces the window flags, so the frameless one must be given again.
    setParent(owner, Qt::SplashScreen | Qt::FramelessWindowHint);
}

void C_RJMessageBox::SetCountdown(bool on, const QString& prefix, int seconds)
{
    m_countdownLabel->setVisible(on);
    // The flag and the seconds are read when the box is shown, the prefix at each tick.
    m_countdownOn = on;
    m_countdownPrefix = prefix;
    m_countdownSeconds = seconds;
}

void C_RJMessageBox::AddButton(const QString& caption, int width)
{
    if (isVisible() || m_buttons.size() >= kMaxButtons)
        return;
    auto* button = new C_RJButton(caption, this);
    button->setFixedSize(width, kButtonHeight);
    // A click leaves a checkable button checked, and on_buttonClick finds the chosen index by that
    // mark.
    button->setCheckable(true);
    m_buttons.append(button);
    m_buttonRow->addWidget(button);
    connect(button, &QPushButton::clicked, this, &C_RJMessageBox::on_buttonClick);
}

void C_RJMessageBox::SetText(const QString& text, int picture)
{
    m_text->setText(text);
    // The widest line decides: a text with line breaks wraps only when one
    // of its lines is too wide.
    const QFontMetrics metrics(m_text->font());
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    // With a wrap width of 300, lines of 120 and 299 pixels stay as they are, while one of 300
    // turns wrapping on.
    m_text->setWordWrap(widest >= m_wrapWidth);
    m_text->adjustSize();
    // Must follow adjustSize, whose height reflects the wrapping just chosen.
    m_grid->setRowMinimumHeight(1, m_text->height());

    m_pictureNumber = picture;
    if (IsStandardPicture(picture)) {
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        m_picture->setPixmap(style()->standardIcon(StandardPicture(picture), nullptr, this).pixmap(size, size));
    } else {
        m_picture->clear();
    }
}

int C_RJMessageBox::exec()
{
    if (m_running) {
        LogText(2, QStringLiteral("C_RJMessageBox::exec() > refused: the box is already open"));
        return CLOSED;
    }
    if (!m_scripted.isEmpty()) {
        // The captions are copied before DropButtons empties the list. Dropping the buttons
        // matches a real run, so the next fill starts with none.
        S_Run run{m_countdownOn, m_countdownPrefix, m_countdownSeconds, {}, m_text->text(), m_pictureNumber};
        for (const C_RJButton* button : m_buttons)
            run.buttons << button->text();
        m_scriptedRuns << run;
        DropButtons();
        return m_scripted.takeFirst();
    }
    m_running = true;
    // Fits the box to its new contents before it is shown, because showEvent centres it by its
    // current size.
    adjustSize();
    const int result = QDialog::exec();
    m_running = false;
    return result;
}

void C_RJMessageBox::Dismiss()
{
    // Without this test a call between runs would drop buttons already added for the next one.
    if (m_running)
        Close(CLOSED);
}

void C_RJMessageBox::SetCountdownStepForTests(int ms)
{
    m_tickTimer->setInterval(ms);
}

void C_RJMessageBox::on_Tick()
{
    --m_countdownCounter;
    if (m_countdownCounter < 1) {
        Close(COUNTDOWN_ENDED);
        return;
    }
    m_countdownLabel->setText(m_countdownPrefix + QStringLiteral(" %1 s").arg(m_countdownCounter));
}

void C_RJMessageBox::on_buttonClick()
{
    int chosen = CLOSED;
    // The first checked button gives the index, counted in the order of the AddButton calls; if
    // none is checked, the result stays CLOSED.
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons.at(i)->isChecked()) {
            chosen = i;
            break;
        }
    }
    Close(chosen);
}

void C_RJMessageBox::Close(int result)
{
    DropButtons();
    done(result);
}

// A button may be the one whose click is being handled: it goes once that is over.
void C_RJMessageBox::DropButtons()
{
    for (C_RJButton* button : m_buttons) {
        m_buttonRow->removeWidget(button);
        // Deletion waits for the event loop, so the button is hidden now to vanish at once.
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
}

void C_RJMessageBox::Centre()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize area = screen->availableGeometry().size();
    move((area.width() - width()) / 2, (area.height() - height()) / 2);
}

void C_RJMessageBox::showEvent(QShowEvent* event)
{
    Centre();
    QDialog::showEvent(event);
    if (m_countdownOn) {
        // At least one second shown: a box closed before its modal loop
        // starts would leave the loop running.
        m_countdownCounter = qMax(m_countdownSeconds, 1) + 1;
        // The direct call shows the first number without waiting a step. For 5 seconds the counter
        // starts at 6, this call shows 5, and the fifth timer tick brings it to 0 and closes the
        // box.
        on_Tick();
        m_tickTimer->start();
    }
}

void C_RJMessageBox::hideEvent(QHideEvent* event)
{
    // done() hides the dialog, so stopping the timer here covers each way a run ends.
    m_tickTimer->stop();
    Centre();
    QDialog::hideEvent(event);
}

void C_RJMessageBox::resizeEvent(QResizeEvent* event)
{
    m_background->setGeometry(rect());
    QDialog::resizeEvent(event);
}

void C_RJMessageBox::mousePressEvent(QMouseEvent* event)
{
    // Each press that reaches the box decides anew. With a band of 30, heights from 0 up to but
    // not including 30 start a drag; a movable value of 0 turns dragging off.
    m_dragging = m_movable && event->position().y() < m_dragBand;
    if (m_dragging)
        m_dragOffset = event->position().toPoint();
    QDialog::mousePressEvent(event);
}

void C_RJMessageBox::mouseMoveEvent(QMouseEvent* event)
{
    // Keeps the grabbed point under the cursor: grabbed at (40, 10) with the cursor at (500, 300)
    // on the screen, the box moves to (460, 290).
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

// Esc and the window's close request leave the box open: only a button or
// the countdown closes it.
void C_RJMessageBox::reject() {}
