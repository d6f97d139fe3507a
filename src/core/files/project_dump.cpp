/*
 * Turns a project into the readable dump: one block per record with a header and a list of fields.
 * The blocks are either rendered as indented text or handed to the diff. Each record type has a
 * Table with one row per member, which gives the member a key and picks the Emitter overload that
 * formats its type. dumpRecord walks the rows, and the Emitter appends fields to the block,
 * placing nested records under group names. Compile-time checks compare each table with its
 * record's member count. forEachBlock fixes the order of the blocks, and render turns the field
 * paths back into headings and indentation.
 */
#include "core/files/project_dump.h"

#include "core/model/project.h"

#include <array>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace {

// --- member count ---------------------------------------------------------------------
// Every record below has a table with one row per member. The number of members is counted
// by the compiler (the largest brace list that still initialises the record), so a member
// added to a record later stops the build until its table says how the dump shows it.

struct AnyValue
{
    // Converts to any type, so in a brace list it fits any member except an array. Brace elision
    // then fills an array place by place, and the tables' elided counts make up for that.
    template <typename T> operator T() const; // never called: only asked about
};

template <typename T, std::size_t... I> constexpr bool bracesFit(std::index_sequence<I...>)
{
    // True when T accepts a brace list of sizeof...(I) AnyValue; void(I) only repeats the element
    // once per index.
    return requires
    {
        T { (void(I), AnyValue {})... };
    };
}

template <typename T, std::size_t N = 0> constexpr std::size_t memberCount()
{
    // Counts upward from 0 and stops at the first size that no longer fits: a record of three
    // scalars accepts 1, 2 and 3 but not 4, giving 3.
    if constexpr (bracesFit<T>(std::make_index_sequence<N + 1> {}))
        return memberCount<T, N + 1>();
    else
        return N;
}

// --- formatting -----------------------------------------------------------------------

// The keys are literals of the tables: the text points at them instead of copying them, as
// a big project has millions of fields.
QString u16(const char16_t *s)
{
    // The QString borrows the characters without copying, so s must outlive it; the callers pass
    // string literals.
    return QString::fromRawData(
        reinterpret_cast<const QChar *>(s), qsizetype(std::char_traits<char16_t>::length(s)));
}

QString yesNo(bool b)
{
    return b ? QStringLiteral("ja") : QStringLiteral("nein");
}

