/*
 * Loads a project file into a Project line by line. read opens the file, and nextLine fetches each
 * raw line within the length limit. The first line decides whether the file is coded; coded lines
 * are then decoded with the header's key while a running checksum grows. Each text line goes
 * through processLine: '@' markers switch the State, Plan and Visu lines are parsed by position
 * and key, and other "key=value" lines go to the handler table of the current State. Handlers
 * write into the record the Reader currently points at; a failing handler ends the load through
 * fail.
 */
#include "core/files/project_reader.h"

#include "core/files/ansi_codec.h"
#include "core/files/line_coding.h"
#include "core/model/fields.h"
#include "core/model/locale_format.h"
#include "core/model/project.h"
#include "core/model/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace {

// Characters of an overlong line that the error message shows.
constexpr qsizetype kShownChars = 200;
// A channel never has more data words than this; a bigger count is a damaged file.
constexpr qint32 kMaxIDataCount = 65535;

// Integer text: optional blanks, optional sign, decimal digits; nothing else, no overflow.
bool parseInt64(QStringView text, qint64 &out)
{
    // toLongLong rejects any text that is not a whole base-10 number, and it rejects overflow.
    // Example: " -12 " gives -12, while "12a" and "" fail. On failure out keeps its value, and
    // onView relies on this to keep defaults.
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    if (ok)
        out = v;
    return ok;
}

// An integer that fits T; anything else is not a value of the field.
template <typename T> bool parseInt(QStringView text, T &out)
{
    qint64 v = 0;
    if (!parseInt64(text, v))
        return false;
    // The qint64 value must also fit the target type. For qint16, 40000 fails; for quint8, -1
    // fails even though it parsed.
    if constexpr (std::numeric_limits<T>::is_signed) {
        if (v < qint64(std::numeric_limits<T>::min()) || v > qint64(std::numeric_limits<T>::max()))
            return false;
    } else {
        if (v < 0 || quint64(v) > quint64(std::numeric_limits<T>::max()))
            return false;
    }
    out = T(v);
    return true;
}

// Colours are 32-bit patterns; older files wrote them signed.
bool parseColor(QStringView text, quint32 &out)
{
    qint64 v = 0;
    // Accepts the range from the qint32 minimum to the quint32 maximum, and the cast keeps the bit
    // pattern. Example: -1 and 4294967295 both give 0xFFFFFFFF.
    if (!parseInt64(text, v) || v < std::numeric_limits<qint32>::min()
        || v > qint64(std::numeric_limits<quint32>::max()))
        return false;
    out = quint32(v);
    return true;
}

// Used for positional and keyed visualisation fields, where a missing or bad field becomes 0
// instead of failing the line.
template <typename T> T intOrZero(QStringView text)
{
    T v = 0;
    return parseInt(text, v) ? v : T(0);
}

quint32 colorOrZero(QStringView text)
{
    quint32 v = 0;
    return parseColor(text, v) ? v : 0;
}

// Booleans inside visualisation lines: "-1"/"True" are true, anything else false.
bool visuBool(QStringView text)
{
    return text == u"-1" || text.compare(u"True", Qt::CaseInsensitive) == 0;
}

bool finiteFloat(QStringView text, double &out)
{
    double v = 0;
    // The finiteness test rejects infinities and NaN. As with parseInt64, out is untouched on
    // failure.
    if (!localefmt::parseFloat(text.toString(), v) || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// A picture name without folder is taken from the standard picture folder. Names come
// from Windows installations too, so '\\' and drive letters count as folders.
bool pictureHasFolder(const QString &name)
{
    // Example: "C:bild.bmp" and "sub\\bild.bmp" count as having a folder, while "bild.bmp" does
    // not.
    return name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char(':'));
}

// The text up to and including the third field separator, when there is one.
QString upToThirdSeparator(QStringView value)
{
    // A ';' inside double quotes does not count, and the quote state toggles on each '"'. Example:
    // `a;"b;c";d;e` gives `a;"b;c";d;`. A value with fewer than three separators comes back whole.
    int seen = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(';') && !quoted && ++seen == 3)
            return value.left(i + 1).toString();
    }
    return value.toString();
}

// The file section the reader is in. It indexes the handler tables; Count sizes that array. None
// and Hdw have no handlers, so their lines are ignored, and Plan and Visu lines are parsed before
// any table look-up.
enum class State {
    None,
    Views,
    Users,
    Module,
    Device,
    Pictures,
    AnwSim,
    MakroTimes,
    Debug,
    Groups,
    Plan,
    Visu,
    Object,
    Hdw,
    Count
};

// Only the end is trimmed, and every character up to U+0020 counts as blank, control characters
// included.
QString withoutTrailingBlanks(QString name)
{
    while (!name.isEmpty() && name.back().unicode() <= 32)
        name.chop(1);
    return name;
}

// A name that is no file here is looked for in the project folder.
QString resolvedPath(const Project &project, const QString &name)
{
    // A name that exists relative to the working directory is used as it is, before the project
    // folder is tried.
    return QFileInfo::exists(name) ? name : QDir(project.EinstData.projectDir()).filePath(name);
}

// The uncoded file's first line is the single ".", with its line end.
bool isUncodedHeader(QByteArrayView line)
{
    // Accepts ".", ".\n" and ".\r\n", so a file whose only line has no line end still counts.
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    return line == ".";
}

QString notAProjectText(const QString &path)
{
    return QStringLiteral("Die Datei %1 ist keine DomoviaNX-Projektdatei und wird nicht geöffnet")
        .arg(QDir::toNativeSeparators(path));
}

class Reader;
// A handler returns false when the line fails.
using Handler = std::function<bool(Reader &, QStringView)>;
// Keys are string literals, so look-ups need no copy of the line's key.
using Table = QHash<QStringView, Handler>;

// Holds the state of one reading of one file: the current section, the record each section writes
// into, the checksum bookkeeping and the line buffers. The handler tables are static and shared by
// every Reader.
class Reader
{
public:
    Reader(Project &project, const std::function<void()> &startNewProject)
        : m_project(project)
        , m_startNewProject(startNewProject)
    {
    }

    bool read(const QString &givenName);

private:
    // End at end of file; TooLong when a line exceeds kMaxProjectLineBytes after its line end is
    // removed; Error when the device read fails before any byte of the line.
    enum class LineRead { End, Ok, TooLong, Error };

