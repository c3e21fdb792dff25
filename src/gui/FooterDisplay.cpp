/*
 * Collects status and progress reports in one record and writes them to the footer's widgets and
 * the tray tooltip in batches. SetStatus and ShowProgress fill m_record, Changed flushes it at
 * once or starts a timer, and Flush applies the parts that were set. Within a batch a later report
 * overwrites the same part of an earlier one. The applied file text and the last sizes outlive a
 * flush, because later records build on them.
 */
#include "gui/FooterDisplay.h"

#include "base/DisplayLabels.h"
#include "base/Utils.h"
#include "gui/kit/AnimatedLabel.h"
#include "gui/BackGUI.h"
#include "gui/PanelFooter.h"
#include "gui/Systray.h"
#include "gui/kit/TextShortening.h"
#include "gui/Translator.h"

#include <QFontMetrics>
#include <QProgressBar>

#include <algorithm>
#include <limits>

namespace {

// FormatByteSize is signed: a larger value is a "not given" one.
bool Showable(quint64 size)
{
    return size <= quint64(std::numeric_limits<qint64>::max());
}

// QProgressBar takes int, so a count of 3000000000 stops at 2147483647 instead of turning
// negative.
int ClampToInt(quint32 value)
{
    return int(std::min<quint32>(value, quint32(std::numeric_limits<int>::max())));
}

void SetText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

// The labels are kept by reference, so they must outlive this object.
C_RJFooterDisplay::C_RJFooterDisplay(C_Panel_Footer* footer, const C_RJDisplayLabels& labels)
    : m_footer(footer), m_labels(labels)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &C_RJFooterDisplay::Flush);
}

void C_RJFooterDisplay::SetStatus(const QString& first, const QString& second, bool autoClear)
{
    m_record.statusSet = true;
    m_record.status1 = first;
    m_record.status2 = second;
    // The update time and the auto-clear change at once, while the texts wait for the flush.
    m_footer->RestartLastUpdate();
    m_footer->SetAutoClear(autoClear);
    Changed();
}

void C_RJFooterDisplay::ShowProgress(const C_RJProgressInfo& info)
{
    bool shown = false;
    if (!info.text2.isEmpty()) {
        m_record.detailMoved = true;
        m_record.detail = info.text2;
        // Taken before this record's own text replaces the file below: with a.txt current, a
        // record bringing both b.txt and a detail places the detail after a.txt.
        m_record.detailAnchor = m_record.fileSet ? m_record.file : m_appliedFile;
        shown = true;
    }
    if (!info.text.isEmpty()) {
        m_record.fileSet = true;
        m_record.file = info.text;
        shown = true;
    }
    if (info.itemNumber != C_RJProgressInfo::kNoNumber) {
        m_record.countsSet = true;
        m_record.itemNumber = info.itemNumber;
        m_record.itemCount = info.itemCount;
        SetVolume(info.sizeTotal, info.sizeDone,
                  [&info] { return double(info.sizeDone) / double(info.sizeTotal) * 100.0; });
        // Set before the percent branch, so a record with both counts and a percent uses its own
        // sizes.
        m_itemSize = info.itemSize;
        m_sizeDone = info.sizeDone;
        m_sizeTotal = info.sizeTotal;
        shown = true;
    }
    if (info.percent != C_RJProgressInfo::kNoPercent) {
        m_record.percentSet = true;
        m_record.percent = info.percent;
        const bool keptGiven = Showable(m_itemSize) && Showable(m_sizeDone);
        // Adds the finished share of the current item. With 1000 of 4000 done, an item of 200 and
        // 50 percent, the text gets 1100 and the bar (200 * 50 + 1000 * 100) / 4000 = 27.5, stored
        // as 27.
        if (keptGiven)
            SetVolume(m_sizeTotal, m_sizeDone + m_itemSize * info.percent / 100, [this, &info] {
                return (double(m_itemSize) * info.percent + double(m_sizeDone) * 100.0) / double(m_sizeTotal);
            });
    } else if (!shown) {
        // A record that brings nothing ends the progress display. The caption stands for the whole
        // group; isHidden, unlike isVisible, does not depend on the window being shown.
        if (!m_footer->FileCountCaption()->isHidden())
            ShowFooterProgress(false);
        return;
    }
    Changed();
}

// The bar keeps its value when the total is 0 or not given: there is nothing
// to divide by. The text needs both sizes.
void C_RJFooterDisplay::SetVolume(quint64 total, quint64 done, const std::function<double()>& percent)
{
    if (total != 0 && Showable(total) && Showable(done)) {
        m_record.volumeValueSet = true;
        m_record.volumeValue = int(std::clamp(percent(), 0.0, 100.0));
    }
    if (Showable(total) && Showable(done)) {
        m_record.volumeTextSet = true;
        m_record.volumeDone = done;
        m_record.volumeTotal = total;
    }
}

