#pragma once

#include <QDialog>
#include <QString>

class I_RJReportManager;
class QLabel;
class QPushButton;
class QThread;

// The maintenance dialog of the report shortcut: sends the program's report
// (the log folder's files) to the service, or crashes the program on purpose
// to check the crash report. It deletes itself when closed and after sending.
class C_RJReportDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 410;
    static constexpr int kHeight = 200;

    C_RJReportDialog(const QString& text, const QString& sendCaption, const QString& crashCaption,
                     const QString& sendDescription, const QString& crashDescription, const QString& folder,
                     QWidget* parent = nullptr);
    // Waits for a report still being sent.
    ~C_RJReportDialog() override;

    // Where the report goes; shows the dialog.
    void SetUrl(const QString& url);

    QPushButton* SendButton() const { return m_send; }
    QPushButton* CrashButton() const { return m_crash; }
    QLabel* TextLabel() const { return m_text; }
    QLabel* SendDescription() const { return m_sendDescription; }
    QLabel* CrashDescription() const { return m_crashDescription; }

public slots:
    void crashClick();
    // Without a logger or an address nothing happens. Otherwise the report
    // is sent on a thread of its own while the dialog waits, disabled; the
    // GUI goes on meanwhile.
    void sendClick();

private:
    I_RJReportManager* m_logger;
    QString m_folder;
    QString m_url;
    QLabel* m_text;
    QLabel* m_crashDescription;
    QLabel* m_sendDescription;
    QPushButton* m_crash;
    QPushButton* m_send;
    QThread* m_sender = nullptr;
};
