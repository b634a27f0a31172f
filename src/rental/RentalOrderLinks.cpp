#include "rental/RentalOrderLinks.h"

// Stand-ins while the return, refund and printing screens are not linked
// in: the real definitions replace these weak ones.
[[gnu::weak]] void OpenReturnSettlement(qint64, QWidget *) {}
[[gnu::weak]] void OpenDepositRefund(qint64, QWidget *) {}
[[gnu::weak]] void PrintRentalDocument(qint64, int, QWidget *) {}
