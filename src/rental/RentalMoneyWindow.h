#pragma once
#include "db/Database.h"
#include "db/TableDef.h"

#include <functional>
#include <memory>

#include <QDialog>
#include <optional>

class QComboBox;
class RecordCursor;
class QGridLayout;
class QLineEdit;
class QPushButton;
class TMoneyEdit;
class Money;

// The rental order chooser of the windows that work on one existing order:
// the rental query in pick mode with its state preselected, mode 3 "未结算",
// mode 4 "押金未退完". Returns the chosen order number, empty when none was
// chosen.
QString PickRentalOrder(int mode, QWidget *parent);

// The frame of the windows that work on one order at a time (return and
// settlement, deposit refund): the order number field with "查询" (only
// when opened without an order; a double click or its button picks an open
// order), loading the order by id, the log lines "进入<menu> 单号：" on every
// load and "退出<menu>单号：" on closing, and the shared look of read-only
// and amount fields. A window that could not load an order has none and
// never saves.
class TRentalMoneyWindow : public QDialog {
    Q_OBJECT
public:
    ~TRentalMoneyWindow() override;
    qint64 orderId() const { return m_id; }
    const Record &order() const { return m_order; }
    // Finds the order by the number typed (trimmed) and loads it; an unknown
    // number changes nothing. True when an order was loaded.
    bool query();
    // Loads the order again from the database; false when it failed.
    bool loadOrder(qint64 id);

    // The list "上一条" / "下一条" walk (its column keyColumn holds FixNum),
    // as on the order window; the window takes ownership and shows the two
    // buttons. Each step loads the order of the new row.
    void setRecordList(RecordCursor *list, int keyColumn);
    void movePrior();
    void moveNext();

    template <typename W>
    W *field(const char *name) const { return findChild<W *>(QString::fromLatin1(name)); }

protected:
    TRentalMoneyWindow(const QString &objectName, const QString &caption, const QString &menu, int pickMode, qint64 id,
                       QWidget *parent);
    // Builds the order number row; the derived window adds its fields below
    // and calls finish() last.
    QGridLayout *grid() const { return m_grid; }
    void finish(QWidget *lastInput);

    // Fills the window from the order (the loaded flag is off meanwhile).
    virtual void showOrder(const Record &order) = 0;
    bool isLoaded() const { return m_loaded; }

    QLineEdit *shownField(const char *name, int row, int col, const QString &caption, int span = 1);
    TMoneyEdit *moneyField(const char *name, int row, int col, const QString &caption, bool editable);
    QComboBox *staffField(const char *name, int row, int col, const QString &caption, int roleKind);
    void addInput(QWidget *input, int row, int col, const QString &caption, int span = 1);
    void addOrderNumber(int row, const QString &caption);
    QPushButton *button(const char *name, const QString &text);

    // Money shown "%0.2f" when not zero, blank otherwise.
    static void showMoney(TMoneyEdit *edit, const std::optional<Money> &value);
    static void showMoney(TMoneyEdit *edit, const Record &order, const QString &column);
    // Date-times "yyyy-MM-dd hh:mm", dates "yyyy-MM-dd"; blank before 1901-01-02.
    static QString timeText(const Record &order, const QString &column, bool withTime = true);
    static void selectStaff(QComboBox *combo, const QString &code);
    static QString staffCode(const QComboBox *combo);

    // The checks every save starts with: an order number ("请选择租赁单后，才保存！")
    // and a loaded order (silently).
    bool checkOrderChosen();
    // A rule or input error of a save: the message, and the focus on the
    // field it names.
    void showRefusal(const QString &message, const QString &field);
    void showSaveError(const std::exception &e, const QString &handler);
    // Runs the order's change `apply`: with system parameter 8 on and a net
    // amount (beyond 0.0001) inside the receipt dialog's one transaction,
    // preset to `net` (negative pays out), after a trial run that is rolled
    // back so a refusal shows before the dialog opens; otherwise on its own.
    // False when the operator closed the receipt dialog ("收款取消，如需要操作请
    // 重新保存！" is shown); errors of `apply` are thrown.
    bool applyWithReceipt(const QString &title, Money net, const std::function<void(const Database &)> &apply);
    // The save of both windows: applyWithReceipt with its refusals and errors
    // shown, then "保存成功！" and the order read again, so a second click
    // cannot send the same money twice. True when saved.
    bool saveWithReceipt(const QString &title, Money net, const std::function<void(const Database &)> &apply);

    void done(int r) override;

private:
    void pick();
    void step(int by);

    QString m_menu;
    int m_pickMode;
    qint64 m_id = -1;
    Record m_order;
    bool m_loaded = false, m_closed = false;
    QGridLayout *m_grid;
    QLineEdit *m_code;
    QPushButton *m_query;
    class QHBoxLayout *m_buttons;
    std::unique_ptr<RecordCursor> m_list;
    int m_keyColumn = -1;
    QPushButton *m_prior = nullptr, *m_next = nullptr;
};
