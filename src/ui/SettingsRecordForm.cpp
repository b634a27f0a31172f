/*
 * Binds widgets to columns of one settings record and converts between record values and widget
 * contents in both directions. Each bind call appends a Binding holding the kind, widget, column
 * and default. fill walks the bindings to set widgets from a value map, and collect walks them to
 * build the map back. A window therefore binds its inputs first, then fills, and on confirm calls
 * checkInputs before collect. Bindings hold QPointers, so a widget destroyed after binding is
 * skipped by fill, collect and checkInputs.
 */
#include "ui/SettingsRecordForm.h"
#include "core/Scrambler.h"
#include "ui/FormStyle.h"
#include "ui/MoneyEdit.h"
#include "ui/Widgets.h"
#include "db/Money.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlRecord>


TSettingsRecordForm::TSettingsRecordForm(QWidget *parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

TSettingsRecordForm::~TSettingsRecordForm() = default;

// Bindings keep their call order. If a column is bound twice, collect keeps the later widget's
// value, because QVariantMap::insert overwrites.
void TSettingsRecordForm::bindText(QLineEdit *edit, const QString &column) { m_bindings.push_back({Kind::Text, edit, column, {}}); }
void TSettingsRecordForm::bindMemo(QPlainTextEdit *edit, const QString &column) { m_bindings.push_back({Kind::Memo, edit, column, {}}); }
void TSettingsRecordForm::bindCheck(QCheckBox *box, const QString &column) { m_bindings.push_back({Kind::Check, box, column, {}}); }
void TSettingsRecordForm::bindInt(QLineEdit *edit, const QString &column, const QVariant &defaultValue)
{
    m_bindings.push_back({Kind::Int, edit, column, defaultValue});
}
void TSettingsRecordForm::bindMoney(TMoneyEdit *edit, const QString &column) { m_bindings.push_back({Kind::Money, edit, column, {}}); }
void TSettingsRecordForm::bindSecret(QLineEdit *edit, const QString &column)
{
    // Masking is set at bind time, so the box never shows its text in clear.
    edit->setEchoMode(QLineEdit::Password);
    m_bindings.push_back({Kind::Secret, edit, column, {}});
}
void TSettingsRecordForm::bindIndex(QComboBox *combo, const QString &column) { m_bindings.push_back({Kind::Index, combo, column, {}}); }

QStringList TSettingsRecordForm::boundColumns() const
{
    QStringList out;
    for (const Binding &b : m_bindings) out << b.column;
    return out;
}

void TSettingsRecordForm::fill(const QVariantMap &values)
{
    for (const Binding &b : m_bindings) {
        if (!b.widget) continue;
        // A column missing from the map gives an invalid QVariant. Text and memo boxes then go
        // empty, checks clear, Int and Money boxes go blank, and Index falls to item 0.
        const QVariant v = values.value(b.column);
        switch (b.kind) {
        case Kind::Text:
            static_cast<QLineEdit *>(b.widget.data())->setText(v.toString().trimmed());
            break;
        case Kind::Memo:
            static_cast<QPlainTextEdit *>(b.widget.data())->setPlainText(v.toString().trimmed());
            break;
        case Kind::Check:
            // Only the stored value 1 checks the box; 0, 2 or null leave it clear.
            static_cast<QCheckBox *>(b.widget.data())->setChecked(v.toInt() == 1);
            break;
        case Kind::Int:
            static_cast<QLineEdit *>(b.widget.data())->setText(v.isNull() ? QString() : QString::number(v.toLongLong()));
            break;
        case Kind::Money:
            static_cast<TMoneyEdit *>(b.widget.data())->setValue(v.isNull() ? std::nullopt : std::optional(Money::fromVariant(v)));
            break;
        case Kind::Secret:
            // The stored value goes through CryptPassword before it reaches the box; collect runs
            // the box text through CryptPassword with the other flag.
            static_cast<QLineEdit *>(b.widget.data())->setText(CryptPassword(v.toString().trimmed(), 1));
            break;
        case Kind::Index: {
            auto *c = static_cast<QComboBox *>(b.widget.data());
            const int i = v.toInt();
            // An index out of range falls back to the first entry, or to -1 on an empty list. A
            // stored 7 on a 3-item list shows item 0.
            c->setCurrentIndex(i >= 0 && i < c->count() ? i : (c->count() > 0 ? 0 : -1));
            break;
        }
        }
    }
}

QVariantMap TSettingsRecordForm::collect() const
{
    QVariantMap out;
    for (const Binding &b : m_bindings) {
        if (!b.widget) continue;
        switch (b.kind) {
        case Kind::Text:
            out.insert(b.column, static_cast<QLineEdit *>(b.widget.data())->text().trimmed());
            break;
        case Kind::Memo:
            out.insert(b.column, static_cast<QPlainTextEdit *>(b.widget.data())->toPlainText().trimmed());
            break;
        case Kind::Check:
            out.insert(b.column, static_cast<QCheckBox *>(b.widget.data())->isChecked() ? 1 : 0);
            break;
        case Kind::Int: {
            bool ok = false;
            // Example: "42" stores 42, while "" or "4x" store the default given at bind time.
            // toInt also fails on text beyond the int range, so such text takes the default too.
            const int n = static_cast<QLineEdit *>(b.widget.data())->text().trimmed().toInt(&ok);
            out.insert(b.column, ok ? QVariant(n) : b.defaultValue);
            break;
        }
        case Kind::Money: {
            const auto *e = static_cast<const TMoneyEdit *>(b.widget.data());
            if (!e->isValid()) break;   // refused by checkInputs(); the stored amount stays
            const auto m = e->value();
            // A valid but blank box gives no value and stores null.
            out.insert(b.column, m ? QVariant::fromValue(*m) : QVariant());
            break;
        }
        case Kind::Secret: {
            const QString plain = static_cast<QLineEdit *>(b.widget.data())->text().trimmed();
            // A blank box stores null rather than a scrambled empty string.
            out.insert(b.column, plain.isEmpty() ? QVariant() : QVariant(CryptPassword(plain, 0)));
            break;
        }
        case Kind::Index:
            // The index itself is stored, or -1 when the drop-down has no current item.
            out.insert(b.column, static_cast<QComboBox *>(b.widget.data())->currentIndex());
            break;
        }
    }
    return out;
}

bool TSettingsRecordForm::checkInputs()
{
    // Only amount bindings are checked here, and the scan stops at the first box whose check()
    // fails. Other kinds rely on the screen's own checks.
    for (const Binding &b : m_bindings)
        if (b.kind == Kind::Money && b.widget && !static_cast<TMoneyEdit *>(b.widget.data())->check()) return false;
    return true;
}

void TSettingsRecordForm::showEvent(QShowEvent *e)
{
    // The style is applied on the first show only; the opening line is guarded inside ScreenLog.
    if (!m_styled) InitFormStyle(this);
    m_styled = true;
    m_log.opened();
    QDialog::showEvent(e);
}

void TSettingsRecordForm::done(int r)
{
    // Accept and reject both end in done, so the closing line is written however the window ends.
    m_log.closed();
    QDialog::done(r);
}

QHBoxLayout *TSettingsRecordForm::addButtonRow(QBoxLayout *layout, const QString &confirmName, const QString &confirmText,
                                               std::function<void()> onConfirm)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *confirm = namedButton(this, confirmName, confirmText);
    auto *close = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    row->addWidget(confirm);
    row->addWidget(close);
    layout->addLayout(row);
    // onConfirm is connected with this as its context, so it stops being called once the form is
    // destroyed. Close rejects, which runs done and writes the closing line.
    connect(confirm, &QPushButton::clicked, this, std::move(onConfirm));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    return row;
}
