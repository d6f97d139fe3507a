/*
 * Checks how TMainF starts up: opening the project file named in its arguments, bringing back the
 * last project when started without one, and reporting a file that does not exist. A
 * ScriptedPrompter is handed to each window, so the texts it collected tell what the user would
 * have been shown. Settings and configuration paths point into one temporary directory for the
 * whole run. That keeps the user's settings untouched and carries the remembered project from the
 * first window to the second.
 */
#include "shell/main_window.h"
#include "model/prompter.h"
#include "test_support.h"

#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestMainWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes body after the two header lines every test file here gets and returns its path. An
    // empty string means the file could not be opened; a short write is not detected.
    QString writeUncoded(const QString &name, const QByteArray &body)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(".\r\nDomoviaNX\r\n" + body);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::pinGermanLocale();
        QVERIFY(m_dir.isValid());
        // Keep the test's settings away from the user's.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("settings"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, m_dir.filePath("machine"));
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    }

    void opensTheProjectNamedOnTheCommandLine()
    {
        const QString path = writeUncoded(
            QStringLiteral("Haus.SPG"),
            "@Init\r\nView=Erdgeschoss;1;2;300;200;;\r\n"
            "@Object=Lampe\r\nOD=Lampe im Flur\r\nOK=U\r\nOT=Licht\r\nON=1\r\n@C\r\n"
            "@Object=Schalter\r\nOK=U\r\nON=2\r\n@C\r\n");
        ScriptedPrompter prompter;
        TMainF w(&prompter);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.startUp({path});
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join('\n')));
        QCOMPARE(w.windowTitle(), QStringLiteral("DomoviaNX Studio - Haus"));
        auto *summary = w.findChild<QLabel *>(QStringLiteral("ProjectSummary"));
        QVERIFY(summary);
        // One @Object section each for Lampe and Schalter and a single View line give 2 objects, 0
        // modules and 1 view.
        QCOMPARE(summary->text(),
                 QStringLiteral("Projekt Haus\n2 Objekte, 0 Module, 1 Ansicht"));
        QCOMPARE(w.project().ObjList.find(QStringLiteral("Lampe"))->ObjDescr,
                 QStringLiteral("Lampe im Flur"));

        // Without an argument the last project comes back.
        ScriptedPrompter prompter2;
        // This second window sees the project only because the window above opened it while
        // settings pointed into the temporary directory.
        TMainF again(&prompter2);
        again.startUp({});
        QCOMPARE(again.windowTitle(), QStringLiteral("DomoviaNX Studio - Haus"));
        QCOMPARE(again.project().ObjList.count(), 2);
    }

    void missingFileIsReportedAndLeavesAnEmptyProject()
    {
        ScriptedPrompter prompter;
        TMainF w(&prompter);
        const QString path = m_dir.filePath(QStringLiteral("Fehlt.SPG"));
        w.startUp({path});
        // Exactly one message, naming the full path, and nothing else shown.
        QCOMPARE(prompter.texts(),
                 QStringList{QStringLiteral("Datei %1 nicht gefunden").arg(path)});
        QVERIFY(w.project().ObjList.isEmpty());
        QCOMPARE(w.windowTitle(), QStringLiteral("DomoviaNX Studio"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
