#include "mail/MailText.h"

#include <algorithm>

namespace {

// The control characters (general category Cc) are exactly U+0000-U+001F and
// U+007F-U+009F.
bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f);
}

QString recordText(const QString& text, bool sender)
{
    // An empty field would run into the next one where the service's listing
    // is split ("a||b" reads as one field "a|b"): a blank stands for it.
    if (text.isEmpty())
        return QStringLiteral(" ");
    const auto changes = [sender](QChar c) {
        return c == QLatin1Char('|') || isControl(c) || (sender && c == QLatin1Char('\\'));
    };
    const QStringView kept = QStringView(text).left(kMaxMailTextChars);
    // Most texts pass unchanged: they are shared, not copied.
    if (std::none_of(kept.begin(), kept.end(), changes))
        return kept.size() == text.size() ? text : kept.toString();
    QString out = kept.toString();
    for (QChar& c : out)
        if (changes(c))
            c = c == QLatin1Char('\\') ? QLatin1Char('/') : QLatin1Char(' ');
    return out;
}

} // namespace

QString MailSubjectText(const QString& text) { return recordText(text, false); }
QString MailSenderText(const QString& text) { return recordText(text, true); }
