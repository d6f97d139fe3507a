#include "core/files/global_definitions.h"

#include "core/files/ansi_codec.h"
#include "core/files/line_coding.h"
#include "core/files/safe_file.h"
#include "core/model/fields.h"
#include "core/model/product.h"
#include "core/model/project.h"
#include "core/model/prompter.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <memory>
#include <optional>
#include <vector>

namespace {

// A single line longer than this (1 MiB) makes the whole read fail, so a damaged or foreign file
// cannot grow one line without bound.
constexpr qsizetype kMaxLineBytes = 1 << 20;

// Files we write carry this after the interface marker. Older readers ignore trailing text
// on marker lines; ours knows from it that field 3 is the description.
const QString kInterfaceMarker = QStringLiteral("@FHZ2000");
const QString kInterfaceLayoutTag = QStringLiteral(" Descr-IPAdr");

// Booleans are stored as "-1" and "0"; on reading, any nonzero number counts as true.
QString boolText(bool b)
{
    return b ? QStringLiteral("-1") : QStringLiteral("0");
}

QString panelText(const TPanelInfo &p)
{
    return QStringLiteral("%1;%2;%3;%4;%5;%6")
        .arg(p.Color)
        .arg(p.BevelInnerIdx)
        .arg(p.BevelOuterIdx)
        .arg(p.BevelWidth)
        .arg(p.BorderWidth)
        .arg(boolText(p.Border));
}

QString fontText(const TFontInfo &f)
{
    // The colour goes out as a signed 32-bit number, so a colour above 0x7FFFFFFF is written
    // negative; int32Of reads back both forms.
    return f.Name + QLatin1Char(';') + QString::number(f.Size) + QLatin1Char(';')
        + QString::number(qint32(f.Color)) + QLatin1Char(';') + QString::number(f.StyleByte);
}

QString colorText(quint32 c)
{
    return QString::number(qint32(c));
}

// A 32-bit value written signed or unsigned.
std::optional<qint64> int32Of(const QString &text)
{
    // Accepts the range of both qint32 and quint32, from -2147483648 to 4294967295, so that a
    // value written unsigned still reads; intOr then casts, turning "4294967295" into -1.
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok || v < -2147483648LL || v > 4294967295LL)
        return std::nullopt;
    return v;
}

// Missing fields and fields that are not a 32-bit number both give fallback, so short or
// hand-edited lines still load with defaults.
qint32 intOr(const QStringList &f, int i, qint32 fallback)
{
    if (i >= f.size())
        return fallback;
    const auto v = int32Of(f[i]);
    return v ? qint32(*v) : fallback;
}

bool boolOr(const QStringList &f, int i)
{
    return intOr(f, i, 0) != 0;
}

void readPanel(const QStringList &f, TPanelInfo &p)
{
    p.Color = intOr(f, 0, kClBtnFace);
    p.BevelInnerIdx = qint16(intOr(f, 1, 1));
    p.BevelOuterIdx = qint16(intOr(f, 2, 0));
    p.BevelWidth = qint16(intOr(f, 3, 0));
    p.BorderWidth = qint16(intOr(f, 4, 0));
    p.Border = boolOr(f, 5);
}

void readFont(const QStringList &f, TFontInfo &font)
{
    font.Name = f.value(0);
    font.Size = intOr(f, 1, 8);
    font.Color = quint32(intOr(f, 2, 0));
    font.StyleByte = quint8(intOr(f, 3, 0));
}

// Frame line: panel; width; height; then the extra fields this form stores.
enum Extra { kNoHeadline = 1, kBarColor = 2, kNoValue = 4, kStretch = 8 };

QString frameText(const TVisuDefault &d, int extras)
{
    QString s = panelText(d.Panel) + QStringLiteral(";%1;%2").arg(d.Width).arg(d.Height);
    if (extras & kNoHeadline)
        s += u';' + boolText(d.NoHeadline);
    if (extras & kBarColor)
        s += u';' + colorText(d.BarColor);
    if (extras & kNoValue)
        s += u';' + boolText(d.NoValue);
    if (extras & kStretch)
        s += u';' + boolText(d.Stretch);
    return s;
}

