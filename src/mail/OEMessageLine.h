#pragma once

#include "platform/OEStore.h"

#include <QString>

// The list line of one message of the mail store, "id|date|subject|sender|
// attachments|size": the time sent in UTC "yyyy-MM-dd hh:mm:ss"; the subject
// read as Windows-1252 with '|', '/' and '\' as blanks, trimmed, "[no
// subject]" when empty; the sender read as Latin-1, trimmed, "unknow" when
// empty; both then as mail records carry them (MailText.h). The scanner's
// store walk and the mail agent write their lists with it. False, with the
// reason, when the time sent is no valid file time.
bool FormatOEMessageLine(const plat::OEMessageProps& props, QString& line, QString& reason);
