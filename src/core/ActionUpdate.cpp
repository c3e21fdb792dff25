/*
 * Lets the program update itself only when no conflicting run is going, and turns the outcome into
 * messages for the GUI. CheckNow and the automatic checks drive the checker, whose callbacks come
 * back through Checker to the owning action. UpdateBegin may veto the update, while UpdateEnd and
 * InstallFailed report how it ended. m_allowed links them: UpdateBegin sets it, and UpdateEnd
 * reads it to choose its notice.
 */
#include "core/ActionUpdate.h"

#include "base/CommandIds.h"
#include "base/Log.h"
#include "core/Scheduler.h"
#include "net/UpdateChecker.h"

namespace {

// Runs that an update must not replace the program under, in the order asked.
constexpr quint32 kBlockingRuns[] = {CMD_BACKUP, CMD_REQUEST_RESTORE, CMD_DELETE, CMD_RESTORE_LIST,
                                     CMD_REQUEST_DELETE};
// Notices (CMD_NOTICE) of the update's progress.
constexpr quint32 kNoticeUpdateStarting = 37;
constexpr quint32 kNoticeUpdateDone = 38;
constexpr quint32 kNoticeUpdateFailed = 36;

} // namespace

// The checker hands its two callbacks to the action that owns it.
class C_RJActionUpdate::Checker final : public C_RJUpgrade {
public:
    explicit Checker(C_RJActionUpdate& owner) : m_owner(owner) {}
    // Stops the automatic checks while the overrides below still exist; once the base class
    // destructor runs, a callback would no longer reach them.
    ~Checker() override { SetAutoUpdate(false, 0); }

    void UpdateBegin(bool& proceed) override { m_owner.UpdateBegin(proceed); }
    void UpdateEnd(bool updated, bool& flag) override { m_owner.UpdateEnd(updated, flag); }
    void InstallFailed() override { m_owner.InstallFailed(); }

private:
    C_RJActionUpdate& m_owner;
};

C_RJActionUpdate::C_RJActionUpdate() : m_checker(std::make_unique<Checker>(*this)) {}

C_RJActionUpdate::~C_RJActionUpdate()
{
    // On failure ownership is given up without deleting, because destroying the checker would free
    // an object its thread still uses.
    if (!m_checker->SetAutoUpdate(false, 0))
        m_checker.release();
}

void C_RJActionUpdate::InitChecker()
{
    m_checker->Init();
}

void C_RJActionUpdate::SetAutoUpdate(bool on, int minutes)
{
    m_checker->SetAutoUpdate(on, minutes);
}

void C_RJActionUpdate::CheckNow()
{
    // Cleared first, so that a check stopped before or in UpdateBegin does not end with a failure
    // notice because of an earlier one.
    m_allowed = false;
    m_checker->Update();
}

int C_RJActionUpdate::Action()
{
    CheckNow();
    return 0;
}

void C_RJActionUpdate::UpdateBegin(bool& proceed)
{
    if (!proceed)
        return;
    I_RJScheduler* scheduler = GetScheduler();
    for (quint32 id : kBlockingRuns) {
        if (scheduler && scheduler->IsRunning(id)) {
            LogText(2, QStringLiteral("C_RJActionUpdate::UpdateBegin() > action is running = NO UPDATE"));
            proceed = false;
            return;
        }
    }
    m_allowed = true;
    SendAnswerUInt32(CMD_NOTICE, kNoticeUpdateStarting);
}

void C_RJActionUpdate::UpdateEnd(bool updated, bool&)
{
    // A check that did not update and was not let through gives no notice, only the false
    // CMD_UPDATE_RESULT below.
    if (updated)
        SendAnswerUInt32(CMD_NOTICE, kNoticeUpdateDone);
    else if (m_allowed)
        SendAnswerUInt32(CMD_NOTICE, kNoticeUpdateFailed);
    SendAnswerBool(CMD_UPDATE_RESULT, updated);
}

void C_RJActionUpdate::InstallFailed()
{
    SendAnswerUInt32(CMD_NOTICE, kNoticeUpdateFailed);
}
