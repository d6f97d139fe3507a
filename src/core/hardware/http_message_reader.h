#pragma once
// An incremental HTTP/1.x message reader for the XML-RPC client and server: what it reads
// comes from the network, so head and body sizes are bounded.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

namespace xmlrpc {

/// One HTTP/1.x message read piece by piece from a socket. Bytes after a complete message are
/// ignored; a failure names the HTTP status that fits it (400, 405, 411, 413, 431, 501).
class HttpMessageReader
{
public:
    enum class Kind { Request, Response };
    enum class State { Head, Body, Complete, Failed };

    static constexpr qsizetype kMaxHeadBytes = 16 * 1024;
    static constexpr int kMaxHeaderLines = 100;

    HttpMessageReader(Kind kind, qint64 maxBodyBytes);

    State feed(QByteArrayView bytes);
    /// The peer closed the connection: a response without a length ends here, anything
    /// unfinished fails.
    State finish();

    State state() const { return m_state; }
    int errorStatus() const { return m_errorStatus; }
    const QString &errorText() const { return m_errorText; }

    const QByteArray &method() const { return m_method; }
    const QByteArray &target() const { return m_target; }
    int status() const { return m_status; }
    /// Value of the first header of that name (case-insensitive), empty when absent.
    QByteArray header(QByteArrayView name) const;
    const QByteArray &body() const { return m_body; }

private:
    enum class BodyMode { None, Length, Chunked, UntilClose };
    enum class ChunkStep { Size, Data, DataEnd, Trailer };

    State fail(int status, const QString &text);
    bool parseHead(QByteArrayView head);
    void feedBody(QByteArrayView bytes);
    void feedChunked(QByteArrayView bytes);
    bool appendBody(QByteArrayView bytes);

    Kind m_kind;
    qint64 m_maxBody;
    State m_state = State::Head;
    int m_errorStatus = 0;
    QString m_errorText;

    QByteArray m_head;
    QByteArray m_method, m_target;
    int m_status = 0;
    QList<QPair<QByteArray, QByteArray>> m_headers;

    BodyMode m_bodyMode = BodyMode::None;
    qint64 m_remaining = 0;
    ChunkStep m_chunkStep = ChunkStep::Size;
    QByteArray m_line;
    QByteArray m_body;
};

} // namespace xmlrpc
