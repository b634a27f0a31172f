/*
 * Prints one document of a print kind without widgets, then records that it was printed.
 * printDocument checks the kind's print right and reads the rows with P_CarPrintList. It builds
 * the header through headerValues and companyValues, loads the template with prepareTemplate, and
 * hands the result to the caller's Printer. Only a true return from the Printer leads to
 * markPrinted, whose UPDATE is assembled from the fixed Mark table. sampleData fills a template
 * with generated preview values, and pdfPrinter wraps PDF output as a Printer.
 */
#include "printing/PrintService.h"

#include "core/CommonServices.h"
#include "core/DocumentService.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "printing/PrintSources.h"
#include "printing/ReportRegister.h"

namespace Printing {

namespace {

// The marking statement of each kind: table, key column, whether the key
// is a number, and the flags column that gets the printed bit.
struct Mark {
    // Put into the UPDATE text unquoted, so it has to be one of the literal identifiers in
    // markFor.
    QString table;
    QString where;        // condition with one "?" for the key
    QString flags;        // empty: the kind has no printed bit
    // When true, the trimmed key is parsed to a 64-bit integer before binding, and a key that does
    // not parse is refused.
    bool integerKey = false;
};

// Each Mark is a function-local static that lives for the whole run, so the returned pointer stays
// valid. Kinds 23, 24, 29 and any kind not listed get null, and markPrinted then changes nothing.
const Mark *markFor(int kind)
{
    // Kinds 0, 10, 11, 14, 15 and 16 have no flags column, so their UPDATE writes only the count,
    // the printer and the time.
    static const Mark cleanup{QStringLiteral("CarListInfo"), QStringLiteral("CarCPH = ?"), {}};
    static const Mark vehicle{QStringLiteral("CarFuzhuInfo"), QStringLiteral("Danhao = ?"), QStringLiteral("DanjuFlag")};
    static const Mark account{QStringLiteral("CustomInfo_Xf"), QStringLiteral("XFCode = ?"), {}};
    static const Mark plan{QStringLiteral("Workplan"), QStringLiteral("JihuaCode = ?"), QStringLiteral("DanjuFlag")};
    static const Mark attendance{QStringLiteral("WorkKaohe"), QStringLiteral("Danhao = ?"), QStringLiteral("DanjuFlag")};
    static const Mark journal{QStringLiteral("FinSyInfo"), QStringLiteral("SyRecnum = ?"), {}, true};
    // The transfer condition marks every FinSyInfo row that shares the DanJucode of the given
    // SyRecnum, the same rows the transfer select prints.
    static const Mark transfer{QStringLiteral("FinSyInfo"),
                               QStringLiteral("DanJucode = (SELECT x.DanJucode FROM FinSyInfo x WHERE x.SyRecnum = ?)"), {}, true};
    static const Mark invoice{QStringLiteral("FinInvoiceInOut"), QStringLiteral("Recnum = ?"), QStringLiteral("InOutFlags"), true};
    switch (kind) {
    case 0: return &cleanup;
    case 3: case 4: case 5: case 6: case 7: case 8: case 9: return &vehicle;
    case 10: case 11: return &account;
    case 12: return &plan;
    case 13: return &attendance;
    case 14: case 15: return &journal;
    case 16: return &transfer;
    case 17: return &invoice;
    default: return nullptr;
    }
}

// Used when a kind has no KindInfo; the Result then keeps its default Failed outcome.
const QString failedText = QStringLiteral("打印出现错误，请检查原因！");

} // namespace

QVariantMap companyValues(const Database &db)
{
    // The company row is userID 9999; an older database may hold another.
    const auto rows = Sql::rows(db, QStringLiteral("SELECT COMname, tel FROM sysinfo ORDER BY CASE WHEN userID = 9999 THEN 0 ELSE 1 END, userID LIMIT 1"));
    // The CASE puts the 9999 row first, and otherwise the lowest userID is taken. With no sysinfo
    // row, both values become empty strings, but the keys are still inserted.
    QVariantMap m;
    const QString name = rows.isEmpty() ? QString() : rows.first().value(0).toString();
    const QString tel = rows.isEmpty() ? QString() : rows.first().value(1).toString();
    m.insert(QStringLiteral("COMname"), name);
    m.insert(QStringLiteral("tel"), tel);
    // The telephone goes under both tel and COMtel, so a template that uses either name gets it.
    m.insert(QStringLiteral("COMtel"), tel);
    return m;
}

QVariantMap headerValues(const Database &db, const QString &operatorName, const QVariantMap &own)
{
    QVariantMap m = companyValues(db);
    // Copied after the company values, so the screen's own entries replace COMname, tel or COMtel.
    for (auto it = own.constBegin(); it != own.constEnd(); ++it) m.insert(it.key(), it.value());
    bool hasMaker = false;
    // Only the presence flag of Report::lookup is used. The operator's name is written only when
    // no ZDName entry was found.
    Report::lookup(m, QStringLiteral("ZDName"), &hasMaker);
    if (!hasMaker) m.insert(QStringLiteral("ZDName"), operatorName);
    return m;
}

PreparedPrint prepareTemplate(const Database &db, const QString &templateName, const QVariantMap &header,
                              const QVector<QVariantMap> &rows)
{
    // Runs first so that templatePath finds a shipped template even when the Report folder lacks
    // it.
    ReportRegister::ensureDefaults(db);
    PreparedPrint p;
    // Trimmed once, so the path, the height lookup and the stored name all use the same text: "
    // X.rmf " and "X.rmf" load the same file.
    p.templateName = templateName.trimmed();
    p.layout = Report::load(ReportRegister::templatePath(p.templateName));
    p.heightUnits = GetReportHeight(p.templateName, db);
    p.data.header = header;
    p.data.rows = rows;
    return p;
}

int markPrinted(const Database &db, int kind, const QString &key, const QString &userId)
{
    const Mark *m = markFor(kind);
    if (!m) return 0;
    QVariant bound = key.trimmed();
    if (m->integerKey) {
        bool ok = false;
        bound = key.trimmed().toLongLong(&ok);
        // Example: key " 42 " binds 42, while key "42a" throws before any SQL runs.
        if (!ok) throw RuleError(QStringLiteral("单据号不正确：") + key);
    }
    // Identifiers come only from the fixed table above.
    QString sql = QStringLiteral("UPDATE %1 SET PrintNum = COALESCE(PrintNum, 0) + 1, ").arg(m->table);
    // OR with 1 sets only the lowest bit and keeps the others. Flags 4 become 5, and 5 stays 5 on
    // a reprint.
    if (!m->flags.isEmpty()) sql += QStringLiteral("%1 = COALESCE(%1, 0) | 1, ").arg(m->flags);
    // COALESCE keeps the first printer and time once they are set, while PrintNum grows on every
    // print. A second print by another user raises the count to 2 but leaves PrintMan as it was.
    sql += QStringLiteral("PrintMan = COALESCE(PrintMan, ?), PrintDate = COALESCE(PrintDate, ?) WHERE ") + m->where;
    // The parameters follow the order of the "?" marks: the printer, the server time, then the key
    // inside the WHERE condition.
    return Sql::execCount(db, sql, {userId, Sql::bindable(db.serverNow()), bound});
}

Result printDocument(const Database &db, const QString &key, int kind, const QString &userId, const QString &userName,
                     const Printer &print)
{
    Result r;
    // The right is checked before any document data is read, so a refused operator causes no
    // select.
    if (!Documents::operatorHasRight(db, userId, printRight(kind))) {
        r.outcome = Outcome::NoRight;
        r.message = QStringLiteral("你没有打印单据的权限不能打印!");
        return r;
    }
    const KindInfo *info = kindInfo(kind);
    if (!info) {
        r.message = failedText;
        return r;
    }
    PreparedPrint p;
    try {
        const QVector<QVariantMap> rows = P_CarPrintList(db, key, kind);
        if (rows.isEmpty()) {
            r.outcome = Outcome::NotFound;
            r.message = QStringLiteral("没有找到要打印的单据！");
            return r;
        }
        p = prepareTemplate(db, info->templateName, headerValues(db, userName), rows);
        if (!print(p)) {
            r.outcome = Outcome::Cancelled;
            return r;
        }
    } catch (const DbError &e) {
        // Only a RuleError becomes a message for the operator; any other DbError is rethrown to
        // the caller.
        if (dynamic_cast<const RuleError *>(&e) == nullptr) throw;
        r.message = e.message();
        return r;
    }
    r.outcome = Outcome::Printed;
    // Runs outside the try block, so a DbError from the UPDATE reaches the caller after the print
    // has already happened.
    r.marked = markPrinted(db, kind, key, userId);
    return r;
}

Report::Data sampleData(const Database &db, const QString &templateName, const Report::Template &layout,
                        const QString &operatorName)
{
    Report::Data d;
    d.header = headerValues(db, operatorName);
    const Source *src = sourceFor(templateName);
    // Values depend on the format, for row n. Money or number gives "200.50" for n = 2. Dates give
    // day n at 9:30. int gives n. Anything else gives the caption, with n appended from the second
    // row on: caption C gives C, C2, C3.
    auto sample = [](const FieldDef &f, int n) -> QVariant {
        if (f.format == QLatin1String("money") || f.format == QLatin1String("number")) return QStringLiteral("%1.50").arg(100 * n);
        if (f.format == QLatin1String("date") || f.format == QLatin1String("datetime")) return QDateTime(QDate(2024, 1, n), QTime(9, 30));
        if (f.format == QLatin1String("int")) return n;
        return f.caption + (n > 1 ? QString::number(n) : QString());
    };
    QVector<FieldDef> rowFields = src ? src->rows : QVector<FieldDef>();
    if (src)
        for (const FieldDef &f : src->header)
            if (!d.header.contains(f.name)) d.header.insert(f.name, sample(f, 1));
    // Fields the layout uses that no document declares show their names.
    for (const QString &name : layout.fieldNames()) {
        bool known = false;
        Report::lookup(d.header, name, &known);
        // Row fields are matched case-insensitively, so a layout field "carcph" counts as the
        // declared CarCPH.
        for (const FieldDef &f : rowFields) known = known || f.name.compare(name, Qt::CaseInsensitive) == 0;
        if (known) continue;
        // With an empty Detail band, an unknown layout field goes into the header; otherwise it
        // becomes an extra row field whose sample value is its own name.
        if (layout.band(Report::BandKind::Detail).items.isEmpty()) d.header.insert(name, name);
        else rowFields.append({name, name, {}});
    }
    // Gives three rows when the Detail band has height, one when it does not, and none when there
    // are no row fields.
    const int rows = rowFields.isEmpty() ? 0 : (layout.band(Report::BandKind::Detail).height > 0 ? 3 : 1);
    for (int n = 1; n <= rows; ++n) {
        QVariantMap r;
        for (const FieldDef &f : rowFields) r.insert(f.name, sample(f, n));
        d.rows << r;
    }
    return d;
}

Printer pdfPrinter(const QString &path)
{
    // The path is captured by value. The function returns true whenever renderToPdf returns, so
    // this Printer never reports a cancel.
    return [path](const PreparedPrint &p) {
        Report::renderToPdf(p.layout, p.data, path, p.heightUnits);
        return true;
    };
}

} // namespace Printing
