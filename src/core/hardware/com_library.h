#pragma once
// The communication library: every conversation with BidCoS services, the execution engine and
// the bridge programs. Calls go out as XML-RPC over HTTP and wait for their answer in a local
// event loop (see xmlrpc::call); events come in through our own callback server (an XmlRpcServer)
// and are announced by a signal. Result conventions, buffer sizes and argument orders are those the
// callers rely on: buffers belong to the caller and hold zero-terminated Windows-1252 texts.
//
// One ComLibrary lives as long as the interface window. It is not thread-safe: use it from the
// thread that created it.

#include "core/hardware/xmlrpc_server.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class ComLibrary : public QObject
{
    Q_OBJECT

public:
    /// Message number that announces new events, and its code for "new event text".
    static constexpr int kEventMessage = 1134;
    static constexpr int kNewEvents = 2;

    static constexpr int kEventBufferSize = 32535;
    static constexpr int kValueBufferSize = 128;
    static constexpr int kDeviceListBufferSize = 256000;

    /// ComRunloop commands.
    static constexpr int kRunloopState = 10;
    static constexpr int kRunloopEnd = 300;

    /// Negative results of every call.
    static constexpr int kNoAnswer = -1; // no connection, time-out, HTTP error
    static constexpr int kFault = -2; // the other side answered with an XML-RPC fault
    static constexpr int kBadAnswer = -3; // an answer of the wrong form or size
    static constexpr int kBadArgument = -4;

    /// Value types of SetValue.
    static constexpr int kBoolean = 1;
    static constexpr int kText = 2;
    static constexpr int kInteger = 3;
    static constexpr int kFloat = 4;

    static constexpr int kDefaultTimeoutMs = 5000;
    static constexpr int kMaxTimeoutMs = 600000;

    explicit ComLibrary(QObject *parent = nullptr);
    ~ComLibrary() override;

    /// This PC's address: the only one the callback server listens on. Empty means the loopback
    /// address; a wildcard address ("0.0.0.0", "::") is refused: the server will not start.
    /// Takes effect at the next StartXMLServer.
    void setOwnAddress(const QString &address);
    /// Time-out of every call in ms, 1 to kMaxTimeoutMs (listing devices may take four times
    /// as long).
    void setCallTimeout(int ms);
    int callTimeout() const { return m_timeoutMs; }
    /// English description of the last failure, for logs and the command-line tool.
    const QString &lastError() const { return m_lastError; }

    /// Starts the callback server on the own address and port (0: a free port). Returns the port
    /// it listens on; below 1: not started. Calling it again for the same port changes nothing.
    int StartXMLServer(int ownPort);
    void StopXMLServer();
    /// Port the callback server listens on, 0 when stopped.
    int serverPort() const;

    /// From now on new events are announced to parent by the signal message(message, 2).
    /// A null parent silences the announcements.
    void SetParentHandle(QObject *parent, int message);

    /// Registers callbackUrl ("xmlrpc://" own address ":" own port) under interfaceId with the
    /// service at host:port; an empty id unregisters. 0 on success, below 0 on failure.
    int InitInterface(
        const QString &callbackUrl, const QString &interfaceId, const QString &host, int port);
    /// Moves the pending events, separated by ";", into buffer (up to kEventBufferSize bytes
    /// with the terminating zero). Returns the text's length: above 0 when there was news.
    int GetEventBuffer(QByteArray &buffer);
    /// Asks the service to report value key of address (refCounter: 1 to start). Above 0:
    /// accepted, 0: refused, below 0: failure.
    int ReportValueUsage(const QString &address, const QString &valueKey, int refCounter,
        const QString &host, int port);
    /// The service's device list as records "[ADDRESS:...]" in the first size bytes of buffer.
    /// 0: the buffer holds the list; otherwise the buffer holds a text beginning "ERROR", or
    /// the result is the size needed (the list is kept a few seconds for that second call).
    /// mode must be 0.
    int DeviceList(QByteArray &buffer, int size, int mode, const QString &host, int port);
    /// buffer holds the device address on entry and the answer ("address",value) on return.
    /// 0 or more: the answer's length; below 0: failure (the buffer then is unchanged).
    int GetValue(QByteArray &buffer, const QString &valueKey, const QString &host, int port);
    /// Sets value key of address to value, read as valueType (kBoolean ... kFloat). 0 on
    /// success, below 0 on failure.
    int SetValue(const QString &address, const QString &valueKey, const QString &value,
        int valueType, const QString &host, int port);
    /// Sends command to the execution engine; its answer text goes into the first size bytes of
    /// buffer. Above 0: done (the answer's length).
    int ComRunloop(QByteArray &buffer, int command, int size, const QString &host, int port);
    /// Sends command ("IFCOUNT", "ENDPGM") to a bridge and returns its numeric answer; below 0
    /// when there was none.
    int Command(const QString &command, const QString &host, int port);

    /// Ids registered through InitInterface and not yet unregistered: events are accepted for
    /// these only, and only from the host each was registered with (this PC's own addresses
    /// count as one host).
    QStringList registeredInterfaces() const { return m_interfaces.keys(); }
    /// Whether the callback server lets a connection from this address in: this PC and the
    /// hosts of the registered interfaces only; everyone else is closed at once.
    bool acceptsCaller(const QHostAddress &peer) const;

    /// Answers one request body of the callback server (the XML-RPC response body); sender is
    /// the address the request came from.
    QByteArray handleCallback(QByteArrayView requestBody, const QHostAddress &sender);

    /// The text of a buffer up to its first zero byte.
    static QString bufferText(const QByteArray &buffer);
    /// Writes text and a zero into buffer (growing it when needed): the input of GetValue.
    static void setBufferText(QByteArray &buffer, const QString &text);
    /// The interface id the system uses for a library port ("81" for 2001, "10070" for 12000).
    static QString InterfaceIdForPort(int port);
    /// One event in the form of the shared event text: (id,"address","KEY",value). False with
    /// an error text when a field is missing, of the wrong type or not plain.
    static bool FormatEventEntry(const QVariantList &params, QString &entry, QString &error);
    /// The device list text of a listDevices answer: one record per description whose address
    /// and type are plain; device records carry CHILDREN:{...}, channel records PARENT_TYPE
    /// and DIRECTION. Texts that could break the record syntax are left out.
    static QString FormatDeviceList(const QVariantList &descriptions);

Q_SIGNALS:
    void message(int message, int lParam);

private:
    struct Registration
    {
        QString endpoint; // "host:port" as the caller named it
        QHostAddress peer; // the address the registration went to
    };

    int fail(int code, const QString &text);
    int remoteCall(const QString &host, int port, const QString &method, const QVariantList &params,
        QVariant &value, int timeoutMs, qint64 maxAnswerBytes,
        const std::function<void(const QHostAddress &)> &onConnected = {});
    QVariant dispatch(const QString &method, const QVariantList &params, bool nested,
        const QHostAddress &sender, int &faultCode, QString &faultText);
    void appendEvent(const QString &entry);
    void announceSoon();

    XmlRpcServer m_server;
    QHostAddress m_ownAddress = QHostAddress(QHostAddress::LocalHost);
    QPointer<QObject> m_parent;
    int m_message = kEventMessage;
    bool m_announceQueued = false;
    QList<QByteArray> m_pending; // event entries not yet taken by GetEventBuffer
    qsizetype m_pendingBytes = 0;
    QHash<QString, Registration> m_interfaces; // by interface id
    int m_timeoutMs = kDefaultTimeoutMs;
    QString m_lastError;

    // The list of the last DeviceList call that asked for a bigger buffer.
    QString m_keptListEndpoint;
    QByteArray m_keptList;
    qint64 m_keptListTime = 0;
};

/// Appends one event batch to the shared event text: emptied first when longer than 2048
/// characters, then the batch and ";".
void AppendEventBatch(QString &eventText, const QString &batch);

/// The shared event text of the workstation: it receives the library's announcements and
/// takes every new batch into its text. Teach-in procedures read and empty it.
class ComEventText : public QObject
{
    Q_OBJECT

public:
    /// Becomes library's announcement receiver for ComLibrary::kEventMessage.
    explicit ComEventText(ComLibrary &library, QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    /// The text so far; the shared text is empty afterwards.
    QString take();
    void clear() { m_text.clear(); }

Q_SIGNALS:
    void appended();

private:
    void onMessage(int message, int lParam);

    ComLibrary &m_library;
    QString m_text;
};
