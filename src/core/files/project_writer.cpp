/*
 * Writes the project model to the coded project file without changing the model. WriteProject
 * resolves the name against the project directory and opens a SafeFileWriter on either the name
 * itself (WriteMode::Direct) or the work file Act_File.$$$ in the same folder. ProjectFileBuilder
 * then emits the sections in a fixed order through CodedOut, which converts each finished line to
 * ANSI, codes it, adds it to a running checksum and hands the bytes on in chunks of about one
 * megabyte. Only after build and commit succeed does a Save rotate the copies: .SPB to .SPC, .SPG
 * to .SPB, and the work file to .SPG.
 */
#include "core/files/project_writer.h"

#include "core/files/ansi_codec.h"
#include "core/files/line_coding.h"
#include "core/files/safe_file.h"
#include "core/model/fields.h"
#include "core/model/locale_format.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "core/model/state_strings.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// Target of every write except WriteMode::Direct; WorkFileOf puts it in the folder of the target
// name, beside the .SPG it is later renamed to.
const QString kWorkFileName = QStringLiteral("Act_File.$$$");
// objectRecord writes MAV= only when the effective maximum differs from this value; for 'U'
// objects the effective maximum is the state count, which is compared the same way.
constexpr double kNoMaxVal = 999999999;
// Written as the first field of the VER= line in @Config; kFormatNumber is the last field of that
// line.
constexpr int kProgramVariant = 4;
constexpr int kFormatNumber = 120419;

/// Streams the coded file: every line is converted to ANSI, coded and summed as it is
/// finished, so the checksum needs no second pass. Output goes to the sink in chunks, so a
/// big project never sits in memory twice.
class CodedOut
{
public:
    // The sink is only referenced and must outlive this object. The output buffer gets a chunk
    // plus headroom because end() flushes only once the buffer has reached kChunk, so the last
    // line can push it past that size.
    explicit CodedOut(SafeFileWriter &sink)
        : m_sink(sink)
    {
        m_out.reserve(kChunk + 65536);
        m_line.reserve(8192);
    }

    // The header goes straight into the output buffer, neither coded nor added to the checksum,
    // and must come before the first end().
    void header()
    {
        m_out.append(linecoding::makeHeader());
        m_out.append("\r\n");
    }

    /// Literal ASCII text of our own (keys, separators); never carries a line break.
    CodedOut &key(const char *ascii)
    {
        // The bytes go into the current line unconverted, so only ASCII text may be passed here.
        appendRaw(ascii, qsizetype(std::strlen(ascii)));
        return *this;
    }

    /// A value from the model. Line breaks become blanks: a value must never be able to
    /// start a line (or a record) of its own.
    CodedOut &text(QStringView s)
    {
        const qsizetype n = s.size();
        // Fast path: write straight into the line buffer; one byte per character.
        const qsizetype start = m_line.size();
        m_line.resize(start + n);
        char *d = m_line.data() + start;
        qsizetype i = 0;
        // Each character in ASCII or U+00A0..U+00FF is stored as its own byte value. The loop
        // stops at the first character outside those ranges, leaving i pointing at it.
        for (; i < n; ++i) {
            const char16_t c = s[i].unicode();
            if (c == u'\r' || c == u'\n')
                d[i] = ' ';
            else if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
                d[i] = char(c);
            else
                break;
        }
        if (i == n)
            return *this;
        // The presized slot is cut back to the bytes already filled. From here on each character
        // is appended on its own, because the encoder's output is not tied to one byte per
        // character.
        m_line.truncate(start + i);
        for (; i < n; ++i) {
            const char16_t c = s[i].unicode();
            if (c == u'\r' || c == u'\n') {
                m_line.append(' ');
            } else if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
                m_line.append(char(c));
            } else {
                // A high surrogate followed by a low one goes to ansi::encode as one pair, and i
                // skips the second half. For example, U+1F600 arrives as two UTF-16 units and is
                // encoded once. A lone surrogate is encoded by itself.
                const bool pair = QChar::isHighSurrogate(c) && i + 1 < n
                    && QChar::isLowSurrogate(s[i + 1].unicode());
                m_line.append(ansi::encode(s.mid(i, pair ? 2 : 1)));
                if (pair)
                    ++i;
            }
        }
        return *this;
    }

    // Goes through text(), so a single CR or LF is also written as a blank.
    CodedOut &ch(QChar c) { return text(QStringView(&c, 1)); }

    // 24 bytes always suffice: the longest qint64, -9223372036854775808, takes 20 characters.
    CodedOut &num(qint64 v)
    {
        char buf[24];
        const auto res = std::to_chars(buf, buf + sizeof buf, v);
        appendRaw(buf, res.ptr - buf);
        return *this;
    }

    // True is written as -1 and false as 0.
    CodedOut &boolean(bool b) { return key(b ? "-1" : "0"); }

    // Codes the finished line in place inside the output buffer: encodeLineInto writes n bytes and
    // updates m_sum. CR LF follows uncoded and is not passed to the coder. The line buffer is then
    // reset, and a buffer of at least kChunk bytes is handed to the sink.
    void end()
    {
        const qsizetype n = m_line.size();
        const qsizetype start = m_out.size();
        m_out.resize(start + n + 2);
        char *d = m_out.data() + start;
        linecoding::encodeLineInto(m_line.constData(), n, d, linecoding::kKey, m_sum);
        d[n] = '\r';
        d[n + 1] = '\n';
        m_line.truncate(0);
        if (m_out.size() >= kChunk)
            flush();
    }

    /// Hands the rest to the sink; false when any write failed.
    bool finish()
    {
        // Must follow the last end(): only m_out is flushed, so text still in m_line is never
        // written.
        flush();
        return !m_failed;
    }

    void line(const char *ascii)
    {
        key(ascii);
        end();
    }

    quint32 sum() const { return m_sum; }

private:
    // 1 << 20 is 1,048,576 bytes; end() flushes whenever the output buffer reaches this size.
    static constexpr qsizetype kChunk = qsizetype(1) << 20;

    // QByteArray::append goes through its general insert path; this is the hot spot of
    // large saves.
    void appendRaw(const char *p, qsizetype n)
    {
        const qsizetype start = m_line.size();
        m_line.resize(start + n);
        std::memcpy(m_line.data() + start, p, size_t(n));
    }

    void flush()
    {
        // After a failed write the rest is still built (the model updates must not depend
        // on the disk) but no longer written.
        if (!m_failed && !m_out.isEmpty())
            m_failed = !m_sink.write(m_out);
        // The buffer is emptied after a failure as well, so memory stays bounded while the rest of
        // the file is still built.
        m_out.truncate(0);
    }

    SafeFileWriter &m_sink;
    // Once set, it stays set: nothing more reaches the sink, and finish() returns false.
    bool m_failed = false;
    // Coded lines with their CR LF, waiting to be handed to the sink.
    QByteArray m_out;
    // The line under construction as ANSI bytes, not yet coded.
    QByteArray m_line;
    // Running checksum filled by encodeLineInto over every ended line; the header is not part of
    // it.
    quint32 m_sum = 0;
};

