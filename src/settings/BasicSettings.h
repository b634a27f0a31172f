#pragma once
#include "db/Database.h"

#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

class IniFile;

// System parameters (Sysbase): numbered integers; values up to 100 are read
// once per login.
namespace Parameters {
struct Parameter {
    int sysId = 0;
    QString name;
    int value = 0;
    QString note;
};
// Named rows in number order; a filter keeps rows whose name or note
// contains it.
QVector<Parameter> list(const Database &db, const QString &filter = QString());
// Writes the changed values (number → value) in one transaction.
void save(const Database &db, const QMap<int, int> &changed);
}

// Document serial numbers (SetXuhaoNo), shown read-only.
namespace Serials {
struct Serial {
    int xuNo = 0;
    QString name;
    int flag = 0;
    QString prefix;
    qint64 currNo = 0;
    QVariant minNo, maxNo;
};
QVector<Serial> list(const Database &db);
}

// The system settings record (SysSetInfo, Infocode 1) as edited on the
// system settings screen.
namespace SystemSettings {
QStringList columns();
QVariantMap load(const Database &db);
// Saves the record (GpsPwr already in its stored, scrambled form).
void save(const Database &db, const QVariantMap &values);
// Address of the vehicle-location page: the custom address when given;
// for the default interface (type 0) with account and password, the
// tracking service's page with them; otherwise empty. Built as at login.
QString gpsUrl(const QString &gpsCode, int gpsType, const QString &user, const QString &plainPassword);
// The 11 look colours: written to SYS.INI [ColorSetup] and put into the
// session. Returns false when SYS.INI could not be written.
bool saveColors(const QVector<QColor> &colors);
QVector<QColor> sessionColors();
QVector<QColor> defaultColors();
}

// Company information (sysinfo, userID 9999).
namespace Company {
QStringList columns();
QVariantMap load(const Database &db);
void save(const Database &db, const QVariantMap &values);
}