    // Built on first use as a function-local static, so the tables are filled once per process and
    // later reads only look keys up.
    static const std::array<Table, size_t(State::Count)> &tables();
    static void fillViews(Table &t);
    static void fillUsers(Table &t);
    static void fillModule(Table &t);
    static void fillDevice(Table &t);
    static void fillLists(std::array<Table, size_t(State::Count)> &a);
    static void fillObject(Table &t);
    // Binds key to a field of the record the reader is at (module, channel or object); the
    // line fails when there is none, or when a number does not fit the field.
    template <typename R, typename F>
    static void bind(Table &t, const char16_t *key, R *Reader::*current, F R::*field)
    {
        // Member pointers let one lambda serve any field. For numbers, parseInt is deduced from
        // the field's type, so the accepted range follows the field: a qint16 field fails on 70000
        // and keeps its old value.
        t.insert(key, [current, field](Reader &r, QStringView v) {
            R *rec = r.*current;
            if (!rec)
                return false;
            if constexpr (std::is_same_v<F, QString>) {
                rec->*field = v.toString();
                return true;
            } else {
                return parseInt(v, rec->*field);
            }
        });
    }

    LineRead nextLine(QFile &file);
    LineRead skipRestOfLongLine(QFile &file);
    QString longLineExcerpt();
    bool fail(QFile &file, const QString &shownLine);
    bool refuse(QFile &file, const QString &path);
    void countInterfaces();

    bool processLine(const QString &line);
    bool processMarker(const QString &line);
    bool processSecurity(const QString &line);
    bool processValueLine(const QString &line);
    bool beginObject(const QString &line);
    void addPlan(const QString &line);
    void addVisu(const QString &line);

    bool onView(QStringView v);
    bool onListVals(QStringView v);
    // List-panel lines read before any "-Vals" line, or before any view, fail because there is no
    // panel.
    TListViewInfo *currentPanel() const { return m_view ? m_view->ListInfoViewP.get() : nullptr; }
    bool onMName(QStringView v);
    bool onDNam(QStringView v);
    bool onIDD(QStringView v);

    Project &m_project;
    const std::function<void()> &m_startNewProject;

    // Selects the handler table. It is changed only by marker lines.
    State m_state = State::None;
    // These point into records owned by the project's lists. m_obj is null after a name
    // CreateObject did not accept, which makes object lines fail and placement lines be skipped.
    TPSObj *m_obj = nullptr;
    TPSModul *m_mod = nullptr;
    TDevice *m_dev = nullptr;
    TViewInfo *m_view = nullptr;
    qint64 m_lineNo = 0;
    // Set from the header line. Every later line is then decoded with m_key, and decoding advances
    // m_sum.
    bool m_coded = false;
    quint8 m_key = 0;
    bool m_csAnnounced = false;
    quint32 m_sum = 0;
    // The sum before the current line was decoded. When that line is "@CS=", this excludes the
    // checksum line's own bytes from the value it is compared with.
    quint32 m_sumBefore = 0;
    std::optional<quint32> m_csValue;
    quint32 m_csSum = 0; // the running sum as it stood before the "@CS=" line
    QByteArray m_raw;
    QString m_line; // reused for every line: one buffer instead of one per line
    // Kind names, state lists, picture lists and view names repeat for thousands of
    // objects; one shared copy of each saves memory and allocations (QString shares).
    QHash<QString, QString> m_interned;

public:
    // Texts over 512 characters are not pooled. Once the pool holds 65536 entries, new texts come
    // back unpooled, while pooled ones are still shared. The returned key is the same QString that
    // is stored, so both share one buffer.
    QString intern(QStringView v)
    {
        if (v.size() > 512)
            return v.toString();
        const QString key = v.toString();
        const auto it = m_interned.constFind(key);
        if (it != m_interned.constEnd())
            return it.value();
        if (m_interned.size() < 65536)
            m_interned.insert(key, key);
        return key;
    }

private:
    QByteArray m_longHead; // first bytes of an overlong stored line
    QByteArray m_longTail; // last bytes of it
};

// --- handler tables -------------------------------------------------------------------

void Reader::fillViews(Table &t)
{
    // A "View" line creates or reselects a view. The "-" keys then fill the list panel of that
    // view.
    t.insert(u"View", [](Reader &r, QStringView v) { return r.onView(v); });
    t.insert(u"-Vals", [](Reader &r, QStringView v) { return r.onListVals(v); });
    t.insert(u"-ColsW", [](Reader &r, QStringView v) {
        TListViewInfo *panel = r.currentPanel();
        if (panel)
            panel->ColsWidth = v.toString();
        return panel != nullptr;
    });
    t.insert(u"-Head", [](Reader &r, QStringView v) {
        TListViewInfo *panel = r.currentPanel();
        if (panel)
            panel->Headlines = v.toString();
        return panel != nullptr;
    });
    t.insert(u"-Obj", [](Reader &r, QStringView v) {
        TListViewInfo *panel = r.currentPanel();
        if (panel)
            panel->ObjectList.append(v.toString());
        return panel != nullptr;
    });
    // A "Hist" value that is not a number fits no field, so it fails the load.
    t.insert(u"Hist",
        [](Reader &r, QStringView v) { return parseInt(v, r.m_project.ProjectData.HistoryLevel); });
    // Only "1" sets the flag; any other value leaves the default. This "Debug" key lives in the
    // Views table and does not clash with the Debug section's own "Debug" key.
    t.insert(u"Debug", [](Reader &r, QStringView v) {
        if (v == QLatin1String("1"))
            r.m_project.ProjectData.DebugOn = true;
        return true;
    });
    const std::pair<const char16_t *, QString TProjectData::*> texts[] = {
        { u"SM", &TProjectData::SabotageMacro },
        { u"LM", &TProjectData::LowBatMacro },
        { u"CM", &TProjectData::ComErrMacro },
        { u"GE", &TProjectData::GeneralErrMacro },
        { u"HS", &TProjectData::HistoryLevelObj },
        { u"SL", &TProjectData::SysLogSwitch },
        { u"SH", &TProjectData::MainSwitchHeating },
        { u"SC", &TProjectData::MainSwitchCooling },
    };
    for (const auto &[key, field] : texts) {
        // The init-capture is needed because C++17 lambdas cannot capture structured bindings.
        t.insert(key, [field = field](Reader &r, QStringView v) {
            r.m_project.ProjectData.*field = v.toString();
            return true;
        });
    }
    t.insert(u"PRPA", [](Reader &r, QStringView v) {
        r.m_project.EinstData.ProjectPassword = v.toString();
        return true;
    });
    t.insert(u"PRPASN", [](Reader &r, QStringView v) {
        // As with "Debug", only "1" sets the flag, and nothing here clears it.
        if (v == QLatin1String("1"))
            r.m_project.EinstData.ProjectPasswordFlag = true;
        return true;
    });
    t.insert(u"APPUP", [](Reader &r, QStringView v) {
        r.m_project.AppUserPassword = v.toString();
        return true;
    });
}

