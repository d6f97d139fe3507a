#include "core/model/kind_tables.h"

#include "core/model/fields.h"
#include "core/model/kind_table_data.h"
#include "core/model/project.h"
#include "core/model/prompter.h"

#include <limits>

namespace {

// Non-empty rows of a table text; rows end in CR LF or LF.
QStringList tableRows(const QString &text)
{
    QStringList rows;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            rows.append(line.toString());
    }
    return rows;
}

struct TableReader
{
    const KindTableSource &source;
    Prompter *prompter;

    void report(const QString &text) const
    {
        if (prompter)
            prompter->error(text);
    }

    // Rows of the named table; reports a table that is not carried.
    QStringList rows(const QString &name) const
    {
        const QString text = source(name);
        if (text.isNull()) {
            report(QStringLiteral("Resource ") + name + QStringLiteral(" not found"));
            return {};
        }
        return tableRows(text);
    }

    void reportRow(const QString &table, const QString &row) const
    {
        report(QStringLiteral("Invalid row in resource ") + table + QStringLiteral(": ") + row);
    }
};

bool toInt16(const QString &text, qint16 &out)
{
    bool ok = false;
    const short v = text.toShort(&ok);
    if (ok)
        out = v;
    return ok;
}

bool toInt32(const QString &text, qint32 &out)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (ok)
        out = v;
    return ok;
}

// The table names per family tag, in the order they are appended.
struct FamilyTables
{
    QLatin1String tag;
    QLatin1String zustInfo;
    QLatin1String typStr;
};

constexpr FamilyTables kFamilies[] = {
    { QLatin1String("FHZ;"), QLatin1String("STATEINFOLIST_ADDFHZ"),
        QLatin1String("TYPSTRREC_ADDFHZ") },
    { QLatin1String("HM;"), QLatin1String("StateInfoList_ADDHM"),
        QLatin1String("TypStrRec_ADDHM") },
};

QList<TPictureInfo> parsePictureList()
{
    QList<TPictureInfo> list;
    for (const QString &row : tableRows(kindTableResource(QStringLiteral("ICONSRESLIST")))) {
        const qsizetype semi = row.indexOf(QLatin1Char(';'));
        if (semi < 0)
            list.append({ row, QString() });
        else
            list.append({ row.left(semi), row.mid(semi + 1) });
    }
    return list;
}

} // namespace

void KindTables::build(const QString &families, Prompter *prompter)
{
    build(families, prompter, kindTableResource);
}

void KindTables::build(const QString &families, Prompter *prompter, const KindTableSource &source)
{
    const TableReader reader { source, prompter };
    m_zustInfo.clear();
    m_typStr.clear();

    QStringList zustNames { QStringLiteral("STATEINFOLIST") };
    QStringList typNames { QStringLiteral("TYPSTRREC") };
    for (const FamilyTables &f : kFamilies) {
        if (families.contains(f.tag)) {
            zustNames.append(QString(f.zustInfo));
            typNames.append(QString(f.typStr));
        }
    }

    for (const QString &table : zustNames) {
        for (const QString &row : reader.rows(table)) {
            const QStringList f = row.split(QLatin1Char('|'));
            TZustInfoRec rec;
            if (f.size() != 7 || !toInt16(f[2], rec.ZArt) || !toInt16(f[3], rec.TypID)
                || !toInt32(f[4], rec.Typmaske)) {
                reader.reportRow(table, row);
                continue;
            }
            rec.Typ = f[0];
            rec.AccessKey = f[1];
            rec.ResName = f[5];
            rec.BMPBez = f[6];
            m_zustInfo.append(rec);
        }
    }

    for (const QString &table : typNames) {
        for (const QString &row : reader.rows(table)) {
            const qsizetype bar = row.indexOf(QLatin1Char('|'));
            if (bar < 0) {
                reader.reportRow(table, row);
                continue;
            }
            m_typStr.append({ row.mid(bar + 1), row.left(bar) });
        }
    }
}

