/*
 * Encodes and decodes XML-RPC messages and carries one XML-RPC call over HTTP/1.1. The Parser
 * class walks a QXmlStreamReader through a methodCall or methodResponse and turns each <value>
 * into a QVariant, while writeValue maps QVariant types back to XML-RPC elements, so the two sides
 * read back what they write. HttpMessageReader collects a socket's bytes in a Head state and then
 * a Body state, choosing from the headers whether the body ends by length, by chunks, by
 * connection close or not at all. call() writes the request, drives a QTcpSocket in a local event
 * loop that feeds the reader, and then runs parseResponse on the finished body to fill a
 * CallResult. Both the parser and the writer share the nesting limit kMaxDepth.
 */
#include "core/hardware/xmlrpc.h"

#include <QDateTime>
#include <QEventLoop>
#include <QHostAddress>
#include <QLocale>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cctype>
#include <cmath>
#include <limits>

namespace xmlrpc {

namespace {

// A part of v; pos and n are clamped to what v holds (n < 0: up to the end).
QByteArrayView slice(QByteArrayView v, qsizetype pos, qsizetype n = -1)
{
    // pos is clamped into [0, size] and n to what is left after it; for a 10-byte view, pos 12
    // becomes 10 and the result is empty, and n = -1 takes everything from pos on.
    pos = qBound<qsizetype>(0, pos, v.size());
    const qsizetype avail = v.size() - pos;
    return v.sliced(pos, n < 0 || n > avail ? avail : n);
}

// Only the four XML whitespace characters count, and empty text is blank too; value() uses this to
// allow indentation around a typed child of <value>.
bool isXmlBlank(QStringView text)
{
    for (QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            return false;
    }
    return true;
}

// Method names as XML-RPC allows them; anything else is refused before a dispatch sees it.
bool isMethodName(const QString &name)
{
    // Names must have between 1 and 128 characters.
    if (name.isEmpty() || name.size() > 128)
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // Only ASCII letters, digits and the characters _ . : / pass, so "system.listMethods" is
        // accepted and a name with a space or a non-ASCII letter is refused.
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
            || (u >= u'0' && u <= u'9') || u == u'_' || u == u'.' || u == u':' || u == u'/';
        if (!ok)
            return false;
    }
    return true;
}

// Accepts an optional sign followed by 1 to 20 decimal digits, with surrounding whitespace
// trimmed, and then checks the value against [min, max]; " -5 " yields -5, while "+" alone, "1.0"
// or "0x10" fail.
bool parseInteger(QStringView text, qint64 min, qint64 max, qint64 &out)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    // The 20-digit cap keeps the text short; a 20-digit number beyond qint64 still fails below
    // because toLongLong reports it through ok.
    if (i == t.size() || t.size() - i > 20)
        return false;
    for (qsizetype j = i; j < t.size(); ++j) {
        if (t[j] < u'0' || t[j] > u'9')
            return false;
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, 10);
    // With the qint32 bounds used for <int>, "2147483648" parses but is refused here.
    if (!ok || v < min || v > max)
        return false;
    out = v;
    return true;
}

