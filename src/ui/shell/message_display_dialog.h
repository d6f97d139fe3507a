#pragma once
// The message display "Meldung": one text, an OK button and a 100 ms tick. Compiling and
// running show their results in it, modally with a time-out or without blocking. The
// workstation owns one and reuses it; the error-log list and the main window belong to
// the caller and must outlive their use here.

#include <QDialog>
#include <QPointer>

class ErrorLog;
class QLabel;
class QPushButton;
class QTimer;

class MessageDisplayDialog : public QDialog
{
    Q_OBJECT
public:
    /// mainWindow (may be null) is brought to the front whenever the display closes.
    explicit MessageDisplayDialog(QWidget *mainWindow = nullptr, QWidget *parent = nullptr);

    /// Shows text modally with OK; closes itself after ticks of 100 ms (ticks <= 0: only OK
    /// closes it). Returns whether OK was pressed. A second modal call while one runs
    /// shows nothing and returns false.
    bool showModal(const QString &text, int ticks);

    /// Shows text without blocking. OK is shown when okButton is set and always when there
    /// is no time-out (ticks <= 0); with ticks > 0 it closes itself after that many 100 ms
    /// ticks. With log, the text is also logged there as a time-stamped program message.
    void showMessage(const QString &text, bool okButton, int ticks, ErrorLog *log = nullptr);

    QString text() const;
    /// Ticks left until the display closes itself; 0 when no time-out runs.
    int ticksLeft() const { return m_ticksLeft; }

    void done(int result) override;

private:
    void prepare(const QString &text, bool okButton, int ticks);
    void tick();

    QPointer<QWidget> m_mainWindow;
    QLabel *m_text = nullptr;
    QPushButton *m_ok = nullptr;
    QTimer *m_timer = nullptr;
    int m_ticksLeft = 0;
    bool m_okPressed = false;
    bool m_inModal = false;
};