// Fields 0 to 5 are the panel and 6 and 7 the size; the extras follow from field 8 in the fixed
// bit order that frameText also uses. For Gauge (no headline, bar colour, no value) they are
// fields 8, 9 and 10; for Object the bar colour alone is field 8. A form without an extra leaves
// that member of d as it was.
void readFrame(const QStringList &f, TVisuDefault &d, int extras)
{
    readPanel(f, d.Panel);
    d.Width = intOr(f, 6, 250);
    d.Height = intOr(f, 7, 60);
    int i = 8;
    if (extras & kNoHeadline)
        d.NoHeadline = boolOr(f, i++);
    if (extras & kBarColor)
        d.BarColor = quint32(intOr(f, i++, kClBtnFace));
    if (extras & kNoValue)
        d.NoValue = boolOr(f, i++);
    if (extras & kStretch)
        d.Stretch = boolOr(f, i++);
}

// One visualisation form: the keys of its frame, headline font and value font lines, the
// TVisuDefaults member they fill, and which Extra fields its frame line carries.
struct FormKeys
{
    const char *frame;
    const char *head;
    const char *value;
    TVisuDefault TVisuDefaults::*form;
    int extras;
};

// In the order the lines are written.
const FormKeys kForms[] = {
    { "OUTPP", "OUTPHF", "OUTPVF", &TVisuDefaults::Output, kNoHeadline },
    { "OBJPP", "OBJPHF", "OBJPVF", &TVisuDefaults::Object, kBarColor },
    { "GAUGEP", "GAUPHF", "GAUPVF", &TVisuDefaults::Gauge, kNoHeadline | kBarColor | kNoValue },
    { "TRAP", "TRAPHF", "TRAPVF", &TVisuDefaults::Track,
        kNoHeadline | kBarColor | kNoValue | kStretch },
    { "DIMP", "DIMPHF", "DIMPVF", &TVisuDefaults::Dimmer,
        kNoHeadline | kBarColor | kNoValue | kStretch },
    { "ROOMCP", "ROOMCHF", "ROOMCVF", &TVisuDefaults::RoomCtrl,
        kNoHeadline | kBarColor | kNoValue | kStretch },
};

QStringList defaultLines(const TVisuDefaults &v)
{
    QStringList out;
    for (const FormKeys &k : kForms) {
        const TVisuDefault &d = v.*k.form;
        out << QLatin1String(k.frame) + u'=' + frameText(d, k.extras);
        out << QLatin1String(k.head) + u'=' + fontText(d.FontHead);
        out << QLatin1String(k.value) + u'=' + fontText(d.FontVal);
    }
    // The button has no frame line of its own, only its size and a single font.
    out << QStringLiteral("BUTTP=%1;%2").arg(v.Button.Width).arg(v.Button.Height);
    out << QStringLiteral("BUTTF=") + fontText(v.Button.FontVal);
    return out;
}

// Applies one "@Defaults" line; false when the key is not one of ours.
bool readDefaultLine(const QString &key, const QStringList &f, TVisuDefaults &v)
{
    // The keys are distinct across kForms, so the first match is the only one; an unknown key
    // returns false and the caller simply skips the line.
    for (const FormKeys &k : kForms) {
        TVisuDefault &d = v.*k.form;
        if (key == QLatin1String(k.frame)) {
            readFrame(f, d, k.extras);
            return true;
        }
        if (key == QLatin1String(k.head)) {
            readFont(f, d.FontHead);
            return true;
        }
        if (key == QLatin1String(k.value)) {
            readFont(f, d.FontVal);
            return true;
        }
    }
    if (key == QLatin1String("BUTTP")) {
        v.Button.Width = intOr(f, 0, 250);
        v.Button.Height = intOr(f, 1, 60);
        return true;
    }
    if (key == QLatin1String("BUTTF")) {
        readFont(f, v.Button.FontVal);
        // The file stores only one button font, so the headline font is always set equal to the
        // value font.
        v.Button.FontHead = v.Button.FontVal;
        return true;
    }
    return false;
}

// Joined, not filled in with arg(): a "%5" in a name would take a later field's place.
QString interfaceLine(const THdwInterface &i)
{
    // Field order here must match readInterface: name, type, description, address, port, system
    // id, hardware address, serial number.
    return QStringLiteral("FHZ=")
        + QStringList { i.Name, QString::number(i.IType), i.Descr, i.IPAdr,
              QString::number(i.IPPort), QString::number(i.SysID), i.HdwAddr, i.SerNo }
              .join(QLatin1Char(';'));
}

