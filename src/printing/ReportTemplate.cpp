/*
 * Converts report templates between their JSON text and the Template structure, and reads and
 * writes them as files. fromJson checks the size, the format name and the version. It then reads
 * the page, margins, font and each band's items through Reader, whose getters give a default for
 * an absent or null key and throw RuleError through refuse for a wrong type or an out-of-range
 * value. toJson writes the same keys back, leaving out defaults and rounding lengths to two
 * decimals.
 */
#include "printing/ReportTemplate.h"

#include "db/DbError.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>

namespace Report {

namespace {

struct NameOf {
    ItemType type;
    const char *name;
};
// Used both ways: item reads match the text to a type, and itemTypeName maps a type back to its
// text. A type with no entry gives an empty name.
constexpr NameOf itemNames[] = {{ItemType::Text, "text"}, {ItemType::Field, "field"}, {ItemType::Line, "line"},
                                {ItemType::Box, "box"},   {ItemType::Picture, "picture"}};
// Indexed by int(BandKind), so both arrays must keep the enum's order; the names are the keys of
// the "bands" object.
constexpr const char *bandNames[BandCount] = {"pageHeader", "header", "columnHeader", "detail", "summary", "pageFooter"};
constexpr const char *bandCaptions[BandCount] = {"页眉", "表头", "列标题", "明细", "合计", "页脚"};
// The empty entry lets an absent format or aggregate pass the check, since text() returns an empty
// string for a missing key.
const QStringList formats = {QString(), QStringLiteral("money"), QStringLiteral("moneyUpper"), QStringLiteral("date"),
                             QStringLiteral("datetime"), QStringLiteral("int"), QStringLiteral("number")};
const QStringList aggregates = {QString(), QStringLiteral("sum"), QStringLiteral("count")};

constexpr double MaxPageMm = 2000;
constexpr double MaxFontSize = 200;

[[noreturn]] void refuse(const QString &name, const QString &why)
{
    // When a template name is given, the message shows it inside full-width parentheses; an empty
    // name leaves them out.
    throw RuleError(QStringLiteral("报表文件格式不正确%1：%2").arg(name.isEmpty() ? QString() : QStringLiteral("（") + name + QStringLiteral("）"), why));
}

struct Reader {
    QString name;