// Fields are counted from 1, and an index out of range gives an empty string: for the list
// {"a","b"}, index 3 gives "".
QString fieldAt(const QStringList &f, int n)
{
    return n >= 1 && n <= f.size() ? f[n - 1] : QString();
}

// Only the first comma changes: "1,5,2" becomes "1.5,2".
QString firstCommaToDot(QString v)
{
    const qsizetype p = v.indexOf(QLatin1Char(','));
    if (p >= 0)
        v[p] = QLatin1Char('.');
    return v;
}

bool isBlank(const QString &s)
{
    return s.trimmed().isEmpty();
}

/// The type definition for the compiler: state values dropped, the state count appended.
QString flatTypeDef(const QString &typInfo)
{
    // A leading ';' lets every entry be found as ";<n>V:", never as part of "1<n>V:".
    QString s = QLatin1Char(';') + typInfo;
    // Entries are looked up by ascending number starting at 1, and the loop ends at the first
    // number not found. A gap therefore ends the removal: with 1V: and 3V: present, only 1V: is
    // removed.
    for (int n = 1;; ++n) {
        const QString needle = QLatin1Char(';') + QString::number(n) + QLatin1String("V:");
        const qsizetype pos = s.indexOf(needle);
        if (pos < 0)
            break;
        const qsizetype semi = s.indexOf(QLatin1Char(';'), pos + 1);
        const qsizetype stop = semi < 0 ? s.size() : semi + 1;
        // Cuts from just after the ';' through the next ';' inclusive, or to the end when there is
        // none: ";Name;1V:aus;2V:an" becomes ";Name;2V:an", then ";Name;".
        s.remove(pos + 1, stop - (pos + 1));
    }
    // Trailing ';' are dropped and then the leading one: ";Name;" gives "Name;MAX=" followed by
    // StateCount of the unmodified typInfo.
    while (s.endsWith(QLatin1Char(';')))
        s.chop(1);
    return s.mid(1) + QLatin1String(";MAX=") + QString::number(StateCount(typInfo));
}

// Walks the project once in build() order and writes every section through m_out. It holds only a
// const reference, so the model is read and never changed. m_written lets moduleObjects and
// freeObjects together write each object exactly once.
class ProjectFileBuilder
{
public:
    ProjectFileBuilder(const Project &project, const QString &verName, SafeFileWriter &sink)
        : m_p(project)
        , m_verName(verName)
        , m_out(sink)
    {
    }

    /// Writes the whole file to the sink; false when a write failed.
    bool build()
    {
        // The call order is the file layout: header, marker word, #CS#, the sections, and finally
        // @CS=. moduleObjects must run before freeObjects, which writes only what m_written does
        // not yet hold.
        m_out.header();
        m_out.line(linecoding::kMarkerWord);
        m_out.line("#CS#");
        config();
        init();
        typeDefs();
        security();
        moduleObjects();
        freeObjects();
        modules();
        pictureDefs();
        presenceSimulation();
        macroTimes();
        debugList();
        groups();
        sun();
        mail();
        // Read before the @CS= line is ended, so the sum covers every coded line before it but not
        // the checksum line itself.
        const quint32 sum = m_out.sum();
        m_out.key("@CS=").num(sum).end();
        // False when any chunk failed to reach the sink; committing the file is left to the
        // caller.
        return m_out.finish();
    }

private:
    void config();
    void init();
    void typeDefs();
    void security();
    void moduleObjects();
    void freeObjects();
    void objectRecord(const TPSObj &obj);
    void variableLine(const QString &line);
    QString compiledTimeValue(const TPSObj &obj, double maxVal, const QString &value) const;
    void visuLine(const TPSObj &obj, const TVisuForm &v);
    void hdwLines(const TDevice &dev);
    void modules();
    void deviceLines(const TDevice &dev);
    void pictureDefs();
    void presenceSimulation();
    void macroTimes();
    void debugList();
    void groups();
    void sun();
    void mail();
    int objectsInGroup(const QString &group);

    const Project &m_p;
    QString m_verName;
    CodedOut m_out;
    // Objects already given a record; objectRecord inserts, while moduleObjects and freeObjects
    // check.
    QSet<const TPSObj *> m_written;
    // Objects per group name, with an object counted once even when it lists a group twice; filled
    // on first use by objectsInGroup.
    QHash<QString, int> m_groupCounts;
    bool m_groupCountsBuilt = false;
};

void ProjectFileBuilder::config()
{
    const TEinstData &e = m_p.EinstData;
    m_out.line("@Config");
    // Date and time of writing, formatted through localefmt, follow the version name in VER=; the
    // version name is empty for WriteMode::Direct.
    const QDateTime now = QDateTime::currentDateTime();
    m_out.key("VER=")
        .num(kProgramVariant)
        .key(";")
        .text(m_verName)
        .key(";")
        .text(localefmt::shortDate(now.date()))
        .key(" / ")
        .text(localefmt::longTime(now.time()))
        .key(";")
        .num(kFormatNumber)
        .end();
    // With LocalHost set, the literal localhost takes the place of IPCentr.
    m_out.key("HDWIP=");
    if (e.LocalHost)
        m_out.key("localhost");
    else
        m_out.text(e.IPCentr);
    m_out.key(";").text(e.IPExecE).key(";").num(e.PortExecE).end();
    if (e.SaveExeFile)
        m_out.line("SAVEVAL=1");
    if (!m_p.AppUserPassword.isEmpty())
        m_out.key("APPUP1=").text(m_p.AppUserPassword).end();
    if (!m_p.GroupList.isEmpty()) {
        m_out.key("GROUPS=");
        for (const QString &g : m_p.GroupList)
            m_out.text(g).key("|");
        m_out.end();
    }
    if (!m_p.HeatProfiles.isEmpty())
        m_out.key("HEATPR=").text(m_p.HeatProfiles).end();
    // The interface count is written ahead of the HIF= lines it announces.
    if (!m_p.FHZInterfList.isEmpty())
        m_out.key("HIC=").num(m_p.FHZInterfList.count()).end();
    m_out.line("NOHOMEMATIC");
    // HIF= lines are numbered from 0 in list order.
    qint64 index = 0;
    const THdwInterface *lastFhz1x = nullptr;
    int fhz2000 = 0;
    int fhzWlan = 0;
    for (const auto &entry : m_p.FHZInterfList) {
        const THdwInterface &i = *entry.rec;
        m_out.key("HIF=")
            .num(index++)
            .key(";")
            .text(i.Name)
            .key(";")
            .num(i.IType)
            .key(";")
            .text(i.IPAdr)
            .key(";")
            .num(i.IPPort)
            .key(";")
            .num(i.SysID)
            .key(";")
            .text(i.HdwAddr)
            .end();
        // For IType 2001 only the last interface in list order is kept, for FHZ1XCOM=; interfaces
        // with 2000 and 2002 are only counted.
        if (i.IType == 2001)
            lastFhz1x = &i;
        else if (i.IType == 2000)
            ++fhz2000;
        else if (i.IType == 2002)
            ++fhzWlan;
    }
    if (lastFhz1x)
        m_out.key("FHZ1XCOM=").text(lastFhz1x->HdwAddr).end();
    if (fhz2000 > 0)
        m_out.key("FHZ2000CNT=").num(fhz2000).end();
    if (fhzWlan > 0)
        m_out.key("FHZWLANCNT=").num(fhzWlan).end();
    // One User= line per user: key, password and views as held in the model; holdsSecrets looks at
    // these passwords when choosing the file access.
    for (const auto &entry : m_p.UserList)
        m_out.key("User=")
            .text(entry.key)
            .key(";")
            .text(entry.rec->Passw)
            .key(";")
            .text(entry.rec->Views)
            .end();
}

