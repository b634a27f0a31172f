#pragma once
#include <QtGlobal>

class QWidget;

// What the order window opens for an order: the return and settlement, the
// deposit refund and the order's prints. An id of -1 opens the window
// without an order (the operator chooses one by its number).
void OpenReturnSettlement(qint64 orderId, QWidget *parent);  // "还车结算" from an order (-1: none, choose one)
void OpenDepositRefund(qint64 orderId, QWidget *parent);     // "退押金" from an order (-1: none, choose one)
bool PrintRentalDocument(qint64 orderId, int kind, QWidget *parent); // 0 contract, 1 settlement, 6 deposit refund
