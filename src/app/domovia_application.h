#pragma once
// The workstation's application object: an exception that escapes an event handler goes to
// the unexpected-error handler instead of ending the program.

#include <QApplication>

#include <exception>
#include <functional>

class DomoviaApplication : public QApplication
{
public:
    /// Called with the class name of the object that received the event and the message.
    using Handler = std::function<void(const QString &className, const QString &message)>;

    DomoviaApplication(int &argc, char **argv)
        : QApplication(argc, argv)
    {
    }

    void setUnexpectedErrorHandler(Handler handler) { m_handler = std::move(handler); }

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &error) {
            report(receiver, QString::fromLocal8Bit(error.what()));
        } catch (...) {
            report(receiver, QStringLiteral("Unbekannter Fehler"));
        }
        return false;
    }

private:
    void report(QObject *receiver, const QString &message)
    {
        const QString className
            = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QString();
        if (m_handler)
            m_handler(className, message);
        else
            qCritical("%s: %s", qPrintable(className), qPrintable(message));
    }

    Handler m_handler;
};
