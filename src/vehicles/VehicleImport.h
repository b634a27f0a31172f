#pragma once

// Vehicles from a spreadsheet ("车辆资料导入"): registers the importer of
// CarListInfo with the spreadsheet import. Every row goes through the
// vehicle service's save, with its checks and rights: "新增" adds vehicles,
// "修改" finds each vehicle by its plate and changes the items given.
namespace VehicleImport {

void registerImporter();

} // namespace VehicleImport
