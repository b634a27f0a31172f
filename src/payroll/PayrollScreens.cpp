/*
 * Three statistics screens for pay: calculated pay rows, commission details and rewards or
 * deductions, each described by a StatScreenDesc. frame builds the shared part (export, totals,
 * department and staff filters, optional year and month); each desc adds its columns and a compute
 * lambda that calls PayrollService and turns the result into grid rows. TFrmPersonCale adds a "核算"
 * button and offers to run the calculation when the chosen month has no rows.
 * registerPayrollScreens makes the three screens available by class name.
 */
#include "payroll/PayrollScreens.h"

#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "core/ItemGridModel.h"
#include "core/RowsModel.h"
#include "db/DbError.h"
#include "payroll/PayrollService.h"
#include "shell/ScreenRegistry.h"
#include "ui/Combos.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace P = PayrollService;

namespace {

// Turns the UTF-8 literals of this file into QString.
QString s(const char *t) { return QString::fromUtf8(t); }

GridColumn col(const char *field, const char *caption, ColumnKind kind = ColumnKind::Text, bool summed = false)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = s(caption);
    c.kind = kind;
    // Text columns get 90 and every other kind 80.
    c.width = kind == ColumnKind::Text ? 90 : 80;
    c.summed = summed;
    return c;
}

QVector<QVariantList> toRows(const QVector<QVariantHash> &rows, const QVector<GridColumn> &columns)
{
    QVector<QVariantList> out;
    for (const QVariantHash &h : rows) {
        QVariantList row;
        for (const GridColumn &c : columns) {
            // Result rows are looked up by the lower-cased field, e.g. "C_code" reads key
            // "c_code"; a missing key gives an invalid QVariant.
            const QVariant v = h.value(c.field.toLower());
            // Money columns are converted to Money so the grid can total them.
            row << (c.kind == ColumnKind::Money ? QVariant::fromValue(Money::fromVariant(v)) : v);
        }
        out << row;
    }
    return out;
}

QStringList yearChoices()
{
    QStringList years;
    const int now = QDate::currentDate().year();
    // Twenty-one years, from ten back to ten ahead; index 10 is the current year.
    for (int y = now - 10; y <= now + 10; ++y) years << QString::number(y);
    return years;
}
QStringList monthChoices()
{
    QStringList months;
    // Two-digit texts "01" to "12"; index 0 is January.
    for (int m = 1; m <= 12; ++m) months << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    return months;
}
// Turns the choice index back into a year: index 10 → the current year, index 0 → ten years back;
// monthOf maps index 0 to month 1.
int yearOf(const StatFilterValues &v) { return QDate::currentDate().year() - 10 + v.choice(s("cbYear")); }
int monthOf(const StatFilterValues &v) { return v.choice(s("cbMonth")) + 1; }
QString staffCode(const StatFilterValues &v)
{
    const QVariant code = v.values.value(s("cbPerson"));
    // Only a string value counts as a staff code; any other value yields an empty string.
    return code.typeId() == QMetaType::QString ? code.toString() : QString();
}

StatScreenDesc frame(const char *caption, const char *cls, const char *section, int roleBits, bool yearMonth)
{
    StatScreenDesc d;
    d.caption = s(caption);
    d.objectName = QString::fromLatin1(cls);
    d.gridSection = QString::fromLatin1(section);
    d.exportTitle = s("提成信息表");
    d.exportNeedsRight = true;
    d.blankZeros = true;
    d.totalsRow = true;
    d.countText = s("合计：%1");
    StatFilterDef depart{StatFilterKind::Lookup, s("cbDepart"), s("部    门")};
    depart.fill = [](QComboBox *c) { LoadLookupCombo(c, 2); };
    StatFilterDef person{StatFilterKind::Lookup, s("cbPerson"), s("人    员")};
    // roleBits is captured by value; frame is called with 0 for pay rows and rewards and 1 | 2 for
    // the details.
    person.fill = [roleBits](QComboBox *c) {
        StaffFilter f;
        f.anyRoleBits = roleBits;
        LoadStaffCombo(c, -1, f);
    };
    d.filters = {depart, person};
    // Year defaults to index 10, the current year, and month to the current month's index.
    if (yearMonth)
        d.filters += {{StatFilterKind::Choice, s("cbYear"), s("核算年份"), yearChoices(), 10},
                      {StatFilterKind::Choice, s("cbMonth"), s("核算月份"), monthChoices(), QDate::currentDate().month() - 1}};
    return d;
}

} // namespace

