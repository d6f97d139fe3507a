#include "core/language/statement_forms.h"

#include "core/language/statement_builders.h"
#include "core/language/statement_language.h"
#include "core/model/fields.h"
#include "core/model/project.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

const QString kOn = QStringLiteral(" einschalten");
const QString kOff = QStringLiteral(" ausschalten");
const QString kToggle = QStringLiteral(" umschalten");
const QString kOpen = QStringLiteral(" öffnen");
const QString kClose = QStringLiteral(" schliessen");
const QString kDrive = QStringLiteral(" fahren auf");
const QString kSameAs = QStringLiteral(" gleich wie ");
const QString kSet = QStringLiteral(" setzen auf");

// Whole-number lists longer than this are typed instead: an object without a real maximum
// still carries 999999999.
constexpr double kLongestNumberList = 1000;

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString unquoted(const QString &text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

QStringList quotedStates(const TPSObj &obj)
{
    QStringList states;
    for (int n = 1;; ++n) {
        const QString s = fields::keyed(obj.TypInfo, QString::number(n) + QLatin1String("Z:"));
        if (s.isNull())
            break;
        states << quoted(s);
    }
    return states;
}

QStringList sameAsCandidates(const Project &project, const TPSObj &obj)
{
    QStringList names;
    for (qsizetype i = 0; i < project.ObjList.count(); ++i) {
        const TPSObj *o = project.ObjList.at(i);
        if (o == &obj || !o->Used || o->ObjArt != QLatin1Char('U') || o->ValCode >= 10
            || (o->InternObj & 2))
            continue;
        names << o->ObjNam;
    }
    return names;
}

bool isWholeNumber(const QString &text)
{
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

// A value read from a line is the list entry it was built from: as it stands, or with the
// blanks that became "_".
QString matchEntry(const QStringList &entries, const QString &text)
{
    if (entries.contains(text))
        return text;
    for (const QString &e : entries)
        if (StatementName(e) == text)
            return e;
    return QString();
}

QString valueAtPosition(const QStringList &values, const QString &number)
{
    bool ok = false;
    const int n = number.trimmed().toInt(&ok);
    return ok ? values.value(n - 1) : QString();
}

} // namespace

// ---- object action --------------------------------------------------------------------

ObjectActionForm ObjectActionFormOf(const Project &project, const TPSObj &, const TPSObj &obj)
{
    ObjectActionForm f;
    const int vc = obj.ValCode;
    const bool artU = obj.ObjArt == QLatin1Char('U');
    f.durationOffered = artU && vc < 10;
    auto setFace = [&f](const QStringList &values) {
        f.face = ActionFace::Set;
        f.values = values;
    };

    if (vc == 2) {
        static const QStringList switchable
            = { QStringLiteral("Licht"), QStringLiteral("Schalter"), QStringLiteral("EAGeraet") };
        if (switchable.contains(obj.ObjTyp)) {
            f.actions = { kOn, kOff, kToggle, kSameAs };
            f.firstValueAction = 3;
            f.sameAsObjects = sameAsCandidates(project, obj);
        } else
            setFace(quotedStates(obj));
    } else if (vc == 3)
        setFace(quotedStates(obj));
    else if (vc == 5)
        f.actions = { kClose, kOpen };
    else if (vc == 6) {
        f.actions = { kClose, kOpen };
        if (obj.DevCode == 1300) {
            f.actions << kDrive;
            f.states = quotedStates(obj);
        }
        f.actions << kSameAs;
        f.firstValueAction = 2;
        f.sameAsObjects = sameAsCandidates(project, obj);
    } else if (vc == 9)
        f.actions = { kOn, kOff };
    else if (vc == 9000) {
        f.face = ActionFace::Text;
        f.actions = { kSet };
    } else if (vc == 40 || (vc >= 40000 && vc <= 41000)) {
        const double top = std::round(obj.maxVal);
        if (top >= 0 && top <= kLongestNumberList) {
            QStringList numbers;
            for (int n = 0; n <= int(top); ++n)
                numbers << QString::number(n);
            setFace(numbers);
        } else {
            setFace({});
            f.valueTyped = true;
        }
    } else if (vc == 711) {
        setFace({ QStringLiteral("Meldung 1"), QStringLiteral("Meldung 2"),
            QStringLiteral("Meldung 3") });
        f.valueByPosition = true;
    } else if (vc == 10000 || vc == 10010) {
        QStringList temps;
        for (int half = 12; half <= 60; ++half)
            temps << QString::number(half / 2) + QLatin1Char(',') + (half % 2 ? u'5' : u'0');
        setFace(temps);
    } else if (obj.ObjArt == QLatin1Char('N')) {
        setFace({});
        f.valueTyped = true;
    } else
        f.hint = QStringLiteral("Für dieses Objekt gibt es keine Aktion zur Auswahl.");

    f.speedOffered
        = obj.HdwKind == 1200 && obj.ObjArt == QLatin1Char('N') && f.face == ActionFace::Set;
    // A message number is written as the entry's position, whatever the art.
    if (obj.HdwKind == 711 && f.face == ActionFace::Set && !f.valueTyped)
        f.valueByPosition = true;
    return f;
}

QStringList ActionValues(const ObjectActionForm &form, const QString &action)
{
    if (action == kSameAs)
        return form.sameAsObjects;
    if (action == kDrive)
        return form.states;
    return {};
}

bool ActionNeedsValue(const ObjectActionForm &form, const QString &action)
{
    const qsizetype i = form.actions.indexOf(action);
    return i >= 0 && form.firstValueAction >= 0 && i >= form.firstValueAction;
}

bool ActionOffersDuration(const ObjectActionForm &form, const QString &action)
{
    return form.durationOffered && action == kOn;
}

BuiltStatement BuildObjectAction(
    const TPSObj &obj, const ObjectActionForm &form, const ObjectActionChoice &choice)
{
    BuiltStatement b;
    const QString &name = obj.ObjNam;
    if (form.face == ActionFace::Text) {
        b.text = BuildSetText(name, choice.textLines);
        return b;
    }
    if (form.face == ActionFace::Set) {
        QString value = choice.value;
        if (form.valueByPosition) {
            const qsizetype at = form.values.indexOf(value);
            value = at < 0 ? QString() : QString::number(at + 1);
        }
        if (value.trimmed().isEmpty()) {
            b.incomplete = true;
            return b;
        }
        if (obj.ObjArt == QLatin1Char('N')) {
            if (!isWholeNumber(value) && value != QLatin1String("steuern"))
                value = StatementName(value);
            b.text = BuildSetNumber(choice.shownName.isEmpty() ? name : choice.shownName, value,
                form.speedOffered ? choice.speed.trimmed() : QString());
        } else if (value.startsWith(QLatin1Char('"')))
            b.text = BuildSetState(name, unquoted(value));
        else
            b.text = BuildSetNumber(name, value);
        return b;
    }

    const QString &a = choice.action;
    if (!form.actions.contains(a)
        || (ActionNeedsValue(form, a) && choice.value.trimmed().isEmpty())) {
        b.incomplete = true;
        return b;
    }
    if (a == kOn)
        b.text = BuildSwitchOn(name, ActionOffersDuration(form, a) ? choice.duration : QString());
    else if (a == kOff)
        b.text = BuildSwitchOff(name);
    else if (a == kToggle)
        b.text = BuildToggle(name);
    else if (a == kOpen)
        b.text = BuildOpen(name);
    else if (a == kClose)
        b.text = BuildClose(name);
    else if (a == kDrive)
        b.text = BuildDriveTo(name, unquoted(choice.value));
    else if (a == kSameAs)
        b.text = BuildSameAs(name, choice.value);
    return b;
}

ObjectActionChoice ReadObjectAction(
    const TPSObj &obj, const ObjectActionForm &form, const QString &line, const QString &shownName)
{
    ObjectActionChoice c;
    c.shownName = shownName;
    const QString t = line.trimmed();
    const QString setWords = kSet + QLatin1Char(' ');

    if (form.face == ActionFace::Set) {
        const qsizetype at = t.indexOf(setWords);
        QString value;
        if (obj.ObjArt == QLatin1Char('N')) {
            if (at < 0)
                return c;
            c.shownName = t.left(at);
            value = t.mid(at + setWords.size());
            if (obj.HdwKind == 1200) {
                const QString speedWord = QStringLiteral(" Geschwindigkeit");
                const qsizetype g = value.indexOf(speedWord);
                if (g >= 0) {
                    c.speed = value.mid(g + speedWord.size() + 1);
                    value = value.left(g);
                }
            }
        } else {
            const qsizetype q = t.indexOf(QLatin1Char('"'));
            value = q >= 0 ? t.mid(q) : at >= 0 ? t.mid(at + setWords.size()) : QString();
        }
        if (form.valueByPosition)
            value = valueAtPosition(form.values, value);
        const QString entry = matchEntry(form.values, value);
        c.value = entry.isEmpty() && form.valueTyped ? value : entry;
        return c;
    }

    static const QStringList valueActions
        = { kSameAs, QStringLiteral(" ist gleich "), kSet, kDrive };
    const QString afterFirst = t.mid(1);
    for (const QString &action : valueActions) {
        const qsizetype at = afterFirst.indexOf(action);
        if (at < 0)
            continue;
        c.action = action;
        const QString arg = afterFirst.mid(at + action.size() + 1);
        if (form.face == ActionFace::Text) {
            QString text = arg;
            if (text.startsWith(QLatin1Char('"')))
                text.remove(0, 1);
            if (text.endsWith(QLatin1Char('"')))
                text.chop(1);
            c.textLines = text.split(stmt::kBel);
        } else {
            const QString entry = matchEntry(ActionValues(form, action), arg);
            c.value = entry.isEmpty() ? arg : entry;
        }
        return c;
    }

    const qsizetype first = t.indexOf(QLatin1Char(' '));
    if (first < 0)
        return c;
    const qsizetype second = t.indexOf(QLatin1Char(' '), first + 1);
    c.action = QLatin1Char(' ') + t.mid(first + 1, second < 0 ? -1 : second - first - 1);
    const QString rest = second < 0 ? QString() : t.mid(second + 1);
    if (rest.startsWith(u"für"))
        c.duration = ParseDuration(rest.mid(4));
    else
        c.value = rest;
    return c;
}

// ---- wait -----------------------------------------------------------------------------

QString BuildWaitStatement(const QString &duration)
{
    return BuildWait(duration);
}

QString ReadWaitStatement(const QString &line)
{
    const QString t = line.trimmed();
    const QString word = QStringLiteral("warte ");
    if (!t.startsWith(word))
        return QString();
    return ParseDuration(t.mid(word.size(), 64));
}

// ---- file -----------------------------------------------------------------------------

namespace {

QString filePhrase(FileMode mode)
{
    return mode == FileMode::Audio ? QStringLiteral("Wave-Datei abspielen")
                                   : QStringLiteral("Starte Windows-Programm");
}

} // namespace

FileForm FileFormOf(FileMode mode)
{
    if (mode == FileMode::Audio)
        return { QStringLiteral("Audio-Datei abspielen"),
            QStringLiteral("Geben Sie Pfad und Namen der abzuspielenden Audio-Datei ein."),
            { QStringLiteral("Audio-File (*.WAV *.MP3)") }, QStringLiteral("WAV") };
    // Programs here carry no extension, so none is added to a typed name.
    return { QStringLiteral("Programm starten"),
        QStringLiteral("Geben Sie Pfad und Namen des Programms an, das gestartet werden soll"),
        { QStringLiteral("Programm (*.EXE)"), QStringLiteral("Alle Dateien (*)") }, QString() };
}

QString FileStartFolder(const Project &project, FileMode, const QString &typedPath)
{
    // A path that names no folder of this machine (relative, or a drive letter) starts in
    // the project folder, not in wherever the program happens to run.
    const QFileInfo info(typedPath.trimmed());
    if (!typedPath.trimmed().isEmpty() && info.isAbsolute()) {
        if (info.isDir())
            return info.absoluteFilePath();
        if (info.absoluteDir().exists())
            return info.absolutePath();
    }
    return project.EinstData.projectDir();
}

QString BuildFileStatement(FileMode mode, const QString &path)
{
    return mode == FileMode::Audio ? BuildPlayWave(path) : BuildStartProgram(path);
}

QString ReadFileStatement(FileMode mode, const QString &line)
{
    const QString t = line.trimmed();
    const QString head = filePhrase(mode) + QStringLiteral(" (\"");
    if (!t.startsWith(head))
        return QString();
    QString path = t.mid(head.size());
    if (path.endsWith(QLatin1String("\")")))
        path.chop(2);
    return path;
}

// ---- macro selection ------------------------------------------------------------------

namespace {

QString macroPhrase(MacroSelectMode mode)
{
    switch (mode) {
    case MacroSelectMode::Call:
        return QStringLiteral("Makro aufrufen ");
    case MacroSelectMode::NoSend:
        return QStringLiteral("NOSEND ");
    default:
        return QStringLiteral("Makro starten ");
    }
}

} // namespace

QString NoMacroPrompt()
{
    return QStringLiteral("Kein Makro zur Auswahl vorhanden");
}

MacroSelectForm MacroSelectFormOf(
    const Project &project, MacroSelectMode mode, const QString &leaveOut)
{
    MacroSelectForm f;
    switch (mode) {
    case MacroSelectMode::Call:
        f.caption = QStringLiteral("Makro aufrufen");
        f.prompt = QStringLiteral("Das ausgewählte Makro wird sofort ausgeführt,\ndanach wird die "
                                  "Ausführung des aktuellen Makros fortgesetzt");
        break;
    case MacroSelectMode::Start:
        f.caption = QStringLiteral("Makro starten");
        f.prompt = QStringLiteral(
            "Das ausgewählte Makro wird erst nach Beendigung\ndes aktuellen Makros ausgeführt");
        break;
    case MacroSelectMode::Choose:
        f.caption = f.prompt = QStringLiteral("Makro auswählen");
        break;
    case MacroSelectMode::DeviceTime:
        f.caption = f.prompt = QStringLiteral("Schaltzeit des Gerätes");
        break;
    case MacroSelectMode::NoSend:
        f.caption = f.prompt = QStringLiteral("Nicht senden an");
        break;
    }
    for (qsizetype i = 0; i < project.ObjList.count(); ++i) {
        const TPSObj *o = project.ObjList.at(i);
        if (!o->Used || o->InternObj != 0 || o->ObjNam.compare(leaveOut, Qt::CaseInsensitive) == 0)
            continue;
        const bool fits = mode == MacroSelectMode::DeviceTime ? o->HdwTyp != 0
            : mode == MacroSelectMode::NoSend                 ? o->HdwTyp == 1
                                                              : o->HdwTyp != 1;
        if (fits)
            f.names << o->ObjNam;
    }
    if (f.names.isEmpty())
        f.prompt = NoMacroPrompt();
    return f;
}

QString BuildMacroSelection(MacroSelectMode mode, const QString &name)
{
    if (name.isEmpty())
        return QString();
    switch (mode) {
    case MacroSelectMode::Call:
        return BuildCallMacro(name);
    case MacroSelectMode::Start:
        return BuildStartMacro(name);
    case MacroSelectMode::NoSend:
        return BuildNoSend(name);
    default:
        return name;
    }
}

QString ReadMacroSelection(MacroSelectMode mode, const QString &oldLine)
{
    const QString t = oldLine.trimmed();
    const QString phrase = macroPhrase(mode);
    if (t.startsWith(phrase))
        return t.mid(phrase.size()).trimmed();
    // The choosing modes are also handed a bare name.
    if (mode == MacroSelectMode::Choose || mode == MacroSelectMode::DeviceTime)
        return t;
    return QString();
}

// ---- e-mail ---------------------------------------------------------------------------

bool MailAddressPlausible(const QString &address)
{
    return address.contains(QLatin1Char('@')) && address.contains(QLatin1Char('.'));
}

QString BuildMailStatement(const MailChoice &choice)
{
    return BuildSendMail(choice.address, choice.lines);
}

MailChoice ReadMailStatement(const QString &line)
{
    MailChoice c;
    const QString head = QStringLiteral("e-mail senden (\"");
    const QString t = line.trimmed();
    if (!t.startsWith(head))
        return c;
    QString rest = t.mid(head.size());
    if (rest.endsWith(QLatin1String("\")")))
        rest.chop(2);
    const qsizetype comma = rest.indexOf(QLatin1Char(','));
    if (comma < 0) {
        c.address = rest;
        return c;
    }
    c.address = rest.left(comma);
    const QString text = rest.mid(comma + 1);
    if (!text.isEmpty())
        c.lines = text.split(stmt::kBel);
    return c;
}
