#include "core/files/definition_files.h"

#include "core/files/ansi_codec.h"
#include "core/files/line_coding.h"
#include "core/model/module_catalogue.h"
#include "core/model/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// One definition file opened and checked; rows come decoded, comments skipped.
class DefinitionReader
{
public:
    explicit DefinitionReader(const QString &path)
        : m_file(path)
    {
    }

    bool open()
    {
        return QFileInfo(m_file.fileName()).isFile() && m_file.open(QIODevice::ReadOnly);
    }

    // Line 1 as it stands; false when it is not our header.
    bool readHeader(QString &header)
    {
        QByteArray line = m_file.readLine();
        chopEnd(line);
        header = ansi::decode(line);
        if (!line.startsWith("@VLM317"))
            return false;
        m_key = linecoding::keyOfHeader(line);
        return true;
    }

    // The next row with comments left in; false at the end.
    bool nextLine(QString &row)
    {
        if (m_file.atEnd())
            return false;
        QByteArray line = m_file.readLine();
        chopEnd(line);
        quint32 sum = 0;
        linecoding::decodeLine(line, m_key, sum);
        row = ansi::decode(line);
        return true;
    }

    // The next row that is not a comment; false at the end.
    bool nextRow(QString &row)
    {
        while (nextLine(row))
            if (!row.startsWith(QLatin1String("//")))
                return true;
        return false;
    }

private:
    static void chopEnd(QByteArray &line)
    {
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
    }

    QFile m_file;
    quint8 m_key = 0;
};

template <typename T> bool intField(const QString &text, T &out)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < qlonglong(std::numeric_limits<T>::min())
        || v > qlonglong(std::numeric_limits<T>::max()))
        return false;
    out = T(v);
    return true;
}

// Fills rec from one module row. False (after telling the user) when the row is not added.
bool parseModuleRow(const QString &line, int row, TModuleRec &rec, Prompter &prompter)
{
    QString rest = line;
    for (int i = 0; i <= 9; ++i) {
        const qsizetype end = rest.indexOf(u';');
        if (end < 0) {
            if (i == 9)
                return true; // no bracketed list: no special channels
            prompter.error(QStringLiteral("Error in line %1:%2").arg(row).arg(rest));
            return false;
        }
        const QString field = rest.left(end);
        const QString remaining = rest.mid(end + 1);
        bool ok = true;
        switch (i) {
        case 0:
            ok = intField(field, rec.SysID);
            break;
        case 1:
            ok = intField(field, rec.ModID);
            break;
        case 2:
            rec.ModulTyp = field;
            break;
        case 3:
            ok = intField(field, rec.CntDev);
            break;
        case 4:
            rec.ModulName = field;
            break;
        case 5:
            rec.ModulBez = field;
            break;
        case 6:
            rec.SelGroup = field;
            break;
        case 7:
            ok = intField(field, rec.EditPgm);
            break;
        case 8:
            rec.ResName = field;
            break;
        case 9: {
            if (field.trimmed().isEmpty())
                return true;
            const QStringList list = field.mid(1, field.size() - 2).replace(u',', u';').split(u';');
            if (!intField(list.first(), rec.SpezDevCnt)) {
                prompter.error(QStringLiteral("Error in line %1:%2").arg(row).arg(rest));
                return false;
            }
            rec.ExtDevInfo = list.mid(1).join(u';');
            return true;
        }
        }
        if (!ok)
            prompter.error(QStringLiteral("Error in %1 Row %2").arg(remaining).arg(row));
        rest = remaining;
    }
    return true;
}

} // namespace

bool ReadDefinitionRows(const QString &path, QStringList &rows, QString &header, QString &error)
{
    DefinitionReader reader(path);
    if (!reader.open()) {
        error = QStringLiteral("Datei %1 nicht gefunden").arg(path);
        return false;
    }
    if (!reader.readHeader(header)) {
        error = QStringLiteral("Invalid VLM-File, Row 1:") + header;
        return false;
    }
    rows.clear();
    QString row;
    while (reader.nextLine(row))
        rows.append(row);
    return true;
}

