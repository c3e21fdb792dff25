/*
 * Shows the program's state in the notification area and passes the menu's choices on to the main
 * window. SetState is the centre: it picks the state's animation, then sets the tooltip and the
 * menu entries. ShowAnimation copies the frames of the range into m_running, and the timer's slot
 * steps through them in a loop. SetAnimation and AddAnimation have to come before SetState for a
 * state to get its own picture, as nothing is redrawn when they are called later.
 */
#include "gui/Systray.h"

#include "base/IAppCenter.h"
#include "base/Log.h"
#include "data/FilterLine.h"
#include "gui/BackGUI.h"
#include "gui/Behavior.h"
#include "gui/BehaviorHome.h"
#include "gui/Translator.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

namespace {

constexpr int kBlankSize = 16;
// A selection file shorter than this holds no entry.
constexpr qint64 kLeastSelectionBytes = 5;

// The main window in front, as it was left.
void BringWindowBack(C_RJBackGUI* gui)
{
    gui->show();
    // Both bits are cleared, so a maximized window also comes back at its normal size; the other
    // state bits are kept.
    gui->setWindowState(gui->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    gui->raise();
    gui->activateWindow();
}

} // namespace

C_RJSystray::C_RJSystray(QWidget* parent)
    : m_menu(new QMenu(parent)),
      m_show(new QAction(RJT::tr("Afficher"), m_menu)),
      m_start(new QAction(RJT::tr("Lancer une sauvegarde"), m_menu)),
      m_cancel(new QAction(RJT::tr("Annuler la sauvegarde"), m_menu)),
      m_quit(new QAction(RJT::tr("Quitter"), m_menu)),
      m_blank(kBlankSize, kBlankSize)
{
    connect(&m_timer, &QTimer::timeout, this, &C_RJSystray::animating);
    m_menu->addActions({m_show, m_start, m_cancel, m_quit});
    m_blank.fill(Qt::white);
    SetPopup(m_menu);
    connect(m_menu, &QMenu::triggered, this, &C_RJSystray::ContextActionClicked);
    // The slot takes no arguments: the position and button of the click are dropped, and left and
    // middle clicks act alike.
    connect(this, &TrayIcon::clicked, this, &C_RJSystray::SystrayClicked);
    show();
}

C_RJSystray::~C_RJSystray()
{
    // The actions are children of the menu and go with it. Deleting the menu also takes it off its
    // parent's list of children; a parent widget must therefore outlive this object, or it would
    // have deleted the menu already.
    delete m_menu;
}

bool C_RJSystray::SetAnimation(const QPixmap& strip, int frameWidth)
{
    if (frameWidth <= 0 || strip.width() < frameWidth)
        return false;
    m_frames.clear();
    // A strip 100 pixels wide with frames of 16 gives 6 frames and drops the last 4 columns. A
    // range already playing keeps its own copies in m_running until the next ShowAnimation.
    for (int i = 0; i < strip.width() / frameWidth; ++i)
        m_frames.append(strip.copy(i * frameWidth, 0, frameWidth, strip.height()));
    m_stripLoaded = true;
    return true;
}

bool C_RJSystray::AddAnimation(int index, int first, int last, float seconds)
{
    // Inserts and does not replace: an index already taken moves the later animations up by one,
    // and one past the end is appended (index 9 in a list of 2 lands at 2). SetState looks
    // animations up by position, so add them in the order of the states.
    m_animations.insert(qBound(qsizetype(0), qsizetype(index), m_animations.size()), S_Animation{first, last, seconds});
    return true;
}

void C_RJSystray::SetState(int state)
{
    if (state < 0 || state >= kStateCount) {
        LogText(1, QStringLiteral("-Error-C_RJSystray::SetState() > unknown state %1").arg(state));
        return;
    }
    if (!m_stripLoaded) {
        setIcon(m_blank);
    } else if (state < m_animations.size()) {
        // Stopped here because ShowAnimation returns without touching the timer when the range has
        // one frame or none.
        m_timer.stop();
        m_state = state;
        ShowAnimation(m_animations.at(state));
    }

    // Offline, a backup asked makes the core try the service at once.
    m_start->setEnabled(state == 0 || state == STATE_OFFLINE);
    // 5 is STATE_READING_JOURNAL; any other valid state allows quitting again.
    m_quit->setEnabled(state != 5);
    switch (state) {
    case 0:
        setToolTip(QString());
        m_cancel->setVisible(false);
        m_start->setVisible(true);
        // The nested call replaces what was just set: it disables the start entry and puts up the
        // tooltip of state 3. It cannot recurse further, since state 3 does not look at the
        // selection.
        if (IsSelectionEmpty())
            SetState(3);
        break;
    case 1:
        setToolTip(QString());
        break;
    case 2:
        setToolTip(RJT::tr("L'application est hors ligne !"));
        break;
    case 3:
        setToolTip(RJT::tr("Votre selection de donnees est vide !"));
        break;
    case 4:
        // Of all the states only 0 and 4 swap the start and cancel entries; the others leave the
        // pair as the last of these two set it.
        setToolTip(QString());
        m_cancel->setVisible(true);
        m_start->setVisible(false);
        break;
    // State 5 keeps the tooltip of the state before it.
    default:
        break;
    }
}

// Frames the strip lacks are left out: a range with one frame left shows it
// still, one with none the blank picture.
void C_RJSystray::ShowAnimation(const S_Animation& animation)
{
    m_running.clear();
    for (int i = animation.first; i <= animation.last; ++i) {
        // With 6 frames loaded, a range from 4 to 8 plays frames 4 and 5.
        if (i >= 0 && i < m_frames.size())
            m_running.append(m_frames.at(i));
    }
    if (m_running.size() <= 1) {
        setIcon(m_running.isEmpty() ? m_blank : m_running.first());
        m_running.clear();
        return;
    }
    // The icon keeps its picture until the first tick.
    m_timer.setInterval(int(animation.seconds * 1000));
    m_frameCounter = 0;
    m_timer.start();
}

// Nothing selected: no selection file or one without an entry, and no file
// type included by the filter.
bool C_RJSystray::IsSelectionEmpty() const
{
    const QString folder = GetAppCenter()->GetUserDataPath();
    // The name is appended as it is, so the folder has to end with a separator.
    const QFileInfo selection(folder + QStringLiteral("dossiers.txt"));
    // A file of 4 bytes counts as no selection, and the filter then decides.
    if (selection.exists() && selection.size() >= kLeastSelectionBytes)
        return false;
    return IsFilterSelectionEmpty(folder + QStringLiteral("filtre.txt"));
}

void C_RJSystray::animating()
{
    if (m_running.isEmpty())
        return;
    // The counter may equal the size between two ticks and wraps here: three frames play as 0, 1,
    // 2, 0.
    if (m_frameCounter >= m_running.size())
        m_frameCounter = 0;
    setIcon(m_running.at(m_frameCounter));
    ++m_frameCounter;
}

void C_RJSystray::SystrayClicked()
{
    LogText(2, QStringLiteral("C_RJSystray::SystrayClicked()"));
    if (C_RJBackGUI* gui = GetBackGUI())
        BringWindowBack(gui);
}

void C_RJSystray::ContextActionClicked(QAction* action)
{
    LogText(2, QStringLiteral("C_RJSystray::ContextActionClicked()"));
    C_RJBackGUI* gui = GetBackGUI();
    if (!gui)
        return;
    if (action == m_show) {
        BringWindowBack(gui);
        // The available area's size only: its origin is not added.
        const QScreen* screen = QGuiApplication::primaryScreen();
        // An area of 1920 x 1040 and a window of 800 x 600 give the position (560, 220). Without a
        // screen the differences are zero and the window goes to (0, 0).
        const QSize area = screen ? screen->availableGeometry().size() : gui->size();
        gui->move((area.width() - gui->width()) / 2, (area.height() - gui->height()) / 2);
    } else if (action == m_quit) {
        gui->Quit();
    } else if (action == m_start || action == m_cancel) {
        const C_RJBehavior* behavior = gui->GetBehavior();
        auto* home = behavior ? dynamic_cast<C_RJBehavior_Home*>(behavior->GetController(CONTROLLER_HOME))
                              : nullptr;
        // No behavior, no home controller or one of another type: the choice is ignored.
        if (!home)
            return;
        if (action == m_start)
            home->ManualBackupClick();
        else
            home->ManualBackupCancelClick();
    }
}