// Shortest text that reads back as the same double, with the German decimal comma; never
// the locale's, so the dump is the same on every machine.
QString realText(double v)
{
    char buf[64];
    // Example: 2.5 gives 2.5, which is shown as 2,5.
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    QString s = QString::fromLatin1(buf, res.ptr - buf);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

const QString kNone = QStringLiteral("(nicht gesetzt)");
const QString kEmptyList = QStringLiteral("(leer)");

class Emitter;
template <typename R> void dumpRecord(Emitter &e, const R &rec);

// Collects the fields of one block; a group is a nested record under a name.
class Emitter
{
public:
    // out must outlive the Emitter. Groups write to the same list, so nested fields land in order
    // among the others.
    Emitter(QList<DumpField> &out, QStringList prefix = {})
        : m_out(out)
        , m_prefix(std::move(prefix))
    {
    }

    Emitter group(const QString &name) const
    {
        // Each level adds one name to the path: group("Rahmen") of an Emitter at {} writes its
        // fields at {"Rahmen", key}.
        return Emitter(m_out, m_prefix + QStringList { name });
    }

    void shown(const QString &key, const QString &text, bool isCount = false)
    {
        DumpField f;
        f.path = m_prefix + QStringList { key };
        f.value = text;
        // isCount marks fields that the diff does not report by themselves.
        f.isCount = isCount;
        m_out.append(f);
    }

    void shownList(const QString &key, const QStringList &entries)
    {
        DumpField f;
        f.path = m_prefix + QStringList { key };
        f.entries = entries;
        f.isList = true;
        m_out.append(f);
    }

    void value(const QString &key, const QString &v) { shown(key, DumpQuoted(v)); }
    // Dumps go into version control and mails: a password shows only whether it is set.
    void secret(const QString &key, const QString &v)
    {
        shown(key, v.isEmpty() ? QStringLiteral("(leer)") : QStringLiteral("(gesetzt)"));
    }
    void value(const QString &key, QChar c) { shown(key, DumpQuoted(QString(c))); }
    void value(const QString &key, bool b) { shown(key, yesNo(b)); }
    // bool is excluded so that it takes the ja/nein overload instead of showing as 1 or 0.
    template <std::integral I>
    requires(!std::same_as<I, bool>) void value(const QString &key, I v)
    {
        shown(key, QString::number(v));
    }
    void value(const QString &key, double v) { shown(key, realText(v)); }
    // Each line is quoted, so leading spaces and control characters stay visible.
    void value(const QString &key, const QStringList &lines)
    {
        QStringList entries;
        entries.reserve(lines.size());
        for (const QString &l : lines)
            entries.append(DumpQuoted(l));
        shownList(key, entries);
    }
    // A time table that was never created shows as an empty one: both mean "no rows".
    void value(const QString &key, const std::unique_ptr<QStringList> &lines)
    {
        value(key, lines ? *lines : QStringList());
    }
    void value(const QString &key, const QList<qint32> &numbers)
    {
        QStringList entries;
        for (qint32 n : numbers)
            entries.append(QString::number(n));
        shownList(key, entries);
    }
    void value(const QString &key, TWindowState s)
    {
        switch (s) {
        case TWindowState::Normal:
            shown(key, QStringLiteral("normal"));
            return;
        case TWindowState::Minimized:
            shown(key, QStringLiteral("minimiert"));
            return;
        case TWindowState::Maximized:
            shown(key, QStringLiteral("maximiert"));
            return;
        }
    }
    // References show the name of the record they point to.
    void value(const QString &key, const TPSObj *o)
    {
        // A null reference shows (nicht gesetzt); otherwise the target's name is shown, quoted.
        shown(key, o ? DumpQuoted(o->ObjNam) : kNone);
    }
    void value(const QString &key, const TDevice *d)
    {
        shown(key, d ? DumpQuoted(d->DevNam) : kNone);
    }
    void value(const QString &key, const TPSModul *m)
    {
        shown(key, m ? DumpQuoted(m->Name) : kNone);
    }
    void value(const QString &key, const QList<TDevice *> &channels)
    {
        // A null channel stays in the list as (nicht gesetzt), so later channels keep their
        // positions.
        QStringList entries;
        for (const TDevice *d : channels)
            entries.append(d ? DumpQuoted(d->DevNam) : kNone);
        shownList(key, entries);
    }
    // A run-time pointer: only whether it is set is the same on every run.
    void value(const QString &key, const void *p)
    {
        shown(key, p ? QStringLiteral("gesetzt") : kNone);
    }
    void value(const QString &key, const TFontInfo &f) { record(key, f); }
    void value(const QString &key, const TPanelInfo &p) { record(key, p); }
    void value(const QString &key, const TAdr &a) { record(key, a); }
    void value(const QString &key, const std::unique_ptr<TListViewInfo> &panel)
    {
        // Without a panel, the placeholder is a count field. When only one side has a panel, the
        // diff then reports the panel's group once instead of this line.
        if (panel)
            record(key, *panel);
        else
            shown(key, QStringLiteral("(keins)"), true);
    }
    template <std::size_t N> void value(const QString &key, const quint8 (&bytes)[N])
    {
        // Each byte is its own field: key Byte with four bytes gives Byte 1 to Byte 4.
        for (std::size_t i = 0; i < N; ++i)
            value(key + QLatin1Char(' ') + QString::number(i + 1), bytes[i]);
    }

    template <typename R> void record(const QString &key, const R &rec)
    {
        Emitter g = group(key);
        // The fields of rec go under key as a group, by rec's own table.
        dumpRecord(g, rec);
    }

    // A list of nested records: their number, then each under its numbered name.
    template <typename R>
    void records(const QString &countKey, const QString &itemKey, const QList<R> &list)
    {
        // The count is a count field, so the diff reports items that come or go, not the changed
        // number; items are numbered from 1.
        shown(countKey, QString::number(list.size()), true);
        for (qsizetype i = 0; i < list.size(); ++i)
            record(itemKey + QLatin1Char(' ') + QString::number(i + 1), list[i]);
    }

private:
    QList<DumpField> &m_out;
    QStringList m_prefix;
};

// --- tables ---------------------------------------------------------------------------

template <typename R> struct Row
{
    // A UTF-16 literal, which u16 wraps without copying each time a record is dumped.
    const char16_t *key;
    void (*put)(Emitter &, const QString &, const R &);
};

template <typename M> struct MemberOf;
// Takes the record type out of a member pointer type, so row needs only the member.
template <typename R, typename F> struct MemberOf<F R::*>
{
    using Record = R;
};

template <auto M>
void emitMember(Emitter &e, const QString &key, const typename MemberOf<decltype(M)>::Record &r)
{
    // Overload resolution on the member's type picks the format; a member type with no value
    // overload stops the build.
    e.value(key, r.*M);
}

/// A member shown under key as its type shows.
template <auto M> constexpr Row<typename MemberOf<decltype(M)>::Record> row(const char16_t *key)
{
    return { key, &emitMember<M> };
}

template <auto M>
void emitNothing(Emitter &, const QString &, const typename MemberOf<decltype(M)>::Record &)
{
}

/// A member the block's header already shows.
template <auto M> constexpr Row<typename MemberOf<decltype(M)>::Record> inHeader()
{
    // An empty key and an emitter that writes nothing: the member still has its row, so the member
    // count still matches.
    return { u"", &emitNothing<M> };
}

template <typename R> struct Table;

template <> struct Table<TPlan>
{
    // elided counts brace places beyond one per row; it is zero where every member takes one
    // place.
    static constexpr int elided = 0;
    static constexpr std::array rows = {
        row<&TPlan::Name>(u"Ansicht"),
        row<&TPlan::VisuName>(u"Visualisierung"),
        row<&TPlan::Left>(u"Links"),
        row<&TPlan::Top>(u"Oben"),
        row<&TPlan::Width>(u"Breite"),
        row<&TPlan::Height>(u"Höhe"),
    };
};

template <> struct Table<TFontInfo>
{
    static constexpr int elided = 0;
    static constexpr std::array rows = {
        row<&TFontInfo::Name>(u"Name"),
        row<&TFontInfo::Size>(u"Größe"),
        row<&TFontInfo::Color>(u"Farbe"),
        row<&TFontInfo::StyleByte>(u"Stil"),
    };
};

template <> struct Table<TPanelInfo>
{
    static constexpr int elided = 0;
    static constexpr std::array rows = {
        row<&TPanelInfo::Color>(u"Farbe"),
        row<&TPanelInfo::BevelInnerIdx>(u"Innenkante"),
        row<&TPanelInfo::BevelOuterIdx>(u"Außenkante"),
        row<&TPanelInfo::BevelWidth>(u"Kantenbreite"),
        row<&TPanelInfo::BorderWidth>(u"Randbreite"),
        row<&TPanelInfo::Border>(u"Umrandung"),
    };
};

template <> struct Table<TVisuForm>
{
    static constexpr int elided = 0;
    static constexpr std::array rows = {
        row<&TVisuForm::VisuName>(u"Name"),
        row<&TVisuForm::VisuType>(u"Typ"),
        row<&TVisuForm::OutKindNumIdx>(u"Zahlenausgabe"),
        row<&TVisuForm::OutValIdx>(u"Wertausgabe"),
        row<&TVisuForm::GgeDir>(u"Anzeigerichtung"),
        row<&TVisuForm::ScreenInputKind>(u"Eingabeart"),
        row<&TVisuForm::OutForm>(u"Ausgabeform"),
        row<&TVisuForm::PanelChars>(u"Zeichen je Zeile"),
        row<&TVisuForm::PanelRows>(u"Zeilen"),
        row<&TVisuForm::TypInfoB>(u"Zustandsbilder"),
        row<&TVisuForm::FontHead>(u"Überschrift-Schrift"),
        row<&TVisuForm::FontVal>(u"Wert-Schrift"),
        row<&TVisuForm::Panel>(u"Rahmen"),
        row<&TVisuForm::NoHeadline>(u"Ohne Überschrift"),
        row<&TVisuForm::Stretch>(u"Gestreckt"),
        row<&TVisuForm::NoInput>(u"Ohne Eingabe"),
        row<&TVisuForm::AutoSize>(u"Automatische Größe"),
        row<&TVisuForm::BarColor>(u"Balkenfarbe"),
        row<&TVisuForm::BarColorHigh>(u"Balkenfarbe oben"),
        row<&TVisuForm::BarColorSwitchVal>(u"Balken-Umschaltwert"),
        row<&TVisuForm::NoValue>(u"Ohne Wert"),
    };
};

template <> struct Table<TPSObj>
{
    static constexpr int elided = 0;
    static constexpr std::array rows = {
        row<&TPSObj::EditChanged>(u"Im Dialog bearbeitet"),
        inHeader<&TPSObj::ObjNam>(),
        row<&TPSObj::ObjDescr>(u"Beschreibung"),
        row<&TPSObj::ObjTyp>(u"Typ"),
        row<&TPSObj::StartVal>(u"Startwert"),
        row<&TPSObj::VoiceComand>(u"Sprachbefehl"),
        row<&TPSObj::MainObjStr>(u"Hauptobjekt-Name"),
        row<&TPSObj::ObjIdx>(u"Laufzeit-Index"),
        row<&TPSObj::MainP>(u"Hauptobjekt"),
        row<&TPSObj::ObjArt>(u"Art"),
        row<&TPSObj::Format>(u"Nachkommastellen"),
        row<&TPSObj::HdwTyp>(u"Hardware-Typ"),
        row<&TPSObj::HdwKind>(u"Hardware-Art"),
        row<&TPSObj::ValCode>(u"Wert-Code"),
        row<&TPSObj::DevCode>(u"Geräte-Code"),
        row<&TPSObj::HdwConfirm>(u"Hardware-Bestätigung"),
        row<&TPSObj::InputMode>(u"Eingabemodus"),
        row<&TPSObj::OrdNo>(u"Ordnungsnummer"),
        row<&TPSObj::ObjUserID>(u"Benutzer-Kennung"),
        row<&TPSObj::Used>(u"Benutzt"),
        row<&TPSObj::NotActive>(u"Abgeschaltet"),
        row<&TPSObj::LPAktiv>(u"Listenfeld aktiv"),
        row<&TPSObj::Unvisible>(u"Unsichtbar"),
        row<&TPSObj::Stretch>(u"Bild gestreckt"),
        row<&TPSObj::DoBeep>(u"Piepton"),
        row<&TPSObj::SendAssign>(u"Bei Zuweisung senden"),
        row<&TPSObj::StatusCheck>(u"Statusabfrage"),
        row<&TPSObj::History>(u"Werteverlauf"),
        row<&TPSObj::VoiceControl>(u"Sprachsteuerung"),
        row<&TPSObj::Temp>(u"Zwischenwert"),
        row<&TPSObj::ExecEvent>(u"Ausführungsereignis"),
        row<&TPSObj::ExecTime>(u"Ausführungszeit"),
        row<&TPSObj::minVal>(u"Kleinster Wert"),
        row<&TPSObj::maxVal>(u"Größter Wert"),
        row<&TPSObj::AllVal>(u"Allgemeiner Wert"),
        row<&TPSObj::BitInfos>(u"Bit-Informationen"),
        row<&TPSObj::VisuType>(u"Visualisierungstyp"),
        Row<TPSObj> { u"Platzierung",
            [](Emitter &e, const QString &key, const TPSObj &o) {
                // The row key names each placement and the count goes under its own key:
                // Platzierungen, then Platzierung 1, Platzierung 2 and so on.
                e.records(QStringLiteral("Platzierungen"), key, o.Plan);
            } },
        Row<TPSObj> { u"Visualisierung",
            [](Emitter &e, const QString &key, const TPSObj &o) {
                e.records(QStringLiteral("Visualisierungen"), key, o.VisuForm);
            } },
        row<&TPSObj::Left>(u"Links"),
        row<&TPSObj::Top>(u"Oben"),
        row<&TPSObj::Width>(u"Breite"),
        row<&TPSObj::Height>(u"Höhe"),
        row<&TPSObj::TypInfo>(u"Zustände"),
        row<&TPSObj::TypInfoB>(u"Zustandsbilder"),
        row<&TPSObj::SysVars>(u"Systemvariablen"),
        row<&TPSObj::AnwList>(u"Programm"),
        row<&TPSObj::VarList>(u"Variablen"),
        row<&TPSObj::TimeTabList>(u"Zeit-Tabelle"),
        row<&TPSObj::Note>(u"Notiz"),
        row<&TPSObj::Groups>(u"Gruppen"),
        row<&TPSObj::InternObj>(u"Internes Objekt"),
        row<&TPSObj::EditPgm>(u"Editor-Seite"),
        row<&TPSObj::DeviceP>(u"Gerät"),
        row<&TPSObj::ExtInfo>(u"Zusatzinformation"),
    };
};

template <> struct Table<TPSModul>
{
    static constexpr int elided = 0;
    static constexpr std::array rows = {
        inHeader<&TPSModul::Name>(),
        row<&TPSModul::Bez>(u"Bezeichnung"),
        row<&TPSModul::ModTyp>(u"Modultyp"),
        row<&TPSModul::ResName>(u"Bild"),
        row<&TPSModul::SerNo>(u"Seriennummer"),
        row<&TPSModul::SysID>(u"System"),
        row<&TPSModul::CntDev>(u"Kanalzahl"),
        row<&TPSModul::ModID>(u"Modul-Kennung"),
        row<&TPSModul::ModIDStr>(u"Modul-Kennung als Text"),
        row<&TPSModul::AktModus>(u"Betriebsart"),
        row<&TPSModul::AdrTyp>(u"Adresstyp"),
        row<&TPSModul::SyncInfo>(u"Synchronisation"),
        row<&TPSModul::HdwInterf>(u"Schnittstelle"),
        row<&TPSModul::IPAdr>(u"IP-Adresse"),
        row<&TPSModul::AdrS>(u"Adresstext"),
        row<&TPSModul::IPPort>(u"IP-Port"),
        row<&TPSModul::DeviceList>(u"Kanäle"),
        row<&TPSModul::ZInfo>(u"Zusatzinformation"),
        row<&TPSModul::Reseted>(u"Zurückgesetzt"),
    };
};

template <> struct Table<TAdr>
{
    // The four address bytes fill four places of a brace list.
    static constexpr int elided = int(std::size(TAdr {}.Adr)) - 1;
    // With Adr of n bytes, three rows plus n-1 elided places equal the n+2 places of the brace
    // list.
    static constexpr std::array rows = {
        row<&TAdr::LeitgNr>(u"Leitungsnummer"),
        row<&TAdr::AAdr>(u"A-Adresse"),
        row<&TAdr::Adr>(u"Byte"),
    };
};

template <> struct Table<TDevice>
{
    static constexpr int elided = 0;
    static constexpr std::array rows = {
        row<&TDevice::HdwTyp>(u"Hardware-Typ"),
        row<&TDevice::AdrTyp>(u"Adresstyp"),
        row<&TDevice::FormatMsg>(u"Meldungsformat"),
        row<&TDevice::FormatData>(u"Datenformat"),
        row<&TDevice::HdwDetail>(u"Hardware-Detail"),
        row<&TDevice::HdwPoss>(u"Hardware-Möglichkeiten"),
        inHeader<&TDevice::DevNam>(),
        row<&TDevice::DevBez>(u"Bezeichnung"),
        row<&TDevice::Location>(u"Ort"),
        row<&TDevice::ZInfo>(u"Zusatzinformation"),
        row<&TDevice::ValueType>(u"Werttyp"),
        row<&TDevice::ValueName>(u"Wertname"),
        row<&TDevice::OrdNo>(u"Ordnungsnummer"),
        row<&TDevice::SysID>(u"System"),
        row<&TDevice::BusTyp>(u"Bustyp"),
        row<&TDevice::TempDevListIdx>(u"Laufzeit-Index"),
        row<&TDevice::TypeCode>(u"Typ-Code"),
        row<&TDevice::ObjP>(u"Objekt"),
        row<&TDevice::ModulP>(u"Modul"),
        row<&TDevice::Adr>(u"Adresse"),
        row<&TDevice::HdwInterf>(u"Schnittstelle"),
        row<&TDevice::AdrS>(u"Adresstext"),
        row<&TDevice::IPPort>(u"IP-Port"),
        row<&TDevice::DevID>(u"Geräte-Kennung"),
        row<&TDevice::DevCode>(u"Geräte-Code"),
        row<&TDevice::IData>(u"Daten"),
        row<&TDevice::ExtPtr>(u"Laufzeitzeiger"),
        row<&TDevice::ExtHdwInfo>(u"Hardware-Zusatz"),
        row<&TDevice::FunctionCode>(u"Funktions-Code"),
    };
};

template <> struct Table<TListViewInfo>
{
    static constexpr int elided = 0;
    static constexpr std::array rows = {
        row<&TListViewInfo::Top>(u"Oben"),
        row<&TListViewInfo::Left>(u"Links"),
        row<&TListViewInfo::Width>(u"Breite"),
        row<&TListViewInfo::Height>(u"Höhe"),
        row<&TListViewInfo::ColCount>(u"Spalten"),
        row<&TListViewInfo::RowCount>(u"Zeilen"),
        row<&TListViewInfo::RowHeight>(u"Zeilenhöhe"),
        row<&TListViewInfo::FontSize>(u"Schriftgröße"),
        row<&TListViewInfo::FontStyle>(u"Schriftstil"),
        row<&TListViewInfo::FontColor>(u"Schriftfarbe"),
        row<&TListViewInfo::BgColor>(u"Hintergrundfarbe"),
        row<&TListViewInfo::FontName>(u"Schriftart"),
        row<&TListViewInfo::Headlines>(u"Überschriften"),
        row<&TListViewInfo::ColsWidth>(u"Spaltenbreiten"),
        row<&TListViewInfo::ObjectList>(u"Einträge"),
    };
};

template <> struct Table<TViewInfo>
{
    static constexpr int elided = 0;
    static constexpr std::array rows = {
        inHeader<&TViewInfo::Name>(),
        row<&TViewInfo::BitmapNam>(u"Hintergrundbild"),
        row<&TViewInfo::StdDir>(u"Bild aus dem Standardordner"),
        row<&TViewInfo::Mode>(u"Modus"),
        row<&TViewInfo::ObjCnt>(u"Objektzahl"),
        row<&TViewInfo::BKColor>(u"Hintergrundfarbe"),
        row<&TViewInfo::ListInfoViewP>(u"Listenfeld"),
        row<&TViewInfo::Top>(u"Oben"),
        row<&TViewInfo::Left>(u"Links"),
        row<&TViewInfo::Width>(u"Breite"),
        row<&TViewInfo::Height>(u"Höhe"),
        row<&TViewInfo::WindowsState>(u"Fensterzustand"),
    };
};

template <> struct Table<TUserData>
{
    static constexpr int elided = 0;
    static constexpr std::array rows = {
        Row<TUserData> { u"Passwort",
            [](Emitter &e, const QString &key, const TUserData &u) { e.secret(key, u.Passw); } },
        row<&TUserData::Views>(u"Ansichten"),
    };
};

template <> struct Table<TStrObj>
{
    static constexpr int elided = 0;
    static constexpr std::array rows = {
        row<&TStrObj::s>(u"Definition"),
        row<&TStrObj::Art>(u"Art"),
    };
};

template <> struct Table<TProjectData>
{
    static constexpr int elided = 0;
    static constexpr std::array rows = {
        row<&TProjectData::AnzSA>(u"Anzeige Sonnenaufgang"),
        row<&TProjectData::AnzSU>(u"Anzeige Sonnenuntergang"),
        row<&TProjectData::SysLog>(u"Systemprotokoll"),
        row<&TProjectData::DebugOn>(u"Debug"),
        row<&TProjectData::HistoryLevel>(u"Verlaufsstufe"),
        row<&TProjectData::SabotageMacro>(u"Sabotage-Makro"),
        row<&TProjectData::LowBatMacro>(u"Batterie-Makro"),
        row<&TProjectData::ComErrMacro>(u"Kommunikationsfehler-Makro"),
        row<&TProjectData::GeneralErrMacro>(u"Fehler-Makro"),
        row<&TProjectData::HistoryLevelObj>(u"Verlaufsstufen-Objekt"),
        row<&TProjectData::SysLogSwitch>(u"Systemprotokoll-Schalter"),
        row<&TProjectData::MainSwitchHeating>(u"Hauptschalter Heizung"),
        row<&TProjectData::MainSwitchCooling>(u"Hauptschalter Kühlung"),
    };
};

template <> struct Table<TSecurityData>
{
    // Four passwords and four codes, each array filling four places of a brace list.
    static constexpr int elided = 2 * 3;
    // Two rows plus six elided places must equal the record's eight brace places; each row writes
    // four fields, lettered A to D.
    static constexpr std::array rows = {
        Row<TSecurityData> { u"Sicherheitspasswort",
            [](Emitter &e, const QString &key, const TSecurityData &s) {
                for (int i = 0; i < 4; ++i)
                    e.secret(key + QLatin1Char(' ') + QLatin1Char('A' + i), s.Passw[i]);
            } },
        Row<TSecurityData> { u"Rechte",
            [](Emitter &e, const QString &key, const TSecurityData &s) {
                for (int i = 0; i < 4; ++i)
                    e.value(key + QLatin1Char(' ') + QLatin1Char('A' + i), s.Code[i]);
            } },
    };
};

template <typename R> constexpr bool tableCoversRecord()
{
    // Example: TPlan has six rows and nothing elided, so its record must take exactly six brace
    // places; a seventh member fails its static_assert.
    return Table<R>::rows.size() + std::size_t(Table<R>::elided) == memberCount<R>();
}

// One check per record with a table; a failure names the record whose member has no row.
static_assert(tableCoversRecord<TPlan>(), "TPlan: a member has no row in the dump");
static_assert(tableCoversRecord<TFontInfo>(), "TFontInfo: a member has no row in the dump");
static_assert(tableCoversRecord<TPanelInfo>(), "TPanelInfo: a member has no row in the dump");
static_assert(tableCoversRecord<TVisuForm>(), "TVisuForm: a member has no row in the dump");
static_assert(tableCoversRecord<TPSObj>(), "TPSObj: a member has no row in the dump");
static_assert(tableCoversRecord<TPSModul>(), "TPSModul: a member has no row in the dump");
static_assert(tableCoversRecord<TAdr>(), "TAdr: a member has no row in the dump");
static_assert(tableCoversRecord<TDevice>(), "TDevice: a member has no row in the dump");
static_assert(tableCoversRecord<TListViewInfo>(), "TListViewInfo: a member has no row in the dump");
static_assert(tableCoversRecord<TViewInfo>(), "TViewInfo: a member has no row in the dump");
static_assert(tableCoversRecord<TUserData>(), "TUserData: a member has no row in the dump");
static_assert(tableCoversRecord<TStrObj>(), "TStrObj: a member has no row in the dump");
static_assert(tableCoversRecord<TProjectData>(), "TProjectData: a member has no row in the dump");
static_assert(tableCoversRecord<TSecurityData>(), "TSecurityData: a member has no row in the dump");

template <typename R> void dumpRecord(Emitter &e, const R &rec)
{
    // Fields follow table order; each key becomes a QString over its literal.
    for (const Row<R> &r : Table<R>::rows)
        r.put(e, u16(r.key), rec);
}

// kind becomes the first word of the block's header, and name follows it quoted.
template <typename R> DumpBlock recordBlock(const char16_t *kind, const QString &name, const R &rec)
{
    DumpBlock b;
    b.kind = u16(kind);
    b.name = name;
    // The Emitter has no prefix, so the record's own members become top-level fields.
    Emitter e(b.fields);
    dumpRecord(e, rec);
    return b;
}

// Keys of the keyed lists: shown only where one differs from the record's own name, which
// the header shows (a new object keeps its name as typed, blanks and all, until it is
// saved and read back).
void keyIfOther(DumpBlock &b, const QString &key)
{
    // The key field comes after all of the record's own fields.
    if (key != b.name)
        Emitter(b.fields).value(QStringLiteral("Listenschlüssel"), key);
}

// The project-wide values. Of `Project`, the dump leaves out what the workstation owns:
// FHZInterfList (global definitions file), TypDefList, TypDefBList, KindList, DayNameList
// and Kinds (built-in tables), SunData, MailData and EinstData apart from the four values
// stored with the project (settings store), VisuDefaults, FileName, the changed flag and
// the interface counts (state of this run).
DumpBlock projectBlock(const Project &p)
{
    DumpBlock b;
    b.kind = QStringLiteral("Projekt");
    // With named false, the header is just Projekt, without a quoted name.
    b.named = false;
    Emitter e(b.fields);
    // The rows of ProjectData and Security go in at top level, not as groups, with the
    // project-wide values between and after them.
    dumpRecord(e, p.ProjectData);
    e.secret(QStringLiteral("Projektpasswort"), p.EinstData.ProjectPassword);
    e.value(QStringLiteral("Projektpasswort-Merker"), p.EinstData.ProjectPasswordFlag);
    e.secret(QStringLiteral("App-Passwort"), p.AppUserPassword);
    e.value(QStringLiteral("Heizprofile"), p.HeatProfiles);
    dumpRecord(e, p.Security);
    e.value(QStringLiteral("Anwesenheitssimulations-Schalter"), p.AnwSimSwitch);
    e.value(QStringLiteral("Gruppen"), p.GroupList);
    e.value(QStringLiteral("Anwesenheitssimulation"), p.AnwSimList);
    e.value(QStringLiteral("Makro-Zeiten"), p.MakroTimeList);
    e.value(QStringLiteral("Debug-Liste"), p.DebugList);
    return b;
}

QString indent(qsizetype depth)
{
    return QString(2 * depth, QLatin1Char(' '));
}

} // namespace

