#include "ui/widgets/clock_inp_e_widget.h"

#include "core/files/input_rules.h"

TClockInpE::TClockInpE(QWidget *parent)
    : QLineEdit(parent)
{
    setEditMask(QStringLiteral("99:99:99;1;_"));
    connect(this, &QLineEdit::textChanged, this, &TClockInpE::checkChange);
}

void TClockInpE::setEditMask(const QString &mask)
{
    m_editMask = mask;
    m_checking = true;
    setInputMask(inputrules::qtInputMask(mask));
    m_checking = false;
}

void TClockInpE::setFlags(int flags)
{
    Sec5 = flags & inputrules::Sec5;
    OnlyClock = flags & inputrules::OnlyClock;
    TimeVal = flags & inputrules::TimeVal;
}

int TClockInpE::flags() const
{
    return (Sec5 ? inputrules::Sec5 : 0) | (OnlyClock ? inputrules::OnlyClock : 0)
        | (TimeVal ? inputrules::TimeVal : 0);
}

QString TClockInpE::timeText() const
{
    QString t = displayText();
    const QString mask = inputMask();
    const QChar blank = mask.size() > 1 && mask[mask.size() - 2] == u';' ? mask.back() : u' ';
    t.replace(blank, u' ');
    return t;
}

bool TClockInpE::CheckInp() const
{
    return inputrules::CheckInp(timeText(), flags());
}

void TClockInpE::checkChange()
{
    if (m_checking)
        return;
    const inputrules::ClockChange c = inputrules::correctClockText(timeText(), flags());
    if (c.corrections == 0)
        return;
    m_checking = true;
    setText(c.text);
    setSelection(c.firstPlace, int(c.text.size()) - c.firstPlace);
    m_checking = false;
    AktError = true;
    Q_EMIT timeCorrected(InpID, 1);
}

void TClockInpE::focusOutEvent(QFocusEvent *event)
{
    if (AktError) {
        AktError = false;
        Q_EMIT timeCorrected(InpID, 0);
    }
    QLineEdit::focusOutEvent(event);
}
