#pragma once
#include <QString>

// The opening and closing lines a window writes to the operation log:
// "进入" + module once when shown, "退出" + module once when closed.
class ScreenLog {
public:
    void setModule(const QString &module) { m_module = module; }
    QString module() const { return m_module; }
    void setLogOpening(bool on) { m_logOpening = on; }
    void opened();
    void closed();

private:
    QString m_module;
    bool m_logOpening = true;
    bool m_openDone = false;
    bool m_closeDone = false;
};
