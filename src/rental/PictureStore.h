#pragma once
#include "db/Database.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// The pictures kept in ImgDataInfo for an owner: a rental order (kind 0) or
// a customer (kind 2). Every picture is written with its bytes in one bound
// statement, so no row without a picture is ever left behind by a save;
// rows reserved by older versions (PrcImge NULL) are removed when the
// owner's pictures are opened.
namespace PictureStore {

enum OwnerKind { RentalOrder = 0, Customer = 2 };

// No camera a shop uses makes a picture this large; anything above is refused.
constexpr qint64 MaxBytes = 20 * 1024 * 1024;
// With compression asked for, files larger than this are re-encoded as JPEG
// at quality 10.
constexpr qint64 CompressAbove = 204800;

// Reads a picture file for storing. Throws InputError "打开图片文件异常.."
// (field PrcImge) when the file cannot be read, is empty or larger than
// MaxBytes, or is no picture. With `compress` a file above CompressAbove
// comes back re-encoded.
QByteArray readFile(const QString &path, bool compress);

// Checks bytes about to be stored: a decodable picture within MaxBytes.
void checkPicture(const QByteArray &bytes);

// Removes the owner's rows that hold no picture.
void dropEmpty(const Database &db, qint64 owner, int kind);
// The owner's picture ids in the order they were added.
QVector<qint64> list(const Database &db, qint64 owner, int kind);
// The bytes of one picture (empty when it is gone or holds none).
QByteArray load(const Database &db, qint64 id);
// Stores a new picture; returns its id.
qint64 add(const Database &db, qint64 owner, int kind, const QByteArray &bytes);
// Replaces the bytes of the owner's picture; false when it is gone.
bool replace(const Database &db, qint64 id, qint64 owner, int kind, const QByteArray &bytes);
// Deletes the owner's picture; false when it was already gone.
bool remove(const Database &db, qint64 id, qint64 owner, int kind);

} // namespace PictureStore
