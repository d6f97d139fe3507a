/*
 * Does the XML-RPC work with the central's services: a callback server and client calls made
 * through xmlrpc::call. The server accepts only this machine or hosts where an interface is
 * registered. Incoming event calls are checked, formatted into text entries and queued as ANSI
 * bytes. A queued message signal announces them. GetEventBuffer then drains them as ';'-joined
 * text, which ComEventText collects. Failures go through fail, which keeps their text in
 * m_lastError.
 */
#include "core/hardware/com_library.h"

#include "core/files/ansi_codec.h"
#include "core/hardware/xmlrpc_call.h"
#include "core/hardware/xmlrpc_codec.h"

#include <QDateTime>
#include <QLocale>
#include <QNetworkInterface>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Answer limits passed to xmlrpc::call are 1 MiB for ordinary answers and 32 MiB for listDevices.
// kMaxMulticall caps the calls in one system.multicall, and kMaxTextValue caps a string value.
// kKeepListMs is how long a device list too large for the caller's buffer is kept for the retry.
constexpr qint64 kMaxAnswerBytes = 1024 * 1024;
constexpr qint64 kMaxListAnswerBytes = 32 * 1024 * 1024;
constexpr qsizetype kMaxMulticall = 4096;
constexpr qsizetype kMaxTextValue = 256;
constexpr qint64 kKeepListMs = 10000;

// True only for a non-empty text within maxLength made of ASCII letters, digits and characters of
// extra. For example, isPlainKey("LEVEL") is true, while "A B" fails because the space is not in
// "_.-".
bool isPlain(const QString &text, qsizetype maxLength, QStringView extra)
{
    if (text.isEmpty() || text.size() > maxLength)
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
            || (u >= u'0' && u <= u'9') || extra.contains(c);
        if (!ok)
            return false;
    }
    return true;
}

// Device addresses: "ABC0000001:1", "BidCoS-RF:3", "@ABC0000001:1", FS20 codes.
bool isPlainAddress(const QString &s)
{
    return isPlain(s, 64, u":_.@*-");
}
bool isPlainKey(const QString &s)
{
    return isPlain(s, 64, u"_.-");
}
bool isPlainId(const QString &s)
{
    return isPlain(s, 32, u"_.-");
}
// Device types and firmware texts: "HM-LC-Sw1-Pl", "HM-CC-RT-DN", "1.4".
bool isPlainType(const QString &s)
{
    return isPlain(s, 64, u"_.-+/ ");
}

// A strict type check: a number never counts as text, though QVariant could convert it.
bool isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

// Only Int and LongLong pass; a Double or a numeric string fails and leaves out untouched.
bool toInt(const QVariant &v, qint64 &out)
{
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
        out = v.toLongLong();
        return true;
    }
    return false;
}

// A scalar as the event text and GetValue answers carry it. quoteText: strings in double
// quotes, without the characters that separate events and their fields.
bool formatValue(const QVariant &v, bool quoteText, QString &out)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        out = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
        out = QString::number(v.toLongLong());
        return true;
    // Doubles use 15 significant digits in 'g' form, so 21.5 gives "21.5" and 1e20 gives "1e+20".
    case QMetaType::Double:
        out = QString::number(v.toDouble(), 'g', 15);
        return true;
    case QMetaType::UnknownType:
        out.clear();
        return true;
    case QMetaType::QString: {
        const QString s = v.toString();
        // Texts over 256 characters are refused, not cut.
        if (s.size() > kMaxTextValue)
            return false;
        QString clean;
        clean.reserve(s.size() + 2);
        for (QChar c : s) {
            // Control characters and DEL always become '_'. Quotes, ';' and ',' become '_' only
            // when quoting, so a;b gives "a_b" in quotes.
            const bool separator = quoteText && (c == u'"' || c == u';' || c == u',');
            clean += separator || c.unicode() < 0x20 || c.unicode() == 0x7F ? QChar(u'_') : c;
        }
        out = quoteText ? u'"' + clean + u'"' : clean;
        return true;
    }
    default:
        return false;
    }
}