void Reader::fillUsers(Table &t)
{
    t.insert(u"User", [](Reader &r, QStringView v) {
        auto user = std::make_unique<TUserData>();
        // Positional fields as fields::field numbers them: 1 is the user's name and list key, 2
        // the password, 3 the views.
        user->Passw = fields::field(v, 2);
        user->Views = fields::field(v, 3);
        r.m_project.UserList.append(fields::field(v, 1), std::move(user));
        return true;
    });
    // The writer keeps the app password and the heating profiles here.
    t.insert(u"APPUP1", [](Reader &r, QStringView v) {
        r.m_project.AppUserPassword = v.toString();
        return true;
    });
    t.insert(u"HEATPR", [](Reader &r, QStringView v) {
        r.m_project.HeatProfiles = v.toString();
        return true;
    });
}

void Reader::fillModule(Table &t)
{
    // An "MName" line opens or reselects a module. Every other key binds to that module, so these
    // lines fail before the first "MName".
    t.insert(u"MName", [](Reader &r, QStringView v) { return r.onMName(v); });
    const std::pair<const char16_t *, QString TPSModul::*> texts[] = {
        { u"MTyp", &TPSModul::ModTyp },
        { u"MResNam", &TPSModul::ResName },
        { u"MIDSTR", &TPSModul::ModIDStr },
        { u"MHdwI", &TPSModul::HdwInterf },
        { u"MAdrS", &TPSModul::AdrS },
        { u"SerNo", &TPSModul::SerNo },
    };
    for (const auto &[key, field] : texts)
        bind(t, key, &Reader::m_mod, field);
    const auto number
        = [&t](const char16_t *key, auto TPSModul::*field) { bind(t, key, &Reader::m_mod, field); };
    number(u"MCntDev", &TPSModul::CntDev);
    number(u"MID", &TPSModul::ModID);
    number(u"MMod", &TPSModul::AktModus);
    number(u"MSysT", &TPSModul::SysID);
    number(u"MIPPort", &TPSModul::IPPort);
    number(u"ZInfo", &TPSModul::ZInfo);
}

void Reader::fillDevice(Table &t)
{
    // A "DNam" line opens or reselects a channel. All other keys write into it and fail while
    // there is none.
    t.insert(u"DNam", [](Reader &r, QStringView v) { return r.onDNam(v); });
    // "DVTyp" and "DValType" both write ValueType, so whichever comes later in the file wins.
    const std::pair<const char16_t *, QString TDevice::*> texts[] = {
        { u"DONam", &TDevice::DevNam },
        { u"DVTyp", &TDevice::ValueType },
        { u"DValType", &TDevice::ValueType },
        { u"DVNam", &TDevice::ValueName },
        { u"DVTypeCode", &TDevice::TypeCode },
        { u"DBez", &TDevice::DevBez },
        { u"DLoc", &TDevice::Location },
        { u"DZInfo", &TDevice::ZInfo },
        { u"EH", &TDevice::ExtHdwInfo },
        { u"DHI", &TDevice::HdwInterf },
        { u"DAS", &TDevice::AdrS },
        { u"POSS", &TDevice::HdwPoss },
    };
    for (const auto &[key, field] : texts)
        bind(t, key, &Reader::m_dev, field);
    const auto number
        = [&t](const char16_t *key, auto TDevice::*field) { bind(t, key, &Reader::m_dev, field); };
    number(u"DON", &TDevice::OrdNo);
    number(u"DAR", &TDevice::HdwTyp);
    number(u"DForm", &TDevice::FormatMsg);
    number(u"DFormD", &TDevice::FormatData);
    number(u"DID", &TDevice::DevID);
    number(u"DTyp", &TDevice::DevCode);
    number(u"DCode", &TDevice::DevCode); // the key the writer uses
    number(u"DSY", &TDevice::SysID);
    number(u"BTY", &TDevice::BusTyp);
    number(u"DAT", &TDevice::AdrTyp);
    number(u"DIPP", &TDevice::IPPort);
    t.insert(
        u"DAA", [](Reader &r, QStringView v) { return r.m_dev && parseInt(v, r.m_dev->Adr.AAdr); });
    t.insert(u"DLT",
        [](Reader &r, QStringView v) { return r.m_dev && parseInt(v, r.m_dev->Adr.LeitgNr); });
    // "DAdr1" to "DAdr4" go to Adr[0] to Adr[3]. The index is captured by value, one lambda per
    // key.
    const char16_t *const addressKeys[] = { u"DAdr1", u"DAdr2", u"DAdr3", u"DAdr4" };
    for (int i = 0; i < 4; ++i) {
        t.insert(addressKeys[i],
            [i](Reader &r, QStringView v) { return r.m_dev && parseInt(v, r.m_dev->Adr.Adr[i]); });
    }
    t.insert(u"IDC", [](Reader &r, QStringView v) {
        // "IDC" sets how many data words "IDD" fills, so it must come first. Resizing drops or
        // zero-extends the words. Example: "IDC=3" then "IDD=5;6" gives 5, 6, 0.
        qint32 n = 0;
        if (!r.m_dev || !parseInt(v, n) || n < 0 || n > kMaxIDataCount)
            return false;
        r.m_dev->IData.resize(n);
        return true;
    });
    t.insert(u"IDD", [](Reader &r, QStringView v) { return r.onIDD(v); });
    t.insert(u"DET", [](Reader &r, QStringView v) {
        if (!r.m_dev)
            return false;
        // Only the first character is kept; an empty value leaves HdwDetail as it was.
        if (!v.isEmpty())
            r.m_dev->HdwDetail = v[0];
        return true;
    });
}