StatScreenDesc payRowsDesc()
{
    // The last argument adds the year and month filters that yearOf and monthOf read.
    StatScreenDesc d = frame("提成核算", "TFrmPersonCale", "DBGrid1_PersonCale", 0, true);
    d.query.columns = {col("DepartName", "部门"), col("C_code", "人员编号"), col("C_name", "人员姓名"), col("YeNumber", "业务数", ColumnKind::Float),
                       col("HfOKNumber", "回访满意数", ColumnKind::Int), col("HfNoNumber", "回访不满意数", ColumnKind::Int), col("TsNumber", "投诉数", ColumnKind::Int),
                       col("YewuTc", "业务提成", ColumnKind::Money, true), col("HfOKTc", "回访奖励", ColumnKind::Money, true), col("HfNoKk", "回访扣款", ColumnKind::Money, true),
                       col("TousuKk", "投诉扣款", ColumnKind::Money, true), col("SumTc", "总提成", ColumnKind::Money, true), col("InitGz", "基本工资", ColumnKind::Money, true),
                       col("OntherGz", "其他补贴", ColumnKind::Money, true), col("SumGs", "总工资", ColumnKind::Money, true), col("InputManName", "核算人员"),
                       col("Inputdate", "核算日期", ColumnKind::DateTime), col("Notes", "说明")};
    // A copy is captured so compute maps result rows to the same columns after d is returned.
    const auto columns = d.query.columns;
    d.query.compute = [columns](const Database &db, const StatFilterValues &v) {
        return toRows(P::payRows(db, yearOf(v), monthOf(v), v.id(s("cbDepart")), staffCode(v)), columns);
    };
    d.summary = [](const ItemGridModel &m) { return s("总工资：") + Money::fromVariant(m.total(s("SumGs"))).toString(2); };
    return d;
}

StatScreenDesc commissionDetailsDesc()
{
    StatScreenDesc d = frame("提成明细", "TFrmPersonGsMingxi", "DBGrid1_PersonGsMingxi", 1 | 2, true);
    d.query.columns = {col("DateType", "日期", ColumnKind::DateTime), col("CarCode", "单号"), col("CarCPH", "车牌号"), col("CarName", "车辆名称"),
                       col("DepartName", "部门"), col("YewuManName", "业务员"), col("YewuManName2", "业务员2"), col("YewuHuifangResult", "回访业务员"),
                       col("UsCarDay", "用车天数", ColumnKind::Int, true), col("ZulinMoney", "租赁费", ColumnKind::Money, true),
                       col("YewuTc", "业务提成", ColumnKind::Money, true), col("YwyHuifangGs", "业务员回访金额", ColumnKind::Money, true),
                       col("Tcsumgs", "提成金额", ColumnKind::Money, true)};
    d.query.compute = [](const Database &db, const StatFilterValues &v) {
        // Details are queried over the pay period's date range rather than the calendar month.
        const P::PayPeriod p = P::payPeriodOf(db, yearOf(v), monthOf(v));
        QVector<QVariantList> rows;
        // Values are listed in exactly the order of d.query.columns; adding a column means adding
        // its value at the same position.
        for (const P::DetailRow &r : P::P_ZulinRepCalGs_Mx(db, p.from, p.to, v.id(s("cbDepart")), staffCode(v)))
            rows << QVariantList{r.date, r.carCode, r.plate, r.carName, r.departName, r.salesman, r.salesman2, r.grade, r.days,
                                 QVariant::fromValue(r.rentalFee), QVariant::fromValue(r.commission), QVariant::fromValue(r.followUp),
                                 QVariant::fromValue(r.total)};
        return rows;
    };
    d.summary = [](const ItemGridModel &m) {
        return s("提成金额：") + Money::fromVariant(m.total(s("Tcsumgs"))).toString(2)
            + s("    说明：数据只包含已结算数据；提成金额不选人员查询的数据是本单所有人的提成，选择人员是本人的提成金额");
    };
    return d;
}