// The mantissa needs at least one digit on either side of an optional point, so ".5" and "5." pass
// while "." and "" fail.
bool parseDouble(QStringView text, double &out)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty() || t.size() > 64)
        return false;
    // Plain decimal notation only: no "inf", "nan" or hexadecimal floats.
    qsizetype i = 0;
    if (t[i] == u'+' || t[i] == u'-')
        ++i;
    int digits = 0;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
        ++i;
        ++digits;
    }
    if (i < t.size() && t[i] == u'.') {
        ++i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    // An exponent must have at least one digit: "1e+3" passes and "1e" fails.
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        int expDigits = 0;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    // Any character left over, such as the x in "1.0x", refuses the text.
    if (i != t.size())
        return false;
    bool ok = false;
    // The C locale fixes the decimal point to '.', whatever the system locale is; a value too
    // large for a double is refused either through ok or through the finiteness check.
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// Single-use parser over one message: call request() or response() once, then read error() on
// failure. It counts every <value> it meets in the whole message and keeps only the first error
// text.
class Parser
{
public:
    // QByteArray::fromRawData does not copy, so the bytes behind xml must stay alive for as long
    // as the Parser exists.
    explicit Parser(QByteArrayView xml)
        : m_reader(QByteArray::fromRawData(xml.data(), xml.size()))
    {
    }

    // Expects <methodCall><methodName>, then either a <params> element or the end of methodCall,
    // then the end of the document.
    bool request(Request &out)
    {
        if (!startOf(u"methodCall") || !startOf(u"methodName"))
            return false;
        // ErrorOnUnexpectedElement makes any child element inside <methodName> an error instead of
        // text.
        out.method = m_reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_reader.hasError())
            return fail(m_reader.errorString());
        if (!isMethodName(out.method))
            return fail(QStringLiteral("invalid method name"));
        // After </methodName> the next boundary is either <params> or </methodCall>, since a call
        // without parameters may leave params out.
        const auto t = next();
        if (t == QXmlStreamReader::StartElement && m_reader.name() == u"params") {
            for (;;) {
                const auto p = next();
                // Each <param> is closed inside the loop, so the first end tag seen here is
                // </params>.
                if (p == QXmlStreamReader::EndElement)
                    break; // </params>
                if (p != QXmlStreamReader::StartElement || m_reader.name() != u"param")
                    return fail(QStringLiteral("expected <param>"));
                QVariant v;
                // A <param> holds exactly one <value>; endOf consumes </param>, so a second value
                // in the same param fails at that step.
                if (!startOf(u"value") || !value(v, 1) || !endOf())
                    return false;
                out.params.append(v);
            }
            // This consumes </methodCall>.
            if (!endOf())
                return false;
        } else if (t != QXmlStreamReader::EndElement) {
            return fail(QStringLiteral("expected <params>"));
        }
        // Anything but the end of the document after the root element, such as a second root,
        // fails.
        return documentEnd();
    }

    // A response holds either <params> with exactly one <param>, or a <fault> whose value is a
    // struct.
    bool response(Response &out)
    {
        if (!startOf(u"methodResponse"))
            return false;
        const auto t = next();
        if (t != QXmlStreamReader::StartElement)
            return fail(QStringLiteral("expected <params> or <fault>"));
        if (m_reader.name() == u"params") {
            // The sequence reads <param><value>...</value></param></params>; the closing
            // </methodResponse> is checked at the end.
            if (!startOf(u"param") || !startOf(u"value") || !value(out.value, 1) || !endOf()
                || !endOf())
                return false;
        } else if (m_reader.name() == u"fault") {
            QVariant f;
            if (!startOf(u"value") || !value(f, 1) || !endOf())
                return false;
            const QVariantMap m = f.toMap();
            const QVariant code = m.value(QStringLiteral("faultCode"));
            const QVariant text = m.value(QStringLiteral("faultString"));
            // The fault struct must carry an <int> faultCode and a string faultString; a code sent
            // as an untyped value arrives as a QString and is refused, as is an <i8> code.
            if (f.typeId() != QMetaType::QVariantMap || code.typeId() != QMetaType::Int
                || text.typeId() != QMetaType::QString)
                return fail(QStringLiteral("malformed fault"));
            out.isFault = true;
            out.faultCode = code.toInt();
            out.faultString = text.toString();
        } else {
            return fail(QStringLiteral("expected <params> or <fault>"));
        }
        // Consumes </methodResponse> and then requires the end of the document.
        return endOf() && documentEnd();
    }

    const QString &error() const { return m_error; }

private:
    // Only the first failure is recorded, so calls to fail() made while the parse unwinds do not
    // replace the cause. It always returns false so callers can write return fail(...).
    bool fail(const QString &text)
    {
        if (m_error.isEmpty()) {
            // The reader's own error is appended in parentheses only when it exists and is not
            // already the text.
            m_error = m_reader.hasError() && text != m_reader.errorString()
                ? text + QStringLiteral(" (") + m_reader.errorString() + u')'
                : text;
            m_error += QStringLiteral(" at line %1").arg(m_reader.lineNumber());
        }
        return false;
    }

    // The next element boundary; comments, processing instructions and blank text between
    // elements are skipped. Anything else ends the parse.
    QXmlStreamReader::TokenType next()
    {
        // StartDocument is skipped, so the first call reaches the root element.
        for (;;) {
            const auto t = m_reader.readNext();
            switch (t) {
            case QXmlStreamReader::StartDocument:
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                continue;
            case QXmlStreamReader::Characters:
                // Whitespace between elements is skipped; any other text at an element boundary
                // fails.
                if (m_reader.isWhitespace())
                    continue;
                fail(QStringLiteral("unexpected text"));
                return QXmlStreamReader::Invalid;
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
            case QXmlStreamReader::EndDocument:
                return t;
            case QXmlStreamReader::DTD:
                // A document with a DOCTYPE fails here, so no declarations from the document take
                // part in parsing.
                fail(QStringLiteral("document type declarations are refused"));
                return QXmlStreamReader::Invalid;
            case QXmlStreamReader::Invalid:
                // Invalid carries the reader's own error, for example for malformed XML or an end
                // tag that does not match its start tag.
                fail(m_reader.errorString());
                return QXmlStreamReader::Invalid;
            default:
                // Other token kinds, such as unresolved entity references, end the parse.
                fail(QStringLiteral("unexpected content"));
                return QXmlStreamReader::Invalid;
            }
        }
    }

    bool startOf(QStringView name)
    {
        // The element name is compared exactly, so case matters: <Value> is not <value>.
        if (next() != QXmlStreamReader::StartElement || m_reader.name() != name)
            return fail(QStringLiteral("expected <%1>").arg(name));
        return true;
    }

    // The reader checks that end tags match their start tags.
    bool endOf()
    {
        // Only the token type is checked here, because the reader itself ensures the end tag
        // matches the open element.
        if (next() != QXmlStreamReader::EndElement)
            return fail(QStringLiteral("expected an end tag"));
        return true;
    }

    bool documentEnd()
    {
        if (next() != QXmlStreamReader::EndDocument)
            return fail(QStringLiteral("content after the message"));
        return true;
    }

    // Returns the element's text even on error; callers look at m_error afterwards to decide.
    QString scalarText()
    {
        QString text = m_reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_reader.hasError())
            fail(m_reader.errorString());
        return text;
    }

    // At <value>: reads up to and including </value>.
    bool value(QVariant &out, int depth)
    {
        if (depth > kMaxDepth)
            return fail(QStringLiteral("values nested too deeply"));
        if (++m_values > kMaxValues)
            return fail(QStringLiteral("too many values"));
        QString text;
        for (;;) {
            const auto t = m_reader.readNext();
            switch (t) {
            case QXmlStreamReader::Characters:
                // Text may come in several Characters tokens, for example when a comment splits
                // it, so the pieces are joined.
                text += m_reader.text();
                continue;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                continue;
            case QXmlStreamReader::EndElement:
                out = text; // untyped value: a string
                return true;
            case QXmlStreamReader::StartElement:
                // Whitespace around a typed child is allowed, but <value>x<int>1</int></value>
                // fails.
                if (!isXmlBlank(text))
                    return fail(QStringLiteral("text beside a typed value"));
                // typed() reads through the typed element's end tag, and endOf then consumes
                // </value>, skipping any whitespace before it.
                return typed(out, depth) && endOf();
            case QXmlStreamReader::Invalid:
                return fail(m_reader.errorString());
            default:
                return fail(QStringLiteral("unexpected content in <value>"));
            }
        }
    }

    bool typed(QVariant &out, int depth)
    {
        const QString type = m_reader.name().toString();
        if (type == u"string") {
            const QString s = scalarText();
            out = s;
            // Success for a string depends only on whether scalarText recorded an error.
            return m_error.isEmpty();
        }
        if (type == u"int" || type == u"i4") {
            const QString s = scalarText();
            qint64 v = 0;
            if (!m_error.isEmpty())
                return false;
            if (!parseInteger(
                    s, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), v))
                return fail(QStringLiteral("invalid int"));
            // The range check above keeps the value within qint32, so the narrowing keeps it
            // unchanged.
            out = int(v);
            return true;
        }
        if (type == u"i8") {
            const QString s = scalarText();
            qint64 v = 0;
            if (!m_error.isEmpty())
                return false;
            if (!parseInteger(
                    s, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), v))
                return fail(QStringLiteral("invalid i8"));
            out = qlonglong(v);
            return true;
        }
        if (type == u"boolean") {
            // Surrounding whitespace is trimmed, so " 1 " is true, while "true" or "2" are
            // refused.
            const QString s = scalarText().trimmed();
            if (!m_error.isEmpty())
                return false;
            if (s != u"0" && s != u"1")
                return fail(QStringLiteral("invalid boolean"));
            out = s == u"1";
            return true;
        }
        if (type == u"double") {
            const QString s = scalarText();
            double v = 0;
            if (!m_error.isEmpty())
                return false;
            if (!parseDouble(s, v))
                return fail(QStringLiteral("invalid double"));
            out = v;
            return true;
        }
        if (type == u"dateTime.iso8601") {
            const QString s = scalarText().trimmed();
            if (!m_error.isEmpty())
                return false;
            // Both the compact form and the form with dashes are accepted, each without a fraction
            // or a zone.
            QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyyMMdd'T'HH:mm:ss"));
            if (!dt.isValid())
                dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
            if (!dt.isValid())
                return fail(QStringLiteral("invalid dateTime.iso8601"));
            dt.setTimeSpec(Qt::UTC); // no zone on the wire; UTC has no gaps to fall into
            out = dt;
            return true;
        }
        if (type == u"base64") {
            QString s = scalarText();
            if (!m_error.isEmpty())
                return false;
            // Whitespace inside the text, such as line wrapping, is removed first, because
            // AbortOnBase64DecodingErrors would refuse it.
            s.remove(QRegularExpression(QStringLiteral("[ \\t\\r\\n]")));
            const auto decoded = QByteArray::fromBase64Encoding(
                s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            // The decoding result converts to false when a character outside the base64 alphabet
            // was found.
            if (!decoded)
                return fail(QStringLiteral("invalid base64"));
            out = *decoded;
            return true;
        }
        if (type == u"nil") {
            const QString s = scalarText();
            if (!m_error.isEmpty())
                return false;
            // Only an empty <nil/> is accepted and becomes an invalid QVariant, which writeValue
            // writes back as <nil/>.
            if (!s.isEmpty())
                return fail(QStringLiteral("invalid nil"));
            out = QVariant();
            return true;
        }
        if (type == u"array") {
            // An array requires its <data> element; the first end tag the loop meets is </data>,
            // because each <value> is consumed whole by value().
            if (!startOf(u"data"))
                return false;
            QVariantList list;
            for (;;) {
                const auto t = next();
                if (t == QXmlStreamReader::EndElement)
                    break; // </data>
                if (t != QXmlStreamReader::StartElement || m_reader.name() != u"value")
                    return fail(QStringLiteral("expected <value> in <data>"));
                QVariant v;
                if (!value(v, depth + 1))
                    return false;
                list.append(v);
            }
            out = list;
            // The loop already consumed </data>, so this reads </array>.
            return endOf(); // </array>
        }
        // Each <member> needs one <name> and one <value>, in either order; a second name or a
        // second value in the same member fails.
        if (type == u"struct") {
            QVariantMap map;
            for (;;) {
                const auto t = next();
                if (t == QXmlStreamReader::EndElement)
                    break; // </struct>
                if (t != QXmlStreamReader::StartElement || m_reader.name() != u"member")
                    return fail(QStringLiteral("expected <member>"));
                QString name;
                QVariant v;
                bool haveName = false, haveValue = false;
                for (;;) {
                    const auto m = next();
                    if (m == QXmlStreamReader::EndElement)
                        break; // </member>
                    if (m != QXmlStreamReader::StartElement)
                        return fail(QStringLiteral("expected <name> or <value>"));
                    if (m_reader.name() == u"name" && !haveName) {
                        name = scalarText();
                        if (!m_error.isEmpty())
                            return false;
                        haveName = true;
                    } else if (m_reader.name() == u"value" && !haveValue) {
                        if (!value(v, depth + 1))
                            return false;
                        haveValue = true;
                    } else {
                        return fail(
                            QStringLiteral("unexpected <%1> in <member>").arg(m_reader.name()));
                    }
                }
                if (!haveName || !haveValue)
                    return fail(QStringLiteral("incomplete <member>"));
                // If a name repeats across members, insert replaces the earlier value, so the last
                // member with that name wins.
                map.insert(name, v);
            }
            out = map;
            // No endOf here: the end tag that broke the loop was </struct> itself.
            return true;
        }
        // The type name in the message is cut to 32 characters, which keeps the error text short
        // for long names.
        return fail(QStringLiteral("unknown value type <%1>").arg(type.left(32)));
    }

    QXmlStreamReader m_reader;
    // Counts every <value> in the message, nested ones included; it is checked against kMaxValues.
    qsizetype m_values = 0;
    // Stays empty until the first failure; typed() also uses it to test whether scalarText failed.
    QString m_error;
};

