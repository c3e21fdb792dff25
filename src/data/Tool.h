#pragma once

#include <cstdint>

class I_RJCommandReceive;

// Progress commands that a tool or scanner sends to the action that owns it.
// Each is a fresh command handed to I_RJCommandReceive::CommandReceive and
// deleted by the sender right after the call.
constexpr uint32_t CMD_PROGRESS_CRC = 10001;       // UInt64 done, UInt64 file size
constexpr uint32_t CMD_PROGRESS_CRYPT = 10002;     // UInt64 done, UInt64 file size
constexpr uint32_t CMD_PROGRESS_DECRYPT = 10003;   // UInt64 done, UInt64 file size
constexpr uint32_t CMD_PROGRESS_GZIP = 10004;      // UInt64 bytes read, UInt64 source size
constexpr uint32_t CMD_PROGRESS_GUNZIP = 10005;    // UInt64 bytes written, UInt64 expected size
constexpr uint32_t CMD_PROGRESS_DIR = 10008;       // text: the folder being walked
constexpr uint32_t CMD_PROGRESS_SCAN = 10009;      // UInt64 total size, UInt32 item count
constexpr uint32_t CMD_PROGRESS_UPLOAD = 10010;    // UInt64 bytes sent, UInt64 bytes to send
constexpr uint32_t CMD_PROGRESS_DOWNLOAD = 10011;  // UInt64 bytes received, UInt64 expected size
constexpr uint32_t CMD_PROGRESS_MAILCOUNT = 10012; // UInt64 total size, UInt32 item count
constexpr uint32_t CMD_PROGRESS_MAIL = 10015;      // text

// A worker that an action owns and runs on the action's thread. It reports
// progress to its receiver; Cancel and ResetCancel may come from any thread.
class I_RJTool {
public:
    // Not owned; null sends no progress.
    virtual void SetReceiver(I_RJCommandReceive* receiver) = 0;
    // Asks the running or next operation to stop; the file tools ignore the code.
    virtual void Cancel(int32_t code) = 0;
    virtual void ResetCancel() = 0;
    virtual ~I_RJTool();
};
