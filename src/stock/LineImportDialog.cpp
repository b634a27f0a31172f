/*
 * Imports document lines from a spreadsheet into a caller's list of lines. The user picks a file,
 * which opens its first sheet. Opening a sheet fills the end row and the four column boxes, and
 * restores the saved column letters from the ini file. The import collects the ticks and column
 * choices, lets DocumentLineImport refuse a bad setup, and then streams the chosen rows through
 * the reader while the progress bar advances. After a successful run, the lines are appended to
 * the caller's list, and the messages and summary are shown; a failed run leaves the list
 * unchanged.
 */
#include "stock/LineImportDialog.h"
#include "core/AppPaths.h"
#include "core/CommonServices.h"
#include "core/IniFile.h"
#include "core/SpreadsheetReader.h"
#include "db/DbError.h"
#include "ui/GridHelpers.h"
#include "ui/Messages.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("GoodMxInputQuery");
}

TFrmGoodMxDataInPut::TFrmGoodMxDataInPut(int kind, QVector<DocumentLineImport::ImportedLine> *lines, QWidget *parent)
    : TLoggedDialog(parent), m_kind(kind), m_lines(lines), m_reader(std::make_unique<SpreadsheetReader>())
{
    setObjectName(QStringLiteral("TFrmGoodMxDataInPut"));
    const QString title = DocumentLineImport::caption(kind);
    // Without a caption for the kind, the generic title is used, and that title also names the log
    // module.
    setWindowTitle(title.isEmpty() ? QStringLiteral("商品明细导入") : title);
    setLogModule(windowTitle());
    auto *lay = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    lay->addLayout(grid);
    edtPath = namedLineEdit(this, QStringLiteral("edtPath"));
    auto *btnPath = namedButton(this, QStringLiteral("btnPath"), QStringLiteral("..."));
    btnPath->setAccessibleName(QStringLiteral("选择文件"));
    cbSheet = new QComboBox(this);
    cbSheet->setObjectName(QStringLiteral("cbSheet"));
    edtStart = namedLineEdit(this, QStringLiteral("edtStart"), 9);
    edtStart->setText(QStringLiteral("2"));
    edtEnd = namedLineEdit(this, QStringLiteral("edtEnd"), 9);
    grid->addWidget(inputLabel(QStringLiteral("文件路径"), edtPath, this), 0, 0);
    grid->addWidget(edtPath, 0, 1, 1, 2);
    grid->addWidget(btnPath, 0, 3);
    grid->addWidget(inputLabel(QStringLiteral("工作表名"), cbSheet, this), 1, 0);
    grid->addWidget(cbSheet, 1, 1);
    grid->addWidget(inputLabel(QStringLiteral("导入起始行"), edtStart, this), 2, 0);
    grid->addWidget(edtStart, 2, 1);
    grid->addWidget(inputLabel(QStringLiteral("导入终止行"), edtEnd, this), 2, 2);
    grid->addWidget(edtEnd, 2, 3);
    int row = 3;
    // One checkbox and one column box are made per field. The checkbox name replaces the leading
    // "CMB" with "chk" (for example, "CMBSelfCode" becomes "chkSelfCode"). Every field except the
    // note starts ticked.
    for (auto [chk, cb, caption, name] : {std::tuple{&chkSelfCode, &cbSelfCode, "商品编码", "CMBSelfCode"},
                                          std::tuple{&chkAmount, &cbAmount, "数量", "CMBAmount"},
                                          std::tuple{&chkSalePrice, &cbSalePrice, "单价", "CMBSalePrice"},
                                          std::tuple{&chkNote, &cbNote, "说明", "CMBNote"}}) {
        *chk = new QCheckBox(QString::fromUtf8(caption), this);
        (*chk)->setObjectName(QStringLiteral("chk") + QString::fromLatin1(name).mid(3));
        (*chk)->setChecked(QByteArray(name) != "CMBNote");
        *cb = new QComboBox(this);
        (*cb)->setObjectName(QString::fromLatin1(name));
        (*cb)->setAccessibleName(QString::fromUtf8(caption) + QStringLiteral("列"));
        grid->addWidget(*chk, row, 0);
        grid->addWidget(*cb, row, 1);
        ++row;
    }
    memResult = new QPlainTextEdit(this);
    memResult->setObjectName(QStringLiteral("memResult"));
    memResult->setReadOnly(true);
    memResult->setAccessibleName(QStringLiteral("导入结果"));
    lay->addWidget(memResult);
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("progress"));
    lay->addWidget(progress);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *btnSave = namedButton(this, QStringLiteral("btnSaveSettings"), QStringLiteral("保存设置"));
    auto *btnImport = namedButton(this, QStringLiteral("btnImport"), QStringLiteral("导入"));
    auto *btnClose = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnImport);
    buttons->addWidget(btnClose);
    lay->addLayout(buttons);

    connect(btnPath, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, windowTitle(), {}, QStringLiteral("Excel (*.xlsx *.csv)"));
        if (path.isEmpty()) return;
        edtPath->setText(path);
        openWorkbook();
    });
    connect(edtPath, &QLineEdit::returnPressed, this, [this] { openWorkbook(); });
    // Choosing a sheet reloads the end row and the column lists for it.
    connect(cbSheet, &QComboBox::activated, this, [this] { openSheet(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveSettingsClick(); });
    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 460);
}

