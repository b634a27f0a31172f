#pragma once
#include "db/Database.h"
#include "db/TableDef.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// Customer records (CustomInfo) and the customer types and gifts
// (CustomInfo_Type): declarations, the checks and writes of a save, and
// deletion with its reference checks.
namespace CustomerService {

// Rights of the customer screens.
enum Right {
    RightAdd = 300101,       // "新增", "导入"
    RightChange = 300102,    // saving in the edit window
    RightDelete = 300103,    // "删除"
    RightBalances = 300104,  // discount, points and stored value of an existing customer
    RightCode = 300105,      // the code of an existing customer
    RightPictures = 300107,  // "人员图片"
};

// CustomFlag bits.
constexpr qint64 StoppedBit = 1;
constexpr qint64 BlacklistBit = 2;

// ImgDataInfo.Flag of customer pictures.
constexpr int PictureFlag = 2;

const TableDef &customInfo();
const TableDef &customInfoType();

// Columns guarded by right 300104, and the two balances among them that
// change only by the difference from the value loaded.
const QStringList &balanceColumns();
const QStringList &relativeColumns();

// Which guarded columns this operator may change on an existing customer,
// read from the database now.
struct FieldRights {
    bool balances = false;   // 300104
    bool code = false;       // 300105
};
FieldRights fieldRights(const Database &db, const QString &userId);

// The window's checks, in the window's order; throws InputError naming the
// field: code, code used by another row (the row `id` itself excluded),
// name, type, telephone, department.
void validate(const Database &db, const Record &customer, const QVariant &id = {});

// Where a save comes from: the edit window (right 300102) or the import
// (right 300101 for new rows, 300102 for changes).
enum class Origin { Editor, Import };

// Saves a customer in one transaction and returns its CustomID. New: every
// column given, InputMan = userId. Existing (`loaded` is the row as the
// window read it): only the changed columns are written; the code without
// right 300105 and the guarded columns without right 300104 are never
// written, whatever `current` holds; DanMoneys and DanJifen are written as
// the difference from `loaded` (another workstation's top-up in between
// stays). A code another row holds, also when a second workstation saved
// it meanwhile, is refused with "客户编号重复!" (field CustomCode).
// Throws InputError / RuleError / DbError; ColumnTooLong for a long text.
QVariant save(const Database &db, const std::optional<Record> &loaded, const Record &current, const QString &userId,
              Origin origin = Origin::Editor);

// What still refers to a customer: "租赁单", "收支流水", "消费记录",
// "回访记录", "销售单据"; empty when nothing.
QStringList references(const Database &db, qint64 customId);
// Deletes the customer with its pictures, in one transaction, and logs it.
// Refuses without right 300103, and while anything refers to it
// ("该客户已有租赁单、收支流水，不能删除!"). False when the row was gone.
bool remove(const Database &db, qint64 customId, const QString &userId);

// Customer types (kind 0) and gifts (kind 1).
enum class TypeKind { CustomerType = 0, Gift = 1 };
struct TypeCaptions {
    QString title, name, discount, points;
};
TypeCaptions typeCaptions(TypeKind kind);

// Saves a type or gift (new when `id` is empty) and returns its id.
// Checks: name (and for gifts the points) filled, name unique within the
// kind ("信息重复，不能保存!"). An empty discount is 1 for a customer type and
// null for a gift; empty points are 0. Editing needs CanEditBase (104040).
struct TypeValues {
    QString name;
    std::optional<Money> discount;
    std::optional<Money> points;
    QString note;
};
qint64 saveType(const Database &db, TypeKind kind, const QVariant &id, const TypeValues &values, const QString &userId);
// Deletes a type or gift (CanDeleteBase, 104050) and logs it; customers of
// a deleted type keep its id and show no type name.
bool removeType(const Database &db, TypeKind kind, qint64 id, const QString &userId);

} // namespace CustomerService
