#include "core/files/project_save_as.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestProjectSaveAs : public QObject
{
    Q_OBJECT

    static const QString kQuestion;

private Q_SLOTS:
    void initTestCase() { testsupport::pinGermanLocale(); }

    void newNameIsSavedWithoutQuestion()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        Project p;
        p.setPrompter(&prompter);
        p.EinstData.SysLibDAT = dir.path();
        p.CreateObject(QStringLiteral("Lampe"), true, false);
        QCOMPARE(SaveAsStartFolder(p), dir.path());
        const QString target = dir.filePath(QStringLiteral("Neu.Haus.SPG"));
        QVERIFY(SaveProjectAs(p, target));
        QVERIFY(prompter.texts().isEmpty());
        QVERIFY(QFile::exists(target));
        QCOMPARE(p.FileName, target);
        QCOMPARE(p.displayName(), QStringLiteral("Neu")); // up to the first '.'
        QVERIFY(!p.isChanged());
    }

    void bareNameGoesToTheProjectDirectoryEvenBeforeItExists()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        Project p;
        p.setPrompter(&prompter);
        p.EinstData.ProgramDir = dir.path(); // project directory: <program folder>/SPG
        QVERIFY(SaveProjectAs(p, QStringLiteral("NEU.SPG")));
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join('\n')));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("SPG/NEU.SPG"))));
    }

    void existingFileIsOverwrittenOnlyOnYes_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Ja") << int(Prompter::Answer::Yes) << true;
        QTest::newRow("Nein") << int(Prompter::Answer::No) << false;
    }
    void existingFileIsOverwrittenOnlyOnYes()
    {
        QFETCH(int, answer);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("Haus.SPG"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("alt");
        old.close();
        ScriptedPrompter prompter;
        prompter.queueAnswer(Prompter::Answer(answer));
        Project p;
        p.setPrompter(&prompter);
        p.FileName = QStringLiteral("Vorher.SPG");
        p.CreateObject(QStringLiteral("Lampe"), true, false);
        QCOMPARE(SaveProjectAs(p, target), saved);
        QCOMPARE(prompter.texts(), QStringList { kQuestion });
        QCOMPARE(p.FileName, saved ? target : QStringLiteral("Vorher.SPG"));
        QCOMPARE(p.isChanged(), !saved);
        QFile now(target);
        QVERIFY(now.open(QIODevice::ReadOnly));
        QCOMPARE(now.readAll() == "alt", !saved);
        // The overwritten version is kept as the backup copy.
        QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("Haus.SPB"))), saved);
    }

    void failedSaveKeepsTheOldName()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("Datei")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ScriptedPrompter prompter;
        Project p;
        p.setPrompter(&prompter);
        p.FileName = QStringLiteral("Vorher.SPG");
        // A folder that is a file: nothing can be written below it, not even by root.
        QVERIFY(!SaveProjectAs(p, dir.filePath(QStringLiteral("Datei/Haus.SPG"))));
        QCOMPARE(p.FileName, QStringLiteral("Vorher.SPG"));
        QCOMPARE(prompter.texts().size(), 1);
        QVERIFY(prompter.texts().first().startsWith(
            QStringLiteral("Fehlerhafter Verzeichnis- oder Dateiname: \n")));
    }
};

const QString TestProjectSaveAs::kQuestion
    = QStringLiteral("Dieses Projekt existiert schon !\nSoll es überschrieben werden ?");

QTEST_GUILESS_MAIN(TestProjectSaveAs)
#include "test_project_save_as.moc"