TFrmGoodMxDataInPut::~TFrmGoodMxDataInPut() = default;

void TFrmGoodMxDataInPut::openWorkbook()
{
    // A failed open leaves no sheet selected, so a later import is refused by the setup check.
    m_sheetOpen = false;
    cbSheet->clear();
    if (!m_reader->open(edtPath->text().trimmed())) {
        ShowMessage(QStringLiteral("提示"), m_reader->errorString(), QMessageBox::Warning, this);
        return;
    }
    cbSheet->addItems(m_reader->sheetNames());
    // The first sheet opens at once, so a single-sheet file needs no further choice.
    if (cbSheet->count() > 0) {
        cbSheet->setCurrentIndex(0);
        openSheet();
    }
}

void TFrmGoodMxDataInPut::openSheet()
{
    m_sheetOpen = false;
    if (!m_reader->isOpen() || cbSheet->currentIndex() < 0) return;
    const SpreadsheetReader::UsedRange used = m_reader->usedRange(cbSheet->currentIndex());
    // The end row defaults to the last used row, while the start row keeps the header-skipping 2.
    edtEnd->setText(QString::number(used.rows));
    QStringList letters;
    // Columns are offered as letters, 1 to the used width, so list index 0 is the first column.
    for (int c = 1; c <= used.columns; ++c) letters << ColumnLetters(c);
    const IniFile ini(AppPaths::iniPath());
    for (QComboBox *cb : {cbSelfCode, cbAmount, cbSalePrice, cbNote}) {
        cb->clear();
        cb->addItems(letters);
        // The letter saved under the box's name selects the column. A letter not found, or one
        // beyond this sheet's width, gives index -1 and leaves the box empty.
        cb->setCurrentIndex(letters.indexOf(ini.value(kSection, cb->objectName())));
    }
    // Only a fully loaded sheet allows an import; each reopen resets this flag first.
    m_sheetOpen = true;
}

void TFrmGoodMxDataInPut::btnSaveSettingsClick()
{
    IniFile ini(AppPaths::iniPath());
    // The current letters are saved per box name, so the next sheet opened picks the same columns
    // again.
    for (QComboBox *cb : {cbSelfCode, cbAmount, cbSalePrice, cbNote}) ini.setValue(kSection, cb->objectName(), cb->currentText());
    if (ini.save()) ShowInfo(QStringLiteral("保存设置成功！"), this);
}

void TFrmGoodMxDataInPut::btnImportClick()
{
    DocumentLineImport::Columns c;
    c.selfCodeTicked = chkSelfCode->isChecked();
    c.amountTicked = chkAmount->isChecked();
    c.priceTicked = chkSalePrice->isChecked();
    c.noteTicked = chkNote->isChecked();
    // The indices are positions in the letter list (-1 when none is chosen); checkSetup judges
    // them together with the ticks.
    c.selfCode = cbSelfCode->currentIndex();
    c.amount = cbAmount->currentIndex();
    c.price = cbSalePrice->currentIndex();
    c.note = cbNote->currentIndex();
    const QString refusal = DocumentLineImport::checkSetup(m_reader->isOpen(), m_sheetOpen, edtStart->text(), edtEnd->text(), c);
    if (!refusal.isEmpty()) {
        ShowMessage(QStringLiteral("提示"), refusal, QMessageBox::Information, this);
        return;
    }
    const int first = edtStart->text().trimmed().toInt(), last = edtEnd->text().trimmed().toInt();
    // One step per row; for example, rows 2 to 101 give a range of 100, and row 2 sets the value
    // to 1.
    progress->setRange(0, last - first + 1);
    progress->setValue(0);
    const int sheet = cbSheet->currentIndex();
    try {
        // The importer is given a reader callback. Each row read first advances the progress bar
        // and then goes to the importer's own row handler.
        m_result = DocumentLineImport::importLines(appDatabase(), m_kind, first, last, c, [&](int a, int b, const auto &fn) {
            return m_reader->readRows(sheet, a, b, [&](int row, const QVariantList &cells) {
                progress->setValue(row - first + 1);
                return fn(row, cells);
            });
        });
    } catch (const std::exception &) {
        // The previous result and the caller's lines are kept as they were when the import throws.
        ShowMessage(QStringLiteral("提示"), QStringLiteral("数据库导入出错!"), QMessageBox::Critical, this);
        return;
    }
    // Lines are appended, not replaced, so repeated imports in one session add up.
    if (m_lines) *m_lines += m_result.lines;
    memResult->setPlainText(m_result.messages.join(QLatin1Char('\n')));
    ShowInfo(m_result.summary(), this);
}

int ImportDocumentLines(QVector<DocumentLineImport::ImportedLine> *lines, int importKind, QWidget *parent)
{
    // The count is taken as the growth of the list across the whole dialog, covering every import
    // done before it closed; with no list it is 0.
    const int before = lines ? lines->size() : 0;
    TFrmGoodMxDataInPut dlg(importKind, lines, parent);
    dlg.exec();
    return lines ? lines->size() - before : 0;
}