void Reader::fillLists(std::array<Table, size_t(State::Count)> &a)
{
    // The whole line is kept in s, and field 2 is its key in PicDefList.
    a[size_t(State::Pictures)].insert(u"PicDef", [](Reader &r, QStringView v) {
        auto pic = std::make_unique<TStrObj>();
        pic->s = v.toString();
        r.m_project.PicDefList.append(fields::field(v, 2), std::move(pic));
        return true;
    });
    a[size_t(State::AnwSim)].insert(u"AS", [](Reader &r, QStringView v) {
        r.m_project.AnwSimList.append(v.toString());
        return true;
    });
    a[size_t(State::MakroTimes)].insert(u"MT", [](Reader &r, QStringView v) {
        r.m_project.MakroTimeList.append(v.toString());
        return true;
    });
    a[size_t(State::Debug)].insert(u"Debug", [](Reader &r, QStringView v) {
        r.m_project.DebugList.append(v.toString());
        return true;
    });
    a[size_t(State::Groups)].insert(u"Group", [](Reader &r, QStringView v) {
        r.m_project.GroupList.append(v.toString());
        return true;
    });
}

void Reader::fillObject(Table &t)
{
    // Every object handler fails without a current object (a refused duplicate name).
    const auto add = [&t](const char16_t *key, std::function<void(TPSObj &, QStringView)> set) {
        t.insert(key, [set = std::move(set)](Reader &r, QStringView v) {
            if (!r.m_obj)
                return false;
            set(*r.m_obj, v);
            return true;
        });
    };
    const auto check = [&t](const char16_t *key, std::function<bool(TPSObj &, QStringView)> set) {
        t.insert(key, [set = std::move(set)](Reader &r, QStringView v) {
            return r.m_obj && set(*r.m_obj, v);
        });
    };
    const std::pair<const char16_t *, QString TPSObj::*> shared[] = {
        { u"OTI", &TPSObj::TypInfo },
        { u"OSI", &TPSObj::TypInfoB },
        { u"OT", &TPSObj::ObjTyp },
    };
    // Kind names repeat across objects, so they are interned.
    for (const auto &[key, field] : shared) {
        t.insert(key, [field = field](Reader &r, QStringView v) {
            if (!r.m_obj)
                return false;
            r.m_obj->*field = r.intern(v);
            return true;
        });
    }
    const std::pair<const char16_t *, QString TPSObj::*> texts[] = {
        { u"OD", &TPSObj::ObjDescr },
        { u"SVS", &TPSObj::StartVal },
        { u"VOC", &TPSObj::VoiceComand },
        { u"OSV", &TPSObj::SysVars },
        { u"OMO", &TPSObj::MainObjStr },
        { u"EXI", &TPSObj::ExtInfo },
    };
    for (const auto &[key, field] : texts)
        bind(t, key, &Reader::m_obj, field);
    const auto number
        = [&t](const char16_t *key, auto TPSObj::*field) { bind(t, key, &Reader::m_obj, field); };
    number(u"OF", &TPSObj::Format);
    number(u"ON", &TPSObj::OrdNo);
    number(u"OUI", &TPSObj::ObjUserID);
    number(u"OEdtPg", &TPSObj::EditPgm);
    number(u"INO", &TPSObj::InternObj);
    number(u"HWT", &TPSObj::HdwTyp);
    number(u"HWK", &TPSObj::HdwKind);
    number(u"HWC", &TPSObj::HdwConfirm);
    number(u"ODC", &TPSObj::DevCode);
    number(u"OVC", &TPSObj::ValCode);
    number(u"EXE", &TPSObj::ExecEvent);
    number(u"BI", &TPSObj::BitInfos);
    number(u"ETI", &TPSObj::ExecTime);
    // A single character; an empty value becomes a blank. addVisu reads ObjArt to choose between
    // its two sets of keys.
    add(u"OK", [](TPSObj &o, QStringView v) { o.ObjArt = v.isEmpty() ? QLatin1Char(' ') : v[0]; });
    add(u"VIS", [](TPSObj &o, QStringView v) {
        // Only "0" hides the object; any other value leaves Unvisible as it was.
        if (v == QLatin1String("0"))
            o.Unvisible = true;
    });
    const std::pair<const char16_t *, bool TPSObj::*> flags[] = {
        { u"ONA", &TPSObj::NotActive },
        { u"BEE", &TPSObj::DoBeep },
        { u"HIS", &TPSObj::History },
        { u"EDC", &TPSObj::EditChanged },
        { u"SNA", &TPSObj::SendAssign },
        { u"VCO", &TPSObj::VoiceControl },
        { u"STQ", &TPSObj::StatusCheck },
    };
    for (const auto &[key, field] : flags) {
        add(key, [field = field](TPSObj &o, QStringView v) {
            if (v == QLatin1String("1"))
                o.*field = true;
        });
    }
    check(u"MIV", [](TPSObj &o, QStringView v) {
        // Integer text is converted directly, so it never reaches the locale-dependent float
        // parsing. Example: "-5" gives -5.0. Anything else must be a finite float, or the line
        // fails.
        qint64 i = 0;
        if (parseInt64(v, i)) {
            o.minVal = double(i);
            return true;
        }
        return finiteFloat(v, o.minVal);
    });
    check(u"MAV", [](TPSObj &o, QStringView v) {
        qint64 i = 0;
        if (parseInt64(v, i)) {
            o.maxVal = double(i);
            return true;
        }
        return finiteFloat(v, o.maxVal);
    });
    check(u"ALLV", [](TPSObj &o, QStringView v) { return finiteFloat(v, o.AllVal); });
    add(u"*P", [](TPSObj &o, QStringView v) {
        // Each entry is stored with a leading '-': "*P=abc" becomes "-abc".
        QString line;
        line.reserve(v.size() + 1);
        line.append(QLatin1Char('-')).append(v);
        o.AnwList.append(std::move(line));
    });
    t.insert(u"*G", [](Reader &r, QStringView v) {
        if (!r.m_obj)
            return false;
        r.m_obj->Groups.append(r.intern(v));
        return true;
    });
    // Only the first three fields are kept. Example: `x;y;z;w` is stored as `x;y;z;`.
    add(u"*V", [](TPSObj &o, QStringView v) { o.VarList.append(upToThirdSeparator(v)); });
    add(u"*TT", [](TPSObj &o, QStringView v) { o.timeTable().append(v.toString()); });
    add(u"*Note", [](TPSObj &o, QStringView v) { o.Note.append(v.toString()); });
}