// Characters XML 1.0 cannot carry become U+FFFD, so whatever we write can be read back.
QString xmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        // A high surrogate is kept only together with the low surrogate that follows, and the
        // index skips over both characters.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.isSurrogate() || (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            || u == 0xFFFE || u == 0xFFFF) {
            out += QChar(QChar::ReplacementCharacter);
        } else {
            out += c;
        }
    }
    return out;
}

void writeText(QXmlStreamWriter &w, const QString &text)
{
    // A raw CR would come back as LF after line-end normalisation; a reference keeps it.
    const QString safe = xmlSafe(text);
    // The text is written in pieces split at each CR; "a\r\nb" becomes "a", the reference &#13;,
    // and "\nb".
    qsizetype start = 0;
    for (qsizetype i = 0; i < safe.size(); ++i) {
        if (safe[i] == u'\r') {
            w.writeCharacters(safe.mid(start, i - start));
            w.writeEntityReference(QStringLiteral("#13"));
            start = i + 1;
        }
    }
    w.writeCharacters(safe.mid(start));
}

// Writes one <value> for v, choosing the element by the variant's type. depth starts at 1, as in
// the parser; at kMaxDepth, lists and maps are written without members, so the output never nests
// deeper than value() accepts.
void writeValue(QXmlStreamWriter &w, const QVariant &v, int depth)
{
    w.writeStartElement(QStringLiteral("value"));
    const auto scalar = [&w](const char *type, const QString &text) {
        w.writeStartElement(QLatin1String(type));
        writeText(w, text);
        w.writeEndElement();
    };
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        // An invalid QVariant becomes <nil/>, which typed() reads back as an invalid QVariant.
        w.writeEmptyElement(QStringLiteral("nil"));
        break;
    case QMetaType::Bool:
        scalar("boolean", v.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        scalar("int", QString::number(v.toInt()));
        break;
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        // Values that fit in qint32 are written as <int> and larger ones as <i8>; 5u gives
        // <int>5</int> and 3000000000 gives <i8>.
        const qlonglong n = v.toLongLong();
        if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max())
            scalar("int", QString::number(n));
        else
            scalar("i8", QString::number(n));
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // 17 significant digits read back to the same double.
        scalar("double", std::isfinite(d) ? QString::number(d, 'g', 17) : QStringLiteral("0"));
        break;
    }
    case QMetaType::QByteArray:
        scalar("base64", QString::fromLatin1(v.toByteArray().toBase64()));
        break;
    case QMetaType::QDateTime:
        // Written in the compact form without a zone, taken from the datetime as it is stored.
        scalar("dateTime.iso8601", v.toDateTime().toString(QStringLiteral("yyyyMMdd'T'HH:mm:ss")));
        break;
    case QMetaType::QVariantList:
    // A QStringList goes out as an array of strings through toList().
    case QMetaType::QStringList:
        w.writeStartElement(QStringLiteral("array"));
        w.writeStartElement(QStringLiteral("data"));
        if (depth < kMaxDepth) {
            for (const QVariant &item : v.toList())
                writeValue(w, item, depth + 1);
        }
        w.writeEndElement();
        w.writeEndElement();
        break;
    case QMetaType::QVariantMap:
    // A QVariantHash is converted to a QVariantMap first, so its members are written in the map's
    // sorted key order.
    case QMetaType::QVariantHash: {
        w.writeStartElement(QStringLiteral("struct"));
        if (depth < kMaxDepth) {
            const QVariantMap map = v.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                w.writeStartElement(QStringLiteral("member"));
                w.writeStartElement(QStringLiteral("name"));
                writeText(w, it.key());
                w.writeEndElement();
                writeValue(w, it.value(), depth + 1);
                w.writeEndElement();
            }
        }
        w.writeEndElement();
        break;
    }
    default:
        // Any other type is written as a string through toString(), which is empty for types
        // QVariant cannot convert to text.
        scalar("string", v.toString());
        break;
    }
    w.writeEndElement();
}

} // namespace

