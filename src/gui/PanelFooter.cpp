/*
 * Builds the footer's labels, bars and animation at fixed places and runs the timer that ages the
 * status lines. Each tick first calls the hook, then compares the time of the last update with the
 * limit and empties both lines when they are too old. Init starts the timer; whoever writes a
 * status line has to call RestartLastUpdate, or its age is counted from an earlier moment. Shut
 * stops the timer and drops the hook before it deletes the widgets.
 */
#include "gui/PanelFooter.h"

#include "base/Log.h"
#include "gui/kit/AnimatedLabel.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/kit/StyleCrypt.h"
#include "gui/Translator.h"
#include "platform/Clock.h"

#include <QProgressBar>
#include <QTimerEvent>

namespace {

C_RJLabel* NewLabel(QWidget* parent, int style, const QString& text = QString())
{
    return new C_RJLabel(text, GetBackGUI()->GetTextStyle(style), parent);
}

QProgressBar* NewBar(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setTextVisible(false);
    return bar;
}

} // namespace

bool C_Panel_Footer::Init()
{
    SetTitle(QString());
    m_status1 = NewLabel(this, 8);
    m_status2 = NewLabel(this, 0);
    // Status line 2 and the current file show paths from the disk.
    m_status2->setTextFormat(Qt::PlainText);
    m_volumeBar = NewBar(this);
    m_volumeBar->setMaximum(100);
    m_volumeCaption = NewLabel(this, 0, RJT::tr("Volume :"));
    // A child of the bar, not of the footer: its geometry is relative to the bar, and it is
    // deleted with it.
    m_volumeBarText = NewLabel(m_volumeBar, 0);
    m_fileCountBar = NewBar(this);
    m_fileCountCaption = NewLabel(this, 0, RJT::tr("Nombre de fichiers :"));
    m_currentFile = NewLabel(this, 0);
    m_currentFile->setTextFormat(Qt::PlainText);
    m_percent = NewLabel(this, 0);
    m_runningCaption = NewLabel(this, 0, RJT::tr("En cours : "));
    m_detail = NewLabel(this, 0);
    m_detail->setTextFormat(Qt::PlainText);
    m_version = NewLabel(this, 2, RJT::tr("Version") + QStringLiteral(" 2.0"));
    m_notice = NewLabel(this, 2, RJT::tr("Sauvegarde chiffree"));
    m_animation = new C_RJAnimatedLabel(this);
    m_badge = new C_RJLabel(this);
    LogText(2, QStringLiteral("C_Panel_Footer::Init() > Footer Create Widget OK."));

    bool badgeLoaded = false;
    m_badge->setGeometry(627, 5, 124, 25);
    m_badge->setPixmap(C_RJStyleCrypt::LoadFromCryptData(QStringLiteral("poweredBy.png"), &badgeLoaded));
    GetBackGUI()->GetLook()->SetSkinBackground(this, SKIN_PANEL_FOOTER);

    LogText(2, QStringLiteral("animLogo"));
    bool stripLoaded = false;
    const QPixmap strip = C_RJStyleCrypt::LoadFromCryptData(QStringLiteral("animlogo.png"), &stripLoaded);
    // The flag ends up true only if the picture loaded and was also cut into frames; the log line,
    // the animation's visibility and the result of Init all follow it.
    if (stripLoaded)
        stripLoaded = m_animation->LoadFrames(strip, 16);
    if (stripLoaded)
        LogText(2, QStringLiteral("ok"));
    else
        LogText(1, QStringLiteral("-Error-error"));

    m_fileCountBarText = NewLabel(m_fileCountBar, 0);
    resize(760, 58);
    m_version->hide();

    m_status1->setGeometry(275, 10, 440, 15);
    m_status2->setGeometry(275, 25, 335, 15);
    m_animation->setGeometry(735, 38, 16, 16);
    m_volumeCaption->setGeometry(10, 25, 110, 12);
    // The bar ends at x = 120 + 175 = 295, 20 pixels past the status lines' left edge at 275.
    m_volumeBar->setGeometry(120, 25, 175, 12);
    m_volumeBarText->setGeometry(0, 0, 175, 12);
    m_volumeBarText->setAlignment(Qt::AlignCenter);
    m_fileCountCaption->setGeometry(10, 5, 110, 12);
    m_fileCountBar->setGeometry(120, 5, 175, 12);
    m_fileCountBarText->setGeometry(0, 0, 175, 12);
    m_fileCountBarText->setAlignment(Qt::AlignCenter);
    m_runningCaption->setGeometry(10, 40, 80, 12);
    m_percent->setGeometry(92, 40, 32, 12);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_currentFile->setGeometry(128, 40, 85, 12);
    m_detail->setGeometry(165, 40, 185, 12);
    m_notice->setGeometry(615, 42, 120, 15);
    // The status lines start over the bars' right ends: their texts stay on top.
    m_status1->raise();
    m_status2->raise();

    m_animation->AddAnimation(0, 0, 0, 0);
    m_animation->AddAnimation(1, 0, 4, 0.1f);
    // Without frames there is nothing to play, so the label is hidden; the rest of the footer
    // works as usual.
    if (stripLoaded) {
        m_animation->Play(0);
        m_animation->show();
    } else {
        m_animation->hide();
    }
    SetTickInterval(kDefaultTickMs);
    return stripLoaded;
}

