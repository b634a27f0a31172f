/*
 * Two screens over the availability rules: a list of vehicles free for a period, and a 15-day
 * status board. The list screen keeps its period and repair option in its own editors and adds
 * them to the base filters each time it builds its conditions. The board loads its rows once per
 * refresh and fills two BoardModel instances with the same rows. The first backs 15 icon views,
 * one per day, which show only rows that match the state filter. The second backs the "全部" grid
 * through ItemGridModel. Row context menus open orders, charging, maintenance or vehicle info for
 * the row's plate.
 */
#include "rental/BoardScreens.h"

#include "core/CommonServices.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "rental/RentalOrderWindow.h"
#include "shell/ScreenRegistry.h"
#include "ui/Combos.h"
#include "core/ItemGridModel.h"
#include "ui/DataGrid.h"
#include "ui/GridExport.h"
#include "ui/QuickLocate.h"
#include "ui/Messages.h"
#include "ui/Widgets.h"
#include "vehicles/MaintenanceScreens.h"
#include "vehicles/VehicleForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// Field names are ASCII and are read as Latin-1; captions are UTF-8. Without arguments a column is
// 80 wide and of kind Text.
GridColumn col(const char *field, const char *caption, int width = 80, ColumnKind kind = ColumnKind::Text)
{
    return GridColumn{QString::fromLatin1(field), s(caption), width, kind};
}

// Right codes checked with HasRight or given to the registry. RefreshMs is 300000 ms, so the board
// reloads itself every five minutes.
constexpr int RightOkCars = 204000;
constexpr int RightBoard = 201000;
constexpr int RightOpenOrder = 200100;
constexpr int RightCharging = 400600;
constexpr int RightVehicleInfo = 400100;
constexpr int RefreshMs = 300000;

// With no data module the log is written with an empty user id.
QString userId() { return DM_data ? DM_data->UserId : QString(); }

} // namespace

// ---------------------------------------------------------------- available vehicles

TFrmOKCarSearch::TFrmOKCarSearch(QWidget *parent) : TListScreen(parent)
{
    setObjectName(s("TFrmOKCarSearch"));
    setScreenName(s("可租车辆"));
    setGridSection(s("DBGrid1_OKCarListSearch"));
    setExportTitle(s("可租车辆表()"));
    setQueryOnShow(false);
    setBaseQuery(Availability::availableSelect());
    setKey(s("Recnum"), {{s("CarCPH"), Qt::AscendingOrder}, {s("CarName"), Qt::AscendingOrder}});
    // "a" is the alias that availableSelect gives the vehicle table, so the department scope
    // applies to a.DepartID.
    setDepartScope(s("a"));
    setColumns({col("DepartName", "部门"), col("CarTypeName", "车辆类型"), col("CarCPH", "车牌号"), col("CarName", "车辆名称", 100),
                col("CarYanse", "颜色", 50), col("ZuoweiNumber", "座位", 40, ColumnKind::Int), col("RanyouTypeName", "充电类型"),
                col("CarPmtype", "厂家"), col("CarAdder", "存车位置", 100), col("YajinMoneys", "押金", 70, ColumnKind::Money),
                col("DuanzuMoneys", "短租单价", 70, ColumnKind::Money), col("CarNumPrice", "按次单价", 70, ColumnKind::Money),
                col("CarHourPrice", "按时基价", 70, ColumnKind::Money), col("HourBegin", "可用小时", 60, ColumnKind::Int),
                col("HourCaoPrice", "超时单价", 70, ColumnKind::Money), col("CarMinPrice", "按分基价", 70, ColumnKind::Money),
                col("MinBegin", "可用分钟", 60, ColumnKind::Int), col("MinCaoPrice", "超分单价", 70, ColumnKind::Money),
                col("CarNotes", "备注", 140)});
    addStandardButtons(QueryButton | SearchButton | ExportButton | CloseButton);
    addToolbarStretch();

    auto *cell = new QWidget(this);
    auto *h = new QHBoxLayout(cell);
    h->setContentsMargins(0, 0, 0, 0);
    // Server time is used when a database is set; otherwise local time, so the screen can still be
    // built. The default period runs from now to 30 days later.
    const QDateTime now = appDatabase().isValid() ? GetServerDateTime() : QDateTime::currentDateTime();
    // Each editor is labelled and placed in the shared filter cell; the lambda captures cell and h
    // by reference, so it is only used inside this constructor.
    auto edit = [&](const char *name, const char *caption, const QDateTime &value) {
        auto *e = new QDateTimeEdit(value, cell);
        e->setObjectName(QString::fromLatin1(name));
        e->setDisplayFormat(s("yyyy-MM-dd hh:mm"));
        e->setCalendarPopup(true);
        h->addWidget(inputLabel(s(caption), e, cell));
        h->addWidget(e);
        return e;
    };
    m_from = edit("CXBeginDate", "租赁开始", now);
    m_to = edit("CXEndDate", "租赁结束", now.addDays(30));
    m_repair = new QCheckBox(s("含维修保养"), cell);
    m_repair->setObjectName(s("cbBaoy"));
    m_repair->setChecked(true);
    h->addWidget(m_repair);
    addFilterCell(cell);
    addFilter({FilterKind::IdCombo, s("cbCarType"), s("车辆类型"), {s("a.CarType")}, {}, {}, {}, [](QComboBox *c) { LoadDictionaryCombo(c, 4); }});
    addFilter({FilterKind::TextEquals, s("edtYanse"), s("颜色"), {s("a.CarYanse")}});
    addFilter({FilterKind::IdCombo, s("cbRanyou"), s("充电类型"), {s("a.RanyouType")}, {}, {}, {}, [](QComboBox *c) { LoadDictionaryCombo(c, 6); }});
    addFilter({FilterKind::Text, s("edtCarCPH"), s("车牌号"), {s("a.CarCPH")}});
    addFilter({FilterKind::Text, s("edtCarName"), s("车辆名称"), {s("a.CarName")}});
    addFilter({FilterKind::IdCombo, s("cbDepart"), s("部门"), {s("a.DepartID")}, {}, {}, {}, [](QComboBox *c) { LoadLookupCombo(c, 2); }});
}

