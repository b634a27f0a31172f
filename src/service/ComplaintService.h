#pragma once
#include "db/Database.h"
#include "db/TableDef.h"

#include <QVariantMap>
#include <optional>

// Complaints about staff (Tscl): recorded, later handled with a penalty,
// reward or other measure, and printed as a complaint form. A complaint is
// handled once it has a handling time; a handled one is no longer changed
// or deleted.
namespace ComplaintService {

enum Right {
    RightComplaints = 200500,   // menu "投诉处理"
    RightChange = 300601,       // "新增", "修改"
    RightDelete = 300602,
    RightPrint = 300603,        // "打印", "保存打印"
    RightHandle = 300604,       // "处罚"
};

// ChuliFangan: 0 penalty, 1 reward, 2 other.
QStringList measureNames();          // "处罚", "奖励", "其他" (the list)
QStringList measureDialogNames();    // "罚款", "奖励", "其他" (the dialog)
QString measureName(const QVariant &fangan);

const TableDef &table();
std::optional<Record> load(const Database &db, const QVariant &key);

// Checks (InputError naming the column) and saves in one transaction: the
// recorder defaults to userId; with a handler, a missing handling time is
// the server's time; a blank number is drawn from serial kind 14. An
// existing complaint is changed only while it is not handled. Returns the key.
QVariant save(const Database &db, const std::optional<Record> &loaded, Record complaint, const QString &userId);

// Print count + 1, last printer and time.
void markPrinted(const Database &db, const QVariant &key, const QString &userId);
// Deletes a complaint that is not handled (RuleError otherwise).
void remove(const Database &db, const QVariant &key);

// The header row of the complaint form "投诉处理单.rmf".
QVariantMap formHeader(const Database &db, const QVariant &key, const QString &operatorName);

// Statement of the complaint list: every column with the handling state,
// the measure's name and the staff and department names.
QString listSelect();

} // namespace ComplaintService
