// The document's life cycle on a storage that keeps files in memory: what clears the undo
// stack and the changed flag, and what leaves them as they were.

#include "core/model/project_commands.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "core/model/text_asker.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Files are object lists by name; a name in failing cannot be written.
class MemoryStorage : public ProjectStorage
{
public:
    QHash<QString, QStringList> files;
    QStringList writes; // "mode name" per write
    QSet<QString> failing;

    bool readProject(Project &project, const QString &fileName,
        const std::function<void()> &startNewProject) override
    {
        if (fileName == QLatin1String("kaputt.SPG")) {
            project.ClearProject();
            startNewProject();
            return false;
        }
        if (!files.contains(fileName))
            return false;
        project.FileName = fileName;
        for (const QString &name : files.value(fileName))
            project.CreateObject(name, true, false);
        return true;
    }
    std::optional<QString> notAProject(const Project &, const QString &fileName) const override
    {
        if (fileName == QLatin1String("bild.png"))
            return QStringLiteral("keine Projektdatei");
        return std::nullopt;
    }
    bool writeProject(const Project &project, const QString &fileName, WriteMode mode) override
    {
        writes << QStringLiteral("%1 %2").arg(int(mode)).arg(QFileInfo(fileName).fileName());
        if (failing.contains(fileName))
            return false;
        QStringList names;
        for (const auto &e : project.ObjList)
            names << e.key;
        files.insert(fileName, names);
        return true;
    }
};

class Asker : public TextAsker
{
public:
    QList<std::optional<QString>> answers;
    std::optional<QString> askText(const QString &, const QString &, int, const QString &) override
    {
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
};

} // namespace

class TestProjectDocument : public QObject
{
    Q_OBJECT

    MemoryStorage m_storage;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ProjectDocument> m_doc;

    // A document with one undoable change on its stack.
    ProjectDocument &changedDocument()
    {
        m_storage = MemoryStorage();
        m_storage.files.insert(QStringLiteral("Haus.SPG"), { QStringLiteral("Lampe") });
        m_prompter.clear();
        m_doc = std::make_unique<ProjectDocument>();
        m_doc->setStorage(&m_storage);
        DocumentAccess::writable(*m_doc).setPrompter(&m_prompter);
        DocumentAccess::writable(*m_doc).EinstData.SysLibDAT = QStringLiteral("/projekte");
        if (!m_doc->open(QStringLiteral("Haus.SPG")))
            qFatal("fixture not opened");
        projectcmd::createObject(*m_doc, QStringLiteral("Neu"));
        return *m_doc;
    }

private Q_SLOTS:
    void initTestCase() { testsupport::pinGermanLocale(); }

    // Opening and starting a new project empty the stack and clear the flag; undo cannot
    // reach into a project that is gone.
    void openAndNewClearTheStack()
    {
        ProjectDocument &doc = changedDocument();
        QSignalSpy resets(&doc, &ProjectDocument::reset);
        QCOMPARE(doc.undoStack().count(), 1);
        QVERIFY(doc.isChanged());
        QVERIFY(doc.open(QStringLiteral("Haus.SPG")));
        QCOMPARE(doc.undoStack().count(), 0);
        QVERIFY(!doc.isChanged());
        QVERIFY(!doc.project().ObjList.contains(QStringLiteral("Neu")));

        projectcmd::createObject(doc, QStringLiteral("Neu"));
        Asker asker;
        QVERIFY(!doc.newProject(asker)); // cancelled: nothing changes
        QCOMPARE(doc.undoStack().count(), 1);
        QVERIFY(doc.isChanged());
        asker.answers = { QStringLiteral(" Garten ") };
        QVERIFY(doc.newProject(asker));
        QCOMPARE(doc.undoStack().count(), 0);
        QVERIFY(!doc.isChanged());
        QCOMPARE(doc.project().FileName, QStringLiteral("Garten.SPG"));
        QCOMPARE(doc.project().ObjList.count(), 1); // the clock object
        QCOMPARE(resets.count(), 2);

        // An empty name opens nothing.
        QVERIFY(!doc.open(QStringLiteral(" ")));
        QCOMPARE(resets.count(), 2);
    }

