/*
 * Runs the teach-in procedures that the device dialogs start. Most entry points follow one path:
 * connect to the central or the bridges, pick a start row, build a rule machine from
 * core/hardware/teach_in.h and open a WaitSession. They then hand waitForEvents a feed lambda, an
 * optional answer lambda and Effects that write results back into the rows or fields.
 * waitForEvents polls the shared event text, and carryOut applies each Decision, asking yes/no
 * questions until one ends the procedure. The session's destructor restores the buttons and clears
 * the event text, so leftovers never reach the next procedure.
 */
#include "ui/hardware/teach_in_wait.h"

#include "core/hardware/central_connection.h"
#include "core/hardware/com_library.h"
#include "core/hardware/radio_address.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "core/model/wait_ms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace teachin;

namespace {

// Shown in the dialog's status bar when a session is opened with statusWait.
const QString kWaitStatus = QStringLiteral("Warte auf Empfang");

// The wait window with the dialog's buttons held disabled; everything is given back when it
// goes, also when the dialog went first.
class WaitSession
{
public:
    // Each non-null button's enabled state is recorded before it is disabled, so the destructor
    // restores the states as they were instead of enabling every button.
    WaitSession(TeachInContext &context, const QString &text, bool statusWait)
        : m_context(context)
        , m_dialog(context.dialog)
    {
        for (QWidget *b : context.buttons) {
            if (!b)
                continue;
            m_buttons.append({ b, b->isEnabled() });
            b->setEnabled(false);
        }
        // Parented to the dialog, so it goes when the dialog goes; the QPointer then reads null,
        // which pass treats like a cancel.
        m_window = new QWidget(context.dialog, Qt::Dialog | Qt::WindowStaysOnTopHint);
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->setObjectName(QStringLiteral("WaitF"));
        m_window->setWindowTitle(QStringLiteral("Meldung"));
        m_text = new QLabel(text, m_window);
        m_text->setObjectName(QStringLiteral("WaitLbl"));
        m_text->setAlignment(Qt::AlignCenter);
        m_text->setWordWrap(true);
        m_text->setMinimumWidth(340);
        auto *cancel = new QPushButton(QStringLiteral("Abbruch"), m_window);
        cancel->setObjectName(QStringLiteral("AbbruchBtn"));
        QObject::connect(cancel, &QPushButton::clicked, m_window, [this] { m_cancelled = true; });
        auto *row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(cancel);
        row->addStretch();
        auto *layout = new QVBoxLayout(m_window);
        layout->addWidget(m_text, 1);
        layout->addLayout(row);
        m_window->adjustSize();
        if (context.dialog) {
            const QRect d = context.dialog->frameGeometry();
            // For a dialog frame at left 100, top 50, width 400, height 300, the window is moved
            // to (250, 175).
            m_window->move((d.left() + d.width()) / 2, (d.top() + d.height()) / 2);
        }
        m_window->show();
        m_window->raise();
        if (statusWait)
            setStatus(kWaitStatus);
    }

    ~WaitSession()
    {
        // A short pause with input held back, then pending events are processed; clearing the
        // events after that drops anything that arrived during the end of the procedure.
        waitMs(250, UserInput::HeldBack);
        QApplication::processEvents();
        m_context.events.clear();
        // data() may be null when the window already went with the dialog; deleting null does
        // nothing.
        delete m_window.data();
        for (const auto &[button, enabled] : m_buttons)
            if (button)
                button->setEnabled(enabled);
        // The status callback writes to the dialog's status bar, so it is only called while the
        // dialog still exists.
        if (m_dialog)
            setStatus(QString());
    }

    // False when the user cancelled or the dialog is gone.
    bool pass(int sleepMs, bool raiseEveryPass)
    {
        // Input is allowed while sleeping so the "Abbruch" click can set m_cancelled. m_hadDialog
        // tells a session opened without a dialog apart from one whose dialog was destroyed
        // meanwhile.
        waitMs(sleepMs, UserInput::Allowed);
        if (m_cancelled || !m_window || (m_hadDialog && !m_dialog))
            return false;
        // Without raiseEveryPass the window is raised every 21st pass, which at 20 ms sleeps is
        // roughly every 420 ms. m_passes only counts in that case, because of the short-circuit.
        if (raiseEveryPass || ++m_passes % 21 == 0)
            m_window->raise();
        return true;
    }

