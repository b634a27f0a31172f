/*
 * Shows the operation log as a list screen and lets the user narrow it with a query dialog, delete
 * selected entries, clear all of them and export the rows to an .xlsx file. The dialog hands back
 * its conditions through conditions(), with the operator carried as an id in a hidden field that
 * confirm or the pick button fills. On first show the screen opens the device list, after offering
 * to clear when the entry count passes SysLog::AlarmCount. Whenever the rows or the current row
 * change, updateButtons enables clear, delete and export from the row count, m_clearAllowed, the
 * current row and the export right. Deletes and clears are themselves written to the log through
 * write_sys_log.
 */
#include "admin/SysLogScreen.h"
#include "ui/Widgets.h"
#include "ui/FormStyle.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "db/DbError.h"
#include "ui/DataGrid.h"
#include "ui/GridExport.h"
#include "ui/PickDialog.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

Database logDb() { return DM_data->ADOConnection1; }
QString operatorId() { return DM_data->UserId.trimmed(); }

// The date editors are painted kMoneyGreen while focused and kCream otherwise.
const QColor kMoneyGreen(192, 220, 192);
const QColor kCream(255, 251, 240);

void paintEditor(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    // Only the Base role changes, which is the background of the editing area.
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

} // namespace

// ---------------------------------------------------------------- query dialog

TFrm_syslog_query::TFrm_syslog_query(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_syslog_query"));
    setWindowTitle(QStringLiteral("查询条件设置"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QGridLayout;
    m_operator = new QLineEdit(this);
    m_operator->setObjectName(QStringLiteral("edtOperator"));
    auto *pick = new QPushButton(QStringLiteral("..."), this);
    pick->setObjectName(QStringLiteral("btnPickOperator"));
    // room for the dots besides the styled button's side padding
    pick->setFixedWidth(pick->fontMetrics().horizontalAdvance(pick->text()) + 30);
    pick->setAutoDefault(false);
    // The hidden field holds the operator id that conditions() returns; the visible field only
    // holds what the user typed or picked.
    m_operatorId = new QLineEdit(this);
    m_operatorId->setObjectName(QStringLiteral("edtOperatorId"));
    m_operatorId->hide();
    m_content = new QLineEdit(this);
    m_content->setObjectName(QStringLiteral("edtContent"));
    // Takes the server clock when a valid connection exists, otherwise the local clock. The
    // default range starts ten days back.
    const QDateTime now = DM_data && DM_data->ADOConnection1.isValid() ? DM_data->ADOConnection1.serverNow()
                                                                       : QDateTime::currentDateTime();
    m_from = new QDateTimeEdit(now.addDays(-10), this);
    m_from->setObjectName(QStringLiteral("dtFrom"));
    m_to = new QDateTimeEdit(now, this);
    m_to->setObjectName(QStringLiteral("dtTo"));
    for (QDateTimeEdit *d : {m_from, m_to}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        d->setCalendarPopup(true);
        // The filter drives the focus colours in eventFilter.
        d->installEventFilter(this);
        paintEditor(d, kCream);
    }
    auto *opRow = new QHBoxLayout;
    opRow->addWidget(m_operator, 1);
    opRow->addWidget(pick);
    form->addWidget(inputLabel(QStringLiteral("操作员"), m_operator, this), 0, 0);
    form->addLayout(opRow, 0, 1, 1, 3);
    form->addWidget(inputLabel(QStringLiteral("操作内容"), m_content, this), 1, 0);
    form->addWidget(m_content, 1, 1, 1, 3);
    form->addWidget(inputLabel(QStringLiteral("操作日期"), m_from, this), 2, 0);
    form->addWidget(m_from, 2, 1);
    form->addWidget(inputLabel(QStringLiteral("至"), m_to, this), 2, 2);
    // The label reads only "至", so the editor gets a fuller accessible name.
    m_to->setAccessibleName(QStringLiteral("操作日期至"));
    form->addWidget(m_to, 2, 3);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("返回(&C)"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TFrm_syslog_query::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(pick, &QPushButton::clicked, this, &TFrm_syslog_query::pickOperator);
    InitFormStyle(this);
}

bool TFrm_syslog_query::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_from || watched == m_to) {
        if (event->type() == QEvent::FocusIn) paintEditor(static_cast<QWidget *>(watched), kMoneyGreen);
        else if (event->type() == QEvent::FocusOut) paintEditor(static_cast<QWidget *>(watched), kCream);
    }
    // Recolouring is the only change; every event still goes on to the base handler.
    return QDialog::eventFilter(watched, event);
}

void TFrm_syslog_query::confirm()
{
    QString id;
    // An empty operator text leaves the id empty, which means no operator condition. A picked
    // operator is resolved again from its shown text.
    if (!m_operator->text().trimmed().isEmpty()) {
        try {
            id = SysLog::resolveOperator(logDb(), m_operator->text());
        } catch (const std::exception &e) {
            ReportError(e, QStringLiteral("Usyslog_query"), QStringLiteral("btnOkClick"), QStringLiteral("显示操作员信息！"));
            // On failure the dialog stays open and the id field is unchanged.
            return;
        }
    }
    m_operatorId->setText(id);
    accept();
}

void TFrm_syslog_query::pickOperator()
{
    if (ShowPickDialog(QStringLiteral("SELECT C_userid, C_username FROM z_sys_user ORDER BY C_userid"), {},
                       QStringLiteral("C_userid"), QStringLiteral("C_username"), this)) {
        // The fields change only when a pick is actually made.
        m_operator->setText(DM_data->PickText);
        m_operatorId->setText(DM_data->PickKey.trimmed());
    }
}

SysLog::Conditions TFrm_syslog_query::conditions() const
{
    return {m_operatorId->text().trimmed(), m_content->text().trimmed(), m_from->dateTime(), m_to->dateTime()};
}

// ---------------------------------------------------------------- screen

Tfrm_syslog::Tfrm_syslog(QWidget *parent) : TListScreen(parent)
{
    setObjectName(QStringLiteral("frm_syslog"));
    setScreenName(QStringLiteral("系统日志"));
    setLogOpenClose(false);     // this screen writes no opening or closing lines
    setQueryOnShow(false);      // its opening runs its own list
    setColumns({
        {QStringLiteral("dt_date"), QStringLiteral("操作日期"), 130, ColumnKind::DateTime},
        {QStringLiteral("c_username"), QStringLiteral("操作员"), 90, ColumnKind::Text},
        {QStringLiteral("c_menu"), QStringLiteral("操作模块"), 130, ColumnKind::Text},
        {QStringLiteral("c_remarks"), QStringLiteral("操作"), 420, ColumnKind::Text},
    });
    // i_id is the row key that delete reads through keyAt; dt_date descending is the order given
    // with it.
    setKey(QStringLiteral("i_id"), {{QStringLiteral("dt_date"), Qt::DescendingOrder}});
    // Extended selection is what lets Ctrl add rows, as the hint label says.
    grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid()->setWheelMovesCurrentRow(true);

    addButton(QStringLiteral("btnClear"), QStringLiteral("清除"), 0, [this] { btnClearClick(); }, QKeySequence(QStringLiteral("Alt+A")));
    addButton(QStringLiteral("btnDelete"), QStringLiteral("删除"), 0, [this] { btnDeleteClick(); }, QKeySequence(QStringLiteral("Alt+O")));
    addButton(QStringLiteral("btnQuery"), QStringLiteral("查询"), 0, [this] { btnQueryClick(); }, QKeySequence(QStringLiteral("Alt+Q")));
    addButton(QStringLiteral("btnRefresh"), QStringLiteral("刷新"), 0, [this] { btnRefreshClick(); }, QKeySequence(QStringLiteral("Alt+R")));
    addButton(QStringLiteral("btnExport"), QStringLiteral("导出"), 0, [this] { btnExportClick(); }, QKeySequence(QStringLiteral("Alt+I")));
    addButton(QStringLiteral("btnClose"), QStringLiteral("退出"), 0, [this] { requestClose(); }, QKeySequence(QStringLiteral("Alt+K")));
    addToolbarStretch();
    auto *hint = new QLabel(QStringLiteral("按CTRL键可多选"), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    addToolbarWidget(hint);

    // Delete depends on the current row, so moving it recomputes the buttons.
    connect(grid()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });

    chooseExportFile = [](QWidget *parent) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("导出"), QString(), QStringLiteral("*.xlsx"));
    };
    runQueryDialog = [](QWidget *parent, SysLog::Conditions *out) {
        // Returning false when left with "返回" leaves *out untouched.
        TFrm_syslog_query dlg(parent);
        if (dlg.exec() != QDialog::Accepted) return false;
        *out = dlg.conditions();
        return true;
    };
}

