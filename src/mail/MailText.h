#pragma once

#include <QString>

// Subject and sender as a mail record carries them. Every lister passes its
// texts through these before they become a record: the container line, the
// description and the service's listing split at '|' and at line ends, and
// the listing reads every '\' back as '/'. '|', CR, LF and the other control
// characters become blanks, the text is cut to kMaxMailTextChars, and an
// empty text becomes one blank (an empty field does not survive the listing's
// split). Ordinary texts pass unchanged.
QString MailSubjectText(const QString& text);
// The same, and '\' becomes '/'.
QString MailSenderText(const QString& text);

constexpr int kMaxMailTextChars = 1000;
