/*
 * Rewrites a restore choice file line by line through ReplaceStringList, changing one character of
 * the mail lines and copying the others as they are.
 */
#include "data/MailRedirect.h"

#include "base/Utils.h"
#include "data/StringFile.h"
#include "data/StringListReplace.h"

bool RedirectMailLines(const QString& choiceFile, const QString& temp, QChar client)
{
    if (!FileExists(choiceFile))
        return false;
    const QString addressBook = QStringLiteral("$$Address Book");
    return ReplaceStringList(choiceFile, temp, [&](StringFile& out) {
        // Read and closed before the new list is renamed over it.
        StringFile choice(choiceFile, false, false);
        const quint32 count = choice.GetCount();
        for (quint32 i = 0; i < count; ++i) {
            QString line = choice.Get(i);
            if (line.startsWith(QLatin1Char('1')) && !line.contains(addressBook)) {
                // Index 2 must exist before it is written: "1" is padded to "1" and two spaces,
                // then client '4' makes it "1 4".
                if (line.size() < 3)
                    line = line.leftJustified(3, QLatin1Char(' '));
                line[2] = client;
            }
            out.Add(line);
        }
        return count;
    });
}
