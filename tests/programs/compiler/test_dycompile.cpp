// The compiler program as the workstation starts it: a coded work file in, a listing and a
// code file out.

#include "core/files/ansi_codec.h"
#include "core/files/project_writer.h"
#include "core/language/execution_code.h"
#include "core/language/program_compiler.h"
#include "house_project.h"
#include "test_support.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

// Each test function runs the real DYCompile binary on a work file written by the project writer
// into one temporary directory that the whole class shares, then checks the listing and code files
// found there afterwards.
class TestDYCompile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The work file, the listing and the code file share the base name Act_File in the temporary
    // directory; the compiler is given only the work file, and the tests expect the other two
    // beside it.
    QString work() const { return m_dir.filePath(u"Act_File.$$$"_qs); }
    QString listingFile() const { return m_dir.filePath(u"Act_File.LST"_qs); }
    QString codeFile() const { return m_dir.filePath(u"Act_File.CEX"_qs); }

    void writeWorkFile(Project &p)
    {
        // Writing in compile mode is what must leave the work file behind, which the next check
        // confirms before the compiler is ever started.
        QVERIFY(WriteProject(p, m_dir.filePath(u"Haus.SPG"_qs), WriteMode::Compile));
        QVERIFY(QFile::exists(work()));
    }

    // Runs DYCompile with the workstation's two arguments; returns its exit code.
    static int runCompiler(const QString &workFile)
    {
        QProcess proc;
        proc.start(QStringLiteral(DOMOVIA_PROGRAM_DIR "/DYCompile"),
            { workFile, QStringLiteral(DOMOVIA_PROGRAM_DIR "/") });
        // Waits two minutes at most. It gives -1 for a compiler that did not finish and -2 for one
        // that crashed, so neither can be taken for the exit codes 0 and 1 that the tests expect.
        if (!proc.waitForFinished(120000))
            return -1;
        return proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -2;
    }

    static QStringList textLines(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = f.readAll();
        // Every line must end in CR LF, the last one included. A file without the final pair
        // yields one marker line, so the comparison fails and shows why. An unreadable file yields
        // an empty list, whose value(0) is an empty string.
        if (!bytes.endsWith("\r\n"))
            return { u"<no CR LF at the end>"_qs };
        // The final CR LF is chopped off before splitting, so a file holding "SUCCESS\r\n" gives
        // the single element SUCCESS rather than a trailing empty one.
        return ansi::decode(bytes.chopped(2)).split(u"\r\n"_qs);
    }

    static QByteArray bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::pinGermanLocale();
        QVERIFY(m_dir.isValid());
        QVERIFY2(
            QFile::exists(QStringLiteral(DOMOVIA_PROGRAM_DIR "/DYCompile")), "DYCompile not built");
    }
    void init()
    {
        // init runs before every test function, so outputs left by an earlier test can never pass
        // for this one's, and the missing-work-file test really starts without a work file.
        for (const QString &f : { work(), listingFile(), codeFile() })
            QFile::remove(f);
    }

    void cleanProjectGivesSuccessAndCode()
    {
        Project p;
        house::build(p);
        house::addEveryFormMacro(p);
        p.SunData.Longitude = 7.25;
        // The earliest sunrise 06:00:00 comes out in the code as RF=21600, that is 6*3600 seconds;
        // the latitude WI=51.5 expected below is not set in this test.
        p.SunData.SunriseEarliest = u"06:00:00"_qs;
        p.MailData.SmtpServer = u"smtp.example.de"_qs;
        p.MailData.SmtpPort = 587;
        p.MakroTimeList << u"Samstag;07:30:00;Nacht"_qs;
        writeWorkFile(p);

        QCOMPARE(runCompiler(work()), 0);
        const QStringList listing = textLines(listingFile());
        QCOMPARE(listing.value(0), u"SUCCESS"_qs);
        const QStringList code = textLines(codeFile());
        QCOMPARE(code.value(0), u"DYCODE;1"_qs);
        // The last code line must equal CodeEndLine computed over all the lines before it, so a
        // change to any earlier line would show up here.
        QCOMPARE(code.last(), CodeEndLine(code.mid(0, code.size() - 1)));
        QVERIFY(code.contains(u"SONNE;LE=7.25;WI=51.5;RF=21600"_qs));
        QVERIFY(code.contains(u"MAIL;SMS;smtp.example.de"_qs));
        QVERIFY(code.contains(u"MAIL;SMP;587"_qs));
        // The macro time 07:30:00 becomes 27000 seconds (7*3600 + 30*60), and the macro object is
        // named by its index in ObjList, which is why the expected line is built from indexOf.
        QVERIFY(code.contains(u"MZ;1;27000;%1"_qs.arg(p.ObjList.indexOf(u"Nacht"_qs))));
        // Only the start of the program line is fixed, holding the index of Alles; the rest of
        // that line is left unchecked.
        const QString program = u"PRG;%1;"_qs.arg(p.ObjList.indexOf(u"Alles"_qs));
        QVERIFY(std::any_of(
            code.begin(), code.end(), [&](const QString &l) { return l.startsWith(program); }));

        // Same project, same code, byte for byte; only the work file's random header differs.
        const QByteArray first = bytes(codeFile());
        writeWorkFile(p);
        QCOMPARE(runCompiler(work()), 0);
        QCOMPARE(bytes(codeFile()), first);
    }

    void faultsGoToTheListingAndNoCodeIsLeft()
    {
        Project p;
        house::build(p);
        // The menu statement is row 0, so the unknown Lampe9 is reported at row 1 and the
        // condition at row 2; the closing endewenn adds no third error.
        p.ObjList.find(u"Nacht"_qs)->AnwList
            = { house::menu(u"Lampe einschalten"_qs), house::manual(u"Lampe9 einschalten"_qs),
                  house::manual(u"wenn Lampe eingeschaltet"_qs), house::manual(u"endewenn"_qs) };
        writeWorkFile(p);
        // A stale code file is planted first, so the check at the end shows that the failing
        // compiler removed it, not merely that it wrote none.
        QFile stale(codeFile());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("old code\r\n");
        stale.close();

        // A run with faults exits with 1. The listing's first line gives the error count, followed
        // by one line per error.
        QCOMPARE(runCompiler(work()), 1);
        QCOMPARE(textLines(listingFile()),
            QStringList({ u"Ausführungscode nicht erstellt: 2 Fehler"_qs,
                u"SYNTAX ERROR;ERROR 201;OBJECT:NACHT;ROW:1;TEXT:Lampe9 einschalten;EXP:Lampe9;"_qs,
                u"SYNTAX ERROR;ERROR:252;OBJECT:NACHT;ROW:2;TEXT:wenn Lampe eingeschaltet;EXP:Lampe eingeschaltet;"_qs }));
        QVERIFY(!QFile::exists(codeFile()));
    }

    void damagedWorkFileIsNoSuccess()
    {
        Project p;
        house::build(p);
        writeWorkFile(p);
        QByteArray data = bytes(work());
        const qsizetype middle = data.size() / 2;
        // Flips the middle byte to a value it surely did not have, choosing 'y' only when the byte
        // already was 'x'.
        data[middle] = char(data[middle] == 'x' ? 'y' : 'x');
        QFile f(work());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();

        QCOMPARE(runCompiler(work()), 1);
        const QStringList listing = textLines(listingFile());
        // The listing must name the project file as the cause and carry at least one further line
        // of detail.
        QVERIFY(listing.value(0).startsWith(u"Ausführungscode nicht erstellt: Projektdatei"_qs));
        QVERIFY(listing.size() > 1);
        QVERIFY(!QFile::exists(codeFile()));
    }

    void missingWorkFileIsNoSuccess()
    {
        // init has removed the work file, so the compiler is pointed at a path that does not
        // exist.
        QCOMPARE(runCompiler(work()), 1);
        QVERIFY(textLines(listingFile()).value(0).startsWith(u"Ausführungscode nicht erstellt"_qs));
    }
};

QTEST_GUILESS_MAIN(TestDYCompile)
#include "test_dycompile.moc"
