#pragma once
#include "db/Database.h"

#include <QString>
#include <QVector>
#include <optional>

// The tree of departments (stores and offices). Every row carries its path
// from the top: ",1,4,9," for department 9 under 4 under 1.
namespace DepartmentService {

struct Department {
    int DepartID = 0;
    QString DepartCode;
    QString DepartName;
    QString PersonFZR;
    QString Telephone;
    int DepartFlag = -1;     // ValueOrder of dictionary category 0; -1 = none chosen
    int ParentID = 0;        // 0 = a top department
    QString Paths;
};

// A problem with typed input: the operator's message and the object name of
// the field to focus.
struct InputProblem {
    QString message;
    QString field;
};

// Blank code, name or attribute, checked before any database work.
std::optional<InputProblem> checkInput(const Department &d);

std::optional<Department> load(const Database &db, int departId);
// Every department, by id.
QVector<Department> loadAll(const Database &db);

// A new department under parentId (-1 or an unknown id: a top department).
// The row and its path are written in one transaction; returns the new id.
// Throws RuleError for bad input or a code already used.
int create(const Database &db, int parentId, const Department &input);
// Changes code, name, person in charge, contact and attribute.
void update(const Database &db, int departId, const Department &input);

// Why a department may not be deleted, or empty when it may.
QString deleteRefusal(const Database &db, int departId);
// Deletes a department that nothing refers to; throws RuleError otherwise.
// The row is locked before the checks: whatever adds a row that refers to a
// department locks it with RowLock::forUse in its own transaction.
void remove(const Database &db, int departId);

} // namespace DepartmentService