int ProjectFileBuilder::objectsInGroup(const QString &group)
{
    // One pass over all objects for the whole file; a scan per panel row would be
    // quadratic on big projects.
    if (!m_groupCountsBuilt) {
        for (const auto &entry : m_p.ObjList) {
            const QStringList &g = entry.rec->Groups;
            // g.indexOf(g[i]) == i holds only for the first occurrence, so Groups {A, B, A} adds 1
            // to A and 1 to B.
            for (qsizetype i = 0; i < g.size(); ++i)
                if (g.indexOf(g[i]) == i)
                    ++m_groupCounts[g[i]];
        }
        m_groupCountsBuilt = true;
    }
    // A group no object lists gives 0.
    return m_groupCounts.value(group, 0);
}

void ProjectFileBuilder::init()
{
    m_out.line("@Init");
    // A view line is followed by its list-view lines (-Vals, -ColsW, -Head, -ObjCnt, -Obj) only
    // when ListInfoViewP is set.
    for (const auto &entry : m_p.ViewList) {
        const TViewInfo &v = *entry.rec;
        m_out.key("View=")
            .text(v.Name)
            .key(";")
            .num(v.Top)
            .key(";")
            .num(v.Left)
            .key(";")
            .num(v.Width)
            .key(";")
            .num(v.Height)
            .key(";")
            .text(v.BitmapNam)
            .key(";")
            .num(v.BKColor)
            .end();
        const TListViewInfo *l = v.ListInfoViewP.get();
        if (!l)
            continue;
        m_out.key("-Vals=")
            .num(l->Top)
            .key(";")
            .num(l->Left)
            .key(";")
            .num(l->Width)
            .key(";")
            .num(l->ColCount)
            .key(";")
            .num(l->RowCount)
            .key(";")
            .num(l->RowHeight)
            .key(";")
            .num(l->FontSize)
            .key(";")
            .num(l->FontColor)
            .key(";")
            .num(l->FontStyle)
            .key(";")
            .num(l->BgColor)
            .key(";")
            .text(l->FontName)
            .end();
        m_out.key("-ColsW=").text(l->ColsWidth).end();
        m_out.key("-Head=").text(l->Headlines).end();
        // A row whose first field is G stands for the group named in field 2 and counts that
        // group's objects; any other row counts 1. Example: one G row for a group with three
        // objects plus one plain row gives -ObjCnt=4.
        qint64 shown = 0;
        for (const QString &row : l->ObjectList)
            shown += fields::field(row, 1) == QLatin1String("G")
                ? objectsInGroup(fields::field(row, 2))
                : 1;
        m_out.key("-ObjCnt=").num(shown).end();
        for (const QString &row : l->ObjectList)
            m_out.key("-Obj=").text(row).end();
    }
    const TProjectData &d = m_p.ProjectData;
    // Each macro or switch name is written under its short key, and only when it is not empty.
    const struct
    {
        const char *key;
        const QString &value;
    } named[] = {
        { "SM=", d.SabotageMacro },
        { "LM=", d.LowBatMacro },
        { "CM=", d.ComErrMacro },
        { "GE=", d.GeneralErrMacro },
        { "HS=", d.HistoryLevelObj },
        { "SL=", d.SysLogSwitch },
        { "SH=", d.MainSwitchHeating },
        { "SC=", d.MainSwitchCooling },
    };
    for (const auto &n : named)
        if (!n.value.isEmpty())
            m_out.key(n.key).text(n.value).end();
    if (!m_p.EinstData.ProjectPassword.isEmpty())
        m_out.key("PRPA=").text(m_p.EinstData.ProjectPassword).end();
    if (m_p.EinstData.ProjectPasswordFlag)
        m_out.line("PRPASN=1");
    if (d.HistoryLevel > 0)
        m_out.key("Hist=").num(d.HistoryLevel).end();
    if (d.SysLog)
        m_out.line("SysLog=1");
    // The presence simulation switch is stored by the name of the object it points at.
    if (m_p.AnwSimSwitch)
        m_out.key("PSIMSW=").text(m_p.AnwSimSwitch->ObjNam).end();
}

void ProjectFileBuilder::typeDefs()
{
    m_out.line("@TYPEDEF");
    // One line per type definition in flatTypeDef form, in TypDefList order; variableLine uses the
    // index in this same list as the code of a user type.
    for (const auto &entry : m_p.TypDefList)
        m_out.text(flatTypeDef(entry.rec->s)).end();
}

void ProjectFileBuilder::security()
{
    const TSecurityData &s = m_p.Security;
    // Nothing is written unless the first password is set. Then all four levels follow, each
    // password cut to 10 characters and paired with its code.
    if (s.Passw[0].isEmpty())
        return;
    static const char *const pass[4] = { "@XTPA=", "@XTPB=", "@XTPC=", "@XTPD=" };
    static const char *const code[4] = { "@XTCA=", "@XTCB=", "@XTCC=", "@XTCD=" };
    for (int j = 0; j < 4; ++j) {
        m_out.key(pass[j]).text(QStringView(s.Passw[j]).left(10)).end();
        m_out.key(code[j]).num(s.Code[j]).end();
    }
}

void ProjectFileBuilder::moduleObjects()
{
    // Sized for every object, since moduleObjects and freeObjects together insert each one once.
    m_written.reserve(m_p.ObjList.count());
    for (const auto &entry : m_p.ModulList) {
        const TPSModul &m = *entry.rec;
        // @SMDO= holds the size of DeviceList, counting null entries and devices whose object was
        // already written.
        m_out.key("@SMDO=").num(m.DeviceList.size()).end();
        m_out.key("MDONAM=").text(m.Name).end();
        for (TDevice *dev : m.DeviceList) {
            // An object bound to two channels is still written once: a second record of
            // the same name would make the whole file unreadable.
            if (dev && dev->ObjP && !m_written.contains(dev->ObjP))
                objectRecord(*dev->ObjP);
        }
        m_out.line("@EMDO");
    }
}

