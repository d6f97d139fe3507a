#pragma once
// Teach-in: the device dialogs wait until a device reports itself through its radio central
// and take its address from the report. The rules of each procedure are state machines here,
// widget-free: the wait loop (ui/hardware/teach_in_wait.h) feeds them the events of the shared
// event text one by one and carries out what they decide.

#include "core/hardware/device_channel_rules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ComLibrary;
class ProgramRegistry;
struct TEinstData;
struct THdwInterface;
template <typename T> class KeyedList;

namespace teachin {

/// One event of the shared event text, quotes removed.
struct Event
{
    QString interfaceId;
    QString address;
    QString key;
    QString value;
};

/// The events of a shared event text ("(81,\"ABC0000002:1\",\"PRESS_SHORT\",1);..."), in
/// order. Entries with fewer than three commas are left out.
QList<Event> ParseEvents(const QString &text);

/// Key assignment of an FS20 push-button sensor, as stored in the module's ZInfo.
using KeyAssignment = devrules::KeyAssignment;

/// What the wait loop does after one event, in this order: change the wait text (and the
/// status bar), set the key assignment, store the address in the current row (or field), set
/// IData, beep, show message (information), move to the next row; then, when question is set,
/// ask it (Yes/No) and hand the answer to the procedure's answer(), which decides again; end.
struct Decision
{
    QString message;
    QString waitText;
    std::optional<KeyAssignment> assignment;
    std::optional<QString> store; ///< the address as the row or field shows it
    std::optional<int> iData;
    bool beep = false;
    bool nextRow = false;
    QString question;
    bool end = false;

    bool isSkip() const
    {
        return message.isEmpty() && waitText.isEmpty() && !assignment && !store && !iData && !beep
            && !nextRow && question.isEmpty() && !end;
    }
};

QString receivedAddressQuestion(const QString &shownAddress);

extern const QString kTimeoutMessage;
extern const QString kCentralCommunicationError;

/// HomeMatic "Adresse empfangen": expected is the current row's address (may be empty).
class HmReceiveAddress
{
public:
    explicit HmReceiveAddress(const QString &expected)
        : m_expected(expected)
    {
    }
    static QString waitText();
    Decision feed(const Event &event);
    Decision answer(bool yes);

private:
    QString m_expected;
    QString m_asked;
};

/// HomeMatic "Taste registrieren" for the key at address, after ReportValueUsage succeeded.
class HmRegisterKey
{
public:
    explicit HmRegisterKey(const QString &address)
        : m_address(address)
    {
    }
    static QString waitText();
    static QString configPendingText();
    Decision feed(const Event &event);

private:
    QString m_address;
};

/// FS20 "Adresse empfangen" of a push-button sensor: rows holds the key rows' addresses in
/// shown form ("1234 1234 - 1234", empty for none), current the row to start with.
class Fs20ReceiveAddress
{
public:
    Fs20ReceiveAddress(const QStringList &rows, int current, KeyAssignment assignment);
    static QString waitText();
    Decision feed(const Event &event);
    Decision answer(bool yes);
    int currentRow() const { return m_current; }
    KeyAssignment assignment() const { return m_assignment; }

private:
    QStringList m_rows;
    int m_current = 0;
    KeyAssignment m_assignment;
    QString m_asked; // shown form of the address asked about
};

/// FHZ measuring sensor "Adresse empfangen" of module modId; fieldAddress is the address field.
class FhzSensorReceiveAddress
{
public:
    FhzSensorReceiveAddress(int modId, const QString &fieldAddress)
        : m_modId(modId)
        , m_field(fieldAddress)
    {
    }
    static QString waitText(int modId);
    Decision feed(const Event &event);

private:
    int m_modId;
    QString m_field;
};

/// Reports the "PRESS" value of every channel address to the central in turn, 100 ms apart.
/// Returns the message to show: the failure text at the first refusal, else the success text.
QString RegisterModuleKeys(ComLibrary &library, const QStringList &channelAddresses,
    const QString &centralHost, int centralPort, bool *ok = nullptr);

/// FS20 "Adresse einstellen": sends "ISTATE" "00" to interfaceAddress ":" hexAddress through
/// the bridge of the interface's type. Below 0: failure.
int SendFs20Address(ComLibrary &library, const THdwInterface &interface, const QString &hexAddress,
    const QString &centralHost, int bridgePort);

/// The bridges the FHZ procedures use, from the project's FHZ interface list.
struct BridgeNeeds
{
    bool fhz2000 = false;
    bool fhz1xxx = false;
    QString serialPort; ///< HdwAddr of the first serial-port entry
};
BridgeNeeds bridgesFor(const KeyedList<THdwInterface> &interfaces);

/// The arguments of a bridge started in configuration mode.
QStringList fhz2000ConfigArguments(const TEinstData &settings);
QStringList fhz1xxxConfigArguments(const TEinstData &settings, const QString &serialPort);

/// Starts the bridges needs asks for that do not run yet, in configuration mode, when the
/// execution runs on this PC. Returns the English failure texts (empty: none failed).
QStringList startBridgesForTeachIn(
    const ProgramRegistry &registry, const TEinstData &settings, const BridgeNeeds &needs);

} // namespace teachin