// A fault in struct form, as system.multicall places a failed call among its results.
QVariant faultStruct(int code, const QString &text)
{
    QVariantMap m;
    m.insert(QStringLiteral("faultCode"), code);
    m.insert(QStringLiteral("faultString"), text);
    return m;
}

// "xmlrpc://host:port" (or "http://") as the URL a service calls back.
bool callbackHttpUrl(const QString &url, QString &out)
{
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || (scheme != u"xmlrpc" && scheme != u"http") || u.host().isEmpty()
        || u.port() < 1 || !u.userInfo().isEmpty() || u.hasQuery() || u.hasFragment()
        || (!u.path().isEmpty() && u.path() != u"/"))
        return false;
    QString host = u.host();
    if (host.contains(u':'))
        host = u'[' + host + u']';
    out = QStringLiteral("http://%1:%2").arg(host).arg(u.port());
    return true;
}

// IPv4 addresses that arrive in IPv6 form compare as IPv4.
QHostAddress plainAddress(const QHostAddress &a)
{
    // An IPv4-mapped IPv6 address becomes the plain IPv4 address; anything else is returned
    // unchanged.
    bool v4 = false;
    const quint32 ipv4 = a.protocol() == QAbstractSocket::IPv6Protocol ? a.toIPv4Address(&v4) : 0;
    return v4 ? QHostAddress(ipv4) : a;
}

// Callers pass an address already run through plainAddress. The machine's addresses are normalised
// here and read afresh at each call.
bool isThisMachine(const QHostAddress &a)
{
    if (a.isLoopback())
        return true;
    const auto own = QNetworkInterface::allAddresses();
    return std::any_of(
        own.cbegin(), own.cend(), [&a](const QHostAddress &o) { return plainAddress(o) == a; });
}

// A service on this PC may call back from any of its addresses, whichever it was reached by.
bool isSameHost(const QHostAddress &sender, const QHostAddress &registered)
{
    // A null address on either side never matches, such as a registration whose peer is not yet
    // recorded.
    const QHostAddress s = plainAddress(sender);
    const QHostAddress r = plainAddress(registered);
    if (s.isNull() || r.isNull())
        return false;
    return s == r || (isThisMachine(s) && isThisMachine(r));
}

// Copies at most capacity-1 bytes and a NUL, cutting longer text; capacity 0 gives n = -1 and
// writes nothing.
void writeBuffer(QByteArray &buffer, qsizetype capacity, const QByteArray &text)
{
    const qsizetype n = qMin(text.size(), capacity - 1);
    if (n < 0)
        return;
    std::memcpy(buffer.data(), text.constData(), size_t(n));
    buffer[n] = '\0';
}

} // namespace

ComLibrary::ComLibrary(QObject *parent)
    : QObject(parent)
    , m_server([this](const xmlrpc::Request &request, const QHostAddress &sender) {
        xmlrpc::Response r;
        r.value
            = dispatch(request.method, request.params, false, sender, r.faultCode, r.faultString);
        r.isFault = r.faultCode != 0;
        return r;
    })
{
    m_server.setHostFilter([this](const QHostAddress &peer) { return acceptsCaller(peer); });
}

ComLibrary::~ComLibrary()
{
    StopXMLServer();
}

void ComLibrary::setOwnAddress(const QString &address)
{
    const QString a = address.trimmed();
    // A blank address or "localhost" listens on the IPv4 loopback only.
    if (a.isEmpty() || a.compare(u"localhost", Qt::CaseInsensitive) == 0) {
        m_ownAddress = QHostAddress(QHostAddress::LocalHost);
        return;
    }
    // Null when not one address of this PC: the server will not start.
    const QHostAddress own = plainAddress(QHostAddress(a));
    // Wildcards give a null address, and so does unparsable text, which QHostAddress leaves null.
    const bool wildcard = own == QHostAddress(QHostAddress::AnyIPv4)
        || own == QHostAddress(QHostAddress::AnyIPv6) || own == QHostAddress(QHostAddress::Any);
    m_ownAddress = wildcard ? QHostAddress() : own;
}

void ComLibrary::setCallTimeout(int ms)
{
    // A value of 0 or below becomes 1 ms.
    m_timeoutMs = qBound(1, ms, kMaxTimeoutMs);
}

int ComLibrary::fail(int code, const QString &text)
{
    m_lastError = text;
    return code;
}

