#pragma once
#include "core/TreePaths.h"
#include "db/Database.h"
#include "db/TableDef.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

// Business partners (ClientInfo: suppliers, stores, maintenance companies,
// charging stations and others) and the directory tree they are filed in
// (TYClient): declarations, the checks and writes of a save, deletion with
// its reference checks, moving partners between directories, and the rows
// of the partner pickers.
namespace PartnerService {

// LeixingFlag values.
enum Kind { Supplier = 0, Store = 1, Maintenance = 2, Charging = 3, Other = 4, NoKind = -1 };

constexpr int RightScreen = 103060;   // "往来单位"
constexpr int RightEditBase = 104040;
constexpr int RightDeleteBase = 104050;

const TableDef &clientInfo();
extern const TreeTable Directory;   // TYClient

// "供应商", "门店", "保养公司", "充电站", "其他" (index = LeixingFlag).
const QStringList &kindNames();
// The kind as lists show it: "其他" for any value other than 0..3.
QString kindName(int leixingFlag);
// The kind of an imported text: one of the five names, else "门店".
int kindFromText(const QString &text);
// The same as a select column: "(CASE <alias>.LeixingFlag WHEN 0 THEN ... END)".
QString kindNameSql(const QString &alias);

// ---- directories

// The directory tree, parents before children.
QVector<TreeRow> directories(const Database &db);
// Adds a directory named `name` under parentId (<= 0: at the top) in one
// transaction: its id from its own insert, its Paths = the parent's Paths +
// id + ",". Returns the new id.
qint64 TypeInsProc(const Database &db, const QString &name, qint64 parentId);
// Renames a directory ("目录名称不能为空!" for a blank name).
void renameDirectory(const Database &db, qint64 typeId, const QString &name);
// "本目录下面有客户数据，不能删除！" when the directory or one below it holds
// a partner; empty otherwise.
QString directoryDeleteRefusal(const Database &db, qint64 typeId);
// Deletes the directory with all its sub-directories in one transaction;
// refuses (RuleError) while any of them holds a partner. False when gone.
bool removeDirectory(const Database &db, qint64 typeId, const QString &userId);

// ---- partners

// The checks of "保存", in order; throws InputError naming ClientCode or
// ClientName: empty code, code of another row (the row `id` itself
// excluded), empty name, name of another row.
void validate(const Database &db, const Record &partner, const QVariant &id = {});

// Saves a partner and returns its ClientID. New (`loaded` empty): filed in
// the record's TypeID, which must still exist. Existing: only the changed
// columns are written, and only with right 104040. Texts are trimmed. A
// code or name another row holds, also when another workstation saved it
// meanwhile, is refused with "单位编号重复!" / "单位名称重复!".
QVariant save(const Database &db, const std::optional<Record> &loaded, const Record &current, const QString &userId);

// What refers to a partner ("车辆", "维修保养记录", "充电记录", "出入库单据",
// "往来业务", "收支流水", "其他收支单据", "发票"); empty when nothing.
QStringList references(const Database &db, qint64 clientId);
// Deletes a partner (right 104050) in one transaction and logs it; refuses
// while anything refers to it ("该往来单位已有车辆、收支流水，不能删除!").
// False when the row was already gone.
bool remove(const Database &db, qint64 clientId, const QString &userId);

// Files the partners in another directory, all or none, and logs it.
// Refuses when the directory no longer exists. Returns the rows moved.
int moveToDirectory(const Database &db, const QList<qint64> &clientIds, qint64 typeId, const QString &userId);

// ---- lists and pickers

struct Built {
    QString sql;
    QVariantList binds;
};
// Every column of ClientInfo plus LeixingFlagName, under the alias a; no
// WHERE, no ORDER BY.
QString listSelect();
// The partners of one directory, by code.
Built directoryList(qint64 typeId);
// The picker's rows: partners of the given kinds (all when empty) whose
// code, name, contact or telephone contains `text` (all when blank), by name.
Built pickerList(const Database &db, const QList<int> &kinds, const QString &text);

} // namespace PartnerService
