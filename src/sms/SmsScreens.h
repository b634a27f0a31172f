#pragma once
#include "sms/SmsQueue.h"
#include "ui/ListScreen.h"
#include "ui/LoggedDialog.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QCheckBox;
class QTabWidget;
class QTableWidget;

// The sender for staff, whose keys are their codes. `docNo` is the business
// document the messages belong to ("单号："), blank for none.
void OpenSmsSenderFor(const QVariantList &keys, int kind, const QString &docNo, QWidget *parent);
// The message dialog: mode 0 new, 1 change, 2 view; id = DxRecnum.
bool OpenSmsEdit(int mode, qint64 id, QWidget *parent);
// "短信导入": messages from a spreadsheet into the queue, modal.
void OpenSmsImport(QWidget *parent);
void registerSmsScreens();

// "短信发送": ticks recipients and queues one message per ticked row.
class TFrmPlmsg : public TLoggedDialog {
    Q_OBJECT
public:
    TFrmPlmsg(int kind, const QVector<SmsQueue::Recipient> &recipients, const QString &docNo, QWidget *parent = nullptr);
    QVector<SmsQueue::Recipient> recipients() const { return m_rows; }
    QPlainTextEdit *textBox() const { return m_text; }
    void setAll(bool on);
    bool btnSubmitClick();

private:
    void fillList();
    int m_kind;
    QString m_docNo;
    QVector<SmsQueue::Recipient> m_rows;
    QTableWidget *m_list = nullptr;
    QPlainTextEdit *m_text = nullptr;
};

// "短信--编辑".
class TDuanXinEdit : public TLoggedDialog {
    Q_OBJECT
public:
    TDuanXinEdit(int mode, qint64 id, QWidget *parent = nullptr);
    bool loadFailed() const { return m_loadFailed; }
    bool btnSaveClick();
    void btnAddClick();
    void btnEditClick();
    QLineEdit *numberBox() const { return m_number; }
    QPlainTextEdit *textBox() const { return m_text; }
    bool saved() const { return m_saved; }

private:
    void setEditing(bool on);
    void load();
    qint64 m_id;
    bool m_new = false, m_editing = false, m_loadFailed = false, m_saved = false;
    QLineEdit *m_bh = nullptr;
    QLineEdit *m_number = nullptr;
    QPlainTextEdit *m_text = nullptr;
};

// "短信记录".
class TDuanxin : public TListScreen {
    Q_OBJECT
public:
    explicit TDuanxin(QWidget *parent = nullptr);
    qint64 currentMessage() const;
    QList<qint64> listedMessages(bool unsentOnly) const;
    void markAll(bool sent);
    void sendMessages(const QList<qint64> &ids);
    void deleteMessages(const QList<qint64> &ids);

protected:
    void rowActivated(int row) override;
};

// "短信促销".
class TFrmMsgChuxiao : public TLoggedDialog {
    Q_OBJECT
public:
    explicit TFrmMsgChuxiao(QWidget *parent = nullptr);
    void setRandomCount(int n);
    QTabWidget *textTabs() const { return m_tabs; }
    bool btnSendClick();
    void btnClearClick();

private:
    QTabWidget *m_numberTabs = nullptr;
    QPlainTextEdit *m_numbers = nullptr;
    QLineEdit *m_prefix = nullptr, *m_from = nullptr, *m_to = nullptr;
    QCheckBox *m_random = nullptr;
    QSpinBox *m_count = nullptr;
    QTabWidget *m_tabs = nullptr;
    QList<QPlainTextEdit *> m_texts;
};
