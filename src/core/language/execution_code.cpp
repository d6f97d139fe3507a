#include "core/language/execution_code.h"

#include "core/files/ansi_codec.h"
#include "core/model/fields.h"
#include "core/model/project.h"
#include "core/model/state_strings.h"

#include <iterator>

namespace execcode {

namespace {

QString record(QStringView tag, std::initializer_list<QString> values)
{
    QString line = tag.toString();
    for (const QString &v : values)
        line += QLatin1Char(';') + v;
    return line;
}

QString record(QStringView tag, const QStringList &values)
{
    QString line = tag.toString();
    for (const QString &v : values)
        line += QLatin1Char(';') + v;
    return line;
}

QString n(qint64 v)
{
    return QString::number(v);
}

QStringList statesOf(const QString &typInfo)
{
    QStringList states;
    for (int i = 1;; ++i) {
        const QString s = fields::keyed(typInfo, QString::number(i) + QLatin1String("Z:"));
        if (s.isNull())
            break;
        states << s;
    }
    return states;
}

} // namespace

QString encodeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7F || c == QLatin1Char('%') || c == QLatin1Char(';')
            || c == QLatin1Char(' ') || c == QLatin1Char('"'))
            out += QLatin1Char('%')
                + QString::number(u, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString formatNumber(double v)
{
    if (v == 0)
        return QStringLiteral("0");
    return QString::number(v, 'g', 15);
}

QString programLine(int object, qsizetype instructions)
{
    return record(tag::kProgram, { n(object), n(instructions) });
}

QString instructionLine(int pc, int row, const QStringList &fields)
{
    return n(pc) + QLatin1Char(';') + n(row) + QLatin1Char(';') + fields.join(QLatin1Char(';'));
}

QString timeRowLine(int object, const QString &value, int days, int start, int seconds)
{
    return record(tag::kTimeRow, { n(object), value, n(days), n(start), n(seconds) });
}

QString macroTimeLine(int days, int start, int macro)
{
    return record(tag::kMacroTime, { n(days), n(start), n(macro) });
}

QString presenceLine(int days, int from, int to, int device, int value, int shortest, int longest)
{
    return record(tag::kPresenceRow,
        { n(days), n(from), n(to), n(device), n(value), n(shortest), n(longest) });
}

QString heatingProfileLine(int profile, double off, double on)
{
    return record(tag::kHeatingProfile, { n(profile), formatNumber(off), formatNumber(on) });
}

QString heatingLine(
    QChar kind, const QString &actual, const QString &setpoint, int actuator, int profile)
{
    return record(tag::kHeating, { QString(kind), actual, setpoint, n(actuator), n(profile) });
}

QString projectSettingLine(QStringView key, const QString &value)
{
    return record(tag::kProjectSetting, { key.toString(), value });
}

// --- the writer ---

ExecutionCodeWriter::ExecutionCodeWriter(const Project &project)
    : m_p(project)
{
}

void ExecutionCodeWriter::header(const QString &hardware, int version)
{
    m_lines << record(tag::kCode, { n(version) });
    QStringList parts;
    for (const QString &part : hardware.split(QLatin1Char(';')))
        parts << encodeText(part);
    m_lines << record(tag::kPlant, parts);
}

void ExecutionCodeWriter::types(const QList<CodeType> &types)
{
    m_lines << record(tag::kTypes, { n(types.size()) });
    for (qsizetype t = 0; t < types.size(); ++t) {
        QStringList f = { n(t), encodeText(types[t].name), n(types[t].states.size()) };
        for (const QString &s : types[t].states)
            f << encodeText(s);
        m_lines << record(tag::kType, f);
    }
}

void ExecutionCodeWriter::objectsHead()
{
    m_lines << record(tag::kObjects, { n(m_p.ObjList.count()) });
    // Main objects are written as numbers: one index for all, not a search per object.
    m_objectNumbers.clear();
    m_objectNumbers.reserve(m_p.ObjList.count());
    for (qsizetype i = 0; i < m_p.ObjList.count(); ++i)
        m_objectNumbers.insert(m_p.ObjList.at(i), int(i));
}

void ExecutionCodeWriter::object(int index)
{
    const TPSObj &o = *m_p.ObjList.at(index);
    m_lines << objectLine(index, o);
    if (o.ObjArt == QLatin1Char('U')) {
        QStringList f = { n(index) };
        for (const QString &s : statesOf(o.TypInfo))
            f << encodeText(s);
        m_lines << record(tag::kStates, f);
    }
    if (o.DeviceP)
        m_lines << deviceLine(index, *o.DeviceP);
}

void ExecutionCodeWriter::variable(
    int object, const QString &name, const QString &typeName, const QString &start)
{
    m_lines << record(
        tag::kVariable, { n(object), encodeText(name), encodeText(typeName), encodeText(start) });
}

void ExecutionCodeWriter::objectTail(int index, const QStringList &timeRows)
{
    const TPSObj &o = *m_p.ObjList.at(index);
    for (const QString &entry : o.SysVars.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QStringList f = { n(index) };
        for (const QString &part : entry.split(QLatin1Char('&')))
            f << encodeText(part);
        // The entry's trailing "&" leaves empty fields; the name always stays.
        while (f.size() > 2 && f.last().isEmpty())
            f.removeLast();
        m_lines << record(tag::kSystemVariable, f);
    }
    for (const QString &g : o.Groups)
        m_lines << record(tag::kGroup, { n(index), encodeText(g) });
    m_lines << timeRows;
}

void ExecutionCodeWriter::programs(int instructions, const QStringList &programLines)
{
    m_lines << record(tag::kPrograms, { n(instructions) });
    m_lines << programLines;
}

void ExecutionCodeWriter::macroTimes(const QStringList &lines)
{
    m_lines << record(tag::kMacroTimes, { n(lines.size()) });
    m_lines << lines;
}

void ExecutionCodeWriter::presence(const QStringList &lines)
{
    m_lines << record(tag::kPresence, { n(lines.size()) });
    m_lines << lines;
}

void ExecutionCodeWriter::heating(const QStringList &profiles, const QStringList &assignments)
{
    m_lines << profiles << assignments;
}

void ExecutionCodeWriter::sun(const QStringList &sunSection)
{
    QStringList f;
    for (const QString &line : sunSection) {
        QString l = line;
        // Positions are written with the locale's comma; the code file is locale-free.
        if (l.startsWith(QLatin1String("LE=")) || l.startsWith(QLatin1String("WI=")))
            l.replace(QLatin1Char(','), QLatin1Char('.'));
        f << encodeText(l);
    }
    m_lines << record(tag::kSun, f);
}

void ExecutionCodeWriter::mail(const QStringList &mailSection)
{
    for (const QString &line : mailSection) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            m_lines << record(
                tag::kMail, { encodeText(line.left(eq)), encodeText(line.mid(eq + 1)) });
    }
}

