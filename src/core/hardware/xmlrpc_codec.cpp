/*
 * Reads and writes XML-RPC messages. Parser walks one QXmlStreamReader token by token: request and
 * response check the envelope, value reads one value element and typed dispatches on its type
 * element, while next skips comments, processing instructions and blank text. The first failure is
 * kept by fail and every step returns false, so a parse stops at the first problem and keeps that
 * message. The writers go the other way through writeValue, with xmlSafe and writeText so that
 * what is written can be parsed back here.
 */
#include "core/hardware/xmlrpc_codec.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace xmlrpc {

namespace {

// Only the four characters XML counts as white space are accepted; any other, such as a no-break
// space, makes the text count as content.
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
    // Empty names and names over 128 characters are refused before any character is looked at.
    if (name.isEmpty() || name.size() > 128)
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
            || (u >= u'0' && u <= u'9') || u == u'_' || u == u'.' || u == u':' || u == u'/';
        if (!ok)
            return false;
    }
    return true;
}

// Checks the text as an optional sign followed by digits only, then converts it and range-checks
// it; out is left untouched on failure. Example: " +42 " trims to "+42", skips the sign, finds the
// digits "42" and gives 42; "-", "1e3" and "0x10" are refused.
bool parseInteger(QStringView text, qint64 min, qint64 max, qint64 &out)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    // Bounds the digit run before conversion; twenty digits already exceed qint64, so toLongLong
    // reports an overflow for them rather than wrapping.
    if (i == t.size() || t.size() - i > 20)
        return false;
    for (qsizetype j = i; j < t.size(); ++j) {
        if (t[j] < u'0' || t[j] > u'9')
            return false;
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, 10);
    if (!ok || v < min || v > max)
        return false;
    out = v;
    return true;
}

// Accepts only an optional sign, digits with an optional fraction (at least one digit in all), and
// an optional exponent with at least one digit. Example: ".5" and "5." pass with digits 1, "." and
// "1e" fail, and "1e400" passes the grammar but is refused below because it does not give a finite
// double.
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
    if (i != t.size())
        return false;
    bool ok = false;
    // The C locale makes the dot the decimal separator whatever the user's locale is.
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// One parser reads one message; m_values and m_error hold for that whole message.
class Parser
{
public:
    // fromRawData does not copy, so the bytes behind xml must outlive the parser; parseRequest and
    // parseResponse keep it local to the call.
    explicit Parser(QByteArrayView xml)
        : m_reader(QByteArray::fromRawData(xml.data(), xml.size()))
    {
    }

    // Expects methodCall, then methodName, then either params or the end of methodCall, then the
    // end of the document.
    bool request(Request &out)
    {
        if (!startOf(u"methodCall") || !startOf(u"methodName"))
            return false;
        // A child element inside methodName is an error rather than being skipped.
        out.method = m_reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_reader.hasError())
            return fail(m_reader.errorString());
        if (!isMethodName(out.method))
            return fail(QStringLiteral("invalid method name"));
        const auto t = next();
        if (t == QXmlStreamReader::StartElement && m_reader.name() == u"params") {
            for (;;) {
                const auto p = next();
                // Nesting is checked by the reader, so an end tag at this level can only be the
                // end of params.
                if (p == QXmlStreamReader::EndElement)
                    break; // </params>
                if (p != QXmlStreamReader::StartElement || m_reader.name() != u"param")
                    return fail(QStringLiteral("expected <param>"));
                QVariant v;
                // value reads up to and including the end of value; endOf then takes the end of
                // param.
                if (!startOf(u"value") || !value(v, 1) || !endOf())
                    return false;
                out.params.append(v);
            }
            if (!endOf())
                return false;
        } else if (t != QXmlStreamReader::EndElement) {
            return fail(QStringLiteral("expected <params>"));
        }
        return documentEnd();
    }

    // The params branch takes exactly one param; a second one fails where the end of params is
    // expected.
    bool response(Response &out)
    {
        if (!startOf(u"methodResponse"))
            return false;
        const auto t = next();
        if (t != QXmlStreamReader::StartElement)
            return fail(QStringLiteral("expected <params> or <fault>"));
        if (m_reader.name() == u"params") {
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
            // The fault must be a struct whose faultCode is exactly an int (an i8 code is refused)
            // and whose faultString is a string, typed or untyped; further members are ignored.
            if (f.typeId() != QMetaType::QVariantMap || code.typeId() != QMetaType::Int
                || text.typeId() != QMetaType::QString)
                return fail(QStringLiteral("malformed fault"));
            out.isFault = true;
            out.faultCode = code.toInt();
            out.faultString = text.toString();
        } else {
            return fail(QStringLiteral("expected <params> or <fault>"));
        }
        // Takes the end of methodResponse after either branch.
        return endOf() && documentEnd();
    }

    const QString &error() const { return m_error; }

