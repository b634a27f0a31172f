#pragma once

// Vouchers from a spreadsheet ("代金券导入"): registers the importer of
// CashCouponInfo with the spreadsheet import. Every row becomes a new
// voucher valid in the stores the import screen gives as the run's target
// (a list of department ids; none: every store).
namespace VoucherImport {

void registerImporter();

} // namespace VoucherImport
