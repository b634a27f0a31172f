/*
 * Shared GridModel logic: declaring and rebinding columns, turning stored values into display text
 * by column kind, parsing and matching quick-locate text, and changing the row count without a
 * model reset. Subclasses supply rawValue, row counts, sorting and locate. displayText passes
 * rawValue through formatValue, and valueMatches gives the in-memory comparison for typed text.
 * setColumns fills in a default format for date columns so formatValue can take the fast text path
 * for the two usual formats.
 */
#include "core/GridModel.h"
#include "db/Money.h"
#include "db/Sql.h"

namespace {

// Decimals of a "#0.00" mask; -1 for no mask (general format).
int maskDecimals(const QString &mask)
{
    if (mask.isEmpty()) return -1;
    const int dot = mask.indexOf(QLatin1Char('.'));
    // "#0.00" gives 2 (size 5, dot at 2, so 5 - 2 - 1); a mask without a dot gives 0 decimals.
    return dot < 0 ? 0 : int(mask.size() - dot - 1);
}

// A date before this day is shown blank (empty dates of the old data).
const QDate kFirstShownDay(1901, 1, 2);

// SQLite hands timestamps over as "yyyy-MM-dd hh:mm:ss" text; the two usual
// formats are cut from that text directly, since building a QDateTime for
// every value of a long export costs far more than the rest of the row.
bool isoTimeText(const QVariant &v, const QString &format, QString *out)
{
    if (v.typeId() != QMetaType::QString) return false;
    const QString s = v.toString();
    auto digits = [&](std::initializer_list<int> at) {
        // Each listed position must exist and hold a digit.
        for (int i : at)
            if (i >= s.size() || !s[i].isDigit()) return false;
        return true;
    };
    // Only the "dddd-dd-dd" shape takes the fast path; anything else falls back to QDateTime in
    // formatValue.
    if (s.size() < 10 || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-') || !digits({0, 1, 2, 3, 5, 6, 8, 9}))
        return false;
    // A date alone, or a date followed by a space or 'T' separator.
    if (s.size() > 10 && s[10] != QLatin1Char(' ') && s[10] != QLatin1Char('T')) return false;
    // Fixed-width ISO dates compare as text in date order, so this matches the kFirstShownDay
    // cut-off without parsing.
    if (QStringView(s).left(10) < u"1901-01-02") {
        out->clear();
        return true;
    }
    if (format == QLatin1String("yyyy-MM-dd")) {
        *out = s.left(10);
        return true;
    }
    if (format == QLatin1String("yyyy-MM-dd hh:mm")) {
        if (s.size() == 10) {
            *out = s + QStringLiteral(" 00:00");
            return true;
        }
        // Needs "hh:mm" at positions 11 to 15; taking five characters from 11 drops any seconds.
        if (s.size() >= 16 && s[13] == QLatin1Char(':') && digits({11, 12, 14, 15})) {
            *out = s.left(10) + QLatin1Char(' ') + s.mid(11, 5);
            return true;
        }
    }
    // Any other format, or text without a valid time part, goes to the slower path.
    return false;
}

} // namespace

void GridModel::setColumns(const QVector<GridColumn> &columns)
{
    // A reset, because the column count and meaning may change entirely.
    beginResetModel();
    m_columns = columns;
    for (GridColumn &c : m_columns) {
        if (c.format.isEmpty()) {
            // Defaults fill only an empty format; a format given by the caller is kept.
            if (c.kind == ColumnKind::Date) c.format = QStringLiteral("yyyy-MM-dd");
            else if (c.kind == ColumnKind::DateTime) c.format = QStringLiteral("yyyy-MM-dd hh:mm");
        }
    }
    endResetModel();
}

int GridModel::columnOfField(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void GridModel::rebindColumns(const QStringList &fields, const QStringList &captions)
{
    QVector<GridColumn> out;
    out.reserve(m_columns.size());
    // Unknown fields are skipped, so any miss leaves out short and the rebind below is abandoned.
    for (int i = 0; i < fields.size() && i < m_columns.size(); ++i) {
        const int c = columnOfField(fields[i]);
        if (c < 0) continue;
        // Copied from the columns as they were before this call, since m_columns is replaced only
        // at the end.
        GridColumn col = m_columns[c];
        if (i < captions.size()) col.caption = captions[i];
        out.append(col);
    }
    if (out.size() != m_columns.size()) return;   // callers pass a complete permutation
    // Widths and visibility belong to the position: keep them there.
    for (int i = 0; i < out.size(); ++i) {
        out[i].width = m_columns[i].width;
        out[i].visible = m_columns[i].visible;
    }
    m_columns = out;
    // The subclass hook runs before views are told to repaint.
    columnsRebound();
    notifyColumnsChanged();
}

void GridModel::setCaption(int c, const QString &caption)
{
    if (c < 0 || c >= m_columns.size()) return;
    m_columns[c].caption = caption;
    emit headerDataChanged(Qt::Horizontal, c, c);
}

void GridModel::notifyColumnsChanged()
{
    if (m_columns.isEmpty()) return;
    emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
    const int rows = rowCount();
    // Every cell is repainted because changed formats may alter each displayed value.
    if (rows > 0) emit dataChanged(index(0, 0), index(rows - 1, int(m_columns.size()) - 1));
}

QString GridModel::displayText(int row, int column) const
{
    if (column < 0 || column >= m_columns.size()) return {};
    return formatValue(rawValue(row, column), m_columns[column]);
}

QString GridModel::formatValue(const QVariant &v, const GridColumn &col)
{
    // Null or invalid values show as empty text for every kind.
    if (v.isNull() || !v.isValid()) return {};
    switch (col.kind) {
    case ColumnKind::Text:
        return v.toString();
    case ColumnKind::Int:
        return QString::number(v.toLongLong());
    case ColumnKind::Float:
    case ColumnKind::Money: {
        const Money m = Money::fromVariant(v);
        const int decimals = maskDecimals(col.format);
        if (decimals >= 0) return m.toString(decimals);
        // General format: as few decimals as the value needs.
        QString s = m.toPlainString();
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0'))) s.chop(1);
            if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        }
        return s;
    }
    case ColumnKind::Date:
    case ColumnKind::DateTime: {
        QString fast;
        if (isoTimeText(v, col.format, &fast)) return fast;
        const QDateTime dt = Sql::toDateTime(v);
        // Unparsable values and dates before kFirstShownDay show blank.
        if (!dt.isValid() || dt.date() < kFirstShownDay) return {};
        return dt.toString(col.format.isEmpty() ? QStringLiteral("yyyy-MM-dd hh:mm") : col.format);
    }
    }
    return v.toString();
}

QDateTime GridModel::parseTypedTime(const QString &text, qint64 *spanSecs)
{
    struct F { const char *fmt; qint64 span; };
    // Tried in order; span is the precision of what was typed, so a minute-level entry covers 60
    // seconds.
    static const F formats[] = {
        {"yyyy-MM-dd hh:mm:ss", 1}, {"yyyy-MM-dd h:mm:ss", 1}, {"yyyy-MM-dd hh:mm", 60}, {"yyyy-MM-dd h:mm", 60},
        {"yyyy-MM-dd", 86400},      {"yyyy-M-d", 86400},       {"yyyy/MM/dd", 86400},    {"yyyy/M/d", 86400},
        {"yyyyMMdd", 86400},
    };
    for (const F &f : formats) {
        const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(f.fmt));
        if (dt.isValid()) {
            *spanSecs = f.span;
            return dt;
        }
    }
    // Returns an invalid QDateTime and leaves spanSecs untouched when no format fits.
    return {};
}

