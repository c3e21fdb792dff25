#include "mail/ThunderbirdNames.h"

namespace {

// The files Thunderbird keeps beside the mailboxes of an account: filter
// rules and their backup, POP3 state, sort rules, filter and junk logs,
// filters and the feeds' lists. Each may also stand with ".tmp" after it
// while Thunderbird writes it again.
constexpr const char* kOwnNames[] = {"msgFilterRules.dat", "rules.dat",      "rulesbackup.dat", "popstate.dat",
                                     "sort.dat",           "filterlog.html", "junklog.html",    "mailfilt.log",
                                     "filters.js",         "feeds.json",     "feeditems.json",  "feeds.rdf",
                                     "feeditems.rdf"};

// The summaries, search and index files of a mailbox, and its sub-folders'
// directory.
constexpr const char* kOwnSuffixes[] = {".msf", ".snm", ".toc", ".mozmsgs", ".sbd"};

bool isOwnName(const QString& name)
{
    const QLatin1String tmp(".tmp");
    const QString bare = name.endsWith(tmp, Qt::CaseInsensitive) ? name.chopped(tmp.size()) : name;
    for (const char* own : kOwnNames) {
        if (bare.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return true;
    }
    return name.startsWith(QLatin1String("feeditems_error"), Qt::CaseInsensitive);
}

} // namespace

bool IsMailFolderFile(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('#'))
        || name.endsWith(QLatin1Char('~')))
        return false;
    for (const char* suffix : kOwnSuffixes) {
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return false;
    }
    return !isOwnName(name);
}
