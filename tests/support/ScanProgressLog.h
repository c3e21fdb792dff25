#pragma once

#include "base/Command.h"
#include "base/CommandReceive.h"

#include <QString>

#include <functional>
#include <vector>

// Keeps every progress command a scanner sends: the text of a subject report
// (CMD_PROGRESS_MAIL), the total and count of the others (each getter leaves its field
// alone when the command does not carry that type there).
class ScanProgressLog : public I_RJCommandReceive {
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
        c->GetQString(0, r.text);
        c->GetUInt64(0, r.total);
        c->GetUInt32(1, r.count);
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
    int Count(quint32 id) const { return int(Of(id).size()); }

    std::vector<Report> reports;
    std::function<void(const Report&)> onReport;
};
