#pragma once
// The connection of this PC's callback server with the central unit's BidCoS interface and
// with the FHZ bridges, as the device dialogs need it before a teach-in. One CentralConnection
// lives beside the ComLibrary and the shared event text (the interface window's); it keeps the
// central-connected mark from a successful BuildConnectionToCent to the matching disconnect.

#include <QList>
#include <QString>

class ComEventText;
class ComLibrary;
class Prompter;
struct TEinstData;

class CentralConnection
{
public:
    /// Results of the Build functions.
    static constexpr int kConnected = 0;
    static constexpr int kServerNotStarted = 1;
    static constexpr int kRegistrationFailed = 2;

    static constexpr int kCentralPort = 2001;
    static constexpr int kFhz2000Port = 12000;
    static constexpr int kFhz1xxxPort = 12001;

    /// All references must outlive the connection; settings are read at every call.
    CentralConnection(ComLibrary &library, ComEventText &events, const TEinstData &settings);

    /// Ports of the central's BidCoS interface and of the bridges; the defaults above.
    void setCentralPort(int port) { m_centralPort = port; }
    int centralPort() const { return m_centralPort; }
    void setBridgePort(int defaultPort, int port);
    int bridgePort(int defaultPort) const;

    /// CENTIP, or EXECIP when it is empty, or "localhost".
    QString centralHost() const;

    /// "xmlrpc://" own address ":" own port (the port the callback server listens on).
    QString callbackUrl() const;

    /// Starts the callback server and registers it with the central (interface "81"). 0 when
    /// connected; 1 when the server did not start (nothing shown); 2 when the central refused
    /// or did not answer, after showing "Fehler bei Verbindungsaufbau mit Zentrale - Abbruch".
    int BuildConnectionToCent(Prompter &prompter);
    /// Unregisters from the central; clears the mark on success. False on failure.
    bool DisConnectFromCent();
    bool isCentConnected() const { return m_centConnected; }

    /// The same with a bridge: "10070" at 12000 (FHZ 2000) or "10071" at 12001 (FHZ 1000/1300),
    /// on the central when the execution runs there and on this PC otherwise. 0, 1 or 2;
    /// nothing is shown.
    int BuildConnectionToCommonInterface(const QString &interfaceId, int port);
    /// Unregisters from the bridge at port; a failure shows "Fehler bei Kommunikation mit der
    /// angegebenen Schnittstelle" as a warning and gives false.
    bool DisConnectFromCommonInterface(int port, Prompter &prompter);

    /// Default ports (12000, 12001) of the bridges registered with and not yet unregistered.
    QList<int> connectedBridgePorts() const { return m_bridges; }

    /// What callers show for a failed Build result.
    static QString buildErrorText(int result);

private:
    int startServer();

    ComLibrary &m_library;
    ComEventText &m_events;
    const TEinstData &m_settings;
    int m_centralPort = kCentralPort;
    int m_fhz2000Port = kFhz2000Port;
    int m_fhz1xxxPort = kFhz1xxxPort;
    bool m_centConnected = false;
    QList<int> m_bridges;
};