    // Absent or null gives def without a range check; any other non-number, or an infinite or NaN
    // value, is refused, as is a number outside lo..hi inclusive.
    double number(const QJsonObject &o, const char *key, double def, double lo, double hi) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return def;
        if (!v.isDouble() || !std::isfinite(v.toDouble())) refuse(name, QStringLiteral("%1 不是数字").arg(QLatin1String(key)));
        const double d = v.toDouble();
        if (d < lo || d > hi) refuse(name, QStringLiteral("%1 超出范围（%2）").arg(QLatin1String(key)).arg(d));
        return d;
    }
    QString text(const QJsonObject &o, const char *key) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        // Absent or null gives an empty string; a string over MaxTextLength characters is refused.
        if (v.isUndefined() || v.isNull()) return {};
        if (!v.isString()) refuse(name, QStringLiteral("%1 不是文字").arg(QLatin1String(key)));
        const QString s = v.toString();
        if (s.size() > MaxTextLength) refuse(name, QStringLiteral("%1 过长").arg(QLatin1String(key)));
        return s;
    }
    bool flag(const QJsonObject &o, const char *key, bool def = false) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return def;
        if (!v.isBool()) refuse(name, QStringLiteral("%1 不是 true/false").arg(QLatin1String(key)));
        return v.toBool();
    }
    QJsonObject object(const QJsonObject &o, const char *key) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        // An absent object reads as empty, so every value inside it falls back to its default.
        if (v.isUndefined() || v.isNull()) return {};
        if (!v.isObject()) refuse(name, QStringLiteral("%1 格式不正确").arg(QLatin1String(key)));
        return v.toObject();
    }
    Font font(const QJsonObject &o) const
    {
        Font f;
        f.family = text(o, "family");
        // Size 0 means the template's size, so zero is allowed; the upper bound is MaxFontSize
        // points.
        f.size = number(o, "size", 0, 0, MaxFontSize);
        f.bold = flag(o, "bold");
        f.italic = flag(o, "italic");
        f.underline = flag(o, "underline");
        return f;
    }
    Qt::Alignment alignment(const QJsonObject &o) const
    {
        Qt::Alignment a;
        const QString h = text(o, "align");
        // An empty or absent align gives left, and an empty valign gives middle; the two are ORed
        // into one Alignment.
        if (h.isEmpty() || h == QLatin1String("left")) a |= Qt::AlignLeft;
        else if (h == QLatin1String("center")) a |= Qt::AlignHCenter;
        else if (h == QLatin1String("right")) a |= Qt::AlignRight;
        else refuse(name, QStringLiteral("align 不认识：") + h);
        const QString v = text(o, "valign");
        if (v.isEmpty() || v == QLatin1String("middle")) a |= Qt::AlignVCenter;
        else if (v == QLatin1String("top")) a |= Qt::AlignTop;
        else if (v == QLatin1String("bottom")) a |= Qt::AlignBottom;
        else refuse(name, QStringLiteral("valign 不认识：") + v);
        return a;
    }
    Item item(const QJsonObject &o, const QSizeF &page) const
    {
        Item it;
        const QString type = text(o, "type");
        bool known = false;
        for (const NameOf &n : itemNames)
            if (type == QLatin1String(n.name)) {
                it.type = n.type;
                known = true;
            }
        if (!known) refuse(name, QStringLiteral("项目类型不认识：") + type);
        // Coordinates are bounded by the longer page side: on A4 (210 by 297) x and y range over
        // -297..297, and w and h over 0..297.
        const double maxSide = std::max(page.width(), page.height());
        it.rect = QRectF(number(o, "x", 0, -maxSide, maxSide), number(o, "y", 0, -maxSide, maxSide), number(o, "w", 0, 0, maxSide),
                         number(o, "h", 0, 0, maxSide));
        it.text = text(o, "text");
        it.field = text(o, "field");
        it.format = text(o, "format");
        if (!formats.contains(it.format)) refuse(name, QStringLiteral("format 不认识：") + it.format);
        it.aggregate = text(o, "aggregate");
        if (!aggregates.contains(it.aggregate)) refuse(name, QStringLiteral("aggregate 不认识：") + it.aggregate);
        it.font = font(object(o, "font"));
        it.align = alignment(o);
        it.wrap = flag(o, "wrap");
        it.blankZero = flag(o, "blankZero");
        it.frame = flag(o, "frame");
        it.lineWidth = number(o, "lineWidth", 0.3, 0, 20);
        // A field item must name its value; whitespace alone counts as no name.
        if (it.type == ItemType::Field && it.field.trimmed().isEmpty()) refuse(name, QStringLiteral("字段项目没有字段名"));
        return it;
    }
};

// The "picture" key holds base64 text of any length up to the limit; the
// generic text reader would refuse it as too long, so items read it apart.
QJsonObject withoutPicture(QJsonObject o)
{
    o.remove(QStringLiteral("picture"));
    return o;
}

QString alignText(Qt::Alignment a)
{
    // HCenter is tested first, then Right; anything else, including no horizontal flag, writes
    // left, the reader's default.
    if (a & Qt::AlignHCenter) return QStringLiteral("center");
    if (a & Qt::AlignRight) return QStringLiteral("right");
    return QStringLiteral("left");
}
QString valignText(Qt::Alignment a)
{
    if (a & Qt::AlignTop) return QStringLiteral("top");
    if (a & Qt::AlignBottom) return QStringLiteral("bottom");
    return QStringLiteral("middle");
}

QJsonObject fontJson(const Font &f)
{
    // Only non-default values are written, so an item font equal to the default gives an empty
    // object, which toJson leaves out.
    QJsonObject o;
    if (!f.family.isEmpty()) o.insert(QStringLiteral("family"), f.family);
    if (f.size > 0) o.insert(QStringLiteral("size"), f.size);
    if (f.bold) o.insert(QStringLiteral("bold"), true);
    if (f.italic) o.insert(QStringLiteral("italic"), true);
    if (f.underline) o.insert(QStringLiteral("underline"), true);
    return o;
}

// Millimetres to two decimals, so files stay readable and compare equal
// after a round trip.
double mm(double v) { return std::round(v * 100.0) / 100.0; }

} // namespace

QString itemTypeName(ItemType t)
{
    for (const NameOf &n : itemNames)
        if (n.type == t) return QLatin1String(n.name);
    return {};
}
QString bandName(BandKind b) { return QLatin1String(bandNames[int(b)]); }
QString bandCaption(BandKind b) { return QString::fromUtf8(bandCaptions[int(b)]); }

Template::Template()
{
    // One band per kind in enum order, so bands[i].kind is BandKind(i), which band() and
    // fromJson's indexing by i rely on.
    for (int i = 0; i < BandCount; ++i) {
        Band b;
        b.kind = BandKind(i);
        bands << b;
    }
}

