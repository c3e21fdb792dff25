#pragma once

#include "data/FileScanner.h"
#include "data/MailScannerFactory.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class I_RJCommandReceive;
class I_RJDataContainer;

// The six scanners of a selection, in scanning order: the file scanner, then
// the mail clients' (Outlook Express, Windows Mail, Outlook, Thunderbird,
// Eudora), created through the installed maker once the selection is known;
// a slot stays empty when the program has no scanner for it. A cancel may come
// from another thread at any time, also before the mail scanners exist.
class C_RJScannerSlots {
public:
    explicit C_RJScannerSlots(I_RJCommandReceive* receiver);
    ~C_RJScannerSlots();

    // Initialises the file scanner (keep-empty, no size source) and creates
    // the mail scanners over the selection.
    void Init(const QString& selectionPath, const QString& filterPath, const QString& allowedDrive);
    void ScanFiles(bool counting);
    void ScanMail(bool counting);
    void Cancel();

    C_RJFileScanner& Files() { return m_files; }
    quint64 GetCount();
    quint64 GetTotal();
    // The containers of the filled slots, in slot order.
    std::vector<I_RJDataContainer*> GetContainers();
    // The journal keys of the mail entries the scanners left out.
    QStringList GetSkippedMailKeys() const;
    // The journal keys of the selected mail folders that no longer exist.
    QStringList GetGoneMailKeys() const;

private:
    std::vector<C_RJToolScan*> Filled();

    I_RJCommandReceive* m_receiver;
    C_RJFileScanner m_files;
    std::array<std::unique_ptr<C_RJToolScan>, kLastMailSlot + 1> m_mail;   // by slot; 0 is m_files
    QMutex m_mutex;   // the slots and the flag, against a cancel
    bool m_cancelled = false;
};