void ProjectFileBuilder::freeObjects()
{
    // Every object not yet written, so that a channel link broken on one side cannot
    // drop an object from the file.
    for (const auto &entry : m_p.ObjList)
        if (!m_written.contains(entry.rec.get()))
            objectRecord(*entry.rec);
}

void ProjectFileBuilder::objectRecord(const TPSObj &obj)
{
    // Marked before writing, so any later device bound to the same object, in this or another
    // module, skips it.
    m_written.insert(&obj);

    // The derived fields the compiler relies on, computed for the file only: writing never
    // changes the model.
    double maxVal = obj.maxVal;
    quint8 format = obj.Format;
    // For 'U' objects the written maximum is the state count of TypInfo. For 'N' objects the
    // format is the number of characters after the first ',' (or else the first '.') of the
    // trimmed start value: "12,50" gives 2, "7" gives 0, capped at 255.
    if (obj.ObjArt == QLatin1Char('U')) {
        maxVal = StateCount(obj.TypInfo);
    } else if (obj.ObjArt == QLatin1Char('N')) {
        const QString sv = obj.StartVal.trimmed();
        qsizetype sep = sv.indexOf(QLatin1Char(','));
        if (sep < 0)
            sep = sv.indexOf(QLatin1Char('.'));
        format = sep < 0 ? 0 : quint8(std::min<qsizetype>(sv.size() - sep - 1, 255));
    }
    // Objects with a time table pass SysVars through WithTimeTableSwitch; this same sysVars feeds
    // both OSV= and the *S= lines.
    const QString sysVars = obj.hasTimeTable() ? WithTimeTableSwitch(obj.SysVars) : obj.SysVars;

    // Heating valves get the start value 0.0 in the file whatever the model holds, so their SV=
    // and SVS= lines are always written.
    const bool heatingValve = obj.DevCode == 10010;
    const QString startVal = heatingValve ? QStringLiteral("0.0") : obj.StartVal;
    // A null kind is written as a blank, so OK= always carries one character.
    const QChar art = obj.ObjArt.isNull() ? QLatin1Char(' ') : obj.ObjArt;

    m_out.key("@Object=").text(obj.ObjNam);
    // The ;UNU=1; suffix on the @Object= line marks an object that is not used.
    if (!obj.Used)
        m_out.key(";UNU=1;");
    m_out.end();
    m_out.key("OD=").text(obj.ObjDescr).end();
    m_out.key("OK=").ch(art).end();
    m_out.key("OF=").num(format).end();
    if (!obj.TypInfo.isEmpty())
        m_out.key("OTI=").text(obj.TypInfo).end();
    if (!obj.TypInfoB.isEmpty())
        m_out.key("OSI=").text(obj.TypInfoB).end();
    m_out.key("OT=").text(obj.ObjTyp).end();
    // A blank start value writes neither SV= nor SVS=. For 'U' objects SV= holds the state index
    // and SVS= the text.
    if (!isBlank(startVal)) {
        m_out.key("SV=");
        if (art == QLatin1Char('U'))
            m_out.num(StateIndex(obj.TypInfo, startVal));
        else
            m_out.text(startVal);
        m_out.end();
        m_out.key("SVS=").text(startVal).end();
    }
    m_out.key("EXE=").num(obj.ExecEvent).end();
    if (!isBlank(obj.VoiceComand))
        m_out.key("VOC=").text(obj.VoiceComand).end();
    m_out.key("OEdtPg=").num(obj.EditPgm).end();
    if (obj.InternObj != 0)
        m_out.key("INO=").num(obj.InternObj).end();
    m_out.key("ON=").num(obj.OrdNo).end();
    m_out.key("OUI=").num(obj.ObjUserID).end();
    m_out.key("HWC=").num(obj.HdwConfirm).end();
    if (!isBlank(sysVars)) {
        m_out.key("OSV=");
        // The old valve layout loses its third entry. A value already in the new form
        // (fewer than five entries, as read back) is kept, or every save would drop
        // one more entry.
        if (heatingValve && sysVars.contains(QLatin1String("VentilPosition"))
            && fields::count(sysVars) >= 5) {
            // Fields 1, 2, 4 and 5 are kept and field 3 is dropped, so a;b;c;d;e becomes a;b;d;e;
            // anything after the fifth field is not written.
            m_out.text(fields::field(sysVars, 1))
                .key(";")
                .text(fields::field(sysVars, 2))
                .key(";")
                .text(fields::field(sysVars, 4))
                .key(";")
                .text(fields::field(sysVars, 5));
        } else {
            m_out.text(sysVars);
        }
        m_out.end();
    }
    if (obj.DevCode != 0)
        m_out.key("ODC=").num(obj.DevCode).end();
    if (obj.ValCode != 0)
        m_out.key("OVC=").num(obj.ValCode).end();
    // An unresolved main-object name is kept as read rather than dropped.
    if (obj.MainP)
        m_out.key("OMO=").text(obj.MainP->ObjNam).end();
    else if (!obj.MainObjStr.isEmpty())
        m_out.key("OMO=").text(obj.MainObjStr).end();
    if (obj.StatusCheck)
        m_out.line("STQ=1");
    if (obj.SendAssign)
        m_out.line("SNA=1");
    if (obj.VoiceControl)
        m_out.line("VCO=1");
    if (obj.Unvisible)
        m_out.line("VIS=0");
    if (obj.NotActive)
        m_out.line("ONA=1");
    if (obj.DoBeep)
        m_out.line("BEE=1");
    if (obj.History)
        m_out.line("HIS=1");
    if (obj.EditChanged)
        m_out.line("EDC=1");
    m_out.key("ALLV=").text(localefmt::formatFloat(obj.AllVal)).end();
    m_out.key("BI=").num(obj.BitInfos).end();
    // minVal and maxVal are written as integers rounded by roundEven; a zero minimum is left out.
    if (obj.minVal != 0)
        m_out.key("MIV=").num(localefmt::roundEven(obj.minVal)).end();
    if (maxVal != kNoMaxVal)
        m_out.key("MAV=").num(localefmt::roundEven(maxVal)).end();
    if (obj.HdwTyp != 0)
        m_out.key("HWT=").num(obj.HdwTyp).end();
    m_out.key("HWK=").num(obj.HdwKind).end();
    m_out.key("ETI=").num(obj.ExecTime).end();
    if (!obj.ExtInfo.isEmpty())
        m_out.key("EXI=").text(obj.ExtInfo).end();
    // #CREATE ends the keyed fields of the record; the starred content lines follow it.
    m_out.line("#CREATE");

    // Program lines are written only when at least one of them is not blank. Then all of them are
    // written, blank ones included, each starting from its second character.
    bool anyStatement = false;
    for (const QString &l : obj.AnwList)
        if (!isBlank(l)) {
            anyStatement = true;
            break;
        }
    if (anyStatement)
        for (const QString &l : obj.AnwList)
            m_out.key("*P=").text(QStringView(l).mid(1)).end(); // program text is never cut

    for (const QString &l : obj.VarList)
        variableLine(l);

    // One *S= line per field of sysVars up to the first empty field, with every '&' in it turned
    // into ';'.
    for (const QString &f : fields::split(sysVars)) {
        if (f.isEmpty())
            break;
        m_out.key("*S=").text(QString(f).replace(QLatin1Char('&'), QLatin1Char(';'))).end();
    }

    if (!obj.Groups.isEmpty()) {
        // &GR= announces how many *G= lines follow.
        m_out.key("&GR=").num(obj.Groups.size()).end();
        for (const QString &g : obj.Groups)
            m_out.key("*G=").text(g).end();
    }

    // Each time-table row is written twice: as text in *TT=, and compiled in *T= from fields 1 to
    // 4 as value, day mask, time code and seconds.
    if (obj.TimeTabList) {
        for (const QString &row : *obj.TimeTabList)
            m_out.key("*TT=").text(row).end();
        for (const QString &row : *obj.TimeTabList) {
            const QStringList f = fields::split(row);
            m_out.key("*T=")
                .text(compiledTimeValue(obj, maxVal, fieldAt(f, 1)))
                .key(";")
                .num(DayMask(fieldAt(f, 2)))
                .key(";")
                .num(TimeCode(fieldAt(f, 3)))
                .key(";")
                .num(TimeSeconds(fieldAt(f, 4)))
                .end();
        }
    }

    for (const QString &n : obj.Note)
        m_out.key("*Note=").text(n).end();

    // The @Plan line is written whenever the list is not empty, even if every entry is skipped for
    // having no name; @Visu works the same way.
    if (!obj.Plan.isEmpty()) {
        m_out.line("@Plan");
        for (const TPlan &p : obj.Plan)
            if (!p.Name.isEmpty())
                m_out.text(p.Name)
                    .key(";")
                    .text(p.VisuName)
                    .key(";")
                    .num(p.Left)
                    .key(";")
                    .num(p.Top)
                    .key(";")
                    .num(p.Width)
                    .key(";")
                    .num(p.Height)
                    .end();
    }
    if (!obj.VisuForm.isEmpty()) {
        m_out.line("@Visu");
        for (const TVisuForm &v : obj.VisuForm)
            if (!v.VisuName.isEmpty())
                visuLine(obj, v);
    }
    // @HDW and the device lines appear only for objects bound to a device; @C closes every object
    // record.
    if (obj.DeviceP) {
        m_out.line("@HDW");
        hdwLines(*obj.DeviceP);
    }
    m_out.line("@C");
}

