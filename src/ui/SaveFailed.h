#pragma once
#include <QString>
#include <exception>

class QWidget;

// A save the database refused: the error goes to the day's error log and the
// operator reads "数据保存失败!"; nothing of the save was kept.
void ReportSaveFailed(const std::exception &e, const QString &unitName, const QString &procName, const QString &note,
                      QWidget *parent = nullptr);
