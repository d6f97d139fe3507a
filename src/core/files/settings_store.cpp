/*
 * Maps the project's settings records to and from the platform's native settings (the registry on
 * Windows), in a per-user hive and a machine-wide hive. Key reads one group with case-insensitive
 * value names and typed conversions with defaults. ReadSettings prefers the user's group and falls
 * back group by group to the machine's, while every write goes to the user hive only. The free
 * Read… functions return single values for callers without a Project. Mail passwords are moved
 * into a SecretStore on read and kept there on write, and WriteSettings ends by running
 * WriteConnectionSettings.
 */
#include "core/files/settings_store.h"

#include "core/files/secret_store.h"
#include "core/model/product.h"
#include "core/model/project.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace {

const QString kInitAll = QStringLiteral("DomoviaNX/INITALL");
const QString kAstro = QStringLiteral("DomoviaNX/ASTRO");
const QString kEmail = QStringLiteral("DomoviaNX/EMAIL");
const QString kEditFont = QStringLiteral("DomoviaNX/EDITFONT");
const QString kSpeech = QStringLiteral("DomoviaNX/SPEECH");
const QString kConnection = QStringLiteral("central/CONNECTION");
const QString kOldConnection = QStringLiteral("HMSuite/CONNECTION");
const QString kOldSuite = QStringLiteral("HMSuite");
const QString kShared = QStringLiteral("central/SETTINGS");
const QString kRunloopFiles = QStringLiteral("RunloopWin/FILES");
const QString kRunloopMail = QStringLiteral("Runloop/MAIL");
const QString kRunloopAudio = QStringLiteral("Runloop/AUDIO");
const QString kRunloopSpeech = QStringLiteral("Runloop/SPEECH");
const QString kVisuInit = QStringLiteral("VEVIDOVUDOZ/INITALL");
const QString kEmptySunTime = QStringLiteral("  :  :  ");

// Secrets are kept under these names outside the settings.
const QString kSecretMail = QStringLiteral("EMAIL/MailPassw");
const QString kSecretSmtp = QStringLiteral("EMAIL/SMTPPassw");

// Each call opens a fresh settings object: the user scope maps to the current user's branch, the
// system scope to the machine-wide one.
std::unique_ptr<QSettings> openHive(QSettings::Scope scope)
{
#ifdef Q_OS_WIN
    auto s = std::make_unique<QSettings>(scope == QSettings::UserScope
            ? QStringLiteral("HKEY_CURRENT_USER\\Software\\Velmarin")
            : QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Velmarin"),
        QSettings::NativeFormat);
#else
    auto s = std::make_unique<QSettings>(
        QSettings::NativeFormat, scope, QStringLiteral("Velmarin"), QStringLiteral("Velmarin"));
#endif
    // The fall-back order is ours to decide, key by key.
    s->setFallbacksEnabled(false);
    return s;
}

// One key of a hive; value names compared ignoring case.
class Key
{
public:
    // A Key with a null settings pointer reads every value as missing and ignores writes. Keys are
    // plain values, so a fallback just assigns another Key over the first.
    Key(QSettings *settings, const QString &path)
        : m_s(settings)
        , m_path(path)
    {
    }

