/*
 * Holds the widget-free teach-in logic for radio modules. The bridge or central reports events as
 * text, ParseEvents splits them, and one of the stateful classes turns each Event passed to feed
 * into a Decision. The Decision tells the caller to store an address, ask a question, change the
 * wait text, show a message, beep or end. When feed asks a question, the caller's reply goes to
 * answer, which uses the address remembered when the question was asked. Helper functions register
 * keys and send FS20 addresses through ComLibrary and start the bridge programs a teach-in needs.
 */
#include "core/hardware/teach_in.h"

#include "core/hardware/com_library.h"
#include "core/hardware/program_registry.h"
#include "core/hardware/radio_address.h"
#include "core/model/einst_data.h"
#include "core/model/keyed_list.h"
#include "core/model/records.h"
#include "core/model/wait_ms.h"

#include <QDir>
#include <QProcess>

namespace teachin {

const QString kTimeoutMessage = QStringLiteral(
    "Es wurde bisher keine gültige Meldung zu dem aktuellen Modul empfangen. Daher hat das "
    "FHZ2000-Interface den Konfigurationsvorgang beendet.");
const QString kCentralCommunicationError
    = QStringLiteral("Fehler bei Kommunikation mit Zentrale - Abbruch");

namespace {

const QString kWaitForAddress = QStringLiteral("Warte auf Adresse\n");

bool sameAddress(const QString &a, const QString &b)
{
    // Compared without surrounding blanks and ignoring case, so "1a2b " matches "1A2B".
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

QString serialPart(const QString &address)
{
    // Returns the part before the first ':', or the whole trimmed text when there is no ':'.
    return address.section(u':', 0, 0).trimmed();
}

Decision ended(bool beep = true)
{
    // A Decision that ends the teach-in; ended(false) ends without a beep.
    Decision d;
    d.beep = beep;
    d.end = true;
    return d;
}

QString executionEndpoint(const TEinstData &s)
{
    // Falls back to the central host when no execution host is set. The result is "host:port".
    QString host = s.IPExecE.trimmed();
    if (host.isEmpty())
        host = s.IPCentr.trimmed();
    return host + u':' + QString::number(s.PortExecE);
}

} // namespace

QList<Event> ParseEvents(const QString &text)
{
    QList<Event> out;
    // Entries are split on ';' with empty ones skipped. Each entry loses its first and last
    // character, quotes are removed from every field, and entries with fewer than four fields are
    // ignored.
    const QStringList entries = text.split(u';', Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        if (entry.size() < 2)
            continue;
        QStringList fields = entry.mid(1, entry.size() - 2).split(u',');
        if (fields.size() < 4)
            continue;
        for (QString &f : fields)
            f.remove(u'"');
        // Fields from the fourth on are joined back with ',', so a last field containing commas
        // stays whole.
        out.append({ fields.at(0), fields.at(1), fields.at(2), fields.mid(3).join(u',') });
    }
    return out;
}

QString receivedAddressQuestion(const QString &shownAddress)
{
    return QStringLiteral("Es wurde die Adresse %1 empfangen, soll diese in die aktuelle Zeile "
                          "eingesetzt werden?")
        .arg(shownAddress);
}

// HomeMatic "Adresse empfangen" ---------------------------------------------------------------

QString HmReceiveAddress::waitText()
{
    return kWaitForAddress
        + QStringLiteral("Bitte betätigen Sie die Konfigurationstaste des Moduls");
}

Decision HmReceiveAddress::feed(const Event &event)
{
    static const QStringList keys { QStringLiteral("PRESS_SHORT"), QStringLiteral("PRESS_LONG"),
        QStringLiteral("SEQUENCE_OK") };
    Decision d;
    // Other keys end nothing. An INSTALL_TEST from the expected address only shows a hint.
    if (!keys.contains(event.key)) {
        if (event.key == u"INSTALL_TEST" && !m_expected.trimmed().isEmpty()
            && sameAddress(event.address, m_expected))
            d.message = QStringLiteral("Es wurde nur eine Test-Meldung der Taste empfangen, "
                                       "wahrscheinlich ist die Taste nicht registriert.");
        return d;
    }
    // The expected address was pressed, so the teach-in ends with nothing to store.
    if (sameAddress(event.address, m_expected))
        return ended();
    if (!m_expected.trimmed().isEmpty()) {
        // A different address arrived while the row already has one. Ask, and keep it for
        // answer().
        m_asked = event.address.trimmed();
        d.question = receivedAddressQuestion(m_asked);
        return d;
    }
    // The row is empty, so the address is taken at once.
    d.store = event.address.trimmed();
    d.beep = true;
    d.end = true;
    return d;
}

Decision HmReceiveAddress::answer(bool yes)
{
    // Always ends, without a beep, and stores the remembered address only on yes.
    Decision d = ended(false);
    if (yes)
        d.store = m_asked;
    return d;
}

// HomeMatic "Taste registrieren" --------------------------------------------------------------

QString HmRegisterKey::waitText()
{
    return QStringLiteral(
        "Bitte betätigen Sie die aktuelle Taste, falls angefordert vorher die Konfigurationstaste");
}

QString HmRegisterKey::configPendingText()
{
    return QStringLiteral("Bitte betätigen Sie die Konfigurationstaste und nach einigen Sekunden "
                          "dann die aktuelle Taste");
}

Decision HmRegisterKey::feed(const Event &event)
{
    static const QStringList keys { QStringLiteral("SEQUENCE_OK"), QStringLiteral("PRESS_SHORT"),
        QStringLiteral("PRESS_LONG"), QStringLiteral("PRESS") };
    Decision d;
    // Matched on the part before ':', so any channel with the module's serial counts. An empty
    // serial never matches.
    if (event.key == u"CONFIG_PENDING"
        && serialPart(event.address).compare(serialPart(m_address), Qt::CaseInsensitive) == 0
        && !serialPart(m_address).isEmpty()) {
        d.waitText = configPendingText();
        return d;
    }
    // Only a press on the exact channel address ends the registration.
    if (keys.contains(event.key) && sameAddress(event.address, m_address)) {
        d = ended();
        d.message = QStringLiteral("Taste erfolgreich registriert");
    }
    return d;
}

QString RegisterModuleKeys(ComLibrary &library, const QStringList &channelAddresses,
    const QString &centralHost, int centralPort, bool *ok)
{
    for (qsizetype i = 0; i < channelAddresses.size(); ++i) {
        // Waits 100 ms between channels. The first result of 0 or less stops the loop; channels
        // sent before it stay registered.
        if (i > 0)
            waitMs(100, UserInput::HeldBack);
        if (library.ReportValueUsage(
                channelAddresses.at(i), QStringLiteral("PRESS"), 1, centralHost, centralPort)
            <= 0) {
            if (ok)
                *ok = false;
            return kCentralCommunicationError;
        }
    }
    if (ok)
        *ok = true;
    return QStringLiteral("Registrierung erfolgreich. Wählen Sie nun im Menü \"Zentrale\" des "
                          "Displaywandtasters die Aktion \"Übernehmen\" aus damit die einzelnen "
                          "Positionen aktiviert werden.");
}

// FS20 "Adresse empfangen" --------------------------------------------------------------------

Fs20ReceiveAddress::Fs20ReceiveAddress(
    const QStringList &rows, int current, KeyAssignment assignment)
    : m_rows(rows)
    , m_current(current < 0 || current >= rows.size() ? 0 : current)
    , m_assignment(assignment)
{
}

QString Fs20ReceiveAddress::waitText()
{
    return kWaitForAddress
        + QStringLiteral("Bitte betätigen Sie die entsprechende Taste des Moduls");
}

Decision Fs20ReceiveAddress::feed(const Event &event)
{
    Decision d;
    // A timeout ends the teach-in at once with the message.
    if (event.key == u"INST-TIMEOUT") {
        d.message = kTimeoutMessage;
        d.end = true;
        return d;
    }
    if (event.key != u"FS20" || m_rows.isEmpty())
        return d;
    // The bridge may name its interface in front of the device's address.
    const QString reported = event.address.section(u':', -1).trimmed().toUpper();
    const AddressResult shown = HexToFs20(reported);
    // Reports that are not 6 valid hex digits are ignored, and waiting goes on.
    if (!shown.ok() || shown.text.isEmpty())
        return d;

    // In Auto mode the first valid event decides: command 18 or 21 means Single, anything else
    // Pairs. d.assignment reports it once, because later events see the fixed mode.
    if (m_assignment == KeyAssignment::Auto) {
        const int command = event.value.trimmed().toInt();
        m_assignment
            = command == 18 || command == 21 ? KeyAssignment::Single : KeyAssignment::Pairs;
        d.assignment = m_assignment;
    }
    const QString row = m_rows.at(m_current);
    const AddressResult expected = Fs20ToHex(row);
    // The row already holds this address, so the teach-in is finished.
    if (expected.ok() && expected.text == reported) {
        d.beep = true;
        d.end = true;
        return d;
    }
    // A blank or all-zero row is free. A row that fails to parse counts as filled and leads to the
    // question.
    const bool rowEmpty = expected.ok() && (expected.text.isEmpty() || expected.text == u"000000");
    if (!rowEmpty) {
        m_asked = shown.text;
        d.question = receivedAddressQuestion(shown.text);
        return d;
    }
    d.store = shown.text;
    d.beep = true;
    // m_rows keeps the FS20 form because Fs20ToHex parses it again on the next event. Then move to
    // the next row, or end after the last one.
    m_rows[m_current] = shown.text;
    if (m_current + 1 < m_rows.size()) {
        ++m_current;
        d.nextRow = true;
    } else {
        d.end = true;
    }
    return d;
}

Decision Fs20ReceiveAddress::answer(bool yes)
{
    Decision d;
    // Yes replaces the current row and ends. No leaves the Decision empty, so waiting goes on.
    if (yes) {
        d.store = m_asked;
        m_rows[m_current] = m_asked;
        d.end = true;
    }
    return d;
}

// FHZ measuring sensor "Adresse empfangen" ----------------------------------------------------

QString FhzSensorReceiveAddress::waitText(int modId)
{
    // Ids 2700 to 2749 are the HMS range that feed handles separately.
    if (modId >= 2700 && modId <= 2749)
        return kWaitForAddress + QStringLiteral("Bitte legen Sie nun die Batterien ein");
    return kWaitForAddress + QStringLiteral("Bitte überprüfen Sie ob das Gerät in Betrieb ist.");
}

Decision FhzSensorReceiveAddress::feed(const Event &event)
{
    Decision d;
    if (event.key == u"INST-TIMEOUT") {
        d.message = kTimeoutMessage;
        d.end = true;
        return d;
    }
    bool numeric = false;
    // The value must parse as a number; any fraction is dropped by the int cast.
    const int n = int(event.value.trimmed().toDouble(&numeric));
    if (!numeric)
        return d;

    if (m_modId >= 2700 && m_modId <= 2749) {
        // Example: module 2703 accepts only INSTHMS events whose value is 3.
        if (event.key != u"INSTHMS" || n != m_modId - 2700)
            return d;
        const AddressResult decimal = HmsHexToDecimal(event.address);
        if (!decimal.ok() || decimal.text.isEmpty())
            return d;
        // The address is stored only when it differs from the field; the teach-in beeps and ends
        // either way.
        if (decimal.text != m_field.trimmed()) {
            d.store = decimal.text;
            m_field = decimal.text;
        }
        d.beep = true;
        d.end = true;
        return d;
    }

    struct Group
    {
        int modId;
        const char16_t *key;
        int n;
        int iDataOffset;
    };
    // Each row gives a module id, the event key, the required value and the offset added to that
    // value for iData. Example: 2755 with value 2 gives iData 12.
    static const Group groups[] = {
        { 2750, u"INST-ES-DEV", 2, 0 },
        { 2760, u"INST-ES-DEV", 1, 0 },
        { 2761, u"INST-ES-DEV", 3, 0 },
        { 2755, u"INST-EM-DEV", 2, 10 },
        { 2765, u"INST-EM-DEV", 1, 10 },
        { 2766, u"INST-EM-DEV", 3, 10 },
    };
    for (const Group &g : groups) {
        if (g.modId != m_modId || event.key != QStringView(g.key) || n != g.n)
            continue;
        const QString address = event.address.trimmed();
        // An empty address is ignored, and waiting goes on.
        if (address.isEmpty())
            return d;
        d.iData = n + g.iDataOffset;
        if (address != m_field.trimmed()) {
            d.store = address;
            m_field = address;
        }
        d.beep = true;
        d.end = true;
        return d;
    }
    return d;
}

// FS20 actuator "Adresse einstellen" ----------------------------------------------------------

int SendFs20Address(ComLibrary &library, const THdwInterface &interface, const QString &hexAddress,
    const QString &centralHost, int bridgePort)
{
    // Addresses the interface address, ':' and the hex address, and sends ISTATE "00" as text. The
    // library's result is returned unchanged.
    return library.SetValue(interface.HdwAddr.trimmed() + u':' + hexAddress,
        QStringLiteral("ISTATE"), QStringLiteral("00"), ComLibrary::kText, centralHost, bridgePort);
}

// Bridges -------------------------------------------------------------------------------------

BridgeNeeds bridgesFor(const KeyedList<THdwInterface> &interfaces)
{
    BridgeNeeds needs;
    for (qsizetype i = 0; i < interfaces.count(); ++i) {
        const THdwInterface &f = *interfaces.at(i);
        // IType below 2001 needs the FHZ2000 bridge and every other type the FHZ1xxx bridge. Only
        // the first interface of type 2001 supplies the serial port.
        if (f.IType < 2001) {
            needs.fhz2000 = true;
        } else {
            needs.fhz1xxx = true;
            if (f.IType == 2001 && needs.serialPort.isEmpty())
                needs.serialPort = f.HdwAddr.trimmed();
        }
    }
    return needs;
}

QStringList fhz2000ConfigArguments(const TEinstData &settings)
{
    return { executionEndpoint(settings), QStringLiteral("CFG") };
}

QStringList fhz1xxxConfigArguments(const TEinstData &settings, const QString &serialPort)
{
    return { serialPort, executionEndpoint(settings), QStringLiteral("CFG") };
}

QStringList startBridgesForTeachIn(
    const ProgramRegistry &registry, const TEinstData &settings, const BridgeNeeds &needs)
{
    QStringList errors;
    // With ExecEInCent set nothing is started, and the list is empty.
    if (settings.ExecEInCent)
        return errors;
    bool started = false;
    const auto start = [&](const QString &name, const QStringList &arguments) {
        const QString path = ProgramFile(settings.ProgramDir, name);
        // A bridge that is already running is left alone and does not trigger the wait.
        if (registry.isRunning(path))
            return;
        QProcess process;
        process.setProgram(path);
        process.setArguments(arguments);
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        // The bridge is started detached with null standard streams. A failure adds an error, but
        // the other bridge is still tried.
        if (process.startDetached())
            started = true;
        else
            errors.append(QStringLiteral("cannot start %1").arg(path));
    };
    if (needs.fhz2000)
        start(QStringLiteral("FHZ2000Bridge"), fhz2000ConfigArguments(settings));
    if (needs.fhz1xxx)
        start(QStringLiteral("FHZ1xxxBridge"), fhz1xxxConfigArguments(settings, needs.serialPort));
    // A bridge needs a moment before it takes registrations.
    if (started)
        waitMs(1000, UserInput::HeldBack);
    // An empty list means every needed bridge was already running or has been started.
    return errors;
}

} // namespace teachin
