#pragma once

// Staff rows from a spreadsheet ("人员资料导入"): registers the importer of
// DepartPeson with the spreadsheet import. Every row goes through the staff
// service's save, like a record saved in the staff window.
namespace StaffImport {

void registerImporter();

} // namespace StaffImport