StatScreenDesc rewardLinesDesc()
{
    StatScreenDesc d = frame("奖惩查询", "TFrmPersonjiangcun", "DBGrid1_PersonJiangcun", 0, false);
    StatFilterDef byDate{StatFilterKind::Check, s("chkDate"), s("制单日期")};
    byDate.defaultOn = true;
    // Two prepends leave the order chkDate, dtpDate, then department and person, with cbType
    // appended last.
    d.filters.prepend(StatFilterDef{StatFilterKind::DateRange, s("dtpDate"), s("日期")});
    d.filters.prepend(byDate);
    d.filters << StatFilterDef{StatFilterKind::Choice, s("cbType"), s("类型"), {s("全部"), s("投诉"), s("回访满意"), s("回访不满意")}};
    d.query.columns = {col("DepartName", "部门"), col("C_code", "人员编号"), col("C_name", "人员姓名"), col("FixCode", "单号"),
                       col("DanjuDate", "单据日期", ColumnKind::DateTime), col("JCtypeName", "类型"), col("JCFee", "金额", ColumnKind::Money, true),
                       col("InputManName", "核算人员"), col("Inputdate", "核算日期", ColumnKind::DateTime), col("Note", "说明")};
    const auto columns = d.query.columns;
    d.query.compute = [columns](const Database &db, const StatFilterValues &v) {
        const bool byDate = v.flag(s("chkDate"));
        // With the date check off both bounds are null QDates; the type is passed as its index, 0
        // for "全部".
        return toRows(P::rewardLines(db, byDate ? v.from : QDate(), byDate ? v.to : QDate(), v.id(s("cbDepart")), staffCode(v), v.choice(s("cbType"))),
                      columns);
    };
    d.summary = [](const ItemGridModel &m) { return s("金额：") + Money::fromVariant(m.total(s("JCFee"))).toString(2); };
    return d;
}

TFrmPersonCale::TFrmPersonCale(QWidget *parent) : TStatScreen(payRowsDesc(), parent)
{
    addButton(s("btnCalc"), s("核算"), 0, [this] { calculate(); });
}

// Same mapping as yearOf, read from the screen's current filter values.
int TFrmPersonCale::selectedYear() const { return QDate::currentDate().year() - 10 + filterValues().choice(s("cbYear")); }
int TFrmPersonCale::selectedMonth() const { return filterValues().choice(s("cbMonth")) + 1; }

void TFrmPersonCale::afterQuery()
{
    TStatScreen::afterQuery();
    // Only an empty result offers the run, and only while m_offerRun is set.
    if (m_offerRun && result() && result()->rowCount() == 0 && Messages::show(s("系统提示"), s("本月未核算，是否马上核算?"), QMessageBox::Question, true, this))
        calculate();
}

bool TFrmPersonCale::calculate()
{
    const Database db = DM_data->ADOConnection1;
    const int year = selectedYear(), month = selectedMonth();
    try {
        // An already calculated month is recalculated only after the user confirms.
        if (P::isCalculated(db, year, month)
            && !Messages::show(s("系统提示"), s("本月已经核算，是否需要重新核算?"), QMessageBox::Question, true, this))
            return false;
        // The wait cursor is restored on both the success and the exception path.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        P::P_ZulinRepCalGs(db, year, month, DM_data->UserId);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Messages::show(s("系统提示"), QString::fromUtf8(e.what()), QMessageBox::Critical, false, this);
        return false;
    }
    // Logged and confirmed only after a successful run.
    write_sys_log(DM_data->UserId, s("提成核算"), s("核算") + QString::number(year) + s("年") + QString::number(month) + s("月") + s(" 提成"));
    Messages::show(s("系统提示"), s("核算成功！"), QMessageBox::Information, false, this);
    // Cleared around the refresh so afterQuery does not ask again if the recalculated month is
    // still empty.
    m_offerRun = false;
    runStatistics();
    m_offerRun = true;
    return true;
}

void registerPayrollScreens()
{
    auto &r = ScreenRegistry::instance();
    // Only the pay-rows screen needs its own class, for the calculate button; the other two are
    // plain TStatScreen from their descriptors.
    r.add({s("TFrmPersonCale"), s("提成核算"), 501200, ScreenKind::Tab, [](QWidget *p) -> QWidget * { return new TFrmPersonCale(p); }});
    r.add({s("TFrmPersonGsMingxi"), s("提成明细"), 501300, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TStatScreen(commissionDetailsDesc(), p); }});
    r.add({s("TFrmPersonjiangcun"), s("奖惩查询"), 501400, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TStatScreen(rewardLinesDesc(), p); }});
}