void ProjectFileBuilder::variableLine(const QString &line)
{
    const QString type = fields::field(line, 2);
    const QString value = fields::field(line, 3);
    qint64 code = 0;
    bool hasCode = true;
    QString converted;
    bool hasConverted = false;
    // An empty type never matches a user type, and a user type wins over the built-in names: its
    // code is its index in TypDefList, followed by the state index of the value.
    const qsizetype userType = type.isEmpty() ? -1 : m_p.TypDefList.indexOf(type);
    if (userType >= 0) {
        code = userType;
        converted = QString::number(StateIndex(m_p.TypDefList.at(userType)->s, value));
        hasConverted = true;
    } else if (type == QLatin1String("Zahl")) {
        // Zahl gets -2 plus the dotted value when the value has a decimal separator, and -1
        // without one: "x;Zahl;1,5" is written as "*V=x;Zahl;1,5;-2;1.5", and "x;Zahl;3" as
        // "*V=x;Zahl;3;-1".
        converted = firstCommaToDot(value);
        hasConverted = converted.contains(QLatin1Char('.'));
        code = hasConverted ? -2 : -1;
    } else if (type == QLatin1String("Zeichen")) {
        code = -3;
    } else if (type == QLatin1String("Uhr")) {
        code = -4;
    } else if (type == QLatin1String("Datum")) {
        code = -5;
    } else if (type == QLatin1String("Zeit")) {
        code = -6;
    } else {
        // Any other type writes the line as stored, with no code appended.
        hasCode = false;
    }
    m_out.key("*V=").text(line);
    if (hasCode) {
        // The reader keeps the text up to the third ';'; without it the code would
        // become part of the value.
        if (!line.endsWith(QLatin1Char(';')))
            m_out.key(";");
        m_out.num(code);
        if (hasConverted)
            m_out.key(";").text(converted);
    }
    m_out.end();
}

QString ProjectFileBuilder::compiledTimeValue(
    const TPSObj &obj, double maxVal, const QString &value) const
{
    // The comparisons use the trimmed text, while the state index, comma and Stufe branches work
    // on the value as given.
    const QString v = value.trimmed();
    const int code = obj.ValCode;
    // ValCode 2: everything except aus gives 1.
    if (code == 2)
        return v == QLatin1String("aus") ? QStringLiteral("0") : QStringLiteral("1");
    // ValCode 5: schliessen or verriegelt give 1, and everything else gives 0.
    if (code == 5)
        return v == QLatin1String("schliessen") || v == QLatin1String("verriegelt")
            ? QStringLiteral("1")
            : QStringLiteral("0");
    // ValCode 6: schliessen gives the rounded maxVal - 1 (3 for a 'U' object whose maximum is a
    // state count of 4), öffnen gives 0, and anything else its state index.
    if (code == 6) {
        if (v == QLatin1String("schliessen"))
            return QString::number(localefmt::roundEven(maxVal - 1));
        if (v == QStringLiteral("öffnen"))
            return QStringLiteral("0");
        return QString::number(StateIndex(obj.TypInfo, value));
    }
    // Codes 151 to 200 and 10010 only turn the first comma into a dot.
    if ((code >= 151 && code <= 200) || code == 10010)
        return firstCommaToDot(value);
    // From 40001 up, an gives the rounded maxVal and aus the rounded minVal. Otherwise the first
    // Stufe is cut out, so "Stufe 3" becomes " 3".
    if (code >= 40001) {
        if (v == QLatin1String("an"))
            return QString::number(localefmt::roundEven(maxVal));
        if (v == QLatin1String("aus"))
            return QString::number(localefmt::roundEven(obj.minVal));
        QString out = value;
        const qsizetype p = out.indexOf(QLatin1String("Stufe"));
        if (p >= 0)
            out.remove(p, 5);
        return out;
    }
    // All other codes keep the value as written.
    return value;
}

