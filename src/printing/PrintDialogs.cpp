#include "printing/PrintDialogs.h"

#include "ui/Messages.h"

// Placeholder until the report engine lands: says so and prints nothing.
bool PrintDocument(const QString &, int, QWidget *parent)
{
    ShowInfo(QStringLiteral("打印出现错误，请检查原因！"), parent);
    return false;
}

bool PrintWithTemplate(const PrintJob &, QWidget *parent)
{
    ShowInfo(QStringLiteral("打印出现错误，请检查原因！"), parent);
    return false;
}
