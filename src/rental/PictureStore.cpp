/*
 * Keeps pictures in ImgDataInfo rows keyed by owner (FixNum) and kind (Flag), with the bytes in
 * PrcImge and the id in ImgRecNum. readFile and checkPicture both require non-empty bytes of at
 * most MaxBytes that QImage can decode. Otherwise they throw InputError on field PrcImge. add and
 * replace run checkPicture again before writing. replace and remove match id, owner and kind
 * together, so a row of another owner or kind is never changed.
 */
#include "rental/PictureStore.h"

#include "core/CommonServices.h"
#include "db/InputError.h"
#include "db/Sql.h"

#include <QFile>
#include <QImage>
#include <QSqlRecord>

namespace PictureStore {

namespace {

const QString kField = QStringLiteral("PrcImge");

// Marked noreturn so the callers' checks can call it without a following return.
[[noreturn]] void refuseFile() { throw InputError(QStringLiteral("打开图片文件异常.."), kField); }

bool decodes(const QByteArray &bytes)
{
    QImage image;
    // The second attempt forces the JPEG decoder when format detection fails.
    return image.loadFromData(bytes) || image.loadFromData(bytes, "JPEG");
}

} // namespace

QByteArray readFile(const QString &path, bool compress)
{
    QFile file(path);
    // The size is checked before opening. A missing file reports size 0 and is refused here.
    if (file.size() <= 0 || file.size() > MaxBytes || !file.open(QIODevice::ReadOnly)) refuseFile();
    // Read at most one byte beyond the limit: a file growing meanwhile is refused too.
    QByteArray bytes = file.read(MaxBytes + 1);
    if (bytes.isEmpty() || bytes.size() > MaxBytes || !decodes(bytes)) refuseFile();
    // Compression runs only on bytes that already passed every check.
    if (compress && bytes.size() > CompressAbove) CompressPictureJpeg(bytes);
    return bytes;
}

void checkPicture(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > MaxBytes || !decodes(bytes)) refuseFile();
}

void dropEmpty(const Database &db, qint64 owner, int kind)
{
    // Only rows whose PrcImge is NULL are deleted. Stored pictures are kept.
    Sql::exec(db, QStringLiteral("DELETE FROM ImgDataInfo WHERE FixNum = ? AND PrcImge IS NULL AND Flag = ?"), {owner, kind});
}

QVector<qint64> list(const Database &db, qint64 owner, int kind)
{
    QVector<qint64> ids;
    // Ids are returned in ascending ImgRecNum order, and rows without bytes are left out.
    for (const QSqlRecord &r : Sql::rows(db, QStringLiteral("SELECT ImgRecNum FROM ImgDataInfo WHERE FixNum = ? AND Flag = ? "
                                                            "AND PrcImge IS NOT NULL ORDER BY ImgRecNum"),
                                         {owner, kind}))
        ids << r.value(0).toLongLong();
    return ids;
}

QByteArray load(const Database &db, qint64 id)
{
    return Sql::scalar(db, QStringLiteral("SELECT PrcImge FROM ImgDataInfo WHERE ImgRecNum = ?"), {id}).toByteArray();
}

qint64 add(const Database &db, qint64 owner, int kind, const QByteArray &bytes)
{
    checkPicture(bytes);
    return Sql::insertId(db, QStringLiteral("INSERT INTO ImgDataInfo (FixNum, Flag, PrcImge) VALUES (?, ?, ?)"), {owner, kind, bytes},
                         QStringLiteral("ImgRecNum"));
}

bool replace(const Database &db, qint64 id, qint64 owner, int kind, const QByteArray &bytes)
{
    checkPicture(bytes);
    // True when at least one row matched all three keys.
    return Sql::execCount(db, QStringLiteral("UPDATE ImgDataInfo SET PrcImge = ? WHERE ImgRecNum = ? AND FixNum = ? AND Flag = ?"),
                          {bytes, id, owner, kind}) > 0;
}

bool remove(const Database &db, qint64 id, qint64 owner, int kind)
{
    return Sql::execCount(db, QStringLiteral("DELETE FROM ImgDataInfo WHERE ImgRecNum = ? AND FixNum = ? AND Flag = ?"),
                          {id, owner, kind}) > 0;
}

} // namespace PictureStore