    bool exists() const
    {
        if (!m_s)
            return false;
        m_s->beginGroup(m_path);
        // A group counts as present when it holds any value or subgroup. An empty group counts as
        // missing, which triggers the user-then-machine fallbacks below.
        const bool any = !m_s->childKeys().isEmpty() || !m_s->childGroups().isEmpty();
        m_s->endGroup();
        return any;
    }
    // The stored spelling of name, or empty.
    QString actual(const QString &name) const
    {
        if (!m_s)
            return {};
        m_s->beginGroup(m_path);
        const QStringList keys = m_s->childKeys();
        m_s->endGroup();
        // The first stored name that matches ignoring case wins, so "mailuser" finds a stored
        // "MailUser".
        for (const QString &k : keys)
            if (k.compare(name, Qt::CaseInsensitive) == 0)
                return k;
        return {};
    }
    bool has(const QString &name) const { return !actual(name).isEmpty(); }
    QVariant raw(const QString &name) const
    {
        const QString a = actual(name);
        // A missing name gives an invalid QVariant, which str, integer, real and boolean turn into
        // their default.
        return a.isEmpty() ? QVariant() : m_s->value(m_path + u'/' + a);
    }
    QString str(const QString &name, const QString &def = QString()) const
    {
        const QVariant v = raw(name);
        // A stored empty value comes back empty; the default applies only when the name is
        // missing.
        return v.isValid() ? v.toString() : def;
    }
    qint32 integer(const QString &name, qint32 def) const
    {
        bool ok = false;
        // The text is trimmed before parsing, so " 42 " gives 42, while "abc" or an empty value
        // gives def.
        const qint32 n = raw(name).toString().trimmed().toInt(&ok);
        return ok ? n : def;
    }
    double real(const QString &name, double def) const
    {
        bool ok = false;
        const double d = raw(name).toString().trimmed().toDouble(&ok);
        return ok ? d : def;
    }
    bool boolean(const QString &name, bool def) const
    {
        const QVariant v = raw(name);
        if (!v.isValid())
            return def;
        // "true" and "false" are recognised in any case. Otherwise a number decides: "0" is false,
        // "2" is true, and anything else, such as "yes", gives def.
        const QString t = v.toString().trimmed().toLower();
        if (t == QLatin1String("true"))
            return true;
        if (t == QLatin1String("false"))
            return false;
        bool ok = false;
        const int n = t.toInt(&ok);
        return ok ? n != 0 : def;
    }

    void set(const QString &name, const QVariant &value)
    {
        if (!m_s)
            return;
        const QString a = actual(name);
        // Writing under the stored spelling replaces that value instead of adding a second name
        // that differs only in case.
        m_s->setValue(m_path + u'/' + (a.isEmpty() ? name : a), value);
    }
    void remove(const QString &name)
    {
        const QString a = actual(name);
        if (!a.isEmpty())
            m_s->remove(m_path + u'/' + a);
    }

private:
    QSettings *m_s;
    QString m_path;
};

bool blankOrEmptyTime(const QString &t)
{
    // kEmptySunTime is what the reader falls back to, so it counts as no time.
    return t.trimmed().isEmpty() || t == kEmptySunTime;
}

void mirrorAddresses(TEinstData &e)
{
    // Whichever address is blank takes the other's value; if both are blank, both stay blank.
    if (e.IPCentr.trimmed().isEmpty())
        e.IPCentr = e.IPExecE;
    if (e.IPExecE.trimmed().isEmpty())
        e.IPExecE = e.IPCentr;
}

void readGeometry(const Key &k, const QString &prefix, TEinstData::Geometry &g)
{
    // The four names share the prefix, so "IW" reads IWTOP, IWLEFT, IWWIDTH and IWHEIGHT. Each
    // missing one reads as -1.
    g.Top = k.integer(prefix + QStringLiteral("TOP"), -1);
    g.Left = k.integer(prefix + QStringLiteral("LEFT"), -1);
    g.Width = k.integer(prefix + QStringLiteral("WIDTH"), -1);
    g.Height = k.integer(prefix + QStringLiteral("HEIGHT"), -1);
}

void writeGeometry(Key &k, const QString &prefix, const TEinstData::Geometry &g)
{
    k.set(prefix + QStringLiteral("TOP"), g.Top);
    k.set(prefix + QStringLiteral("LEFT"), g.Left);
    k.set(prefix + QStringLiteral("WIDTH"), g.Width);
    k.set(prefix + QStringLiteral("HEIGHT"), g.Height);
}

// The stored last project: as stored, else in the project directory, else none.
QString findLoadFile(const TEinstData &e, const QString &stored)
{
    if (stored.trimmed().isEmpty())
        return {};
    // A name that is a file as given wins. Otherwise "home.spg" is looked up in projectDir(). A
    // name found in neither place is dropped, so no missing file is offered.
    if (QFileInfo(stored).isFile())
        return stored;
    const QString inProjectDir = QDir(e.projectDir()).filePath(stored);
    return QFileInfo(inProjectDir).isFile() ? inProjectDir : QString();
}

