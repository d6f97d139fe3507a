#include "ui/widgets/ext_inp_edt_widget.h"

#include "core/files/input_rules.h"
#include "core/model/prompter.h"

TExtInpEdt::TExtInpEdt(Prompter &prompter, QWidget *parent)
    : QLineEdit(parent)
    , m_prompter(prompter)
{
    connect(this, &QLineEdit::textChanged, this, &TExtInpEdt::checkChange);
}

void TExtInpEdt::checkChange(const QString &text)
{
    // Our own correction is not a change of the user's to check again.
    if (m_checking)
        return;
    const inputrules::TextChange c
        = inputrules::checkTextChange(Mode, maxcnt, text, cursorPosition(), AktError);
    AktError = c.aktError;
    if (c.corrected) {
        m_checking = true;
        setText(c.text);
        setCursorPosition(c.caret);
        m_checking = false;
    }
    if (c.reportCleared)
        Q_EMIT inputError(InpID, inputrules::ReportCleared);
    if (c.beep)
        m_prompter.beep();
    if (c.report >= 0)
        Q_EMIT inputError(InpID, c.report);
}
