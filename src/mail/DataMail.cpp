/*
 * Builds the records of messages, address books and client configurations, and holds the behaviour
 * that the items of the different mail clients share. A record is filled by one of the factory
 * functions, then NewMailItem chooses the item class from its code and gives that item ownership.
 * Describe writes the record out for storage, and Compare matches an item against a listed one.
 * The two must stay in step: both use EffectiveSize, and Describe drops the leading '/' of Outlook
 * folders that Compare puts back.
 */
#include "mail/DataMail.h"

#include "base/ConfigFile.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "data/StringFile.h"
#include "mail/MailText.h"

namespace {

// Reduces a comparison of any magnitude to -1, 0 or 1, which also keeps it apart from the -5 that
// Compare returns for items it cannot compare.
int sign(int comparison) { return comparison < 0 ? -1 : comparison > 0 ? 1 : 0; }

C_RJDataMailInfo specialRecord(int code, const QString& folder, const QString& subject)
{
    C_RJDataMailInfo record;
    record.code = code;
    record.folder = folder;
    record.subject = subject;
    record.sender = QStringLiteral(".");
    record.folderId = -3;
    record.version = QStringLiteral("2");
    return record;
}

} // namespace

C_RJDataMailInfo C_RJDataMailInfo::AddressBook(int code, qint64 size, const QString& date)
{
    // Both clients thus get the same record, with the subject "#mailwab6.w$$", and NewMailItem
    // later makes an Outlook Express item from it, whichever of the two was asked for.
    const int written = code == kMailWindowsMail ? kMailOutlookExpress : code;
    C_RJDataMailInfo record = specialRecord(
        written, written == kMailOutlook ? QStringLiteral("/$$Address Book") : QStringLiteral("$$Address Book"),
        QStringLiteral("#mailwab%1.w$$").arg(written));
    record.size = QString::number(size);
    record.date = date;
    record.messageId = 0;
    return record;
}

C_RJDataMailInfo C_RJDataMailInfo::Configuration(int code)
{
    const int written = code == kMailWindowsMail ? kMailOutlookExpress : code;
    C_RJDataMailInfo record = specialRecord(written, QStringLiteral("$$Configuration"),
                                            QStringLiteral("#mailconf%1.w$$").arg(written));
    // Size and date are constants, so two configuration records of the same client compare equal.
    record.size = QStringLiteral("0");
    record.date = QStringLiteral("1970-01-01 00:00:00");
    record.messageId = 1;
    return record;
}

C_RJDataMailInfo C_RJDataMailInfo::ListedMessage(int code, const QString& folder, const QStringList& fields,
                                                 qint32 folderId)
{
    C_RJDataMailInfo record;
    record.code = code;
    record.folder = folder;
    // value() gives an empty string for an index past the end, so a short line leaves empty fields
    // instead of failing.
    record.messageId = StringToInt64(fields.value(0));
    record.date = fields.value(1);
    record.subject = MailSubjectText(fields.value(2));
    record.sender = MailSenderText(fields.value(3));
    record.attachment = fields.value(4) == QLatin1String("1") ? 1 : 0;
    QString size = fields.value(5);
    record.size = StripTrailingNewlines(size);
    record.folderId = folderId;
    record.version = QStringLiteral("2");
    return record;
}

const QString& C_RJDataMailInfo::EffectiveSize() const
{
    return code == kMailEudora && !estimatedSize.isEmpty() ? estimatedSize : size;
}

QString C_RJDataMailInfo::VersionText() const
{
    return mark.isEmpty() ? QStringLiteral("2") : QStringLiteral("2#") + mark;
}

QString C_RJDataMailInfo::MarkOfVersion(const QString& version)
{
    // "2#ab12" gives "ab12", while a plain "2" is too short and gives "".
    if (version.size() < 2 || version[1] != QLatin1Char('#'))
        return QString();
    QString mark = version.mid(2);
    return StripTrailingNewlines(mark);
}

// ---------------------------------------------------------------------------

C_RJDataMail::C_RJDataMail(std::unique_ptr<C_RJDataMailInfo> record) : m_info(std::move(record)) {}

C_RJDataMail::~C_RJDataMail() = default;

