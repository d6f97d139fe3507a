#include "core/language/listing.h"

#include "core/language/statement_parser.h"

using namespace stmtlang;

namespace {

// Text of a listing field: a ";" would end the field early, control characters have no
// place in a listing line, and the workstation takes the first key or error code it finds
// in the line, so a key typed in a statement gets a blank before its colon.
QString listingField(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c == QLatin1Char(';'))
            c = QLatin1Char(',');
        else if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    }
    for (const char *key : { "OBJECT", "ROW", "TEXT", "EXP", "ERROR" }) {
        const QString k = QString::fromLatin1(key);
        out.replace(k + QLatin1Char(':'), k + QStringLiteral(" :"));
    }
    return out;
}

QString codeForm(int code)
{
    switch (code) {
    case kMissingQuote:
        return QStringLiteral("SYNTAX ERROR 100;");
    case kEndIfMissing:
    case kEndIfWithoutIf:
    case kThenMissing:
    case kBlockEndWithoutIf:
    case kElseWithoutIf:
    case kRangeThenMissing:
    case kThenExpected:
    case kSecondElse:
    case kRangeEndWithoutIf:
    case kTooLarge:
    case kWrongType:
        return QStringLiteral("ERROR:%1;").arg(code);
    default:
        return QStringLiteral("ERROR %1;").arg(code);
    }
}

void replaceFirst(QString &text, QLatin1String what, const QString &with)
{
    const qsizetype at = text.indexOf(what);
    if (at >= 0)
        text.replace(at, what.size(), with);
}

} // namespace

// --- writing ---

QString ListingLine(const CompileMessage &m)
{
    QString line;
    if (m.located)
        line = m.code == kMissingQuote ? codeForm(m.code)
                                       : QStringLiteral("SYNTAX ERROR;") + codeForm(m.code);
    else
        line = codeForm(m.code);
    if (!m.object.isEmpty())
        line += QStringLiteral("OBJECT:") + listingField(m.object.toUpper()) + QLatin1Char(';');
    if (m.row >= 0)
        line += QStringLiteral("ROW:%1;").arg(m.row);
    line += QStringLiteral("TEXT:") + listingField(m.text) + QLatin1Char(';');
    if (!m.exp.isEmpty())
        line += QStringLiteral("EXP:") + listingField(m.exp) + QLatin1Char(';');
    return line;
}

// --- reading ---

QString ListingField(const QString &line, const QString &key)
{
    const qsizetype at = line.indexOf(key);
    if (at < 0)
        return QString();
    const qsizetype from = at + key.size();
    const qsizetype end = line.indexOf(QLatin1Char(';'), from);
    return end < 0 ? line.mid(from) : line.mid(from, end - from);
}

ListingLineForm ReadListingLine(const QString &line)
{
    ListingLineForm f;
    f.asRead = line;
    f.display = line;
    replaceFirst(f.display, QLatin1String("OBJECT:"), QStringLiteral("Objekt:"));
    replaceFirst(f.display, QLatin1String("ROW:"), QStringLiteral("Zeile :"));
    replaceFirst(f.display, QLatin1String("TEXT:"), QStringLiteral("Text:"));
    replaceFirst(f.display, QLatin1String("EXP:"), QStringLiteral("Text:"));

    // Block errors, tested on the display form; 261, 262 and 265 drop the expression.
    struct BlockRow
    {
        const char *codes[3];
        const char16_t *text;
        bool cut;
    };
    static const BlockRow blockRows[] = {
        { { "ERROR:250" }, u"endewenn fehlt", false },
        { { "ERROR:261" }, u"endewenn ohne zugehöriges wenn", true },
        { { "ERROR:262", "ERROR:265" }, u"sonst ohne zugehöriges wenn", true },
        { { "ERROR:251", "ERROR:266" }, u"endewenn ohne zugehöriges wenn", false },
        { { "ERROR:252", "ERROR:263", "ERROR:264" }, u"dann fehlt in Wenn-Bedingung", false },
    };
    for (const BlockRow &row : blockRows) {
        for (const char *code : row.codes) {
            if (code && f.display.contains(QLatin1String(code))) {
                f.description = QString::fromUtf16(row.text);
                replaceFirst(f.display, QLatin1String("ERROR:"), QStringLiteral("Fehler "));
                if (row.cut) {
                    const qsizetype exp = f.asRead.indexOf(QLatin1String("EXP:"));
                    if (exp >= 0)
                        f.asRead.truncate(exp);
                }
                f.display += QStringLiteral(" - ") + f.description;
                return f;
            }
        }
    }
    if (f.display.contains(QLatin1String("ERROR:999"))) {
        f.description = QStringLiteral("Zuwenig Speicher");
        replaceFirst(f.display, QLatin1String("ERROR:"), QStringLiteral("Fehler - "));
        f.display += QStringLiteral(" - ") + f.description;
        return f;
    }

    static const struct
    {
        const char *code;
        const char16_t *text;
    } rows[] = {
        { "SYNTAX ERROR 100;", u"Fehlendes Hochkomma" },
        { "ERROR 201;", u"Objektname nicht gefunden" },
        { "ERROR:209;", u"Falscher Objekttyp" },
        { "ERROR 240;", u"Unerwarteter Ausdruck" },
        { "ERROR 225;", u"offene Klammer erwartet" },
        { "ERROR 227;", u"Schliessende Klammer erwartet" },
        { "ERROR 222;", u"Klammer zu fehlt" },
        { "ERROR 220;", u"Fehler in Ausdruck" },
        { "ERROR 221;", u"Fehlender Operator in Ausdruck" },
        { "ERROR 230;", u"Konstante ist hier unzulässig" },
        { "ERROR 216;", u"Komma erwartet" },
        { "ERROR 256;", u"fehlerhafter Vergleichsoperator" },
    };
    for (const auto &row : rows) {
        if (line.contains(QLatin1String(row.code))) {
            f.description = QString::fromUtf16(row.text);
            f.display += QStringLiteral(" - ") + f.description;
            break;
        }
    }
    return f;
}

qsizetype LocatedErrorLine(const QStringList &lines, const QString &objName)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString &line = lines.at(i);
        if (line.startsWith(QLatin1String("SYNTAX ERROR"))
            && ListingField(line, QStringLiteral("Objekt:")).compare(objName, Qt::CaseInsensitive)
                == 0)
            return i;
    }
    return lines.size() - 1;
}