void TFrmOKCarSearch::setPeriod(const QDateTime &from, const QDateTime &to)
{
    m_from->setDateTime(from);
    m_to->setDateTime(to);
}

void TFrmOKCarSearch::buildConditions(FilterBuilder &f) const
{
    // Base filters come first, then the availability conditions. They use server time at query
    // time, so a begin on an earlier day is moved to that moment. When the checkbox is ticked,
    // vehicles under repair by the last day are left out.
    TListScreen::buildConditions(f);
    Availability::addAvailableConditions(f, {m_from->dateTime(), m_to->dateTime(), m_repair->isChecked()},
                                         appDatabase().serverNow());
}

// ---------------------------------------------------------------- board model

QIcon BoardModel::stateIcon(int state)
{
    // Built once, on the first call, and shared by every model and legend. There is one colour per
    // DayState index.
    static QIcon icons[3];
    if (icons[0].isNull()) {
        const QColor colours[3] = {QColor(0x2e, 0xa0, 0x43), QColor(0xd0, 0x30, 0x30), QColor(0xe0, 0x90, 0x10)};
        for (int i = 0; i < 3; ++i) {
            QPixmap pm(32, 32);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(colours[i]);
            p.setPen(colours[i].darker());
            p.drawRoundedRect(QRectF(3, 6, 26, 20), 5, 5);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(6, 20, 8, 8));
            p.drawEllipse(QRectF(18, 20, 8, 8));
            icons[i] = QIcon(pm);
        }
    }
    // The index is clamped; stateOf can return 3, which gets the UnderRepair icon here.
    return icons[qBound(0, state, 2)];
}

void BoardModel::setRows(QVector<Availability::BoardRow> rows, const QStringList &dayCaptions)
{
    // A full reset, because both the rows and the day captions are replaced.
    beginResetModel();
    m_rows = std::move(rows);
    m_days = dayCaptions;
    endResetModel();
}

QVariant BoardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const Availability::BoardRow &r = m_rows.at(index.row());
    const int c = index.column();
    // Column kFixed + n is day n, so column 6 is today. UserRole gives the raw value with mark
    // bits, which the state filter needs. Text appears in day cells only when the "captions"
    // property is set, and only the day-tab model sets it.
    if (c >= kFixed) {
        const int value = r.day[c - kFixed];
        if (role == Qt::DecorationRole) return stateIcon(Availability::stateOf(value));
        if (role == Qt::UserRole) return value;
        // The grid of "全部" (its export and quick locate) reads the state's name.
        if (role == Qt::EditRole) return stateName(Availability::stateOf(value));
        if (role == Qt::DisplayRole && property("captions").toBool())
            return r.name + QLatin1Char('(') + r.colour + QStringLiteral(")\n") + r.plate;
        if (role == Qt::ToolTipRole) return r.plate;
        return {};
    }
    // Fixed columns answer only display and edit; the default branch can only be column 5, the
    // seats.
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (c) {
    case 0: return r.departName;
    case 1: return r.typeName;
    case 2: return r.plate;
    case 3: return r.name;
    case 4: return r.colour;
    default: return r.seats;
    }
}

