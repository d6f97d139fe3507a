#include "ui/widgets/clock_inp_widget.h"

#include "core/files/input_rules.h"
#include "core/model/prompter.h"

TClockInp::TClockInp(Prompter &prompter, QWidget *parent)
    : QLineEdit(parent)
    , m_prompter(prompter)
{
    setInputMask(inputrules::qtInputMask(QStringLiteral("aa:99:99;1;_")));
    connect(this, &QLineEdit::textChanged, this, &TClockInp::checkChange);
}

QString TClockInp::timeText() const
{
    QString t = displayText();
    t.replace(u'_', u' ');
    return t;
}

void TClockInp::checkChange()
{
    if (m_checking)
        return;
    const inputrules::ClockChange c = inputrules::correctOldClockText(timeText());
    if (c.corrections == 0)
        return;
    m_checking = true;
    setText(c.text);
    setSelection(c.firstPlace, 1);
    m_checking = false;
    for (int i = 0; i < c.corrections; ++i)
        m_prompter.beep();
}

void TClockInp::focusOutEvent(QFocusEvent *event)
{
    if (inputrules::oldClockLeaveBeeps(timeText()))
        m_prompter.beep();
    QLineEdit::focusOutEvent(event);
}
