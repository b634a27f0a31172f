#pragma once
#include "ui/SettingsRecordForm.h"

#include <QColor>
#include <QDialog>
#include <QVector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TSimpleGrid;

// "系统设置": commission period and follow-up rewards, the look colours,
// software name and the vehicle-tracking interface.
class TFrmSysInfoSet : public TSettingsRecordForm {
    Q_OBJECT
public:
    explicit TFrmSysInfoSet(QWidget *parent = nullptr);
    bool save();
    void restoreDefaultColors();
    QVector<QColor> colors() const { return m_colors; }
    void setColor(int index, const QColor &c);
    QTabWidget *pages() const { return m_pages; }

private:
    void load();
    void updateSwatches();

    QTabWidget *m_pages;
    QRadioButton *m_month, *m_cross;
    QLineEdit *m_day1 = nullptr;
    QLineEdit *m_gpsCode, *m_gpsUser, *m_gpsPwd;
    QComboBox *m_gpsType;
    QPushButton *m_restore;
    QVector<QColor> m_colors;
    QVector<QPushButton *> m_swatches;
};

// "企业基本信息": the company's name, contact, address and the like.
class TFrmsys : public TSettingsRecordForm {
    Q_OBJECT
public:
    explicit TFrmsys(QWidget *parent = nullptr);
    bool save();
};

// "序号管理": the document serial kinds, read-only.
class TfrmXuhaoNo : public TSettingsRecordForm {
    Q_OBJECT
public:
    explicit TfrmXuhaoNo(QWidget *parent = nullptr);
    TSimpleGrid *grid() const { return m_grid; }

private:
    void showCurrent();
    TSimpleGrid *m_grid;
    QVector<QLineEdit *> m_fields;
};