void Tfrm_syslog::prepareFirstShow()
{
    // If counting fails, the error is shown and count stays 0, so no clearing is offered.
    int count = 0;
    try {
        count = SysLog::deviceEntryCount(logDb());
    } catch (const std::exception &e) {
        ReportError(e, QStringLiteral("usyslog"), QStringLiteral("FormShow"), QStringLiteral("检测是否超过了日志报警数目！"));
    }
    if (count > SysLog::AlarmCount
        && AskConfirm(QStringLiteral("系统日志已经超过") + QString::number(SysLog::AlarmCount) + QStringLiteral("  条，需要清除吗?"), this)) {
        try {
            SysLog::clearDeviceEntries(logDb());
            // The log line is written after clearing, so it survives the clear.
            write_sys_log(operatorId(), SysLog::moduleName(), QStringLiteral("清除所有的日志信息"));
        } catch (const std::exception &e) {
            ReportError(e, QStringLiteral("usyslog"), QStringLiteral("FormShow"), QStringLiteral("清除所有日志！"));
        }
    }
    // The list opens whether clearing ran, failed or was declined.
    openDeviceList(QStringLiteral("FormShow"));
}

void Tfrm_syslog::openDeviceList(const QString &handler)
{
    const SysLog::Query q = SysLog::deviceList();
    openQuery(q.sql, q.binds, handler);
    // Clearing is allowed only while the last query returned rows.
    m_clearAllowed = model()->rowCount() > 0;
    updateButtons();
}