// The code file the transfer program picks up: the project file's name with ".CEX".
QString transFileOf(const QString &projectFile)
{
    const QString name = QFileInfo(projectFile).fileName();
    if (name.isEmpty())
        return {};
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only the file name is kept. "HOME.SPG" gives "HOME.CEX", "a.b.spg" gives "a.b.CEX", and
    // "HOME" gives "HOME.CEX"; an empty path gives an empty result.
    return (dot < 0 ? name + u'.' : name.left(dot + 1)) + QStringLiteral("CEX");
}

} // namespace

EngineEndpoint ReadEngineEndpoint()
{
    const auto user = openHive(QSettings::UserScope);
    const auto machine = openHive(QSettings::SystemScope);
    // This is the same order as in ReadSettings: the user's newer group, then the user's older
    // group, then the machine's older group.
    Key conn(user.get(), kConnection);
    if (!conn.exists())
        conn = Key(user.get(), kOldConnection);
    if (!conn.exists())
        conn = Key(machine.get(), kOldConnection);
    TEinstData e;
    e.IPCentr = conn.str(QStringLiteral("CENTIP"));
    e.IPExecE = conn.str(QStringLiteral("EXECIP"));
    mirrorAddresses(e);
    EngineEndpoint out;
    out.ip = e.IPExecE.trimmed();
    out.centralIp = e.IPCentr.trimmed();
    out.port = conn.integer(QStringLiteral("EXECP"), 2110);
    // OWNIP comes from the user's init group, or from the machine's group when the user has none.
    Key init(user.get(), kInitAll);
    if (!init.exists())
        init = Key(machine.get(), kInitAll);
    out.ownIp = init.str(QStringLiteral("OWNIP")).trimmed();
    return out;
}

QString ReadTransferFile(const QString &programDir)
{
    const auto user = openHive(QSettings::UserScope);
    Key files(user.get(), kRunloopFiles);
    const QString name = files.str(QStringLiteral("TRANSFILE")).trimmed();
    if (name.isEmpty())
        return {};
    TEinstData e;
    // Only ProgramDir and SysLibDAT are filled in this scratch record before projectDir() is
    // asked. QDir::filePath returns an absolute TRANSFILE unchanged.
    e.ProgramDir = programDir;
    e.SysLibDAT = files.str(QStringLiteral("FILEPATH"));
    return QDir(e.projectDir()).filePath(name);
}

QString ReadEngineMailCaFile()
{
    const auto user = openHive(QSettings::UserScope);
    const auto machine = openHive(QSettings::SystemScope);
    Key mail(user.get(), kRunloopMail);
    if (!mail.exists())
        mail = Key(machine.get(), kRunloopMail);
    return mail.str(QStringLiteral("CAFILE")).trimmed();
}

EngineOutletCommands ReadEngineOutletCommands()
{
    const auto user = openHive(QSettings::UserScope);
    const auto machine = openHive(QSettings::SystemScope);
    auto command = [&](const QString &path, const QString &name) -> std::optional<QString> {
        Key key(user.get(), path);
        // Unlike the group fallbacks elsewhere, this one works per value: a machine-wide PLAYER
        // still applies when the user's group holds only other names.
        if (!key.has(name))
            key = Key(machine.get(), path);
        if (!key.has(name))
            return std::nullopt;
        // The settings file splits a value with commas into a list.
        const QVariant v = key.raw(name);
        return v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", "))
                                                    : v.toString().trimmed();
    };
    return { command(kRunloopAudio, QStringLiteral("PLAYER")),
        command(kRunloopSpeech, QStringLiteral("PROGRAM")) };
}

int SettingsDayNumber(const QDate &date)
{
    // Counts days from 30 December 1899: 31 December 1899 gives 1, 1 January 1900 gives 2, and
    // earlier dates are negative. WriteSettings stores LD in this form.
    return int(QDate(1899, 12, 30).daysTo(date));
}

