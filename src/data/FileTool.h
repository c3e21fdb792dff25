#pragma once

#include "data/Tool.h"

#include <QMutex>

#include <atomic>
#include <cstdint>

// Base of the file tools: the receiver of the progress commands and the
// cancel flag. Cancel and ResetCancel take the mutex; the work loop reads the
// flag as an atomic, so checking it once per block costs next to nothing.
// Only ResetCancel clears the flag: a cancelled tool fails until then.
class C_RJFileTool : public I_RJTool {
public:
    void SetReceiver(I_RJCommandReceive* receiver) override { m_receiver = receiver; }
    void Cancel(int32_t code) override;
    void ResetCancel() override;

protected:
    bool IsCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    bool HasReceiver() const { return m_receiver != nullptr; }
    // Hands a new command (id, done, total) to the receiver, then deletes it.
    void SendProgress(uint32_t id, uint64_t done, uint64_t total);

private:
    I_RJCommandReceive* m_receiver = nullptr;
    std::atomic<bool> m_cancelled{false};
    QMutex m_mutex;
};
