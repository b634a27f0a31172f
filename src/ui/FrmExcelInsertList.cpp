/*
 * Builds and runs the spreadsheet import dialog. The constructor lays out the path, sheet and row
 * fields, the duplicate and mode groups, the five-column mapping grid and the buttons, then loads
 * the target table's mapping items into m_items, which fillGrid mirrors into the grid. Entering a
 * path opens the workbook through m_reader, and choosing a sheet fills the end row and the column
 * letters offered by the 对应列 editor. Grid edits flow back into m_items through setColumn and
 * toggleTick. btnImportClick validates the input, lets prepareRun finish the options and hands
 * m_items to SpreadsheetImport::run, while m_running locks the controls and m_cancel lets 取消 or
 * closing stop the run.
 */
#include "ui/FrmExcelInsertList.h"
#include "ui/Widgets.h"
#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "db/DbError.h"
#include "ui/FormStyle.h"
#include "ui/GridHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// "对应列": an editable pick list of the sheet's column letters.
class ColumnLetterDelegate : public QStyledItemDelegate {
public:
    // Holds the form so that each new editor asks for the current column letters, so the list
    // follows the last sheetChanged.
    ColumnLetterDelegate(const TFrmExcelInsertList *form, QObject *parent) : QStyledItemDelegate(parent), m_form(form) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The first entry is empty so a column can be cleared. The validator allows letters only,
        // at most three; typing "ab" is accepted and setModelData stores it as "AB".
        auto *cb = new QComboBox(parent);
        cb->setEditable(true);
        cb->addItem(QString());
        cb->addItems(m_form->columnChoices());
        cb->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z]{0,3}")), cb));
        return cb;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // Sets the text rather than an index, so a letter that is not in the list (for example
        // before any sheet is chosen) still shows.
        static_cast<QComboBox *>(editor)->setCurrentText(index.data().toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Writing the item fires itemChanged, and the constructor's handler passes the text on to
        // setColumn, which updates m_items.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText().trimmed().toUpper());
    }

private:
    const TFrmExcelInsertList *m_form;
};