int ComLibrary::remoteCall(const QString &host, int port, const QString &method,
    const QVariantList &params, QVariant &value, int timeoutMs, qint64 maxAnswerBytes,
    const std::function<void(const QHostAddress &)> &onConnected)
{
    // Fault and bad answer keep their own codes, while no answer and timeout both give kNoAnswer.
    // value is written only on success.
    const xmlrpc::CallResult r
        = xmlrpc::call(host, port, method, params, timeoutMs, maxAnswerBytes, onConnected);
    switch (r.status) {
    case xmlrpc::CallResult::Status::Ok:
        value = r.value;
        m_lastError.clear();
        return 0;
    case xmlrpc::CallResult::Status::Fault:
        return fail(kFault, method + QStringLiteral(": ") + r.error);
    case xmlrpc::CallResult::Status::BadAnswer:
        return fail(kBadAnswer, method + QStringLiteral(": ") + r.error);
    case xmlrpc::CallResult::Status::NoAnswer:
    case xmlrpc::CallResult::Status::Timeout:
        break;
    }
    return fail(kNoAnswer, method + QStringLiteral(": ") + r.error);
}

// --- callback server ---------------------------------------------------------------------

int ComLibrary::StartXMLServer(int ownPort)
{
    // Port 0 lets the system choose; the actual listening port is returned, and 0 means failure.
    if (ownPort < 0 || ownPort > 65535)
        return fail(0, QStringLiteral("invalid own port %1").arg(ownPort));
    if (m_ownAddress.isNull())
        return fail(0, QStringLiteral("invalid own address"));
    // A server already on the same address is reused when the port matches or any port was asked.
    // Otherwise it is closed and reopened, so asking for 2002 while on 2001 restarts it.
    if (m_server.isListening()) {
        if (m_server.address() == m_ownAddress && (ownPort == 0 || m_server.port() == ownPort))
            return m_server.port();
        StopXMLServer();
    }
    if (!m_server.listen(m_ownAddress, quint16(ownPort)))
        return fail(0,
            QStringLiteral("callback server cannot listen on %1:%2: %3")
                .arg(m_ownAddress.toString())
                .arg(ownPort)
                .arg(m_server.errorString()));
    return m_server.port();
}

void ComLibrary::StopXMLServer()
{
    m_server.close();
}

int ComLibrary::serverPort() const
{
    return m_server.isListening() ? m_server.port() : 0;
}

// This machine is always accepted; another host only once a registration's peer address, recorded
// on connecting, matches it.
bool ComLibrary::acceptsCaller(const QHostAddress &peer) const
{
    const QHostAddress p = plainAddress(peer);
    if (p.isNull())
        return false;
    if (isThisMachine(p))
        return true;
    return std::any_of(m_interfaces.cbegin(), m_interfaces.cend(),
        [&p](const Registration &r) { return isSameHost(p, r.peer); });
}

QByteArray ComLibrary::handleCallback(QByteArrayView requestBody, const QHostAddress &sender)
{
    return m_server.answer(requestBody, sender);
}

