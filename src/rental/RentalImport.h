#pragma once
#include <QStringList>

// Rental orders from a spreadsheet ("租赁数据导入"): registers the importer
// of CarRepInfo with the spreadsheet import. Historical orders are written
// as they stood in the shop's sheet (no pricing, no double-booking check):
// "新增" adds orders, numbered from the order serial when the sheet gives no
// number or the number exists and "按新单号导入" is chosen; "修改" finds
// each order by its number and changes the items given.
namespace RentalImport {

void registerImporter();

// The columns of CarRepInfo an import may fill; a mapping row naming any
// other refuses its rows.
const QStringList &importableColumns();

} // namespace RentalImport