const std::array<Table, size_t(State::Count)> &Reader::tables()
{
    static const std::array<Table, size_t(State::Count)> all = [] {
        std::array<Table, size_t(State::Count)> a;
        fillViews(a[size_t(State::Views)]);
        fillUsers(a[size_t(State::Users)]);
        fillModule(a[size_t(State::Module)]);
        fillDevice(a[size_t(State::Device)]);
        // fillLists gets the whole array because it fills five small tables of single-key
        // sections.
        fillLists(a);
        fillObject(a[size_t(State::Object)]);
        return a;
    }();
    return all;
}

// --- value lines with more than one field ---------------------------------------------

bool Reader::onView(QStringView v)
{
    const QStringList f = fields::split(v);
    const QString name = f.value(0);
    // A repeated view name only reselects the view. Its geometry stays, and its later list lines
    // write into it.
    if (TViewInfo *existing = m_project.ViewList.find(name)) {
        m_view = existing;
        return true;
    }
    auto view = std::make_unique<TViewInfo>();
    view->Name = name;
    // A field that is not a number keeps its default.
    parseInt(f.value(1), view->Top);
    parseInt(f.value(2), view->Left);
    parseInt(f.value(3), view->Width);
    parseInt(f.value(4), view->Height);
    view->BitmapNam = f.value(5);
    // StdDir is 1 when the picture name has no folder, so the picture comes from the standard
    // picture folder.
    view->StdDir = pictureHasFolder(view->BitmapNam) ? 0 : 1;
    parseColor(f.value(6), view->BKColor);
    m_view = m_project.ViewList.append(name, std::move(view));
    return true;
}

bool Reader::onListVals(QStringView v)
{
    if (!m_view)
        return false;
    // Each "-Vals" line builds a fresh panel and replaces the view's earlier one, together with
    // the columns, headlines and objects already read into it. Example: "1;2;x" sets Top 1 and
    // Left 2, then stops; the line still succeeds.
    auto panel = std::make_unique<TListViewInfo>();
    const QStringList f = fields::split(v);
    // The first field that is not a number leaves itself and all later ones at their defaults.
    bool ok = true;
    const auto number = [&](int i, qint32 &dst) { ok = ok && parseInt(f.value(i), dst); };
    const auto color = [&](int i, quint32 &dst) { ok = ok && parseColor(f.value(i), dst); };
    number(0, panel->Top);
    number(1, panel->Left);
    number(2, panel->Width);
    number(3, panel->ColCount);
    number(4, panel->RowCount);
    number(5, panel->RowHeight);
    number(6, panel->FontSize);
    color(7, panel->FontColor);
    number(8, panel->FontStyle);
    color(9, panel->BgColor);
    if (ok)
        panel->FontName = f.value(10);
    m_view->ListInfoViewP = std::move(panel);
    return true;
}

bool Reader::onMName(QStringView v)
{
    // Clearing the channel stops channel lines that follow a new module from landing in the
    // previous module's last channel.
    m_dev = nullptr;
    if (TPSModul *existing = m_project.ModulList.find(v.toString())) {
        m_mod = existing;
        // A repeated module is reselected, so its later lines overwrite or extend the first
        // record, and the user is warned with the line number.
        m_project.prompter().warning(
            QStringLiteral("Das Modul %1 steht mehrfach in der Datei (Zeile %2); die Angaben "
                           "wurden zusammengeführt.")
                .arg(v, QString::number(m_lineNo)));
        return true;
    }
    auto mod = std::make_unique<TPSModul>();
    mod->Name = v.toString();
    m_mod = m_project.ModulList.append(v.toString(), std::move(mod));
    return true;
}

bool Reader::onDNam(QStringView v)
{
    if (TDevice *existing = m_project.DevList.find(v.toString())) {
        // The channel stays with the module it came with.
        m_dev = existing;
        m_project.prompter().warning(
            QStringLiteral("Das Gerät %1 steht mehrfach in der Datei (Zeile %2); die Angaben "
                           "wurden zusammengeführt.")
                .arg(v, QString::number(m_lineNo)));
        return true;
    }
    auto dev = std::make_unique<TDevice>();
    dev->DevNam = v.toString();
    // A new channel belongs to the current module. Without one, ModulP is null and no module lists
    // it.
    dev->ModulP = m_mod;
    dev->ExtPtr = nullptr;
    m_dev = m_project.DevList.append(v.toString(), std::move(dev));
    if (m_mod)
        m_mod->DeviceList.append(m_dev);
    return true;
}

bool Reader::onIDD(QStringView v)
{
    if (!m_dev)
        return false;
    const QStringList f = fields::split(v);
    for (qsizetype i = 0; i < m_dev->IData.size(); ++i)
        m_dev->IData[i] = intOrZero<qint32>(f.value(i));
    return true;
}

bool Reader::beginObject(const QString &line)
{
    // The state and the object pointer are reset first, so lines after a refused name find no
    // object.
    m_state = State::Object;
    m_obj = nullptr;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    QString value = eq < 0 ? QString() : line.mid(eq + 1);
    while (!value.isEmpty() && value.back().unicode() <= 32)
        value.chop(1);
    const qsizetype semi = value.indexOf(QLatin1Char(';'));
    // The name runs to the first ';'; the rest holds keyed fields. Example: "@Object=Lampe;UNU=1"
    // creates "Lampe" and marks it unused. Trailing blanks are trimmed before the split.
    const QString name = semi < 0 ? value : value.left(semi);
    // An object without a name could never be addressed again: the file is damaged.
    if (name.isEmpty())
        return false;
    m_obj = m_project.CreateObject(name, false, true);
    if (name == QLatin1String("AnzeigeSU"))
        m_project.ProjectData.AnzSU = true;
    if (name == QLatin1String("AnzeigeSA"))
        m_project.ProjectData.AnzSA = true;
    if (m_obj && semi >= 0 && fields::keyed(QStringView(value).mid(semi + 1), u"UNU=") == u"1")
        m_obj->Used = false;
    return true;
}

