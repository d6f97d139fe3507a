/*
 * Checks how SettingsStore reads and writes program settings in native QSettings stores at user
 * and machine scope. Hives opens the same raw stores under the same organisation and application
 * names, so a test can seed values before a read or look at what a write left behind. The cases
 * cover defaults on an empty store, a full write and read, rules for single values
 * (case-insensitive names, unreadable values, default values not stored, passwords moved into the
 * secret store), machine-scope and older keys as fall-backs, the engine outlet commands, and the
 * keys written after a compile.
 */
#include "core/files/secret_store.h"
#include "core/files/settings_store.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "settings_isolation.h"
#include "test_support.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The raw stores the settings live in, for looking behind the store's back.
struct Hives
{
    // Lives as long as the Hives value; the secret file of each test is placed inside it.
    testsupport::SettingsIsolation dir;
    static std::unique_ptr<QSettings> open(QSettings::Scope scope)
    {
        // Fall-backs are off, so a user-scope read shows only user values and a test sees exactly
        // what each scope holds.
        auto s = std::make_unique<QSettings>(
            QSettings::NativeFormat, scope, QStringLiteral("Velmarin"), QStringLiteral("Velmarin"));
        s->setFallbacksEnabled(false);
        return s;
    }
    static std::unique_ptr<QSettings> user() { return open(QSettings::UserScope); }
    static std::unique_ptr<QSettings> machine() { return open(QSettings::SystemScope); }
    QString secretsFile() const { return dir.filePath(QStringLiteral("secrets")); }
    // Returns an empty array when the file cannot be opened, so a "not empty" check also proves
    // that the file exists.
    static QByteArray contentOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::pinGermanLocale(); }

    // ProgramDir is set before reading because the default project and picture folders are built
    // from it: "/opt/domovia" gives ".../SPG" and ".../BMP".
    void emptyStoreGivesTheDefaults()
    {
        Hives hives;
        FileSecretStore secrets(hives.secretsFile());
        Project p;
        p.EinstData.ProgramDir = QStringLiteral("/opt/domovia");
        SettingsStore(&secrets).ReadSettings(p);
        const TEinstData &e = p.EinstData;
        QCOMPARE(e.projectDir(), QStringLiteral("/opt/domovia/SPG"));
        QCOMPARE(e.pictureDir(), QStringLiteral("/opt/domovia/BMP"));
        QVERIFY(e.FirstRun);
        QCOMPARE(e.PortOwn, 3101);
        QCOMPARE(e.AutoSaveMinutes, 15);
        QCOMPARE(e.SaveFilesCount, 1);
        QCOMPARE(e.UpdateDays, 3);
        QCOMPARE(e.MsgListGeometry.Top, -1);
        QCOMPARE(e.MainLeft, -1);
        QCOMPARE(e.PortExecE, 2110);
        // LocalHost defaults to true while LocalHostStored stays false: the default counts as not
        // stored.
        QVERIFY(e.LocalHost && !e.LocalHostStored);
        QVERIFY(e.DelObjTTPC && e.DelMacTTPC && e.DelPsiTTPC);
        QVERIFY(!e.AutoSave && !e.HardwareDisabled && !e.SaveExeFile);
        QCOMPARE(e.EditFontName, QStringLiteral("Courier New"));
        QCOMPARE(e.EditFontSize, 10);
        QCOMPARE(e.SpeechVolume, 100);
        QCOMPARE(e.SpeechRate, 1);
        QCOMPARE(e.LoadFile, QString());
        QCOMPARE(e.HardwareFamilies, QStringLiteral("FHZ;HM;"));
        QCOMPARE(e.ServiceUnit, QStringLiteral("bidcos.service"));
        QCOMPARE(p.SunData.Longitude, 10.5);
        QCOMPARE(p.SunData.Latitude, 51.5);
        QCOMPARE(p.SunData.SunsetLatest, QStringLiteral("  :  :  "));
        QCOMPARE(p.MailData.SmtpPort, 25);
        QVERIFY(p.MailData.SmtpAuth);
        QCOMPARE(p.MailData.ReceiveStart, QStringLiteral("0"));
        // The release text is written at once; the old suite's connection key is created.
        QCOMPARE(Hives::user()->value(QStringLiteral("DomoviaNX/INITALL/REL")).toString(),
            QStringLiteral("4.0 / 120419"));
    }

    // An empty project file is created in a temporary folder, so the project name written as
    // LoadFile names a file that exists, and SysLibDAT points at that folder.
    void everyValueSurvivesWriteAndRead()
    {
        Hives hives;
        FileSecretStore secrets(hives.secretsFile());
        QTemporaryDir projects;
        QFile project(projects.filePath(QStringLiteral("Haus.SPG")));
        QVERIFY(project.open(QIODevice::WriteOnly));
        project.close();

        Project p;
        TEinstData &e = p.EinstData;
        e.ProgramDir = QStringLiteral("/opt/domovia");
        e.SysLibDAT = projects.path();
        e.SysLibBMP = QStringLiteral("/srv/bilder");
        e.PaintPath = QStringLiteral("/usr/bin/gimp");
        e.HeatProfiles = QStringLiteral("Werktag;06:00;21,5");
        e.IPAdrOwn = QStringLiteral("192.168.1.5");
        e.PortOwn = 3102;
        e.SaveCentrIP = QStringLiteral("192.168.1.9");
        e.ExternHdw = e.ShowHint = e.SpeechOutputReleased = e.MenMakroMan = e.MainVorne = true;
        e.Autostart = e.AutoSave = e.ShowUnused = e.TimeCountDisabled = e.IOLog = true;
        e.AutoSaveMinutes = 5;
        e.SaveFilesCount = 4;
        e.CallCnt = 77;
        e.MsgListGeometry = { 10, 20, 300, 400 };
        e.EditorGeometry = { 11, 21, 301, 401 };
        e.ObjectGeometry = { 12, 22, 302, 402 };
        e.MainTop = 5;
        e.MainLeft = 6;
        e.VisuScreenX = 1280;
        e.VisuScreenY = 1024;
        e.cecoMaxTemp = 28.5;
        e.cecoMinTemp = 6.5;
        e.cecomaxManTempDuration = 120;
        e.UpdateDays = 9;
        e.HardwareFamilies = QStringLiteral("HM;ELDAT;");
        e.EditFontName = QStringLiteral("DejaVu Sans Mono");
        e.EditFontSize = 12;
        e.EditFontColor = 255;
        e.SpeechVoiceIdx = 2;
        e.SpeechVolume = 80;
        e.SpeechRate = 3;
        e.IPCentr = QStringLiteral("192.168.1.2");
        e.IPExecE = QStringLiteral("192.168.1.3");
        e.PortExecE = 2120;
        e.ExecEInCent = e.HardwareDisabled = e.OtherExecIP = e.SaveExeFile = e.SaveSPGOnCent = true;
        e.DelObjTTPC = e.DelMacTTPC = e.DelPsiTTPC = false;
        e.LocalHost = false;
        e.ComPort = QStringLiteral("/dev/ttyUSB1");
        e.ServiceUnit = QStringLiteral("homematic-rfd.service");
        p.ProjectData.SysLog = true;
        p.ProjectData.HistoryLevel = 2;
        // Aggregate order, as the checks below read it back: longitude, latitude, sunrise
        // correction, sunset correction, four times from sunrise earliest to sunset latest, then
        // the postal code.
        p.SunData = TSunData { 7.25, 50.75, 10, -5, QStringLiteral("05:30:00"),
            QStringLiteral("07:00:00"), QStringLiteral("17:00:00"), QStringLiteral("21:45:00"),
            QStringLiteral("34117") };
        TMailData &m = p.MailData;
        m.User = QStringLiteral("haus");
        // A password holding ';' and '=' checks that the secret store keeps such characters
        // intact.
        m.Password = QStringLiteral("geheim;=1");
        m.SmtpServer = QStringLiteral("smtp.example.de");
        m.SmtpAccount = QStringLiteral("haus@example.de");
        m.SmtpPassword = QStringLiteral("nochgeheimer");
        m.OwnAddress = QStringLiteral("haus@example.de");
        m.SmtpPort = 587;
        m.SmtpAuth = false;
        m.SenderAddress = QStringLiteral("ich@example.de");
        p.FileName = projects.filePath(QStringLiteral("Haus.SPG"));

        // A fresh store object and a fresh project read back what was written; the same
        // FileSecretStore serves both, so passwords come back from it.
        SettingsStore(&secrets).WriteSettings(p);

        Project q;
        q.EinstData.ProgramDir = QStringLiteral("/opt/domovia");
        SettingsStore(&secrets).ReadSettings(q);
        const TEinstData &r = q.EinstData;
        QVERIFY(!r.FirstRun);
        QCOMPARE(r.SysLibDAT, e.SysLibDAT);
        QCOMPARE(r.pictureDir(), QStringLiteral("/srv/bilder"));
        QCOMPARE(r.PaintPath, e.PaintPath);
        QCOMPARE(r.HeatProfiles, e.HeatProfiles);
        QCOMPARE(r.IPAdrOwn, e.IPAdrOwn);
        QCOMPARE(r.PortOwn, 3102);
        QCOMPARE(r.SaveCentrIP, e.SaveCentrIP);
        QVERIFY(
            r.ExternHdw && r.ShowHint && r.SpeechOutputReleased && r.MenMakroMan && r.MainVorne);
        QVERIFY(r.Autostart && r.AutoSave && r.ShowUnused && r.TimeCountDisabled && r.IOLog);
        QCOMPARE(r.AutoSaveMinutes, 5);
        QCOMPARE(r.SaveFilesCount, 4);
        QCOMPARE(r.CallCnt, 77);
        QCOMPARE(r.MsgListGeometry.Height, 400);
        QCOMPARE(r.EditorGeometry.Left, 21);
        QCOMPARE(r.ObjectGeometry.Width, 302);
        QCOMPARE(r.MainTop, 5);
        QCOMPARE(r.MainLeft, 6);
        QCOMPARE(r.VisuScreenX, 1280);
        QCOMPARE(r.VisuScreenY, 1024);
        QCOMPARE(r.cecoMaxTemp, 28.5);
        QCOMPARE(r.cecoMinTemp, 6.5);
        QCOMPARE(r.cecomaxManTempDuration, 120);
        // LastRunDay is not taken from p: writing records today's day number.
        QCOMPARE(r.LastRunDay, SettingsDayNumber(QDate::currentDate()));
        QCOMPARE(r.UpdateDays, 9);
        QCOMPARE(r.HardwareFamilies, QStringLiteral("HM;ELDAT;"));
        QCOMPARE(r.LoadFile, p.FileName);
        QCOMPARE(r.EditFontName, e.EditFontName);
        QCOMPARE(r.EditFontSize, 12);
        QCOMPARE(r.EditFontColor, 255);
        QCOMPARE(r.SpeechVoiceIdx, 2);
        QCOMPARE(r.SpeechVolume, 80);
        QCOMPARE(r.SpeechRate, 3);
        QCOMPARE(r.IPCentr, e.IPCentr);
        QCOMPARE(r.IPExecE, e.IPExecE);
        QCOMPARE(r.PortExecE, 2120);
        QVERIFY(r.ExecEInCent && r.HardwareDisabled && r.OtherExecIP && r.SaveExeFile
            && r.SaveSPGOnCent);
        QVERIFY(!r.DelObjTTPC && !r.DelMacTTPC && !r.DelPsiTTPC);
        // Writing an explicit false sets LocalHostStored on reading, in contrast to the default
        // case.
        QVERIFY(!r.LocalHost && r.LocalHostStored);
        QCOMPARE(r.ComPort, e.ComPort);
        QCOMPARE(r.ServiceUnit, e.ServiceUnit);
        QVERIFY(q.ProjectData.SysLog);
        QCOMPARE(q.ProjectData.HistoryLevel, 2);
        QCOMPARE(q.SunData.PostalCode, QStringLiteral("34117"));
        QCOMPARE(q.SunData.Longitude, 7.25);
        QCOMPARE(q.SunData.Latitude, 50.75);
        QCOMPARE(q.SunData.SunriseCorr, 10);
        QCOMPARE(q.SunData.SunsetCorr, -5);
        QCOMPARE(q.SunData.SunriseEarliest, QStringLiteral("05:30:00"));
        QCOMPARE(q.SunData.SunsetLatest, QStringLiteral("21:45:00"));
        QCOMPARE(q.MailData.User, m.User);
        QCOMPARE(q.MailData.Password, m.Password);
        QCOMPARE(q.MailData.SmtpServer, m.SmtpServer);
        QCOMPARE(q.MailData.SmtpAccount, m.SmtpAccount);
        QCOMPARE(q.MailData.SmtpPassword, m.SmtpPassword);
        QCOMPARE(q.MailData.OwnAddress, m.OwnAddress);
        QCOMPARE(q.MailData.SmtpPort, 587);
        QVERIFY(!q.MailData.SmtpAuth);

        // Values for the other programs, and no password anywhere in the settings.
        auto raw = Hives::user();
        // The project "Haus.SPG" is announced as "Haus.CEX" in the project folder.
        QCOMPARE(raw->value(QStringLiteral("RunloopWin/FILES/TRANSFILE")).toString(),
            QStringLiteral("Haus.CEX"));
        QCOMPARE(
            raw->value(QStringLiteral("RunloopWin/FILES/FILEPATH")).toString(), projects.path());
        QCOMPARE(raw->value(QStringLiteral("DomoviaNX/EMAIL/SndAdr")).toString(), m.SenderAddress);
        QCOMPARE(raw->value(QStringLiteral("DomoviaNX/INITALL/DIRPGM")).toString(),
            QStringLiteral("/opt/domovia"));
        // Checking for "geheim" also catches "nochgeheimer". The secret file must not hold it as
        // plain text either, and must be readable by its owner only.
        const QByteArray userFile = Hives::contentOf(raw->fileName());
        QVERIFY(!userFile.isEmpty());
        QVERIFY(!userFile.contains("geheim"));
        QVERIFY(!Hives::contentOf(hives.secretsFile())
                     .contains("geheim")); // not even in plain text there
        QCOMPARE(QFile::permissions(hives.secretsFile()) & 0x0077, QFileDevice::Permissions());
    }

    void storedValuesAndTheirRules()
    {
        Hives hives;
        FileSecretStore secrets(hives.secretsFile());
        QTemporaryDir projects;
        QFile project(projects.filePath(QStringLiteral("Villa.SPG")));
        QVERIFY(project.open(QIODevice::WriteOnly));
        project.close();
        {
            auto raw = Hives::user();
            // Seeds raw values: a key spelled in lower case, a picture folder of a single
            // backslash, a bare load-file name, an unreadable port, a key that writing must
            // remove, a mail password in the clear, a time with trailing junk, and a blank
            // execution address.
            raw->setValue(
                QStringLiteral("DomoviaNX/INITALL/dirdat"), projects.path()); // names ignore case
            raw->setValue(QStringLiteral("DomoviaNX/INITALL/DIRBMP"), QStringLiteral("\\"));
            raw->setValue(
                QStringLiteral("DomoviaNX/INITALL/LOADFILE"), QStringLiteral("Villa.SPG"));
            raw->setValue(
                QStringLiteral("DomoviaNX/INITALL/PAINTPATH"), QStringLiteral("/usr/bin/gimp"));
            raw->setValue(QStringLiteral("DomoviaNX/INITALL/OWNPORT"), QStringLiteral("kaputt"));
            raw->setValue(QStringLiteral("DomoviaNX/INITALL/PWTOP"), 3);
            raw->setValue(QStringLiteral("DomoviaNX/EMAIL/MailPassw"), QStringLiteral("klartext"));
            raw->setValue(
                QStringLiteral("DomoviaNX/ASTRO/SUNRISEZ1"), QStringLiteral("06:00:00xyz"));
            raw->setValue(QStringLiteral("central/CONNECTION/CENTIP"), QStringLiteral("10.0.0.2"));
            raw->setValue(QStringLiteral("central/CONNECTION/EXECIP"), QStringLiteral(" "));
        }
        Project p;
        p.EinstData.ProgramDir = QStringLiteral("/opt/domovia");
        SettingsStore store(&secrets);
        store.ReadSettings(p);
        // The lower-case key is read; the single-backslash picture folder is ignored and the
        // default under ProgramDir is used instead.
        QCOMPARE(p.EinstData.projectDir(), projects.path());
        QCOMPARE(p.EinstData.pictureDir(), QStringLiteral("/opt/domovia/BMP"));
        // A bare name is resolved against the project folder: "Villa.SPG" becomes the temporary
        // folder's "Villa.SPG".
        QCOMPARE(p.EinstData.LoadFile, projects.filePath(QStringLiteral("Villa.SPG")));
        QCOMPARE(p.EinstData.PaintPath, QString()); // only read once the program has run before
        // "kaputt" is not a number, so the default port 3101 is kept.
        QCOMPARE(p.EinstData.PortOwn, 3101);
        QCOMPARE(p.EinstData.IPExecE, QStringLiteral("10.0.0.2"));
        QCOMPARE(p.EinstData.IPCentr, QStringLiteral("10.0.0.2"));
        // Only the time is kept: "06:00:00xyz" becomes "06:00:00".
        QCOMPARE(p.SunData.SunriseEarliest, QStringLiteral("06:00:00"));
        // A password found in the clear moves into the secret store.
        QCOMPARE(p.MailData.Password, QStringLiteral("klartext"));
        QVERIFY(!Hives::user()->contains(QStringLiteral("DomoviaNX/EMAIL/MailPassw")));
        QCOMPARE(secrets.load(QStringLiteral("EMAIL/MailPassw")),
            std::optional<QString>(QStringLiteral("klartext")));

        // Placeholder and blank times are not written, so their keys disappear, while the real
        // time "20:00:00" is stored.
        p.SunData.SunriseEarliest = QStringLiteral("  :  :  ");
        p.SunData.SunsetEarliest = QStringLiteral("   ");
        p.SunData.SunsetLatest = QStringLiteral("20:00:00");
        p.FileName = QStringLiteral("NEU.SPG");
        // An empty password removes the entry from the secret store.
        p.MailData.Password.clear();
        store.WriteSettings(p);
        auto raw = Hives::user();
        QVERIFY(!raw->contains(QStringLiteral("DomoviaNX/INITALL/PWTOP")));
        QVERIFY(!raw->contains(QStringLiteral("DomoviaNX/INITALL/LOADFILE")));
        QVERIFY(!raw->contains(QStringLiteral("DomoviaNX/INITALL/HEATPROFS")));
        QVERIFY(!raw->contains(QStringLiteral("DomoviaNX/INITALL/PAINTPATH")));
        // The existing lower-case spelling is kept; no key is added under another spelling.
        QCOMPARE(
            raw->value(QStringLiteral("DomoviaNX/INITALL/dirdat")).toString(), projects.path());
        QVERIFY(!raw->contains(QStringLiteral("DomoviaNX/INITALL/DIRDAT"))); // no second spelling
        QVERIFY(!raw->contains(QStringLiteral("DomoviaNX/ASTRO/SUNRISEZ1")));
        QVERIFY(!raw->contains(QStringLiteral("DomoviaNX/ASTRO/SUNSETZ1")));
        QCOMPARE(raw->value(QStringLiteral("DomoviaNX/ASTRO/SUNSETZ2")).toString(),
            QStringLiteral("20:00:00"));
        QVERIFY(!raw->contains(QStringLiteral("DomoviaNX/EMAIL/SMTPPort"))); // 25 is not stored
        QCOMPARE(secrets.load(QStringLiteral("EMAIL/MailPassw")), std::nullopt);
        // The address derived on reading is written back in place of the blank one.
        QCOMPARE(raw->value(QStringLiteral("central/CONNECTION/EXECIP")).toString(),
            QStringLiteral("10.0.0.2"));
        QVERIFY(!raw->contains(
            QStringLiteral("central/CONNECTION/LOCALHOST"))); // true and never stored
        QVERIFY(!raw->contains(QStringLiteral("central/CONNECTION/COMPORT")));
        QCOMPARE(raw->value(QStringLiteral("DomoviaNX/INITALL/FIRSTRUN")).toString(),
            QStringLiteral("false"));
    }

    // The machine scope holds an autosave value and an older-named port; the user scope holds the
    // same older key with another value plus an unrelated key in that group.
    void machineValuesAndOlderKeysAreFallBacks()
    {
        Hives hives;
        FileSecretStore secrets(hives.secretsFile());
        {
            auto machine = Hives::machine();
            machine->setValue(QStringLiteral("DomoviaNX/INITALL/AUTOSAVEMIN"), 30);
            machine->setValue(QStringLiteral("HMSuite/CONNECTION/EXECP"), 2200);
            auto user = Hives::user();
            user->setValue(QStringLiteral("HMSuite/CONNECTION/EXECP"), 2300);
            user->setValue(QStringLiteral("HMSuite/OTHER/X"), 1);
        }
        // A snapshot of the machine file, to show that writing never changes it.
        const QByteArray machineBefore = Hives::contentOf(Hives::machine()->fileName());
        Project p;
        SettingsStore store(&secrets);
        store.ReadSettings(p);
        QCOMPARE(p.EinstData.AutoSaveMinutes, 30);
        QCOMPARE(p.EinstData.PortExecE, 2300); // the user's older key before the machine's
        // Reading adds no group of its own to the user store but removes the older group
        // completely, including the unrelated key.
        QVERIFY(
            !Hives::user()->childGroups().contains(QStringLiteral("DomoviaNX"))); // read-only use
        QVERIFY(!Hives::user()->childGroups().contains(
            QStringLiteral("HMSuite"))); // gone after reading

        // With the user's older key gone, the second read falls back to the machine's 2200.
        Project q;
        store.ReadSettings(q);
        QCOMPARE(q.EinstData.PortExecE, 2200); // now only the machine's is left

        // Writing puts the port under the current key in the user store.
        store.WriteSettings(q);
        QCOMPARE(Hives::contentOf(Hives::machine()->fileName()), machineBefore); // never written
        QCOMPARE(Hives::user()->value(QStringLiteral("central/CONNECTION/EXECP")).toInt(), 2200);
        Project r;
        store.ReadSettings(r);
        QCOMPARE(r.EinstData.AutoSaveMinutes, 30); // the user's own copy now
    }

    // Not set, set empty (turned off), the machine's as fall-back, and a line with a comma,
    // which the settings file would split into a list.
    void engineOutletCommands()
    {
        Hives hives;
        // With nothing set, both commands are nullopt: not set differs from set to an empty
        // string.
        EngineOutletCommands none = ReadEngineOutletCommands();
        QVERIFY(!none.player && !none.speech);
        {
            auto machine = Hives::machine();
            machine->setValue(QStringLiteral("Runloop/AUDIO/PLAYER"), QStringLiteral("paplay"));
            machine->setValue(
                QStringLiteral("Runloop/SPEECH/PROGRAM"), QStringLiteral("espeak-ng -v de"));
            auto user = Hives::user();
            // An empty user value overrides the machine's command and reads back as an empty
            // string, not as nullopt.
            user->setValue(QStringLiteral("Runloop/SPEECH/PROGRAM"), QString());
        }
        EngineOutletCommands c = ReadEngineOutletCommands();
        QCOMPARE(c.player, std::optional<QString>(QStringLiteral("paplay")));
        QCOMPARE(c.speech, std::optional<QString>(QString()));
        {
            auto user = Hives::user();
            // Stored as a list, the way the settings file would split a line at a comma; reading
            // joins the parts again with ", ".
            user->setValue(QStringLiteral("Runloop/AUDIO/PLAYER"),
                QStringList { QStringLiteral("mpv --af=volume=5"), QStringLiteral("b") });
        }
        c = ReadEngineOutletCommands();
        QCOMPARE(c.player, std::optional<QString>(QStringLiteral("mpv --af=volume=5, b")));
    }

    // The first call, with a .CEP path while no "VEVIDOVUDOZ" group exists, leaves neither the
    // transfer key nor that group in the user store.
    void compileResultTellsTheOtherPrograms()
    {
        Hives hives;
        FileSecretStore secrets(hives.secretsFile());
        SettingsStore store(&secrets);
        Project p;
        p.EinstData.SysLibDAT = QStringLiteral("/daten");
        store.WriteCompileResult(p, QStringLiteral("/daten/Haus.CEP"));
        auto raw = Hives::user();
        QVERIFY(!raw->contains(QStringLiteral("RunloopWin/FILES/TRANSFILE")));
        QVERIFY(
            !raw->childGroups().contains(QStringLiteral("VEVIDOVUDOZ"))); // only an existing key

        raw->setValue(QStringLiteral("VEVIDOVUDOZ/INITALL/OTHER"), 1);
        // Flushed to disk so the store's own settings object sees the seeded group.
        raw->sync();
        store.WriteCompileResult(p, QStringLiteral("/daten/Haus.CEX"));
        // Reopened, so the values the store wrote through its own object are read fresh from the
        // file.
        raw = Hives::user();
        QCOMPARE(raw->value(QStringLiteral("RunloopWin/FILES/TRANSFILE")).toString(),
            QStringLiteral("Haus.CEX"));
        QCOMPARE(raw->value(QStringLiteral("RunloopWin/FILES/FILEPATH")).toString(),
            QStringLiteral("/daten"));
        QCOMPARE(raw->value(QStringLiteral("VEVIDOVUDOZ/INITALL/CUREXEFILE")).toString(),
            QStringLiteral("/daten/Haus.CEX"));
    }
};

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
