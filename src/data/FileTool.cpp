#include "data/FileTool.h"

#include "base/Command.h"
#include "base/CommandReceive.h"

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
