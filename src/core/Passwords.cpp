/*
 * Hashes operator passwords into libsodium's crypto_pwhash string format, checks a password
 * against such a string, and reads the default password from the ini file. Both hash and verify
 * first make sure libsodium is initialised, so either may be called first.
 */
#include "core/Passwords.h"
#include "core/AppPaths.h"
#include "core/IniFile.h"

#include <sodium.h>
#include <stdexcept>

namespace {
void initSodium()
{
    // The static is set once, on the first call. A failed initialisation is remembered, so every
    // later call throws again.
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

QString Passwords::hash(const QString &password)
{
    initSodium();
    const QByteArray pw = password.toUtf8();
    // crypto_pwhash_STRBYTES includes the terminating NUL that crypto_pwhash_str writes.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool Passwords::verify(const QString &storedHash, const QString &password)
{
    initSodium();
    const QByteArray h = storedHash.trimmed().toLatin1();
    // An empty string, or one at least STRBYTES long, cannot be a hash string, so it is refused
    // before libsodium reads it.
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES) return false;
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), quint64(pw.size())) == 0;
}

QString Passwords::defaultPassword()
{
    IniFile ini(AppPaths::iniPath());
    const QString pw = ini.value(QStringLiteral("Security"), QStringLiteral("DefaultPassword"), QStringLiteral("1"));
    // A key that is present but blank also yields "1".
    return pw.isEmpty() ? QStringLiteral("1") : pw;
}