QString KindTables::typeStringOfCode(const QString &typeCode) const
{
    for (const TTypStrRec &rec : m_typStr)
        if (rec.TypeCode == typeCode)
            return rec.s;
    return {};
}

QString KindTables::kindTypInfoB(const QString &kind) const
{
    for (const TZustInfoRec &rec : m_zustInfo)
        if (rec.Typ == kind)
            return typInfoBOfRow(rec);
    return {};
}

QString KindTables::pictureSetTypInfoB(const QString &accessKey) const
{
    for (const TZustInfoRec &rec : m_zustInfo)
        if (rec.AccessKey == accessKey)
            return typInfoBOfRow(rec);
    return {};
}

QString KindTables::typInfoBOfRow(const TZustInfoRec &row)
{
    const QStringList pictures = picturesOfPattern(row.ResName);
    QString out = row.Typ + QLatin1Char(';');
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(';');
        out += QString::number(i + 1) + QLatin1String("B:R") + pictures[i];
    }
    return out + QLatin1String(";OZ:") + QString::number(row.ZArt);
}

QStringList KindTables::picturesOfPattern(const QString &pattern)
{
    if (pattern.endsWith(QLatin1Char('#'))) {
        const QString base = pattern.chopped(1);
        return { base + QLatin1Char('a'), base + QLatin1Char('e') };
    }
    if (!pattern.endsWith(QLatin1Char('+')))
        return {};
    const qsizetype hash = pattern.lastIndexOf(QLatin1Char('#'));
    if (hash < 0)
        return {};
    const QString digits = pattern.mid(hash + 1, pattern.size() - hash - 2);
    if (digits.isEmpty())
        return {};
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok || n < 1)
        return {};
    const QString base = pattern.left(hash);
    QStringList out;
    out.reserve(n);
    for (int i = 1; i <= n; ++i)
        out.append(base + QString::number(i));
    return out;
}

QString KindTables::typInfoOfTypeString(const QString &typeString)
{
    if (typeString.isEmpty())
        return {};
    // A closing ';' after the last state opens no further field.
    const int fieldCount = 1 + int(typeString.chopped(1).count(QLatin1Char(';')));
    QString out = typeString.section(QLatin1Char(';'), 0, 0) + QLatin1Char(';');
    for (int c = 1; c <= fieldCount - 2; ++c) {
        // States are found by their number, not by their position in the string.
        const QString entry = fields::keyed(typeString, QString::number(c) + QLatin1Char(':'));
        const qsizetype gt = entry.indexOf(QLatin1Char('>'));
        const QString name = gt < 0 ? entry : entry.left(gt);
        const QString value = gt < 0 ? QString() : entry.mid(gt + 1);
        const QString n = QString::number(c);
        out += n + QLatin1String("Z:") + name + QLatin1Char(';') + n + QLatin1String("V:") + value
            + QLatin1Char(';');
    }
    out.chop(1);
    return out;
}

const QList<TPictureInfo> &KindTables::pictureList()
{
    static const QList<TPictureInfo> list = parsePictureList();
    return list;
}

void BuildKindLists(Project &project)
{
    const QList<TTypStrRec> &table = project.Kinds.typStrTable();
    project.KindList.clear();
    for (const TTypStrRec &row : table) {
        auto rec = std::make_unique<TStrObj>();
        rec->s = row.s;
        rec->Art = 1;
        project.KindList.append(row.s.section(QLatin1Char(';'), 0, 0), std::move(rec));
    }
    project.TypDefList.clear();
    project.TypDefBList.clear();
    for (const TTypStrRec &row : table) {
        const QString kind = row.s.section(QLatin1Char(';'), 0, 0);
        if (kind.isEmpty())
            continue;
        auto def = std::make_unique<TStrObj>();
        def->s = KindTypInfo(project, kind);
        def->Art = 1;
        project.TypDefList.append(kind, std::move(def));
        auto defB = std::make_unique<TStrObj>();
        defB->s = KindTypInfoB(project, kind);
        defB->Art = 1;
        project.TypDefBList.append(kind, std::move(defB));
    }
}