// out is reset both before and after a failed parse, so the caller never sees a partly filled
// request; error is written only on failure.
bool parseRequest(QByteArrayView xml, Request &out, QString &error)
{
    out = Request();
    Parser p(xml);
    if (p.request(out))
        return true;
    error = p.error();
    out = Request();
    return false;
}

// As with parseRequest, out is either complete or empty, and error is set only on failure.
bool parseResponse(QByteArrayView xml, Response &out, QString &error)
{
    out = Response();
    Parser p(xml);
    if (p.response(out))
        return true;
    error = p.error();
    out = Response();
    return false;
}

// The method name only passes through xmlSafe here; an empty params list still writes an empty
// <params> element, which request() accepts.
QByteArray writeRequest(const QString &method, const QVariantList &params)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("methodCall"));
    w.writeTextElement(QStringLiteral("methodName"), xmlSafe(method));
    w.writeStartElement(QStringLiteral("params"));
    for (const QVariant &p : params) {
        w.writeStartElement(QStringLiteral("param"));
        // Parameters start at depth 1, the same depth the parser gives them.
        writeValue(w, p, 1);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QByteArray writeResponse(const QVariant &value)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("methodResponse"));
    w.writeStartElement(QStringLiteral("params"));
    w.writeStartElement(QStringLiteral("param"));
    writeValue(w, value, 1);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// The fault is written as a struct with an int faultCode and a string faultString, the exact shape
