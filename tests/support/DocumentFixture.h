/*
 * Declares the CarFuzhuInfo table and a document kind that maps the document base onto its number,
 * type, flags, maker and date columns. It adds helpers that build an unsaved maintenance record,
 * grant rights and read a serial counter. The table and the kind are function-local statics built
 * on the first call and returned by reference, so the kind's table pointer stays valid for the
 * life of the program.
 */
#pragma once
#include "core/DocumentService.h"
#include "db/Sql.h"
#include "db/TableDef.h"

#include <QDateTime>

// The maintenance documents of the vehicle table CarFuzhuInfo, declared
// here for the tests of the record and document bases.
namespace DocumentFixture {

inline const TableDef &vehicleDocs()
{
    // Each column is given as name, type, a length that is set for most text columns and 0
    // elsewhere, and a display label; Recnum is the key column.
    static const TableDef def{QStringLiteral("CarFuzhuInfo"), QStringLiteral("Recnum"), {
        {QStringLiteral("DanjuType"), ColumnType::Integer, 0, QStringLiteral("单据类型")},
        {QStringLiteral("Danhao"), ColumnType::Text, 40, QStringLiteral("单据编号")},
        {QStringLiteral("DanDate"), ColumnType::DateTime, 0, QStringLiteral("制单日期")},
        {QStringLiteral("CarCPH"), ColumnType::Text, 30, QStringLiteral("车牌号")},
        {QStringLiteral("DanLianxiName"), ColumnType::Text, 100, QStringLiteral("维保公司")},
        {QStringLiteral("RanyouType"), ColumnType::Integer, 0, QStringLiteral("保养类型")},
        {QStringLiteral("DanjuName"), ColumnType::Text, 0, QStringLiteral("维保内容")},
        {QStringLiteral("EndDate"), ColumnType::Date, 0, QStringLiteral("完工日期")},
        {QStringLiteral("NextDate"), ColumnType::Date, 0, QStringLiteral("下次保养")},
        {QStringLiteral("DanPrice"), ColumnType::Money, 0, QStringLiteral("上门费")},
        {QStringLiteral("DanMoney"), ColumnType::Money, 0, QStringLiteral("总费用")},
        {QStringLiteral("DanNumber"), ColumnType::Decimal, 0, QStringLiteral("充电量")},
        {QStringLiteral("DepartID"), ColumnType::Integer, 0, QStringLiteral("部门")},
        {QStringLiteral("JsMan"), ColumnType::Text, 30, QStringLiteral("经办人")},
        {QStringLiteral("InputMan"), ColumnType::Text, 30, QStringLiteral("制单人")},
        {QStringLiteral("DanjuFlag"), ColumnType::Flags, 0, QStringLiteral("单据状态")},
        {QStringLiteral("PrintNum"), ColumnType::Integer, 0, QStringLiteral("打印次数")},
        {QStringLiteral("PrintMan"), ColumnType::Text, 30, QStringLiteral("打印人")},
        {QStringLiteral("PrintDate"), ColumnType::DateTime, 0, QStringLiteral("打印日期")},
        {QStringLiteral("CheckMan"), ColumnType::Text, 30, QStringLiteral("审核人")},
        {QStringLiteral("CheckDate"), ColumnType::DateTime, 0, QStringLiteral("审核日期")},
        {QStringLiteral("Notes"), ColumnType::Text, 0, QStringLiteral("备注")},
    }};
    return def;
}

// Maintenance: DanjuType 3, serial kind 6, rights 400501..400505; 400506
// stands in for an un-audit right in the tests.
inline const Documents::DocumentKind &maintenance()
{
    // The lambda runs once, on the first call, and later calls return the same kind.
    static const Documents::DocumentKind kind = [] {
        Documents::DocumentKind k;
        // Points at the static table above, which lives as long as the kind does.
        k.table = &vehicleDocs();
        k.numberColumn = QStringLiteral("Danhao");
        k.serialKind = 6;
        k.typeColumn = QStringLiteral("DanjuType");
        k.typeValue = 3;
        k.flagsColumn = QStringLiteral("DanjuFlag");
        k.makerColumn = QStringLiteral("InputMan");
        k.dateColumn = QStringLiteral("DanDate");
        k.rights = {400501, 400502, 400503, 400504, 400505, 400506, 0};
        k.logModule = QStringLiteral("维修保养");
        k.logNoun = QStringLiteral("维修保养单号：");
        return k;
    }();
    return kind;
}

// Only the plate, company, work and a fee of 50 are set; every other column of the unsaved record
// is left for the caller or the document code.
inline Record newMaintenance(const QString &plate = QStringLiteral("浙A12345"))
{
    Record r(&vehicleDocs());
    r.setValue(QStringLiteral("CarCPH"), plate);
    r.setValue(QStringLiteral("DanLianxiName"), QStringLiteral("快修厂"));
    r.setValue(QStringLiteral("DanjuName"), QStringLiteral("换刹车片"));
    r.setValue(QStringLiteral("DanPrice"), QVariant::fromValue(Money::fromInt(50)));
    return r;
}

// Inserts one UserPower row per right in the list, with no check for rights the user already
// holds.
inline void grant(const Database &db, const QString &userId, const QList<int> &rights)
{
    for (int r : rights) Sql::exec(db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES (?, ?)"), {userId, r});
}

// Reads the current value of the SetXuhaoNo counter for a serial kind, so tests can see how
// numbering advanced.
inline qint64 currNo(const Database &db, int serialKind)
{
    return Sql::scalar(db, QStringLiteral("SELECT CurrNo FROM SetXuhaoNo WHERE XuNo = ?"), {serialKind}).toLongLong();
}


} // namespace DocumentFixture
