/*
 * Writes the open log line each time the dialog is shown and the close line in done(), whatever
 * the result code.
 */
#include "ui/LoggedDialog.h"

TLoggedDialog::TLoggedDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void TLoggedDialog::showEvent(QShowEvent *e)
{
    m_log.opened();
    QDialog::showEvent(e);
}

void TLoggedDialog::done(int r)
{
    m_log.closed();
    QDialog::done(r);
}
