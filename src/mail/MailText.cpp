#include "mail/MailText.h"

namespace {

QString recordText(const QString& text, bool sender)
{
    // An empty field would run into the next one where the service's listing
    // is split ("a||b" reads as one field "a|b"): a blank stands for it.
    if (text.isEmpty())
        return QStringLiteral(" ");
    QString out = text.left(kMaxMailTextChars);
    for (QChar& c : out) {
        if (c == QLatin1Char('|') || c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
        else if (sender && c == QLatin1Char('\\'))
            c = QLatin1Char('/');
    }
    return out;
}

} // namespace

QString MailSubjectText(const QString& text) { return recordText(text, false); }
QString MailSenderText(const QString& text) { return recordText(text, true); }
