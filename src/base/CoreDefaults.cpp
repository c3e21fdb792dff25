/*
 * This is the fixed table of core settings, each with its starting value and a flag that says
 * whether the service may change it, plus the lookup that answers from that flag. The table is
 * constant, so lookups need no lock. Row order matters to whoever writes the settings out, while
 * the lookup works with any order.
 */
#include "base/CoreDefaults.h"

#include <solvanta_build_settings.h>

// The header's extern declaration gives this const array external linkage; without that include it
// would be private to this file.
const S_RJCoreDefault kCoreDefaults[] = {
    {"auto_start", "1", false},
    {"url_homenews", "", true},
    {"url_cgi_gonogo", "", true},
    {"url_cgi_webservices", "", true},
    {"use_webservices", "0", true},
    {"url_stats", "", true},
    {"url_listevault", "", true},
    {"cron_config", "", true},
    {"last_backup", "", true},
    {"next_backup", "", true},
    {"certif_pass", SOLVANTA_CERTIF_PASS_DEFAULT, true},
    {"cron_display", "", true},
    {"clef1", "", true},
    {"clef2", "", true},
    {"email", "", true},
    {"serial", "", true},
    {"use_http_proxy", "0", false},
    {"proxyhost", "", false},
    {"proxyport", "", false},
    {"proxyuser", "", false},
    {"proxypass", "", false},
    {"debug", "0", true},
    {"cron_getconfig", "180", true},
    {"lang", "", true},
    {"allowed_drive", "", true},
    {"maxsize", "", true},
    {"usedsize", "", true},
    {"allowed_mailers", "", true},
    {"novault", "0", true},
    {"home_infos_v2", "0", true},
    {"CONF_NAV_VERSIONNING", "1", true},
    {"CONF_NAV_CRON", "1", true},
    {"CONF_NAV_PASSWORD", "1", true},
    {"CONF_NAV_EMAIL", "1", true},
    {"CONF_NAV_SEL", "0", true},
    {"CONF_NAV_TMP", "1", true},
    {"selection_par_jour", "0", true},
    {"CONF_RAPPORT", "1", true},
    {"CONF_CRON_EXT_RETRY", "1", true},
    {"max_upload_bandwidth", "-1", true},
    {"maileur_origine", "0", true},
    {"allowed_floppy", "0", true},
    {"cron_schedule", "", true},
    {"cron_shutdown", "", true},
    {"cron_retry", "1,1,1,1,1,1,1", true},
    {"rapport", "", true},
    {"numversions", "3", true},
    {"versioning", "0", true},
    {"send_log", "", true},
    {"message1", "", true},
    {"message2", "", true},
    {"message3", "", true},
    {"system_date", "", true},
    {"tmp_path", nullptr, false},
    // Of the Outlook library's contacts index; set here only, never by the service.
    {"outlook_index_pass", SOLVANTA_OUTLOOK_INDEX_PASS, false},
};
// Derived from the array, so a new row is counted without further change.
const std::size_t kCoreDefaultCount = sizeof kCoreDefaults / sizeof kCoreDefaults[0];

// Compares case-sensitively, row by row: "proxyhost" gives false and "lang" gives true.
bool IsServiceSettableKey(const QString& key)
{
    for (std::size_t i = 0; i < kCoreDefaultCount; ++i) {
        if (key == QLatin1String(kCoreDefaults[i].key))
            return kCoreDefaults[i].serviceSettable;
    }
    // A key with no row is settable: "Lang" matches nothing and gives true. A key the service must
    // not change therefore needs a row marked false.
    return true;
}
