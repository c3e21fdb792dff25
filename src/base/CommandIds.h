#pragma once

#include <cstdint>

// Command ids exchanged between the GUI and the core, and inside each module.
// The progress ids that workers send to their action (CMD_PROGRESS_CRC and
// the others from 10001 on) live with the tool interface (data/Tool.h).
constexpr std::uint32_t CMD_BACKUP = 1;                // GUI->core: text type[, Bool shut down]; core->GUI: Bool
constexpr std::uint32_t CMD_REQUEST_RESTORE = 2;       // GUI->core: [text password]; core->GUI: Bool
constexpr std::uint32_t CMD_RESTORE_LIST = 4;          // GUI->core: Bool replace, text target, text list file
constexpr std::uint32_t CMD_REQUEST_DELETE = 5;        // GUI->core: [text password]; core->GUI: Bool
constexpr std::uint32_t CMD_DELETE = 6;                // GUI->core: text list file
constexpr std::uint32_t CMD_INIT = 7;                  // start-up request and catch-up check
constexpr std::uint32_t CMD_GET_CONFIG = 8;            // core->core: (UInt32 seconds); core->GUI: [text settings file]
constexpr std::uint32_t CMD_SEND_CONFIG = 9;           // GUI->core: text "&key=value..."; core->GUI: Bool
constexpr std::uint32_t CMD_CHECK_OK = 10;             // core->core: wait until the service answers
constexpr std::uint32_t CMD_AUTO_WAIT = 11;            // core->core: wait for the next scheduled backup
constexpr std::uint32_t CMD_NOTICE = 13;               // core->GUI: UInt32 notice code
constexpr std::uint32_t CMD_STATUS = 14;               // core->GUI: UInt32 status code, or text message
constexpr std::uint32_t CMD_STEP = 15;                 // core->GUI: UInt32 step code
constexpr std::uint32_t CMD_CURRENT_FILE = 16;         // core->GUI: text, UInt32 n, UInt32 of, UInt64 before, size, total
constexpr std::uint32_t CMD_PROGRESS = 17;             // core->GUI: UInt16 percent
constexpr std::uint32_t CMD_RUNNING = 18;              // core->GUI: UInt32 busy code
constexpr std::uint32_t CMD_PROXY = 19;                // GUI->core: text "on,host,port,user,password"
constexpr std::uint32_t CMD_CALCULATE = 20;            // GUI->core: text selection file; core->GUI: text folder
constexpr std::uint32_t CMD_ASK_CONFIG = 21;           // GUI->core: fetch the configuration once
constexpr std::uint32_t CMD_CHECKING = 22;             // core->GUI: Bool waiting for the service
constexpr std::uint32_t CMD_SCAN_PROGRESS = 23;        // core->GUI: UInt64 bytes, UInt32 files[, UInt32 mails]
constexpr std::uint32_t CMD_TEMP_PATH = 25;            // GUI->core: text new temporary folder; core->GUI: Bool
constexpr std::uint32_t CMD_SET_EMAIL = 26;            // GUI->core: text address; core->GUI: Bool
constexpr std::uint32_t CMD_UPDATE_RESULT = 27;        // core->GUI: Bool update ready
constexpr std::uint32_t CMD_PREVIEW = 28;              // GUI->core: UInt32 listing line
constexpr std::uint32_t CMD_PREVIEW_DONE = 29;         // core->GUI
constexpr std::uint32_t CMD_NET_STATE = 30;            // core->core; core->GUI: Bool online
constexpr std::uint32_t CMD_PEER_READY = 31;           // core->GUI: Bool true
constexpr std::uint32_t CMD_CORE_CLOSING = 32;         // core->GUI (TCP link only)
constexpr std::uint32_t CMD_PING = 33;                 // GUI<->core liveness check
constexpr std::uint32_t CMD_CHECK_OK_RETRY = 34;       // GUI->core: text "R": wait for the service, then back up
constexpr std::uint32_t CMD_GET_HOME_PAGE = 35;        // core->core or GUI->core
constexpr std::uint32_t CMD_HOME_PAGE = 36;            // core->GUI: text page path
constexpr std::uint32_t CMD_MAIL_SCAN_PROGRESS = 37;   // core->GUI: text subject
constexpr std::uint32_t CMD_UPDATE = 38;               // GUI->core: install the downloaded update
constexpr std::uint32_t CMD_SEND_LOG = 40;             // core->core or GUI->core: upload the problem report
constexpr std::uint32_t CMD_SETTINGS_RESET = 41;       // core->GUI: text where kept, Bool account lost
constexpr std::uint32_t CMD_INIT_RETRY = 42;           // core->core: greets again until the service answers
constexpr std::uint32_t CMD_BACKUP_FAILED = 50;        // core->GUI: text why the backup failed
constexpr std::uint32_t CMD_TRANSLATE = 20001;         // GUI->core: 8 texts (4 size units, 4 drive kinds)

// CMD_STATUS: the service could not be reached.
constexpr std::uint32_t kStatusServiceUnreachable = 28;
// CMD_STATUS: a backup or restore did not start, the settings lacking the
// account's keys (the program asks the service for the account meanwhile).
constexpr std::uint32_t kStatusNoAccount = 45;
