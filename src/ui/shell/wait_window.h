#pragma once
// The wait window: a small always-on-top window with a text and "Abbruch", shown by
// teach-in and stop procedures while they wait. The procedure polls cancelled() (or
// listens to cancelRequested) and closes the window itself when it is done.

#include <QWidget>

class QLabel;
class QPushButton;

class WaitWindow : public QWidget
{
    Q_OBJECT
public:
    explicit WaitWindow(QWidget *parent = nullptr);

    /// Shows text and forgets an earlier cancel. With over, the window's top-left corner is
    /// placed at positionOver(over's frame geometry).
    void start(const QString &text, const QWidget *over = nullptr);
    /// Hides the window; cancelled() keeps its value until the next start.
    void finish();

    void setText(const QString &text);
    QString text() const;
    /// Whether "Abbruch" was pressed since the last start.
    bool cancelled() const { return m_cancelled; }

    /// Top at half the sum of the dialog's top and height, left at half the sum of its
    /// left and width.
    static QPoint positionOver(const QRect &dialog);

Q_SIGNALS:
    void cancelRequested();

private:
    QLabel *m_text = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_cancelled = false;
};
