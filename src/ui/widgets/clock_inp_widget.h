#pragma once
// The older time field of the sun-time settings: corrects like TClockInpE without flags,
// also after "SA"/"SU", beeps at every correction and once more when left with an
// impossible time.

#include <QLineEdit>

class Prompter;

class TClockInp : public QLineEdit
{
    Q_OBJECT

public:
    /// The prompter takes the field's beeps and must outlive the field. Edit mask
    /// "aa:99:99;1;_" so that "SA" and "SU" can be typed.
    explicit TClockInp(Prompter &prompter, QWidget *parent = nullptr);

    /// The text with every place, blanks as spaces.
    QString timeText() const;

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void checkChange();

    Prompter &m_prompter;
    bool m_checking = false;
};