void C_RJFooterDisplay::Changed()
{
    m_pending = true;
    // A running timer is not restarted: with records every 10 ms and an interval of 50 ms,
    // restarting would put the flush off for as long as they keep coming.
    if (m_interval <= 0)
        Flush();
    else if (!m_timer.isActive())
        m_timer.start(m_interval);
}

void C_RJFooterDisplay::ShowFooterProgress(bool on)
{
    // Pending texts go out first; flushed later, they would refill the labels emptied below.
    Flush();
    C_Panel_Footer* f = m_footer;
    for (QWidget* widget :
         {static_cast<QWidget*>(f->FileCountBar()), static_cast<QWidget*>(f->DetailLabel()),
          static_cast<QWidget*>(f->CurrentFileLabel()), static_cast<QWidget*>(f->FileCountBarText()),
          static_cast<QWidget*>(f->FileCountCaption()), static_cast<QWidget*>(f->PercentLabel()),
          static_cast<QWidget*>(f->RunningCaption()), static_cast<QWidget*>(f->VolumeBar()),
          static_cast<QWidget*>(f->VolumeCaption())})
        widget->setVisible(on);
    if (on)
        return;
    f->FileCountBar()->setValue(0);
    f->VolumeBar()->setValue(0);
    for (QLabel* label : {static_cast<QLabel*>(f->DetailLabel()), static_cast<QLabel*>(f->CurrentFileLabel()),
                          static_cast<QLabel*>(f->FileCountBarText()), static_cast<QLabel*>(f->PercentLabel()),
                          static_cast<QLabel*>(f->VolumeBarText())})
        label->clear();
    // Matches the emptied label, so a later detail is not anchored to a file no longer shown.
    m_appliedFile.clear();
}

QString C_RJFooterDisplay::ShortFile(const QString& text)
{
    if (text != m_shortRaw) {
        m_short = ShortenToWidth(QFontMetrics(m_footer->CurrentFileLabel()->font()), text, kCurrentFileLimit,
                                 false);
        m_shortRaw = text;
    }
    return m_short;
}

void C_RJFooterDisplay::ApplyFile(const QString& raw)
{
    QLabel* label = m_footer->CurrentFileLabel();
    SetText(label, ShortFile(raw));
    label->adjustSize();
    m_appliedFile = raw;
}

void C_RJFooterDisplay::Flush()
{
    m_timer.stop();
    if (!m_pending)
        return;
    m_pending = false;
    ++m_flushes;
    // Taken out whole before the widgets are written: the parts start unset again, and the next
    // flush writes just what came after this one.
    const S_Record record = std::exchange(m_record, S_Record{});
    C_Panel_Footer* f = m_footer;

    if (record.statusSet) {
        SetText(f->StatusLine1(), record.status1);
        f->StatusLine1()->adjustSize();
        QLabel* line2 = f->StatusLine2();
        // The shortened text depends on the label's width too, so a resize invalidates it; the
        // initial -1 matches no real width.
        if (record.status2 != m_status2Raw || line2->width() != m_status2Width) {
            m_status2Width = line2->width();
            m_status2Short = ShortenToWidth(QFontMetrics(line2->font()), record.status2, m_status2Width, true);
            m_status2Raw = record.status2;
        }
        SetText(line2, m_status2Short);
    }
    if (record.detailMoved) {
        // The detail goes right of the current file as it stood when the
        // detail came.
        if (record.detailAnchor != m_appliedFile)
            ApplyFile(record.detailAnchor);
        QLabel* detail = f->DetailLabel();
        QLabel* file = f->CurrentFileLabel();
        SetText(detail, record.detail);
        detail->adjustSize();
        detail->move(file->x() + file->width() + 6, file->y());
    }
    // Comes after the detail, whose place was measured against the earlier file.
    if (record.fileSet)
        ApplyFile(record.file);
    if (record.countsSet) {
        // The maximum goes first, because QProgressBar ignores a value outside its range: going
        // from 5 / 10 to 15 / 20, the 15 would be dropped.
        f->FileCountBar()->setMaximum(ClampToInt(record.itemCount));
        f->FileCountBar()->setValue(ClampToInt(record.itemNumber));
        const QString counts = QString::number(record.itemNumber) + QStringLiteral(" / ")
                               + QString::number(record.itemCount);
        SetText(f->FileCountBarText(), counts);
        if (C_RJSystray* tray = GetBackGUI() ? GetBackGUI()->GetTray() : nullptr)
            tray->setToolTip(RJT::tr("Fichier") + QLatin1Char(' ') + counts);
    }
    if (record.volumeValueSet)
        f->VolumeBar()->setValue(record.volumeValue);
    if (record.volumeTextSet)
        SetText(f->VolumeBarText(),
                FormatByteSizePair(qint64(record.volumeDone), qint64(record.volumeTotal), m_labels));
    if (record.percentSet)
        SetText(f->PercentLabel(), QString::number(record.percent) + QLatin1Char('%'));
}
