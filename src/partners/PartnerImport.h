#pragma once

// Partners from a spreadsheet ("门店单位导入"): registers the importer of
// ClientInfo with the spreadsheet import. Rows are filed in the directory
// the import screen gives as the run's target, and go through the partner
// service's save with its checks. A kind other than the five names is
// imported as "门店".
namespace PartnerImport {

void registerImporter();

} // namespace PartnerImport
