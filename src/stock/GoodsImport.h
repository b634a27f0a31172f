#pragma once

// "商品信息导入": goods from a spreadsheet into the catalogue node chosen
// in the goods list. A goods number already present is not imported in the
// mode "新增" and updates that item in the mode "修改" (its node kept).
namespace GoodsImport {
void registerImporter();
}
