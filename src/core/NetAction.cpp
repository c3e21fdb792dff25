/*
 * Cancels and resets the base action first, then its client.
 */
#include "core/NetAction.h"

void C_RJNetAction::Cancel(qint32 code)
{
    C_RJAction::Cancel(code);
    m_net.Cancel(code);
}

void C_RJNetAction::ResetCancel()
{
    C_RJAction::ResetCancel();
    m_net.ResetCancel();
}
