#pragma once

// Messages from a spreadsheet ("短信导入"): registers the importer of the
// queue dx. Every row becomes one queued message typed by the operator
// running the import (kind "手动添加").
namespace SmsImport {

void registerImporter();

} // namespace SmsImport
