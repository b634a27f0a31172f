/*
 * Writes a window's opening and closing lines to the system log, each at most once. closed() uses
 * whether the opening line was actually written to honour setCloseOnlyAfterOpen. Nothing is
 * written without a DM_data session.
 */
#include "core/ScreenLog.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"

void ScreenLog::opened()
{
    if (!m_openDone && m_enabled && m_logOpening && !m_module.isEmpty() && DM_data) {
        write_sys_log(DM_data->UserId, m_module, QStringLiteral("进入") + m_module);
        m_openWritten = true;
    }
    // The call is marked done even when nothing was written, so a second opened() does nothing.
    m_openDone = true;
}

void ScreenLog::closed()
{
    if (m_closeDone || (m_closeOnlyAfterOpen && !m_openWritten)) return;
    const QString module = m_closeModule.isEmpty() ? m_module : m_closeModule;
    if (m_enabled && !module.isEmpty() && DM_data) write_sys_log(DM_data->UserId, module, QStringLiteral("退出") + module);
    m_closeDone = true;
}