QString BoardModel::stateName(int state)
{
    // Clamped like stateIcon, so a state of 3 reads "维修中".
    static const char *const names[] = {"可用", "已租", "维修中"};
    return s(names[qBound(0, state, 2)]);
}

QString BoardModel::fieldOf(int section)
{
    static const char *const fixed[kFixed] = {"DepartName", "CarTypeName", "CarCPH", "CarName", "CarYanse", "ZuoweiNumber"};
    // Section 6 gives "Day1" and section 20 gives "Day15".
    return section < kFixed ? QString::fromLatin1(fixed[section]) : QStringLiteral("Day%1").arg(section - kFixed + 1);
}

QVariant BoardModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::UserRole) return fieldOf(section);
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    static const char *const fixed[kFixed] = {"门店", "车辆类型", "车牌号", "车辆名称", "颜色", "座位"};
    if (section < kFixed) return s(fixed[section]);
    // Before the first setRows, m_days is empty and value() returns an empty caption.
    return m_days.value(section - kFixed);
}

QVector<GridColumn> BoardModel::gridColumns() const
{
    QVector<GridColumn> cols;
    for (int c = 0; c < columnCount(); ++c) {
        // Fixed columns are 80 wide and day columns 64; the seat column is an Int column. Called
        // before any rows are loaded, the day captions are still empty, so refresh sets them on
        // the grid.
        GridColumn col{fieldOf(c), headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), c < kFixed ? 80 : 64};
        if (c == kFixed - 1) col.kind = ColumnKind::Int;
        cols << col;
    }
    cols[2].width = 90;
    cols[3].width = 100;
    return cols;
}

// ---------------------------------------------------------------- board

