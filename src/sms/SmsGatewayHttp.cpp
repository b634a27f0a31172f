/*
 * Reads how to reach an HTTP SMS gateway from the [SmsGateway] section of an ini file, and sends
 * one message per call through it, blocking until a reply, an error or the deadline. fromIni fills
 * HttpGatewayConfig, keeping the struct's defaults for blank keys and clamping the numbers. send
 * builds the field list from the account, encodes it as a query, a form body or a JSON body, waits
 * in a local event loop, then judges success by network error, HTTP status, a JSON field or a
 * reply text. Every error text goes through masked, so the account password never appears in it.
 * balance and changePassword always report that they are not supported.
 */
#include "sms/SmsGatewayHttp.h"

#include "core/IniFile.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

const QString kSection = QStringLiteral("SmsGateway");

// A missing or unparsable value gives fallback; a parsed value is clamped into [lo, hi]. For
// example, TimeoutSeconds=900 with the range 1..300 gives 300, and "abc" gives the fallback.
int intValue(const IniFile &ini, const QString &key, int fallback, int lo, int hi)
{
    bool ok = false;
    const int v = ini.value(kSection, key).trimmed().toInt(&ok);
    return ok ? qBound(lo, v, hi) : fallback;
}

// A blank or all-space value keeps the given default, so a field name can never become empty this
// way.
QString field(const IniFile &ini, const QString &key, const QString &fallback)
{
    const QString v = ini.value(kSection, key).trimmed();
    return v.isEmpty() ? fallback : v;
}

// The value at a dotted path of a JSON object, as text.
QString jsonAt(const QJsonObject &root, const QString &path)
{
    // Walks one dotted segment at a time. For "result.code" on {"result":{"code":0}} it returns
    // "0". A missing segment, an array, a null or an object at the end returns empty text. Numbers
    // are formatted with 15 significant digits, so 1.5 gives "1.5" and comparisons with
    // SuccessValue are textual.
    QJsonValue v = root;
    for (const QString &part : path.split(QLatin1Char('.'))) {
        if (!v.isObject()) return {};
        v = v.toObject().value(part);
    }
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

QString masked(QString text, const QString &secret)
{
    // Replaces every occurrence of the password; an empty password leaves the text unchanged.
    if (!secret.isEmpty()) text.replace(secret, QStringLiteral("***"));
    return text;
}

} // namespace

HttpGatewayConfig HttpGatewayConfig::fromIni(const IniFile &ini)
{
    HttpGatewayConfig c;
    c.url = QUrl(ini.value(kSection, QStringLiteral("Url")).trimmed());
    // Method is upper-cased and Format lower-cased, so "get" or "JSON" in the ini still match the
    // comparisons in send.
    c.method = field(ini, QStringLiteral("Method"), c.method).toUpper();
    c.format = field(ini, QStringLiteral("Format"), c.format).toLower();
    c.accountField = field(ini, QStringLiteral("AccountField"), c.accountField);
    c.passwordField = field(ini, QStringLiteral("PasswordField"), c.passwordField);
    c.mobileField = field(ini, QStringLiteral("MobileField"), c.mobileField);
    c.textField = field(ini, QStringLiteral("TextField"), c.textField);
    // These five keys have no default: empty means the feature is unused.
    c.signatureField = ini.value(kSection, QStringLiteral("SignatureField")).trimmed();
    c.successField = ini.value(kSection, QStringLiteral("SuccessField")).trimmed();
    c.successValue = ini.value(kSection, QStringLiteral("SuccessValue")).trimmed();
    c.successText = ini.value(kSection, QStringLiteral("SuccessText")).trimmed();
    c.errorField = ini.value(kSection, QStringLiteral("ErrorField")).trimmed();
    // Seconds are converted to milliseconds; a missing key gives 15 * 1000 = 15000.
    c.timeoutMs = intValue(ini, QStringLiteral("TimeoutSeconds"), 15, 1, 300) * 1000;
    c.ratePerMinute = intValue(ini, QStringLiteral("RatePerMinute"), 60, 0, 6000);
    c.intervalSeconds = intValue(ini, QStringLiteral("IntervalSeconds"), 30, 1, 3600);
    // Anything but a literal "0" keeps sending inside the program, and a missing key counts as
    // "1".
    c.inProgram = ini.value(kSection, QStringLiteral("InProgram"), QStringLiteral("1")).trimmed() != QLatin1String("0");
    return c;
}

