#pragma once

// Customers from a spreadsheet ("客户资料导入"): registers the importer of
// CustomInfo with the spreadsheet import. Every row goes through the
// customer service's save, with its checks and rights.
namespace CustomerImport {

void registerImporter();

} // namespace CustomerImport
