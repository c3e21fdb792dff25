/*
 * Shared plumbing of the file tools: raising and clearing the cancel flag, packing progress into a
 * command for the receiver, and the block loop that feeds a file to a callback until it ends,
 * fails or is stopped.
 */
#include "data/FileTool.h"

#include "base/Command.h"
#include "base/CommandReceive.h"
#include "data/FileIO.h"

#include <memory>

void C_RJFileTool::Cancel(int32_t)
{
    QMutexLocker lock(&m_mutex);
    m_cancelled.store(true, std::memory_order_relaxed);
}

void C_RJFileTool::ResetCancel()
{
    QMutexLocker lock(&m_mutex);
    m_cancelled.store(false, std::memory_order_relaxed);
}

void C_RJFileTool::SendProgress(uint32_t id, uint64_t done, uint64_t total)
{
    if (!m_receiver)
        return;
    auto command = std::make_unique<C_RJCommand>();
    command->Init(id);
    command->AddUInt64(done);
    command->AddUInt64(total);
    m_receiver->CommandReceive(command.get());
}

C_RJFileTool::E_ReadEnd C_RJFileTool::ReadChunks(C_RJInputFile& in, void* buffer, size_t size,
                                                 const std::function<bool(size_t count)>& chunk) const
{
    for (;;) {
        const int64_t n = in.Read(buffer, size);
        if (n < 0)
            return E_ReadEnd::ReadError;
        if (n == 0)
            return E_ReadEnd::End;
        // The cancel is looked at after the read, so the block just read is dropped, while a read
        // that meets the end or an error reports that even with a cancel pending.
        if (IsCancelled() || !chunk(static_cast<size_t>(n)))
            return E_ReadEnd::Stopped;
    }
}