bool SmsGatewayHttp::send(const Account &account, const QString &mobile, const QString &text, QString *error)
{
    // Every failure path returns through here: the reason is masked, cut to 250 characters and
    // stored only when error is non-null.
    const auto fail = [&](const QString &why) {
        if (error) *error = masked(why, account.password).left(250);
        return false;
    };
    if (!m_config.isConfigured()) return fail(QStringLiteral("短信网关地址未设置"));

    QList<std::pair<QString, QString>> fields{{m_config.accountField, account.code},
                                              {m_config.passwordField, account.password},
                                              {m_config.mobileField, mobile}};
    // With no SignatureField the signature is folded into the text itself.
    if (m_config.signatureField.isEmpty()) {
        fields.append({m_config.textField, account.prefix + text + account.suffix});
    } else {
        fields.append({m_config.textField, text});
        fields.append({m_config.signatureField, account.prefix + account.suffix});
    }

    QNetworkAccessManager nam;
    QUrl url = m_config.url;
    QNetworkRequest request(url);
    // The transfer timeout aborts when no data moves for timeoutMs. The timer below caps the whole
    // request at the same span.
    request.setTransferTimeout(m_config.timeoutMs);
    QNetworkReply *reply = nullptr;
    // Form encoding by hand: every byte outside the unreserved set is escaped
    // ("+" included, which a query parser would otherwise read as a space).
    QByteArray form;
    for (const auto &[k, v] : fields) {
        if (!form.isEmpty()) form += '&';
        form += QUrl::toPercentEncoding(k) + '=' + QUrl::toPercentEncoding(v);
    }
    // Any method other than "GET" posts, and any format other than "json" posts a form. For GET
    // the encoded fields are appended to a query already in the Url, and StrictMode keeps the
    // existing escapes.
    if (m_config.method == QLatin1String("GET")) {
        const QString existing = url.query(QUrl::FullyEncoded);
        url.setQuery(existing.isEmpty() ? QString::fromLatin1(form) : existing + QLatin1Char('&') + QString::fromLatin1(form),
                     QUrl::StrictMode);
        request.setUrl(url);
        reply = nam.get(request);
    } else if (m_config.format == QLatin1String("json")) {
        QJsonObject o;
        // Every value goes as a JSON string. If two configured field names are equal, the later
        // field overwrites the earlier.
        for (const auto &[k, v] : fields) o.insert(k, v);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
        reply = nam.post(request, QJsonDocument(o).toJson(QJsonDocument::Compact));
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        reply = nam.post(request, form);
    }

    // Aborting from the timer or the size guard makes the reply emit finished, which quits the
    // loop.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false, tooLong = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > MaxReplyBytes) {
            tooLong = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(m_config.timeoutMs);
    // A reply that has already finished would never quit the loop, so the loop is skipped.
    if (!reply->isFinished()) loop.exec();
    timer.stop();
    // At most MaxReplyBytes are read; a reply that was aborted is closed and yields an empty body.
    const QByteArray body = reply->isOpen() ? reply->read(MaxReplyBytes) : QByteArray();
    // The status is 0 when no HTTP response arrived at all.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError netError = reply->error();
    const QString netText = reply->errorString();
    reply->deleteLater();

    // An abort from the timer or the size guard surfaces as OperationCanceledError, and tooLong
    // tells the two apart.
    if (timedOut || netError == QNetworkReply::TimeoutError || netError == QNetworkReply::OperationCanceledError)
        return fail(tooLong ? QStringLiteral("短信网关的回复过长") : QStringLiteral("短信网关无响应(超时)"));
    if (tooLong) return fail(QStringLiteral("短信网关的回复过长"));
    const QString replyText = QString::fromUtf8(body).trimmed();
    // A network error together with a status (such as a 404) is not reported here; it falls to the
    // status check, which quotes the body.
    if (netError != QNetworkReply::NoError && status == 0) return fail(QStringLiteral("无法连接短信网关：") + netText);
    if (status < 200 || status >= 300)
        return fail(QStringLiteral("短信网关拒绝(HTTP %1)：").arg(status) + replyText.left(200));

    // Success is judged in order: by the JSON field if one is set, else by the reply text if one
    // is set, else by any 2xx status.
    if (!m_config.successField.isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        if (!doc.isObject()) return fail(QStringLiteral("短信网关的回复无法识别：") + replyText.left(200));
        const QString got = jsonAt(doc.object(), m_config.successField);
        // When the field is missing, got is empty, so it matches an empty SuccessValue.
        if (got == m_config.successValue) return true;
        QString why = m_config.errorField.isEmpty() ? QString() : jsonAt(doc.object(), m_config.errorField);
        if (why.isEmpty()) why = replyText.left(200);
        return fail(QStringLiteral("短信网关拒绝：") + why);
    }
    if (!m_config.successText.isEmpty() && !replyText.contains(m_config.successText))
        return fail(QStringLiteral("短信网关拒绝：") + replyText.left(200));
    return true;
}

// There is no query to make, so this always fails with a fixed reason.
std::optional<int> SmsGatewayHttp::balance(const Account &, QString *error)
{
    if (error) *error = QStringLiteral("所配置的短信网关不提供余额查询");
    return std::nullopt;
}

bool SmsGatewayHttp::changePassword(const Account &, const QString &, QString *error)
{
    if (error) *error = QStringLiteral("所配置的短信网关不提供密码修改");
    return false;
}
