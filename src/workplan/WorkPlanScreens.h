/*
 * Declares the edit dialogs and list screens for work plans and overtime/leave records, all built
 * on TDocumentEditor and TDocumentListScreen. Each editor customises the base editor through
 * override hooks (validate, writeRecord and, for plans, afterLoad and modeChanged), and the free
 * Open functions show them modally. TWorkDocumentList holds the buttons, state filters and
 * printing shared by both lists. It leaves openEditor pure virtual, so each concrete list decides
 * which editor a row or button opens.
 */
#pragma once
#include "ui/DocumentEditor.h"
#include "workplan/WorkPlanService.h"

class QComboBox;
class QLabel;
class QStandardItemModel;
class QTabBar;
class ItemGridModel;

// "工作计划" + "添加" / "修改" / "完成处理".
class TFrmWorkPanlEdit : public TDocumentEditor {
    Q_OBJECT
public:
    // Stored as a plain int in m_mode, so the constructor and OpenWorkPlanEdit accept any int;
    // isCompletion is true only for the value 1.
    enum Mode { Change = 0, Completion = 1 };
    explicit TFrmWorkPanlEdit(int mode = Change, QWidget *parent = nullptr);
    bool openPlan(const QVariant &key);
    bool isCompletion() const { return m_mode == Completion; }
    bool canChange() const override;
    // "保存打印": saves, prints the plan (kind 12) and closes.
    bool savePrint();

protected:
    void validate(const Record &record) const override;
    QVariant writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current) override;
    void afterLoad(const Record &record) override;
    void modeChanged() override;

private:
    Record withPerson(Record record) const;
    int m_mode;
};

// "加班请假" + "添加" / "修改".
class TFrmWorkKaoheEdit : public TDocumentEditor {
    Q_OBJECT
public:
    explicit TFrmWorkKaoheEdit(QWidget *parent = nullptr);
    bool openRecord(const QVariant &key);
    bool savePrint();

protected:
    void validate(const Record &record) const override;
    QVariant writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current) override;
};

// Modal openers; true when the document was saved.
bool OpenWorkPlanEdit(const QVariant &key = {}, int mode = TFrmWorkPanlEdit::Change, QWidget *parent = nullptr);
bool OpenAttendanceEdit(const QVariant &key = {}, QWidget *parent = nullptr);

// The common part of both lists: "新增", "修改", "删除", "打印", "审核",
// the state filters and the button states.
class TWorkDocumentList : public TDocumentListScreen {
    Q_OBJECT
public:
    TWorkDocumentList(const Documents::DocumentKind &kind, int printKind, QWidget *parent = nullptr);
    bool printCurrentDocument();

protected:
    // Pure virtual: TWorkDocumentList cannot be instantiated itself, and TFrmWorkPanl and
    // TFrmWorkKaohe each supply the editor for their document kind.
    virtual void openEditor(const QVariant &key) = 0;
    void addCommonButtons();
    void addStateFilters();
    // TFrmWorkPanl overrides this again, so the plan list can add its own button rules on top of
    // the shared ones.
    void updateButtons() override;
    void rowActivated(int row) override;
    QString currentNumber() const;

private:
    // The print kind passed to the constructor, kept for printCurrentDocument; it is separate from
    // the document kind handed to the base list.
    int m_printKind;
};

class TFrmWorkPanl : public TWorkDocumentList {
    Q_OBJECT
public:
    explicit TFrmWorkPanl(QWidget *parent = nullptr);
    void completeCurrent();
    QComboBox *completionCombo() const { return m_completion; }

protected:
    void openEditor(const QVariant &key) override;
    void buildConditions(FilterBuilder &f) const override;
    void afterQuery() override;
    void updateButtons() override;

private:
    QComboBox *m_completion = nullptr;
};

class TFrmWorkKaohe : public TWorkDocumentList {
    Q_OBJECT
public:
    explicit TFrmWorkKaohe(QWidget *parent = nullptr);
    // Overridden here, unlike in the plan list, so the query can also serve the summary page.
    void runQuery() override;
    // 0 "明细表", 1 "汇总表".
    void showPage(int page);
    ItemGridModel *summaryModel() const { return m_summaryGrid; }

protected:
    void openEditor(const QVariant &key) override;
    void afterQuery() override;

private:
    void showTotals();
    QTabBar *m_pages = nullptr;
    // Raw summary data; m_summaryGrid is the grid model exposed through summaryModel for the "汇总表"
    // page.
    QStandardItemModel *m_summary = nullptr;
    ItemGridModel *m_summaryGrid = nullptr;
    QLabel *m_sums = nullptr;
};

void registerWorkPlanScreens();
