#pragma once
#include <QtGlobal>

class QWidget;

// Screens the rental order window opens on its order; they live with the
// return, refund and printing screens.

// The return and settlement window "还车结算" for the order, modal.
void OpenReturnSettlement(qint64 orderId, QWidget *parent);
// The deposit refund window "退还押金" for the order, modal.
void OpenDepositRefund(qint64 orderId, QWidget *parent);
// Prints a document of the order: 0 contract, 1 settlement, 6 deposit refund.
void PrintRentalDocument(qint64 orderId, int kind, QWidget *parent);
