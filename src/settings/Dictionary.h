#pragma once
#include "db/Database.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The data dictionary: numbered code lists (SBItem categories, SBItemValue
// values). Documents keep either a value's number (ValueOrder) or its text.
namespace Dictionary {

struct Category {
    int itemId = 0;
    QString name;
};
struct Value {
    int valueOrder = 0;
    QString text;
    int flags = 0;
};
// Where documents keep a category's values.
struct Use {
    QString what;      // "车辆档案"
    int rows = 0;
    bool byText = false;   // the document keeps the text, not the number
};

QVector<Category> categories(const Database &db);
QVector<Value> values(const Database &db, int itemId);

// Adds a value at the end of its category (ValueOrder = largest + 1, 1 for
// an empty one) with ValueFlags 3. The text is trimmed; blank adds nothing
// and returns 0. A text already in the category is refused with
// "数据重复，请重新输入!". Returns the new ValueOrder.
int addValue(const Database &db, int itemId, const QString &text);
// Changes a value's text; it must stay unique within the category.
void changeValue(const Database &db, int itemId, int valueOrder, const QString &text);
// Documents that use the value, by kind.
QVector<Use> uses(const Database &db, int itemId, int valueOrder);
// "车辆档案 2 条、租赁单 1 条"
QString describeUses(const QVector<Use> &uses);
// Removes a value no document uses; otherwise refuses and says which
// documents use it. Whatever stores a value's number locks the value with
// RowLock::forUse first.
void deleteValue(const Database &db, int itemId, int valueOrder);

} // namespace Dictionary
