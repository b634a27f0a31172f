/*
 * Writes the opening and closing operation-log lines. Each is guarded by its own done flag, and
 * nothing is written for an empty module or without DM_data.
 */
#include "ui/ScreenLog.h"
#include "app/CoreServices.h"
#include "app/DataModule.h"

void ScreenLog::opened()
{
    if (!m_openDone && m_logOpening && !m_module.isEmpty() && DM_data)
        write_sys_log(DM_data->UserId, m_module, QStringLiteral("进入") + m_module);
    // Marked done even when nothing was written, so a later show cannot write the opening line.
    m_openDone = true;
}

void ScreenLog::closed()
{
    if (!m_closeDone && !m_module.isEmpty() && DM_data)
        write_sys_log(DM_data->UserId, m_module, QStringLiteral("退出") + m_module);
    m_closeDone = true;
}
