#pragma once

#include "data/Tool.h"

#include <QMutex>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

class C_RJInputFile;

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

    enum class E_ReadEnd { End, ReadError, Stopped };
    // Hands the file to `chunk` one buffer at a time (only the last may be
    // short), looking for a cancel before each. Stopped by a cancel or by a
    // false from `chunk`.
    E_ReadEnd ReadChunks(C_RJInputFile& in, void* buffer, size_t size,
                         const std::function<bool(size_t count)>& chunk) const;

private:
    I_RJCommandReceive* m_receiver = nullptr;
    std::atomic<bool> m_cancelled{false};
    QMutex m_mutex;
};