QStringList Template::fieldNames() const
{
    // Names start with a letter or underscore followed by letters, digits or underscores; "[Qty
    // 2]" or "[2x]" match nothing.
    static const QRegularExpression token(QStringLiteral("\\[([A-Za-z_][A-Za-z0-9_]*)\\]"));
    QStringList out;
    auto add = [&](const QString &n) {
        // PAGE and PAGES are page numbers, not values; a name already listed in any letter case is
        // skipped, so "[Total]" then "[TOTAL]" gives only "Total".
        if (!n.isEmpty() && n != QLatin1String("PAGE") && n != QLatin1String("PAGES") && !out.contains(n, Qt::CaseInsensitive)) out << n;
    };
    for (const Band &b : bands)
        for (const Item &it : b.items) {
            // Field items add their field name and Text items the names in their text; other types
            // add nothing.
            if (it.type == ItemType::Field) add(it.field);
            if (it.type == ItemType::Text)
                for (auto m = token.globalMatch(it.text); m.hasNext();) add(m.next().captured(1));
        }
    return out;
}

Template fromJson(const QByteArray &json, const QString &name)
{
    if (json.size() > MaxFileBytes) throw RuleError(QStringLiteral("报表文件过大，不能打开：") + name);
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) refuse(name, QStringLiteral("不是报表模板文件"));
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(FormatName)) refuse(name, QStringLiteral("不是报表模板文件"));
    const QJsonValue ver = root.value(QStringLiteral("version"));
    // The version must be a JSON number of at least 1 and not above FormatVersion; it is only
    // checked, and t.version keeps its default.
    if (!ver.isDouble() || ver.toInt() < 1) refuse(name, QStringLiteral("版本号不正确"));
    if (ver.toInt() > FormatVersion) refuse(name, QStringLiteral("模板版本 %1 比本程序新，请升级程序").arg(ver.toInt()));

    Reader r{name};
    Template t;
    t.title = r.text(root, "title");
    const QJsonObject page = r.object(root, "page");
    // Width and height default to A4 (210 by 297) and must lie in 20..MaxPageMm.
    t.pageSize = QSizeF(r.number(page, "width", 210, 20, MaxPageMm), r.number(page, "height", 297, 20, MaxPageMm));
    const QJsonObject m = r.object(page, "margins");
    // Each margin may be at most half the shorter page side: 105 mm on A4.
    const double maxMargin = std::min(t.pageSize.width(), t.pageSize.height()) / 2;
    t.margins = QMarginsF(r.number(m, "left", 10, 0, maxMargin), r.number(m, "top", 10, 0, maxMargin), r.number(m, "right", 10, 0, maxMargin),
                          r.number(m, "bottom", 10, 0, maxMargin));
    const Font f = r.font(r.object(root, "font"));
    // The template's family and size change only when the file gives them, while bold, italic and
    // underline always take the file's value, false when absent.
    if (!f.family.isEmpty()) t.font.family = f.family;
    if (f.size > 0) t.font.size = f.size;
    t.font.bold = f.bold;
    t.font.italic = f.italic;
    t.font.underline = f.underline;

    const QJsonObject bands = r.object(root, "bands");
    int items = 0;
    for (int i = 0; i < BandCount; ++i) {
        const QJsonObject bo = r.object(bands, bandNames[i]);
        Band &b = t.bands[i];
        // A missing band object reads as empty, giving height 0 and no items; a band may be at
        // most the page height.
        b.height = r.number(bo, "height", 0, 0, t.pageSize.height());
        const QJsonValue list = bo.value(QStringLiteral("items"));
        if (list.isUndefined() || list.isNull()) continue;
        if (!list.isArray()) refuse(name, QStringLiteral("items 格式不正确"));
        for (const QJsonValue &v : list.toArray()) {
            // The count runs over all bands together, so MaxItems limits the whole template.
            if (++items > MaxItems) refuse(name, QStringLiteral("项目过多"));
            if (!v.isObject()) refuse(name, QStringLiteral("项目格式不正确"));
            const QJsonObject io = v.toObject();
            // The item is read without its picture key, which is then read from the original
            // object.
            Item it = r.item(withoutPicture(io), t.pageSize);
            const QJsonValue p = io.value(QStringLiteral("picture"));
            // A picture that is present but not a string is refused; absent or null leaves the
            // item without one.
            if (p.isString()) {
                // The limit is the base64 length of MaxPictureBytes plus one group: 2097152 / 3 =
                // 699050 (integer), times 4 is 2796200, plus 4 gives 2796204 characters.
                if (p.toString().size() > MaxPictureBytes / 3 * 4 + 4) refuse(name, QStringLiteral("图片过大"));
                it.picture = QByteArray::fromBase64(p.toString().toLatin1());
            } else if (!p.isUndefined() && !p.isNull()) {
                refuse(name, QStringLiteral("picture 格式不正确"));
            }
            b.items << it;
        }
    }
    return t;
}

