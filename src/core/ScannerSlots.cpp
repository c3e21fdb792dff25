/*
 * Drives the file scanner and the optional mail scanners of a selection as one group. Init
 * prepares the file scanner and fills the mail slots, and the scans, totals and lists then walk
 * the slots in order, skipping empty ones. Cancel may arrive on another thread, so it shares a
 * mutex and a flag with Init.
 */
#include "core/ScannerSlots.h"

C_RJScannerSlots::C_RJScannerSlots(I_RJCommandReceive* receiver) : m_receiver(receiver)
{
    m_files.SetReceiver(receiver);
}

C_RJScannerSlots::~C_RJScannerSlots() = default;

void C_RJScannerSlots::Init(const QString& selectionPath, const QString& filterPath, const QString& allowedDrive)
{
    m_files.Init(selectionPath, filterPath, allowedDrive, true, nullptr);
    for (int slot = kFirstMailSlot; slot <= kLastMailSlot; ++slot) {
        std::unique_ptr<C_RJToolScan> scanner = MakeMailScanner(slot, selectionPath);
        // The receiver is set before the scanner enters its slot, where a cancel can reach it.
        if (scanner)
            scanner->SetReceiver(m_receiver);
        // Taken per slot, after the scanner is made, so that a cancel does not wait for the
        // making.
        QMutexLocker lock(&m_mutex);
        m_mail[slot] = std::move(scanner);
        // A cancel that came before this slot was filled could not reach its scanner, so it is
        // passed on here. The flag is never cleared: a cancelled object stays cancelled.
        if (m_mail[slot] && m_cancelled)
            m_mail[slot]->Cancel(0);
    }
}

void C_RJScannerSlots::ScanFiles(bool counting)
{
    counting ? m_files.ScanWithProgress() : m_files.Scan();
}

void C_RJScannerSlots::ScanMail(bool counting)
{
    // Filled and emptied on this thread only: no lock needed to read them here.
    for (int slot = kFirstMailSlot; slot <= kLastMailSlot; ++slot) {
        if (C_RJToolScan* scanner = m_mail[slot].get())
            counting ? scanner->ScanWithProgress() : scanner->Scan();
    }
}

void C_RJScannerSlots::Cancel()
{
    QMutexLocker lock(&m_mutex);
    m_cancelled = true;
    for (C_RJToolScan* scanner : Filled())
        scanner->Cancel(0);
}

std::vector<C_RJToolScan*> C_RJScannerSlots::Filled()
{
    // Takes no lock itself: Cancel calls it with the mutex already held. The file scanner is
    // always present, so the list is never empty.
    std::vector<C_RJToolScan*> filled{&m_files};
    for (int slot = kFirstMailSlot; slot <= kLastMailSlot; ++slot)
        if (m_mail[slot])
            filled.push_back(m_mail[slot].get());
    return filled;
}

quint64 C_RJScannerSlots::GetCount()
{
    quint64 count = 0;
    for (const C_RJToolScan* scanner : Filled())
        count += scanner->GetCount();
    return count;
}

quint64 C_RJScannerSlots::GetTotal()
{
    quint64 total = 0;
    for (const C_RJToolScan* scanner : Filled())
        total += scanner->GetTotal();
    return total;
}

std::vector<I_RJDataContainer*> C_RJScannerSlots::GetContainers()
{
    std::vector<I_RJDataContainer*> containers;
    for (const C_RJToolScan* scanner : Filled())
        if (scanner->GetContainer())
            containers.push_back(scanner->GetContainer());
    return containers;
}

QStringList C_RJScannerSlots::GetSkippedMailKeys() const
{
    QStringList keys;
    for (int slot = kFirstMailSlot; slot <= kLastMailSlot; ++slot)
        if (m_mail[slot])
            keys += m_mail[slot]->GetSkippedKeys();
    return keys;
}

QStringList C_RJScannerSlots::GetGoneMailKeys() const
{
    QStringList keys;
    for (int slot = kFirstMailSlot; slot <= kLastMailSlot; ++slot)
        if (m_mail[slot])
            keys += m_mail[slot]->GetGoneKeys();
    return keys;
}
