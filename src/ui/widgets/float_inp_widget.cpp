#include "ui/widgets/float_inp_widget.h"

#include "core/files/input_rules.h"

TFloatInp::TFloatInp(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &TFloatInp::checkChange);
}

void TFloatInp::checkChange(const QString &text)
{
    if (m_checking)
        return;
    const QString corrected = inputrules::correctNumberText(text);
    if (corrected == text)
        return;
    m_checking = true;
    setText(corrected);
    setCursorPosition(int(corrected.size()));
    m_checking = false;
}
