#pragma once
// The built-in tables of object kinds, state pictures and pictures, and the look-ups on
// them. The tables are built once at start-up for the installation's hardware families
// and never change afterwards; KindList, TypDefList and TypDefBList live in `Project`.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Prompter;
class Project;
struct TPSObj;

/// The hardware families the tables are built for unless a setting says otherwise.
inline const QString kDefaultHardwareFamilies = QStringLiteral("FHZ;HM;");

struct TTypStrRec
{
    QString s; // type string: "kind;class;1:name>value;..."
    QString TypeCode; // text before the `|` of the row
};

struct TZustInfoRec
{
    QString Typ;
    QString AccessKey;
    qint16 ZArt = 0;
    qint16 TypID = 0;
    qint32 Typmaske = 0;
    QString ResName;
    QString BMPBez;
};

struct TPictureInfo
{
    QString Name; // picture name, "UP_..." (PNG) or "UB_..." (bitmap)
    QString Description; // shown in the picture selection
};

/// Looks up a text table by resource name; a null string when it is not carried.
using KindTableSource = std::function<QString(const QString &name)>;

class KindTables
{
public:
    /// BuildTypeTables: fills ZustInfoTable, then TypStrTable, from the base tables and
    /// the family tables named in families ("FHZ;", "HM;", "ELDAT;" tags). A family table
    /// the program does not carry is reported through prompter (may be null).
    void build(const QString &families, Prompter *prompter);
    /// The same from the tables that source hands out. A table source lacks, and a
    /// malformed row (which is then skipped), is reported through prompter.
    void build(const QString &families, Prompter *prompter, const KindTableSource &source);

    const QList<TTypStrRec> &typStrTable() const { return m_typStr; }
    const QList<TZustInfoRec> &zustInfoTable() const { return m_zustInfo; }

    /// The type string of the first row with that TypeCode, or empty.
    QString typeStringOfCode(const QString &typeCode) const;
    /// TypInfoB of the first row whose Typ equals kind, or empty.
    QString kindTypInfoB(const QString &kind) const;
    /// TypInfoB of the first row whose AccessKey equals accessKey, or empty.
    QString pictureSetTypInfoB(const QString &accessKey) const;

    /// TypInfoB string of one state-picture row (pattern rules applied).
    static QString typInfoBOfRow(const TZustInfoRec &row);
    /// The picture names a ResName pattern stands for (empty for no pattern).
    static QStringList picturesOfPattern(const QString &pattern);
    /// TypInfo string built from a type string.
    static QString typInfoOfTypeString(const QString &typeString);

    /// The picture library, 171 rows in table order.
    static const QList<TPictureInfo> &pictureList();

private:
    QList<TTypStrRec> m_typStr;
    QList<TZustInfoRec> m_zustInfo;
};

/// BuildKindLists: refills KindList, TypDefList and TypDefBList of project from its tables.
void BuildKindLists(Project &project);
/// TypInfo of a kind: built from KindList, else the stored TypDefList entry, else empty.
QString KindTypInfo(const Project &project, const QString &kind);
/// TypInfoB of a kind (first state-picture row of that kind).
QString KindTypInfoB(const Project &project, const QString &kind);
QString PictureSetTypInfoB(const Project &project, const QString &accessKey);
/// The stored TypDefList / TypDefBList string of a kind, or empty.
QString TypInfoOf(const Project &project, const QString &kind);
QString TypInfoBOf(const Project &project, const QString &kind);
QString TypeStringOfCode(const Project &project, const QString &typeCode);
/// Sets ObjArt, HdwKind and ValCode (and the range of "Dimmer") from obj.ObjTyp.
void ApplyKindDefaults(TPSObj &obj);
