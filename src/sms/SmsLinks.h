#pragma once
#include <QList>
#include <QString>

class QWidget;

// Opens the SMS sender for recipients (customer or staff keys as the kind expects) of a kind.
void OpenSmsSender(const QList<qint64> &recipients, int kind, const QString &phone, QWidget *parent);