SettingsStore::SettingsStore(SecretStore *secrets)
    : m_user(openHive(QSettings::UserScope))
    , m_machine(openHive(QSettings::SystemScope))
{
    // Without a store from the caller, these settings own a default store. A store passed in is
    // only borrowed and must outlive this object.
    if (!secrets) {
        m_ownSecrets = DefaultSecretStore();
        secrets = m_ownSecrets.get();
    }
    m_secrets = secrets;
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::userLocation() const
{
    return m_user->fileName();
}

void SettingsStore::ReadSettings(Project &project)
{
    TEinstData &e = project.EinstData;

    Key init(m_user.get(), kInitAll);
    bool machineWide = false;
    // The machine's group is used only when the user has no init group at all; single values are
    // never mixed between the two.
    if (!init.exists()) {
        Key machine(m_machine.get(), kInitAll);
        if (machine.exists()) {
            init = machine;
            machineWide = true;
        }
    }
    e.SysLibBMP = init.str(QStringLiteral("DIRBMP"));
    // A lone backslash is read as no folder.
    if (e.SysLibBMP == QLatin1String("\\"))
        e.SysLibBMP.clear();
    e.SysLibDAT = init.str(QStringLiteral("DIRDAT"));
    if (e.SysLibDAT == QLatin1String("\\"))
        e.SysLibDAT.clear();
    // The machine-wide key is read-only; the user's copy starts with the next save.
    if (!machineWide && !init.has(QStringLiteral("REL")))
        init.set(QStringLiteral("REL"), kProductRelease);
    // FIRSTRUN's presence, not its value, decides. WriteSettings always stores it, so every run
    // after the first save is not a first run, and only such runs read PaintPath.
    e.FirstRun = !init.has(QStringLiteral("FIRSTRUN"));
    if (!e.FirstRun)
        e.PaintPath = init.str(QStringLiteral("PAINTPATH"));
    e.HeatProfiles = init.str(QStringLiteral("HEATPROFS"));
    e.IPAdrOwn = init.str(QStringLiteral("OWNIP"));
    e.PortOwn = init.integer(QStringLiteral("OWNPORT"), 3101);
    e.SaveCentrIP = init.str(QStringLiteral("SAVECENTIP"));
    e.ExternHdw = init.boolean(QStringLiteral("CONHDW"), false);
    e.ShowHint = init.boolean(QStringLiteral("SHOWHINT"), false);
    e.SpeechOutputReleased = init.boolean(QStringLiteral("SPEECHOUT"), false);
    project.ProjectData.SysLog = init.boolean(QStringLiteral("SYSLOG"), false);
    e.MenMakroMan = init.boolean(QStringLiteral("MENMAKROMAN"), false);
    project.ProjectData.HistoryLevel = init.integer(QStringLiteral("HIST"), 0);
    e.MainVorne = init.boolean(QStringLiteral("MAINF"), false);
    e.Autostart = init.boolean(QStringLiteral("AUTOSTART"), false);
    e.AutoSave = init.boolean(QStringLiteral("AUTOSAVE"), false);
    e.ShowUnused = init.boolean(QStringLiteral("SHOWUNUSED"), false);
    e.AutoSaveMinutes = init.integer(QStringLiteral("AUTOSAVEMIN"), 15);
    e.SaveFilesCount = init.integer(QStringLiteral("AUTOSAVECOUNT"), 1);
    e.CallCnt = init.integer(QStringLiteral("CC"), 0);
    e.TimeCountDisabled = init.boolean(QStringLiteral("TIMEAC"), false);
    readGeometry(init, QStringLiteral("IW"), e.MsgListGeometry);
    readGeometry(init, QStringLiteral("ED"), e.EditorGeometry);
    readGeometry(init, QStringLiteral("OB"), e.ObjectGeometry);
    e.MainTop = init.integer(QStringLiteral("MWTOP"), -1);
    e.MainLeft = init.integer(QStringLiteral("MWLEFT"), -1);
    e.VisuScreenX = init.integer(QStringLiteral("VSCRX"), 0);
    e.VisuScreenY = init.integer(QStringLiteral("VSCRY"), 0);
    e.IOLog = init.boolean(QStringLiteral("IOLOG"), false);
    e.cecoMaxTemp = init.real(QStringLiteral("CCMAXTEMP"), 0);
    e.cecoMinTemp = init.real(QStringLiteral("CCMINTEMP"), 0);
    e.cecomaxManTempDuration = init.integer(QStringLiteral("CCMANTDUR"), 0);
    e.LastRunDay = init.integer(QStringLiteral("LD"), 0);
    e.UpdateDays = init.integer(QStringLiteral("RD"), 3);
    e.LoadFile = findLoadFile(e, init.str(QStringLiteral("LOADFILE")));
    // Our own value: which hardware families the installation has, each tag ended by ';'.
    QString families
        = init.str(QStringLiteral("HWFAMILIES"), QStringLiteral("FHZ;HM;")).trimmed().toUpper();
    // "fhz;hm" becomes "FHZ;HM;". A stored empty value stays empty, since the default applies only
    // when the name is missing.
    if (!families.isEmpty() && !families.endsWith(u';'))
        families += u';';
    e.HardwareFamilies = families;

    // Sun, mail, font and speech values come from the user hive only, with no machine-wide
    // fallback.
    const Key astro(m_user.get(), kAstro);
    TSunData &sun = project.SunData;
    sun.PostalCode = astro.str(QStringLiteral("PLZ"));
    sun.Longitude = astro.real(QStringLiteral("GEOLANG"), 10.5);
    sun.Latitude = astro.real(QStringLiteral("GEOBREIT"), 51.5);
    sun.SunriseCorr = astro.integer(QStringLiteral("SUNRISEK"), 0);
    sun.SunsetCorr = astro.integer(QStringLiteral("SUNSETK"), 0);
    // Times are cut to eight characters, the length of kEmptySunTime, which missing times read as.
    sun.SunriseEarliest = astro.str(QStringLiteral("SUNRISEZ1"), kEmptySunTime).left(8);
    sun.SunriseLatest = astro.str(QStringLiteral("SUNRISEZ2"), kEmptySunTime).left(8);
    sun.SunsetEarliest = astro.str(QStringLiteral("SUNSETZ1"), kEmptySunTime).left(8);
    sun.SunsetLatest = astro.str(QStringLiteral("SUNSETZ2"), kEmptySunTime).left(8);

    Key mail(m_user.get(), kEmail);
    TMailData &m = project.MailData;
    m.User = mail.str(QStringLiteral("MailUser"));
    m.SmtpServer = mail.str(QStringLiteral("SMTP"));
    m.SmtpAccount = mail.str(QStringLiteral("SMTPAcc"));
    m.OwnAddress = mail.str(QStringLiteral("MailAdr"));
    m.SmtpPort = mail.integer(QStringLiteral("SMTPPort"), 25);
    m.SmtpAuth = mail.boolean(QStringLiteral("SMTPAuth"), true);
    m.ReceiveStart = mail.str(QStringLiteral("StZt"), QStringLiteral("0"));
    m.ReceiveEnd = mail.str(QStringLiteral("EndZt"), QStringLiteral("0"));
    // A password still standing in the clear moves into the secret store and leaves the
    // settings; if the store cannot take it, it stays where it was rather than being lost.
    auto readSecret = [&](const QString &name, const QString &secretKey) {
        // The clear value is returned whether or not the move succeeded, so the project gets the
        // password at once.
        if (mail.has(name)) {
            const QString clear = mail.str(name);
            if (m_secrets->store(secretKey, clear))
                mail.remove(name);
            return clear;
        }
        // With no clear value in the settings, the secret store supplies the password; a missing
        // secret reads as empty.
        return m_secrets->load(secretKey).value_or(QString());
    };
    m.Password = readSecret(QStringLiteral("MailPassw"), kSecretMail);
    m.SmtpPassword = readSecret(QStringLiteral("SMTPPassw"), kSecretSmtp);

    const Key font(m_user.get(), kEditFont);
    e.EditFontName = font.str(QStringLiteral("NAME"), QStringLiteral("Courier New"));
    e.EditFontSize = font.integer(QStringLiteral("SIZE"), 10);
    e.EditFontColor = font.integer(QStringLiteral("COLOR"), 0);

    const Key speech(m_user.get(), kSpeech);
    e.SpeechVoiceIdx = speech.integer(QStringLiteral("SPKIDX"), 0);
    e.SpeechVolume = speech.integer(QStringLiteral("VOLUME"), 100);
    e.SpeechRate = speech.integer(QStringLiteral("RATE"), 1);

    const Key shared(m_user.get(), kShared);
    e.SaveExeFile = shared.boolean(QStringLiteral("SAVEEXEVALS"), false);
    e.SaveSPGOnCent = shared.boolean(QStringLiteral("SAVESPGCENT"), false);

    // The connection last: the newer key, then the older suite's, then the machine's.
    Key conn(m_user.get(), kConnection);
    if (!conn.exists())
        conn = Key(m_user.get(), kOldConnection);
    if (!conn.exists())
        conn = Key(m_machine.get(), kOldConnection);
    e.IPCentr = conn.str(QStringLiteral("CENTIP"));
    e.IPExecE = conn.str(QStringLiteral("EXECIP"));
    mirrorAddresses(e);
    e.PortExecE = conn.integer(QStringLiteral("EXECP"), 2110);
    e.ExecEInCent = conn.boolean(QStringLiteral("EXECC"), false);
    e.DelObjTTPC = conn.boolean(QStringLiteral("DELOBJTTPC"), true);
    e.DelMacTTPC = conn.boolean(QStringLiteral("DELMACTTPC"), true);
    e.DelPsiTTPC = conn.boolean(QStringLiteral("DELPSITTPC"), true);
    // LocalHostStored records whether the name was stored at all, because LOCALHOST reads as true
    // by default and WriteConnectionSettings writes it only once it matters.
    e.LocalHostStored = conn.has(QStringLiteral("LOCALHOST"));
    e.LocalHost = conn.boolean(QStringLiteral("LOCALHOST"), true);
    e.HardwareDisabled = conn.boolean(QStringLiteral("DISABLEHDW"), false);
    e.OtherExecIP = conn.boolean(QStringLiteral("OEXEC"), false);
    e.ComPort = conn.str(QStringLiteral("COMPORT"));
    // Our own value: the systemd unit of the BidCoS service.
    e.ServiceUnit
        = conn.str(QStringLiteral("SERVICEUNIT"), QStringLiteral("bidcos.service")).trimmed();
    // kOldConnection lies inside this group, so it is removed from the user hive as well; that is
    // why this comes after the connection values were read.
    m_user->remove(kOldSuite);
    // The sync stores the REL value, the removed group and any clear passwords removed above.
    m_user->sync();
}

void SettingsStore::WriteSettings(Project &project)
{
    TEinstData &e = project.EinstData;
    Key init(m_user.get(), kInitAll);
    init.set(QStringLiteral("DIRBMP"), e.SysLibBMP);
    init.set(QStringLiteral("DIRDAT"), e.SysLibDAT);
    init.set(QStringLiteral("DIRPGM"), e.ProgramDir);
    init.set(QStringLiteral("REL"), kProductRelease);
    init.set(QStringLiteral("FIRSTRUN"), false);
    if (e.PaintPath.isEmpty())
        init.remove(QStringLiteral("PAINTPATH"));
    else
        init.set(QStringLiteral("PAINTPATH"), e.PaintPath);
    if (e.HeatProfiles.isEmpty())
        init.remove(QStringLiteral("HEATPROFS"));
    else
        init.set(QStringLiteral("HEATPROFS"), e.HeatProfiles);
    init.set(QStringLiteral("OWNIP"), e.IPAdrOwn);
    init.set(QStringLiteral("OWNPORT"), e.PortOwn);
    init.set(QStringLiteral("SAVECENTIP"), e.SaveCentrIP);
    init.set(QStringLiteral("CONHDW"), e.ExternHdw);
    init.set(QStringLiteral("SHOWHINT"), e.ShowHint);
    init.set(QStringLiteral("SPEECHOUT"), e.SpeechOutputReleased);
    init.set(QStringLiteral("SYSLOG"), project.ProjectData.SysLog);
    init.set(QStringLiteral("MENMAKROMAN"), e.MenMakroMan);
    init.set(QStringLiteral("HIST"), project.ProjectData.HistoryLevel);
    init.set(QStringLiteral("MAINF"), e.MainVorne);
    init.set(QStringLiteral("AUTOSTART"), e.Autostart);
    init.set(QStringLiteral("AUTOSAVE"), e.AutoSave);
    init.set(QStringLiteral("SHOWUNUSED"), e.ShowUnused);
    init.set(QStringLiteral("AUTOSAVEMIN"), e.AutoSaveMinutes);
    init.set(QStringLiteral("AUTOSAVECOUNT"), e.SaveFilesCount);
    init.set(QStringLiteral("CC"), e.CallCnt);
    init.set(QStringLiteral("TIMEAC"), e.TimeCountDisabled);
    writeGeometry(init, QStringLiteral("IW"), e.MsgListGeometry);
    writeGeometry(init, QStringLiteral("ED"), e.EditorGeometry);
    writeGeometry(init, QStringLiteral("OB"), e.ObjectGeometry);
    init.set(QStringLiteral("MWTOP"), e.MainTop);
    init.set(QStringLiteral("MWLEFT"), e.MainLeft);
    init.set(QStringLiteral("VSCRX"), e.VisuScreenX);
    init.set(QStringLiteral("VSCRY"), e.VisuScreenY);
    init.set(QStringLiteral("IOLOG"), e.IOLog);
    init.set(QStringLiteral("CCMAXTEMP"), e.cecoMaxTemp);
    init.set(QStringLiteral("CCMINTEMP"), e.cecoMinTemp);
    init.set(QStringLiteral("CCMANTDUR"), e.cecomaxManTempDuration);
    // The project's LastRunDay is updated as well as stored, so it holds today's day number after
    // a save.
    e.LastRunDay = SettingsDayNumber(QDate::currentDate());
    init.set(QStringLiteral("LD"), e.LastRunDay);
    init.set(QStringLiteral("RD"), e.UpdateDays);
    init.set(QStringLiteral("HWFAMILIES"), e.HardwareFamilies);
    const QString file = project.FileName;
    // No LOADFILE is kept for an empty name, "-" or "NEU.SPG" in any case, so the next start then
    // opens no project.
    if (file.isEmpty() || file == QLatin1String("-")
        || file.compare(QLatin1String("NEU.SPG"), Qt::CaseInsensitive) == 0)
        init.remove(QStringLiteral("LOADFILE"));
    else
        init.set(QStringLiteral("LOADFILE"), file);
    // PWTOP and PWLEFT are dropped on every save; nothing here reads them.
    init.remove(QStringLiteral("PWTOP"));
    init.remove(QStringLiteral("PWLEFT"));

    Key astro(m_user.get(), kAstro);
    const TSunData &sun = project.SunData;
    astro.set(QStringLiteral("PLZ"), sun.PostalCode);
    astro.set(QStringLiteral("GEOLANG"), sun.Longitude);
    astro.set(QStringLiteral("GEOBREIT"), sun.Latitude);
    astro.set(QStringLiteral("SUNRISEK"), sun.SunriseCorr);
    astro.set(QStringLiteral("SUNSETK"), sun.SunsetCorr);
    const std::pair<const char *, const QString *> times[] = {
        { "SUNRISEZ1", &sun.SunriseEarliest },
        { "SUNRISEZ2", &sun.SunriseLatest },
        { "SUNSETZ1", &sun.SunsetEarliest },
        { "SUNSETZ2", &sun.SunsetLatest },
    };
    for (const auto &[name, value] : times) {
        // A blank time is removed so that reading falls back to kEmptySunTime; any other time is
        // stored cut to eight characters.
        if (blankOrEmptyTime(*value))
            astro.remove(QLatin1String(name));
        else
            astro.set(QLatin1String(name), value->left(8));
    }

    Key mail(m_user.get(), kEmail);
    const TMailData &m = project.MailData;
    mail.set(QStringLiteral("MailUser"), m.User);
    mail.set(QStringLiteral("SMTP"), m.SmtpServer);
    mail.set(QStringLiteral("SMTPAcc"), m.SmtpAccount);
    mail.set(QStringLiteral("MailAdr"), m.OwnAddress);
    // Port 25 is the reader's default, so it is not stored.
    if (m.SmtpPort == 25)
        mail.remove(QStringLiteral("SMTPPort"));
    else
        mail.set(QStringLiteral("SMTPPort"), m.SmtpPort);
    mail.set(QStringLiteral("SMTPAuth"), m.SmtpAuth);
    mail.set(QStringLiteral("SndAdr"), m.SenderAddress);
    auto writeSecret = [&](const QString &name, const QString &secretKey, const QString &value) {
        // An empty password deletes the secret. The clear value leaves the settings only when the
        // secret store kept or removed it, so a failing store leaves an old clear value in place.
        const bool kept
            = value.isEmpty() ? m_secrets->remove(secretKey) : m_secrets->store(secretKey, value);
        if (kept)
            mail.remove(name);
    };
    writeSecret(QStringLiteral("MailPassw"), kSecretMail, m.Password);
    writeSecret(QStringLiteral("SMTPPassw"), kSecretSmtp, m.SmtpPassword);

    Key font(m_user.get(), kEditFont);
    font.set(QStringLiteral("NAME"), e.EditFontName);
    font.set(QStringLiteral("SIZE"), e.EditFontSize);
    font.set(QStringLiteral("COLOR"), e.EditFontColor);

    Key speech(m_user.get(), kSpeech);
    speech.set(QStringLiteral("SPKIDX"), e.SpeechVoiceIdx);
    speech.set(QStringLiteral("VOLUME"), e.SpeechVolume);
    speech.set(QStringLiteral("RATE"), e.SpeechRate);

    // This also syncs the user hive, which stores everything set above.
    WriteConnectionSettings(project);
}

void SettingsStore::WriteConnectionSettings(Project &project)
{
    TEinstData &e = project.EinstData;
    // mirrorAddresses changes the project's own addresses too, so both are filled after a save.
    mirrorAddresses(e);
    Key conn(m_user.get(), kConnection);
    conn.set(QStringLiteral("CENTIP"), e.IPCentr);
    conn.set(QStringLiteral("EXECIP"), e.IPExecE);
    conn.set(QStringLiteral("EXECP"), e.PortExecE);
    conn.set(QStringLiteral("EXECC"), e.ExecEInCent);
    conn.set(QStringLiteral("DELOBJTTPC"), e.DelObjTTPC);
    conn.set(QStringLiteral("DELMACTTPC"), e.DelMacTTPC);
    conn.set(QStringLiteral("DELPSITTPC"), e.DelPsiTTPC);
    // LOCALHOST is written when it differs from its default of true, or once it was ever stored; a
    // user who never changed it gets no entry.
    if (!e.LocalHost || e.LocalHostStored || conn.has(QStringLiteral("LOCALHOST"))) {
        conn.set(QStringLiteral("LOCALHOST"), e.LocalHost);
        e.LocalHostStored = true;
    }
    conn.set(QStringLiteral("DISABLEHDW"), e.HardwareDisabled);
    conn.set(QStringLiteral("OEXEC"), e.OtherExecIP);
    // An empty port leaves a stored one in place.
    if (!e.ComPort.isEmpty())
        conn.set(QStringLiteral("COMPORT"), e.ComPort);
    conn.set(QStringLiteral("SERVICEUNIT"), e.ServiceUnit);

    Key shared(m_user.get(), kShared);
    shared.set(QStringLiteral("SAVEEXEVALS"), e.SaveExeFile);
    shared.set(QStringLiteral("SAVESPGCENT"), e.SaveSPGOnCent);

    Key files(m_user.get(), kRunloopFiles);
    // TRANSFILE holds only a file name, such as "HOME.CEX" for "/p/HOME.SPG", and ReadTransferFile
    // reads it back together with FILEPATH.
    files.set(QStringLiteral("TRANSFILE"), transFileOf(project.FileName));
    files.set(QStringLiteral("FILEPATH"), e.SysLibDAT);
    m_user->sync();
}

void SettingsStore::WriteCompileResult(const Project &project, const QString &codeFile)
{
    // Only a code file whose name ends in X in any case, such as "HOME.CEX", becomes the transfer
    // file; any other code file only updates CUREXEFILE.
    if (codeFile.endsWith(u'X', Qt::CaseInsensitive)) {
        Key files(m_user.get(), kRunloopFiles);
        files.set(QStringLiteral("TRANSFILE"), QFileInfo(codeFile).fileName());
        files.set(QStringLiteral("FILEPATH"), project.EinstData.SysLibDAT);
    }
    Key visu(m_user.get(), kVisuInit);
    // CUREXEFILE is set only where that group already exists, never created here, and it gets the
    // full path rather than just the name.
    if (visu.exists())
        visu.set(QStringLiteral("CUREXEFILE"), codeFile);
    m_user->sync();
}
