/*
 * Builds a mail item from the split fields of a listing line by filling a record and handing it to
 * NewMailItem; the install function registers this builder as the mail item factory.
 */
#include "mail/ListedMail.h"

#include "base/Utils.h"
#include "data/DataLVFormat.h"
#include "mail/DataMail.h"
#include "mail/MailCodes.h"

std::unique_ptr<I_RJData> MakeListedMailItem(const QStringList& f)
{
    // The code exactly as the listing's sort orders it ("05" is no code).
    if (f.size() < 13 || f[1].size() != 1 || !IsMailerCode(f[1].toInt()))
        return nullptr;
    const int code = f[1].toInt();
    auto record = std::make_unique<C_RJDataMailInfo>();
    record->code = qint32(code);
    record->folder = f[2];
    record->size = f[3];
    record->subject = f[4];
    record->sender = f[5];
    record->date = f[6];
    record->attachment = StringToBool(f[7]) ? 1 : 0;
    record->compressible = StringToBool(f[11]) ? 1 : 0;
    // A line of exactly 13 fields has no field 13: the version falls back to "2", and
    // MarkOfVersion is given an empty string.
    record->version = f.size() > 13 ? f[13].left(1) : QStringLiteral("2");
    record->mark = C_RJDataMailInfo::MarkOfVersion(f.value(13));
    return NewMailItem(std::move(record));
}

void InstallMailItemFactory()
{
    SetMailItemFactory(&MakeListedMailItem);
}
