/*
 * Drives ProjectDocument over FileProjectStorage in temporary directories to check the files
 * written beside a project: a new project after a name prompt, the time-stamped quick save, and
 * numbered backups that reuse a fixed count of slots. ScriptedAsker plays the name prompt and
 * records each question, touch plants backup files with chosen modification times, and Document
 * ties storage, document and its writable project together. The prompter handed to Document must
 * outlive it.
 */
#include "core/files/project_file_storage.h"
#include "core/files/project_reader.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "core/model/text_asker.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An unset answer acts as a cancelled prompt; asked records caption, label and maximum length
// joined by bars, ignoring the last argument.
class ScriptedAsker : public TextAsker
{
public:
    std::optional<QString> answer;
    QStringList asked;
    std::optional<QString> askText(
        const QString &caption, const QString &label, int maxLength, const QString &) override
    {
        asked << QStringLiteral("%1|%2|%3").arg(caption, label).arg(maxLength);
        return answer;
    }
};

// The three bytes differ from any saved project, so a later backup into this slot is seen as a
// change of content.
void touch(const QString &path, const QDateTime &modified)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("alt");
    f.flush(); // a later flush would stamp the file anew
    QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

// A missing or unreadable file yields an empty array, so writing a slot for the first time also
// counts as a change.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A document on the real project files.
struct Document
{
    FileProjectStorage storage;
    ProjectDocument doc;
    // Declared after doc so that doc exists when the reference is bound to it.
    Project &p = DocumentAccess::writable(doc);
    explicit Document(Prompter &prompter)
    {
        doc.setStorage(&storage);
        p.setPrompter(&prompter);
    }
};

} // namespace