void ProjectFileBuilder::visuLine(const TPSObj &obj, const TVisuForm &v)
{
    const QChar art = obj.ObjArt;
    const QChar type = v.VisuType;
    const bool artU = art == QLatin1Char('U');
    const bool artSB = art == QLatin1Char('S') || art == QLatin1Char('B');
    // Visu types P, G, R, D and X count as framed, and framed types always get the panel and font
    // fields.
    const bool framed = QStringView(u"PGRDX").contains(type);
    const bool hasPictures = !v.TypInfoB.isEmpty();

    // Name, type and NoInput open every visu line; the rest are KEY=value pairs chosen by the
    // object kind and the visu type.
    m_out.text(v.VisuName).key(";").ch(type).key(";").boolean(v.NoInput).key(";");
    if (artU) {
        m_out.key("UF=").num(v.OutForm).key(";IN=").num(v.ScreenInputKind);
        if (type == QLatin1Char('I'))
            m_out.key(";ST=").boolean(v.Stretch);
        // The ';' inside the picture states become '~', so they cannot split the
        // semicolon-separated line.
        if (hasPictures)
            m_out.key(";SI=").text(QString(v.TypInfoB).replace(QLatin1Char(';'), QLatin1Char('~')));
    } else if (art == QLatin1Char('N')) {
        m_out.key(";NF=").num(v.OutKindNumIdx).key(";VF=").num(v.OutValIdx);
    } else if (art == QLatin1Char('S')) {
        m_out.key(";CC=").num(v.PanelChars).key(";RC=").num(v.PanelRows);
    }

    if (type == QLatin1Char('G'))
        m_out.key(";GD=")
            .num(v.GgeDir)
            .key(";CH=")
            .num(v.BarColorHigh)
            .key(";SV=")
            .num(v.BarColorSwitchVal)
            .key(";NV=")
            .boolean(v.NoValue);
    else if (type == QLatin1Char('R'))
        m_out.key(";GD=").num(v.GgeDir).key(";NV=").boolean(v.NoValue);
    else if (type == QLatin1Char('D') || type == QLatin1Char('X'))
        m_out.key(";NV=").boolean(v.NoValue);

    // Panel fields go to kinds S and B, framed types, and 'U' objects without pictures.
    if (artSB || (artU && !hasPictures) || framed) {
        const TPanelInfo &p = v.Panel;
        m_out.key(";NH=")
            .boolean(v.NoHeadline)
            .key(";OS=")
            .boolean(p.Border)
            .key(";PC=")
            .num(p.Color)
            .key(";BI=")
            .num(p.BevelInnerIdx)
            .key(";BO=")
            .num(p.BevelOuterIdx)
            .key(";BW=")
            .num(p.BevelWidth)
            .key(";OW=")
            .num(p.BorderWidth)
            .key(";CL=")
            .num(v.BarColor);
        if (type == QLatin1Char('D') || type == QLatin1Char('R') || type == QLatin1Char('X'))
            m_out.key(";ST=").boolean(v.Stretch);
    }

    if (artSB || (artU && !(type == QLatin1Char('I') && hasPictures)) || framed) {
        if (!v.FontHead.Name.isEmpty())
            m_out.key(";HN=")
                .text(v.FontHead.Name)
                .key(";HS=")
                .num(v.FontHead.Size)
                .key(";HC=")
                .num(v.FontHead.Color)
                .key(";HY=")
                .num(v.FontHead.StyleByte);
        if (!v.FontVal.Name.isEmpty())
            m_out.key(";VN=")
                .text(v.FontVal.Name)
                .key(";VS=")
                .num(v.FontVal.Size)
                .key(";VC=")
                .num(v.FontVal.Color)
                .key(";VY=")
                .num(v.FontVal.StyleByte);
    }
    m_out.end();
}

void ProjectFileBuilder::hdwLines(const TDevice &dev)
{
    // For SysID 2000 the interface's IType minus 2000 is written as II=, so 2002 gives 2; there is
    // no line when the interface name is not found.
    if (dev.SysID == 2000)
        if (const THdwInterface *i = m_p.FHZInterfList.find(dev.HdwInterf))
            m_out.key("II=").num(qint64(i->IType) - 2000).end();
    m_out.key("AD=").text(dev.AdrS).end();
    m_out.key("IPP=").num(dev.IPPort).end();
    m_out.key("AT=").num(dev.AdrTyp).end();
    m_out.key("HD=").num(dev.FormatData).end();
    // ND= carries the module's device count, or 0 for a device without a module.
    m_out.key("ND=").num(dev.ModulP ? dev.ModulP->CntDev : 0).end();
    m_out.key("VK=").text(dev.ValueType).end();
    m_out.key("SY=").num(dev.SysID).end();
    m_out.key("BT=").num(dev.BusTyp).end();
    m_out.key("DI=").num(dev.DevID).end();
    // The extra info is written upper-case and left out when blank.
    if (!isBlank(dev.ZInfo))
        m_out.key("EI=").text(dev.ZInfo.toUpper()).end();
    if (!dev.ExtHdwInfo.isEmpty())
        m_out.key("EH=").text(dev.ExtHdwInfo).end();
    // IC= is followed by one numbered line per IData entry: ID1=, ID2=, and so on.
    if (dev.IDataCount() > 0) {
        m_out.key("IC=").num(dev.IDataCount()).end();
        for (qsizetype i = 0; i < dev.IData.size(); ++i)
            m_out.key("ID").num(i + 1).key("=").num(dev.IData[i]).end();
    }
}

void ProjectFileBuilder::modules()
{
    if (m_p.ModulList.isEmpty())
        return;
    m_out.line("@Module");
    for (const auto &entry : m_p.ModulList) {
        const TPSModul &m = *entry.rec;
        m_out.key("MName=").text(m.Name).end();
        m_out.key("MTyp=").text(m.ModTyp).end();
        m_out.key("MResNam=").text(m.ResName).end();
        m_out.key("MCntDev=").num(m.CntDev).end();
        m_out.key("MID=").num(m.ModID).end();
        m_out.key("MIDSTR=").text(m.ModIDStr).end();
        m_out.key("MMod=").num(m.AktModus).end();
        m_out.key("MSysT=").num(m.SysID).end();
        m_out.key("MHdwI=").text(m.HdwInterf).end();
        m_out.key("MAdrS=").text(m.AdrS).end();
        m_out.key("MIPPort=").num(m.IPPort).end();
        m_out.key("ZInfo=").num(m.ZInfo).end();
        m_out.key("SerNo=").text(m.SerNo).end();
        m_out.line("@Device");
        // Null entries are skipped. A device without an object is reported through the prompter
        // and left out, while the module's other lines are still written.
        for (const TDevice *dev : m.DeviceList) {
            if (!dev)
                continue;
            if (!dev->ObjP) {
                m_p.prompter().warning(
                    QStringLiteral("Datenfehler - Kein Objektbezug für Gerät ") + dev->DevNam);
                continue;
            }
            deviceLines(*dev);
        }
        // @ModNext follows each module, and @C closes the whole section.
        m_out.line("@ModNext");
    }
    m_out.line("@C");
}