void Reader::addPlan(const QString &line)
{
    const QStringList f = fields::split(line);
    TPlan plan;
    // Positional fields: name, visualisation name, left, top, width, height. Bad numbers become 0,
    // and each line appends one placement.
    plan.Name = intern(f.value(0));
    plan.VisuName = intern(f.value(1));
    plan.Left = intOrZero<qint32>(f.value(2));
    plan.Top = intOrZero<qint32>(f.value(3));
    plan.Width = intOrZero<qint32>(f.value(4));
    plan.Height = intOrZero<qint32>(f.value(5));
    m_obj->Plan.append(plan);
}

void Reader::addVisu(const QString &line)
{
    // Keyed fields as fields::keyed finds them (the first `;`-piece that starts with the key),
    // without copying the line for each of the thirty keys.
    QVarLengthArray<QStringView, 48> pieces;
    // The pieces are views into line, which outlives them, so looking up thirty keys copies
    // nothing.
    for (const QStringView piece : QStringView(line).tokenize(QLatin1Char(';')))
        pieces.append(piece);
    const auto find = [&pieces](QStringView key) -> std::optional<QStringView> {
        for (const QStringView piece : pieces)
            if (piece.startsWith(key))
                return piece.mid(key.size());
        return std::nullopt;
    };
    const auto k = [&find](QStringView key) { return find(key).value_or(QStringView()); };
    TVisuForm vf;
    vf.VisuName = intern(fields::field(line, 1));
    const QString type = fields::field(line, 2);
    vf.VisuType = type.isEmpty() ? QLatin1Char(' ') : type[0];
    vf.NoInput = visuBool(fields::field(line, 3));
    const QChar t = vf.VisuType;
    // Objects of kind 'U' carry output form, input kind and kind text; all others carry the two
    // index fields. Stretch is read here only for type 'I'.
    if (m_obj->ObjArt == QLatin1Char('U')) {
        vf.OutForm = intOrZero<qint16>(k(u"UF="));
        vf.ScreenInputKind = intOrZero<qint16>(k(u"IN="));
        // "SI=" is what the writer produces; "TI=" is found in older files.
        const std::optional<QStringView> older = find(u"TI=");
        vf.TypInfoB = intern(
            (older ? *older : k(u"SI=")).toString().replace(QLatin1Char('~'), QLatin1Char(';')));
        if (t == QLatin1Char('I'))
            vf.Stretch = visuBool(k(u"ST="));
    } else {
        vf.OutKindNumIdx = intOrZero<qint16>(k(u"NF="));
        vf.OutValIdx = intOrZero<qint16>(k(u"VF="));
    }
    // Type 'G' reads direction and bar colours; 'R', 'D' and 'X' read direction and stretch. Other
    // types leave these at their defaults.
    if (t == QLatin1Char('G')) {
        vf.GgeDir = intOrZero<qint16>(k(u"GD="));
        vf.BarColorHigh = colorOrZero(k(u"CH="));
        vf.BarColorSwitchVal = colorOrZero(k(u"SV="));
    } else if (t == QLatin1Char('R') || t == QLatin1Char('D') || t == QLatin1Char('X')) {
        vf.GgeDir = intOrZero<qint16>(k(u"GD="));
        vf.Stretch = visuBool(k(u"ST="));
    }
    // Text objects carry panel sizes too, whatever their visualisation type.
    vf.PanelChars = intOrZero<qint16>(k(u"CC="));
    vf.PanelRows = intOrZero<qint16>(k(u"RC="));
    vf.NoHeadline = visuBool(k(u"NH="));
    vf.Panel.Border = visuBool(k(u"OS="));
    vf.NoValue = visuBool(k(u"NV="));
    vf.BarColor = colorOrZero(k(u"CL="));
    vf.Panel.Color = intOrZero<qint32>(k(u"PC="));
    vf.Panel.BevelInnerIdx = intOrZero<qint16>(k(u"BI="));
    vf.Panel.BevelOuterIdx = intOrZero<qint16>(k(u"BO="));
    vf.Panel.BevelWidth = intOrZero<qint16>(k(u"BW="));
    vf.Panel.BorderWidth = intOrZero<qint16>(k(u"OW="));
    vf.FontHead.Name = intern(k(u"HN="));
    vf.FontVal.Name = intern(k(u"VN="));
    vf.FontHead.Size = intOrZero<qint32>(k(u"HS="));
    vf.FontVal.Size = intOrZero<qint32>(k(u"VS="));
    vf.FontHead.Color = colorOrZero(k(u"HC="));
    vf.FontVal.Color = colorOrZero(k(u"VC="));
    vf.FontHead.StyleByte = intOrZero<quint8>(k(u"HY="));
    vf.FontVal.StyleByte = intOrZero<quint8>(k(u"VY="));
    m_obj->VisuForm.append(vf);
}

// --- line dispatch --------------------------------------------------------------------

bool Reader::processLine(const QString &line)
{
    // A marker is handled in every state, so it can end a placement or visualisation section.
    if (line.startsWith(QLatin1Char('@')))
        return processMarker(line);
    if (m_state == State::Plan || m_state == State::Visu) {
        // Placements of a refused duplicate have no object to go to.
        if (!m_obj || line.trimmed().isEmpty())
            return true;
        if (m_state == State::Plan)
            addPlan(line);
        else
            addVisu(line);
        return true;
    }
    return processValueLine(line);
}

bool Reader::processValueLine(const QString &line)
{
    const Table &table = tables()[size_t(m_state)];
    // A state without handlers, a line without '=' and an unknown key are all ignored. Only a
    // known key whose handler rejects the value fails the load.
    if (table.isEmpty())
        return true;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return true;
    qsizetype start = 0;
    // Blanks before the key are skipped, but blanks before '=' stay part of the key, so "MID =5"
    // is an unknown key and is ignored. Example: "  MID=7  " gives key "MID" and value "7".
    while (start < eq && line[start].unicode() <= 32)
        ++start;
    const auto it = table.constFind(QStringView(line).mid(start, eq - start));
    if (it == table.constEnd())
        return true;
    qsizetype end = line.size();
    while (end > eq + 1 && line[end - 1].unicode() <= 32)
        --end;
    // A view into the line: most values are numbers and flags that need no string of their own.
    QStringView value = QStringView(line).mid(eq + 1, end - eq - 1);
    // A lone ";" stands for an empty value: "OD=;" clears the description.
    if (value == u";")
        value = QStringView();
    return it.value()(*this, value);
}

