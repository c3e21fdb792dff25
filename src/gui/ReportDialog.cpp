/*
 * Offers two maintenance actions, a report sent on a worker thread and a deliberate crash. SetUrl
 * stores the address and shows the dialog without blocking; sendClick then starts the thread,
 * whose end deletes the dialog. The destructor joins the thread before its members go away.
 */
#include "gui/ReportDialog.h"

#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/Reporting.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include <csignal>

C_RJReportDialog::C_RJReportDialog(const QString& text, const QString& sendCaption, const QString& crashCaption,
                                   const QString& sendDescription, const QString& crashDescription,
                                   const QString& folder, QWidget* parent)
    : QDialog(parent),
      m_logger(GetAppCenter() ? GetAppCenter()->GetReportManager() : nullptr),
      m_folder(folder),
      m_text(new QLabel(text, this)),
      m_crashDescription(new QLabel(crashDescription, this)),
      m_sendDescription(new QLabel(sendDescription, this)),
      m_crash(new QPushButton(crashCaption, this)),
      m_send(new QPushButton(sendCaption, this))
{
    setModal(true);
    // The dialog must be created with new, and a caller's pointer to it is stale once it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kWidth, kHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize area = screen->availableGeometry().size();
        move((area.width() - kWidth) / 2, (area.height() - kHeight) / 2);
    }
    m_text->setWordWrap(true);
    m_text->setGeometry(10, 10, 380, 70);
    m_crash->setGeometry(10, 90, 100, 25);
    m_crashDescription->setWordWrap(true);
    m_crashDescription->setGeometry(120, 90, 260, 25);
    m_send->setGeometry(10, 140, 100, 25);
    m_sendDescription->move(120, 145);
    m_sendDescription->adjustSize();
    connect(m_crash, &QPushButton::clicked, this, &C_RJReportDialog::crashClick);
    connect(m_send, &QPushButton::clicked, this, &C_RJReportDialog::sendClick);
}

C_RJReportDialog::~C_RJReportDialog()
{
    // The thread is a child of the dialog and is deleted after this body; deleting a QThread that
    // still runs aborts the program. Closing during a send therefore blocks the GUI until SendLog
    // returns.
    if (m_sender)
        m_sender->wait();
}

void C_RJReportDialog::SetUrl(const QString& url)
{
    m_url = url;
    show();
}

void C_RJReportDialog::crashClick()
{
    LogText(2, QStringLiteral("C_RJReportDialog::crashClick()"));
    // The crash handler writes the dump and the marker, and ends the process.
    std::raise(SIGSEGV);
}

void C_RJReportDialog::sendClick()
{
    LogText(2, QStringLiteral("C_RJReportDialog::sendClick()"));
    // m_sender is never reset, so one dialog sends at most one report.
    if (!m_logger || m_url.isEmpty() || m_sender)
        return;
    setEnabled(false);
    setCursor(Qt::WaitCursor);
    // The thread gets its own copies of the folder and address and does not touch the dialog. The
    // logger is a plain pointer and must outlive the send.
    m_sender = QThread::create([logger = m_logger, folder = m_folder, url = m_url] { logger->SendLog(folder, url); });
    m_sender->setParent(this);
    connect(m_sender, &QThread::finished, this, &QObject::deleteLater);
    m_sender->start();
}
