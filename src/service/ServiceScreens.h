#pragma once
#include "ui/BoundEditor.h"
#include "ui/ListScreen.h"

class QLabel;

// "投诉处理": a complaint recorded (mode 0) or handled (mode 1).
class TFrmKefuToushuEdit : public TBoundEditor {
    Q_OBJECT
public:
    enum Mode { Record = 0, Handle = 1 };
    explicit TFrmKefuToushuEdit(int mode, QWidget *parent = nullptr);
    bool openComplaint(const QVariant &key);
    // "保存打印": saves, marks printed, prints the complaint form and closes.
    bool saveAndPrint();

protected:
    void validate(const ::Record &record) const override;
    QVariant writeRecord(const Database &db, const std::optional<::Record> &loaded, const ::Record &current) override;
    void afterLoad(const ::Record &record) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_mode;
};

// "投诉处理" list.
class TFrmKefuToushu : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmKefuToushu(QWidget *parent = nullptr);
    bool printCurrent();
    bool deleteCurrent();
    QLabel *countsLabel() const { return m_counts; }

protected:
    void afterQuery() override;
    void updateButtons() override;

private:
    QVariant currentKey() const;
    void open(int mode, bool current);
    QLabel *m_counts = nullptr;
};

// "黑名单基础信息".
class TFrmHeimingdanEdit : public TBoundEditor {
    Q_OBJECT
public:
    explicit TFrmHeimingdanEdit(QWidget *parent = nullptr);
    bool openEntry(const QVariant &key);
    // "保存|新增": saves, then prepares a new entry keeping the publishing date.
    bool saveAndNew();

protected:
    QVariant writeRecord(const Database &db, const std::optional<::Record> &loaded, const ::Record &current) override;
};

// "黑名单" list.
class TFrmHeimingdan : public TListScreen {
    Q_OBJECT
public:
    explicit TFrmHeimingdan(QWidget *parent = nullptr);
    bool deleteCurrent();

protected:
    void updateButtons() override;
    void rowActivated(int row) override;

private:
    void edit(bool current);
};

void OpenComplaintEdit(const QVariant &key, int mode, QWidget *parent = nullptr);
void OpenBlacklistEdit(const QVariant &key, QWidget *parent = nullptr);
// Prints the complaint form of a complaint (marked printed first).
bool PrintComplaintForm(const QVariant &key, QWidget *parent);

void registerServiceScreens();