void C_Panel_Footer::SetTickInterval(int ms)
{
    // An id of 0 means no timer runs. Killing the old one first keeps a single tick timer, the one
    // whose id timerEvent compares.
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = startTimer(ms);
}

void C_Panel_Footer::RestartLastUpdate()
{
    m_lastUpdateMs = plat::MonotonicMs();
}

void C_Panel_Footer::timerEvent(QTimerEvent* event)
{
    // Timers other than the tick belong to the base class.
    if (event->timerId() != m_timerId)
        return C_RJPanel::timerEvent(event);
    // The hook comes before the age test, so a status it writes and reports through
    // RestartLastUpdate is not cleared in this same tick.
    if (m_beforeTick)
        m_beforeTick();
    // A negative time means no status was ever reported. For one reported at 5000, a tick at 14999
    // gives an age of 9999 and keeps the lines; a tick at 15000 gives 10000 and clears them.
    if (!m_autoClear || m_lastUpdateMs < 0 || plat::MonotonicMs() - m_lastUpdateMs <= kAutoClearAfterMs)
        return;
    m_status1->clear();
    m_status2->clear();
    // Restarting the age makes the next clearing wait a full period instead of repeating at every
    // tick.
    RestartLastUpdate();
}

void C_Panel_Footer::Translate()
{
    m_volumeCaption->setText(RJT::tr("Volume :"));
    m_fileCountCaption->setText(RJT::tr("Nombre de fichiers :"));
}

bool C_Panel_Footer::Shut()
{
    if (m_timerId)
        killTimer(m_timerId);
    // With the id back at 0, a later SetTickInterval does not kill a timer that is already gone.
    m_timerId = 0;
    m_beforeTick = nullptr;
    delete m_badge;
    delete m_animation;
    delete m_notice;
    delete m_version;
    delete m_detail;
    delete m_runningCaption;
    delete m_percent;
    delete m_currentFile;
    delete m_fileCountBar; // with its text
    delete m_fileCountCaption;
    delete m_volumeBar; // with its text
    delete m_volumeCaption;
    delete m_status2;
    delete m_status1;
    m_status1 = m_status2 = m_volumeCaption = m_volumeBarText = m_fileCountCaption = m_fileCountBarText = nullptr;
    m_currentFile = m_percent = m_runningCaption = m_detail = m_version = m_notice = m_badge = nullptr;
    m_animation = nullptr;
    m_volumeBar = m_fileCountBar = nullptr;
    return true;
}
