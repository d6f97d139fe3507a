#include "ui/widgets/fs20_addr_inp_widget.h"

#include "core/files/input_rules.h"
#include "core/model/prompter.h"

#include <QFocusEvent>

namespace {

QString editMask(TFs20AddrInp::Mode mode)
{
    switch (mode) {
    case TFs20AddrInp::Mode::Fs20Address:
        return QStringLiteral("9999 9999 - 9999;0;_");
    case TFs20AddrInp::Mode::HmsAddress:
        return QStringLiteral("99999;0;_");
    case TFs20AddrInp::Mode::FhtAddress:
        return QStringLiteral("9999;0;_");
    case TFs20AddrInp::Mode::Fs20HouseCode:
        return QStringLiteral("9999 9999;0;_");
    }
    return {};
}

} // namespace

TFs20AddrInp::TFs20AddrInp(Prompter &prompter, Mode mode, QWidget *parent)
    : QLineEdit(parent)
    , m_prompter(prompter)
{
    setMode(mode);
    connect(this, &QLineEdit::textEdited, this, &TFs20AddrInp::onEdited);
}

void TFs20AddrInp::setMode(Mode mode)
{
    m_mode = mode;
    setInputMask(inputrules::qtInputMask(editMask(mode)));
    clear();
    setWrong(false);
}

QString TFs20AddrInp::addressText() const
{
    if (digitCount() == 0)
        return {};
    QString t = displayText();
    t.replace(u'_', u' ');
    if (!fs20Digits())
        t = t.trimmed();
    return t;
}

void TFs20AddrInp::setAddressText(const QString &address)
{
    m_correcting = true;
    setText(address);
    m_correcting = false;
    setWrong(false);
}

int TFs20AddrInp::digitCount() const
{
    int n = 0;
    for (QChar c : displayText())
        n += c.isDigit() ? 1 : 0;
    return n;
}

int TFs20AddrInp::fullDigitCount() const
{
    switch (m_mode) {
    case Mode::Fs20Address:
        return 12;
    case Mode::HmsAddress:
        return 5;
    case Mode::FhtAddress:
        return 4;
    case Mode::Fs20HouseCode:
        return 8;
    }
    return 0;
}

bool TFs20AddrInp::isValid() const
{
    for (QChar c : displayText()) {
        if (c == u'_' || c == u' ' || c == u'-')
            continue;
        if (fs20Digits() ? (c < u'1' || c > u'4') : !c.isDigit())
            return false;
    }
    return true;
}

void TFs20AddrInp::onEdited()
{
    if (m_correcting)
        return;
    setWrong(false);
    if (!fs20Digits())
        return;
    const QString shown = displayText();
    int first = -1;
    int corrections = 0;
    const int caret = cursorPosition();
    m_correcting = true;
    for (int i = 0; i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        if (!c.isDigit() || (c >= u'1' && c <= u'4'))
            continue;
        setSelection(i, 1);
        insert(c < u'1' ? QStringLiteral("1") : QStringLiteral("4"));
        if (first < 0)
            first = i;
        ++corrections;
    }
    m_correcting = false;
    if (corrections == 0)
        return;
    setCursorPosition(caret);
    setSelection(first, 1);
    for (int i = 0; i < corrections; ++i)
        m_prompter.beep();
    setWrong(true);
}

void TFs20AddrInp::focusOutEvent(QFocusEvent *event)
{
    const int digits = digitCount();
    if (fs20Digits() && digits > 0 && digits < fullDigitCount())
        setWrong(true);
    QLineEdit::focusOutEvent(event);
}

void TFs20AddrInp::setWrong(bool wrong)
{
    if (m_wrong == wrong)
        return;
    m_wrong = wrong;
    Q_EMIT wrongChanged(wrong);
}
