#pragma once

#include "base/ReportManager.h"

// The problem report: the program's version, user, system, disks and memory,
// the program folder's file list, every log sink's text and the installer's
// log tail, gzipped and posted with the crash dump when there is one.
class C_RJReportSender : public I_RJReportSender {
public:
    void SendLog(C_RJReportManager& logger, const QString& folder, const QString& address) override;
};
