/*
 * Builds a statistics list screen from a StatScreenDesc, which supplies the query columns, filter
 * inputs, optional chart, summary and texts. Query results land in a RowsModel. The grid shows
 * them through an ItemGridModel with a totals row, and a ChartPanel, when configured, reads the
 * same rows. runStatistics collects filterValues() from the inputs, runs the query into the rows
 * and refreshes the counts. prepareFirstShow fills the lookup combos and restores the chart's
 * saved visibility before the optional first run, and setChartShown saves each later change to the
 * ini file.
 */
#include "ui/StatScreen.h"
#include "core/AppPaths.h"
#include "ui/Combos.h"
#include "core/DataModule.h"
#include "core/IniFile.h"
#include "core/ItemGridModel.h"
#include "core/RowsModel.h"
#include "db/DbError.h"
#include "ui/ChartPanel.h"
#include "ui/DataGrid.h"
#include "ui/GridHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// An input with its label: the label's buddy and the input's accessible name.
QLabel *labelFor(const QString &caption, QWidget *input, QWidget *cell)
{
    auto *label = new QLabel(caption, cell);
    label->setBuddy(input);
    input->setAccessibleName(caption);
    return label;
}

} // namespace

TStatScreen::TStatScreen(const StatScreenDesc &desc, QWidget *parent) : TListScreen(parent), m_desc(desc)
{
    setObjectName(desc.objectName);
    setScreenName(desc.caption);
    if (!desc.logModule.isEmpty()) setLogModule(desc.logModule);
    setGridSection(desc.gridSection);
    setExportTitle(desc.exportTitle);
    // The base screen's own query on show is off; prepareFirstShow runs the query instead, and
    // only when the description asks for it.
    setQueryOnShow(false);

    m_rows = new RowsModel(this);
    m_view = new ItemGridModel(this);
    m_view->setColumns(desc.query.columns);
    // The view adds a totals row labelled 合计 in the given field. The chart is given m_rows
    // directly, not the view.
    m_view->setTotalsRow(desc.totalsRow, QStringLiteral("合计"), desc.totalsLabelField);
    m_view->setBlankZeros(desc.blankZeros);
    m_view->setSourceModel(m_rows);
    showGridModel(m_view);

    for (const StatFilterDef &def : desc.filters) addStatFilter(def);

    // Buttons go into the toolbar in this order: query, search, export, the chart toggle when
    // present, then close.
    addStandardButtons(QueryButton | SearchButton | ExportButton);
    if (desc.chart.kind != ChartKind::None) {
        m_chart = new ChartPanel(this);
        m_chart->setSpec(desc.chart);
        m_chart->setModel(m_rows);
        setGridCompanion(m_chart, desc.chartPlacement == ChartPlacement::Beside ? Qt::Horizontal : Qt::Vertical);
        QPushButton *b = addButton(QStringLiteral("btnChart"), QStringLiteral("图表"), 0, {});
        b->setCheckable(true);
        b->setChecked(true);
        // setChartShown returns early once the state already matches, so its own setChecked call
        // does not loop back here.
        connect(b, &QPushButton::toggled, this, [this](bool on) { setChartShown(on); });
    }
    addStandardButtons(CloseButton);
    addToolbarStretch();
    if (desc.summary) m_summary = addStatusLabel(QStringLiteral("lblSummary"));
}

void TStatScreen::addStatFilter(const StatFilterDef &def)
{
    // Each kind creates only its own widgets in FilterInput. filterValues reads those pointers by
    // the same kind, so the two switches must stay in step.
    FilterInput in;
    in.def = def;
    auto *cell = new QWidget(this);
    auto *h = new QHBoxLayout(cell);
    h->setContentsMargins(0, 0, 0, 0);
    switch (def.kind) {
    case StatFilterKind::DateRange: {
        // Example: daysBack 30 starts the range 30 days before today and ends it today.
        in.from = new QDateEdit(QDate::currentDate().addDays(-def.daysBack), cell);
        in.to = new QDateEdit(QDate::currentDate(), cell);
        in.from->setObjectName(def.key + QStringLiteral("From"));
        in.to->setObjectName(def.key + QStringLiteral("To"));
        h->addWidget(labelFor(def.caption, in.from, cell));
        h->addWidget(in.from);
        h->addWidget(labelFor(QStringLiteral("至"), in.to, cell));
        in.to->setAccessibleName(def.caption + QStringLiteral("至"));
        h->addWidget(in.to);
        for (QDateEdit *d : {in.from, in.to}) {
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        }
        break;
    }
    case StatFilterKind::Lookup:
    case StatFilterKind::Choice:
        in.combo = new QComboBox(cell);
        in.combo->setObjectName(def.key);
        if (def.kind == StatFilterKind::Choice) {
            in.combo->addItems(def.choices);
            in.combo->setCurrentIndex(def.defaultIndex);
        }
        h->addWidget(labelFor(def.caption, in.combo, cell));
        h->addWidget(in.combo, 1);
        break;
    case StatFilterKind::Text:
        in.edit = new QLineEdit(cell);
        in.edit->setObjectName(def.key);
        h->addWidget(labelFor(def.caption, in.edit, cell));
        h->addWidget(in.edit, 1);
        // Pressing Enter in a text filter runs the query at once.
        connect(in.edit, &QLineEdit::returnPressed, this, [this] { runStatistics(); });
        break;
    case StatFilterKind::Check:
        in.check = new QCheckBox(def.caption, cell);
        in.check->setObjectName(def.key);
        in.check->setAccessibleName(def.caption);
        in.check->setChecked(def.defaultOn);
        h->addWidget(in.check);
        break;
    }
    addFilterCell(cell);
    m_inputs.append(in);
}