QByteArray toJson(const Template &t)
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), QLatin1String(FormatName));
    root.insert(QStringLiteral("version"), FormatVersion);
    root.insert(QStringLiteral("title"), t.title);
    root.insert(QStringLiteral("page"),
                QJsonObject{{QStringLiteral("width"), mm(t.pageSize.width())},
                            {QStringLiteral("height"), mm(t.pageSize.height())},
                            {QStringLiteral("margins"), QJsonObject{{QStringLiteral("left"), mm(t.margins.left())},
                                                                    {QStringLiteral("top"), mm(t.margins.top())},
                                                                    {QStringLiteral("right"), mm(t.margins.right())},
                                                                    {QStringLiteral("bottom"), mm(t.margins.bottom())}}}});
    root.insert(QStringLiteral("font"), fontJson(t.font));
    QJsonObject bands;
    for (const Band &b : t.bands) {
        QJsonArray items;
        for (const Item &it : b.items) {
            QJsonObject o{{QStringLiteral("type"), itemTypeName(it.type)},
                          {QStringLiteral("x"), mm(it.rect.x())},
                          {QStringLiteral("y"), mm(it.rect.y())},
                          {QStringLiteral("w"), mm(it.rect.width())},
                          {QStringLiteral("h"), mm(it.rect.height())}};
            if (!it.text.isEmpty()) o.insert(QStringLiteral("text"), it.text);
            if (!it.field.isEmpty()) o.insert(QStringLiteral("field"), it.field);
            if (!it.format.isEmpty()) o.insert(QStringLiteral("format"), it.format);
            if (!it.aggregate.isEmpty()) o.insert(QStringLiteral("aggregate"), it.aggregate);
            const QJsonObject f = fontJson(it.font);
            if (!f.isEmpty()) o.insert(QStringLiteral("font"), f);
            // Alignment is written only for items that show text, both keys always, even at their
            // defaults.
            if (it.type == ItemType::Text || it.type == ItemType::Field) {
                o.insert(QStringLiteral("align"), alignText(it.align));
                o.insert(QStringLiteral("valign"), valignText(it.align));
            }
            if (it.wrap) o.insert(QStringLiteral("wrap"), true);
            if (it.blankZero) o.insert(QStringLiteral("blankZero"), true);
            if (it.frame) o.insert(QStringLiteral("frame"), true);
            if (std::abs(it.lineWidth - 0.3) > 1e-9) o.insert(QStringLiteral("lineWidth"), mm(it.lineWidth));
            if (!it.picture.isEmpty()) o.insert(QStringLiteral("picture"), QString::fromLatin1(it.picture.toBase64()));
            items.append(o);
        }
        // Every band is written with its height and an items array, even an empty one, under its
        // bandName key.
        bands.insert(bandName(b.kind), QJsonObject{{QStringLiteral("height"), mm(b.height)}, {QStringLiteral("items"), items}});
    }
    root.insert(QStringLiteral("bands"), bands);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

Template load(const QString &path)
{
    // Messages name the file by its name alone, except when it is missing or cannot be opened;
    // those two give the full path.
    const QString name = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.exists()) throw RuleError(QStringLiteral("报表文件不存在：") + path);
    if (f.size() > MaxFileBytes) throw RuleError(QStringLiteral("报表文件过大，不能打开：") + name);
    if (!f.open(QIODevice::ReadOnly)) throw RuleError(QStringLiteral("报表文件不能打开：") + path);
    // At most MaxFileBytes + 1 bytes are read, so a file that grew after the size check still
    // exceeds the limit in fromJson rather than being read whole.
    const QByteArray data = f.read(MaxFileBytes + 1);
    return fromJson(data, name);
}

void save(const Template &t, const QString &path)
{
    QSaveFile f(path);
    // If opening, writing or committing fails, the call throws with the path and QSaveFile's error
    // string.
    if (!f.open(QIODevice::WriteOnly) || f.write(toJson(t)) < 0 || !f.commit())
        throw RuleError(QStringLiteral("报表文件不能保存：") + path + QStringLiteral("（") + f.errorString() + QStringLiteral("）"));
}

} // namespace Report