// Row number box: up to seven digits keeps toInt within int range. An empty box reads as 0 in
// btnImportClick.
QLineEdit *rowField(const char *name, const QString &text, QWidget *parent)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    // Digits only (Backspace and Enter work as always).
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,7}")), e));
    e->setMaximumWidth(90);
    return e;
}

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // With autoDefault off, Enter in a field does not press one of these buttons.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFrmExcelInsertList::TFrmExcelInsertList(const QString &table, const QString &title, int mode, QWidget *parent)
    : TLoggedDialog(parent), m_table(table)
{
    setObjectName(QStringLiteral("FrmExcelInsertList"));
    setWindowTitle(title);
    setLogModule(title);
    resize(760, 560);

    // The default chooser. A caller may replace chooseFile, and btnPathClick treats an empty
    // function like a cancelled choice.
    chooseFile = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("选择文件"), QString(),
                                            QStringLiteral("EXCEL文件(*.xlsx *.csv);;所有文件(*.*)"));
    };

    auto *top = new QGridLayout;
    edtPath = new QLineEdit(this);
    edtPath->setObjectName(QStringLiteral("edtPath"));
    top->addWidget(inputLabel(QStringLiteral("文件路径"), edtPath, this), 0, 0);
    // eventFilter turns a double click in the path box into btnPathClick.
    edtPath->installEventFilter(this);
    btnPath = button("btnPath", QStringLiteral("..."), this);
    btnPath->setMaximumWidth(32);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(edtPath, 1);
    pathRow->addWidget(btnPath);
    top->addLayout(pathRow, 0, 1, 1, 5);
    cbSheet = new QComboBox(this);
    cbSheet->setObjectName(QStringLiteral("cbSheet"));
    top->addWidget(inputLabel(QStringLiteral("工作表名"), cbSheet, this), 1, 0);
    cbSheet->setMinimumWidth(160);
    top->addWidget(cbSheet, 1, 1);
    // The start row defaults to 2, so sheet row 1 is skipped. The end row stays empty until
    // sheetChanged fills it.
    edtStart = rowField("edtStart", QStringLiteral("2"), this);
    top->addWidget(inputLabel(QStringLiteral("导入起始行"), edtStart, this), 1, 2);
    top->addWidget(edtStart, 1, 3);
    edtEnd = rowField("edtEnd", QString(), this);
    top->addWidget(inputLabel(QStringLiteral("导入终止行"), edtEnd, this), 1, 4);
    top->addWidget(edtEnd, 1, 5);

    // Whether this group shows is decided in loadMapping, from the first mapping item.
    grpDuplicate = new QGroupBox(QStringLiteral("单号重复"), this);
    grpDuplicate->setObjectName(QStringLiteral("grpDuplicate"));
    rbDupSkip = new QRadioButton(QStringLiteral("不导入"), grpDuplicate);
    rbDupSkip->setObjectName(QStringLiteral("rbDupSkip"));
    rbDupNew = new QRadioButton(QStringLiteral("按新单号导入"), grpDuplicate);
    rbDupNew->setObjectName(QStringLiteral("rbDupNew"));
    rbDupSkip->setChecked(true);
    auto *dupLay = new QHBoxLayout(grpDuplicate);
    dupLay->addWidget(rbDupSkip);
    dupLay->addWidget(rbDupNew);
    // mode 1 checks 修改; any other value checks 新增.
    grpMode = new QGroupBox(QStringLiteral("导入模式"), this);
    grpMode->setObjectName(QStringLiteral("grpMode"));
    rbAdd = new QRadioButton(QStringLiteral("新增"), grpMode);
    rbAdd->setObjectName(QStringLiteral("rbAdd"));
    rbUpdate = new QRadioButton(QStringLiteral("修改"), grpMode);
    rbUpdate->setObjectName(QStringLiteral("rbUpdate"));
    (mode == 1 ? rbUpdate : rbAdd)->setChecked(true);
    auto *modeLay = new QHBoxLayout(grpMode);
    modeLay->addWidget(rbAdd);
    modeLay->addWidget(rbUpdate);
    auto *groups = new QHBoxLayout;
    groups->addWidget(grpDuplicate);
    groups->addWidget(grpMode);
    groups->addStretch(1);

    // Cells are addressed through the Col* enum, so these header labels must stay in that order.
    gridMapping = new QTableWidget(0, 5, this);
    gridMapping->setObjectName(QStringLiteral("gridMapping"));
    gridMapping->setHorizontalHeaderLabels({QStringLiteral("导入内容"), QStringLiteral("对应列"), QStringLiteral("选择"),
                                            QStringLiteral("数据类型"), QStringLiteral("说明")});
    gridMapping->verticalHeader()->setDefaultSectionSize(22);
    gridMapping->verticalHeader()->hide();
    gridMapping->setSelectionBehavior(QAbstractItemView::SelectItems);
    gridMapping->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any trigger opens an editor, but only 对应列 cells carry ItemIsEditable (set in fillGrid), so
    // the other columns never edit.
    gridMapping->setEditTriggers(QAbstractItemView::AllEditTriggers);
    gridMapping->setItemDelegateForColumn(ColExcel, new ColumnLetterDelegate(this, gridMapping));
    gridMapping->setColumnWidth(ColCaption, 140);
    gridMapping->setColumnWidth(ColExcel, 70);
    gridMapping->setColumnWidth(ColTick, 50);
    gridMapping->setColumnWidth(ColType, 100);
    gridMapping->horizontalHeader()->setStretchLastSection(true);

    auto *buttons = new QHBoxLayout;
    auto *btnAll = button("btnAll", QStringLiteral("全选"), this);
    auto *btnNone = button("btnNone", QStringLiteral("全清"), this);
    auto *btnInit = button("btnInitCols", QStringLiteral("初始化列"), this);
    auto *btnSave = button("btnSaveSet", QStringLiteral("保存设置"), this);
    auto *btnImport = button("btnImport", QStringLiteral("执行导入"), this);
    auto *btnClose = button("btnClose", QStringLiteral("关闭"), this);
    for (QPushButton *b : {btnAll, btnNone, btnInit, btnSave}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnImport);
    buttons->addWidget(btnClose);

    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setValue(0);
    btnCancel = button("btnCancel", QStringLiteral("取消"), this);
    btnCancel->setEnabled(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(progress, 1);
    bottom->addWidget(btnCancel);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(groups);
    lay->addWidget(gridMapping, 1);
    lay->addLayout(buttons);
    lay->addLayout(bottom);

    connect(btnPath, &QPushButton::clicked, this, &TFrmExcelInsertList::btnPathClick);
    // Both editingFinished and returnPressed reach openWorkbook. Its m_opened check stops Enter
    // from opening the same file twice.
    connect(edtPath, &QLineEdit::editingFinished, this, &TFrmExcelInsertList::openWorkbook);
    connect(edtPath, &QLineEdit::returnPressed, this, [this] {
        openWorkbook();
        cbSheet->setFocus();
    });
    // This also fires for the index change that openWorkbook makes itself after filling the list.
    connect(cbSheet, &QComboBox::currentIndexChanged, this, &TFrmExcelInsertList::sheetChanged);
    connect(btnAll, &QPushButton::clicked, this, &TFrmExcelInsertList::btnAllClick);
    connect(btnNone, &QPushButton::clicked, this, &TFrmExcelInsertList::btnNoneClick);
    connect(btnInit, &QPushButton::clicked, this, &TFrmExcelInsertList::btnInitColsClick);
    connect(btnSave, &QPushButton::clicked, this, &TFrmExcelInsertList::btnSaveSetClick);
    connect(btnImport, &QPushButton::clicked, this, &TFrmExcelInsertList::btnImportClick);
    connect(btnClose, &QPushButton::clicked, this, &TFrmExcelInsertList::reject);
    // Cancel only raises the flag. The progress callback in btnImportClick reads it for the next
    // row.
    connect(btnCancel, &QPushButton::clicked, this, [this] { m_cancel = true; });
    connect(gridMapping, &QTableWidget::cellClicked, this, [this](int row, int col) {
        // The tick column has no editable or checkable flags, so a click here is the only way to
        // change a tick.
        if (col == ColTick) toggleTick(row);
    });
    connect(gridMapping, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *it) {
        // itemChanged fires for every item set while signals are not blocked, which is why
        // fillGrid and setColumn block them.
        if (it->column() == ColExcel) setColumn(it->row(), it->text());
    });

    // Runs after all widgets are built, so the controls above get the shared screen style.
    InitFormStyle(this);
    // Comes last because it sets the visibility of both groups and fills the grid created above.
    loadMapping();
}

