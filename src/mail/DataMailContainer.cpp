/*
 * Stores mail records as text lines in a string list and rebuilds them on request. Add writes a
 * record's fields in a fixed order with bars between them, and Get cuts the line at the bars,
 * decodes the pieces and fills a new record. A field is known by its position alone, so a change
 * to the order in one method must be matched in the other. The mailer code comes first because it
 * decides what field 8 holds and where the later fields begin.
 */
#include "mail/DataMailContainer.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "data/StringFile.h"
#include "mail/DataMail.h"

namespace {

// Appends a field to the line: '%' and '|' written as "%25" and "%7C", so that
// any text, an empty one too, reads back as it was. (Doubling the bar cannot
// carry an empty field: "a||b" would read as the one field "a|b".)
void appendField(QString& line, const QString& text)
{
    line += QLatin1Char('|');
    // Most fields hold neither and are copied whole.
    if (!text.contains(QLatin1Char('%')) && !text.contains(QLatin1Char('|'))) {
        line += text;
        return;
    }
    for (const QChar c : text) {
        if (c == QLatin1Char('%'))
            line += QLatin1String("%25");
        else if (c == QLatin1Char('|'))
            line += QLatin1String("%7C");
        else
            line += c;
    }
}

// The order of the two replacements matters. A field holding the plain text "%7C" is stored as
// "%257C": the first pass finds no "%7C" in it and the second gives "%7C" back. The other way
// round it would end as "|".
QString unescaped(QString text)
{
    return text.replace(QStringLiteral("%7C"), QStringLiteral("|")).replace(QStringLiteral("%25"), QStringLiteral("%"));
}

} // namespace

C_RJDataMailContainer::C_RJDataMailContainer() : m_lines(new StringFile(true)) {}

C_RJDataMailContainer::C_RJDataMailContainer(std::unique_ptr<StringFile> lines) : m_lines(std::move(lines)) {}

C_RJDataMailContainer::~C_RJDataMailContainer() = default;

quint32 C_RJDataMailContainer::GetCount()
{
    return m_lines->GetCount();
}

bool C_RJDataMailContainer::Add(const I_RJDataInfo* info)
{
    const auto* r = info && info->GetType() == kRecordMail ? dynamic_cast<const C_RJDataMailInfo*>(info) : nullptr;
    if (!r || !IsMailerCode(r->code))
        return false;
    QString line;
    line.reserve(256);
    line += QString::number(r->code);
    appendField(line, r->folder);
    line += QLatin1Char('|') + QString::number(r->messageId);
    appendField(line, r->date);
    appendField(line, r->subject);
    appendField(line, r->sender);
    line += r->attachment ? QLatin1String("|1") : QLatin1String("|0");
    appendField(line, r->size);
    if (r->code <= kMailOutlook)
        line += QLatin1Char('|') + QString::number(r->folderId);
    else
        appendField(line, r->mailbox);
    if (r->code == kMailEudora)
        appendField(line, r->estimatedSize);
    line += QLatin1Char('|') + r->identity.ToText();
    appendField(line, r->mark);
    // These go last because their number varies: Get takes whatever follows the mark as seen
    // files.
    for (const QString& field : r->seenFiles.ToFields())
        appendField(line, field);
    m_lines->Add(line);
    return true;
}

std::unique_ptr<I_RJData> C_RJDataMailContainer::Get(quint32 index)
{
    if (index >= GetCount())
        return nullptr;
    QStringList f = m_lines->Get(index).split(QLatin1Char('|'));
    // This guards f[0] to f[7] below. Later fields are read with value(), which gives an empty
    // string when the line is shorter.
    if (f.size() < 8) {
        LogText(1, QStringLiteral("-Error-C_RJDataMailContainer::Read >> mail infos size < 8"));
        return nullptr;
    }
    // Decoding waits until the line is split, so a bar that belongs to a subject cannot cut it in
    // two.
    for (QString& field : f)
        field = unescaped(field);
    auto record = std::make_unique<C_RJDataMailInfo>();
    const qint64 code = StringToInt64(f[0]);
    if (!IsMailerCode(code))
        return nullptr;
    record->code = qint32(code);
    record->folder = f[1];
    record->messageId = StringToInt64(f[2]);
    record->date = f[3];
    record->subject = f[4];
    record->sender = f[5];
    record->attachment = f[6] == QLatin1String("1") ? 1 : 0;
    record->size = f[7];
    if (code <= kMailOutlook) {
        record->folderId = qint32(StringToInt64(f.value(8)));
    } else {
        record->mailbox = f.value(8);
        if (code == kMailEudora)
            record->estimatedSize = f.value(9);
    }
    // Code 9 has the estimated size in field 9, so its identity is field 10, its mark 11 and its
    // files start at 12. For the other codes these are 9, 10 and 11.
    const int identityField = code == kMailEudora ? 10 : 9;
    record->identity = plat::FileIdentity::FromText(f.value(identityField));
    record->mark = f.value(identityField + 1);
    record->seenFiles = C_RJSeenFiles::FromFields(f.mid(identityField + 2));
    // Mail is text: scanned messages are worth compressing.
    record->compressible = 1;
    return NewMailItem(std::move(record));
}