// nested is true inside system.multicall, which stops a multicall from containing another.
// Failures set faultCode and faultText and return a null value.
QVariant ComLibrary::dispatch(const QString &method, const QVariantList &params, bool nested,
    const QHostAddress &sender, int &faultCode, QString &faultText)
{
    const auto invalid = [&](const QString &why) {
        faultCode = xmlrpc::InvalidParams;
        faultText = method + QStringLiteral(": ") + why;
        return QVariant();
    };
    if (method == u"event") {
        QString entry, why;
        if (!FormatEventEntry(params, entry, why))
            return invalid(why);
        // FormatEventEntry has already checked there are four parameters and that the first is a
        // plain id.
        const auto reg = m_interfaces.constFind(params[0].toString());
        // An event counts only for an id registered here, and only from the host that registration
        // connected to.
        if (reg == m_interfaces.cend() || !isSameHost(sender, reg->peer)) {
            faultCode = -1;
            faultText = QStringLiteral("event: interface id not registered by this host");
            return {};
        }
        appendEvent(entry);
        return QString();
    }
    if (method == u"system.multicall") {
        if (nested)
            return invalid(QStringLiteral("nested multicall"));
        if (params.size() != 1 || params[0].typeId() != QMetaType::QVariantList)
            return invalid(QStringLiteral("expected one array of calls"));
        const QVariantList calls = params[0].toList();
        if (calls.size() > kMaxMulticall)
            return invalid(QStringLiteral("too many calls"));
        QVariantList results;
        results.reserve(calls.size());
        // Each call is answered in its place: a fault struct when malformed or failed, otherwise
        // its result in a one-element array.
        for (const QVariant &c : calls) {
            const QVariantMap m = c.toMap();
            const QVariant name = m.value(QStringLiteral("methodName"));
            const QVariant args = m.value(QStringLiteral("params"));
            if (c.typeId() != QMetaType::QVariantMap || !isText(name)
                || args.typeId() != QMetaType::QVariantList) {
                results.append(
                    faultStruct(xmlrpc::InvalidParams, QStringLiteral("malformed call")));
                continue;
            }
            int code = 0;
            QString text;
            const QVariant r = dispatch(name.toString(), args.toList(), true, sender, code, text);
            results.append(code != 0 ? faultStruct(code, text) : QVariant(QVariantList { r }));
        }
        return results;
    }
    if (method == u"system.listMethods") {
        return QStringList { QStringLiteral("deleteDevices"), QStringLiteral("event"),
            QStringLiteral("listDevices"), QStringLiteral("newDevices"),
            QStringLiteral("readdedDevice"), QStringLiteral("replaceDevice"),
            QStringLiteral("system.listMethods"), QStringLiteral("system.multicall"),
            QStringLiteral("updateDevice") };
    }
    if (method == u"listDevices") {
        // We keep no device descriptions: the service then announces all with newDevices.
        return QVariantList();
    }
    if (method == u"newDevices" || method == u"deleteDevices" || method == u"updateDevice"
        || method == u"replaceDevice" || method == u"readdedDevice") {
        // These notices are only acknowledged, once the first parameter is text.
        if (params.isEmpty() || !isText(params[0]))
            return invalid(QStringLiteral("expected the interface id first"));
        return QString(); // device lists are fetched with DeviceList when the user imports
    }
    faultCode = xmlrpc::MethodNotFound;
    // The method name is cut to 64 characters in the fault text.
    faultText = QStringLiteral("unknown method ") + method.left(64);
    return {};
}

// ("81", "ABC0000001:1", "STATE", true) gives (81,"ABC0000001:1","STATE",1): the id stays
// unquoted, and text values are quoted.
bool ComLibrary::FormatEventEntry(const QVariantList &params, QString &entry, QString &error)
{
    if (params.size() != 4) {
        error = QStringLiteral("expected interface id, address, value key and value");
        return false;
    }
    const QString id = params[0].toString();
    const QString address = params[1].toString();
    const QString key = params[2].toString();
    if (!isText(params[0]) || !isPlainId(id)) {
        error = QStringLiteral("invalid interface id");
        return false;
    }
    if (!isText(params[1]) || !isPlainAddress(address)) {
        error = QStringLiteral("invalid address");
        return false;
    }
    if (!isText(params[2]) || !isPlainKey(key)) {
        error = QStringLiteral("invalid value key");
        return false;
    }
    QString value;
    if (params[3].typeId() == QMetaType::UnknownType || !formatValue(params[3], true, value)) {
        error = QStringLiteral("invalid value");
        return false;
    }
    entry = u'(' + id + QStringLiteral(",\"") + address + QStringLiteral("\",\"") + key
        + QStringLiteral("\",") + value + u')';
    return true;
}

// Each entry counts its bytes plus one for the ';' that joins it to the next in GetEventBuffer.
void ComLibrary::appendEvent(const QString &entry)
{
    const QByteArray bytes = ansi::encode(entry);
    m_pending.append(bytes);
    m_pendingBytes += bytes.size() + 1;
    // Nobody took them for a while: the newest events matter, the oldest go.
    while (m_pendingBytes > kEventBufferSize - 1 && !m_pending.isEmpty())
        m_pendingBytes -= m_pending.takeFirst().size() + 1;
    announceSoon();
}

