#pragma once
#include <QByteArray>
#include <QString>

// The reversible text scrambler used for secrets the system must hand back
// to a peer (tracking and SMS service passwords, installation code). It is
// not encryption; operator passwords never use it (see Passwords).
// Works on the UTF-8 bytes of the text, all arithmetic modulo 256.
QString EncryptText(const QString &plain, quint16 key, int rounds);
QString DecryptText(const QString &hex, quint16 key, int rounds);
QString TextToHex(const QString &text);
QString HexToText(const QString &hex);

QByteArray scrambleBytes(QByteArray bytes, quint16 key, int rounds);
QByteArray unscrambleBytes(QByteArray bytes, quint16 key, int rounds);
QString bytesToHex(const QByteArray &bytes);
QByteArray hexToBytes(const QString &hex);

// The key and round count of every scrambled value. Scrambled values are
// shared by all workstations through the database, so they are the same
// everywhere and never change.
constexpr quint16 ScrambleKey = 0x5A3C;
constexpr int ScrambleRounds = 3;

// A hex pair that does not parse is skipped with a beep; the screens install
// the beep (the scrambler itself stays free of widgets).
void setScramblerBeep(void (*beep)());

// mode 0 scrambles, any other mode unscrambles, with ScrambleKey and
// ScrambleRounds. A blank text gives an empty result.
QString CryptPassword(const QString &text, int mode);
