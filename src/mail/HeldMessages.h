#pragma once

#include <QString>

#include <functional>

// What a mail folder held before the running restore. The "already holds"
// check of a restored message reads the folder's message list as the run's
// first look at that folder wrote it: the list is kept for the rest of the
// run, so that the messages the run itself writes never count (twins
// restored into an empty folder both come back). Without a running restore
// every look lists the folder afresh.
class C_RJHeldMessages {
public:
    // Writes the folder's message list at the path; false when it cannot.
    using Writer = std::function<bool(const QString& listPath)>;
    // Answers from the list at the path, leaving the file in place.
    using Reader = std::function<bool(const QString& listPath)>;

    // `read` over the list of the folder known as `key` (unique across the
    // clients), written by `write` at a fresh work path named after `base`
    // when the run has none for it yet. False when the folder could not be
    // listed: that list is not kept, the next look tries again.
    static bool Read(const QString& key, const QString& base, const Writer& write, const Reader& read);
};
