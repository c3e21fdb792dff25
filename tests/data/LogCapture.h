#pragma once

#include "app/Log.h"
#include "app/Reporting.h"

#include <QStringList>

// Installs itself as the process logger at the most detailed level and keeps
// every line.
class LogCapture : public I_RJReportManager {
public:
    LogCapture() { SetProcessLogger(this); }
    ~LogCapture() override { SetProcessLogger(nullptr); }

    QStringList lines;
    int Count(const QString& part) const { return int(lines.filter(part).size()); }

    void SetId(std::uint32_t, const QString&) override {}
    void SetName(const QString&) override {}
    void Log(const QString& text, int) override { lines << text; }
    void AddReporter(I_RJReporter*) override {}
    void SetLevel(int) override {}
    int GetLevel() override { return 4; }
    void SendLog(const QString&, const QString&) override {}
};
