#pragma once
#include "customers/CustomerService.h"
#include "ui/BoundEditor.h"

#include <QDialog>
#include <functional>

class QAbstractItemView;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TMoneyEdit;

// "客户基础信息": one customer, new, changed or only viewed. The code and
// the discount, points and stored-value fields of an existing customer are
// read-only from the moment the record shows unless the operator holds
// rights 300105 / 300104; the service refuses them the same way.
class TFrmCustomListEdit : public TBoundEditor {
    Q_OBJECT
public:
    explicit TFrmCustomListEdit(QWidget *parent = nullptr);

    // Shows the customer (an invalid id: a new one); false when it could not
    // be read (the window then never saves).
    bool openCustomer(const QVariant &customId, bool viewOnly);

    QPushButton *btnSaveClose = nullptr;   // "保存|关闭"
    QPushButton *btnSaveNew = nullptr;     // "保存|新增"
    QPushButton *btnSave = nullptr;        // "保存"
    QPushButton *btnPicture = nullptr;     // "人员图片"
    QPushButton *btnClose = nullptr;

    // The picture manager of the customers' pictures (owner id, caption
    // number, read-only); set by the area that offers it. Without it
    // "人员图片" stays disabled.
    static std::function<void(QWidget *, qint64, const QString &, bool)> &pictureOpener();

    bool canChange() const override;
    void btnSaveNewClick();
    void btnPictureClick();

protected:
    void validate(const Record &record) const override;
    QVariant writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current) override;
    void modeChanged() override;

private:
    void updateCaption();
    bool m_viewOnly = false;
};

// Opens the edit window modally; `list` (with the column holding
// CustomID) is walked with "上一条" / "下一条". Returns the dialog's result.
int OpenCustomerEdit(QWidget *parent, const QVariant &customId, bool viewOnly, QAbstractItemView *list = nullptr,
                     int keyColumn = -1);

// "客户类型" (kind 0) and "赠品管理" (kind 1): the rows of one kind and the
// four fields below them, in the states adding, changing, idle and showing.
class TFrmCustomType : public QDialog {
    Q_OBJECT
public:
    enum class State { Idle, Adding, Changing, Showing };
    explicit TFrmCustomType(CustomerService::TypeKind kind, QWidget *parent = nullptr);

    QTableWidget *DBGrid1 = nullptr;
    QLineEdit *edtName = nullptr;
    TMoneyEdit *edtDis = nullptr;
    TMoneyEdit *edtJifen = nullptr;
    QLineEdit *edtNote = nullptr;
    QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnSave = nullptr, *btnCancel = nullptr,
                *btnClose = nullptr;

    State state() const { return m_state; }
    void setState(State s);
    // Double-click on a row: shows it.
    void showRow(int row);
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnSaveClick();
    void reload();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    CustomerService::TypeKind m_kind;
    CustomerService::TypeCaptions m_captions;
    State m_state = State::Idle;
    qint64 m_shownId = -1;
    bool m_logged = false;
};