// Announced from the event loop, never from inside a request: the receiver may call the
// library again, stop the server or delete the connection.
void ComLibrary::announceSoon()
{
    // At most one announcement is queued however many events arrive. Without a parent, nothing is
    // announced until SetParentHandle announces what is pending.
    if (m_announceQueued || !m_parent)
        return;
    m_announceQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_announceQueued = false;
            // Both are checked again because the parent may be cleared, or the events drained,
            // while the call waits.
            if (m_parent && !m_pending.isEmpty())
                emit message(m_message, kNewEvents);
        },
        Qt::QueuedConnection);
}

void ComLibrary::SetParentHandle(QObject *parent, int message)
{
    m_parent = parent;
    m_message = message;
    if (!m_pending.isEmpty())
        announceSoon();
}

// Drains whole entries in arrival order into capacity-1 bytes plus a NUL. With capacity 10 and
// entries of 4, 4 and 3 bytes, it takes two (4+1+4 = 9) and stops. The third stays queued, and a
// new announcement is queued for it. Returns the bytes written, 0 when nothing was pending.
int ComLibrary::GetEventBuffer(QByteArray &buffer)
{
    const qsizetype capacity = qMin<qsizetype>(buffer.size(), kEventBufferSize);
    if (capacity < 2)
        return fail(kBadArgument, QStringLiteral("event buffer too small"));
    QByteArray text;
    while (!m_pending.isEmpty()) {
        const QByteArray &next = m_pending.first();
        const qsizetype needed = text.size() + (text.isEmpty() ? 0 : 1) + next.size();
        if (needed > capacity - 1) {
            if (text.isEmpty()) { // never fits this buffer: drop it rather than stall
                m_pendingBytes -= m_pending.takeFirst().size() + 1;
                continue;
            }
            break;
        }
        if (!text.isEmpty())
            text += ';';
        text += next;
        m_pendingBytes -= next.size() + 1;
        m_pending.removeFirst();
    }
    writeBuffer(buffer, capacity, text);
    if (!m_pending.isEmpty())
        announceSoon();
    return int(text.size());
}

// --- calls -------------------------------------------------------------------------------

int ComLibrary::InitInterface(
    const QString &callbackUrl, const QString &interfaceId, const QString &host, int port)
{
    QString url;
    if (!callbackHttpUrl(callbackUrl, url))
        return fail(kBadArgument, QStringLiteral("invalid callback URL ") + callbackUrl.left(100));
    // Registrations remember host:port as given, so unregistering matches only the same host text
    // and port.
    const QString endpoint = QStringLiteral("%1:%2").arg(host.trimmed()).arg(port);
    QVariant answer;
    // An empty id unregisters; only on success are the registrations kept for this host and port
    // dropped.
    if (interfaceId.isEmpty()) {
        const int r = remoteCall(
            host, port, QStringLiteral("init"), { url }, answer, m_timeoutMs, kMaxAnswerBytes);
        if (r < 0)
            return r;
        for (auto it = m_interfaces.begin(); it != m_interfaces.end();) {
            if (it->endpoint == endpoint)
                it = m_interfaces.erase(it);
            else
                ++it;
        }
        return 0;
    }
    if (!isPlainId(interfaceId))
        return fail(kBadArgument, QStringLiteral("invalid interface id"));
    // A service may send events (and ask for our devices) before init has answered.
    const bool wasKnown = m_interfaces.contains(interfaceId);
    const Registration before = m_interfaces.value(interfaceId);
    m_interfaces.insert(interfaceId, { endpoint, QHostAddress() });
    const int r = remoteCall(host, port, QStringLiteral("init"), { url, interfaceId }, answer,
        m_timeoutMs, kMaxAnswerBytes, [this, interfaceId](const QHostAddress &peer) {
            const auto it = m_interfaces.find(interfaceId);
            if (it != m_interfaces.end())
                it->peer = peer;
        });
    if (r < 0) {
        if (wasKnown)
            m_interfaces.insert(interfaceId, before);
        else
            m_interfaces.remove(interfaceId);
        return r;
    }
    return 0;
}