TFrmCarNet::TFrmCarNet(QWidget *parent) : QWidget(parent)
{
    setObjectName(s("TFrmCarNet"));
    setWindowTitle(s("车辆状态"));
    auto *top = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    top->addLayout(bar);
    auto combo = [&](const char *name, const char *caption) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setAccessibleName(s(caption));
        bar->addWidget(c);
        return c;
    };
    m_type = combo("cbCarType", "车型");
    m_colour = combo("cbYanse", "颜色");
    m_store = combo("cbDepart", "门店");
    m_state = combo("cbState", "状态");
    m_state->addItems(Availability::stateFilterCaptions());
    // The combos are only filled with a database. refresh reads index 0 of each combo as no
    // filter.
    if (appDatabase().isValid()) {
        LoadDictionaryCombo(m_type, 4, s("车型"));
        LoadDictionaryCombo(m_colour, 5, s("颜色"));
        LookupFilter stores;
        stores.departFlag = 0;
        LoadLookupCombo(m_store, 2, s("门店"), stores);
    }
    for (QComboBox *c : {m_type, m_colour, m_store, m_state}) c->setCurrentIndex(0);
    auto *view = new QPushButton(s("View"), this);
    view->setObjectName(s("btnView"));
    connect(view, &QPushButton::clicked, this, [this] { refresh(); });
    bar->addWidget(view);
    // The legend uses the same icons as the views, so its colours match the day cells.
    for (int i = 0; i < 3; ++i) {
        static const char *const legend[] = {"可用", "已租", "维修中"};
        auto *icon = new QLabel(this);
        icon->setPixmap(BoardModel::stateIcon(i).pixmap(20, 20));
        bar->addWidget(icon);
        bar->addWidget(new QLabel(s(legend[i]), this));
    }
    bar->addStretch();
    auto *exportButton = new QPushButton(s("导出EXCEL"), this);
    exportButton->setObjectName(s("btnExport"));
    // exportBoard checks the export right again, since the button state is fixed here.
    exportButton->setEnabled((DM_data && DM_data->CanExport));
    connect(exportButton, &QPushButton::clicked, this, [this] { exportBoard(); });
    bar->addWidget(exportButton);
    auto *locate = new QPushButton(s("快速定位"), this);
    locate->setObjectName(s("btnLocate"));
    connect(locate, &QPushButton::clicked, this, [this] { quickLocate(); });
    bar->addWidget(locate);
    auto *close = new QPushButton(s("退出"), this);
    close->setObjectName(s("btnClose"));
    connect(close, &QPushButton::clicked, this, [this] { emit closeRequested(); });
    bar->addWidget(close);

    m_model = new BoardModel(this);
    // Turns on the name(colour)/plate text in the day tabs; the "全部" model leaves it off.
    m_model->setProperty("captions", true);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(s("PageControl1"));
    top->addWidget(m_tabs, 1);
    // All 15 views share m_model and differ only in their model column. The filter works by hiding
    // rows in each view. Tab index equals day index, and "全部" comes last at index kDays.
    for (int day = 0; day < Availability::kDays; ++day) {
        auto *v = new QListView(m_tabs);
        v->setObjectName(s("ListView%1").arg(day + 1));
        v->setViewMode(QListView::IconMode);
        v->setResizeMode(QListView::Adjust);
        v->setMovement(QListView::Static);
        v->setUniformItemSizes(true);
        v->setGridSize(QSize(120, 78));
        v->setIconSize(QSize(32, 32));
        v->setWordWrap(true);
        v->setLayoutMode(QListView::Batched);
        v->setModel(m_model);
        v->setModelColumn(BoardModel::kFixed + day);
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        // No proxy sits between view and model, so i.row() is a row of m_model.
        connect(v, &QListView::customContextMenuRequested, this, [this, v, day](const QPoint &pos) {
            const QModelIndex i = v->indexAt(pos);
            if (i.isValid()) showMenu(v->viewport()->mapToGlobal(pos), i.row(), day);
        });
        connect(v, &QListView::doubleClicked, this, [this](const QModelIndex &i) {
            if (HasRight(RightVehicleInfo)) ShowVehicleInfo(m_model->rows().at(i.row()).recnum, this);
        });
        m_dayViews << v;
        m_tabs->addTab(v, QString());
    }
    // "全部": the same result in a list grid (title-click sort, quick
    // locate, export), each day cell drawn with its state's icon.
    m_allRows = new BoardModel(this);
    m_allModel = new ItemGridModel(this);
    m_allModel->setColumns(m_allRows->gridColumns());
    m_allModel->setSourceModel(m_allRows);
    m_all = new DataGrid(m_tabs);
    m_all->setObjectName(s("DBGrid1"));
    m_all->setGridModel(m_allModel);
    m_all->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_all, &QTableView::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex i = m_all->indexAt(pos);
        // A fixed column passes day -1, so the menu ignores day state.
        if (!i.isValid() || m_allModel->dataRowCount() == 0) return;
        showMenu(m_all->viewport()->mapToGlobal(pos), m_allModel->sourceRow(i.row()),
                 i.column() >= BoardModel::kFixed ? i.column() - BoardModel::kFixed : -1);
    });
    m_tabs->addTab(m_all, s("全部"));

    m_timer = new QTimer(this);
    m_timer->setInterval(RefreshMs);
    connect(m_timer, &QTimer::timeout, this, [this] { refresh(); });
    m_timer->start();
    write_sys_log(userId(), s("车辆状态"), s("进入车辆状态"));
    // The first load happens only with a database; after that the timer and the View button
    // reload.
    if (appDatabase().isValid()) refresh();
    m_state->setFocus();
}

TFrmCarNet::~TFrmCarNet()
{
    write_sys_log(userId(), s("车辆状态"), s("退出车辆状态"));
}

bool TFrmCarNet::refresh()
{
    try {
        const Database db = appDatabase();
        const QDateTime now = db.serverNow();
        Availability::BoardFilter f;
        // Index 0 maps to -1 or an empty colour, the BoardFilter defaults for no filter. Colour is
        // matched by its text, not an id.
        f.departId = m_store->currentIndex() > 0 ? ComboSelectedId(m_store) : -1;
        f.typeId = m_type->currentIndex() > 0 ? ComboSelectedId(m_type) : -1;
        f.colour = m_colour->currentIndex() > 0 ? m_colour->currentText() : QString();
        auto rows = Availability::loadBoard(db, f, now);
        // Captions follow the server date. System parameter 15 equal to 1 turns on the weekday
        // style.
        const QStringList captions = Availability::dayCaptions(now.date(), GetSysParam(15) == 1);
        // The rows are copied into the grid model first and moved into m_model last; swapping the
        // two would give the grid an empty vector.
        m_allRows->setRows(rows, captions);
        for (int day = 0; day < Availability::kDays; ++day)
            m_all->setCaptionAt(BoardModel::kFixed + day, captions.at(day));
        m_model->setRows(std::move(rows), captions);
        for (int day = 0; day < Availability::kDays; ++day) m_tabs->setTabText(day, captions.at(day));
        // The state filter is applied again to the new rows.
        rebuildTabs();
        return true;
    } catch (const DbError &e) {
        ShowInfo(e.message(), this);
        return false;
    }
}