void ProjectFileBuilder::deviceLines(const TDevice &d)
{
    m_out.key("DNam=").text(d.DevNam).end();
    m_out.key("DAR=").num(d.HdwTyp).end();
    m_out.key("DON=").num(d.OrdNo).end();
    m_out.key("DForm=").num(d.FormatMsg).end();
    m_out.key("DFormD=").num(d.FormatData).end();
    if (!d.TypeCode.isEmpty())
        m_out.key("DVTypeCode=").text(d.TypeCode).end();
    if (!d.ValueType.isEmpty())
        m_out.key("DValType=").text(d.ValueType).end();
    m_out.key("DID=").num(d.DevID).end();
    m_out.key("DCode=").num(d.DevCode).end();
    m_out.key("DBez=").text(d.DevBez).end();
    if (!d.Location.isEmpty())
        m_out.key("DLoc=").text(d.Location).end();
    if (!isBlank(d.ZInfo))
        m_out.key("DZInfo=").text(d.ZInfo).end();
    if (d.IDataCount() > 0) {
        m_out.key("IDC=").num(d.IDataCount()).end();
        // IDD= lists every IData value on one line, each followed by ';'.
        m_out.key("IDD=");
        for (qint32 v : d.IData)
            m_out.num(v).key(";");
        m_out.end();
    }
    // DONam= repeats the device name.
    m_out.key("DONam=").text(d.DevNam).end();
    if (!d.ValueType.isEmpty())
        m_out.key("DVTyp=").text(d.ValueType).end();
    if (!d.ValueName.isEmpty())
        m_out.key("DVNam=").text(d.ValueName).end();
    m_out.key("DSY=").num(d.SysID).end();
    if (!d.ExtHdwInfo.isEmpty())
        m_out.key("EH=").text(d.ExtHdwInfo).end();
    m_out.key("BTY=").num(d.BusTyp).end();
    m_out.key("DAT=").num(d.AdrTyp).end();
    m_out.key("DAA=").num(d.Adr.AAdr).end();
    m_out.key("DLT=").num(d.Adr.LeitgNr).end();
    // Only non-zero address parts get a line, DAdr1= through DAdr4=.
    for (int i = 0; i < 4; ++i)
        if (d.Adr.Adr[i] != 0)
            m_out.key("DAdr").num(i + 1).key("=").num(d.Adr.Adr[i]).end();
    m_out.key("DHI=").text(d.HdwInterf).end();
    m_out.key("DAS=").text(d.AdrS).end();
    m_out.key("DIPP=").num(d.IPPort).end();
    if (!d.HdwPoss.isEmpty())
        m_out.key("POSS=").text(d.HdwPoss).end();
    // DET= is written only for a detail character that is set and is not a blank.
    if (!d.HdwDetail.isNull() && d.HdwDetail != QLatin1Char(' '))
        m_out.key("DET=").ch(d.HdwDetail).end();
}

void ProjectFileBuilder::pictureDefs()
{
    if (m_p.PicDefList.isEmpty())
        return;
    m_out.line("@UsrBMPDefs");
    // The key starts with a blank, as written.
    for (const auto &entry : m_p.PicDefList)
        m_out.key(" PicDef=").text(entry.rec->s).end();
}

void ProjectFileBuilder::presenceSimulation()
{
    if (m_p.AnwSimList.isEmpty())
        return;
    m_out.line("@AnwSimStr");
    // Rows are written twice: as text under @AnwSimStr, then compiled between @PS and @/PS.
    for (const QString &row : m_p.AnwSimList)
        m_out.key("AS=").text(row).end();
    m_out.line("@PS");
    for (const QString &row : m_p.AnwSimList) {
        const QStringList f = fields::split(row);
        const QString objName = fieldAt(f, 4);
        // A row whose object (field 4) is not found is left out of the compiled part but kept in
        // the text part.
        const TPSObj *obj = m_p.ObjList.find(objName);
        if (!obj)
            continue;
        const QString end1 = fieldAt(f, 3);
        const QString end2 = fieldAt(f, 7);
        // The value is the state index for 'U' objects and an integer otherwise; text that is not
        // an integer gives 0.
        qint64 value = 0;
        if (obj->ObjArt == QLatin1Char('U')) {
            value = StateIndex(obj->TypInfo, fieldAt(f, 5));
        } else {
            bool ok = false;
            value = fieldAt(f, 5).trimmed().toInt(&ok);
            if (!ok)
                value = 0;
        }
        // Compiled row: day mask, start seconds, end seconds from field 3 (or -1 when empty),
        // object name, value, seconds of field 6, and seconds of field 7 (or -1 when empty).
        m_out.num(DayMask(fieldAt(f, 1)))
            .key(";")
            .num(TimeSeconds(fieldAt(f, 2)))
            .key(";")
            .num(end1.isEmpty() ? -1 : TimeSeconds(end1))
            .key(";")
            .text(objName)
            .key(";")
            .num(value)
            .key(";")
            .num(TimeSeconds(fieldAt(f, 6)))
            .key(";")
            .num(end2.isEmpty() ? -1 : TimeSeconds(end2))
            .end();
    }
    m_out.line("@/PS");
}

void ProjectFileBuilder::macroTimes()
{
    if (m_p.MakroTimeList.isEmpty())
        return;
    m_out.line("@MakroTimeTable");
    // Rows are written as text first, then compiled under @MAT as day mask from field 1, time code
    // from field 2 and field 3 as given.
    for (const QString &row : m_p.MakroTimeList)
        m_out.key("MT=").text(row).end();
    m_out.line("@MAT");
    for (const QString &row : m_p.MakroTimeList) {
        const QStringList f = fields::split(row);
        m_out.num(DayMask(fieldAt(f, 1)))
            .key(";")
            .num(TimeCode(fieldAt(f, 2)))
            .key(";")
            .text(fieldAt(f, 3))
            .end();
    }
    m_out.line("@/MAT");
}

void ProjectFileBuilder::debugList()
{
    if (m_p.DebugList.isEmpty())
        return;
    m_out.line("@Debug");
    for (const QString &d : m_p.DebugList)
        m_out.key(" Debug=").text(d).end();
}

void ProjectFileBuilder::groups()
{
    if (m_p.GroupList.isEmpty())
        return;
    m_out.line("@ObjGroups");
    for (const QString &g : m_p.GroupList)
        m_out.key("Group=").text(g).end();
}

