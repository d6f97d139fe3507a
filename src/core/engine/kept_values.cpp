/*
 * Keeps object values across restarts as a JSON file of name-to-text pairs beside the code file.
 * KeptValuesOf chooses the objects and turns each value into text through the engine, and
 * WriteKeptValues stores that map under the single key "werte" through SafeFileWriter.
 * ReadKeptValues brings the map back and tolerates a missing file. RestoreKeptValues turns names
 * back into object numbers, parses each text for its object and hands the accepted values to the
 * engine in one call to keepValues.
 */
#include "core/engine/kept_values.h"

#include "core/engine/engine.h"
#include "core/files/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace engine {

namespace {

// Bigger than any real project's values; a larger file is no file of ours.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
// The only top-level key; a file without an object under it is treated as damaged when read.
const QString kValues = QStringLiteral("werte");

/// Whether the object's program does nothing but set the object from the clock (the clock
/// object "-Uhr:=UHRZEIT"): its value is no state to keep, and keeping it would rewrite the
/// file every few seconds.
bool setFromClockOnly(const CodeObject &o, int self)
{
    // Only a one-instruction program can qualify: a clock assignment followed by any other
    // instruction keeps the object's value.
    if (o.program.size() != 1)
        return false;
    const Instruction &in = o.program.constFirst();
    // The single instruction must set the object itself; a program that sets some other object
    // from the clock does not count.
    if (in.code != Instruction::Code::Set || in.ref.kind != Ref::Kind::Object
        || in.ref.object != self)
        return false;
    // A System element marks a clock read, while any Value or Query element means the result also
    // depends on something besides the clock. Other element kinds decide nothing.
    bool clock = false;
    for (const Element &e : in.expr) {
        switch (e.kind) {
        case Element::Kind::System:
            clock = true;
            break;
        case Element::Kind::Value:
        case Element::Kind::Query:
            return false;
        default:
            break;
        }
    }
    return clock;
}

} // namespace

QString KeptValuesFile(const QString &codeFile)
{
    const QFileInfo info(codeFile);
    // completeBaseName drops only the last suffix, so "/p/Haus.v2.CEP" gives "/p/Haus.v2.ZST",
    // whatever that suffix was.
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".ZST"));
}

QHash<QString, QString> KeptValuesOf(const Engine &engine)
{
    QHash<QString, QString> out;
    const QList<CodeObject> &objects = engine.program().objects;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const CodeObject &o = objects.at(i);
        // Only objects of art U, N or S are candidates; all others are never written.
        const bool hasValue
            = o.art == QLatin1Char('U') || o.art == QLatin1Char('N') || o.art == QLatin1Char('S');
        // An object with a start value in the code always restarts from it. The index i is also
        // the object number handed to setFromClockOnly and valueText.
        if (hasValue && o.startValue.isEmpty() && !setFromClockOnly(o, int(i)))
            out.insert(o.name, engine.valueText(int(i)));
    }
    return out;
}

bool WriteKeptValues(const QString &path, const QHash<QString, QString> &values, QString &error)
{
    // QJsonObject keeps its keys sorted, so the same values give the same file whatever order the
    // hash iterates in.
    QJsonObject list;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        list.insert(it.key(), it.value());
    QJsonObject root;
    root.insert(kValues, list);
    SafeFileWriter out(path);
    // The steps short-circuit: after the first one fails, the later ones are not tried, and the
    // writer's error text goes into the message.
    if (!out.open() || !out.write(QJsonDocument(root).toJson()) || !out.commit()) {
        error = QStringLiteral("Objektwerte können nicht in %1 gespeichert werden: %2")
                    .arg(path, out.errorString());
        return false;
    }
    return true;
}

QHash<QString, QString> ReadKeptValues(const QString &path, QString &error)
{
    QFile f(path);
    // No file is not an error: the result is empty and error is left untouched.
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Objektwerte in %1 können nicht gelesen werden: %2")
                    .arg(path, f.errorString());
        return {};
    }
    QJsonParseError parse;
    // A file over 64 MiB is not read at all; the null document then falls into the damaged-file
    // branch below.
    const QJsonDocument doc
        = f.size() > kMaxFileSize ? QJsonDocument() : QJsonDocument::fromJson(f.readAll(), &parse);
    // For an array or an unparsable document, object() is empty, so the value is undefined and
    // fails the check below.
    const QJsonValue list = doc.object().value(kValues);
    if (!list.isObject()) {
        error = QStringLiteral("Objektwerte in %1 sind beschädigt; alle Objekte beginnen mit "
                               "ihrem Startwert.")
                    .arg(path);
        return {};
    }
    QHash<QString, QString> out;
    QStringList tooLong;
    const QJsonObject values = list.toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        // Entries that are not strings are dropped without an error.
        if (!it.value().isString())
            continue;
        // No value of ours is longer; taking it would hand a runaway text straight back to
        // the program that grew it.
        QString value = it.value().toString();
        // Values that are too long are left out and named. The rest still load, so error can be
        // set next to a non-empty result.
        if (value.size() > kMaxTextLength)
            tooLong.append(it.key());
        else
            out.insert(it.key(), std::move(value));
    }
    if (!tooLong.isEmpty())
        error = QStringLiteral("Objektwerte in %1 zu lang, diese Objekte beginnen mit ihrem "
                               "Startwert: %2")
                    .arg(path, tooLong.join(QStringLiteral(", ")));
    return out;
}

int RestoreKeptValues(Engine &engine, const QHash<QString, QString> &values)
{
    QHash<int, Value> kept;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Names the current program no longer has are skipped.
        const int object = engine.objectNumber(it.key());
        if (object < 0)
            continue;
        QString error;
        // The parse error text is thrown away; a value the object can no longer take is simply not
        // kept.
        if (std::optional<Value> v = engine.parseValue(object, it.value(), error))
            kept.insert(object, *v);
    }
    // The count is taken before the map is moved into the engine.
    const int n = int(kept.size());
    engine.keepValues(std::move(kept));
    return n;
}

} // namespace engine
