#pragma once

#include "gui/ProgressInfo.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class C_Panel_Footer;
class QLabel;
struct C_RJDisplayLabels;

// What the footer shows of the status and the progress. Status and progress
// records change a record of the footer at once; the record reaches the
// widgets (shortening, texts, bars, the tray's tooltip) at most once per
// interval, so a core that reports thousands of times a second costs one
// repaint per interval. Everything else that touches the footer flushes
// first, so the widgets pass through the states one write per call would give.
class C_RJFooterDisplay : public QObject {
public:
    static constexpr int kDefaultIntervalMs = 50;
    // Current-file texts are shortened until narrower than this.
    static constexpr int kCurrentFileLimit = 376;

    C_RJFooterDisplay(C_Panel_Footer* footer, const C_RJDisplayLabels& labels);

    // Status line 1 as given, line 2 shortened to its label's width; the
    // footer's last-update time restarts and its auto-clear takes the flag.
    void SetStatus(const QString& first, const QString& second, bool autoClear);
    void ShowProgress(const C_RJProgressInfo& info);
    // Shows or hides (then empties) the progress display, after a flush.
    void ShowFooterProgress(bool on);
    // Writes the pending record to the widgets now.
    void Flush();

    // 0 writes every record at once.
    void SetInterval(int ms) { m_interval = ms; }
    int FlushCount() const { return m_flushes; }

private:
    // The footer as the records left it; sizes and numbers stay raw until a
    // flush turns them into texts.
    struct S_Record {
        bool statusSet = false;
        QString status1;
        QString status2;
        bool detailMoved = false;
        QString detail;
        QString detailAnchor; // the current file the detail was placed after
        bool fileSet = false;
        QString file;
        bool countsSet = false;
        quint32 itemNumber = 0;
        quint32 itemCount = 0;
        bool volumeValueSet = false;
        int volumeValue = 0;
        bool volumeTextSet = false;
        quint64 volumeDone = 0;
        quint64 volumeTotal = 0;
        bool percentSet = false;
        quint16 percent = 0;
    };

    void Changed();
    // The volume bar's value (computed only when there is a total to divide
    // by) and the volume text of done / total.
    void SetVolume(quint64 total, quint64 done, const std::function<double()>& percent);
    // The shortened text for the current-file label (one cached result).
    QString ShortFile(const QString& text);
    void ApplyFile(const QString& raw);

    C_Panel_Footer* m_footer;
    const C_RJDisplayLabels& m_labels;
    S_Record m_record;
    // The footer keeps the sizes of the last record with counts for the
    // percent-only records; zero until then.
    quint64 m_itemSize = 0;
    quint64 m_sizeDone = 0;
    quint64 m_sizeTotal = 0;
    QTimer m_timer;
    int m_interval = kDefaultIntervalMs;
    int m_flushes = 0;
    bool m_pending = false;
    QString m_appliedFile; // the current file's text before shortening
    QString m_shortRaw;
    QString m_short;
    QString m_status2Raw;
    QString m_status2Short;
    int m_status2Width = -1;
};
