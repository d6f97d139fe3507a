// The program-wide handler of unexpected errors: an exception thrown in an event handler
// reaches the main window's handler through the application object, and the program goes on.

#include "app/domovia_application.h"
#include "core/model/prompter.h"
#include "settings_isolation.h"
#include "test_support.h"
#include "ui/shell/main_window.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

namespace {

// Throws from event() only for QEvent::User; every other event goes to QObject::event as usual.
class Thrower : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("Wert außerhalb des Bereichs");
        return QObject::event(e);
    }
};

} // namespace

class TestUnexpectedError : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Needs the DomoviaApplication created in main, which the cast below relies on; the handler is
    // reset at the end because it captures w, which dies with this function.
    void exceptionInAnEventGoesToTheHandler()
    {
        testsupport::pinGermanLocale();
        testsupport::SettingsIsolation dir;
        QVERIFY(dir.isValid());

        auto *app = static_cast<DomoviaApplication *>(QCoreApplication::instance());
        ScriptedPrompter prompter;
        TMainF w(&prompter);
        // The error log is expected in the isolated directory: exactly one MsgError_*.log file
        // after the error.
        DocumentAccess::writable(w.document()).EinstData.SysLibDAT = dir.path();
        w.errorLog().AddLogLine(QStringLiteral("letzte Zeile"));
        app->setUnexpectedErrorHandler([&w](const QString &className, const QString &message) {
            w.handleUnexpectedError(className, message);
        });

        Thrower thrower;
        // Posted rather than sent, so the exception is thrown while processEvents delivers it.
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QCoreApplication::processEvents();

        // Exactly one prompt, built by UnexpectedErrorText from the class name "QObject" and the
        // exception's message.
        QCOMPARE(prompter.texts(),
            QStringList { UnexpectedErrorText(
                QStringLiteral("QObject"), QStringLiteral("Wert außerhalb des Bereichs")) });
        const QStringList logs
            = QDir(dir.path()).entryList({ QStringLiteral("MsgError_*.log") }, QDir::Files);
        QCOMPARE(logs.size(), 1);
        // The program goes on: the next event is delivered normally.
        QObject later;
        bool delivered = false;
        QMetaObject::invokeMethod(
            &later, [&] { delivered = true; }, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        QVERIFY(delivered);
        app->setUnexpectedErrorHandler({});
    }
};

// The application object is created here instead of by QTEST_MAIN, because the test casts
// QCoreApplication::instance() to DomoviaApplication.
int main(int argc, char *argv[])
{
    DomoviaApplication app(argc, argv);
    TestUnexpectedError test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_unexpected_error.moc"