    void setText(const QString &text)
    {
        if (m_window)
            m_text->setText(text);
    }

    void setStatus(const QString &text)
    {
        if (m_context.status)
            m_context.status(text);
    }

private:
    TeachInContext &m_context;
    QPointer<QWidget> m_dialog;
    // Relies on declaration order: m_dialog is declared above, so it is already set when this
    // initializer runs.
    bool m_hadDialog = !m_dialog.isNull();
    QList<std::pair<QPointer<QWidget>, bool>> m_buttons;
    QPointer<QWidget> m_window;
    QLabel *m_text = nullptr;
    bool m_cancelled = false;
    int m_passes = 0;
};

// What a procedure's decisions act on.
struct Effects
{
    // An empty function means the matching part of a Decision is ignored.
    std::function<void(const QString &)> store;
    std::function<void(int)> iData;
    std::function<void(KeyAssignment)> assignment;
    std::function<void()> nextRow;
};

// Carries out one decision and, while it asks, the decisions that follow the answers. True
// when the procedure ends.
bool carryOut(TeachInContext &context, WaitSession &session, Decision d,
    const std::function<Decision(bool)> &answer, const Effects &fx)
{
    // The effects run in a fixed order: text, assignment, store, IData, beep, message, next row.
    // So an address is stored before the message about it appears.
    while (true) {
        if (!d.waitText.isEmpty()) {
            session.setText(d.waitText);
            session.setStatus(d.waitText);
        }
        if (d.assignment && fx.assignment)
            fx.assignment(*d.assignment);
        if (d.store && fx.store)
            fx.store(*d.store);
        if (d.iData && fx.iData)
            fx.iData(*d.iData);
        if (d.beep)
            context.prompter.beep();
        if (!d.message.isEmpty())
            context.prompter.information(d.message);
        if (d.nextRow && fx.nextRow)
            fx.nextRow();
        // With no answer function, a decision that carries a question is not asked and simply
        // returns its end flag.
        if (d.question.isEmpty() || !answer)
            return d.end;
        const bool yes = context.prompter.question(d.question, Prompter::Buttons::YesNo)
            == Prompter::Answer::Yes;
        d = answer(yes);
    }
}

// The common loop: takes the shared event text whenever it holds something and hands its
// events to feed one by one.
TeachInResult waitForEvents(TeachInContext &context, WaitSession &session, int sleepMs,
    bool raiseEveryPass, const std::function<Decision(const Event &)> &feed,
    const std::function<Decision(bool)> &answer, const Effects &fx)
{
    // take() empties the shared text, so no event is fed twice. Once a decision ends the
    // procedure, the rest of that batch is not fed.
    while (session.pass(sleepMs, raiseEveryPass)) {
        if (context.events.isEmpty())
            continue;
        for (const Event &e : ParseEvents(context.events.take()))
            if (carryOut(context, session, feed(e), answer, fx))
                return TeachInResult::Done;
    }
    // pass returns false only on cancel or a vanished window or dialog; both count as Cancelled.
    return TeachInResult::Cancelled;
}

bool connectToCentral(TeachInContext &context)
{
    // An existing connection is reused, and nothing is shown.
    if (context.connection.isCentConnected())
        return true;
    if (context.status)
        context.status(QStringLiteral("Verbindung zu Zentrale wird aufgebaut"));
    const int r = context.connection.BuildConnectionToCent(context.prompter);
    if (context.status)
        context.status(QString());
    // The central's own refusal was shown by the connection.
    if (r == CentralConnection::kServerNotStarted)
        context.prompter.error(CentralConnection::buildErrorText(r));
    return r == CentralConnection::kConnected;
}

// Starts the bridges the project needs and registers with them; false (after the message)
// when no bridge could be reached.
bool connectToBridges(TeachInContext &context)
{
    // Bridges are started only when a registry is given. A bridge port that is already connected
    // counts as success without reconnecting.
    const BridgeNeeds needs = bridgesFor(context.project.FHZInterfList);
    if (context.registry)
        startBridgesForTeachIn(*context.registry, context.project.EinstData, needs);
    if (context.status)
        context.status(QStringLiteral("Verbindung zu Zentrale wird aufgebaut"));
    // failure keeps the last error code. If neither bridge is needed, connected stays false and
    // the error for kRegistrationFailed is shown.
    int failure = CentralConnection::kRegistrationFailed;
    bool connected = false;
    const auto connectTo = [&](const QString &id, int port) {
        if (context.connection.connectedBridgePorts().contains(port)) {
            connected = true;
            return;
        }
        const int r = context.connection.BuildConnectionToCommonInterface(id, port);
        if (r == CentralConnection::kConnected)
            connected = true;
        else
            failure = r;
    };
    if (needs.fhz2000)
        connectTo(QStringLiteral("10070"), CentralConnection::kFhz2000Port);
    if (needs.fhz1xxx)
        connectTo(QStringLiteral("10071"), CentralConnection::kFhz1xxxPort);
    if (context.status)
        context.status(QString());
    // One reachable bridge is enough to succeed.
    if (!connected)
        context.prompter.error(CentralConnection::buildErrorText(failure));
    return connected;
}

// For an empty table the result is -1. Otherwise the current row is used when it is in range: with
// 3 rows, current 1 gives 1, and current -1 or 5 gives 0.
int startRow(const TeachInRows &rows)
{
    const int n = rows.count();
    if (n <= 0)
        return -1;
    const int current = rows.current();
    return current >= 0 && current < n ? current : 0;
}

} // namespace

