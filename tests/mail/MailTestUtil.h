#pragma once

#include "core/Command.h"
#include "core/CommandReceive.h"
#include "support/TempEnv.h"

#include <QStringList>

#include <functional>
#include <vector>

// A selection file as the selection trees write it: the tag, then the lines.
inline void WriteSelection(const QString& path, const QStringList& lines, const QByteArray& tag = "RJ\x01\x01")
{
    WriteAll(path, tag + lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

// Keeps every progress command a scanner sends.
class ProgressLog : public I_RJCommandReceive {
public:
    struct Report {
        quint32 id;
        QString text;
        quint64 total = 0;
        quint32 count = 0;
    };
    void CommandReceive(I_RJCommand* c) override
    {
        Report r{c->GetId(), {}};
        if (r.id == 10015)
            c->GetQString(0, r.text);
        else {
            c->GetUInt64(0, r.total);
            c->GetUInt32(1, r.count);
        }
        reports.push_back(r);
        if (onReport)
            onReport(r);
    }
    std::vector<Report> Of(quint32 id) const
    {
        std::vector<Report> out;
        for (const Report& r : reports) {
            if (r.id == id)
                out.push_back(r);
        }
        return out;
    }
    std::vector<Report> reports;
    std::function<void(const Report&)> onReport;
};
