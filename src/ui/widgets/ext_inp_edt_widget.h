#pragma once
// The validating text field: refuses characters its mode does not allow and texts longer
// than its limit while the user types, beeps through the prompter and tells its owner.

#include <QLineEdit>

class Prompter;

class TExtInpEdt : public QLineEdit
{
    Q_OBJECT

public:
    /// The prompter takes the field's beeps and must outlive the field.
    explicit TExtInpEdt(Prompter &prompter, QWidget *parent = nullptr);

    int Mode = 0; ///< character rule
    int maxcnt = 0; ///< maximum length, 0 for none
    int InpID = 0; ///< number reported to the owner
    bool AktError = false; ///< an error is being shown

Q_SIGNALS:
    /// Input error for the owner: 0 error cleared, 1 invalid character, 2 text too long.
    void inputError(int inpID, int value);

private:
    void checkChange(const QString &text);

    Prompter &m_prompter;
    bool m_checking = false;
};