int C_RJDataMail::Compare(I_RJData* other)
{
    if (!other)
        return -5;
    const int mine = GetType();
    const int theirs = other->GetType();
    // Items of different clients are ordered by type alone; their fields are not looked at.
    if (mine != theirs)
        return mine < theirs ? -1 : 1;
    const auto* mail = dynamic_cast<C_RJDataMail*>(other);
    if (!mail)
        return -5;
    // For Outlook the order of the two sides matters: this item must have the scanned form of the
    // folder and the argument the listed one. "/Inbox" here matches a listed "Inbox", but with the
    // sides swapped "Inbox" would be compared with "//Inbox".
    const C_RJDataMailInfo& a = *m_info;
    const C_RJDataMailInfo& b = *mail->m_info;
    // Outlook's listed folders have lost their leading '/'.
    const QString otherFolder = mine == kMailOutlook ? QLatin1Char('/') + b.folder : b.folder;
    if (const int c = QString::compare(a.folder, otherFolder))
        return sign(c);
    if (const int c = QString::compare(a.subject, b.subject))
        return sign(c);
    if (const int c = QString::compare(a.sender, b.sender))
        return sign(c);
    // Sizes are compared as text, so "900" ranks after "1000"; only equality says anything about
    // the sizes themselves.
    if (const int c = QString::compare(a.EffectiveSize(), b.EffectiveSize()))
        return sign(c);
    if (const int c = QString::compare(a.date, b.date))
        return sign(c);
    // Two messages that look alike are told apart by their content; one
    // stored before its mark was kept is known by the fields above alone.
    if (a.mark.isEmpty() || b.mark.isEmpty())
        return 0;
    return sign(QString::compare(a.mark, b.mark));
}

QString C_RJDataMail::Describe(C_RJConfigFile* store)
{
    const C_RJDataMailInfo& r = *m_info;
    const QString code = QString::number(r.code);
    if (store) {
        store->Value(QStringLiteral("VERSION")) = r.VersionText();
        store->Value(QStringLiteral("AOBJ")) = QStringLiteral("1");
        store->Value(QStringLiteral("ASUB")) = code;
        store->Value(QStringLiteral("MSUJ")) = r.subject;
        store->Value(QStringLiteral("MNOM")) = r.sender;
        store->Value(QStringLiteral("MBOX")) = r.code == kMailOutlook ? r.folder.mid(1) : r.folder;
        store->Value(QStringLiteral("MDAT")) = r.date;
        store->Value(QStringLiteral("MSIZE")) = r.EffectiveSize();
        store->Value(QStringLiteral("MXID")) = QStringLiteral("0");
        // A key cannot hold '=': the line "MPJ==1" is the key "MPJ" and "=1".
        store->Value(QStringLiteral("MPJ")) = r.attachment ? QStringLiteral("=1") : QStringLiteral("=0");
    }
    // Built with or without a store, for example "1|6|Inbox/Hello" for code 6. Unlike MBOX, it
    // keeps the leading '/' of an Outlook folder.
    return QStringLiteral("1|") + code + QLatin1Char('|') + r.folder + QLatin1Char('/') + r.subject;
}

qint64 C_RJDataMail::GetSize()
{
    return StringToInt64(m_info->EffectiveSize());
}

QString C_RJDataMail::Preview(const QString& downloaded, const QString& folder)
{
    if (!folder.startsWith(QLatin1Char('/')) || !DirExists(folder)) {
        LogText(1, QStringLiteral("-Error-C_RJDataMail::Preview() > Dossier de destination invalide : ") + folder);
        return QString();
    }
    QString target = folder;
    EnsureTrailingSlash(target);
    target += QStringLiteral("preview.eml");
    if (FileExists(target))
        RemoveFile(target);
    return CopyFile(downloaded, target) ? target : QString();
}

bool C_RJDataMail::IsAddressBook() const
{
    // Both spellings are needed because AddressBook puts a '/' before the name for Outlook only.
    return m_info->folder == QLatin1String("$$Address Book") || m_info->folder == QLatin1String("/$$Address Book");
}

bool C_RJDataMail::IntoClient(const QString& destination)
{
    return destination.isEmpty() || destination == QLatin1String("$$Address Book");
}

bool C_RJDataMail::ListHolds(StringFile& list, const C_RJDataMailInfo& record, bool withDate)
{
    for (quint32 i = 0; i < list.GetCount(); ++i) {
        const QStringList fields = SplitEscaped(list.Get(i), QLatin1Char('|'));
        // The size test must come first, as it protects the indexes up to 3. In "12|2020-01-01
        // 10:00:00|Hi|Bob|0|300" the subject is "Hi" and the sender "Bob"; the date in field 1
        // counts only when withDate is set.
        if (fields.size() >= 4 && fields[2] == record.subject && fields[3] == record.sender
            && (!withDate || fields[1] == record.date))
            return true;
    }
    return false;
}

std::unique_ptr<C_RJDataMail> NewMailItem(std::unique_ptr<C_RJDataMailInfo> record)
{
    // A null record is switched on as 0 rather than dereferenced. When no case matches, the record
    // is destroyed along with the parameter, so the caller does not get it back.
    switch (record ? record->code : 0) {
    case kMailWindowsMail: return std::make_unique<C_RJDataMailWindowsMail>(std::move(record));
    case kMailOutlookExpress: return std::make_unique<C_RJDataMailOutlookExpress>(std::move(record));
    case kMailOutlook: return std::make_unique<C_RJDataMailOutlook>(std::move(record));
    case kMailThunderbird: return std::make_unique<C_RJDataMailThunderbird>(std::move(record));
    case kMailEudora: return std::make_unique<C_RJDataMailEudora>(std::move(record));
    default: return nullptr;
    }
}
