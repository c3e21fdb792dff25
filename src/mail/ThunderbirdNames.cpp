#include "mail/ThunderbirdNames.h"

namespace {

// The suffixes of Thunderbird's own files: summaries (".msf"), state and
// filter rules ("popstate.dat", "msgFilterRules.dat"), filter and junk logs
// ("filterlog.html", "mailfilt.log"), filters and feeds ("filters.js",
// "feeds.json", "feeditems.rdf"), search and temporary files, and a file that
// takes a sub-folder directory's name.
constexpr const char* kOwnSuffixes[] = {".msf", ".snm",  ".toc", ".dat",    ".html", ".htm",     ".log",
                                        ".js",  ".json", ".rdf", ".sqlite", ".tmp",  ".mozmsgs", ".sbd"};

} // namespace

bool IsMailFolderFile(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char('~')))
        return false;
    for (const char* suffix : kOwnSuffixes) {
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return false;
    }
    return true;
}