QString DumpBlock::header() const
{
    // Example: kind Objekt and name Licht give Objekt "Licht".
    return named ? kind + QLatin1Char(' ') + DumpQuoted(name) : kind;
}

QString DumpQuoted(const QString &text)
{
    QString out;
    // Two more characters for the quotes; each replacement is one UTF-16 unit, so the text grows
    // no further.
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Control characters become their Unicode control pictures, U+2400 plus the code, and DEL
        // becomes U+2421, so every quoted value stays on one line: a tab shows as U+2409.
        if (u < 0x20)
            out += QChar(char16_t(0x2400 + u));
        else if (u == 0x7F)
            out += QChar(char16_t(0x2421));
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

namespace {

// Hands the blocks over one by one, so that the text of a big project never needs all of
// them in memory at once.
template <typename Sink> void forEachBlock(const Project &project, Sink &&take)
{
    // Order: the project block, then objects, modules, channels, views, users and picture
    // definitions; both the diff and the text take their order from here.
    take(projectBlock(project));
    for (const auto &e : project.ObjList) {
        // e.rec points to the record, and e.key is its list key, which can differ from the name.
        DumpBlock b = recordBlock(u"Objekt", e.rec->ObjNam, *e.rec);
        keyIfOther(b, e.key);
        // An ordinal number of 0 gives an empty identity, which the diff never pairs on.
        b.identity = e.rec->OrdNo != 0 ? QString::number(e.rec->OrdNo) : QString();
        take(std::move(b));
    }
    for (const auto &e : project.ModulList) {
        DumpBlock b = recordBlock(u"Modul", e.rec->Name, *e.rec);
        keyIfOther(b, e.key);
        take(std::move(b));
    }
    // Channels in DevList order: the list that owns them, so a channel that lost its module
    // is shown too.
    for (const auto &e : project.DevList) {
        DumpBlock b = recordBlock(u"Gerät", e.rec->DevNam, *e.rec);
        keyIfOther(b, e.key);
        take(std::move(b));
    }
    for (const auto &e : project.ViewList) {
        DumpBlock b = recordBlock(u"Ansicht", e.rec->Name, *e.rec);
        keyIfOther(b, e.key);
        take(std::move(b));
    }
    for (const auto &e : project.UserList)
        take(recordBlock(u"Benutzer", e.key, *e.rec));
    for (const auto &e : project.PicDefList)
        take(recordBlock(u"Bilddefinition", e.key, *e.rec));
}

void render(QString &out, const DumpBlock &b)
{
    out += b.header();
    out += QLatin1Char('\n');
    QStringList open; // the groups whose heading stands above the current line
    for (const DumpField &f : b.fields) {
        // All path names but the last are groups. Headings are written only from the first depth
        // where they differ from the previous field's groups, so Platzierung 1 stands once above
        // all its fields.
        const QStringList groups = f.path.mid(0, f.path.size() - 1);
        qsizetype same = 0;
        while (same < open.size() && same < groups.size() && open[same] == groups[same])
            ++same;
        // Each level added opens a heading: path {"A","B","k"} after a top-level field writes A:
        // at two spaces and B: at four, and the field follows at six.
        for (qsizetype d = same; d < groups.size(); ++d)
            out += indent(d + 1) + groups[d] + QStringLiteral(":\n");
        open = groups;
        const qsizetype depth = f.path.size();
        // Two spaces of indent per path name: a field in group Rahmen with key Farbe and value 5
        // renders as Rahmen: at two spaces, then Farbe: 5 at four.
        out += indent(depth) + f.path.last() + QLatin1Char(':');
        if (!f.isList) {
            // A count field renders like any other value, so the text shows the number of items.
            out += QLatin1Char(' ') + f.value + QLatin1Char('\n');
        } else if (f.entries.isEmpty()) {
            // An empty list shows (leer) after its key; the entries of any other list go one level
            // deeper, one per line.
            out += QLatin1Char(' ') + kEmptyList + QLatin1Char('\n');
        } else {
            out += QLatin1Char('\n');
            for (const QString &entry : f.entries)
                out += indent(depth + 1) + entry + QLatin1Char('\n');
        }
    }
}

} // namespace

QList<DumpBlock> ProjectDumpBlocks(const Project &project)
{
    QList<DumpBlock> blocks;
    // Builds all blocks at once for the diff; DumpProject renders them one by one instead.
    forEachBlock(project, [&blocks](DumpBlock &&b) { blocks.append(std::move(b)); });
    return blocks;
}

QString DumpProject(const Project &project)
{
    QString out;
    // Each block is rendered as soon as it is made, then dropped.
    forEachBlock(project, [&out](DumpBlock &&b) {
        // A blank line between blocks, none before the first or after the last.
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        render(out, b);
    });
    return out;
}
