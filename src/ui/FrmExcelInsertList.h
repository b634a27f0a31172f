#pragma once
#include "ui/LoggedDialog.h"
#include "core/SpreadsheetImport.h"
#include "core/SpreadsheetReader.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The import screen: rows of a spreadsheet into a target table, over the
// items the mapping table offers for it. The operator opens a file, picks a
// sheet and the rows, assigns a column to each item, ticks the items to
// import and runs the import.
class TFrmExcelInsertList : public TLoggedDialog {
    Q_OBJECT
public:
    // mode 0 starts in "新增", 1 in "修改".
    TFrmExcelInsertList(const QString &table, const QString &title, int mode, QWidget *parent = nullptr);

    // Mapping grid columns.
    enum { ColCaption, ColExcel, ColTick, ColType, ColNote };

    QLineEdit *edtPath = nullptr;       // "文件路径"
    QPushButton *btnPath = nullptr;
    QComboBox *cbSheet = nullptr;       // "工作表名"
    QLineEdit *edtStart = nullptr;      // "导入起始行"
    QLineEdit *edtEnd = nullptr;        // "导入终止行"
    QTableWidget *gridMapping = nullptr;
    QGroupBox *grpDuplicate = nullptr;  // "单号重复"
    QRadioButton *rbDupSkip = nullptr, *rbDupNew = nullptr;
    QGroupBox *grpMode = nullptr;       // "导入模式"
    QRadioButton *rbAdd = nullptr, *rbUpdate = nullptr;
    QProgressBar *progress = nullptr;
    QPushButton *btnCancel = nullptr;

    // The file dialog; tests replace it. Returns the chosen path, empty when cancelled.
    std::function<QString(QWidget *)> chooseFile;

    const QList<SpreadsheetImport::ImportItem> &items() const { return m_items; }
    QStringList columnChoices() const { return m_letters; }
    int sheetColumnCount() const { return m_letters.size(); }

    void btnPathClick();
    void openWorkbook();
    void sheetChanged(int index);
    void btnAllClick();
    void btnNoneClick();
    void btnInitColsClick();
    void btnSaveSetClick();
    void btnImportClick();
    // Sets an item's column (as typed in "对应列") / toggles its tick.
    void setColumn(int row, const QString &letters);
    void toggleTick(int row);

    bool workbookOpen() const { return m_opened; }
    // The result of the last run (for tests).
    SpreadsheetImport::Result lastResult() const { return m_lastResult; }

    // Closing stops a running import first.
    void reject() override;

    // Items (by LField) whose captions show in blue: the ones a row needs.
    void setRequiredFields(const QStringList &fields);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Last word before a run: a screen adds what its importer needs to the
    // options, or tells the operator why not and returns false.
    virtual bool prepareRun(SpreadsheetImport::Options &options) { Q_UNUSED(options); return true; }
    // The open workbook (for a preview of its rows).
    SpreadsheetReader &reader() { return m_reader; }

private:
    void loadMapping();
    void fillGrid();
    void setRunning(bool on);

    QString m_table;
    QList<SpreadsheetImport::ImportItem> m_items;
    QStringList m_letters;
    QStringList m_required;
    SpreadsheetReader m_reader;
    bool m_opened = false;
    bool m_running = false;
    bool m_cancel = false;
    SpreadsheetImport::Result m_lastResult;
};

// Opens the import screen for a target table, modally, with the title as
// its caption.
void OpenSpreadsheetImport(const QString &table, const QString &title, int mode, QWidget *parent = nullptr);
