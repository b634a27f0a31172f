#pragma once
#include "admin/SysLogService.h"
#include "ui/ListScreen.h"

#include <QDialog>
#include <functional>

class QDateTimeEdit;
class QLineEdit;

// "查询条件设置": operator (typed, or picked), content and a time range.
class TFrm_syslog_query : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_syslog_query(QWidget *parent = nullptr);

    QLineEdit *operatorEdit() const { return m_operator; }
    QLineEdit *operatorIdEdit() const { return m_operatorId; }
    QLineEdit *contentEdit() const { return m_content; }
    QDateTimeEdit *fromEdit() const { return m_from; }
    QDateTimeEdit *toEdit() const { return m_to; }
    SysLog::Conditions conditions() const;

    // "确定(&O)": resolves the operator, then accepts.
    void confirm();
    // The pick button: the operator list of the pick dialog.
    void pickOperator();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_operator, *m_operatorId, *m_content;
    QDateTimeEdit *m_from, *m_to;
};

// "系统日志": the operation log, its query dialog, deleting and clearing
// entries, and the export to a spreadsheet file.
class Tfrm_syslog : public TListScreen {
    Q_OBJECT
public:
    explicit Tfrm_syslog(QWidget *parent = nullptr);

    // The buttons' handlers.
    void btnRefreshClick();
    void btnQueryClick();
    void btnDeleteClick();
    void btnClearClick();
    void btnExportClick();
    // Runs the list of every category under the given conditions (none: every entry).
    void runSearch(const SysLog::Conditions *conditions);

    // Asks for the export file; replaced by tests.
    std::function<QString(QWidget *)> chooseExportFile;
    // Runs the query dialog; replaced by tests. Returns the conditions or
    // nothing when left with "返回(&C)".
    std::function<bool(QWidget *, SysLog::Conditions *)> runQueryDialog;

protected:
    void prepareFirstShow() override;
    void updateButtons() override;
    void handleDbError(const DbError &e, const QString &handler) override;

private:
    void openDeviceList(const QString &handler);
    bool m_clearAllowed = false;
};