void ExecutionCodeWriter::settings(const QStringList &lines)
{
    m_lines << lines;
}

QString ExecutionCodeWriter::objectLine(int index, const TPSObj &o) const
{
    int flags = 0;
    const bool bits[] = { o.Used, o.NotActive, o.Unvisible, o.DoBeep, o.SendAssign, o.StatusCheck,
        o.History, o.VoiceControl };
    for (int b = 0; b < int(std::size(bits)); ++b)
        if (bits[b])
            flags |= 1 << b;
    const int startState = o.ObjArt == QLatin1Char('U') ? StateIndex(o.TypInfo, o.StartVal) : -1;
    const int main = o.MainP ? m_objectNumbers.value(o.MainP, -1) : -1;
    const QChar art = o.ObjArt.isNull() ? QLatin1Char(' ') : o.ObjArt;
    return record(tag::kObject,
        { n(index), encodeText(o.ObjNam), encodeText(QString(art)), encodeText(o.ObjTyp),
            n(o.ValCode), n(o.HdwTyp), n(o.HdwKind), n(o.DevCode), n(o.HdwConfirm), n(o.ExecEvent),
            n(o.ExecTime), formatNumber(o.minVal), formatNumber(o.maxVal), formatNumber(o.AllVal),
            n(o.BitInfos), n(flags), n(o.OrdNo), n(o.ObjUserID), n(main), n(startState),
            encodeText(o.StartVal) });
}

QString ExecutionCodeWriter::deviceLine(int index, const TDevice &d) const
{
    QStringList f = { n(index) };
    if (d.SysID == 2000) {
        if (const THdwInterface *itf = m_p.FHZInterfList.find(d.HdwInterf)) {
            f << QStringLiteral("II=%1").arg(itf->IType - 2000);
            // The bridge names a device by its central and its own address.
            if (!itf->HdwAddr.trimmed().isEmpty())
                f << QStringLiteral("HA=") + encodeText(itf->HdwAddr.trimmed());
        }
    }
    f << QStringLiteral("AD=") + encodeText(d.AdrS) << QStringLiteral("IPP=%1").arg(d.IPPort)
      << QStringLiteral("AT=%1").arg(d.AdrTyp) << QStringLiteral("HD=%1").arg(d.FormatData)
      << QStringLiteral("ND=%1").arg(d.ModulP ? d.ModulP->CntDev : 0)
      << QStringLiteral("VK=") + encodeText(d.ValueType) << QStringLiteral("SY=%1").arg(d.SysID)
      << QStringLiteral("BT=%1").arg(d.BusTyp) << QStringLiteral("DI=%1").arg(d.DevID)
      << QStringLiteral("DC=%1").arg(d.DevCode);
    if (!d.ZInfo.trimmed().isEmpty())
        f << QStringLiteral("EI=") + encodeText(d.ZInfo.toUpper());
    if (!d.ExtHdwInfo.isEmpty())
        f << QStringLiteral("EH=") + encodeText(d.ExtHdwInfo);
    if (!d.HdwInterf.isEmpty())
        f << QStringLiteral("HI=") + encodeText(d.HdwInterf);
    for (int b = 0; b < 4; ++b)
        if (d.Adr.Adr[b])
            f << QStringLiteral("A%1=%2").arg(b + 1).arg(d.Adr.Adr[b]);
    if (!d.IData.isEmpty()) {
        QStringList ids;
        for (qint32 v : d.IData)
            ids << QString::number(v);
        f << QStringLiteral("ID=") + ids.join(QLatin1Char(','));
    }
    return record(tag::kHardware, f);
}

} // namespace execcode

QString CodeEndLine(const QStringList &code)
{
    quint32 sum = 0;
    for (const QString &line : code)
        for (const char b : ansi::encode(line))
            sum += quint8(b);
    return execcode::tag::kEnd.toString() + QStringLiteral(";%1;%2").arg(code.size()).arg(sum);
}
