#pragma once

#include "outlook/RJOutlook.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The Outlook stand-in's store of the benchmarks: mailgen.py's store under
// root's platform root (UseFreshFolders) with 200 folders, one of them
// holding `messages` mails of about 20 KB, and the object-model stand-in
// linked into root's program folder.
struct S_OutlookBenchStore {
    QByteArray folder; // the big folder's path, UTF-8, as the library takes it
    QString items;     // the stand-in's folder of its item files
};
std::optional<S_OutlookBenchStore> SeedOutlookBenchStore(const QString& root, int messages);

// A new empty folder below root for one run's saved messages.
QString FreshSaveFolder(const QString& root);

// The bare export's loop: positions 1 to `messages` of the folder saved into
// `out` as "<position>.eml", the runtime lowered after each call as a caller
// must. The number saved.
int SaveWithExport(SaveOutlookMessageFn save, const QByteArray& folder, int messages, const QString& out);