class TestProjectBackups : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::pinGermanLocale(); }

    // A cancel keeps objects, file name and changed flag; a blank answer falls back to NEU,
    // surrounding blanks are trimmed, and the reset project holds only the clock object, is
    // unchanged, has backup counter -1 and is saved into the SysLibDAT directory.
    void newProjectAsksForTheName()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        Document d(prompter);
        Project &p = d.p;
        p.EinstData.SysLibDAT = dir.path();
        p.FileName = dir.filePath(QStringLiteral("Alt.SPG"));
        p.CreateObject(QStringLiteral("Lampe"), true, false);
        d.doc.markChanged();

        ScriptedAsker asker;
        QVERIFY(!d.doc.newProject(asker)); // cancelled: nothing changes
        QCOMPARE(asker.asked, QStringList { QStringLiteral("Neues Projekt|Projektname:|64") });
        QVERIFY(p.ObjList.contains(QStringLiteral("Lampe")));
        QCOMPARE(p.FileName, dir.filePath(QStringLiteral("Alt.SPG")));
        QVERIFY(d.doc.isChanged());

        asker.answer = QStringLiteral("  ");
        QVERIFY(d.doc.newProject(asker));
        QCOMPARE(p.FileName, QStringLiteral("NEU.SPG"));
        QCOMPARE(p.displayName(), QStringLiteral("NEU"));
        QVERIFY(!p.ObjList.contains(QStringLiteral("Lampe")));
        QCOMPARE(p.ObjList.count(), 1); // the clock object
        QVERIFY(!d.doc.isChanged());
        QCOMPARE(d.doc.backupCounter(), -1);
        QVERIFY(d.doc.save());
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("NEU.SPG"))));

        asker.answer = QStringLiteral(" Ferienhaus ");
        QVERIFY(d.doc.newProject(asker));
        QCOMPARE(p.FileName, QStringLiteral("Ferienhaus.SPG"));
    }

    void quickSaveKeepsNameAndChangedFlag()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        Document d(prompter);
        Project &p = d.p;
        p.EinstData.SysLibDAT = dir.filePath(QStringLiteral("projekte"));
        p.FileName = dir.filePath(QStringLiteral("anderswo/Haus.SPG"));
        p.CreateObject(QStringLiteral("Lampe"), true, false);
        d.doc.markChanged();

        // The quick save goes into SysLibDAT, not the project's own folder, with the date and time
        // appended as YYYYMMDD-hhmmss; it changes neither the project's file name nor its changed
        // flag, and calls the save-as callback only while the project still has the name NEU.SPG.
        const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
        const QString expected = dir.filePath(QStringLiteral("projekte/Haus_20260304-050607.SPG"));
        QCOMPARE(QuickSaveName(p, when), expected);
        int saveAsCalls = 0;
        QVERIFY(d.doc.quickSave(when, [&] { return ++saveAsCalls > 0; }));
        QCOMPARE(saveAsCalls, 0);
        QVERIFY(QFile::exists(expected));
        QVERIFY(d.doc.isChanged());
        QCOMPARE(p.FileName, dir.filePath(QStringLiteral("anderswo/Haus.SPG")));

        Project back;
        ScriptedPrompter quiet;
        back.setPrompter(&quiet);
        QVERIFY(ReadProject(back, expected));
        QVERIFY(back.ObjList.contains(QStringLiteral("Lampe")));

        p.FileName = QStringLiteral("NEU.SPG"); // a new project is saved under a name first
        QVERIFY(d.doc.quickSave(when, [&] { return ++saveAsCalls > 0; }));
        QCOMPARE(saveAsCalls, 1);
    }

    // The first backup goes to the first missing slot, else to the slot with the oldest time; from
    // there slots follow in number order and wrap after SaveFilesCount, so {1, 3} gives 2, 3, 1.
    void numberedBackupsFormARing_data()
    {
        QTest::addColumn<QList<int>>("present"); // backups on disk before the start
        QTest::addColumn<int>("oldest"); // the one with the oldest time, 0 = by number
        QTest::addColumn<QList<int>>("writtenNext"); // numbers the next backups go to

        QTest::newRow("gap is filled first") << QList<int> { 1, 3 } << 0 << QList<int> { 2, 3, 1 };
        QTest::newRow("oldest is overwritten")
            << QList<int> { 1, 2, 3 } << 2 << QList<int> { 2, 3, 1 };
        QTest::newRow("none yet") << QList<int> {} << 0 << QList<int> { 1, 2, 3, 1 };
    }

    void numberedBackupsFormARing()
    {
        QFETCH(QList<int>, present);
        QFETCH(int, oldest);
        QFETCH(QList<int>, writtenNext);

        QTemporaryDir dir;
        ScriptedPrompter prompter;
        Document d(prompter);
        Project &p = d.p;
        p.EinstData.SaveFilesCount = 3;
        p.FileName = dir.filePath(QStringLiteral("Haus.SPG"));
        p.CreateObject(QStringLiteral("Lampe"), true, false);
        QCOMPARE(NumberedBackupName(p, 2), dir.filePath(QStringLiteral("Haus_#2.SPG")));

        // Times lie a day back, n minutes apart, and the chosen oldest an hour before all, so
        // exactly one file is oldest.
        const QDateTime base = QDateTime::currentDateTime().addDays(-1);
        for (int n : present)
            touch(
                NumberedBackupName(p, n), n == oldest ? base.addSecs(-3600) : base.addSecs(n * 60));

        d.doc.markChanged();
        for (int expected : writtenNext) {
            const QByteArray before = contentOf(NumberedBackupName(p, expected));
            QVERIFY(d.doc.writeNumberedBackup());
            QCOMPARE(d.doc.backupCounter(), expected);
            QVERIFY(contentOf(NumberedBackupName(p, expected)) != before);
            QVERIFY(d.doc.isChanged()); // a backup is no save
        }
        QVERIFY(prompter.texts().isEmpty());
    }

    // With nothing changed no file appears, yet the counter becomes 0; a changed project named
    // only ".SPG" gets no backup either.
    void unchangedProjectIsNeverBackedUp()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        Document d(prompter);
        Project &p = d.p;
        p.FileName = dir.filePath(QStringLiteral("Haus.SPG"));
        for (int i = 0; i < 5; ++i)
            QVERIFY(!d.doc.writeNumberedBackup());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        QCOMPARE(d.doc.backupCounter(), 0); // the slot search ran once

        p.FileName = QStringLiteral(".SPG"); // too short to name a project
        d.doc.markChanged();
        QVERIFY(!d.doc.writeNumberedBackup());
    }
};

QTEST_GUILESS_MAIN(TestProjectBackups)
#include "test_project_backups.moc"
