#pragma once
#include "core/ScreenLog.h"

#include <QDialog>

// A modal window that writes "进入" + its module to the operation log when
// shown and "退出" + its module when closed.
class TLoggedDialog : public QDialog {
    Q_OBJECT
public:
    explicit TLoggedDialog(QWidget *parent = nullptr);
    void setLogModule(const QString &module) { m_log.setModule(module); }
    QString logModule() const { return m_log.module(); }

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    ScreenLog m_log;
};
