/*
 * Codes and decodes the lines of this system's files. encodeLine and encodeLineInto reverse a line
 * and XOR its bytes with the key, adding the plain bytes to a sum the caller carries from line to
 * line. decodeLine undoes both steps and adds the same plain bytes. readDecodedLines takes the key
 * from line one and decodes each later line before ansi::decode turns it into text.
 */
#include "core/files/line_coding.h"

#include "core/files/ansi_codec.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>

namespace linecoding {

QByteArray makeHeader(quint8 key)
{
    QByteArray h("@VLM317 - ");
    auto *rng = QRandomGenerator::global();
    h.append(char(rng->bounded(32, 112)));
    // The key sits second to last, where keyOfHeader finds it; kKey 0x2B is stored as 0x4B.
    h.append(char(key + kKeyOffset));
    h.append(char(rng->bounded(32, 112)));
    return h;
}

bool isCodedHeader(QByteArrayView line)
{
    return line.startsWith("@VLM317 -");
}

quint8 keyOfHeader(QByteArrayView line)
{
    if (line.size() < 2)
        return 0;
    return quint8(static_cast<unsigned char>(line[line.size() - 2]) - kKeyOffset);
}

void encodeLine(QByteArray &bytes, quint8 key, quint32 &sum)
{
    std::reverse(bytes.begin(), bytes.end());
    for (char &ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        sum += b;
        const unsigned char x = b ^ key;
        // A byte is flipped only when it and its XOR are both 32 or more. That test gives the same
        // answer for the plain byte and the coded one, so decoding undoes exactly what encoding
        // flipped, and control bytes are never produced or changed. With key 0x2B, 'A' 0x41
        // becomes 0x6A, while '+' 0x2B stays as it is.
        if (b >= 32 && x >= 32)
            ch = char(x);
    }
}

void encodeLineInto(const char *src, qsizetype n, char *dst, quint8 key, quint32 &sum)
{
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(src[n - 1 - i]);
        sum += b;
        const unsigned char x = b ^ key;
        dst[i] = char((b >= 32 && x >= 32) ? x : b);
    }
}

void decodeLine(QByteArray &bytes, quint8 key, quint32 &sum)
{
    for (char &ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        const unsigned char x = b ^ key;
        if (b >= 32 && x >= 32)
            ch = char(x);
        sum += static_cast<unsigned char>(ch);
    }
    std::reverse(bytes.begin(), bytes.end());
}

bool readDecodedLines(const QString &path, QStringList &lines, QString &error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return false;
    }
    lines.clear();
    bool coded = false;
    quint8 key = 0;
    quint32 sum = 0;
    qsizetype lineNo = 0;
    while (!f.atEnd()) {
        QByteArray line = f.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        ++lineNo;
        // Only line one can be a header; when it is not coded, every line is kept as read.
        if (lineNo == 1) {
            coded = isCodedHeader(line);
            if (coded)
                key = keyOfHeader(line);
        } else if (coded) {
            decodeLine(line, key, sum);
        }
        lines.append(ansi::decode(line));
    }
    if (f.error() != QFileDevice::NoError) {
        error = f.errorString();
        return false;
    }
    return true;
}

} // namespace linecoding
