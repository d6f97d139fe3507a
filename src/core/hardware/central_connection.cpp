/*
 * Registers this PC's callback server with the central's interface and with the FHZ bridges, and
 * unregisters it, all through ComLibrary::InitInterface. An interface id registers; an empty id
 * unregisters. Each Build or DisConnect waits kSettleMs first. The central mark and the bridge
 * list change only when the library call succeeds.
 */
#include "core/hardware/central_connection.h"

#include "core/hardware/com_library.h"
#include "core/model/einst_data.h"
#include "core/model/prompter.h"
#include "core/model/wait_ms.h"

namespace {

// Services answer a registration only after the callback server has settled.
constexpr int kSettleMs = 500;

// Falls back to the execution host, then to localhost; a blank IPCentr with IPExecE set gives the
// trimmed IPExecE.
QString centralHostOf(const TEinstData &s)
{
    QString host = s.IPCentr.trimmed();
    if (host.isEmpty())
        host = s.IPExecE.trimmed();
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

// A blank own address gives the IPv4 loopback, the same address ComLibrary::setOwnAddress listens
// on for a blank text.
QString ownHost(const TEinstData &s)
{
    const QString own = s.IPAdrOwn.trimmed();
    return own.isEmpty() ? QStringLiteral("127.0.0.1") : own;
}

} // namespace

CentralConnection::CentralConnection(
    ComLibrary &library, ComEventText &events, const TEinstData &settings)
    : m_library(library)
    , m_events(events)
    , m_settings(settings)
{
}

// Only the two known default ports can be remapped; bridgePort gives any other port back
// unchanged.
void CentralConnection::setBridgePort(int defaultPort, int port)
{
    if (defaultPort == kFhz2000Port)
        m_fhz2000Port = port;
    else if (defaultPort == kFhz1xxxPort)
        m_fhz1xxxPort = port;
}

int CentralConnection::bridgePort(int defaultPort) const
{
    if (defaultPort == kFhz2000Port)
        return m_fhz2000Port;
    if (defaultPort == kFhz1xxxPort)
        return m_fhz1xxxPort;
    return defaultPort;
}

QString CentralConnection::centralHost() const
{
    return centralHostOf(m_settings);
}

// With PortOwn 0 and the server on 50123, the URL carries 50123; with the server stopped, PortOwn
// is used as it stands.
QString CentralConnection::callbackUrl() const
{
    // The port the server really listens on: own port 0 lets it choose one.
    const int port = m_library.serverPort() > 0 ? m_library.serverPort() : m_settings.PortOwn;
    return QStringLiteral("xmlrpc://%1:%2").arg(ownHost(m_settings)).arg(port);
}

// The own address must be set before listening, because StartXMLServer refuses a null one; 0 means
// failure, which callers test with < 1.
int CentralConnection::startServer()
{
    m_library.SetParentHandle(&m_events, ComLibrary::kEventMessage);
    m_library.setOwnAddress(m_settings.IPAdrOwn.trimmed());
    return m_library.StartXMLServer(m_settings.PortOwn);
}

int CentralConnection::BuildConnectionToCent(Prompter &prompter)
{
    if (startServer() < 1)
        return kServerNotStarted;
    waitMs(kSettleMs, UserInput::HeldBack);
    if (m_library.InitInterface(callbackUrl(), ComLibrary::InterfaceIdForPort(kCentralPort),
            centralHost(), m_centralPort)
        < 0) {
        prompter.error(QStringLiteral("Fehler bei Verbindungsaufbau mit Zentrale - Abbruch"));
        return kRegistrationFailed;
    }
    m_centConnected = true;
    return kConnected;
}

bool CentralConnection::DisConnectFromCent()
{
    waitMs(kSettleMs, UserInput::HeldBack);
    // An empty id sends init with the URL alone and drops every registration kept for this host
    // and port.
    if (m_library.InitInterface(callbackUrl(), QString(), centralHost(), m_centralPort) < 0)
        return false;
    m_centConnected = false;
    return true;
}

int CentralConnection::BuildConnectionToCommonInterface(const QString &interfaceId, int port)
{
    if (startServer() < 1)
        return kServerNotStarted;
    waitMs(kSettleMs, UserInput::HeldBack);
    // The list keeps the default port, not the remapped one, and each only once.
    const QString host = m_settings.ExecEInCent ? centralHost() : ownHost(m_settings);
    if (m_library.InitInterface(callbackUrl(), interfaceId, host, bridgePort(port)) < 0)
        return kRegistrationFailed;
    if (!m_bridges.contains(port))
        m_bridges.append(port);
    return kConnected;
}

bool CentralConnection::DisConnectFromCommonInterface(int port, Prompter &prompter)
{
    waitMs(kSettleMs, UserInput::HeldBack);
    // The host the registration went to: only there does the unregistration reach it.
    const QString host = m_settings.ExecEInCent ? centralHost() : ownHost(m_settings);
    if (m_library.InitInterface(callbackUrl(), QString(), host, bridgePort(port)) < 0) {
        prompter.warning(
            QStringLiteral("Fehler bei Kommunikation mit der angegebenen Schnittstelle"));
        return false;
    }
    m_bridges.removeAll(port);
    return true;
}

QString CentralConnection::buildErrorText(int result)
{
    switch (result) {
    case kServerNotStarted:
        return QStringLiteral("Fehler beim Starten des Verbindungsservers");
    case kRegistrationFailed:
        return QStringLiteral("Fehler beim Verbindungsaufbau mit Schnittstelle ");
    default:
        return {};
    }
}
