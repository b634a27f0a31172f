/*
 * Provides the follow-up visit dialog and the two lists that open it. TFrmHuifangEdit loads one
 * rental order or one customer through FollowUp, shows its visit history and tickable options
 * taken from the dictionary, and passes the entered visit to FollowUp::recordVisit; after a
 * successful save it reloads itself. When a list opens the dialog, it hands over a RecordCursor
 * over that list, and the previous and next buttons move the cursor and reload.
 * TFrmZulinHuifangList is the rental follow-up query, with batch SMS and a reminder-driven first
 * show. TFrmHuifangList lists customers on one tab and their visits on a second, both built from
 * one set of filter conditions.
 */
#include "service/FollowUpScreens.h"

#include "core/CommonServices.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/Sql.h"
#include "rental/RentalOrderWindow.h"
#include "settings/Dictionary.h"
#include "shell/ScreenRegistry.h"
#include "ui/DataGrid.h"
#include "ui/GridColumns.h"
#include "ui/Combos.h"
#include "ui/Messages.h"
#include "ui/RecordEditor.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Converts a UTF-8 literal; the Chinese captions and messages need this rather than Latin-1.
QString s(const char *text) { return QString::fromUtf8(text); }

// Width 80 and text kind are the defaults, so most columns give only a field and a caption.
GridColumn col(const char *field, const char *caption, int width = 80, ColumnKind kind = ColumnKind::Text)
{
    return GridColumn{QString::fromLatin1(field), s(caption), width, kind};
}

// The caption is UTF-8 and the condition Latin-1. An empty condition (as for "全部") adds no
// restriction.
FilterChoice choice(const char *caption, const char *sql) { return {s(caption), QString::fromLatin1(sql)}; }

// Rights checked by the buttons, the follow-up actions and the screen registry below.
constexpr int RightFollowUpList = 201900;
constexpr int RightDoFollowUp = 201901;
constexpr int RightFollowUpSms = 201902;
constexpr int RightCustomerFollowUp = 301100;

// "列设置": "设置显示列" / "恢复默认列" for the grid section in force when
// the menu opens.
void attachColumnMenu(TListScreen *screen, QPushButton *b)
{
    // The menu is cleared and refilled on every aboutToShow, so items do not pile up and the
    // entries follow the grid section current at that moment, which the customer list changes per
    // tab. The qualified call uses the TListScreen version even if a subclass overrides
    // fillGridMenu.
    auto *menu = new QMenu(b);
    menu->setObjectName(s("mnuColumns"));
    QObject::connect(menu, &QMenu::aboutToShow, screen, [screen, menu] {
        menu->clear();
        screen->TListScreen::fillGridMenu(menu);
    });
    b->setMenu(menu);
}

// Walks a list screen's rows and gives each row's key.
class KeyCursor : public ViewRecordCursor {
public:
    // Row movement comes from ViewRecordCursor over the list's grid. value ignores the column
    // asked for and returns the model's key at the current row, so callers pass key column 0.
    explicit KeyCursor(TListScreen *list) : ViewRecordCursor(list->grid()), m_list(list) {}
    QVariant value(int) const override { return m_list->model()->keyAt(row()); }

private:
    TListScreen *m_list;
};

} // namespace

// ---------------------------------------------------------------- editor

