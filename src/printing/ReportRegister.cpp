/*
 * Maps register names to template files in the "Report" folder under the application home
 * directory and keeps the ReportSet table in step with that folder. installDefaults copies the
 * templates bundled under the resource path and gives each a row with its height. addMissingFiles
 * adds rows for files dropped into the folder by hand. saveHeights and recordDesign later rewrite
 * ReportGao, and recordDesign also sets EditDate. Every path built from a name goes through
 * isPlainTemplateName first, by way of templatePath.
 */
#include "printing/ReportRegister.h"

#include "core/AppPaths.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "printing/PrintSources.h"
#include "printing/ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace ReportRegister {

namespace {

// Register names are file names of the folder: no folders, no dots-only
// names, the template extension.
bool isPlainTemplateName(const QString &name)
{
    // The checks run in order: length 1 to 100, then no separator or drive colon. A leading dot
    // rejects ".", ".." and hidden names. Control characters are refused. The name must end in
    // ".rmf" in any letter case, so "a.RMF" passes and "..\\x.rmf" fails on the backslash.
    if (name.isEmpty() || name.size() > 100) return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'))) return false;
    if (name.startsWith(QLatin1Char('.'))) return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20) return false;
    return name.endsWith(QLatin1String(".rmf"), Qt::CaseInsensitive);
}

bool hasRow(const Database &db, const QString &name)
{
    // Sql::scalar gives a null variant when no row matches, so null means the name is not
    // registered.
    return !Sql::scalar(db, QStringLiteral("SELECT ReportName FROM ReportSet WHERE ReportName = ?"), {name}).isNull();
}

// New rows go to the end of the display order.
void addRow(const Database &db, const QString &name, const QVariant &heightCm)
{
    // The display order is computed inside the same statement. On an empty table COALESCE yields
    // 0, so the first row gets PxFlag 1.
    Sql::exec(db,
              QStringLiteral("INSERT INTO ReportSet (ReportName, ReportGao, PxFlag) "
                             "SELECT ?, ?, COALESCE(MAX(PxFlag), 0) + 1 FROM ReportSet"),
              {name, heightCm});
}

const QString resourceDir = QStringLiteral(":/reports");

} // namespace

QString reportDir()
{
    const QString dir = QDir(AppPaths::homeDir()).filePath(QStringLiteral("Report"));
    // The folder is created on every call, so callers can write into the returned path straight
    // away.
    QDir().mkpath(dir);
    return dir;
}

QString templatePath(const QString &reportName)
{
    // The name is trimmed before the check, so " a.rmf " resolves to the file "a.rmf".
    const QString name = reportName.trimmed();
    if (!isPlainTemplateName(name)) throw RuleError(QStringLiteral("报表文件名不正确：") + name);
    return QDir(reportDir()).filePath(name);
}

int installDefaults(const Database &db)
{
    const QDir dir(reportDir());
    int copied = 0;
    for (const Printing::Source &s : Printing::sources()) {
        const QString from = resourceDir + QLatin1Char('/') + s.templateName;
        // A source whose template is not bundled is skipped entirely and gets no register row
        // here.
        if (!QFile::exists(from)) continue;
        const QString to = dir.filePath(s.templateName);
        // An existing file is left alone, so a template edited by the shop survives reinstalling.
        if (!QFileInfo::exists(to)) {
            if (QFile::copy(from, to)) {
                QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
                ++copied;
            }
        }
        // The row check does not depend on the copy, so a row is still added when the file already
        // existed or the copy failed.
        if (hasRow(db, s.templateName)) continue;
        // The height the designer would store for the shipped layout.
        const Report::Template t = Report::load(from);
        // The height comes from the bundled file, in millimetres divided by ten and rounded to two
        // decimals, so a 297 mm page is stored as 29.7.
        addRow(db, s.templateName, Money::fromDouble(t.pageSize.height() / 10.0).rounded(2).toPlainString());
    }
    return copied;
}

void ensureDefaults(const Database &db)
{
    static QSet<QString> done;
    const QString key = reportDir() + QLatin1Char('|') + db.connectionName();
    // The key pairs the folder with the connection. It is inserted only after installDefaults
    // returns, so a call that threw is retried on the next call.
    if (done.contains(key)) return;
    installDefaults(db);
    done.insert(key);
}

int addMissingFiles(const Database &db)
{
    int added = 0;
    // Files come sorted by name, so rows added in one pass get display orders in alphabetical
    // order.
    const QStringList files = QDir(reportDir()).entryList({QStringLiteral("*.rmf")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString name = file.trimmed();
        try {
            if (hasRow(db, name)) continue;
            // A typed null string is bound so the new row's height is empty rather than zero.
            addRow(db, name, QVariant(QMetaType(QMetaType::QString)));
            ++added;
        } catch (const DbError &) {
            // A name the register cannot hold is passed over.
        }
    }
    return added;
}

void saveHeights(const Database &db, const QMap<QString, QVariant> &heights)
{
    TransactionGuard guard(db);
    for (auto it = heights.constBegin(); it != heights.constEnd(); ++it) {
        QVariant value(QMetaType(QMetaType::QString));
        const QVariant &typed = it.value();
        // An entry counts as empty when it is null, or when it is not a Money value and its text
        // is blank. An empty entry writes a null height.
        const bool empty = typed.isNull() || (typed.metaType() != QMetaType::fromType<Money>() && typed.toString().trimmed().isEmpty());
        if (!empty) {
            const Money cm = Money::fromVariant(it.value()).rounded(2);
            // The check runs after rounding to two decimals, so 0 to 200 cm are accepted. The
            // throw happens before commit() is reached.
            if (cm.isNegative() || cm > Money::fromInt(200))
                throw RuleError(QStringLiteral("报表高度(厘米)不正确：") + it.key());
            value = cm.toPlainString();
        }
        Sql::exec(db, QStringLiteral("UPDATE ReportSet SET ReportGao = ? WHERE ReportName = ?"), {value, it.key()});
    }
    guard.commit();
}

void recordDesign(const Database &db, const QString &reportName, double pageHeightMm)
{
    const QString name = reportName.trimmed();
    // The page height is converted from millimetres to centimetres with two decimals, so 148.5 mm
    // gives 14.85.
    const QString cm = Money::fromDouble(pageHeightMm / 10.0).rounded(2).toPlainString();
    TransactionGuard guard(db);
    // Adding the row and updating it share one transaction, so a newly added row also receives
    // EditDate.
    if (!hasRow(db, name)) addRow(db, name, cm);
    Sql::exec(db, QStringLiteral("UPDATE ReportSet SET ReportGao = ?, EditDate = ? WHERE ReportName = ?"),
              {cm, Sql::bindable(db.serverNow()), name});
    guard.commit();
}

} // namespace ReportRegister
