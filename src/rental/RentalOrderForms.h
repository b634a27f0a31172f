#pragma once
#include <QDialog>
#include <QVector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// "信息跟踪" (mode 1: notes the operators enter) and "改动日志" (mode 0: the
// lines the system writes) of a rental order (CarRepInfo_Change).
class TFrmFixChangeEdit : public QDialog {
    Q_OBJECT
public:
    TFrmFixChangeEdit(qint64 orderId, const QString &number, int mode, QWidget *parent = nullptr);

    int rowCount() const;
    // "新增", "修改", "删除", "取消", "保存"; each true when it did its work.
    void addNote();
    bool editNote();
    bool deleteNote();
    void cancelEdit();
    bool saveNote();

protected:
    void done(int r) override;

private:
    void reload();
    void showCurrent();
    void setEditing(bool on);

    qint64 m_orderId;
    QString m_number;
    int m_mode;
    bool m_editing = false;
    qint64 m_editingId = 0;     // 0: a new note
    QVector<qint64> m_ids;
    QTableWidget *m_grid = nullptr;
    QComboBox *m_type = nullptr;
    QPlainTextEdit *m_content = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_add = nullptr, *m_edit = nullptr, *m_delete = nullptr, *m_cancel = nullptr, *m_save = nullptr;
};

// "图片管理": the pictures of an order (owner kind 0) or a customer (2)
// in ImgDataInfo.
class TFrmFixImageInfo : public QDialog {
    Q_OBJECT
public:
    TFrmFixImageInfo(qint64 ownerId, const QString &number, int ownerKind, bool readOnly, QWidget *parent = nullptr);

    int pictureCount() const { return m_ids.size(); }
    // Adds a picture file; false with the message when it cannot be read.
    bool addPicture(const QString &fileName);
    bool deleteCurrent();
    void step(int by);

protected:
    void done(int r) override;

private:
    void reload();
    void showCurrent();
    void updateButtons();

    qint64 m_owner;
    QString m_number;
    int m_kind;
    bool m_readOnly;
    int m_current = -1;
    QVector<qint64> m_ids;
    QLabel *m_view = nullptr, *m_count = nullptr;
    QPushButton *m_prior = nullptr, *m_next = nullptr, *m_add = nullptr, *m_delete = nullptr;
};

// The openers the order and customer windows use.
void OpenRentalNotes(qint64 orderId, const QString &number, int mode, QWidget *parent);
void OpenPictureManager(qint64 ownerId, const QString &number, int ownerKind, bool readOnly, QWidget *parent);
