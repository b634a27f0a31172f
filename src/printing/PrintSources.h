#pragma once
#include "db/Database.h"

#include <QString>
#include <QVariantMap>
#include <QVector>

// What each printed document hands its template: the named header values
// and the named fields of its detail rows, with their captions (offered by
// name in the designer) and, for the documents PrintDocument prints, the
// select that reads the rows (P_CarPrintList).
namespace Printing {

struct FieldDef {
    QString name;
    QString caption;
    QString format;     // the template format the field is best shown with
};

struct Source {
    QString templateName;          // "收款单.rmf"
    QString title;                 // "收款单"
    QVector<FieldDef> header;      // header values
    QVector<FieldDef> rows;        // detail row fields
    bool halfPage = false;         // the shipped layout is a half-page form
};

// Every template the program prints, in register order.
const QVector<Source> &sources();
// The source of a template file name (ignoring case); nullptr when unknown.
const Source *sourceFor(const QString &templateName);

// The print kinds of PrintDocument.
struct KindInfo {
    int kind = 0;
    int right = 0;                 // print right; 0: none needed
    QString templateName;
};
// Known kinds; nullptr for a kind the program does not print.
const KindInfo *kindInfo(int kind);
// The print right of a kind (0 for kinds that need none).
int printRight(int kind);

// P_CarPrintList: the detail rows of one document of a print kind, by its
// key (document number, plate, or record number as text). Throws RuleError
// for a key a kind cannot use (not a number), DbError on database errors.
QVector<QVariantMap> P_CarPrintList(const Database &db, const QString &key, int kind);

} // namespace Printing
