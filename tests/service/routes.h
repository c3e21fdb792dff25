#pragma once

#include <cstdint>

namespace svc {

class ServiceStandIn;

// Every endpoint group registers its routes here; RegisterRoutes calls them all.
void RegisterRoutes(ServiceStandIn& service);

// routes_test.cpp: /echo, /blob/<n>, /sink, /login.
void RegisterTest(ServiceStandIn& service);

// routes_debug.cpp: /debug.php and /getlogs.cgi, the problem reports.
void RegisterDebug(ServiceStandIn& service);

// routes_script.cpp: /cgi/gonogo.cgi, the command script (words INIT, GET_CONFIG).
void RegisterScript(ServiceStandIn& service);

// routes_transfer.cpp: /cgi/uploadv4.cgi, /cgi/download.cgi, /cgi/getlist.cgi.
void RegisterTransfer(ServiceStandIn& service);

// routes_logs.cpp: /cgi/stats.cgi, the log archive.
void RegisterLogs(ServiceStandIn& service);

// commands_backup.cpp: the backup's command words and the intake of its uploads.
void RegisterBackup(ServiceStandIn& service);

// commands_config.cpp: the configuration words SEND_CONFIG, SET_EMAIL and CHECK_OK.
void RegisterConfig(ServiceStandIn& service);

// routes_front.cpp: /news/, the home page and its pictures.
void RegisterFront(ServiceStandIn& service);

// routes_update.cpp: /current_c.cgi, the update list, and /updates/<name>.gz.
void RegisterUpdate(ServiceStandIn& service);

// routes_vault.cpp: /vault/, the vault protocol.
void RegisterVault(ServiceStandIn& service);

// commands_restore.cpp: the restore and deletion words of the command script,
// and the intake of deletion jobs.
void RegisterRestore(ServiceStandIn& service);

// Byte i of the deterministic content of /blob/<n>.
inline unsigned char BlobByte(uint64_t i)
{
    return static_cast<unsigned char>((i ^ (i >> 8) ^ (i >> 16) ^ (i >> 24)) * 131u + 7u);
}

} // namespace svc