private:
    // Only the first failure is recorded, so errors reported while unwinding do not overwrite its
    // cause. The reader's own error is added in parentheses when it differs from text, then the
    // reader's line number. Returning false lets callers write return fail(...).
    bool fail(const QString &text)
    {
        if (m_error.isEmpty()) {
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
        // StartDocument is skipped, so an XML declaration is allowed; every other token that is
        // not an element boundary or the end of the document records a failure and comes back as
        // Invalid, which every caller treats as unexpected.
        for (;;) {
            const auto t = m_reader.readNext();
            switch (t) {
            case QXmlStreamReader::StartDocument:
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                continue;
            // Text between structural elements, CDATA included, may only be white space.
            case QXmlStreamReader::Characters:
                if (m_reader.isWhitespace())
                    continue;
                fail(QStringLiteral("unexpected text"));
                return QXmlStreamReader::Invalid;
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
            // EndDocument is passed up so that documentEnd can see it and startOf and endOf can
            // fail on a truncated message.
            case QXmlStreamReader::EndDocument:
                return t;
            case QXmlStreamReader::DTD:
                fail(QStringLiteral("document type declarations are refused"));
                return QXmlStreamReader::Invalid;
            case QXmlStreamReader::Invalid:
                fail(m_reader.errorString());
                return QXmlStreamReader::Invalid;
            default:
                fail(QStringLiteral("unexpected content"));
                return QXmlStreamReader::Invalid;
            }
        }
    }

    bool startOf(QStringView name)
    {
        if (next() != QXmlStreamReader::StartElement || m_reader.name() != name)
            return fail(QStringLiteral("expected <%1>").arg(name));
        return true;
    }

    // The reader checks that end tags match their start tags.
    bool endOf()
    {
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

    // Leaves the reader past the end tag of the element it started in. The text comes back even on
    // error, so callers check m_error before using it.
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
        // Depth grows by one for each array or struct level; a top-level value is depth 1.
        if (depth > kMaxDepth)
            return fail(QStringLiteral("values nested too deeply"));
        // Counts every value of the message, nested ones included, so a flat array of too many
        // values is stopped as well as a deep one.
        if (++m_values > kMaxValues)
            return fail(QStringLiteral("too many values"));
        QString text;
        // Text is gathered until the first child or the end tag, and pieces split by comments are
        // joined.
        for (;;) {
            const auto t = m_reader.readNext();
            switch (t) {
            case QXmlStreamReader::Characters:
                text += m_reader.text();
                continue;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                continue;
            case QXmlStreamReader::EndElement:
                // The text is kept as it is: "<value> abc </value>" gives " abc " and an empty
                // value gives an empty string.
                out = text; // untyped value: a string
                return true;
            case QXmlStreamReader::StartElement:
                if (!isXmlBlank(text))
                    return fail(QStringLiteral("text beside a typed value"));
                // typed consumes up to and including the type's own end tag; endOf then takes the
                // end of value and refuses any text left after the typed element.
                return typed(out, depth) && endOf();
            case QXmlStreamReader::Invalid:
                return fail(m_reader.errorString());
            default:
                return fail(QStringLiteral("unexpected content in <value>"));
            }
        }
    }

    // Called at the type's start element; each scalar branch gets its text through scalarText,
    // while array and struct read their children themselves.
    bool typed(QVariant &out, int depth)
    {
        const QString type = m_reader.name().toString();
        if (type == u"string") {
            const QString s = scalarText();
            out = s;
            // String contents are not trimmed, unlike boolean and dateTime.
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
            // Only "0" and "1" are accepted after trimming; "true" is refused.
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
            // Both patterns need the whole text to match, so fractional seconds or a zone suffix
            // make the value invalid and it is refused.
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
            // White space is removed first, since base64 may be wrapped in lines; any other stray
            // character makes the strict decode fail. Characters outside Latin-1 become '?', which
            // is not base64 either.
            s.remove(QRegularExpression(QStringLiteral("[ \\t\\r\\n]")));
            const auto decoded = QByteArray::fromBase64Encoding(
                s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return fail(QStringLiteral("invalid base64"));
            out = *decoded;
            return true;
        }
        if (type == u"nil") {
            const QString s = scalarText();
            if (!m_error.isEmpty())
                return false;
            // Only an empty element is accepted, as in <nil/>.
            if (!s.isEmpty())
                return fail(QStringLiteral("invalid nil"));
            out = QVariant();
            return true;
        }
        // Expects array, then data, then the values; the loop stops at the end of data, and endOf
        // takes the end of array. An empty data element gives an empty list.
        if (type == u"array") {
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
            return endOf(); // </array>
        }
        // Struct has no wrapper element, so the loop's break already takes the end of struct and
        // no endOf follows, unlike array.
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
                    // Name and value may come in either order, each at most once per member; a
                    // second name or value is refused.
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
                // The name is used untrimmed, and a later member with the same name replaces the
                // earlier one.
                map.insert(name, v);
            }
            out = map;
            return true;
        }
        // The type name is cut to 32 characters so that an oversized name cannot swell the error
        // text.
        return fail(QStringLiteral("unknown value type <%1>").arg(type.left(32)));
    }

    QXmlStreamReader m_reader;
    // Counts the values read so far in the whole message, against kMaxValues.
    qsizetype m_values = 0;
    // Empty until the first failure; several branches test it to learn whether scalarText failed.
    QString m_error;
};

