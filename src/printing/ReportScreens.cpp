/*
 * Runs the report register screen: a filtered grid of ReportSet rows whose height column can be
 * edited in place, with buttons that open the designer or a preview on the selected template.
 * Typed heights stay pending in the model until savePendingEdits writes them through
 * ReportRegister. design saves them before opening the designer, and closing saves what it can and
 * then discards the rest. The first show fills the register from the defaults and the template
 * files.
 */
#include "printing/ReportScreens.h"

#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "db/DbError.h"
#include "printing/PrintDialogs.h"
#include "printing/PrintService.h"
#include "printing/ReportDesignerWindow.h"
#include "printing/ReportRegister.h"
#include "shell/ScreenRegistry.h"
#include "ui/DataGrid.h"
#include "ui/Messages.h"
#include "ui/Widgets.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>

TFrmRepEdit::TFrmRepEdit(QWidget *parent) : TListScreen(parent)
{
    setObjectName(QStringLiteral("TFrmRepEdit"));
    setScreenName(QStringLiteral("报表设计"));
    setWindowTitle(QStringLiteral("报表设计"));
    setGridSection(QStringLiteral("DBGrid1_RepEdit"));
    // Only the height column is editable; its edits become pending edits keyed by ReportName, the
    // key set below, and savePendingEdits writes them.
    GridColumn height{QStringLiteral("ReportGao"), QStringLiteral("报表高度(厘米)"), 110, ColumnKind::Float};
    height.editable = true;
    height.background = QColor(0xE6, 0xFF, 0xFF);
    height.format = QStringLiteral("0.00");
    setColumns({{QStringLiteral("ReportName"), QStringLiteral("报表名"), 260}, height});
    setBaseQuery(QStringLiteral("SELECT ReportName, ReportGao, EditDate, PxFlag FROM ReportSet"));
    setKey(QStringLiteral("ReportName"), {{QStringLiteral("PxFlag"), Qt::AscendingOrder}});
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("EdtFilter"));
    addToolbarWidget(inputLabel(QStringLiteral("过滤→"), m_filter, this));
    addToolbarWidget(m_filter);
    addButton(QStringLiteral("btnDesign"), QStringLiteral("设计"), 0, [this] { design(); });
    addButton(QStringLiteral("btnPreview"), QStringLiteral("预览"), 0, [this] { preview(); });
    addButton(QStringLiteral("btnClose"), QStringLiteral("关闭"), 0, [this] { closeScreen(); });
    addToolbarStretch();
    // Each keystroke reruns the query; buildConditions turns the trimmed filter text into a
    // "contains" condition on ReportName.
    connect(m_filter, &QLineEdit::textChanged, this, [this] { runQuery(); });
    resize(560, 480);
}

void TFrmRepEdit::prepareFirstShow()
{
    try {
        const Database db = appDatabase();
        // installDefaults runs before addMissingFiles; a failure in either skips the rest of this
        // step and is only reported.
        ReportRegister::installDefaults(db);
        ReportRegister::addMissingFiles(db);
    } catch (const std::exception &e) {
        // The register still shows what it holds.
        ReportError(e, QStringLiteral("TFrmRepEdit"), QStringLiteral("FormShow"), QString());
    }
}

void TFrmRepEdit::buildConditions(FilterBuilder &f) const
{
    TListScreen::buildConditions(f);
    f.contains(QStringLiteral("ReportName"), m_filter->text().trimmed());
}

QString TFrmRepEdit::currentReport() const
{
    // With no current row the name is empty, which design and preview treat as nothing to do.
    const int row = grid()->currentRow();
    return row < 0 ? QString() : model()->value(row, QStringLiteral("ReportName")).toString().trimmed();
}

void TFrmRepEdit::rowActivated(int) { design(); }

void TFrmRepEdit::design()
{
    const QString name = currentReport();
    if (name.isEmpty()) return;
    // The grid edit is committed and pending heights are saved before the designer opens, so a
    // height typed in the grid is written before the designer works on the same report.
    grid()->commitEdit();
    if (model()->hasPendingEdits()) savePendingEdits();
    TFrmRepDesign designer(name, this);
    // A template that cannot be loaded returns here without the refresh; otherwise the query is
    // refreshed after the modal designer closes, to show its changes.
    if (designer.loadFailed()) return;
    designer.exec();
    refreshQuery(QStringLiteral("btnDesignClick"));
}

void TFrmRepEdit::preview()
{
    const QString name = currentReport();
    if (name.isEmpty()) return;
    try {
        const Database db = appDatabase();
        Printing::PreparedPrint p = Printing::prepareTemplate(db, name, {}, {});
        // The preview fills the prepared layout with sample data for the template rather than real
        // document rows; a DbError from either step becomes an information message.
        p.data = Printing::sampleData(db, name, p.layout, DM_data ? DM_data->UserName : QString());
        OutputPrint(p, PrintJob::Preview, {}, this);
    } catch (const DbError &e) {
        ShowMessage(QStringLiteral("系统提示"), e.message(), QMessageBox::Information, this);
    }
}

bool TFrmRepEdit::savePendingEdits()
{
    grid()->commitEdit();
    QMap<QString, QVariant> heights;
    // Several edits of one report collapse to the last value, since the map keeps one entry per
    // key.
    for (const PendingEdit &e : model()->pendingEdits()) heights.insert(e.key.toString(), e.value);
    if (heights.isEmpty()) return true;
    try {
        ReportRegister::saveHeights(appDatabase(), heights);
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
        // On failure the message has already been shown, the edits stay pending and false is
        // returned.
        return false;
    } catch (const DbError &e) {
        handleDbError(e, QStringLiteral("SavePendingEdits"));
        return false;
    }
    model()->clearPendingEdits();
    return true;
}

void TFrmRepEdit::closeScreen()
{
    // Closing keeps what can be kept; a height that cannot be saved is
    // dropped rather than holding the window open.
    savePendingEdits();
    model()->clearPendingEdits();
    requestClose();
}

void TFrmRepEdit::closeEvent(QCloseEvent *event)
{
    // Only a close with pending edits saves; the edits are then cleared whatever the save
    // returned.
    if (model()->hasPendingEdits()) {
        savePendingEdits();
        model()->clearPendingEdits();
    }
    TListScreen::closeEvent(event);
}

void registerPrintingScreens()
{
    // Registers a factory that builds the screen under the given parent, as a modal screen.
    ScreenRegistry::instance().add({QStringLiteral("TFrmRepEdit"), QStringLiteral("报表设计"), 102070, ScreenKind::Modal,
                                    [](QWidget *p) -> QWidget * { return new TFrmRepEdit(p); }});
}
