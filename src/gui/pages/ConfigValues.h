#pragma once

// The configuration forms' reading of values that come from the service
// (core settings), as plain functions: what each form's Refresh shows.

#include <QString>
#include <QTime>

#include <array>
#include <optional>

constexpr int kPlanningDays = 7;

// "numversions": the number 1 to 10, or nullopt when it is not an integer
// ([-]digits) or out of that range.
std::optional<int> ReadVersionCount(const QString& value);

// "cron_shutdown" and "cron_retry": seven flags, Monday first, each true only
// for "1"; nullopt unless the value splits (SplitEscaped at ',') into exactly
// seven entries.
std::optional<std::array<bool, kPlanningDays>> ReadDayFlags(const QString& value);

// One day of "cron_schedule": "n" is a day without backup; any other entry is
// a backup day, with its time when the entry reads as "hhmm".
struct S_RJPlanningDay {
    bool on = false;
    std::optional<QTime> time;
};

// "cron_schedule": seven days, Monday first; nullopt unless exactly seven entries.
std::optional<std::array<S_RJPlanningDay, kPlanningDays>> ReadSchedule(const QString& value);

// The planning grid's settings text from its widgets' states.
QString PlanningSettingsText(const std::array<bool, kPlanningDays>& days,
                             const std::array<QTime, kPlanningDays>& times,
                             const std::array<bool, kPlanningDays>& shutdown,
                             const std::array<bool, kPlanningDays>& retry);

// "rapport": the activity and error flags (entries 1 and 2, StringToBool),
// nullopt unless exactly four entries.
struct S_RJReportFlags {
    bool activity = false;
    bool error = false;
};
std::optional<S_RJReportFlags> ReadReports(const QString& value);

// "tmp_path" as the folder field shows it: without its final "Tmp/" when it
// ends with it and has at least five characters, otherwise as stored.
QString TempFolderShown(const QString& value);

// The proxy text of command 19 from the pane's fields: use flag, then host,
// port and user each followed by " ,", then the password; nothing escaped.
QString ProxySettingsText(bool use, const QString& host, const QString& port, const QString& user,
                          const QString& password);