TeachInResult HmReceiveAddressTeachIn(TeachInContext &context, const TeachInRows &rows)
{
    if (!connectToCentral(context))
        return TeachInResult::Failed;
    const int row = startRow(rows);
    if (row < 0)
        return TeachInResult::Failed;
    // The machine is seeded with the row's present address, and store always writes into that one
    // row.
    HmReceiveAddress machine(rows.address(row));
    WaitSession session(context, HmReceiveAddress::waitText(), true);
    Effects fx;
    fx.store = [&](const QString &address) { rows.setAddress(row, address); };
    return waitForEvents(
        context, session, 20, false, [&](const Event &e) { return machine.feed(e); },
        [&](bool yes) { return machine.answer(yes); }, fx);
}

TeachInResult HmRegisterKeyTeachIn(TeachInContext &context, const QString &address)
{
    if (!connectToCentral(context))
        return TeachInResult::Failed;
    // The key is registered through the library with "PRESS" and 1. A result of 0 or below counts
    // as a communication error, and no wait window opens.
    if (context.library.ReportValueUsage(address.trimmed(), QStringLiteral("PRESS"), 1,
            context.connection.centralHost(), context.connection.centralPort())
        <= 0) {
        context.prompter.warning(kCentralCommunicationError);
        return TeachInResult::Failed;
    }
    // Pauses before waiting, with input held back, so the registration can take effect first.
    waitMs(500, UserInput::HeldBack);
    HmRegisterKey machine(address.trimmed());
    WaitSession session(context, HmRegisterKey::waitText(), false);
    return waitForEvents(
        context, session, 20, true, [&](const Event &e) { return machine.feed(e); }, {}, {});
}

TeachInResult HmRegisterModuleTeachIn(TeachInContext &context, const QStringList &addresses)
{
    if (!connectToCentral(context))
        return TeachInResult::Failed;
    bool ok = false;
    // RegisterModuleKeys returns the text to show and reports success through ok; no wait window
    // is used.
    const QString text = RegisterModuleKeys(context.library, addresses,
        context.connection.centralHost(), context.connection.centralPort(), &ok);
    if (ok)
        context.prompter.information(text);
    else
        context.prompter.warning(text);
    return ok ? TeachInResult::Done : TeachInResult::Failed;
}

TeachInResult Fs20ReceiveAddressTeachIn(TeachInContext &context, const TeachInRows &rows,
    std::function<KeyAssignment()> assignment, std::function<void(KeyAssignment)> setAssignment)
{
    if (!connectToBridges(context))
        return TeachInResult::Failed;
    int row = startRow(rows);
    if (row < 0)
        return TeachInResult::Failed;
    // Every row's address is given to the machine, not just the current one.
    QStringList addresses;
    for (int i = 0; i < rows.count(); ++i)
        addresses.append(rows.address(i));
    // A hidden assignment counts as automatic and is never changed.
    Fs20ReceiveAddress machine(addresses, row, assignment ? assignment() : KeyAssignment::Auto);
    // The start row is selected in the table before waiting begins.
    rows.setCurrent(row);
    WaitSession session(context, Fs20ReceiveAddress::waitText(), true);
    Effects fx;
    fx.store = [&](const QString &address) { rows.setAddress(row, address); };
    // store captures row by reference, so after nextRow the following addresses go into the newly
    // selected row.
    fx.nextRow = [&] { rows.setCurrent(++row); };
    // Left empty when the assignment is hidden, so assignment decisions change nothing.
    if (assignment)
        fx.assignment = setAssignment;
    return waitForEvents(
        context, session, 50, false, [&](const Event &e) { return machine.feed(e); },
        [&](bool yes) { return machine.answer(yes); }, fx);
}

