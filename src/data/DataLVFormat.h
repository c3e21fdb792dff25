#pragma once

#include "data/ChosenFolders.h"
#include "data/Data.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class StringFile;

// Builds the mail item of a listing line (mailer codes 5 to 9) from its
// fields; installed by the mail subsystem at start. Null: no item.
using MailItemFactory = std::function<std::unique_ptr<I_RJData>(const QStringList& fields)>;
void SetMailItemFactory(MailItemFactory factory);

// Whether a size field of the listing reads as a size: decimal digits, no
// more than a 63-bit number always holds.
bool IsListedSize(const QString& text);

// The size and CRC-32 of a stored item, as the backup wrote them in its
// description ("ASIZE", "ACRC") and the service repeats them in the listing.
struct S_RJStoredCheck {
    qint64 size = -1;   // bytes of the stored (enciphered) item; -1 unknown
    QString crc;        // "$" and eight upper-case hexadecimal digits; empty unknown

    bool IsKnown() const { return size >= 0 && !crc.isEmpty(); }
};

// The listing read as items. With the walk-back on, every line of a run of one
// stored file answers with the run's first (newest) line, as the backup's
// compare needs. Read-only: Add and Merge answer false.
class C_RJDataLVFormat : public I_RJDataContainer {
public:
    // The listing is not owned and must outlive the container.
    C_RJDataLVFormat(StringFile* listing, bool walkBackDisabled);

    std::unique_ptr<I_RJData> Get(quint32 index) override;
    bool Add(const I_RJDataInfo*) override { return false; }
    quint32 GetCount() override;
    bool Merge(I_RJDataContainer*) override { return false; }

    void SetWalkBack(bool enabled) { m_walkBackEnabled = enabled; }
    // The folders a restore to the files' own places goes by; unless set,
    // the files follow no link on their way there (C_RJDataFile).
    void SetChosenFolders(C_RJChosenFolders chosen) { m_chosen = std::move(chosen); }

    // Of the line last read by Get.
    int GetVersion() const { return m_version; }
    QString GetReference() const;
    QString GetKey() const;
    // Fields 5 and 7 of a file line, 9 and 12 of a mail line. The listing
    // leaves them free, so they count only in the form the backup writes
    // (a decimal size, "$" and eight upper-case hexadecimal digits).
    S_RJStoredCheck GetStoredCheck() const;

private:
    struct Line;
    std::unique_ptr<I_RJData> MailItem(const QStringList& fields);
    std::unique_ptr<I_RJData> FileItem(quint32 index, Line& line);
    bool SameStoredFile(const Line& line, const QByteArray& earlier) const;
    void Remember(const Line& line, int reference);

    StringFile* m_listing;
    int m_version = 0;
    // The line last read; reference and key are taken from it when asked.
    QByteArray m_lastLine;
    int m_lastReference = -1;  // field of the reference; -1 none
    QByteArray m_scratch;
    bool m_walkBackDisabled;
    bool m_walkBackEnabled = false;
    std::optional<C_RJChosenFolders> m_chosen;
};