bool GridModel::valueMatches(const QVariant &v, const GridColumn &col, const QString &rawText, bool partial)
{
    const QString text = rawText.trimmed();
    // Blank text or a null stored value never matches.
    if (text.isEmpty() || v.isNull() || !v.isValid()) return false;
    switch (col.kind) {
    case ColumnKind::Int: {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        // Text that is not an integer matches nothing rather than matching 0.
        return ok && v.toLongLong() == n;
    }
    case ColumnKind::Float:
    case ColumnKind::Money: {
        bool ok = false;
        const Money m = Money::parse(text, &ok);
        // Both sides are compared as Money values.
        return ok && Money::fromVariant(v) == m;
    }
    case ColumnKind::Date:
    case ColumnKind::DateTime: {
        qint64 span = 0;
        QDateTime from = parseTypedTime(text, &span);
        if (!from.isValid()) return false;
        if (col.kind == ColumnKind::Date) {
            // A Date column always matches the whole typed day, even when a time was typed.
            from = QDateTime(from.date(), QTime(0, 0));
            span = 86400;
        }
        const QDateTime dt = Sql::toDateTime(v);
        // Half-open window from..from+span: a typed minute matches any second within it.
        return dt.isValid() && dt >= from && dt < from.addSecs(span);
    }
    case ColumnKind::Text:
        // partial selects a case-insensitive contains; otherwise the whole text must equal the
        // value, ignoring case.
        return partial ? v.toString().contains(text, Qt::CaseInsensitive)
                       : v.toString().compare(text, Qt::CaseInsensitive) == 0;
    }
    return false;
}

ColumnKind GridModel::kindOfValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return ColumnKind::Int;
    case QMetaType::Double:
    case QMetaType::Float:
        return ColumnKind::Float;
    case QMetaType::QDate:
        return ColumnKind::Date;
    case QMetaType::QDateTime:
        return ColumnKind::DateTime;
    default:
        // Money is a registered custom type, so it is checked here instead of as a case label;
        // every other type reads as text.
        return v.typeId() == qMetaTypeId<Money>() ? ColumnKind::Money : ColumnKind::Text;
    }
}

int GridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size()) {
        if (role == Qt::DisplayRole) return m_columns[section].caption;
        if (role == Qt::UserRole) return m_columns[section].field;
        return {};
    }
    // Vertical headers number rows from 1.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) return section + 1;
    return {};
}

void GridModel::resizeRowsAtEnd(int &rows, int newCount)
{
    // rows is updated between the begin and end calls, so rowCount() reports the new count when
    // views are notified.
    if (newCount < rows) {
        beginRemoveRows({}, newCount, rows - 1);
        rows = newCount;
        endRemoveRows();
    } else if (newCount > rows) {
        beginInsertRows({}, rows, newCount - 1);
        rows = newCount;
        endInsertRows();
    }
    // Rows that remain may hold new data too, so every cell is repainted in all cases.
    if (rows > 0 && !m_columns.isEmpty()) emit dataChanged(index(0, 0), index(rows - 1, int(m_columns.size()) - 1));
}

QVariant GridModel::alignmentOf(const GridColumn &col) const
{
    // A nonzero declared alignment takes precedence.
    if (col.alignment) return QVariant::fromValue(col.alignment);
    return QVariant::fromValue(Qt::AlignVCenter | (isNumeric(col.kind) ? Qt::AlignRight : Qt::AlignLeft));
}