bool Reader::processMarker(const QString &line)
{
    // The order of tests matters. "@XT" lines carry security values, and "@CS=", "@Object" and
    // "@ContObj" carry text after the marker, so none of them could match the exact-name table
    // below.
    if (line.size() >= 3 && line[1] == QLatin1Char('X') && line[2] == QLatin1Char('T'))
        return processSecurity(line);
    if (line.startsWith(QLatin1String("@CS="))) {
        m_state = State::None;
        // m_sumBefore is the sum before this line was decoded, so the checksum line's own bytes
        // are left out of the sum it is compared with.
        m_csSum = m_sumBefore;
        qint64 n = 0;
        // Both the signed and the unsigned form of the sum are found in files.
        if (parseInt64(QStringView(line).mid(4), n))
            m_csValue = quint32(n);
        else
            m_csValue.reset();
        return true;
    }
    if (line.startsWith(QLatin1String("@Object")))
        return beginObject(line);
    // Returns to the last object after a Plan or Visu section without choosing a new one.
    if (line.startsWith(QLatin1String("@ContObj"))) {
        m_state = State::Object;
        return true;
    }
    static const QHash<QString, State> markers = {
        { QStringLiteral("@C"), State::None },
        { QStringLiteral("@Init"), State::Views },
        { QStringLiteral("@Config"), State::Users },
        { QStringLiteral("@Module"), State::Module },
        { QStringLiteral("@ModNext"), State::Module },
        { QStringLiteral("@Device"), State::Device },
        { QStringLiteral("@UsrBMPDefs"), State::Pictures },
        { QStringLiteral("@AnwSimStr"), State::AnwSim },
        { QStringLiteral("@MakroTimeTable"), State::MakroTimes },
        { QStringLiteral("@Debug"), State::Debug },
        { QStringLiteral("@ObjGroups"), State::Groups },
        { QStringLiteral("@Plan"), State::Plan },
        { QStringLiteral("@Visu"), State::Visu },
        { QStringLiteral("@HDW"), State::Hdw },
    };
    const auto it = markers.constFind(line);
    if (it != markers.constEnd())
        m_state = it.value();
    return true;
}

bool Reader::processSecurity(const QString &line)
{
    // The layout is "@XT", then 'P' or 'C', a letter 'A' to 'D', then '='. Example: "@XTCB=7" sets
    // Code[1] to 7, and "@XTPA=abc" sets Passw[0]. Anything else is ignored.
    if (line.size() < 6 || line[5] != QLatin1Char('='))
        return true;
    const char16_t letter = line[4].unicode();
    if (letter < u'A' || letter > u'D')
        return true;
    const int idx = letter - u'A';
    if (line[3] == QLatin1Char('P')) {
        // At most ten characters after '=' are kept.
        m_project.Security.Passw[idx] = line.mid(6, 10);
        return true;
    }
    if (line[3] == QLatin1Char('C'))
        return parseInt(QStringView(line).mid(6), m_project.Security.Code[idx]);
    return true;
}

// --- file -----------------------------------------------------------------------------

Reader::LineRead Reader::nextLine(QFile &file)
{
    if (file.atEnd())
        return LineRead::End;
    // The buffer grows with the longest line so far, up to the limit plus CR LF and the
    // terminator that readLine adds.
    const qsizetype cap = kMaxProjectLineBytes + 3;
    // The buffer keeps its capacity between lines, never below 4096 bytes and never above the cap.
    // A long line makes every later read start with a buffer of its size.
    qsizetype size = std::clamp(m_raw.capacity(), qsizetype(4096), cap);
    qsizetype filled = 0;
    for (;;) {
        m_raw.resize(size);
        // readLine stops at '\n' or after size-filled-1 bytes, adds a terminator and returns the
        // bytes read, so a full buffer means the line may go on.
        const qint64 n = file.readLine(m_raw.data() + filled, size - filled);
        if (n < 0) {
            if (filled > 0)
                break;
            m_raw.clear();
            return LineRead::Error;
        }
        filled += n;
        // The line is complete on '\n', at end of file, or when nothing more was read.
        if (n == 0 || m_raw[filled - 1] == '\n' || file.atEnd())
            break;
        // Reaching the cap means the line is longer than the limit plus its line end; the rest is
        // skipped so it never has to be held.
        if (filled >= cap - 1) {
            m_raw.resize(filled);
            return skipRestOfLongLine(file);
        }
        if (filled >= size - 1)
            size = std::min(size * 2, cap);
    }
    m_raw.resize(filled);
    if (m_raw.endsWith('\n'))
        m_raw.chop(1);
    if (m_raw.endsWith('\r'))
        m_raw.chop(1);
    // A line that fits the buffer but exceeds the limit once its line end is gone is still too
    // long.
    if (m_raw.size() > kMaxProjectLineBytes) {
        m_longHead = m_raw.left(kShownChars);
        m_longTail = m_raw.right(kShownChars);
        return LineRead::TooLong;
    }
    return LineRead::Ok;
}

Reader::LineRead Reader::skipRestOfLongLine(QFile &file)
{
    // Only the two ends are kept: a coded line shows its start at the stored end.
    m_longHead = m_raw.left(kShownChars);
    // One byte more than is shown is kept, so a '\r' before the final '\n' can be dropped and
    // still leave kShownChars bytes.
    QByteArray tail = m_raw.right(kShownChars + 1);
    const qsizetype cap = kMaxProjectLineBytes + 3;
    while (!file.atEnd()) {
        m_raw.resize(cap);
        const qint64 n = file.readLine(m_raw.data(), cap);
        if (n <= 0)
            break;
        m_raw.resize(n);
        const bool complete = m_raw.endsWith('\n');
        if (complete)
            m_raw.chop(1);
        // A chunk longer than the excerpt replaces the tail; a shorter one is joined to the
        // previous tail before trimming.
        tail = m_raw.size() > kShownChars ? m_raw.right(kShownChars + 1)
                                          : (tail + m_raw).right(kShownChars + 1);
        if (complete)
            break;
    }
    if (tail.endsWith('\r'))
        tail.chop(1);
    m_longTail = tail.right(kShownChars);
    m_raw.clear();
    return LineRead::TooLong;
}

