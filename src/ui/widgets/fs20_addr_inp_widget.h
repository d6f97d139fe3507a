#pragma once
// TFs20AddrInp: the address field of the FHZ device dialogs. Four modes with their edit masks;
// in the FS20 modes a typed digit outside 1 to 4 is replaced by the nearest allowed one with a
// beep, and the entry counts as wrong until the next change. A short FS20 entry counts as
// wrong when the field is left.

#include <QLineEdit>

class Prompter;

class TFs20AddrInp : public QLineEdit
{
    Q_OBJECT

public:
    enum class Mode {
        Fs20Address = 1, ///< "9999 9999 - 9999", 12 digits 1 to 4
        HmsAddress = 2, ///< "99999"
        FhtAddress = 3, ///< "9999"
        Fs20HouseCode = 4, ///< "9999 9999", 8 digits 1 to 4
    };

    /// The prompter takes the field's beeps and must outlive the field.
    explicit TFs20AddrInp(
        Prompter &prompter, Mode mode = Mode::Fs20Address, QWidget *parent = nullptr);

    /// Changes the mask; the text is emptied.
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }

    /// The shown form with every place of the mask, blanks as spaces ("1234 12   -     "),
    /// or the empty text when no digit is typed.
    QString addressText() const;
    /// Shows address (a shown form, as addressText gives it) and clears the wrong flag.
    void setAddressText(const QString &address);

    int digitCount() const;
    /// Digits a complete entry has in this mode.
    int fullDigitCount() const;
    /// Empty, or only the digits of the mode (1 to 4 for FS20) and separators.
    bool isValid() const;
    bool isWrong() const { return m_wrong; }

Q_SIGNALS:
    /// The wrong flag changed.
    void wrongChanged(bool wrong);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool fs20Digits() const { return m_mode == Mode::Fs20Address || m_mode == Mode::Fs20HouseCode; }
    void onEdited();
    void setWrong(bool wrong);

    Prompter &m_prompter;
    Mode m_mode = Mode::Fs20Address;
    bool m_wrong = false;
    bool m_correcting = false;
};
