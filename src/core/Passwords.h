#pragma once
#include <QString>

// Operator passwords are kept only as Argon2id hashes (libsodium).
namespace Passwords {
QString hash(const QString &password);
bool verify(const QString &storedHash, const QString &password);
// The password every new operator receives and the administrator starts
// with: SYS.INI [Security] DefaultPassword, "1" when absent or blank.
QString defaultPassword();
}
