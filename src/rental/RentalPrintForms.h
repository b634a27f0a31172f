#pragma once
#include "printing/PrintDialogs.h"

#include <QtGlobal>

class QWidget;

// Prints a document of a rental order (0 contract, 1 settlement, 6 deposit
// refund) as a preview, on a printer or into a PDF. The order is marked
// printed only when the print actually succeeded; refusals ("未结算，不能打印！",
// "未退押金，不能打印！", no right) and failures are shown. True when printed.
bool PrintRentalDocument(qint64 orderId, int kind, QWidget *parent, PrintJob::Mode mode, const QString &pdfPath = {});
