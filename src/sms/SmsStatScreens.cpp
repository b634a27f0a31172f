/*
 * Builds the message-statistics tab on top of the generic statistics screen. desc() fills a
 * StatScreenDesc with the filters and the columns: a heading, a total and one count for each day
 * from 1 to 31. It also supplies a compute callback that turns the filter values into a
 * SmsQueue::StatFilter, runs the SQL that SmsQueue builds and copies each record into a row. The
 * constructor adds the clear button and follows the grouping combo so the first column's caption
 * matches the chosen grouping, and registerSmsStatScreens makes the screen openable as a tab.
 */
#include "sms/SmsStatScreens.h"

#include "core/DataModule.h"
#include "core/ItemGridModel.h"
#include "db/Sql.h"
#include "shell/ScreenRegistry.h"
#include "sms/SmsQueue.h"
#include "ui/Combos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QSqlRecord>

namespace {

// Converts UTF-8 literals so the Chinese captions and object names reach Qt intact.
QString s(const char *text) { return QString::fromUtf8(text); }

constexpr int RightSmsStats = 303200;

// The index chosen from this list is cast straight to SmsQueue::Grouping and also picks the
// caption of column 0, so the order here must match that enum's values 0 to 2.
const QStringList kGroupings{s("年月"), s("接听人员"), s("短信类别")};

GridColumn countColumn(const QString &field, const QString &caption, int width)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.kind = ColumnKind::Int;
    return c;
}

StatScreenDesc desc(const TFrmMsginfoSum *self)
{
    StatScreenDesc d;
    d.caption = s("短信统计");
    d.objectName = s("TFrmMsginfoSum");
    d.exportTitle = s("短信统计表");
    d.totalsRow = false;    // the statement ends with its own "合计" row
    d.blankZeros = true;
    StatFilterDef sender{StatFilterKind::Lookup, s("cbCzy"), s("发送人员")};
    sender.fill = [](QComboBox *c) { LoadStaffCombo(c, -1, {}, true); };
    // The leading empty entry means no kind, so choice 0 adds no filter and choice k maps to
    // kindChoices()[k-1], which is why the compute callback subtracts one.
    QStringList kinds{QString()};
    for (const SmsQueue::KindChoice &k : SmsQueue::kindChoices()) kinds << k.caption;
    d.filters = {{StatFilterKind::Check, s("chkDate"), s("发送日期")},
                 {StatFilterKind::DateRange, s("dtpDate"), s("日期")},
                 sender,
                 {StatFilterKind::Choice, s("cbKind"), s("短信类型"), kinds},
                 {StatFilterKind::Choice, s("cbGroup"), s("统计方式 →"), kGroupings}};

    GridColumn head;
    head.field = s("hj");
    head.caption = s("年月");
    head.width = 110;
    d.query.columns = {head, countColumn(s("SumDay"), s("总数量"), 60)};
    // There are always 31 day columns, day1 to day31, whatever the month; the compute loop reads
    // the same field names, so both must change together.
    for (int k = 1; k <= 31; ++k) d.query.columns << countColumn(s("day%1").arg(k), s("%1日").arg(k), 40);

    // Captures self so it can read the sender combo directly, because the staff code is not among
    // the filter values passed in.
    d.query.compute = [self](const Database &db, const StatFilterValues &v) {
        SmsQueue::StatFilter f;
        if (v.flag(s("chkDate"))) f.dates = std::make_pair(v.from, v.to);
        // The sender drop-down carries staff codes, not ids.
        if (auto *c = self->findChild<QComboBox *>(s("cbCzy")); c && c->currentIndex() >= 0)
            f.czy = c->currentData(ComboRole::StaffCode).toString().trimmed();
        const int kind = v.choice(s("cbKind"));
        const QVector<SmsQueue::KindChoice> choices = SmsQueue::kindChoices();
        // With three kinds, choice 2 selects choices[1]; choice 0, or anything above the number of
        // kinds, leaves f.kind unset.
        if (kind > 0 && kind <= choices.size()) f.kind = choices[kind - 1].kind;
        // qBound clamps the combo index into the three groupings, so -1 (nothing selected) becomes
        // grouping 0.
        f.grouping = SmsQueue::Grouping(qBound(0, v.choice(s("cbGroup")), 2));
        QVariantList binds;
        const QString sql = SmsQueue::statisticsSql(db, f, &binds);
        QVector<QVariantList> rows;
        for (const QSqlRecord &r : Sql::rows(db, sql, binds)) {
            // Values are read by field name in the same order as d.query.columns (hj, SumDay, then
            // the days); a null count converts to 0.
            QVariantList row{r.value(QStringLiteral("hj")).toString(), r.value(QStringLiteral("SumDay")).toLongLong()};
            for (int k = 1; k <= 31; ++k) row << r.value(QStringLiteral("day%1").arg(k)).toLongLong();
            rows << row;
        }
        return rows;
    };
    return d;
}

} // namespace

TFrmMsginfoSum::TFrmMsginfoSum(QWidget *parent) : TStatScreen(desc(this), parent)
{
    setObjectName(s("TFrmMsginfoSum"));
    QPushButton *clear = addButton(s("btnClear"), s("清空"), 0, [this] { btnClearClick(); });
    Q_UNUSED(clear);
    if (auto *group = findChild<QComboBox *>(s("cbGroup")))
        connect(group, &QComboBox::currentIndexChanged, this, [this] { groupingChanged(); });
}

void TFrmMsginfoSum::groupingChanged()
{
    auto *group = findChild<QComboBox *>(s("cbGroup"));
    if (!group) return;
    // value() with a default covers index -1, where the caption falls back to the first grouping.
    resultGrid()->setCaption(0, kGroupings.value(group->currentIndex(), kGroupings.first()));
}

void TFrmMsginfoSum::btnClearClick()
{
    for (QDateEdit *d : findChildren<QDateEdit *>()) d->setDate(QDate::currentDate());
    // A combo whose first item is empty is reset to that empty item, and any other combo to -1;
    // with cbCzy at -1 the compute callback skips the sender filter.
    for (const char *name : {"cbCzy", "cbKind"})
        if (auto *c = findChild<QComboBox *>(QString::fromLatin1(name))) c->setCurrentIndex(c->count() > 0 && c->itemText(0).isEmpty() ? 0 : -1);
    // If the index actually changes, currentIndexChanged runs groupingChanged and resets column
    // 0's caption.
    if (auto *group = findChild<QComboBox *>(s("cbGroup"))) group->setCurrentIndex(0);
}

void registerSmsStatScreens()
{
    // Ties the object name and caption to the RightSmsStats right, with a factory that builds a
    // new screen each time the tab opens.
    ScreenRegistry::instance().add({s("TFrmMsginfoSum"), s("短信统计"), RightSmsStats, ScreenKind::Tab,
                                    [](QWidget *p) -> QWidget * { return new TFrmMsginfoSum(p); }});
}
