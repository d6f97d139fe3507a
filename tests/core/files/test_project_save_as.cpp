/*
 * Checks save-as on a ProjectDocument backed by FileProjectStorage. A ScriptedPrompter records
 * every question and message and supplies queued answers. Each test builds a Document over a
 * temporary folder and calls saveAs. It then checks the prompter's texts, the file on disk, the
 * project's FileName and the changed flag. The cases are a new name, a bare name, an existing
 * target answered Yes or No, and a target that cannot be written.
 */
#include "core/files/project_file_storage.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A document on the real project files.
struct Document
{
    // Declared before doc, so it is built first and destroyed last; doc keeps a pointer to it for
    // its whole life.
    FileProjectStorage storage;
    ProjectDocument doc;
    // Works only because members are initialised in declaration order, so doc already exists when
    // this reference is bound.
    Project &p = DocumentAccess::writable(doc);
    // The prompter must outlive the Document, which is why each test declares it first.
    explicit Document(Prompter &prompter)
    {
        doc.setStorage(&storage);
        p.setPrompter(&prompter);
    }
};

} // namespace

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
        Document d(prompter);
        Project &p = d.p;
        // SaveAsStartFolder is expected to return this folder, as the check below shows.
        p.EinstData.SysLibDAT = dir.path();
        p.CreateObject(QStringLiteral("Lampe"), true, false);
        d.doc.markChanged();
        QCOMPARE(SaveAsStartFolder(p), dir.path());
        const QString target = dir.filePath(QStringLiteral("Neu.Haus.SPG"));
        // The target does not exist yet, so no overwrite question may be asked.
        QVERIFY(d.doc.saveAs(target));
        QVERIFY(prompter.texts().isEmpty());
        QVERIFY(QFile::exists(target));
        QCOMPARE(p.FileName, target);
        QCOMPARE(p.displayName(), QStringLiteral("Neu")); // up to the first '.'
        QVERIFY(!d.doc.isChanged());
    }

    void bareNameGoesToTheProjectDirectoryEvenBeforeItExists()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        Document d(prompter);
        Project &p = d.p;
        p.EinstData.ProgramDir = dir.path(); // project directory: <program folder>/SPG
        // The SPG subfolder of the fresh temporary folder does not exist yet; saveAs must create
        // it and must not prompt.
        QVERIFY(d.doc.saveAs(QStringLiteral("NEU.SPG")));
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join('\n')));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("SPG/NEU.SPG"))));
    }

    void existingFileIsOverwrittenOnlyOnYes_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saved");
        // The answer travels as int because the column is int; the test turns it back into
        // Prompter::Answer.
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
        // Exactly one answer is queued, matching the single question expected.
        prompter.queueAnswer(Prompter::Answer(answer));
        Document d(prompter);
        Project &p = d.p;
        // A known previous name shows whether a refused overwrite left FileName alone.
        p.FileName = QStringLiteral("Vorher.SPG");
        p.CreateObject(QStringLiteral("Lampe"), true, false);
        d.doc.markChanged();
        QCOMPARE(d.doc.saveAs(target), saved);
        QCOMPARE(prompter.texts(), QStringList { kQuestion });
        QCOMPARE(p.FileName, saved ? target : QStringLiteral("Vorher.SPG"));
        QCOMPARE(d.doc.isChanged(), !saved);
        QFile now(target);
        QVERIFY(now.open(QIODevice::ReadOnly));
        // On No the old bytes stay; on Yes they are replaced.
        QCOMPARE(now.readAll() == "alt", !saved);
        // The overwritten version is kept as the backup copy.
        QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("Haus.SPB"))), saved);
    }

    void failedSaveKeepsTheOldName()
    {
        QTemporaryDir dir;
        // A regular file named Datei stands where the target's folder would have to be.
        QFile blocker(dir.filePath(QStringLiteral("Datei")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ScriptedPrompter prompter;
        Document d(prompter);
        Project &p = d.p;
        p.FileName = QStringLiteral("Vorher.SPG");
        // A folder that is a file: nothing can be written below it, not even by root.
        QVERIFY(!d.doc.saveAs(dir.filePath(QStringLiteral("Datei/Haus.SPG"))));
        QCOMPARE(p.FileName, QStringLiteral("Vorher.SPG"));
        // Exactly one message is expected, carrying the fixed prefix, with no overwrite question
        // before it.
        QCOMPARE(prompter.texts().size(), 1);
        QVERIFY(prompter.texts().first().startsWith(
            QStringLiteral("Fehlerhafter Verzeichnis- oder Dateiname: \n")));
    }
};

// The exact question saveAs asks when the target already exists; compared verbatim.
const QString TestProjectSaveAs::kQuestion
    = QStringLiteral("Dieses Projekt existiert schon !\nSoll es überschrieben werden ?");

QTEST_GUILESS_MAIN(TestProjectSaveAs)
#include "test_project_save_as.moc"