int ComLibrary::ReportValueUsage(
    const QString &address, const QString &valueKey, int refCounter, const QString &host, int port)
{
    if (!isPlainAddress(address) || !isPlainKey(valueKey))
        return fail(kBadArgument, QStringLiteral("invalid address or value key"));
    QVariant answer;
    const int r = remoteCall(host, port, QStringLiteral("reportValueUsage"),
        { address, valueKey, refCounter }, answer, m_timeoutMs, kMaxAnswerBytes);
    if (r < 0)
        return r;
    qint64 n = 0;
    // A true or positive integer answer gives 1, while false, 0 or a negative integer gives 0. Any
    // other type is a bad answer.
    if (answer.typeId() == QMetaType::Bool)
        return answer.toBool() ? 1 : 0;
    if (toInt(answer, n))
        return n > 0 ? 1 : 0;
    return fail(kBadAnswer, QStringLiteral("reportValueUsage: unexpected answer"));
}

// Writes one bracketed line per device or channel. Entries that are not structs, or whose address
// or type is not plain, are skipped. Optional fields that are missing or not plain are left out.
QString ComLibrary::FormatDeviceList(const QVariantList &descriptions)
{
    QString out;
    for (const QVariant &d : descriptions) {
        if (d.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap m = d.toMap();
        const QString address = m.value(QStringLiteral("ADDRESS")).toString();
        const QString type = m.value(QStringLiteral("TYPE")).toString();
        if (!isText(m.value(QStringLiteral("ADDRESS"))) || !isPlainAddress(address)
            || !isText(m.value(QStringLiteral("TYPE"))) || !isPlainType(type))
            continue;
        const auto number = [&m](const char *key, QString &record) {
            qint64 n = 0;
            if (toInt(m.value(QLatin1String(key)), n))
                record += u',' + QLatin1String(key) + u':' + QString::number(n);
        };
        const auto text = [&m](const char *key, QString &record) {
            const QVariant v = m.value(QLatin1String(key));
            if (isText(v) && isPlainType(v.toString()))
                record += u',' + QLatin1String(key) + QStringLiteral(":\"") + v.toString() + u'"';
        };
        QString record
            = QStringLiteral("[ADDRESS:\"") + address + QStringLiteral("\",TYPE:\"") + type + u'"';
        const QString parent = m.value(QStringLiteral("PARENT")).toString();
        // An empty PARENT marks a device; a channel with a parent that is not plain is skipped
        // whole.
        if (parent.isEmpty()) {
            QStringList children;
            for (const QVariant &c : m.value(QStringLiteral("CHILDREN")).toList()) {
                if (isText(c) && isPlainAddress(c.toString()))
                    children.append(u'"' + c.toString() + u'"');
            }
            record += QStringLiteral(",CHILDREN:{") + children.join(u',') + u'}';
            text("FIRMWARE", record);
            number("VERSION", record);
            number("FLAGS", record);
        } else {
            if (!isPlainAddress(parent))
                continue;
            record += QStringLiteral(",PARENT:\"") + parent + u'"';
            text("PARENT_TYPE", record);
            number("INDEX", record);
            // Not last: a value runs up to the next ",".
            qint64 direction = 0;
            // DIRECTION is always written, as 0 when missing or not an integer.
            toInt(m.value(QStringLiteral("DIRECTION")), direction);
            record += QStringLiteral(",DIRECTION:") + QString::number(direction);
            number("FLAGS", record);
            number("VERSION", record);
        }
        out += record + QStringLiteral("]\n");
    }
    return out;
}

// Only mode 0 is handled, and a list that fits is written and 0 returned. Otherwise the buffer
// gets empty text and the needed size, NUL included, is returned. The list is kept for
// kKeepListMs, so a retry to the same host and port gets it without asking again. Errors write
// "ERROR: " and the last error text.
int ComLibrary::DeviceList(QByteArray &buffer, int size, int mode, const QString &host, int port)
{
    const qsizetype capacity = qMin<qsizetype>(size, buffer.size());
    if (capacity < 1)
        return fail(kBadArgument, QStringLiteral("device list buffer too small"));
    const auto error = [&](int code) {
        writeBuffer(buffer, capacity, "ERROR: " + ansi::encode(m_lastError));
        return code;
    };
    if (mode != 0) {
        m_lastError = QStringLiteral("unsupported list mode %1").arg(mode);
        return error(kBadArgument);
    }
    const QString endpoint = QStringLiteral("%1:%2").arg(host.trimmed()).arg(port);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QByteArray list;
    // The age check also rejects a clock that went back.
    if (m_keptListEndpoint == endpoint && now - m_keptListTime >= 0
        && now - m_keptListTime < kKeepListMs) {
        list = m_keptList;
    } else {
        QVariant answer;
        // A device list may be long, so it gets four times the call timeout and the larger answer
        // limit.
        const int r = remoteCall(host, port, QStringLiteral("listDevices"), {}, answer,
            4 * m_timeoutMs, kMaxListAnswerBytes);
        if (r < 0)
            return error(r);
        if (answer.typeId() != QMetaType::QVariantList) {
            m_lastError = QStringLiteral("listDevices: unexpected answer");
            return error(kBadAnswer);
        }
        list = ansi::encode(FormatDeviceList(answer.toList()));
    }
    // A kept list serves one retry; it is kept again only if it still does not fit.
    m_keptListEndpoint.clear();
    m_keptList.clear();
    if (list.size() + 1 > capacity) {
        m_keptListEndpoint = endpoint;
        m_keptList = list;
        m_keptListTime = now;
        buffer[0] = '\0';
        return int(qMin<qsizetype>(list.size() + 1, std::numeric_limits<int>::max()));
    }
    writeBuffer(buffer, capacity, list);
    m_lastError.clear();
    return 0;
}

int ComLibrary::GetValue(QByteArray &buffer, const QString &valueKey, const QString &host, int port)
{
    // The buffer brings the address in as NUL-ended text and takes back text such as
    // ("ABC0000001:1",1) for true. An answer that does not fit fails rather than being cut.
    const QString address = bufferText(buffer);
    if (!isPlainAddress(address) || !isPlainKey(valueKey))
        return fail(kBadArgument, QStringLiteral("invalid address or value key"));
    QVariant answer;
    const int r = remoteCall(host, port, QStringLiteral("getValue"), { address, valueKey }, answer,
        m_timeoutMs, kMaxAnswerBytes);
    if (r < 0)
        return r;
    QString value;
    if (!formatValue(answer, false, value))
        return fail(kBadAnswer, QStringLiteral("getValue: unexpected answer"));
    const QByteArray text
        = ansi::encode(QStringLiteral("(\"") + address + QStringLiteral("\",") + value + u')');
    if (text.size() + 1 > buffer.size())
        return fail(kBadAnswer, QStringLiteral("getValue: answer longer than the buffer"));
    writeBuffer(buffer, buffer.size(), text);
    return int(text.size());
}

int ComLibrary::SetValue(const QString &address, const QString &valueKey, const QString &value,
    int valueType, const QString &host, int port)
{
    if (!isPlainAddress(address) || !isPlainKey(valueKey))
        return fail(kBadArgument, QStringLiteral("invalid address or value key"));
    QVariant typed;
    const QString v = value.trimmed();
    bool ok = false;
    // kBoolean takes 1, 0, true or false in any case, and kInteger a whole number from the trimmed
    // text. kFloat accepts a comma decimal mark but refuses infinity and NaN. kText sends the
    // untrimmed text up to 4096 characters, and any other type fails.
    switch (valueType) {
    case kBoolean:
        if (v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0)
            typed = true;
        else if (v == u"0" || v.compare(u"false", Qt::CaseInsensitive) == 0)
            typed = false;
        ok = typed.isValid();
        break;
    case kText:
        typed = value;
        ok = value.size() <= 4096;
        break;
    case kInteger:
        typed = v.toInt(&ok);
        break;
    case kFloat: {
        QString dotted = v;
        dotted.replace(u',', u'.'); // "21,5" as typed in a German window
        const double d = QLocale::c().toDouble(dotted, &ok);
        ok = ok && std::isfinite(d);
        typed = d;
        break;
    }
    default:
        break;
    }
    if (!ok)
        return fail(kBadArgument,
            QStringLiteral("value \"%1\" does not fit type %2").arg(value.left(64)).arg(valueType));
    QVariant answer;
    const int r = remoteCall(host, port, QStringLiteral("setValue"), { address, valueKey, typed },
        answer, m_timeoutMs, kMaxAnswerBytes);
    return r < 0 ? r : 0;
}

int ComLibrary::ComRunloop(QByteArray &buffer, int command, int size, const QString &host, int port)
{
    const qsizetype capacity = qMin<qsizetype>(size, buffer.size());
    if (capacity < 2)
        return fail(kBadArgument, QStringLiteral("runloop buffer too small"));
    QVariant answer;
    const int r = remoteCall(host, port, QStringLiteral("domovia.runloop"), { command }, answer,
        m_timeoutMs, kMaxAnswerBytes);
    if (r < 0)
        return r;
    if (!isText(answer))
        return fail(kBadAnswer, QStringLiteral("domovia.runloop: unexpected answer"));
    QString clean = answer.toString();
    // Control characters in the answer become spaces before it is written.
    for (QChar &c : clean) {
        if (c.unicode() < 0x20)
            c = u' ';
    }
    // A version text longer than the buffer is shown cut rather than not at all.
    const QByteArray text = ansi::encode(clean).left(capacity - 1);
    writeBuffer(buffer, capacity, text);
    return int(text.size());
}

int ComLibrary::Command(const QString &command, const QString &host, int port)
{
    if (!isPlainKey(command))
        return fail(kBadArgument, QStringLiteral("invalid command"));
    QVariant answer;
    const int r = remoteCall(host, port, QStringLiteral("domovia.command"), { command }, answer,
        m_timeoutMs, kMaxAnswerBytes);
    if (r < 0)
        return r;
    qint64 n = 0;
    // The answer must be an integer within int's range; it is returned as the result.
    if (!toInt(answer, n) || n < std::numeric_limits<int>::min()
        || n > std::numeric_limits<int>::max())
        return fail(kBadAnswer, QStringLiteral("domovia.command: unexpected answer"));
    return int(n);
}

// --- helpers -----------------------------------------------------------------------------

QString ComLibrary::bufferText(const QByteArray &buffer)
{
    // Reads up to the first NUL, or the whole buffer when it holds none.
    return ansi::decode(
        QByteArrayView(buffer.constData(), qstrnlen(buffer.constData(), uint(buffer.size()))));
}

void ComLibrary::setBufferText(QByteArray &buffer, const QString &text)
{
    const QByteArray bytes = ansi::encode(text);
    // The buffer grows when needed, so the text is never cut.
    if (buffer.size() < bytes.size() + 1)
        buffer.resize(bytes.size() + 1);
    writeBuffer(buffer, buffer.size(), bytes);
}

QString ComLibrary::InterfaceIdForPort(int port)
{
    // Any port not listed gives its own number as text, so 2010 gives "2010".
    switch (port) {
    case 2000:
        return QStringLiteral("80");
    case 2001:
        return QStringLiteral("81");
    case 12000:
        return QStringLiteral("10070");
    case 12001:
        return QStringLiteral("10071");
    default:
        return QString::number(port);
    }
}

void AppendEventBatch(QString &eventText, const QString &batch)
{
    // The collected text is discarded once it passes 2048 characters, then the batch is added and
    // ended with ';'.
    if (eventText.size() > 2048)
        eventText.clear();
    eventText += batch;
    eventText += u';';
}

ComEventText::ComEventText(ComLibrary &library, QObject *parent)
    : QObject(parent)
    , m_library(library)
{
    connect(&library, &ComLibrary::message, this, &ComEventText::onMessage);
    library.SetParentHandle(this, ComLibrary::kEventMessage);
}

QString ComEventText::take()
{
    QString out;
    // Hands over the collected text and leaves it empty.
    out.swap(m_text);
    return out;
}

void ComEventText::onMessage(int message, int lParam)
{
    if (message != ComLibrary::kEventMessage || lParam != ComLibrary::kNewEvents)
        return;
    QByteArray buffer(ComLibrary::kEventBufferSize, '\0');
    // Only a nonzero count appends a batch and emits appended.
    if (m_library.GetEventBuffer(buffer) > 0) {
        AppendEventBatch(m_text, ComLibrary::bufferText(buffer));
        emit appended();
    }
}
