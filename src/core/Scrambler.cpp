/*
 * Scrambles bytes reversibly with a 16-bit key and a round count, and converts between bytes and
 * upper-case hex. EncryptText goes from UTF-8 to scrambled bytes to hex, and DecryptText runs the
 * same steps backwards. A malformed hex pair calls the beep installed through setScramblerBeep, if
 * one is set.
 */
#include "core/Scrambler.h"

#include <cmath>

namespace {
void (*g_beep)() = nullptr;
} // namespace

void setScramblerBeep(void (*beep)()) { g_beep = beep; }

QByteArray scrambleBytes(QByteArray b, quint16 key, int rounds)
{
    const int n = b.size();
    const quint8 L = quint8(key & 0xFF), H = quint8(key >> 8);
    for (int r = 0; r < rounds; ++r) {
        // Forward pass with the low key byte: each byte is XORed with L, then has the next byte,
        // not yet changed in this pass, subtracted. Texts of 0 or 1 byte pass through unchanged.
        for (int i = 0; i <= n - 2; ++i) b[i] = char(quint8((L ^ quint8(b[i])) - quint8(b[i + 1])));
        // Backward pass with the high key byte: each byte is XORed with H, then has the byte
        // before it subtracted, as that byte stood after the first pass.
        for (int j = n - 1; j >= 1; --j) b[j] = char(quint8((H ^ quint8(b[j])) - quint8(b[j - 1])));
    }
    return b;
}

QByteArray unscrambleBytes(QByteArray b, quint16 key, int rounds)
{
    const int n = b.size();
    const quint8 L = quint8(key & 0xFF), H = quint8(key >> 8);
    for (int r = 0; r < rounds; ++r) {
        // This undoes the backward pass by going upward. b[0] was never changed by that pass, so
        // each b[j-1] is already restored when b[j] is computed.
        for (int j = 1; j <= n - 1; ++j) b[j] = char(quint8(H ^ quint8(quint8(b[j - 1]) + quint8(b[j]))));
        // This undoes the forward pass by going downward, using the b[i+1] restored in the
        // previous step.
        for (int i = n - 2; i >= 0; --i) b[i] = char(quint8(L ^ quint8(quint8(b[i + 1]) + quint8(b[i]))));
    }
    return b;
}

QString bytesToHex(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

QByteArray hexToBytes(const QString &hex)
{
    QByteArray out;
    // round(length / 2), rounding half to even, as the stored values expect.
    const int pairs = int(std::nearbyint(hex.size() / 2.0));
    for (int i = 0; i < pairs; ++i) {
        const QString pair = hex.mid(2 * i, 2);
        bool ok = false;
        const int v = pair.toInt(&ok, 16);
        // A pair that does not parse is dropped, so the output is shorter than the pair count.
        if (!ok || pair.isEmpty()) {
            if (g_beep) g_beep();
            continue;
        }
        out.append(char(v));
    }
    return out;
}

QString TextToHex(const QString &text) { return bytesToHex(text.toUtf8()); }
QString HexToText(const QString &hex) { return QString::fromUtf8(hexToBytes(hex)); }

QString EncryptText(const QString &plain, quint16 key, int rounds)
{
    if (plain.isEmpty()) return {};
    return bytesToHex(scrambleBytes(plain.toUtf8(), key, rounds));
}

QString DecryptText(const QString &hex, quint16 key, int rounds)
{
    if (hex.isEmpty()) return {};
    return QString::fromUtf8(unscrambleBytes(hexToBytes(hex), key, rounds));
}

QString CryptPassword(const QString &text, int mode)
{
    // A text of only whitespace counts as blank.
    if (text.trimmed().isEmpty()) return {};
    return mode == 0 ? EncryptText(text, ScrambleKey, ScrambleRounds) : DecryptText(text, ScrambleKey, ScrambleRounds);
}