// Characters XML 1.0 cannot carry become U+FFFD, so whatever we write can be read back.
QString xmlSafe(const QString &text)
{
    // Keeps a high surrogate only together with a following low one; lone surrogates, control
    // characters other than tab, LF and CR, and U+FFFE and U+FFFF are replaced. Example: "a",
    // U+0001, "b" becomes "a", U+FFFD, "b".
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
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
    // Example: "a\rb" is written as "a", then the reference &#13;, then "b"; start moves past each
    // CR.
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

// Maps each QVariant type onto an XML-RPC type. At kMaxDepth arrays and structs are written empty,
// so no value deeper than the parser's limit is ever written.
void writeValue(QXmlStreamWriter &w, const QVariant &v, int depth)
{
    w.writeStartElement(QStringLiteral("value"));
    const auto scalar = [&w](const char *type, const QString &text) {
        w.writeStartElement(QLatin1String(type));
        writeText(w, text);
        w.writeEndElement();
    };
    switch (v.typeId()) {
    // Only an invalid QVariant becomes nil; a null QString still has a string type.
    case QMetaType::UnknownType:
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
        const qlonglong n = v.toLongLong();
        // Integers that fit in 32 bits are written as int and the rest as i8: 3000000000 as an
        // unsigned int becomes i8.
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
        // Written as a single line of base64 with no breaks.
        scalar("base64", QString::fromLatin1(v.toByteArray().toBase64()));
        break;
    case QMetaType::QDateTime:
        // The fields are written as the value holds them, with no conversion to UTC, while the
        // parser labels whatever it reads as UTC.
        scalar("dateTime.iso8601", v.toDateTime().toString(QStringLiteral("yyyyMMdd'T'HH:mm:ss")));
        break;
    case QMetaType::QVariantList:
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
    // A hash goes through toMap, so members are written in the map's key order.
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
        // Any other type is written through toString.
        scalar("string", v.toString());
        break;
    }
    w.writeEndElement();
}

} // namespace

bool parseRequest(QByteArrayView xml, Request &out, QString &error)
{
    // out is reset before and after a failed parse, so callers never see a half-filled request;
    // error is set only on failure.
    out = Request();
    Parser p(xml);
    if (p.request(out))
        return true;
    error = p.error();
    out = Request();
    return false;
}

// Same contract as parseRequest, for a methodResponse.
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

// params is written even when empty; the parser accepts a call with or without it.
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

// faultCode is stored as an int, so it is written as an int element, the type response() requires
// when reading a fault back.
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

} // namespace xmlrpc
