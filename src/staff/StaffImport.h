#pragma once
#include "db/Database.h"

#include <QString>

// Staff rows from a spreadsheet ("人员资料导入"): registers the importer of
// DepartPeson with the spreadsheet import. Every row goes through the staff
// service's save, like a record saved in the staff window.
namespace StaffImport {

void registerImporter();

// The department a spreadsheet names by code or, when no other department
// has it, by name. Throws RuleError for an unknown or ambiguous text.
int departmentId(const Database &db, const QString &text);

// The ValueOrder of a data dictionary entry of category itemId given by its
// text. Throws RuleError naming the caption for a text not in the category.
int dictionaryValue(const Database &db, int itemId, const QString &caption, const QString &text);

} // namespace StaffImport