void ReadModuleFile(ModuleCatalogue &catalogue, const QString &programDir, const QString &fileName,
    Prompter &prompter)
{
    DefinitionReader reader(QDir(programDir).filePath(fileName));
    if (!reader.open()) {
        prompter.error(QStringLiteral("Datei %1 nicht gefunden").arg(fileName));
        return;
    }
    QString header;
    if (!reader.readHeader(header)) {
        prompter.error(QStringLiteral("Invalid VLM-Module-File, Row 1:") + header);
        return;
    }
    if (catalogue.count() > 0)
        catalogue.reserveForFile();
    int row = 0;
    QString line;
    for (; reader.nextRow(line); ++row) {
        if (line.trimmed().isEmpty())
            continue;
        TModuleRec rec;
        if (parseModuleRow(line, row, rec, prompter))
            catalogue.append(std::move(rec));
    }
    catalogue.trim();
}

void ReadCatalogueFiles(ModuleCatalogue &catalogue, const QString &programDir,
    const QString &families, Prompter &prompter)
{
    const bool hm = families.contains(QLatin1String("HM;"));
    if (hm)
        ReadModuleFile(catalogue, programDir, QStringLiteral("MOD6000.VLM"), prompter);
    if (families.contains(QLatin1String("FHZ;")))
        ReadModuleFile(catalogue, programDir, QStringLiteral("MOD2000.VLM"), prompter);
    if (families.contains(QLatin1String("ELDAT;")))
        ReadModuleFile(catalogue, programDir, QStringLiteral("MOD11000.VLM"), prompter);
    // The extension file is optional: its absence is no error.
    if (hm && QFileInfo(QDir(programDir).filePath(QStringLiteral("MODEXT.VLM"))).isFile())
        ReadModuleFile(catalogue, programDir, QStringLiteral("MODEXT.VLM"), prompter);
}

QString FindDeviceRow(
    const QString &programDir, const QString &fileName, const QString &devId, Prompter &prompter)
{
    const QString path = QDir(programDir).filePath(fileName);
    DefinitionReader reader(path);
    if (!reader.open()) {
        prompter.error(
            QStringLiteral("Datei %1 nicht gefunden").arg(QDir::toNativeSeparators(path)));
        return {};
    }
    QString header;
    if (!reader.readHeader(header)) {
        prompter.error(QStringLiteral("Invalid VLM-Device-File, Row 1:") + header);
        return {};
    }
    QString row;
    while (reader.nextRow(row))
        if (QStringView(row).left(row.indexOf(u';')) == devId) // left(-1) is the whole row
            return row;
    return {};
}

QString ChannelRecord(const QString &row, int channel)
{
    const QStringList fields = row.split(u';');
    const QString selector = fields.value(1);
    if (selector == QLatin1String("ALL"))
        return row;
    const qsizetype v = selector.indexOf(u'V');
    const QString key = v >= 0 ? QStringLiteral("<%1>").arg(selector.mid(v + 1, 1))
                               : QStringLiteral("<%1>").arg(channel);
    for (qsizetype i = 2; i < fields.size(); ++i) {
        if (!fields[i].startsWith(key))
            continue;
        QString variant = fields[i].mid(key.size());
        // A channel of selectable kinds: "X{kinds}{<k>&fields}..."; a new channel starts
        // with the first kind.
        if (variant.startsWith(QLatin1String("X{"))) {
            const QString kinds = variant.mid(2, variant.indexOf(u'}') - 2);
            if (kinds.isEmpty())
                return {};
            const QString entry = QStringLiteral("{<%1>&").arg(kinds.front());
            const qsizetype start = variant.indexOf(entry);
            const qsizetype end = start < 0 ? -1 : variant.indexOf(u'}', start);
            if (end < 0)
                return {};
            variant = variant.mid(start + entry.size(), end - start - entry.size());
        }
        return fields[0] + QStringLiteral(";x;") + variant.replace(u',', u';');
    }
    return {};
}

QByteArray EncodeDefinitionFile(const QStringList &rows)
{
    QByteArray out = linecoding::makeHeader() + "\r\n";
    quint32 sum = 0;
    for (const QString &row : rows) {
        QByteArray bytes = ansi::encode(row);
        linecoding::encodeLine(bytes, linecoding::kKey, sum);
        out += bytes + "\r\n";
    }
    return out;
}
