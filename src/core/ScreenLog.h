#pragma once
#include <QString>

// The opening and closing lines a window writes to the operation log:
// "进入" + module once when shown, "退出" + module once when closed.
class ScreenLog {
public:
    void setModule(const QString &module) { m_module = module; }
    QString module() const { return m_module; }
    // Some screens write no opening line but still their closing one.
    void setLogOpening(bool on) { m_logOpening = on; }
    // Neither line at all.
    void setEnabled(bool on) { m_enabled = on; }
    // The closing line under another module name than the opening one.
    void setCloseModule(const QString &module) { m_closeModule = module; }
    // Write the closing line only when the opening line was written (a
    // screen that was never shown leaves no trace).
    void setCloseOnlyAfterOpen(bool on) { m_closeOnlyAfterOpen = on; }
    void opened();
    void closed();

private:
    QString m_module;
    QString m_closeModule;
    bool m_enabled = true;
    bool m_logOpening = true;
    bool m_closeOnlyAfterOpen = false;
    bool m_openDone = false;
    bool m_openWritten = false;
    bool m_closeDone = false;
};