TeachInResult FhzSensorReceiveAddressTeachIn(TeachInContext &context, int modId,
    std::function<QString()> fieldAddress, std::function<void(const QString &)> setFieldAddress,
    std::function<void(int)> setIData)
{
    if (!connectToBridges(context))
        return TeachInResult::Failed;
    // No row is involved; a missing field reader starts the machine with an empty address.
    FhzSensorReceiveAddress machine(modId, fieldAddress ? fieldAddress() : QString());
    WaitSession session(context, FhzSensorReceiveAddress::waitText(modId), true);
    Effects fx;
    fx.store = setFieldAddress;
    fx.iData = setIData;
    return waitForEvents(
        context, session, 20, false, [&](const Event &e) { return machine.feed(e); }, {}, fx);
}

TeachInResult Fs20SetActuatorAddress(TeachInContext &context, const QString &interfaceName,
    const QString &shownAddress, QAbstractButton *button)
{
    // The button can be deleted while waitMs lets input through, so it is only touched through the
    // guard.
    QPointer<QAbstractButton> guard(button);
    if (guard)
        guard->setEnabled(false);
    const auto enableAgain = [&] {
        if (guard)
            guard->setEnabled(true);
    };
    // An empty or blank name skips the lookup and leads straight to the warning.
    const THdwInterface *fhz = interfaceName.trimmed().isEmpty()
        ? nullptr
        : context.project.FHZInterfList.find(interfaceName.trimmed());
    if (!fhz) {
        context.prompter.warning(QStringLiteral("Es wurde kein FHZ-Interface ausgewählt. Der Aktor "
                                                "muss einem FHZ-Interface zugewiesen werden."));
        enableAgain();
        return TeachInResult::Failed;
    }
    // An address that cannot be read would be sent as something else.
    const AddressResult hex = Fs20ToHex(shownAddress);
    if (!hex.ok() || hex.text.isEmpty()) {
        context.prompter.warning(
            hex.ok() ? QStringLiteral("Es wurde keine FS20-Adresse eingegeben.") : hex.error);
        enableAgain();
        return TeachInResult::Failed;
    }
    // An IType below 2001 selects the FHZ2000 bridge port, anything else the FHZ1xxx port; for
    // example, 2000 gives kFhz2000Port.
    const int port = context.connection.bridgePort(
        fhz->IType < 2001 ? CentralConnection::kFhz2000Port : CentralConnection::kFhz1xxxPort);
    TeachInResult result = TeachInResult::Done;
    // A negative send result counts as failure; zero or above beeps.
    if (SendFs20Address(context.library, *fhz, hex.text, context.connection.centralHost(), port)
        < 0) {
        context.prompter.error(
            CentralConnection::buildErrorText(CentralConnection::kRegistrationFailed));
        result = TeachInResult::Failed;
    } else {
        context.prompter.beep();
    }
    // This pause comes after success and failure alike, before the button is enabled again.
    waitMs(1500, UserInput::Allowed);
    enableAgain();
    return result;
}

void EndTeachInConnections(TeachInContext &context)
{
    // Disconnects every connected bridge port first, then the central.
    for (int port : context.connection.connectedBridgePorts())
        context.connection.DisConnectFromCommonInterface(port, context.prompter);
    if (context.connection.isCentConnected())
        context.connection.DisConnectFromCent();
}

QString noFhzInterfaceText()
{
    return QStringLiteral("Es wurde noch kein FHZ-Interface angelegt. Der Aktor muss einem "
                          "FHZ-Interface zugewiesen werden damit die Hardware gesteuert werden "
                          "kann.");
}