bool looksLikeAddress(const QString &s)
{
    // Only a dotted IPv4 address counts: host names cannot be told from one-word descriptions.
    static const QRegularExpression ip(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    return ip.match(s.trimmed()).hasMatch();
}

// Missing fields read as empty text or their default; a port outside 0 to 65535, or not a number,
// becomes 2110.
std::unique_ptr<THdwInterface> readInterface(const QString &value, bool descrFirst)
{
    const QStringList f = value.split(u';');
    auto i = std::make_unique<THdwInterface>();
    i->Name = f.value(0);
    i->IType = intOr(f, 1, 0);
    QString third = f.value(2);
    QString fourth = f.value(3);
    // Files without our tag were written with the description first as well, but may have
    // passed a load-save cycle that exchanged the two: an address in field 3 and none in
    // field 4 tells that case.
    if (!descrFirst && looksLikeAddress(third) && !looksLikeAddress(fourth))
        std::swap(third, fourth);
    i->Descr = third;
    i->IPAdr = fourth;
    const qint32 port = intOr(f, 4, 2110);
    i->IPPort = (port >= 0 && port <= 65535) ? quint16(port) : quint16(2110);
    i->SysID = intOr(f, 5, 6000);
    i->HdwAddr = f.value(6);
    i->SerNo = f.value(7);
    return i;
}

} // namespace

namespace globaldefs {
quint8 usableKey(int candidate)
{
    // Both XOR results must be 32 or more and the candidate must be 1 to 255. Example: 79 gives 0
    // for 'O' and is replaced; 33 gives 110 and 99 and is kept.
    const int o = 'O' ^ candidate;
    const int b = 'B' ^ candidate;
    if (o < 32 || b < 32 || candidate < 1 || candidate > 255)
        return kReplacementKey;
    return quint8(candidate);
}
} // namespace globaldefs

QString GlobalDefinitionsFile(const Project &project)
{
    return QDir(project.EinstData.projectDir()).filePath(kProductBaseName + QStringLiteral(".GLD"));
}

bool WriteGlobalDefinitions(const Project &project)
{
    // The project directory is ours: before the first project save it may not exist yet.
    QDir().mkpath(project.EinstData.projectDir());
    return WriteGlobalDefinitions(project, GlobalDefinitionsFile(project));
}

