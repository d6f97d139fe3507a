#pragma once
// The message list window "Meldungen": shows the error-log list. The error log and the
// geometry record (the settings' "IW…" values) belong to the caller and must outlive the
// window; the window reads the geometry when built and writes it back whenever it closes.

#include "core/model/einst_data.h"

#include <QDialog>

class ErrorLog;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

class TMsgListF : public QDialog
{
    Q_OBJECT
public:
    enum Selection { SystemMessages = 0, BatteryMessages = 1, Timeouts = 2 };

    TMsgListF(ErrorLog &log, TEinstData::Geometry &geometry, QWidget *parent = nullptr);

    /// Fills the text from the selection and shows the window in front.
    void ShowList();
    /// Fills the text again; only "Systemmeldungen" has anything to show.
    void Refill();
    /// Selects the text of the log line at index (as in ErrorLog::lines) and scrolls to it;
    /// false when there is no such line.
    bool selectLogLine(qsizetype index);
    /// Writes position and size into the geometry record; closing does so by itself, the
    /// main window calls it at shut-down.
    void storeGeometry();

Q_SIGNALS:
    /// The error-log list was emptied with "&Löschen".
    void logCleared();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void applyGeometry();
    void clearLog();

    ErrorLog &m_log;
    TEinstData::Geometry &m_geometry;
    QPlainTextEdit *m_text = nullptr;
    QComboBox *m_selection = nullptr;
    QPushButton *m_delete = nullptr;
};
