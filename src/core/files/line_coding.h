#pragma once
// The line coding shared by the project file, the global definitions file and the
// definition files: an uncoded header line that carries the key, every later line
// reversed and XOR-coded, and a running byte sum for the checksum line.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace linecoding {

/// The key of every file this system writes, and the offset by which the header carries it.
inline constexpr quint8 kKey = 0x2B;
inline constexpr int kKeyOffset = 32;
/// The marker word of line 2.
inline constexpr char kMarkerWord[] = "DomoviaNX";

/// A fresh header line "@VLM317 - " plus three characters (random, key, random).
QByteArray makeHeader(quint8 key = kKey);
/// True when line begins with "@VLM317 -".
bool isCodedHeader(QByteArrayView line);
/// The key a coded header carries (second-to-last character minus the offset).
quint8 keyOfHeader(QByteArrayView line);

/// Codes one line in place: reverse, XOR; sum gets the plain bytes.
void encodeLine(QByteArray &bytes, quint8 key, quint32 &sum);
/// Codes n plain bytes of src into dst (n bytes, no overlap) in one pass; sum gets the
/// plain bytes.
void encodeLineInto(const char *src, qsizetype n, char *dst, quint8 key, quint32 &sum);
/// Decodes one line in place; sum gets the decoded bytes.
void decodeLine(QByteArray &bytes, quint8 key, quint32 &sum);

/// Reads a coded or uncoded file of this system and returns its lines, decoded, the
/// header line as it stands. False with error set when the file cannot be read.
bool readDecodedLines(const QString &path, QStringList &lines, QString &error);

} // namespace linecoding