bool WriteGlobalDefinitions(const Project &project, const QString &path)
{
    const quint8 key = globaldefs::usableKey(
        int(QRandomGenerator::global()->bounded(globaldefs::kKeyLow, globaldefs::kKeyHigh + 1)));
    QStringList lines { QStringLiteral("@TypDefs") };
    // Only records with Art 2 are written; the reader gives every record it adds Art 2, so these
    // survive a write-read cycle.
    for (const auto &e : project.TypDefList)
        if (e.rec->Art == 2)
            lines << QStringLiteral("TypDef=") + e.rec->s;
    for (const auto &e : project.TypDefBList)
        if (e.rec->Art == 2)
            lines << QStringLiteral("TypDefB=") + e.rec->s;
    lines << QStringLiteral("@Defaults");
    lines << defaultLines(project.VisuDefaults);
    // With no interfaces the whole section, marker included, is left out.
    if (!project.FHZInterfList.isEmpty()) {
        lines << kInterfaceMarker + kInterfaceLayoutTag;
        for (const auto &e : project.FHZInterfList)
            lines << interfaceLine(*e.rec);
    }

    QByteArray bytes = linecoding::makeHeader(key) + "\r\n";
    // The checksum runs over every line in turn, so the reader must decode the lines in this same
    // order from a sum of 0.
    quint32 sum = 0;
    for (const QString &line : std::as_const(lines)) {
        QByteArray b = ansi::encode(line);
        linecoding::encodeLine(b, key, sum);
        bytes += b;
        bytes += "\r\n";
    }

    SafeFileWriter writer(path);
    if (!(writer.open() && writer.write(bytes) && writer.commit())) {
        project.prompter().error(QStringLiteral(
            "Fehler beim Schreiben der Datei %1. Bitte prüfen Sie die "
            "Verzeichnisangaben unter \"Konfigurieren->Einstellungen->Verzeichnisse\"")
                                     .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}

// Reads the file at its standard place in the project directory.
bool ReadGlobalDefinitions(Project &project)
{
    return ReadGlobalDefinitions(project, GlobalDefinitionsFile(project));
}

bool ReadGlobalDefinitions(Project &project, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;

    // Everything is collected first, so that a read error leaves the project untouched.
    TVisuDefaults defaults = project.VisuDefaults;
    std::vector<QString> typeDefs, typeDefsB;
    std::vector<std::unique_ptr<THdwInterface>> interfaces;

    enum class Section { None, TypDefs, Defaults, Interfaces } section = Section::None;
    bool descrFirst = false;
    bool coded = false;
    quint8 key = 0;
    quint32 sum = 0;
    qsizetype lineNo = 0;
    while (!file.atEnd()) {
        // readLine(max) would reserve max bytes for every line; lines are short.
        QByteArray raw = file.readLine();
        if (raw.size() > kMaxLineBytes)
            return false;
        while (raw.endsWith('\n') || raw.endsWith('\r'))
            raw.chop(1);
        ++lineNo;
        // Only a first line beginning with '@' is taken as the coding header; without one the file
        // is read as plain text and no line is decoded.
        if (lineNo == 1 && raw.startsWith('@')) {
            coded = true;
            key = linecoding::keyOfHeader(raw);
            continue;
        }
        if (coded)
            linecoding::decodeLine(raw, key, sum);
        const QString line = ansi::decode(raw);
        if (line.startsWith(u'@')) {
            const QStringView name = QStringView(line).mid(1);
            // Reset at every marker, so the layout tag holds only for the interface section that
            // carries it.
            descrFirst = false;
            if (name.startsWith(u"TypDefs")) {
                section = Section::TypDefs;
            } else if (name.startsWith(u"Defaults")) {
                section = Section::Defaults;
            } else if (name.startsWith(u"FHZ2000")) {
                section = Section::Interfaces;
                descrFirst = line.endsWith(kInterfaceLayoutTag);
            } else {
                // Lines of an unknown section are still read but dropped by the switch below,
                // until the next known marker.
                section = Section::None; // "HIFList" and anything unknown
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines without '=' are skipped in every section.
        if (eq < 0)
            continue;
        const QString lineKey = line.left(eq);
        const QString value = line.mid(eq + 1);
        switch (section) {
        case Section::TypDefs:
            if (lineKey == QLatin1String("TypDef"))
                typeDefs.push_back(value);
            else if (lineKey == QLatin1String("TypDefB"))
                typeDefsB.push_back(value);
            break;
        case Section::Defaults:
            readDefaultLine(lineKey, value.split(u';'), defaults);
            break;
        case Section::Interfaces:
            if (lineKey == QLatin1String("FHZ"))
                interfaces.push_back(readInterface(value, descrFirst));
            break;
        case Section::None:
            break;
        }
    }
    // A read error after the loop also returns false before anything is stored, so the project
    // keeps its old values.
    if (file.error() != QFileDevice::NoError)
        return false;

    // The output width is always set to 220, whatever the file says; button sizes below 10 fall
    // back to 120 by 40.
    defaults.Output.Width = 220;
    if (defaults.Button.Width < 10)
        defaults.Button.Width = 120;
    if (defaults.Button.Height < 10)
        defaults.Button.Height = 40;
    project.VisuDefaults = defaults;

    auto addTypes = [](KeyedList<TStrObj> &list, const std::vector<QString> &defs) {
        for (const QString &s : defs) {
            // Records without a name in field 1 cannot be keyed and are dropped.
            const QString name = fields::field(s, 1);
            if (name.isEmpty())
                continue;
            auto rec = std::make_unique<TStrObj>(TStrObj { s, 2 });
            list.appendUnique(name, rec); // built-in kinds and earlier entries win
        }
    };
    addTypes(project.TypDefList, typeDefs);
    addTypes(project.TypDefBList, typeDefsB);
    // Interfaces are appended under their names after any already in the list.
    for (auto &i : interfaces) {
        const QString name = i->Name;
        project.FHZInterfList.append(name, std::move(i));
    }
    return true;
}
