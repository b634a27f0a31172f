#pragma once
#include "db/Database.h"
#include "db/TableDef.h"

#include <optional>

// The blacklist (CustomInfo_Hmd): persons and organisations not to be
// served, by name and identity number; one name may appear with several
// numbers and one number with several names, never the same pair twice.
namespace BlacklistService {

enum Right {
    RightBlacklist = 300600,
    RightAdd = 300701,      // "新增", "导入"
    RightChange = 300702,   // "修改", saving an existing entry
    RightDelete = 300703,
};

const TableDef &table();
std::optional<Record> load(const Database &db, const QVariant &key);

// Checks (InputError naming the column: "姓名单位不能为空!", "证件号码不能为
// 空!", "信息重复，不能保存!") and saves; a new entry records userId as
// InputMan. Returns the key.
QVariant save(const Database &db, const std::optional<Record> &loaded, Record entry, const QString &userId);
void remove(const Database &db, const QVariant &key);

// The statement of the blacklist list.
QString listSelect();

// The spreadsheet import of blacklist rows ("TFrmExcelInsertList:CustomInfo_Hmd").
void registerImporter();

} // namespace BlacklistService
