/*
 * Animates a fixed pool of notice boxes with timers and elapsed time. The setters fill one shared
 * settings record until CreatePool freezes it and builds the boxes; Show then hands a text to the
 * first hidden box. From there each box runs by itself: Start sets its first size, Step grows it
 * on the step timer, the display timer ends in on_Tick, and Step shrinks it until it is hidden and
 * free again.
 */
#include "gui/RaiseBox.h"

#include "gui/kit/Panel.h"
#include "platform/Clock.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace {

struct S_Settings {
    QSize size{150, 75};
    int verticalSpeed = 75;     // pixels per second
    int horizontalSpeed = 0;
    int durationMs = 2000;
    int count = 4;
    QPixmap background;
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    // Becomes null if the widget is deleted before the pool is made; the boxes then have no
    // parent.
    QPointer<QWidget> owner;
};

constexpr char kTextColour[] = "#FFFFFF";
constexpr int kTextLeft = 15;
constexpr int kTextTop = 25;
constexpr int kTextBottomMargin = 15;
// The size a box starts rising from.
constexpr double kStartWidth = 34;
constexpr double kStartHeight = 17;

// A local static is built at the first call, not at program load, because its QPixmap needs the
// QGuiApplication to exist.
S_Settings& Settings()
{
    static S_Settings settings;
    return settings;
}

bool g_frozen = false;
// The owner widget deletes its boxes, so the entries are guarded pointers that turn null. They
// stay in the list, which keeps each box's index, and so its height on the screen, unchanged.
QList<QPointer<C_RJRaiseBox>> g_pool;

QPixmap WhitePixel()
{
    QPixmap pixel(1, 1);
    pixel.fill(Qt::white);
    return pixel;
}

} // namespace

void C_RJRaiseBox::SetSize(int width, int height)
{
    if (!g_frozen)
        Settings().size = QSize(width, height);
}

void C_RJRaiseBox::SetSpeeds(int vertical, int horizontal)
{
    if (g_frozen)
        return;
    Settings().verticalSpeed = vertical;
    Settings().horizontalSpeed = horizontal;
}

void C_RJRaiseBox::SetDuration(int ms)
{
    if (!g_frozen)
        Settings().durationMs = ms;
}

void C_RJRaiseBox::SetCount(int count)
{
    if (!g_frozen)
        Settings().count = count;
}

void C_RJRaiseBox::SetBackground(const QPixmap& picture, int left, int right, int top, int bottom)
{
    if (g_frozen)
        return;
    S_Settings& s = Settings();
    s.background = picture;
    s.left = left;
    s.right = right;
    s.top = top;
    s.bottom = bottom;
}

void C_RJRaiseBox::SetOwner(QWidget* owner)
{
    if (!g_frozen)
        Settings().owner = owner;
}

void C_RJRaiseBox::CreatePool()
{
    if (g_frozen)
        return;
    // Set before the boxes are built and never cleared, so the pool is made once; a count of 0
    // leaves it empty for good.
    g_frozen = true;
    for (int i = 0; i < Settings().count; ++i)
        g_pool.append(new C_RJRaiseBox(Settings().owner));
}

QList<C_RJRaiseBox*> C_RJRaiseBox::Pool()
{
    QList<C_RJRaiseBox*> boxes;
    for (const QPointer<C_RJRaiseBox>& box : g_pool)
        boxes << box.data();
    return boxes;
}

void C_RJRaiseBox::Show(const QString& text)
{
    for (int i = 0; i < g_pool.size(); ++i) {
        C_RJRaiseBox* box = g_pool.at(i);
        // A sinking box is still busy: it becomes free only when Step has set it to HIDDEN.
        if (box && box->m_state == HIDDEN) {
            box->Start(text, i);
            return;
        }
    }
}

C_RJRaiseBox::C_RJRaiseBox(QWidget* owner)
    : QDialog(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_background(new C_RJPanel),
      m_label(new QLabel(this)),
      m_displayTimer(new QTimer(this)),
      m_stepTimer(new QTimer(this))
{
    setModal(false);
    setAttribute(Qt::WA_NoSystemBackground);
    const S_Settings& s = Settings();
    m_background->setParent(this);
    // Setting the parent after the label was created puts the panel on top of it; without this
    // call it would cover the text.
    m_background->lower();
    m_background->SetBackground(s.background.isNull() ? WhitePixel() : s.background, s.left, s.right, s.top,
                                s.bottom);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::RichText);
    m_label->move(kTextLeft, kTextTop);
    m_displayTimer->setSingleShot(true);
    connect(m_displayTimer, &QTimer::timeout, this, &C_RJRaiseBox::on_Tick);
    m_stepTimer->setInterval(kStepMs);
    connect(m_stepTimer, &QTimer::timeout, this, &C_RJRaiseBox::Step);
}

