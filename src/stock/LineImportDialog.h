#pragma once
#include "stock/DocumentLineImport.h"
#include "ui/LoggedDialog.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class SpreadsheetReader;

// "商品明细导入": document lines from a spreadsheet, appended to the
// calling document's lines.
class TFrmGoodMxDataInPut : public TLoggedDialog {
    Q_OBJECT
public:
    TFrmGoodMxDataInPut(int importKind, QVector<DocumentLineImport::ImportedLine> *lines, QWidget *parent = nullptr);
    ~TFrmGoodMxDataInPut() override;

    QLineEdit *edtPath = nullptr, *edtStart = nullptr, *edtEnd = nullptr;
    QComboBox *cbSheet = nullptr, *cbSelfCode = nullptr, *cbAmount = nullptr, *cbSalePrice = nullptr, *cbNote = nullptr;
    QCheckBox *chkSelfCode = nullptr, *chkAmount = nullptr, *chkSalePrice = nullptr, *chkNote = nullptr;
    QPlainTextEdit *memResult = nullptr;
    QProgressBar *progress = nullptr;

    void openWorkbook();
    void openSheet();
    void btnSaveSettingsClick();
    void btnImportClick();
    const DocumentLineImport::Result &lastResult() const { return m_result; }

private:
    int m_kind;
    QVector<DocumentLineImport::ImportedLine> *m_lines;
    std::unique_ptr<SpreadsheetReader> m_reader;
    bool m_sheetOpen = false;
    DocumentLineImport::Result m_result;
};

// Opens the line import modally; the imported lines are appended to `lines`.
// Returns the number appended.
int ImportDocumentLines(QVector<DocumentLineImport::ImportedLine> *lines, int importKind, QWidget *parent = nullptr);
