#pragma once
#include "db/Money.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>
#include <initializer_list>
#include <optional>

// What an amount box lets the operator type: digits, thousands separators,
// one decimal point with up to four decimals (or fewer where a screen says
// so), and a leading "-" where
// negative amounts are allowed. A text that is on its way to an amount
// ("-", "1,5" before "1,500") is kept while typing; only Money::parse
// decides what is an amount.
class MoneyValidator : public QValidator {
public:
    explicit MoneyValidator(bool allowNegative, QObject *parent = nullptr);
    void setAllowNegative(bool on) { m_negative = on; }
    void setDecimals(int decimals);
    State validate(QString &input, int &pos) const override;

private:
    bool m_negative;
    QRegularExpression m_typing;
};

// The amount input of every screen. Blank means no amount; anything else
// must be an amount, or the screen refuses to save with a message that names
// the field (check()).
class TMoneyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TMoneyEdit(QWidget *parent = nullptr);
    TMoneyEdit(const QString &objectName, const QString &caption, QWidget *parent = nullptr);

    // The field's name in messages: "基本工资".
    void setCaption(const QString &caption) { m_caption = caption; }
    QString caption() const { return m_caption; }
    void setAllowNegative(bool on);
    bool allowNegative() const { return m_negative; }
    // Decimals the operator may type (0..4, default 4).
    void setDecimals(int decimals) { m_validator->setDecimals(decimals); }

    // Blank, or an amount (not negative unless allowed).
    bool isValid() const;
    bool isBlank() const { return text().trimmed().isEmpty(); }
    // The amount; empty when blank or not an amount.
    std::optional<Money> value() const;
    // Shows the amount with `decimals` decimals; empty for none.
    void setValue(const std::optional<Money> &amount, int decimals = 2);
    // "<caption>不是有效的金额!"
    QString invalidMessage() const;

    // When the text is not an amount: shows invalidMessage(), puts the focus
    // here and returns false.
    bool check();

private:
    MoneyValidator *m_validator;
    QString m_caption;
    bool m_negative = false;
};

// Checks amount boxes in order; the first that is not an amount gets the
// message and the focus. True when all are valid.
bool checkMoneyEdits(std::initializer_list<TMoneyEdit *> edits);