QString KindTypInfo(const Project &project, const QString &kind)
{
    if (const TStrObj *rec = project.KindList.find(kind))
        return KindTables::typInfoOfTypeString(rec->s);
    if (const TStrObj *rec = project.TypDefList.find(kind))
        return rec->s;
    return {};
}

QString KindTypInfoB(const Project &project, const QString &kind)
{
    return project.Kinds.kindTypInfoB(kind);
}

QString PictureSetTypInfoB(const Project &project, const QString &accessKey)
{
    return project.Kinds.pictureSetTypInfoB(accessKey);
}

QString TypInfoOf(const Project &project, const QString &kind)
{
    const TStrObj *rec = project.TypDefList.find(kind);
    return rec ? rec->s : QString();
}

QString TypInfoBOf(const Project &project, const QString &kind)
{
    const TStrObj *rec = project.TypDefBList.find(kind);
    return rec ? rec->s : QString();
}

QString TypeStringOfCode(const Project &project, const QString &typeCode)
{
    return project.Kinds.typeStringOfCode(typeCode);
}

void ApplyKindDefaults(TPSObj &obj)
{
    struct Row
    {
        const char16_t *kind;
        char16_t art; // 0: art unchanged
        quint16 hdwKind;
        quint16 valCode;
    };
    static const Row rows[] = {
        { u"EAGeraet", u'U', 2, 2 },
        { u"Schalter", u'U', 2, 2 },
        { u"Licht", u'U', 2, 2 },
        { u"Taster", u'U', 2, 2 },
        { u"SSensor", u'U', 2, 2 },
        { u"Dimmer", u'N', 1200, 40100 },
        { u"ASensor", u'U', 2, 30 },
        { u"Rolllade", u'U', 1300, 6 },
        { u"Rolllade2", u'U', 1300, 6 },
        { u"Markise", u'U', 1300, 6 },
        { u"TempSensor", u'N', 51, 151 },
        { u"Lichtsensor", u'N', 52, 152 },
        { u"Feuchtesensor", u'N', 53, 153 },
        { u"Windsensor", u'N', 54, 154 },
        { u"Regenmenge", u'N', 55, 155 },
        { u"Luftdruck", u'N', 59, 159 },
        { u"Ventil", u'N', 80, 180 },
        { u"Zeichen", 0, 0, 9000 },
        { u"Raumthermostat", 0, 10000, 10000 },
        { u"ASchalter", u'U', 11, 11 },
        { u"Knopf", u'B', 0, 0 },
    };

    if (obj.ObjTyp == QLatin1String("Zahl")) {
        obj.ObjArt = QLatin1Char('N');
        obj.HdwKind = 0;
        if (obj.DevCode == 0)
            obj.ValCode = 0;
        return;
    }
    for (const Row &r : rows) {
        if (obj.ObjTyp != QStringView(r.kind))
            continue;
        if (r.art)
            obj.ObjArt = QChar(r.art);
        obj.HdwKind = r.hdwKind;
        obj.ValCode = r.valCode;
        if (obj.ObjTyp == QLatin1String("Dimmer")) {
            obj.minVal = 0;
            obj.maxVal = 100;
        }
        return;
    }
    // Kinds without a fixed default take the state kind of their picture set.
    const QString zart = fields::keyed(obj.TypInfoB, QStringLiteral("OZ:"));
    bool ok = false;
    const int hdwKind = zart.toInt(&ok);
    if (ok && hdwKind >= 0 && hdwKind <= std::numeric_limits<quint16>::max())
        obj.HdwKind = quint16(hdwKind);
}