void TFrmExcelInsertList::loadMapping()
{
    try {
        m_items = SpreadsheetImport::loadMapping(appDatabase(), m_table);
    } catch (const DbError &e) {
        // A read failure is reported and leaves an empty list, which gives an empty grid and a
        // hidden duplicate group.
        ReportError(e, QStringLiteral("UntExcelInsertList"), QStringLiteral("FormShow"), QStringLiteral("读取导入设置"));
        m_items.clear();
    }
    grpDuplicate->setVisible(!m_items.isEmpty() && m_items.first().ZDCodeFlag > 0);
    // The mode group is hidden for CustomInfo_Hmd, and btnImportClick then always uses Add.
    grpMode->setVisible(m_table != QLatin1String("CustomInfo_Hmd"));
    fillGrid();
}

void TFrmExcelInsertList::fillGrid()
{
    // Without the blocker, each setItem below would fire itemChanged and call setColumn for every
    // row during the rebuild.
    const QSignalBlocker block(gridMapping);
    gridMapping->setRowCount(int(m_items.size()));
    const auto readOnly = [](const QString &text) {
        auto *it = new QTableWidgetItem(text);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        return it;
    };
    for (int r = 0; r < m_items.size(); ++r) {
        const auto &item = m_items.at(r);
        QTableWidgetItem *caption = readOnly(item.LCaption);
        // Required fields are matched against LField without regard to case.
        if (m_required.contains(item.LField, Qt::CaseInsensitive)) caption->setForeground(QColor(Qt::blue));
        gridMapping->setItem(r, ColCaption, caption);
        auto *excel = new QTableWidgetItem(item.LExcel);
        excel->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        gridMapping->setItem(r, ColExcel, excel);
        auto *tick = readOnly(QString());
        tick->setBackground(QColor(0xFF, 0xFF, 0xE6));   // $00E6FFFF
        // A check state on an item without ItemIsUserCheckable shows a box that Qt itself never
        // toggles. Changes come only from toggleTick and fillGrid.
        tick->setData(Qt::CheckStateRole, item.msgflag ? Qt::Checked : Qt::Unchecked);
        gridMapping->setItem(r, ColTick, tick);
        gridMapping->setItem(r, ColType, readOnly(item.LTypeName));
        gridMapping->setItem(r, ColNote, readOnly(item.LNote));
    }
}

void TFrmExcelInsertList::setRequiredFields(const QStringList &fields)
{
    // Rebuilds the whole grid so the blue captions follow the new list at once.
    m_required = fields;
    fillGrid();
}

// Rows outside m_items are ignored. The text is stored trimmed and upper-case, so " ab " becomes
// "AB". The cell is rewritten only when it differs, with signals blocked so itemChanged does not
// call this again.
void TFrmExcelInsertList::setColumn(int row, const QString &letters)
{
    if (row < 0 || row >= m_items.size()) return;
    m_items[row].LExcel = letters.trimmed().toUpper();
    if (QTableWidgetItem *it = gridMapping->item(row, ColExcel); it && it->text() != m_items[row].LExcel) {
        const QSignalBlocker block(gridMapping);
        it->setText(m_items[row].LExcel);
    }
}