    // A failing load empties the project and starts a new one with the asked name.
    void failedOpenStartsNewProject()
    {
        ProjectDocument &doc = changedDocument();
        Asker asker;
        asker.answers = { QStringLiteral("Ersatz") };
        QVERIFY(!doc.open(QStringLiteral("kaputt.SPG"), &asker));
        QCOMPARE(doc.project().FileName, QStringLiteral("Ersatz.SPG"));
        QVERIFY(doc.project().ObjList.contains(QStringLiteral("Uhr")));
        QVERIFY(!doc.isChanged());
        QCOMPARE(doc.undoStack().count(), 0);
    }

    // A file that is no project is refused before the open project is given up: it stays
    // as it was, changes, name and undo steps included.
    void noProjectFileLeavesTheOpenOne()
    {
        ProjectDocument &doc = changedDocument();
        QSignalSpy resets(&doc, &ProjectDocument::reset);
        QVERIFY(!doc.open(QStringLiteral("bild.png")));
        QCOMPARE(m_prompter.texts(), QStringList { QStringLiteral("keine Projektdatei") });
        QCOMPARE(resets.count(), 0);
        QCOMPARE(doc.project().FileName, QStringLiteral("Haus.SPG"));
        QVERIFY(doc.project().ObjList.contains(QStringLiteral("Neu")));
        QVERIFY(doc.isChanged());
        QCOMPARE(doc.undoStack().count(), 1);
    }

    // A normal save clears the flag; undoing past the save sets it again. Quick saves and
    // backups write copies and leave it; a failed save leaves it too.
    void whatClearsTheFlag()
    {
        ProjectDocument &doc = changedDocument();
        doc.setCodeUpToDate(true);
        QVERIFY(doc.quickSave(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), {}));
        QVERIFY(doc.isChanged());
        QVERIFY(!doc.codeUpToDate()); // written from a changed project
        QVERIFY(doc.writeNumberedBackup());
        QVERIFY(doc.isChanged());
        QCOMPARE(m_storage.writes, QStringList({ "3 Haus_20260102-030405.SPG", "3 Haus_#1.SPG" }));

        m_storage.failing.insert(QStringLiteral("Haus.SPG"));
        QVERIFY(!doc.save());
        QVERIFY(doc.isChanged());
        m_storage.failing.clear();
        QVERIFY(doc.save());
        QVERIFY(!doc.isChanged());
        QCOMPARE(
            m_storage.files.value(QStringLiteral("Haus.SPG")), QStringList({ "Lampe", "Neu" }));
        QVERIFY(!doc.writeNumberedBackup()); // nothing unsaved

        doc.undoStack().undo();
        QVERIFY(doc.isChanged());
        doc.undoStack().redo();
        QVERIFY(!doc.isChanged());
    }

    // Save as: the new name only when the write succeeded.
    void saveAsRenamesOnSuccess()
    {
        ProjectDocument &doc = changedDocument();
        m_storage.failing.insert(QStringLiteral("/nirgends/Haus.SPG"));
        QVERIFY(!doc.saveAs(QStringLiteral("/nirgends/Haus.SPG")));
        QCOMPARE(doc.project().FileName, QStringLiteral("Haus.SPG"));
        QVERIFY(doc.isChanged());
        QVERIFY(!doc.saveAs(QString()));
        QVERIFY(doc.saveAs(QStringLiteral("Garten.SPG")));
        QCOMPARE(doc.project().FileName, QStringLiteral("Garten.SPG"));
        QVERIFY(!doc.isChanged());
        QVERIFY(m_prompter.texts().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestProjectDocument)
#include "test_project_document.moc"
