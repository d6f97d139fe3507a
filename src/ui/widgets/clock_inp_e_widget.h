#pragma once
// The time field "HH:MM:SS": corrects impossible digits while the user types and tells its
// owner; it never beeps.

#include <QLineEdit>

class TClockInpE : public QLineEdit
{
    Q_OBJECT

public:
    explicit TClockInpE(QWidget *parent = nullptr);

    /// Sets an edit mask such as "99:99:99;1;_" or "aa:99:99;1;_" (letters in the hours).
    void setEditMask(const QString &mask);
    QString editMask() const { return m_editMask; }
    /// Flag set of the owner: inputrules::Sec5 | OnlyClock | TimeVal.
    void setFlags(int flags);
    int flags() const;
    /// The text with every place, blanks as spaces ("  :  :  " when empty).
    QString timeText() const;
    /// Whether the text may be taken under the field's flags.
    bool CheckInp() const;

    bool Sec5 = false;
    bool OnlyClock = false;
    bool TimeVal = false;
    int InpID = 0;
    bool AktError = false;

Q_SIGNALS:
    /// Correction for the owner: 1 the field corrected its text, 0 error cleared.
    void timeCorrected(int inpID, int value);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void checkChange();

    QString m_editMask;
    bool m_checking = false;
};
