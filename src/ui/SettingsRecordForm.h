#pragma once
#include <QBoxLayout>
#include <functional>
#include "core/SettingsRecord.h"
#include "db/Database.h"
#include "core/ScreenLog.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TMoneyEdit;
class QWidget;

// Base of the settings windows: inputs bound to columns of one settings
// record. Text is trimmed; secrets are shown masked and kept scrambled
// (CryptPassword) for services that must receive them back; numbers that do
// not parse take their default; amounts are checked (checkInputs()) before a
// screen saves. Screens add their own checks and save.
class TSettingsRecordForm : public QDialog {
    Q_OBJECT
public:
    explicit TSettingsRecordForm(QWidget *parent = nullptr);
    ~TSettingsRecordForm() override;

    void bindText(QLineEdit *edit, const QString &column);
    void bindMemo(QPlainTextEdit *edit, const QString &column);
    void bindCheck(QCheckBox *box, const QString &column);
    // Integer box: a text that is not a number stores defaultValue.
    void bindInt(QLineEdit *edit, const QString &column, const QVariant &defaultValue);
    // Amount box: blank stores null; a text that is not an amount is never
    // stored (checkInputs() refuses it, collect() leaves the column out).
    void bindMoney(TMoneyEdit *edit, const QString &column);
    // Password of an outside service: masked, scrambled in the record,
    // null when blank.
    void bindSecret(QLineEdit *edit, const QString &column);
    // Drop-down whose index is stored.
    void bindIndex(QComboBox *combo, const QString &column);

    // Fills the inputs from record values (missing columns leave inputs empty).
    void fill(const QVariantMap &values);
    // The stored form of every bound input.
    QVariantMap collect() const;
    // False, with a message naming the field and the focus on it, when an
    // amount box holds something that is not an amount.
    bool checkInputs();
    QStringList boundColumns() const;

    // Writes "进入" + module when shown and "退出" + module when closed.
    void setLogModule(const QString &module) { m_log.setModule(module); }

    // True when the record could not be read: the window must not open, so
    // that empty boxes are never saved over the stored values.
    bool loadFailed() const { return m_loadFailed; }

protected:
    // The row under a settings window: a stretch, the confirming button
    // (named and captioned by the window, running onConfirm) and "关闭"
    // (btnClose). Returns the row so a window can put more buttons in front.
    QHBoxLayout *addButtonRow(QBoxLayout *layout, const QString &confirmName, const QString &confirmText,
                              std::function<void()> onConfirm);
    void markLoadFailed() { m_loadFailed = true; }
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    enum class Kind { Text, Memo, Check, Int, Money, Secret, Index };
    struct Binding {
        Kind kind;
        QPointer<QWidget> widget;
        QString column;
        QVariant defaultValue;
    };
    QVector<Binding> m_bindings;
    ScreenLog m_log;
    bool m_styled = false;
    bool m_loadFailed = false;
};