void Tfrm_syslog::btnRefreshClick() { openDeviceList(QStringLiteral("btnRefreshClick")); }

void Tfrm_syslog::runSearch(const SysLog::Conditions *conditions)
{
    const SysLog::Query q = SysLog::search(logDb(), conditions);
    // A failed query leaves m_clearAllowed and the buttons as they were.
    if (!openQuery(q.sql, q.binds, QStringLiteral("btnQueryClick"))) return;
    m_clearAllowed = model()->rowCount() > 0;
    updateButtons();
    if (model()->rowCount() == 0) ShowInfo(QStringLiteral("没有满足条件的记录！"), this);
}

void Tfrm_syslog::btnQueryClick()
{
    SysLog::Conditions c;
    const bool withConditions = runQueryDialog(this, &c);
    // Leaving the dialog with "返回" still runs the search, with no conditions, so every entry is
    // listed.
    runSearch(withConditions ? &c : nullptr);
}

void Tfrm_syslog::btnDeleteClick()
{
    const QList<int> rows = grid()->selectedRowNumbers();
    if (grid()->currentRow() < 0 || rows.isEmpty()) return;
    if (!AskConfirm(QStringLiteral("您确定要删除您选定的日志信息吗?"), this)) return;
    QList<qint64> ids;
    ids.reserve(rows.size());
    for (int row : rows) {
        const QVariant id = model()->keyAt(row);
        // Rows without a key are skipped.
        if (!id.isNull()) ids << id.toLongLong();
    }
    try {
        SysLog::deleteEntries(logDb(), ids);
    } catch (const std::exception &e) {
        ReportError(e, QStringLiteral("usyslog"), QStringLiteral("btnDeleteClick"), QStringLiteral("删除您选定的日志信息！"));
        // On failure nothing is logged and the list is not refreshed.
        return;
    }
    write_sys_log(operatorId(), SysLog::moduleName(), QStringLiteral("删除选定的日志信息"));
    refreshQuery(QStringLiteral("btnDeleteClick"));
    m_clearAllowed = model()->rowCount() > 0;
    updateButtons();
}

void Tfrm_syslog::btnClearClick()
{
    if (model()->rowCount() == 0) return;
    if (!AskConfirm(QStringLiteral("您确定要清除所有的日志信息吗?"), this)) return;
    try {
        SysLog::clearAll(logDb());
    } catch (const std::exception &e) {
        ReportError(e, QStringLiteral("usyslog"), QStringLiteral("btnClearClick"), QStringLiteral("清除所有的日志信息！"));
        return;
    }
    write_sys_log(operatorId(), SysLog::moduleName(), QStringLiteral("清除所有的日志信息"));
    // The model is closed rather than requeried, so the grid stays empty and clear stays off until
    // the next query or refresh.
    model()->close();
    afterQuery();
    m_clearAllowed = false;
    updateButtons();
}

void Tfrm_syslog::btnExportClick()
{
    // The button follows the right, but a shortcut or a stale state must not get past it.
    if (!exportAllowed() || model()->rowCount() == 0) return;
    QString file = chooseExportFile(this);
    if (file.trimmed().isEmpty()) return;
    // A blank name cancels. The suffix is added when missing, checked case-insensitively: "log"
    // becomes "log.xlsx", while "A.XLSX" stays as it is.
    if (!file.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) file += QStringLiteral(".xlsx");
    ExportOptions options;
    options.fileName = file;
    options.openAfterwards = false;
    options.valuesAsText = true;
    // Only the four shown columns are written, as text values.
    options.fields = QStringList{QStringLiteral("dt_date"), QStringLiteral("c_username"), QStringLiteral("c_menu"),
                                 QStringLiteral("c_remarks")};
    // A non-empty result from ExportGridToExcel counts as success.
    if (!ExportGridToExcel(grid(), QStringLiteral("操作日志表"), QString(), options, this).isEmpty())
        ShowInfo(QStringLiteral("Excel 文件保存成功"), this);
}

void Tfrm_syslog::updateButtons()
{
    // The base states are set first, so these three overrides take precedence.
    TListScreen::updateButtons();
    const bool rows = model()->rowCount() > 0;
    if (QPushButton *b = button(QStringLiteral("btnExport"))) b->setEnabled(rows && exportAllowed());
    if (QPushButton *b = button(QStringLiteral("btnClear"))) b->setEnabled(rows && m_clearAllowed);
    if (QPushButton *b = button(QStringLiteral("btnDelete"))) b->setEnabled(rows && grid()->currentRow() >= 0);
}

void Tfrm_syslog::handleDbError(const DbError &e, const QString &handler)
{
    QString note = QStringLiteral("显示所有日志！");
    // Any other handler, FormShow included, keeps the default note.
    if (handler == QLatin1String("btnRefreshClick")) note = QStringLiteral("刷新日志信息！");
    else if (handler == QLatin1String("btnQueryClick")) note = QStringLiteral("查询日志信息！");
    else if (handler == QLatin1String("btnDeleteClick")) note = QStringLiteral("删除您选定的日志信息！");
    ReportError(e, QStringLiteral("usyslog"), handler, note);
}