StatFilterValues TStatScreen::filterValues() const
{
    StatFilterValues v;
    for (const FilterInput &in : m_inputs) {
        switch (in.def.kind) {
        case StatFilterKind::DateRange:
            // Dates go into the shared from and to fields rather than into values by key.
            v.from = in.from->date();
            v.to = in.to->date();
            break;
        case StatFilterKind::Lookup: {
            // With no selection, or an item without an id, the key gets -1.
            const QVariant id = in.combo->currentData(ComboRole::Id);
            const QVariant code = in.combo->currentData(ComboRole::StaffCode);
            // A staff list hands on the chosen person's code (text), other lists the id.
            if (in.combo->currentIndex() >= 0 && code.isValid())
                v.values.insert(in.def.key, code.toString());
            else
                v.values.insert(in.def.key, in.combo->currentIndex() >= 0 && id.isValid() ? id.toLongLong() : qint64(-1));
            break;
        }
        case StatFilterKind::Choice:
            // A choice passes its index, so the order of def.choices is what the query sees.
            v.values.insert(in.def.key, in.combo->currentIndex());
            break;
        case StatFilterKind::Text:
            v.values.insert(in.def.key, in.edit->text().trimmed());
            break;
        case StatFilterKind::Check:
            v.values.insert(in.def.key, in.check->isChecked());
            break;
        }
    }
    return v;
}

bool TStatScreen::runStatistics()
{
    // The wait cursor is pushed once here and restored on both the error path and the success
    // path.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        grid()->clearSelection();
        // A null DM_data passes a default-constructed Database.
        RunStatistics(m_desc.query, DM_data ? DM_data->ADOConnection1 : Database(), filterValues(), m_rows);
        SetFieldDisplayFormats(m_view);
        grid()->showSortIndicator();
    } catch (const DbError &e) {
        QApplication::restoreOverrideCursor();
        // After a database error the old rows are cleared, so the count, summary and buttons show
        // an empty result before the error is reported.
        m_rows->clear();
        afterQuery();
        updateButtons();
        handleDbError(e, QStringLiteral("btnQueryClick"));
        return false;
    }
    QApplication::restoreOverrideCursor();
    afterQuery();
    updateButtons();
    // Moves to the first data row only when there is one.
    if (m_view->dataRowCount() > 0) grid()->goToRow(0);
    return true;
}

void TStatScreen::afterQuery()
{
    statusLabel()->setText(QString(m_desc.countText).arg(m_view->dataRowCount()));
    if (m_summary) m_summary->setText(m_desc.summary(*m_view));
}

// Export goes through the base screen's check only when the description requires a right.
bool TStatScreen::exportAllowed() const { return !m_desc.exportNeedsRight || TListScreen::exportAllowed(); }

bool TStatScreen::isChartShown() const { return m_chart && !m_chart->isHidden(); }

void TStatScreen::setChartShown(bool on)
{
    // Returns when there is no chart or nothing changes. This is also what stops the toggled
    // handler from recursing.
    if (!m_chart || on == isChartShown()) return;
    m_chart->setVisible(on);
    if (QPushButton *b = button(QStringLiteral("btnChart")); b && b->isChecked() != on) b->setChecked(on);
    // The choice is saved only when the screen has a grid section.
    if (gridSection().isEmpty()) return;
    IniFile ini(AppPaths::iniPath());
    ini.setValue(chartSection(), QStringLiteral("Visible"), on ? QStringLiteral("1") : QStringLiteral("0"));
    // A failed save only logs a warning; the chart has already changed state.
    if (!ini.save()) qWarning("statistics: cannot write %s", qPrintable(ini.path()));
}

void TStatScreen::prepareFirstShow()
{
    for (FilterInput &in : m_inputs) {
        // Only lookup filters with a fill function are filled. A DbError is reported and the loop
        // goes on, so one failing list does not keep the others from filling.
        if (in.def.kind != StatFilterKind::Lookup || !in.def.fill) continue;
        try {
            in.def.fill(in.combo);
        } catch (const DbError &e) {
            handleDbError(e, QStringLiteral("FormShow"));
        }
        // No entry starts selected, so filterValues sends -1 until the user picks one.
        in.combo->setCurrentIndex(-1);
    }
    if (m_chart && !gridSection().isEmpty()) {
        // Only a stored 0 hides the chart; a missing value leaves it shown.
        const QString stored = IniFile(AppPaths::iniPath()).value(chartSection(), QStringLiteral("Visible"));
        if (stored == QLatin1String("0")) {
            m_chart->hide();
            if (QPushButton *b = button(QStringLiteral("btnChart"))) {
                // Signals are blocked so unchecking the button does not reach setChartShown and
                // write the ini again.
                const QSignalBlocker block(b);
                b->setChecked(false);
            }
        }
    }
    if (m_desc.queryOnShow) runStatistics();
}