void TFrmExcelInsertList::toggleTick(int row)
{
    // Ignored during a run, so ticks cannot change under the running import.
    if (row < 0 || row >= m_items.size() || m_running) return;
    m_items[row].msgflag = !m_items[row].msgflag;
    const QSignalBlocker block(gridMapping);
    gridMapping->item(row, ColTick)->setData(Qt::CheckStateRole, m_items[row].msgflag ? Qt::Checked : Qt::Unchecked);
}

void TFrmExcelInsertList::btnAllClick()
{
    // Changes every item, then redraws the whole grid instead of each cell.
    for (auto &it : m_items) it.msgflag = true;
    fillGrid();
}

void TFrmExcelInsertList::btnNoneClick()
{
    for (auto &it : m_items) it.msgflag = false;
    fillGrid();
}

void TFrmExcelInsertList::btnInitColsClick()
{
    // Clears the assignments in memory only. The stored mapping changes only through 保存设置.
    for (auto &it : m_items) it.LExcel.clear();
    fillGrid();
}

void TFrmExcelInsertList::btnSaveSetClick()
{
    // An open cell editor holds the last typed column until it is committed.
    gridMapping->setCurrentItem(nullptr);
    try {
        // Saves the whole m_items list, both ticks and column letters.
        SpreadsheetImport::saveMapping(appDatabase(), m_items);
    } catch (const DbError &e) {
        ReportError(e, QStringLiteral("UntExcelInsertList"), QStringLiteral("btnSaveSetClick"), QStringLiteral("保存导入设置"));
        return;
    }
    ShowInfo(QStringLiteral("保存成功"), this);
}

void TFrmExcelInsertList::btnPathClick()
{
    // Clearing m_opened lets openWorkbook reopen even an unchanged path. The file opens only when
    // editing of the path box finishes, because setText alone does not emit editingFinished.
    m_opened = false;
    edtPath->setText(chooseFile ? chooseFile(this) : QString());
    edtPath->setFocus();
}

bool TFrmExcelInsertList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtPath && event->type() == QEvent::MouseButtonDblClick) {
        btnPathClick();
        // Returning true consumes the double click, so it does not also select a word in the box.
        return true;
    }
    return TLoggedDialog::eventFilter(watched, event);
}

void TFrmExcelInsertList::openWorkbook()
{
    const QString path = edtPath->text().trimmed();
    // A failed open leaves m_opened false, so the next editingFinished tries again.
    if (m_opened || path.isEmpty() || m_running) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = m_reader.open(path);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ShowMessage(QStringLiteral("提示"), m_reader.errorString(), QMessageBox::Warning, this);
        return;
    }
    m_opened = true;
    {
        // With signals blocked, clearing and refilling emit nothing, and the index goes to -1. The
        // setCurrentIndex(0) that follows then always emits one change, even when the previous
        // file was also on sheet 0.
        const QSignalBlocker block(cbSheet);
        cbSheet->clear();
        cbSheet->addItems(m_reader.sheetNames());
        cbSheet->setCurrentIndex(-1);
    }
    if (cbSheet->count() > 0) cbSheet->setCurrentIndex(0);
}

void TFrmExcelInsertList::sheetChanged(int index)
{
    // The letters are cleared first, so an unreadable sheet leaves the 对应列 list with only its
    // empty entry.
    m_letters.clear();
    if (index < 0 || !m_opened) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SpreadsheetReader::UsedRange used = m_reader.usedRange(index);
    QApplication::restoreOverrideCursor();
    if (!m_reader.errorString().isEmpty()) {
        // A sheet beyond the reader's limits: say why; "执行导入" refuses it too.
        edtEnd->clear();
        ShowMessage(QStringLiteral("提示"), m_reader.errorString(), QMessageBox::Warning, this);
        return;
    }
    // Example: a used range of 120 rows and 3 columns sets the end row to "120" and offers
    // ColumnLetters(1) through ColumnLetters(3).
    edtEnd->setText(QString::number(used.rows));
    for (int c = 1; c <= used.columns; ++c) m_letters << ColumnLetters(c);
}

