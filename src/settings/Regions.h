#pragma once
#include "db/Database.h"

#include <QString>
#include <optional>

// The region tree (Diqu) behind the address boxes.
namespace Regions {

struct Region {
    qint64 id = 0;
    QString code;
    QString name;
    qint64 parentId = 0;   // 0 for a top region
    QString paths;
};

std::optional<Region> load(const Database &db, qint64 id);
// Checks the inputs ("区域编码不能为空", "区域名称不能为空", as InputError
// naming "AddCode" or "AddName") and adds the region under parentId
// (<= 0: a top region) with its path, in one transaction. Returns the id.
qint64 add(const Database &db, qint64 parentId, const QString &code, const QString &name);
void update(const Database &db, qint64 id, const QString &code, const QString &name);
// Why the region may not be removed (it has sub-regions), or empty.
QString deleteRefusal(const Database &db, qint64 id);
// Removes a region without sub-regions; refuses one that has some.
void remove(const Database &db, qint64 id);
// What an address box receives on a choice: the parent's name followed
// directly by the chosen region's name.
QString choiceText(const QString &parentName, const QString &name);

} // namespace Regions
