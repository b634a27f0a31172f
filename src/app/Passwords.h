#pragma once
#include <QString>

// Operator passwords are kept only as Argon2id hashes (libsodium).
namespace Passwords {
QString hash(const QString &password);
bool verify(const QString &storedHash, const QString &password);
}