QString Reader::longLineExcerpt()
{
    // The first line is never coded, so only later lines of a coded file are decoded for the
    // message. The throwaway sum leaves m_sum alone.
    if (m_coded && m_lineNo > 1) {
        QByteArray start = m_longTail;
        quint32 unused = 0;
        linecoding::decodeLine(start, m_key, unused);
        return ansi::decode(start);
    }
    return ansi::decode(m_longHead);
}

void Reader::countInterfaces()
{
    int low = 0;
    int high = 0;
    // Example: interface types 1000, 2001 and 3000 give 1 low and 2 high. Every exit of read calls
    // this, so the counts match whatever list the project holds.
    for (const auto &e : m_project.FHZInterfList)
        ++(e.rec->IType < 2001 ? low : high);
    m_project.FhzCountLow = low;
    m_project.FhzCountHigh = high;
}

// Used only before any project line has been handled. The project is left as it was; only the file
// name is cleared, so a later save does not go to the refused file.
bool Reader::refuse(QFile &file, const QString &path)
{
    file.close();
    m_project.prompter().error(notAProjectText(path));
    m_project.FileName.clear();
    countInterfaces();
    return false;
}

bool Reader::fail(QFile &file, const QString &shownLine)
{
    file.close();
    // The message names the 1-based line that failed and shows it, or the excerpt of an overlong
    // line.
    m_project.prompter().error(QStringLiteral("Fehler beim Dateiladen in Zeile ")
        + QString::number(m_lineNo) + QStringLiteral(": ") + shownLine);
    // ClearProject also forgets the file name: saving the new project must not overwrite
    // the file that failed.
    m_project.ClearProject();
    // The callback may be empty; it runs after the project has been cleared.
    if (m_startNewProject)
        m_startNewProject();
    countInterfaces();
    return false;
}

bool Reader::read(const QString &givenName)
{
    const QString name = withoutTrailingBlanks(givenName);
    if (name.isEmpty())
        return false;
    const QString path = resolvedPath(m_project, name);

    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        m_project.prompter().error(QStringLiteral("Datei %1 nicht gefunden").arg(path));
        countInterfaces();
        return false;
    }
    // The name as given, not the resolved path, becomes the project's file name. fail and refuse
    // clear it again.
    m_project.FileName = name;

    for (;;) {
        const LineRead got = nextLine(file);
        if (got == LineRead::End)
            break;
        // Counted before any check, so error messages name the line that failed.
        ++m_lineNo;
        if (got == LineRead::TooLong)
            return fail(file, longLineExcerpt());
        if (got == LineRead::Error)
            return fail(file, QString());
        if (m_lineNo == 1) {
            // A first line without '@' must be the uncoded header, or the file is refused. One
            // with '@' must be a coded header this code knows, or it is rejected as coming from
            // another program version.
            if (!m_raw.startsWith('@')) {
                if (!isUncodedHeader(m_raw))
                    return refuse(file, path);
                continue; // uncoded, no checksum
            }
            if (!linecoding::isCodedHeader(m_raw)) {
                file.close();
                m_project.prompter().error(
                    QStringLiteral("Falsche Programmversion, Datei kann nicht geöffnet werden"));
                m_project.FileName.clear();
                countInterfaces();
                return false;
            }
            m_coded = true;
            m_key = linecoding::keyOfHeader(m_raw);
            // The sum starts fresh after the header, which is not part of it.
            m_sum = 0;
            m_sumBefore = 0;
            continue;
        }
        m_sumBefore = m_sum;
        if (m_coded)
            linecoding::decodeLine(m_raw, m_key, m_sum);
        // The second line is decoded, so its bytes count in the sum, but it is never handled, in
        // coded and uncoded files alike.
        if (m_lineNo == 2)
            continue;
        // Decodes into the one reused m_line, so no new string is allocated per line.
        ansi::decodeInto(m_raw, m_line);
        const QString &line = m_line;
        // An uncoded file has no sum to test, whatever lines it carries.
        if (m_coded && !m_csAnnounced && m_lineNo < 5 && line == QLatin1String("#CS#"))
            m_csAnnounced = true;
        if (!processLine(line))
            return fail(file, line);
    }
    // An empty file is refused like a foreign one.
    if (m_lineNo == 0)
        return refuse(file, path);
    file.close();

    // A file cut short before its checksum line is as damaged as one with a wrong sum.
    if (m_csAnnounced && (!m_csValue || *m_csValue != m_csSum)) {
        // Only a warning: the data read so far stays loaded.
        m_project.prompter().warning(QStringLiteral(
            "Fehler beim Lesen der Datei, die gelesenen Daten sind nicht ok. Sie sollten diese "
            "keinesfalls speichern. Die letzte Datei-Version steht in der SPB-Datei."));
    }
    if (TPSObj *sw = m_project.ObjList.find(QStringLiteral("Anwesenheitssimulation")))
        m_project.AnwSimSwitch = sw;
    // These run once every record exists, so links between records do not depend on the order of
    // the file.
    m_project.bindDevicesByOrdNo();
    m_project.resolveMainObjects();
    countInterfaces();
    return true;
}

} // namespace

bool ReadProject(
    Project &project, const QString &fileName, const std::function<void()> &startNewProject)
{
    // A fresh Reader per call, so no section state, current record or checksum carries over from
    // an earlier read.
    Reader reader(project, startNewProject);
    return reader.read(fileName);
}

std::optional<QString> NotAProjectFile(const Project &project, const QString &fileName)
{
    const QString name = withoutTrailingBlanks(fileName);
    if (name.isEmpty())
        return std::nullopt;
    const QString path = resolvedPath(project, name);
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 4096 bytes, so a huge file without line ends is not read whole.
    const QByteArray first = file.readLine(4096);
    if (first.startsWith('@') || isUncodedHeader(first))
        return std::nullopt;
    return notAProjectText(path);
}

QStringList OpenProjectFilters()
{
    // Qt separates the patterns of one filter by blanks, not by ';'.
    return { QStringLiteral("Projekt (*.SPG)"), QStringLiteral("Sicherungskopien (*.SPB *SPC)"),
        QStringLiteral("automatische Sicherungen (*.SPA)") };
}

QString OpenProjectStartDir(const Project &project)
{
    // The dialog opens in the project folder from the workstation settings, the same folder
    // resolvedPath falls back to.
    return project.EinstData.projectDir();
}
