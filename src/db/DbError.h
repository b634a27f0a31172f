#pragma once
#include <QString>
#include <QSqlError>
#include <stdexcept>

// An error raised by the database or by a business rule checked inside a
// database transaction. Screens catch it and hand it to ReportError.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, const QString &className = QStringLiteral("EDatabaseError"))
        : std::runtime_error(message.toStdString()), m_message(message), m_className(className) {}
    DbError(const QSqlError &err, const QString &sql)
        : DbError(describe(err, sql)) {}

    QString message() const { return m_message; }
    QString className() const { return m_className; }

private:
    static QString describe(const QSqlError &err, const QString &sql) {
        QString text = err.text().trimmed();
        if (text.isEmpty()) text = QStringLiteral("unknown database error");
        if (!sql.isEmpty()) text += QStringLiteral(" [") + sql.simplified().left(300) + QLatin1Char(']');
        return text;
    }
    QString m_message;
    QString m_className;
};

// A business rule refused the operation (not enough stock, balance would go
// negative, number already used...). The message is meant for the operator.
class RuleError : public DbError {
public:
    explicit RuleError(const QString &message) : DbError(message, QStringLiteral("ERuleError")) {}
};