void TFrmExcelInsertList::setRunning(bool on)
{
    m_running = on;
    // This disables every push button, 取消 included, so btnCancel must be re-enabled after this
    // loop.
    for (QPushButton *b : findChildren<QPushButton *>()) b->setEnabled(!on);
    btnCancel->setEnabled(on);
    for (QWidget *w : std::initializer_list<QWidget *>{edtPath, cbSheet, edtStart, edtEnd, gridMapping, grpDuplicate, grpMode})
        w->setEnabled(!on);
}

void TFrmExcelInsertList::btnImportClick()
{
    if (m_running) return;
    // Clearing the current item commits any open 对应列 editor before the mapping is checked.
    gridMapping->setCurrentItem(nullptr);
    if (!m_opened) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("请先选择要导入的文件！"), QMessageBox::Information, this);
        edtPath->setFocus();
        return;
    }
    if (cbSheet->currentIndex() < 0) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("请选择工作表！"), QMessageBox::Information, this);
        cbSheet->setFocus();
        return;
    }
    // An empty start or end box reads as 0, and checkRun judges the range together with the
    // mapping.
    const int first = edtStart->text().toInt();
    const int last = edtEnd->text().toInt();
    const QString problem = SpreadsheetImport::checkRun(m_items, first, last);
    if (!problem.isEmpty()) {
        ShowMessage(QStringLiteral("提示"), problem, QMessageBox::Information, this);
        return;
    }
    SpreadsheetImport::Options options;
    // Update applies only while the mode group is visible, so CustomInfo_Hmd always imports with
    // Add.
    options.mode = rbUpdate->isChecked() && !grpMode->isHidden() ? SpreadsheetImport::Mode::Update
                                                                  : SpreadsheetImport::Mode::Add;
    // Changing existing records is a change of basic data.
    if (options.mode == SpreadsheetImport::Mode::Update && DM_data && !DM_data->CanEditBase) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("没有修改基础资料权限！"), QMessageBox::Information, this);
        return;
    }
    // NewNumber applies only while the duplicate group is visible, that is, when loadMapping found
    // a ZDCodeFlag above 0.
    options.duplicate = rbDupNew->isChecked() && !grpDuplicate->isHidden() ? SpreadsheetImport::Duplicate::NewNumber
                                                                            : SpreadsheetImport::Duplicate::Skip;
    options.userId = DM_data ? DM_data->UserId : QString();
    // A subclass may add to the options or refuse the run; it then explains the refusal itself.
    if (!prepareRun(options)) return;

    m_cancel = false;
    setRunning(true);
    // The range counts rows: first 2 and last 120 give 119 steps.
    progress->setRange(0, last - first + 1);
    progress->setValue(0);
    QElapsedTimer tick;
    tick.start();
    bool failed = false;
    try {
        m_lastResult = SpreadsheetImport::run(appDatabase(), m_reader, cbSheet->currentIndex(), m_table, m_items, first,
                                              last, options, [&](int done, int) {
                                                  // Keep the window alive (and "取消" clickable) without
                                                  // repainting for every row.
                                                  if (tick.elapsed() > 50) {
                                                      // The progress bar is updated and events are handled
                                                      // at most once every 50 ms. This lets 取消 and closing
                                                      // the window set m_cancel, and returning false stops
                                                      // the run.
                                                      progress->setValue(done);
                                                      QApplication::processEvents();
                                                      tick.restart();
                                                  }
                                                  return !m_cancel;
                                              });
    } catch (const DbError &e) {
        // After a database error, m_lastResult keeps the previous run's result.
        failed = true;
        setRunning(false);
        ShowMessage(QStringLiteral("提示"), e.message(), QMessageBox::Warning, this);
    }
    if (failed) return;
    // Set to the maximum here because the 50 ms throttle may skip the last rows.
    progress->setValue(progress->maximum());
    setRunning(false);
    ShowMessage(QStringLiteral("提示"), m_lastResult.summary(),
                m_lastResult.failed > 0 ? QMessageBox::Warning : QMessageBox::Information, this);
}

void TFrmExcelInsertList::reject()
{
    // Closing while rows are being imported stops the run first.
    if (m_running) {
        // During a run, Esc, 关闭 and closing the window only request cancellation. The dialog stays
        // open until it is closed again after the run stops.
        m_cancel = true;
        return;
    }
    // The workbook is closed before the dialog closes.
    m_reader.close();
    TLoggedDialog::reject();
}

void OpenSpreadsheetImport(const QString &table, const QString &title, int mode, QWidget *parent)
{
    // The dialog lives on the stack. exec blocks until it is closed, and the form is destroyed on
    // return.
    TFrmExcelInsertList form(table, title, mode, parent);
    form.exec();
}
