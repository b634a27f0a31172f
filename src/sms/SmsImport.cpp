#include "sms/SmsImport.h"

#include "core/SpreadsheetImport.h"
#include "db/DbError.h"
#include "sms/SmsQueue.h"

#include <QRegularExpression>

namespace SmsImport {

namespace {

using namespace SpreadsheetImport;

// A number as a sheet gives it: blanks and hyphens are layout, a leading
// "+" a country prefix; everything else must be digits.
QString mobileNumber(const QString &text)
{
    QString n = text;
    n.remove(QRegularExpression(QStringLiteral("[\\s\\-]")));
    static const QRegularExpression valid(QStringLiteral("^\\+?[0-9]{5,20}$"));
    if (!valid.match(n).hasMatch()) throw RuleError(QStringLiteral("手机号码“%1”不正确").arg(text));
    return n;
}

class SmsImporter : public TableImporter {
public:
    Outcome importRow(const Database &db, const Row &row, const Options &options) override
    {
        const QString mobile = row.text(QStringLiteral("haoma"));
        const QString text = row.values.value(QStringLiteral("nr")).toString().trimmed();
        SmsQueue::checkMessage(mobile, text);
        SmsQueue::enqueue(db, options.userId, mobileNumber(mobile), text, SmsQueue::Manual, QString());
        return Outcome::Imported;
    }
};

} // namespace

void registerImporter()
{
    SpreadsheetImport::registerImporter(QStringLiteral("dx"), [] { return std::make_unique<SmsImporter>(); });
}

} // namespace SmsImport