TFrmHuifangEdit::TFrmHuifangEdit(qint64 id, FollowUp::Mode mode, RecordCursor *list, int keyColumn, QWidget *parent)
    : QDialog(parent), m_id(id), m_mode(mode), m_list(list), m_keyColumn(keyColumn)
{
    // The title depends on the mode, and the order-number label is shown only in order mode.
    setObjectName(s("TFrmHuifangEdit"));
    setWindowTitle(mode == FollowUp::OrderMode ? s("租赁回访") : s("客户回访"));
    resize(860, 620);
    auto *top = new QVBoxLayout(this);
    m_code = new QLabel(this);
    m_code->setObjectName(s("lblDanhao"));
    m_code->setVisible(mode == FollowUp::OrderMode);
    top->addWidget(m_code);

    auto *form = new QGridLayout;
    top->addLayout(form);
    int cell = 0;
    // Lays out four caption-and-field pairs per grid row. Example: the sixth field (cell 5) goes
    // to row 5/4 = 1, its label in column (5%4)*2 = 2 and the field in column 3.
    auto place = [&](const char *caption, QWidget *w) {
        form->addWidget(inputLabel(s(caption), w, this), cell / 4, (cell % 4) * 2);
        form->addWidget(w, cell / 4, (cell % 4) * 2 + 1);
        ++cell;
    };
    place("客户编号", m_customCode = readOnly("CustomCode"));
    place("客户名称", m_customName = readOnly("CustomName"));
    place("客户类型", m_customType = readOnly("CustomType"));
    place("性别", m_sex = readOnly("CustomSex"));
    place("手机号", m_phone = readOnly("MobilePhone"));
    place("地址", m_address = readOnly("CustomAdder"));
    place("积分", m_points = readOnly("DanJifen"));
    place("余额", m_balance = readOnly("DanMoneys"));

    // The nine columns match, in order, the nine field names that load reads from each history
    // row.
    m_history = new QTableWidget(0, 9, this);
    m_history->setObjectName(s("DBGrid1"));
    m_history->setHorizontalHeaderLabels({s("回访日期"), s("回访人员"), s("对驾驶员"), s("对业务员"), s("好评情况"), s("差评情况"),
                                          s("建议情况"), s("业务单号"), s("回访说明")});
    m_history->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_history->verticalHeader()->setDefaultSectionSize(22);
    m_history->setAccessibleName(s("回访记录"));
    top->addWidget(m_history, 1);

    auto *visit = new QGridLayout;
    top->addLayout(visit);
    m_options = new QListWidget(this);
    m_options->setObjectName(s("CheckListBox1"));
    m_options->setAccessibleName(s("回访选项"));
    visit->addWidget(m_options, 0, 0, 5, 1);
    // Each grade combo starts with an empty item, so no grade is chosen until the user picks one
    // and currentText is then empty.
    auto grades = [this](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->addItem(QString());
        c->addItems(FollowUp::grades());
        return c;
    };
    m_driver = grades("HuifangEnd");
    m_sales = grades("YewuHuifangResult");
    m_caller = readOnly("HuifangMan");
    m_date = new QDateEdit(this);
    m_date->setObjectName(s("HuifangDate"));
    m_date->setDisplayFormat(s("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(s("Notes"));
    visit->addWidget(inputLabel(s("对驾驶员"), m_driver, this), 0, 1);
    visit->addWidget(m_driver, 0, 2);
    visit->addWidget(inputLabel(s("对业务员"), m_sales, this), 1, 1);
    visit->addWidget(m_sales, 1, 2);
    visit->addWidget(inputLabel(s("回访人员"), m_caller, this), 2, 1);
    visit->addWidget(m_caller, 2, 2);
    visit->addWidget(inputLabel(s("回访日期"), m_date, this), 3, 1);
    visit->addWidget(m_date, 3, 2);
    visit->addWidget(inputLabel(s("回访说明"), m_notes, this), 4, 1);
    visit->addWidget(m_notes, 4, 2);

    auto *buttons = new QHBoxLayout;
    top->addLayout(buttons);
    auto button = [&](const char *name, const char *text, auto handler) {
        auto *b = new QPushButton(s(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
        return b;
    };
    auto *prior = button("btnPrior", "上一条", [this] { step(-1); });
    auto *next = button("btnNext", "下一条", [this] { step(1); });
    // Without a list to step through, the previous and next buttons stay disabled.
    prior->setEnabled(m_list != nullptr);
    next->setEnabled(m_list != nullptr);
    buttons->addStretch();
    m_save = button("btnSave", "保存", [this] { save(); });
    button("btnClose", "关闭", [this] { reject(); });

    // Logs entering the screen under the current user, or an empty user when DM_data is null; the
    // destructor logs leaving it.
    write_sys_log(DM_data ? DM_data->UserId : QString(), windowTitle(), s("进入") + windowTitle());
    // Loading comes last, after every widget it fills has been created.
    load();
}

TFrmHuifangEdit::~TFrmHuifangEdit()
{
    write_sys_log(DM_data ? DM_data->UserId : QString(), windowTitle(), s("退出") + windowTitle());
}

QLineEdit *TFrmHuifangEdit::readOnly(const char *name)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

void TFrmHuifangEdit::load()
{
    // Save stays disabled and m_loaded false until a load completes, so a missing subject or a
    // DbError leaves the dialog unable to save.
    m_loaded = false;
    m_save->setEnabled(false);
    try {
        const Database db = appDatabase();
        const FollowUp::Subject subject = FollowUp::loadSubject(db, m_mode, m_id);
        if (!subject.found) {
            ShowInfo(m_mode == FollowUp::OrderMode ? s("租赁单不存在，可能已被删除！") : s("客户不存在，可能已被删除！"), this);
            return;
        }
        m_code->setText(s("租赁单号：") + subject.orderCode);
        m_customCode->setText(subject.customCode);
        m_customName->setText(subject.customName);
        m_customType->setText(subject.customType);
        m_sex->setText(subject.sex);
        m_phone->setText(subject.phone);
        m_address->setText(subject.address);
        m_points->setText(subject.points);
        m_balance->setText(subject.balance);

        const auto rows = FollowUp::history(db, m_mode, m_id);
        m_history->setRowCount(int(rows.size()));
        static const char *const fields[] = {"HuifangDate", "HuifangManName", "HuifangEnd", "YewuHuifangResult", "HuifangNote1",
                                             "HuifangNote2", "HuifangNote3", "Dancode", "Notes"};
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 9; ++c) {
                QVariant v = rows.at(r).value(QString::fromLatin1(fields[c]));
                // Column 0 is converted to a date-time and shown to the minute; every other column
                // shows as plain text.
                const QString text = c == 0 ? Sql::toDateTime(v).toString(s("yyyy-MM-dd hh:mm")) : v.toString();
                m_history->setItem(r, c, new QTableWidgetItem(text));
            }

        m_options->clear();
        // Each heading item is enabled but not checkable, and its dictionary values follow it as
        // unchecked, checkable items. save passes every item's text and tick state, headings
        // included, to joinTicked.
        auto group = [&](const QString &heading, int itemId) {
            auto *h = new QListWidgetItem(heading, m_options);
            h->setFlags(Qt::ItemIsEnabled);
            for (const auto &v : Dictionary::values(db, itemId)) {
                auto *item = new QListWidgetItem(v.text, m_options);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
        };
        group(FollowUp::goodHeading(), FollowUp::GoodPoints);
        group(FollowUp::complaintHeading(), FollowUp::Complaints);
        group(FollowUp::suggestionHeading(), FollowUp::Suggestions);
        // The inputs are reset on every load, so after a save the form is empty for the next
        // visit, with today's server date and the current user as caller.
        m_driver->setCurrentIndex(0);
        m_sales->setCurrentIndex(0);
        m_notes->clear();
        m_caller->setText(DM_data ? DM_data->UserName : QString());
        m_date->setDate(db.serverNow().date());
        m_loaded = true;
        m_save->setEnabled(true);
    } catch (const DbError &e) {
        ShowInfo(e.message(), this);
    }
}

bool TFrmHuifangEdit::save()
{
    // Does nothing until load has succeeded.
    if (!m_loaded) return false;
    QStringList items;
    QVector<bool> ticked;
    for (int i = 0; i < m_options->count(); ++i) {
        items << m_options->item(i)->text();
        ticked << (m_options->item(i)->checkState() == Qt::Checked);
    }
    const FollowUp::OptionTexts texts = FollowUp::joinTicked(items, ticked);
    FollowUp::Visit v;
    v.mode = m_mode;
    v.id = m_id;
    v.driverResult = m_driver->currentText();
    v.salesResult = m_sales->currentText();
    v.goodPoints = texts.goodPoints;
    v.complaints = texts.complaints;
    v.suggestions = texts.suggestions;
    v.notes = m_notes->toPlainText();
    const Database db = appDatabase();
    // If the chosen date is the server's today, the visit takes the server's exact time. Otherwise
    // it takes the chosen date with the server's current time, e.g. server now 10:30 and an
    // earlier date chosen gives that date at 10:30. An invalid date leaves visitDate unset.
    if (m_date->date().isValid()) {
        const QDateTime now = db.serverNow();
        v.visitDate = m_date->date() == now.date() ? now : QDateTime(m_date->date(), now.time());
    }
    try {
        FollowUp::recordVisit(db, v, DM_data ? DM_data->UserId : QString());
    } catch (const InputError &e) {
        ShowInfo(e.message(), this);
        m_sales->setFocus();
        return false;
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
        return false;
    } catch (const DbError &) {
        ShowInfo(s("保存失败,请重新操作!"), this);
        return false;
    }
    ShowInfo(s("保存成功!"), this);
    // Reloading refreshes the history with the new visit and clears the inputs.
    load();
    return true;
}

void TFrmHuifangEdit::step(int delta)
{
    if (!m_list) return;
    // Moves only inside 0..count-1 and reports the first or last record otherwise. The new id is
    // read through the cursor at m_keyColumn, then everything is reloaded.
    const int row = m_list->row() + delta;
    if (row < 0) {
        ShowInfo(s("已到第一条记录!"), this);
        return;
    }
    if (row >= m_list->count()) {
        ShowInfo(s("已到最后一条记录!"), this);
        return;
    }
    m_list->setRow(row);
    m_id = m_list->value(m_keyColumn).toLongLong();
    load();
}

// Mode 1 opens the customer dialog and any other value the order dialog. The dialog is modal and
// lives on the stack, so the caller's cursor must stay valid until exec returns.
void OpenFollowUpEdit(qint64 id, int mode, RecordCursor *list, int keyColumn, QWidget *parent)
{
    TFrmHuifangEdit dialog(id, mode == 1 ? FollowUp::CustomerMode : FollowUp::OrderMode, list, keyColumn, parent);
    dialog.exec();
}

// ---------------------------------------------------------------- rental follow-up list

TFrmZulinHuifangList::TFrmZulinHuifangList(QWidget *parent) : TRentalQueryScreen(RentalQueries::Screen::FollowUp, parent)
{
    setObjectName(s("TFrmZulinHuifangList"));
    setScreenName(s("租赁回访查询"));
    setGridSection(s("DBGrid1_ZulinHuifangCX"));
    setExportTitle(s("租赁回访表"));
    // The query does not run when the screen is shown; prepareFirstShow runs it only for a
    // reminder-driven open.
    setQueryOnShow(false);
    m_fullHeight = 191;
    m_hideCaption = s("全屏");
    addStandardButtons(QueryButton | SearchButton);
    // The column button has no click handler of its own and works only through the attached menu.
    attachColumnMenu(this, addButton(s("btnColumns"), s("列设置"), 0, {}));
    addButton(s("btnClear"), s("清除条件"), 0, [this] { clearAll(); });
    addButton(s("btnHuifang"), s("执行回访"), RightDoFollowUp, [this] { followUpCurrent(); });
    addButton(s("btnDetail"), s("单据详情"), 0, [this] { rowActivated(grid()->currentIndex().row()); });
    addTickButtons();
    addButton(s("btnSms"), s("批量短信"), RightFollowUpSms, [this] { sendSms(); });
    addStandardButtons(ExportButton);
    addButton(s("btnFull"), s("全屏"), 0, [this] { toggleFilterPanel(); });
    addStandardButtons(CloseButton);
    addToolbarStretch();
    // Starts the state filter at the default follow-up state, if the filter panel has that combo.
    if (auto *state = filterPanel()->findChild<QComboBox *>(s("cbState")))
        state->setCurrentIndex(RentalQueries::followUpDefaultState());
}

void TFrmZulinHuifangList::prepareFirstShow()
{
    // When the screen is opened from the reminder (flag 1), the date condition is switched off,
    // the state is reset, the filter panel is hidden, and the full-screen button reads "查询". The
    // query is queued, so it runs after the show has finished.
    if (DM_data && DM_data->FollowUpFromReminder() == 1) {
        if (auto *date = filterPanel()->findChild<QCheckBox *>(s("chkDate"))) date->setChecked(false);
        if (auto *state = filterPanel()->findChild<QComboBox *>(s("cbState")))
            state->setCurrentIndex(RentalQueries::followUpDefaultState());
        filterPanel()->setVisible(false);
        if (QPushButton *full = button(s("btnFull"))) full->setText(s("查询"));
        QMetaObject::invokeMethod(this, [this] { runQuery(); }, Qt::QueuedConnection);
    }
}

void TFrmZulinHuifangList::closeEvent(QCloseEvent *event)
{
    // Clears the reminder flag on close, so the next normal open shows the filters and waits for a
    // query.
    if (DM_data) DM_data->FollowUpFromReminder() = 0;
    TRentalQueryScreen::closeEvent(event);
}

bool TFrmZulinHuifangList::sendSms() { return sendSmsToTicked(RightFollowUpSms); }

void TFrmZulinHuifangList::followUpCurrent()
{
    // Needs the follow-up right and a positive id on the current row. The dialog steps through
    // this list's rows, and the query is refreshed afterwards to show the changed state.
    if (!HasRight(RightDoFollowUp)) return;
    const qint64 id = idAt(grid()->currentIndex().row());
    if (id <= 0) return;
    KeyCursor cursor(this);
    OpenFollowUpEdit(id, FollowUp::OrderMode, &cursor, 0, this);
    refreshQuery();
}

void TFrmZulinHuifangList::rowActivated(int row)
{
    // The order alone, without the list to step through.
    const qint64 id = idAt(row);
    if (id > 0) OpenRentalOrder(id);
}

// ---------------------------------------------------------------- customer follow-ups

namespace {
// Names of the saved column layouts for the customer tab and the visits tab; showTab switches
// between them.
const char *const kCustomerSection = "DBGrid1_CustomHuifang1";
const char *const kVisitSection = "DBGrid2_CustomHuifang1";
} // namespace

TFrmHuifangList::TFrmHuifangList(QWidget *parent) : TListScreen(parent)
{
    setObjectName(s("TFrmHuifangList"));
    setScreenName(s("客户回访"));
    setGridSection(s(kCustomerSection));
    setExportTitle(s("客户回访信息表"));
    setQueryOnShow(false);
    // Per customer, HfCount and LastHfDate count and date only visits with HuifangFlag = 1. The
    // department and type names come from subqueries, and only types with TypeFlag 0 are matched.
    setBaseQuery(s("SELECT a.CustomID, a.CustomCode, a.CustomName, a.CustomSex, a.CustomTel, a.CustomAdder, a.DepartID, "
                   "(SELECT d.DepartName FROM Department d WHERE d.DepartID = a.DepartID) AS DepartName, "
                   "(SELECT t.TypeName FROM CustomInfo_Type t WHERE t.CustomType = a.CustomType AND t.TypeFlag = 0) AS TypeName, "
                   "(SELECT COUNT(*) FROM CustomInfo_Hf b WHERE b.CustomID = a.CustomID AND b.HuifangFlag = 1) AS HfCount, "
                   "(SELECT MAX(b.HuifangDate) FROM CustomInfo_Hf b WHERE b.CustomID = a.CustomID AND b.HuifangFlag = 1) AS LastHfDate "
                   "FROM CustomInfo a"));
    // Rows are keyed by CustomID, which KeyCursor returns, and sorted by customer code by default.
    setKey(s("CustomID"), {{s("CustomCode"), Qt::AscendingOrder}});
    setDepartScope(s("a"));
    setColumns({col("DepartName", "部门"), col("TypeName", "客户类型"), col("CustomCode", "客户编号", 90), col("CustomName", "客户名称", 100),
                col("CustomSex", "性别", 40), col("CustomTel", "电话", 100), col("CustomAdder", "地址", 160),
                col("HfCount", "回访次数", 60, ColumnKind::Int), col("LastHfDate", "回访日期", 110, ColumnKind::DateTime)});
    // The visits model uses the customer model's database but is queried separately, in runQuery.
    m_visits = new PagedQueryModel(model()->database(), this);
    m_visits->setColumns({col("DepartName", "部门"), col("TypeName", "客户类型"), col("CustomCode", "客户编号", 90),
                          col("CustomName", "客户名称", 100), col("CustomSex", "性别", 40), col("CustomTel", "电话", 100),
                          col("HuifangDate", "回访日期", 110, ColumnKind::DateTime), col("HuifangManName", "回访人员", 70),
                          col("HuifangEnd", "对驾驶员"), col("YewuHuifangResult", "对业务员"), col("HuifangNote1", "好评情况", 120),
                          col("HuifangNote2", "差评情况", 120), col("HuifangNote3", "建议情况", 120), col("Notes", "回访说明", 160)});

    // Starts disabled; updateButtons enables it only after a query finds customers.
    addButton(s("btnHuifang"), s("执行回访"), RightCustomerFollowUp, [this] { followUpCurrent(); })->setEnabled(false);
    addStandardButtons(QueryButton | SearchButton);
    attachColumnMenu(this, addButton(s("btnColumns"), s("列设置"), 0, {}));
    addStandardButtons(ExportButton | CloseButton);
    addToolbarStretch();
    addFilter({FilterKind::Text, s("edtCode"), s("客户编号"), {s("a.CustomCode")}});
    addFilter({FilterKind::Text, s("edtName"), s("客户名称"), {s("a.CustomName")}});
    addFilter({FilterKind::Text, s("edtTel"), s("电话"), {s("a.CustomTel"), s("a.CustomByTel")}});
    addFilter({FilterKind::Text, s("edtAdder"), s("地址"), {s("a.CustomAdder")}});
    addFilter({FilterKind::Text, s("edtSex"), s("性别"), {s("a.CustomSex")}});
    addFilter({FilterKind::IdCombo, s("cbType"), s("客户类型"), {s("a.CustomType")}, {}, {}, {},
               [](QComboBox *c) { LoadCustomTypeCombo(c); c->insertItem(0, QString()); c->setCurrentIndex(0); }});
    addFilter({FilterKind::IdCombo, s("cbDepart"), s("部门"), {s("a.DepartID")}, {}, {}, {}, [](QComboBox *c) { LoadLookupCombo(c, 2); }});
    // The state is bit 0 of CustomFlag: clear for active, set for disabled, and no condition for
    // all.
    addFilter({FilterKind::State, s("cbState"), s("状态"), {},
               {choice("正常", "a.CustomFlag & 1 = 0"), choice("停用", "a.CustomFlag & 1 = 1"), choice("全部", "")}});

    // The visit filters: only the visits tab reads them.
    auto *cell = new QWidget(this);
    auto *h = new QHBoxLayout(cell);
    h->setContentsMargins(0, 0, 0, 0);
    m_result = new QLineEdit(cell);
    m_result->setObjectName(s("edtHuifangResult"));
    m_visitFrom = new QDateEdit(QDate::currentDate(), cell);
    m_visitFrom->setObjectName(s("dtHuifangFrom"));
    m_visitTo = new QDateEdit(QDate::currentDate(), cell);
    m_visitTo->setObjectName(s("dtHuifangTo"));
    m_visitNotes = new QLineEdit(cell);
    m_visitNotes->setObjectName(s("edtHuifangNotes"));
    for (QDateEdit *d : {m_visitFrom, m_visitTo}) {
        d->setDisplayFormat(s("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    h->addWidget(inputLabel(s("回访结果"), m_result, cell));
    h->addWidget(m_result);
    h->addWidget(inputLabel(s("回访日期"), m_visitFrom, cell));
    h->addWidget(m_visitFrom);
    h->addWidget(inputLabel(s("至"), m_visitTo, cell));
    h->addWidget(m_visitTo);
    h->addWidget(inputLabel(s("回访说明"), m_visitNotes, cell));
    h->addWidget(m_visitNotes);
    addFilterCell(cell);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(s("PageControl1"));
    m_tabs->addTab(s("客户信息"));
    m_tabs->addTab(s("回访明细"));
    // The tab bar is inserted just above the grid, and only when the screen's layout is a
    // QVBoxLayout.
    if (auto *lay = qobject_cast<QVBoxLayout *>(layout())) lay->insertWidget(lay->indexOf(grid()), m_tabs);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) { showTab(i); });
}

int TFrmHuifangList::currentTab() const { return m_tabs->currentIndex(); }

void TFrmHuifangList::showTab(int index)
{
    if (m_tabs->currentIndex() != index) {
        m_tabs->setCurrentIndex(index);   // comes back here through currentChanged
        return;
    }
    // Tab 1 swaps in the visits model and tab 0 passes null. Each switch also changes the section
    // and export title, reloads that section's saved widths and, from the "_sx" section, the
    // column order, then updates the buttons.
    const bool visits = index == 1;
    showGridModel(visits ? m_visits : nullptr);
    setGridSection(s(visits ? kVisitSection : kCustomerSection));
    setExportTitle(visits ? s("客户回访明细表") : s("客户回访信息表"));
    LoadGridColumns(grid(), gridSection());
    LoadGridColumnOrder(grid(), gridSection() + s("_sx"));
    updateButtons();
}

FollowUp::VisitFilter TFrmHuifangList::visitFilter() const
{
    return {m_result->text(), m_visitFrom->date(), m_visitTo->date(), m_visitNotes->text()};
}

void TFrmHuifangList::runQuery()
{
    // Both tabs share the customer conditions; the visits add their own.
    FilterBuilder f(model()->database().dialect());
    // The visits query is built first from the same customer conditions plus the visit filters. If
    // it fails, the visits model is closed and the error reported, but the customer query still
    // runs.
    TListScreen::buildConditions(f);
    FollowUp::addVisitConditions(f, visitFilter());
    try {
        // Visits are keyed by HfRecnum and sorted newest first, then by customer code and name.
        m_visits->setQuery(FollowUp::visitSelect() + s(" WHERE ") + FollowUp::visitFixedWhere() + f.where(), f.binds(),
                           s("HfRecnum"), {{s("HuifangDate"), Qt::DescendingOrder}, {s("CustomCode"), Qt::AscendingOrder},
                                           {s("CustomName"), Qt::AscendingOrder}});
    } catch (const DbError &e) {
        m_visits->close();
        handleDbError(e, s("btnQueryClick"));
    }
    TListScreen::runQuery();
}

void TFrmHuifangList::afterQuery()
{
    TListScreen::afterQuery();
    // A closed model counts as 0 rows, e.g. 12 customers and no visits query shows "合计：12, 0条".
    const int customers = model()->isOpen() ? model()->rowCount() : 0;
    const int visits = m_visits->isOpen() ? m_visits->rowCount() : 0;
    statusLabel()->setText(s("合计：%1, %2条").arg(customers).arg(visits));
}

void TFrmHuifangList::updateButtons()
{
    TListScreen::updateButtons();
    // "执行回访" once customers were found.
    if (QPushButton *b = button(s("btnHuifang")))
        b->setEnabled(b->isEnabled() && model()->isOpen() && model()->rowCount() > 0);
}

void TFrmHuifangList::followUpCurrent()
{
    if (!HasRight(RightCustomerFollowUp)) return;
    const int row = grid()->currentRow();
    // On the visits tab the dialog opens for that visit's CustomID, with no cursor and key column
    // -1, inside attempt so errors are reported under the button's name. A failure there skips the
    // new query.
    if (currentTab() == 1) {
        // From a visit: that visit's customer, without stepping.
        if (!m_visits->isOpen() || row < 0 || row >= m_visits->rowCount()) return;
        if (!attempt(s("btnHuifangClick"), [&] {
                OpenFollowUpEdit(m_visits->value(row, s("CustomID")).toLongLong(), FollowUp::CustomerMode, nullptr, -1, this);
            }))
            return;
        runQuery();
        return;
    }
    if (!model()->isOpen() || row < 0 || row >= model()->rowCount()) return;
    // On the customer tab the dialog steps through the customer rows, and both lists are queried
    // again afterwards.
    KeyCursor cursor(this);
    OpenFollowUpEdit(model()->keyAt(row).toLongLong(), FollowUp::CustomerMode, &cursor, 0, this);
    runQuery();
}

void TFrmHuifangList::rowActivated(int)
{
    // Only the customer tab reacts to activating a row; a row on the visits tab opens nothing.
    if (currentTab() == 0) followUpCurrent();
}

void registerFollowUpScreens()
{
    // Adds both lists as tab screens, each created on demand with its parent and guarded by its
    // right.
    auto &r = ScreenRegistry::instance();
    r.add({s("TFrmZulinHuifangList"), s("租赁回访"), RightFollowUpList, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmZulinHuifangList(p); }});
    r.add({s("TFrmHuifangList"), s("客户回访"), RightCustomerFollowUp, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmHuifangList(p); }});
}
