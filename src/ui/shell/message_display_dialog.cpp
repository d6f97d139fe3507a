/*
 * Builds the reusable message display and runs both ways of showing text. showModal blocks in
 * exec() and reports whether OK closed it; showMessage shows or updates the window without
 * blocking and can also log the text. Both go through prepare, which sets the text and the button
 * and starts or stops the 100 ms timer. tick counts down and rejects at zero, and every way of
 * closing ends in done. m_inModal stops showModal from nesting exec() and stops showMessage from
 * turning a modal run modeless.
 */
#include "ui/shell/message_display_dialog.h"

#include "core/workflow/error_log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

MessageDisplayDialog::MessageDisplayDialog(QWidget *mainWindow, QWidget *parent)
    : QDialog(parent)
    , m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("MeldungF"));
    setWindowTitle(QStringLiteral("Meldung"));

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("MsgLbl"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(260);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OkBtn"));
    m_ok->setDefault(true);
    // m_okPressed is how showModal tells OK from a time-out, since both end in done; prepare
    // clears it before each showing.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_okPressed = true;
        accept();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);

    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &MessageDisplayDialog::tick);
}

QString MessageDisplayDialog::text() const
{
    return m_text->text();
}

void MessageDisplayDialog::prepare(const QString &text, bool okButton, int ticks)
{
    m_text->setText(text);
    m_ok->setVisible(okButton);
    m_okPressed = false;
    // Negative counts become 0, which means no time-out; ticks 30 shows the text for 3 s.
    m_ticksLeft = qMax(0, ticks);
    if (m_ticksLeft > 0)
        m_timer->start();
    else
        m_timer->stop();
    adjustSize();
}

bool MessageDisplayDialog::showModal(const QString &text, int ticks)
{
    if (m_inModal)
        return false;
    // A visible window does not take on a new modality until it is shown again.
    if (isVisible())
        hide();
    prepare(text, true, ticks);
    m_inModal = true;
    exec();
    m_inModal = false;
    return m_okPressed;
}

void MessageDisplayDialog::showMessage(const QString &text, bool okButton, int ticks, ErrorLog *log)
{
    if (log)
        log->AddProgramMessage(text);
    // Inside a modal run the window is already up: only its contents change.
    prepare(text, okButton || ticks <= 0, ticks);
    if (!m_inModal) {
        setModal(false);
        show();
    }
    raise();
}

void MessageDisplayDialog::tick()
{
    // Decrements before testing: ticks 1 closes on the first timeout, ticks 3 on the third.
    if (--m_ticksLeft > 0)
        return;
    m_ticksLeft = 0;
    // reject rather than accept, so a time-out leaves m_okPressed false.
    reject();
}

void MessageDisplayDialog::done(int result)
{
    m_timer->stop();
    m_ticksLeft = 0;
    QDialog::done(result);
    // m_mainWindow is a QPointer, so a destroyed main window reads as null here.
    if (m_mainWindow && m_mainWindow->isVisible()) {
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
    }
}