// response() demands.
QByteArray writeFault(int code, const QString &text)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("methodResponse"));
    w.writeStartElement(QStringLiteral("fault"));
    QVariantMap fault;
    fault.insert(QStringLiteral("faultCode"), code);
    fault.insert(QStringLiteral("faultString"), text);
    writeValue(w, fault, 1);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// ---------------------------------------------------------------------------------------------

HttpMessageReader::HttpMessageReader(Kind kind, qint64 maxBodyBytes)
    : m_kind(kind)
    , m_maxBody(maxBodyBytes)
{
}

// Clears the body and records the status and text; it returns the Failed state so callers can
// return it directly.
HttpMessageReader::State HttpMessageReader::fail(int status, const QString &text)
{
    m_state = State::Failed;
    m_errorStatus = status;
    m_errorText = text;
    m_body.clear();
    return m_state;
}

// The first header whose name matches case-insensitively wins; a missing header and an empty value
// both give an empty array.
QByteArray HttpMessageReader::header(QByteArrayView name) const
{
    for (const auto &h : m_headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

// Bytes are taken in two stages: in Head state they gather in m_head until the blank line is
// found, and the remainder of that same piece goes on to the body; in Body state each piece goes
// straight to feedBody. Once the state is Complete or Failed, further bytes are ignored.
HttpMessageReader::State HttpMessageReader::feed(QByteArrayView bytes)
{
    if (m_state == State::Head) {
        const qsizetype before = m_head.size();
        // At most kMaxHeadBytes + 4 bytes are kept, which is enough to still find a separator
        // right at the limit without holding an endless head.
        m_head.append(slice(bytes, 0, qMax<qsizetype>(0, kMaxHeadBytes + 4 - before)));
        qsizetype end = m_head.indexOf("\r\n\r\n");
        qsizetype sepLen = 4;
        const qsizetype lf = m_head.indexOf("\n\n");
        // The earlier of the two separators wins, so heads ending with CRLF CRLF or with bare LF
        // LF are both recognised.
        if (lf >= 0 && (end < 0 || lf < end)) {
            end = lf;
            sepLen = 2;
        }
        // Without a separator the reader waits for more bytes, unless the head is already over the
        // limit.
        if (end < 0) {
            if (m_head.size() > kMaxHeadBytes)
                return fail(431, QStringLiteral("HTTP header too large"));
            return m_state;
        }
        if (end > kMaxHeadBytes)
            return fail(431, QStringLiteral("HTTP header too large"));
        // parseHead has already switched to Failed through fail() when it returns false.
        if (!parseHead(QByteArrayView(m_head).first(end)))
            return m_state;
        // Converts the separator's end from m_head back into this piece: with 10 bytes held from
        // before and the separator at 25 with length 4, the body starts at byte 19 of bytes.
        const qsizetype consumed = end + sepLen - before;
        const QByteArrayView rest = slice(bytes, consumed);
        m_head.clear();
        // With no body expected, any bytes after the head are dropped.
        if (m_bodyMode == BodyMode::None) {
            m_state = State::Complete;
            return m_state;
        }
        m_state = State::Body;
        // Content-Length: 0 completes the message at once, without waiting for more bytes.
        if (m_bodyMode == BodyMode::Length && m_remaining == 0) {
            m_state = State::Complete;
            return m_state;
        }
        feedBody(rest);
        return m_state;
    }
    if (m_state == State::Body)
        feedBody(bytes);
    return m_state;
}

// Called when the connection closes: it is the only way an until-close body completes, while a
// message still in its head or in a length or chunked body fails with 400; a Complete or Failed
// state is left unchanged.
HttpMessageReader::State HttpMessageReader::finish()
{
    if (m_state == State::Body && m_bodyMode == BodyMode::UntilClose)
        m_state = State::Complete;
    else if (m_state == State::Head || m_state == State::Body)
        fail(400, QStringLiteral("connection closed before the message was complete"));
    return m_state;
}

bool HttpMessageReader::parseHead(QByteArrayView head)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    // The <= bound takes the last line even without a trailing LF, because the head passed in
    // excludes the separator.
    while (start <= head.size()) {
        qsizetype nl = head.indexOf('\n', start);
        if (nl < 0)
            nl = head.size();
        QByteArrayView line = slice(head, start, nl - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        start = nl + 1;
        // The limit of kMaxHeaderLines + 1 allows for the request or status line.
        if (lines.size() > kMaxHeaderLines + 1) {
            fail(431, QStringLiteral("too many HTTP header lines"));
            return false;
        }
    }
    const QByteArrayView first = lines.value(0);
    // The line is split on single spaces, so a request line needs exactly three parts and a
    // doubled space makes it malformed.
    const QList<QByteArray> parts = first.toByteArray().split(' ');
    if (m_kind == Kind::Request) {
        if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty()
            || !parts[2].startsWith("HTTP/1.")) {
            fail(400, QStringLiteral("malformed HTTP request line"));
            return false;
        }
        m_method = parts[0];
        m_target = parts[1];
    } else {
        bool ok = false;
        // Only the first two parts are checked, so a reason phrase may contain spaces; in
        // "HTTP/1.1 200 OK" parts[1] is "200" and the status is 200.
        const int status = parts.size() >= 2 && parts[1].size() == 3 ? parts[1].toInt(&ok) : 0;
        if (!parts.value(0).startsWith("HTTP/1.") || !ok || status < 100 || status > 599) {
            fail(400, QStringLiteral("malformed HTTP status line"));
            return false;
        }
        // 1xx interim answers fail here instead of being skipped.
        if (status < 200) {
            fail(400, QStringLiteral("unexpected interim HTTP answer %1").arg(status));
            return false;
        }
        m_status = status;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // A line without a name before the colon, or one starting with a space or tab (a folded
        // continuation), is refused.
        if (colon <= 0 || line.front() == ' ' || line.front() == '\t') {
            fail(400, QStringLiteral("malformed HTTP header line"));
            return false;
        }
        const QByteArray name = line.first(colon).toByteArray();
        if (name.contains(' ') || name.contains('\t')) {
            fail(400, QStringLiteral("malformed HTTP header name"));
            return false;
        }
        m_headers.append({ name, line.sliced(colon + 1).trimmed().toByteArray() });
    }

    // Only a value that is exactly "chunked" after lowercasing is accepted, so "gzip, chunked"
    // gives 501.
    const QByteArray te = header("Transfer-Encoding").toLower();
    QByteArray cl;
    int clCount = 0;
    for (const auto &h : m_headers) {
        if (h.first.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            // Content-Length may repeat only with the same value: "5" twice passes, while "5" and
            // "6" fail.
            if (clCount++ > 0 && h.second != cl) {
                fail(400, QStringLiteral("conflicting Content-Length"));
                return false;
            }
            cl = h.second;
        }
    }
    if (!te.isEmpty()) {
        if (te != "chunked") {
            fail(501, QStringLiteral("unsupported Transfer-Encoding"));
            return false;
        }
        if (clCount > 0) {
            fail(400, QStringLiteral("both Transfer-Encoding and Content-Length"));
            return false;
        }
        m_bodyMode = BodyMode::Chunked;
    } else if (clCount > 0) {
        // At most 18 digits, so toLongLong cannot overflow.
        if (cl.isEmpty() || cl.size() > 18) {
            fail(400, QStringLiteral("invalid Content-Length"));
            return false;
        }
        for (char c : cl) {
            if (c < '0' || c > '9') {
                fail(400, QStringLiteral("invalid Content-Length"));
                return false;
            }
        }
        m_remaining = cl.toLongLong();
        // A declared length above the limit fails with 413 before any body byte is read.
        if (m_remaining > m_maxBody) {
            fail(413, QStringLiteral("message body too large (%1 bytes)").arg(m_remaining));
            return false;
        }
        m_bodyMode = BodyMode::Length;
        // The reservation is capped at 1 MiB, whatever length was declared.
        m_body.reserve(qsizetype(qMin<qint64>(m_remaining, 1 << 20)));
    } else if (m_kind == Kind::Response) {
        // A response without a length or chunking ends at connection close, except 204 and 304,
        // which have no body.
        const bool noBody = m_status == 204 || m_status == 304;
        m_bodyMode = noBody ? BodyMode::None : BodyMode::UntilClose;
    } else if (m_method == "POST" || m_method == "PUT") {
        fail(411, QStringLiteral("Content-Length required"));
        return false;
    } else {
        m_bodyMode = BodyMode::None;
    }
    return true;
}

bool HttpMessageReader::appendBody(QByteArrayView bytes)
{
    // The limit is checked before appending, so m_body never grows beyond m_maxBody.
    if (m_body.size() + bytes.size() > m_maxBody) {
        fail(413, QStringLiteral("message body too large"));
        return false;
    }
    m_body.append(bytes);
    return true;
}

void HttpMessageReader::feedBody(QByteArrayView bytes)
{
    switch (m_bodyMode) {
    case BodyMode::Length: {
        // Only the bytes still owed are taken; anything after the declared length in the same
        // piece is dropped.
        const QByteArrayView part = bytes.first(qsizetype(qMin<qint64>(m_remaining, bytes.size())));
        if (!appendBody(part))
            return;
        m_remaining -= part.size();
        if (m_remaining == 0)
            m_state = State::Complete;
        break;
    }
    case BodyMode::UntilClose:
        // The body grows until finish() is called at connection close or the size limit fails it.
        appendBody(bytes);
        break;
    case BodyMode::Chunked:
        feedChunked(bytes);
        break;
    case BodyMode::None:
        break;
    }
}

// Runs the chunk grammar Size, Data, DataEnd, Size and so on until a zero size, then Trailer lines
// until an empty one; "5\r\nhello\r\n0\r\n\r\n" yields "hello". Partial lines are kept in m_line
// and m_remaining holds the chunk bytes still owed, so pieces may split anywhere.
void HttpMessageReader::feedChunked(QByteArrayView bytes)
{
    constexpr qsizetype kMaxLine = 4096;
    qsizetype i = 0;
    while (i < bytes.size() && m_state == State::Body) {
        if (m_chunkStep == ChunkStep::Data) {
            const qsizetype n = qsizetype(qMin<qint64>(m_remaining, bytes.size() - i));
            if (!appendBody(bytes.sliced(i, n)))
                return;
            i += n;
            m_remaining -= n;
            if (m_remaining == 0)
                m_chunkStep = ChunkStep::DataEnd;
            continue;
        }
        // Size, DataEnd and Trailer steps are lines.
        const qsizetype nl = bytes.indexOf('\n', i);
        const qsizetype end = nl < 0 ? bytes.size() : nl;
        m_line.append(bytes.sliced(i, end - i));
        // The limit also applies to a line still arriving across several pieces.
        if (m_line.size() > kMaxLine) {
            fail(400, QStringLiteral("chunk line too long"));
            return;
        }
        // Without an LF the line is incomplete; the rest waits for the next piece.
        if (nl < 0)
            return;
        i = nl + 1;
        QByteArray line = m_line;
        m_line.clear();
        if (line.endsWith('\r'))
            line.chop(1);
        if (m_chunkStep == ChunkStep::DataEnd) {
            // After a chunk's data only an empty line (CRLF or LF) may follow.
            if (!line.isEmpty()) {
                fail(400, QStringLiteral("malformed chunk end"));
                return;
            }
            m_chunkStep = ChunkStep::Size;
        } else if (m_chunkStep == ChunkStep::Size) {
            // Chunk extensions after ';' are ignored.
            const qsizetype semi = line.indexOf(';');
            const QByteArray hex = (semi >= 0 ? line.left(semi) : line).trimmed();
            // At most 8 hex digits, so a chunk declares no more than 0xFFFFFFFF bytes.
            bool ok = !hex.isEmpty() && hex.size() <= 8;
            for (char c : hex)
                ok = ok && std::isxdigit(static_cast<unsigned char>(c));
            const qint64 size = ok ? hex.toLongLong(&ok, 16) : 0;
            if (!ok) {
                fail(400, QStringLiteral("malformed chunk size"));
                return;
            }
            // The announced size is checked against the limit before its data arrives.
            if (m_body.size() + size > m_maxBody) {
                fail(413, QStringLiteral("message body too large"));
                return;
            }
            m_remaining = size;
            m_chunkStep = size == 0 ? ChunkStep::Trailer : ChunkStep::Data;
        } else { // Trailer: lines up to an empty one
            // Trailer lines are read and discarded; the empty line completes the message, and the
            // loop stops there because the state is no longer Body.
            if (line.isEmpty())
                m_state = State::Complete;
        }
    }
}

// ---------------------------------------------------------------------------------------------

CallResult call(const QString &host, int port, const QString &method, const QVariantList &params,
    int timeoutMs, qint64 maxAnswerBytes,
    const std::function<void(const QHostAddress &)> &onConnected)
{
    CallResult result;
    // A blank host or a port outside 1 to 65535 returns at once with only an error text set.
    if (host.trimmed().isEmpty() || port < 1 || port > 65535) {
        result.error = QStringLiteral("invalid address %1:%2").arg(host).arg(port);
        return result;
    }
    const QByteArray body = writeRequest(method, params);
    QString hostHeader = host.trimmed();
    // IPv6 literals are bracketed in the Host header, so "::1" becomes "[::1]:port".
    if (QHostAddress(hostHeader).protocol() == QAbstractSocket::IPv6Protocol)
        hostHeader = u'[' + hostHeader + u']';
    // The path /RPC2 is fixed; Connection: close lets the server end its answer by closing, which
    // the reader accepts for responses without a length.
    QByteArray request = "POST /RPC2 HTTP/1.1\r\nHost: " + hostHeader.toUtf8() + ':'
        + QByteArray::number(port)
        + "\r\nUser-Agent: DomoviaNX\r\nContent-Type: text/xml\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    request += body;

    QTcpSocket socket;
    socket.setReadBufferSize(64 * 1024); // the reader sees every piece before more is taken in
    HttpMessageReader reader(HttpMessageReader::Kind::Response, maxAnswerBytes);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool over = false, timedOut = false;
    QString socketError;
    // The over flag lets the code skip exec() when a handler has already stopped before the loop
    // starts, since a quit() before exec() would be lost.
    const auto stop = [&] {
        over = true;
        loop.quit();
    };
    // Reads 64 KiB pieces only while the reader still wants data and stops at the first empty
    // read.
    const auto take = [&] {
        while (reader.state() == HttpMessageReader::State::Head
            || reader.state() == HttpMessageReader::State::Body) {
            const QByteArray piece = socket.read(64 * 1024);
            if (piece.isEmpty())
                break;
            reader.feed(piece);
        }
    };
    // The request is written only after the connection is up, and onConnected sees the peer
    // address first.
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] {
        if (onConnected)
            onConnected(socket.peerAddress());
        socket.write(request);
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        take();
        if (reader.state() == HttpMessageReader::State::Complete
            || reader.state() == HttpMessageReader::State::Failed)
            stop();
    });
    // On close, the bytes still buffered are read first, and finish() then completes an
    // until-close body or fails an unfinished one.
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, [&] {
        take();
        reader.finish();
        stop();
    });
    QObject::connect(
        &socket, &QTcpSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError e) {
            // A remote close is handled like a disconnect; any other socket error keeps its text
            // for the result.
            if (e == QAbstractSocket::RemoteHostClosedError) {
                take();
                reader.finish();
            } else {
                socketError = socket.errorString();
            }
            stop();
        });
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        stop();
    });
    // A zero or negative timeout still runs the deadline for at least 1 ms.
    deadline.start(qMax(1, timeoutMs));
    socket.connectToHost(host.trimmed(), quint16(port));
    if (!over)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();
    // Handlers are detached before abort(), so signals it may emit no longer reach lambdas that
    // use these locals.
    QObject::disconnect(&socket, nullptr, &loop, nullptr);
    socket.abort();

    const QString where = QStringLiteral("%1:%2").arg(host).arg(port);
    if (reader.state() == HttpMessageReader::State::Failed) {
        // An answer too large (413) counts as a bad answer; every other reader failure counts as
        // no answer.
        result.status = reader.errorStatus() == 413 ? CallResult::Status::BadAnswer
                                                    : CallResult::Status::NoAnswer;
        result.error = QStringLiteral("%1 from %2").arg(reader.errorText(), where);
        return result;
    }
    if (reader.state() != HttpMessageReader::State::Complete) {
        // An incomplete message is reported as a timeout only when the deadline fired; otherwise
        // it is reported as a connection problem, with "closed" when no socket error text was
        // kept.
        if (timedOut) {
            result.status = CallResult::Status::Timeout;
            result.error
                = QStringLiteral("no answer from %1 within %2 ms").arg(where).arg(timeoutMs);
        } else {
            result.error
                = QStringLiteral("no connection to %1 (%2)")
                      .arg(where, socketError.isEmpty() ? QStringLiteral("closed") : socketError);
        }
        return result;
    }
    // Any status other than 200 returns with only the error text set.
    if (reader.status() != 200) {
        result.error = QStringLiteral("HTTP status %1 from %2").arg(reader.status()).arg(where);
        return result;
    }
    const QByteArray encoding = reader.header("Content-Encoding").toLower();
    // Compressed bodies are refused, since the body is parsed as plain XML.
    if (!encoding.isEmpty() && encoding != "identity") {
        result.status = CallResult::Status::BadAnswer;
        result.error = QStringLiteral("unsupported Content-Encoding from %1").arg(where);
        return result;
    }
    Response response;
    QString error;
    if (!parseResponse(reader.body(), response, error)) {
        result.status = CallResult::Status::BadAnswer;
        result.error = QStringLiteral("malformed answer from %1: %2").arg(where, error);
        return result;
    }
    if (response.isFault) {
        result.status = CallResult::Status::Fault;
        result.faultCode = response.faultCode;
        // The fault code is kept in the result, and the fault text is cut to 200 characters in the
        // message.
        result.error = QStringLiteral("fault %1 from %2: %3")
                           .arg(response.faultCode)
                           .arg(where, response.faultString.left(200));
        return result;
    }
    result.status = CallResult::Status::Ok;
    result.value = response.value;
    return result;
}

} // namespace xmlrpc