void C_RJRaiseBox::Start(const QString& text, int index)
{
    const S_Settings& s = Settings();
    const int fullWidth = s.size.width();
    const int fullHeight = s.size.height();
    // Each index is one full box height further up: with the height 75, index 2 stands 150 pixels
    // above the lowest place.
    m_offset = double(index) * fullHeight;
    m_background->setGeometry(0, 0, fullWidth, fullHeight);
    // The notice may come from the service: it is escaped, never markup.
    m_label->setText(QStringLiteral("<font color=\"%1\"><b>%2</b></font>")
                         .arg(QLatin1String(kTextColour), text.toHtmlEscaped()));
    m_label->resize(fullWidth - 2 * kTextLeft, fullHeight - kTextTop - kTextBottomMargin);

    m_state = RISING;
    // A direction with speed 0 starts at its full size, since Step could never grow it. With the
    // default speeds the box starts 150 wide and 17 high and only rises.
    m_width = s.horizontalSpeed > 0 ? kStartWidth : fullWidth;
    m_height = s.verticalSpeed > 0 ? kStartHeight : fullHeight;
    m_clock = plat::MonotonicMs();
    move(0, 0);
    resize(int(m_width), int(m_height));
    show();
    Place();
    m_stepTimer->start();
}

// Bottom right of the available area, the offset above the lowest place.
void C_RJRaiseBox::Place()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->availableGeometry().size() : QSize();
    // For an area of 1920 by 1040, a full 150 by 75 box at offset 75 goes to (1770, 890). Growth
    // moves the top left corner, so the bottom right corner stays put.
    move(area.width() - int(m_width), area.height() - int(m_offset) - int(m_height));
}

void C_RJRaiseBox::Step()
{
    const S_Settings& s = Settings();
    const qint64 now = plat::MonotonicMs();
    const double elapsed = double(now - m_clock);
    const double horizontal = elapsed * s.horizontalSpeed / 1000;
    // Sizes are kept as doubles because a step is often little more than a pixel: 15 ms at 75
    // pixels per second give 1.125. Cutting that to an int at each step would slow the movement.
    const double vertical = elapsed * s.verticalSpeed / 1000;
    if (m_state == RISING) {
        m_width = qMin(m_width + horizontal, double(s.size.width()));
        m_height = qMin(m_height + vertical, double(s.size.height()));
        if (m_width >= s.size.width() && m_height >= s.size.height()) {
            m_state = SHOWN;
            m_stepTimer->stop();
            m_displayTimer->start(s.durationMs);
        }
    } else if (m_state == SINKING) {
        m_width -= horizontal;
        // The box first slides down to the lowest place at full height, and only then shrinks. At
        // the default speed, one at offset 75 takes about a second for each part.
        if (m_offset > 0)
            m_offset -= vertical;
        else
            m_height -= vertical;
        // A direction with speed 0 never shrinks, so it counts as finished; otherwise the box
        // would never be hidden.
        if ((m_width <= 0 || s.horizontalSpeed <= 0) && (m_height <= 0 || s.verticalSpeed <= 0)) {
            m_state = HIDDEN;
            m_stepTimer->stop();
            hide();
            return;
        }
        m_width = qMax(m_width, 0.0);
        m_height = qMax(m_height, 0.0);
    } else {
        return;
    }
    resize(int(m_width), int(m_height));
    Place();
    // Takes the time read at the start of the step, so that the time spent resizing and moving
    // counts in the next one.
    m_clock = now;
}

void C_RJRaiseBox::on_Tick()
{
    m_state = SINKING;
    m_displayTimer->stop();
    // Without this reset the first sinking step would count the whole display time: 2000 ms at 75
    // pixels per second is 150 pixels, enough to make a lowest box vanish at once.
    m_clock = plat::MonotonicMs();
    m_stepTimer->start();
}
