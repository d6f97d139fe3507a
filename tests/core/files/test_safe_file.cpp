// Safe file writing: a save killed half-way leaves the old file whole, and the next save of
// the same file clears away what the killed one left.

#include "core/files/project_writer.h"
#include "core/files/safe_file.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/file.h>
#include <sys/stat.h>
#endif

namespace {

bool put(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A temporary file as a save killed by a power cut or kill -9 leaves it: closed, nobody
// holding it, as large as what was written.
bool leaveLeftover(const QString &path, qsizetype size)
{
    return put(path, QByteArray(size, 'x'));
}

} // namespace

class TestSafeFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::pinGermanLocale(); }

    void nextSaveRemovesTheLeftoversOfAKilledOne()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("Haus.SPG"));
        QVERIFY(put(target, "alt"));
        QVERIFY(leaveLeftover(dir.filePath(QStringLiteral(".Haus.SPG.tmp9f3a0c1e")), 2 << 20));
        QVERIFY(leaveLeftover(dir.filePath(QStringLiteral(".Haus.SPG.tmp7")), 10));
        // Not ours, or of another file: they stay.
        const QStringList others = { QStringLiteral(".Anderes.SPG.tmp9f3a0c1e"),
            QStringLiteral(".Haus.SPB.tmp9f3a0c1e"), QStringLiteral(".Haus.SPG.tmp"),
            QStringLiteral(".Haus.SPG.tmp9F3A0C1E"), QStringLiteral(".Haus.SPG.tmp123456789"),
            QStringLiteral(".Haus.SPG.tmpzz"), QStringLiteral(".Haus.SPG.tmp9f3a.bak"),
            QStringLiteral("Haus.SPG.tmp9f3a0c1e"), QStringLiteral(".haus.spg.tmp9f3a0c1e") };
        for (const QString &name : others)
            QVERIFY(leaveLeftover(dir.filePath(name), 10));

        SafeFileWriter writer(target);
        QVERIFY(writer.open());
        QVERIFY(writer.write("neu"));
        QVERIFY(writer.commit());

        QCOMPARE(contentOf(target), QByteArray("neu"));
        QStringList expected = others;
        expected << QStringLiteral("Haus.SPG");
        expected.sort();
        QCOMPARE(filesIn(dir), expected);
    }

#ifdef Q_OS_UNIX
    // A temporary file that a running write holds is no leftover.
    void runningWriteKeepsItsFile()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("Haus.SPG"));
        const QString busy = dir.filePath(QStringLiteral(".Haus.SPG.tmpabc"));
        QVERIFY(leaveLeftover(busy, 10));
        QFile held(busy);
        QVERIFY(held.open(QIODevice::ReadOnly));
        QCOMPARE(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
        QCOMPARE(removeLeftoverTempFiles(target), 0);
        QVERIFY(QFile::exists(busy));
        held.close();
        QCOMPARE(removeLeftoverTempFiles(target), 1);
        QVERIFY(!QFile::exists(busy));
    }
#endif

#ifdef Q_OS_UNIX
    // A secret file is owner-only from the moment it exists, not tightened after: another
    // user who opened it in between would keep a readable descriptor. Checked under a
    // umask that lets everybody read.
    void ownerOnlyFileIsCreatedOwnerOnly()
    {
        QTemporaryDir dir;
        const mode_t oldMask = ::umask(0);
        SafeFileWriter writer(dir.filePath(QStringLiteral("geheim.CEX")));
        const bool opened = writer.open(SafeFileWriter::Access::OwnerOnly);
        struct stat created
        {
        };
        const int statResult = ::stat(QFile::encodeName(writer.tempPath()).constData(), &created);
        SafeFileWriter plain(dir.filePath(QStringLiteral("offen.txt")));
        const bool plainOpened = plain.open();
        struct stat plainCreated
        {
        };
        ::stat(QFile::encodeName(plain.tempPath()).constData(), &plainCreated);
        ::umask(oldMask);
        QVERIFY(opened && plainOpened);
        QCOMPARE(statResult, 0);
        QCOMPARE(created.st_mode & 0777, mode_t(0600));
        QVERIFY2((plainCreated.st_mode & 0044) == 0044, "ordinary files stay readable");

        QVERIFY(writer.write("Kennwort") && writer.commit());
        struct stat done
        {
        };
        QCOMPARE(::stat(QFile::encodeName(dir.filePath(QStringLiteral("geheim.CEX"))).constData(),
                     &done),
            0);
        QCOMPARE(done.st_mode & 0777, mode_t(0600));
    }
#endif

    // A project save goes through the work file and rotation: it clears the leftovers of
    // both the work file and the project file, and keeps the earlier versions.
    void projectSaveRemovesLeftovers()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        Project p;
        p.setPrompter(&prompter);
        p.CreateObject(QStringLiteral("Lampe"), true, false);
        const QString file = dir.filePath(QStringLiteral("Haus.SPG"));
        QVERIFY(WriteProject(p, file, WriteMode::Save));
        const QByteArray first = contentOf(file);
        QVERIFY(leaveLeftover(dir.filePath(QStringLiteral(".Act_File.$$$.tmp1b2c3d4e")), 1 << 20));
        QVERIFY(leaveLeftover(dir.filePath(QStringLiteral(".Haus.SPG.tmp5f6e7d8c")), 1 << 20));

        QVERIFY(WriteProject(p, file, WriteMode::Save));
        QVERIFY(prompter.texts().isEmpty());
        QCOMPARE(filesIn(dir), QStringList({ "Haus.SPB", "Haus.SPG" }));
        QCOMPARE(contentOf(dir.filePath(QStringLiteral("Haus.SPB"))), first);
    }
};

QTEST_GUILESS_MAIN(TestSafeFile)
#include "test_safe_file.moc"
