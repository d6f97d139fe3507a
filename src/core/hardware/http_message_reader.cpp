/*
 * Parses one HTTP/1.x request or response from bytes that arrive in pieces, as a state machine
 * running from Head through Body to Complete or Failed. feed buffers the head up to a size limit.
 * parseHead then reads the start line and headers and picks how the body ends: by Content-Length,
 * chunked, until close, or with no body. feedBody and feedChunked collect the body under
 * m_maxBody, and finish, called when the connection closes, decides whether an until-close body is
 * complete. A failure records a status and text and drops the body, and later feeds return Failed
 * unchanged.
 */
#include "core/hardware/http_message_reader.h"

#include <cctype>

namespace xmlrpc {

namespace {

// A part of v; pos and n are clamped to what v holds (n < 0: up to the end).
QByteArrayView slice(QByteArrayView v, qsizetype pos, qsizetype n = -1)
{
    // pos is clamped into 0..size and n to what is left, so slice("abc", 5) is empty and
    // slice("abc", 1, 9) is "bc".
    pos = qBound<qsizetype>(0, pos, v.size());
    const qsizetype avail = v.size() - pos;
    return v.sliced(pos, n < 0 || n > avail ? avail : n);
}

} // namespace

HttpMessageReader::HttpMessageReader(Kind kind, qint64 maxBodyBytes)
    : m_kind(kind)
    , m_maxBody(maxBodyBytes)
{
}

// Returns Failed, so callers can return fail(...) directly.
HttpMessageReader::State HttpMessageReader::fail(int status, const QString &text)
{
    m_state = State::Failed;
    m_errorStatus = status;
    m_errorText = text;
    m_body.clear();
    return m_state;
}

QByteArray HttpMessageReader::header(QByteArrayView name) const
{
    for (const auto &h : m_headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

HttpMessageReader::State HttpMessageReader::feed(QByteArrayView bytes)
{
    if (m_state == State::Head) {
        const qsizetype before = m_head.size();
        // The head buffer holds at most kMaxHeadBytes + 4 bytes in total. Bytes cut off here are
        // still in bytes and reach the body through rest below.
        m_head.append(slice(bytes, 0, qMax<qsizetype>(0, kMaxHeadBytes + 4 - before)));
        // The head ends at whichever comes first, a CRLF blank line or a bare double LF.
        qsizetype end = m_head.indexOf("\r\n\r\n");
        qsizetype sepLen = 4;
        const qsizetype lf = m_head.indexOf("\n\n");
        if (lf >= 0 && (end < 0 || lf < end)) {
            end = lf;
            sepLen = 2;
        }
        if (end < 0) {
            if (m_head.size() > kMaxHeadBytes)
                return fail(431, QStringLiteral("HTTP header too large"));
            return m_state;
        }
        if (end > kMaxHeadBytes)
            return fail(431, QStringLiteral("HTTP header too large"));
        if (!parseHead(QByteArrayView(m_head).first(end)))
            return m_state;
        // Counts the bytes of this call that belong to the head: with 10 bytes buffered before and
        // the separator found at 20, 20 + 4 − 10 = 14, so the body starts at index 14 of bytes.
        const qsizetype consumed = end + sepLen - before;
        const QByteArrayView rest = slice(bytes, consumed);
        m_head.clear();
        // Without a body, or with Content-Length 0, the message is complete and any bytes after
        // the head go unused.
        if (m_bodyMode == BodyMode::None) {
            m_state = State::Complete;
            return m_state;
        }
        m_state = State::Body;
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

HttpMessageReader::State HttpMessageReader::finish()
{
    // A closed connection only completes a body that runs until close. An open head or other body
    // fails with 400, and Complete or Failed stay as they are.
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
    while (start <= head.size()) {
        qsizetype nl = head.indexOf('\n', start);
        if (nl < 0)
            nl = head.size();
        QByteArrayView line = slice(head, start, nl - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        start = nl + 1;
        if (lines.size() > kMaxHeaderLines + 1) {
            fail(431, QStringLiteral("too many HTTP header lines"));
            return false;
        }
    }
    const QByteArrayView first = lines.value(0);
    // The start line is split at single spaces, so two spaces in a row give an empty part and, for
    // a request, a wrong part count.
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
        // The status must be exactly three digits within 100..599. 1xx interim answers fail with
        // 400, so only a final answer is read.
        const int status = parts.size() >= 2 && parts[1].size() == 3 ? parts[1].toInt(&ok) : 0;
        if (!parts.value(0).startsWith("HTTP/1.") || !ok || status < 100 || status > 599) {
            fail(400, QStringLiteral("malformed HTTP status line"));
            return false;
        }
        if (status < 200) {
            fail(400, QStringLiteral("unexpected interim HTTP answer %1").arg(status));
            return false;
        }
        m_status = status;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // A header line needs a name before its colon and may not start with a space or tab, so
        // folded continuation lines fail.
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

    const QByteArray te = header("Transfer-Encoding").toLower();
    QByteArray cl;
    int clCount = 0;
    // Repeated Content-Length headers are accepted only when their values are identical.
    for (const auto &h : m_headers) {
        if (h.first.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            if (clCount++ > 0 && h.second != cl) {
                fail(400, QStringLiteral("conflicting Content-Length"));
                return false;
            }
            cl = h.second;
        }
    }
    // Only "chunked" (in any case) is supported, and never together with Content-Length.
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
        // At most 18 decimal digits, which always fit into qint64. Signs, spaces and any other
        // characters fail.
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
        if (m_remaining > m_maxBody) {
            fail(413, QStringLiteral("message body too large (%1 bytes)").arg(m_remaining));
            return false;
        }
        m_bodyMode = BodyMode::Length;
        // Reserves the announced size, but at most 1 MiB up front, so a large announced length
        // allocates only as data arrives.
        m_body.reserve(qsizetype(qMin<qint64>(m_remaining, 1 << 20)));
    } else if (m_kind == Kind::Response) {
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
        // Only the announced length is taken; bytes after it in this call are dropped.
        const QByteArrayView part = bytes.first(qsizetype(qMin<qint64>(m_remaining, bytes.size())));
        if (!appendBody(part))
            return;
        m_remaining -= part.size();
        if (m_remaining == 0)
            m_state = State::Complete;
        break;
    }
    case BodyMode::UntilClose:
        appendBody(bytes);
        break;
    case BodyMode::Chunked:
        feedChunked(bytes);
        break;
    case BodyMode::None:
        break;
    }
}

void HttpMessageReader::feedChunked(QByteArrayView bytes)
{
    // Walks bytes through the chunk steps, possibly several per call, and keeps a partial line in
    // m_line until its newline arrives. "5\r\nhello\r\n0\r\n\r\n" goes through size 5, data hello,
    // data end, size 0, trailer and empty line to Complete.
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
        if (m_line.size() > kMaxLine) {
            fail(400, QStringLiteral("chunk line too long"));
            return;
        }
        if (nl < 0)
            return;
        i = nl + 1;
        QByteArray line = m_line;
        m_line.clear();
        if (line.endsWith('\r'))
            line.chop(1);
        if (m_chunkStep == ChunkStep::DataEnd) {
            if (!line.isEmpty()) {
                fail(400, QStringLiteral("malformed chunk end"));
                return;
            }
            m_chunkStep = ChunkStep::Size;
        } else if (m_chunkStep == ChunkStep::Size) {
            // Chunk extensions after ";" are ignored. The size has 1 to 8 hex digits, so it is at
            // most 0xFFFFFFFF.
            const qsizetype semi = line.indexOf(';');
            const QByteArray hex = (semi >= 0 ? line.left(semi) : line).trimmed();
            bool ok = !hex.isEmpty() && hex.size() <= 8;
            for (char c : hex)
                ok = ok && std::isxdigit(static_cast<unsigned char>(c));
            const qint64 size = ok ? hex.toLongLong(&ok, 16) : 0;
            if (!ok) {
                fail(400, QStringLiteral("malformed chunk size"));
                return;
            }
            // The chunk size is checked against the body limit before any of its data is read.
            if (m_body.size() + size > m_maxBody) {
                fail(413, QStringLiteral("message body too large"));
                return;
            }
            m_remaining = size;
            m_chunkStep = size == 0 ? ChunkStep::Trailer : ChunkStep::Data;
        } else { // Trailer: lines up to an empty one
            // Trailer lines are read and discarded. The first empty line completes the message,
            // and the rest of this call's bytes are not read.
            if (line.isEmpty())
                m_state = State::Complete;
        }
    }
}

} // namespace xmlrpc
