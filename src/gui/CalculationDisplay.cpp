/*
 * Draws the core's streamed size totals and decides which final result goes into the GUI store.
 * Started records whose selection is counted, and Show then draws, delays or drops each total.
 * SelectionSaved and SelectionDiscarded can change that owner while the calculation still runs, so
 * m_of is read again at the end: Finish either stores the figure or holds it in m_unsaved.
 */
#include "gui/CalculationDisplay.h"

#include "base/Utils.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/Behavior.h"
#include "gui/Translator.h"
#include "gui/kit/Button.h"
#include "gui/kit/Label.h"
#include "gui/pages/PanSave.h"
#include "gui/pages/PanSaveMenu.h"
#include "platform/Clock.h"

C_RJCalculationDisplay::C_RJCalculationDisplay(C_RJBackGUI* gui, C_RJBehavior* behavior)
    : m_gui(gui), m_behavior(behavior)
{
    m_pending.setSingleShot(true);
    // The totals are read when the timer fires, so the latest ones received during the wait are
    // drawn.
    QObject::connect(&m_pending, &QTimer::timeout, [this] { ShowNow(m_pendingTotals); });
}

void C_RJCalculationDisplay::Started(bool ofSavedSelection)
{
    m_of = ofSavedSelection ? E_Of::Saved : E_Of::Unsaved;
    m_running = true;
    m_unsaved.reset();
}

// Each command restarts the dots' half second, so they advance only in the
// pauses of the stream.
void C_RJCalculationDisplay::Show(qint64 size, quint32 files, quint32 mails, bool final)
{
    if (final)
        m_running = false;
    // Totals can still arrive after the stop. They are swallowed up to the final one, which ends
    // the Dropped state.
    if (m_of == E_Of::Dropped) {
        if (final)
            m_of = E_Of::Saved;
        return;
    }
    const S_Totals totals{size, files, mails};
    if (QTimer* tick = m_behavior->TickTimer())
        tick->start();
    if (final) {
        // A delayed running total must not be drawn over the final one.
        m_pending.stop();
        ShowNow(totals);
        Finish(totals);
        return;
    }
    m_pendingTotals = totals;
    if (m_pending.isActive())
        return;
    // With the last draw 20 ms ago and an interval of 50 ms, the timer waits 30 ms.
    const qint64 since = plat::MonotonicMs() - m_lastShownMs;
    if (!m_shownOnce || since >= RUNNING_INTERVAL_MS)
        ShowNow(totals);
    else
        m_pending.start(int(RUNNING_INTERVAL_MS - since));
}

void C_RJCalculationDisplay::ShowNow(const S_Totals& totals)
{
    m_gui->GetLook()->ShowCalculation(totals.size, totals.files, totals.mails);
    m_lastShownMs = plat::MonotonicMs();
    m_shownOnce = true;
}

void C_RJCalculationDisplay::Finish(const S_Totals& totals)
{
    StopDots();
    if (C_Panel_Content_PanSave* page = GetSavePage())
        page->MenuPan()->SelectionPan()->CalculateButton()->setText(RJT::tr("Calculer"));
    const S_Figure figure{totals, CurrentDateTimeText()};
    if (m_of == E_Of::Saved)
        Keep(figure);
    else
        m_unsaved = figure;
}

void C_RJCalculationDisplay::StopDots()
{
    if (QTimer* tick = m_behavior->TickTimer())
        tick->stop();
    if (C_Panel_Content_PanSave* page = GetSavePage())
        page->MenuPan()->SelectionPan()->DotsLabel()->clear();
}

void C_RJCalculationDisplay::Keep(const S_Figure& figure)
{
    C_RJConfigFile& store = m_gui->GetGuiStore();
    store.Set(QStringLiteral("calculate_date"), figure.date);
    store.Set(QStringLiteral("calculate_nbf"), QString::number(figure.totals.files));
    store.Set(QStringLiteral("calculate_nbm"), QString::number(figure.totals.mails));
    store.Set(QStringLiteral("calculate_size"), QString::number(figure.totals.size));
    store.Save(true);
}

// A calculation of the changes that still runs now counts as the saved
// selection's.
void C_RJCalculationDisplay::SelectionSaved()
{
    if (m_of != E_Of::Unsaved)
        return;
    m_of = E_Of::Saved;
    // A result already in is stored now; one still to come is stored by Finish, which then finds
    // Saved.
    if (m_unsaved)
        Keep(*m_unsaved);
    m_unsaved.reset();
}

bool C_RJCalculationDisplay::SelectionDiscarded()
{
    if (m_of != E_Of::Unsaved)
        return false;
    m_unsaved.reset();
    // A delayed total of the dropped changes would otherwise replace the stored figure shown next.
    m_pending.stop();
    m_gui->GetLook()->ShowStoredCalculation();
    if (!m_running) {
        m_of = E_Of::Saved;
        return false;
    }
    m_of = E_Of::Dropped;
    StopDots();
    return true;
}