void ProjectFileBuilder::sun()
{
    const TSunData &s = m_p.SunData;
    m_out.line("@SUN");
    // Coordinates go through localefmt::formatFloat; zero corrections are left out.
    m_out.key("LE=").text(localefmt::formatFloat(s.Longitude)).end();
    m_out.key("WI=").text(localefmt::formatFloat(s.Latitude)).end();
    if (s.SunriseCorr != 0)
        m_out.key("RK=").num(s.SunriseCorr).end();
    if (s.SunsetCorr != 0)
        m_out.key("SK=").num(s.SunsetCorr).end();
    const struct
    {
        const char *key;
        const QString &time;
    } times[] = {
        { "RF=", s.SunriseEarliest },
        { "RS=", s.SunriseLatest },
        { "SF=", s.SunsetEarliest },
        { "SS=", s.SunsetLatest },
    };
    // The empty form "  :  :  " is no valid time and so is left out.
    for (const auto &t : times) {
        int secs = 0;
        // ParseTimeOfDay fills secs; only a time it accepts gets a line.
        if (ParseTimeOfDay(t.time, secs))
            m_out.key(t.key).num(secs).end();
    }
}

void ProjectFileBuilder::mail()
{
    const TMailData &m = m_p.MailData;
    // @E, @CDATB and &MD open the mail block, which &END and @CDATE close.
    m_out.line("@E");
    m_out.line("@CDATB");
    m_out.line("&MD");
    m_out.key("SMS=").text(m.SmtpServer).end();
    if (!isBlank(m.User))
        m_out.key("US=").text(m.User).end();
    if (!isBlank(m.Password))
        m_out.key("PW=").text(m.Password).end();
    // Port 25 and enabled authentication are the unwritten defaults; only a difference produces
    // SMP= or SMA=0.
    if (m.SmtpPort != 25)
        m_out.key("SMP=").num(m.SmtpPort).end();
    if (!m.SmtpAuth)
        m_out.line("SMA=0");
    if (!isBlank(m.SmtpAccount))
        m_out.key("USS=").text(m.SmtpAccount).end();
    if (!isBlank(m.SmtpPassword))
        m_out.key("PWS=").text(m.SmtpPassword).end();
    if (!isBlank(m.OwnAddress))
        m_out.key("MA=").text(m.OwnAddress).end();
    m_out.line("&END");
    m_out.line("@CDATE");
}

bool hasFolder(const QString &name)
{
    // Either '/' or the native separator counts, so a/b.SPG is taken as a path on every platform.
    return name.contains(QLatin1Char('/')) || name.contains(QDir::separator());
}

/// The name with the project directory in front when it names no folder.
QString placedName(const Project &project, const QString &fileName)
{
    // "Haus.SPG" becomes the project directory joined with Haus.SPG, while "x/Haus.SPG" is kept as
    // given.
    if (hasFolder(fileName))
        return fileName;
    return QDir(project.EinstData.projectDir()).filePath(fileName);
}

/// base of the rotation names: the name without its extension of three characters.
QString rotationBase(const QString &name)
{
    // Only a real ".XYZ" ending is cut, so that a name without one never loses part of
    // its folder or file name.
    const qsizetype n = name.size();
    // "C:/p/Haus.SPG" gives "C:/p/Haus". "dir.a/b" is kept, because its last four characters
    // ".a/b" hold a separator. A name of four characters or fewer is never cut.
    if (n > 4 && name[n - 4] == QLatin1Char('.') && !hasFolder(name.right(4)))
        return name.left(n - 4);
    return name;
}

void rotate(const Project &project, const QString &name, const QString &workFile)
{
    // All three names share the base, so Haus.SPG rotates with Haus.SPB and Haus.SPC whatever
    // extension the chosen name had.
    const QString base = rotationBase(name);
    const QString spg = base + QLatin1String(".SPG");
    const QString spb = base + QLatin1String(".SPB");
    const QString spc = base + QLatin1String(".SPC");
    // Each rename replaces its target in one step, so there is no moment without the
    // older copy.
    if (QFileInfo::exists(spb))
        replaceFile(spb, spc);
    if (QFileInfo::exists(spg))
        replaceFile(spg, spb);
    // On failure the data stays in the work file, whose name the warning gives.
    if (!replaceFile(workFile, spg)) {
        project.prompter().warning(QStringLiteral("Fehler beim Erstellen der Datei ") + spg
            + QStringLiteral(" . Daten sind in Datei ") + workFile);
        return;
    }
    // A direct write of the project file that was killed left its temporary file there.
    removeLeftoverTempFiles(spg);
}

/// Whether the file will hold a password: mail account, project, users, security levels.
bool holdsSecrets(const Project &p)
{
    // Any non-blank password makes the file owner-only: mail, SMTP, project, any security level or
    // any user.
    if (!isBlank(p.MailData.Password) || !isBlank(p.MailData.SmtpPassword)
        || !isBlank(p.EinstData.ProjectPassword))
        return true;
    for (const QString &pw : p.Security.Passw)
        if (!isBlank(pw))
            return true;
    for (const auto &e : p.UserList)
        if (!isBlank(e.rec->Passw))
            return true;
    return false;
}

} // namespace

QString WorkFileOf(const Project &project, const QString &fileName)
{
    // Same folder as the placed name, so Direct and Save differ only in which file is written.
    const QString name = placedName(project, fileName);
    return QDir(QFileInfo(name).path()).filePath(kWorkFileName);
}

bool WriteProject(const Project &project, const QString &fileName, WriteMode mode)
{
    Prompter &prompter = project.prompter();
    // A name of blanks is refused before anything is created on disk.
    if (fileName.trimmed().isEmpty()) {
        prompter.error(QStringLiteral(
            "Ungültiger Dateiname. Speichern Sie das Projekt unter einem gültigen Namen"));
        return false;
    }
    const QString name = placedName(project, fileName);
    // Direct writes the file itself. Every other mode writes the work file, and only Save renames
    // it into place afterwards.
    const QString target = mode == WriteMode::Direct ? name : WorkFileOf(project, name);
    // The project directory is ours: on a first save it may not exist yet.
    if (!hasFolder(fileName))
        QDir().mkpath(project.EinstData.projectDir());

    // The file coding hides the passwords from the eye, not from other users of this
    // machine; the renames of the backup rotation keep the mode.
    SafeFileWriter out(target);
    if (!out.open(holdsSecrets(project) ? SafeFileWriter::Access::OwnerOnly
                                        : SafeFileWriter::Access::Default)) {
        prompter.error(QStringLiteral("Fehlerhafter Verzeichnis- oder Dateiname: \n") + target);
        return false;
    }

    // The version name is the file name without its extension (Haus for /p/Haus.SPG), or empty for
    // Direct.
    const QString verName
        = mode == WriteMode::Direct ? QString() : QFileInfo(name).completeBaseName();
    ProjectFileBuilder builder(project, verName, out);
    // A failed build or a failed commit reports errorString and returns before any rotation, so
    // the existing .SPG, .SPB and .SPC stay untouched.
    if (!builder.build() || !out.commit()) {
        prompter.error(QStringLiteral("Fehler beim Schreiben der Datei ") + target
            + QStringLiteral(": ") + out.errorString());
        return false;
    }

    if (mode == WriteMode::Save)
        rotate(project, name, target);
    return true;
}
