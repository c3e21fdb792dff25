#pragma once

#include "base/Command.h"
#include "base/CommandReceive.h"
#include "support/TempEnv.h"

#include <QDir>

#include <functional>
#include <vector>

// Keeps (id, done, total) of every progress command; may run an action on
// each, to cancel from another thread for instance.
class ProgressRecorder : public I_RJCommandReceive {
public:
    struct Entry {
        uint32_t id;
        uint64_t done;
        uint64_t total;
        bool operator==(const Entry& o) const { return id == o.id && done == o.done && total == o.total; }
    };
    void CommandReceive(I_RJCommand* command) override;
    std::vector<Entry> entries;
    std::function<void()> onEach;
};

// Files left behind under a temporary name in a folder.
QStringList PartialFiles(const QString& folder);

// Text and random bytes, as an upload mixes them.
QByteArray MixedBytes(int size);
QByteArray RandomBytes(int size);