void TFrmCarNet::exportBoard()
{
    // Returns at once with no right or no rows. Otherwise it switches to "全部", so the export runs
    // on the visible grid.
    if (!(DM_data && DM_data->CanExport) || m_allModel->dataRowCount() == 0) return;
    m_tabs->setCurrentWidget(m_all);
    ExportGridToExcel(m_all, s("租赁状态表"), QString(), {}, this);
}

void TFrmCarNet::quickLocate()
{
    if (m_allModel->dataRowCount() == 0) return;
    m_tabs->setCurrentWidget(m_all);
    // Starts from the current column, or from column 2, the plate, when nothing is selected.
    QuickLocate(m_all, m_all->currentIndex().isValid() ? m_all->currentIndex().column() : 2, this);
}

QVector<int> TFrmCarNet::visibleRows(int day) const
{
    QVector<int> rows;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (!m_dayViews.at(day)->isRowHidden(r)) rows << r;
    return rows;
}

void TFrmCarNet::rebuildTabs()
{
    // Each day filters on its own value, so a vehicle rented only on day 3 appears only on tab 3
    // under "已租".
    const int filter = m_state->currentIndex();
    const auto &rows = m_model->rows();
    for (int day = 0; day < Availability::kDays; ++day) {
        QListView *v = m_dayViews.at(day);
        // Painting is held off while every row of the view is shown or hidden.
        v->setUpdatesEnabled(false);
        for (int r = 0; r < rows.size(); ++r) v->setRowHidden(r, !Availability::matchesStateFilter(rows.at(r).day[day], filter));
        v->setUpdatesEnabled(true);
    }
}

void TFrmCarNet::showMenu(const QPoint &globalPos, int row, int day)
{
    if (row < 0 || row >= m_model->rows().size()) return;
    // A copy, because refresh after a dialog replaces m_rows and a reference would then dangle.
    const Availability::BoardRow r = m_model->rows().at(row);
    const int state = day >= 0 ? Availability::stateOf(r.day[day]) : -1;
    QMenu menu(this);
    QAction *order = menu.addAction(s("租赁开单"));
    QAction *charge = menu.addAction(s("充电处理"));
    QAction *repair = menu.addAction(s("维修保养"));
    QAction *info = menu.addAction(s("车辆信息"));
    // Opening an order needs a free day; maintenance is offered unless the day is already under
    // repair. From a fixed column (day -1) both are offered.
    order->setEnabled(HasRight(RightOpenOrder) && (day < 0 || state == Availability::Free));
    charge->setEnabled(HasRight(RightCharging));
    repair->setEnabled(day < 0 || state != Availability::UnderRepair);
    info->setEnabled(HasRight(RightVehicleInfo));
    QAction *chosen = menu.exec(globalPos);
    // Rights are checked again on the chosen action. Orders and maintenance change vehicle state,
    // so the board reloads after them; charging and info do not reload it.
    if (chosen == order && HasRight(RightOpenOrder)) {
        OpenRentalOrder(-1, nullptr, -1, r.plate);
        refresh();
    } else if (chosen == charge && HasRight(RightCharging)) {
        OpenChargingRecord({}, r.plate, this);
    } else if (chosen == repair) {
        OpenMaintenanceRecord({}, r.plate, this);
        refresh();
    } else if (chosen == info && HasRight(RightVehicleInfo)) {
        ShowVehicleInfo(r.recnum, this);
    }
}

void registerBoardScreens()
{
    auto &reg = ScreenRegistry::instance();
    // Each entry gives the object name, caption, right code, screen kind and a factory for the
    // widget.
    reg.add({s("TFrmOKCarSearch"), s("可租车辆"), RightOkCars, ScreenKind::Tab,
             [](QWidget *p) -> QWidget * { return new TFrmOKCarSearch(p); }});
    reg.add({s("TFrmCarNet"), s("车辆状态"), RightBoard, ScreenKind::Tab, [](QWidget *p) -> QWidget * { return new TFrmCarNet(p); }});
}
