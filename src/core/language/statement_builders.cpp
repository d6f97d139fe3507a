#include "core/language/statement_builders.h"

#include "core/language/statement_language.h"

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString fileStatement(const QString &phrase, const QString &path)
{
    return phrase + QStringLiteral(" (") + quoted(path) + QLatin1Char(')');
}

} // namespace

QString StatementName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char(' '), QLatin1Char('_'));
    return n;
}

QString BuildSwitchOn(const QString &name, const QString &duration)
{
    QString text = StatementName(name) + QStringLiteral(" einschalten");
    const QString d = FormatDuration(duration, DurationUse::For);
    if (!d.isEmpty())
        text += QStringLiteral(" für ") + d;
    return text;
}

QString BuildSwitchOff(const QString &name)
{
    return StatementName(name) + QStringLiteral(" ausschalten");
}

QString BuildToggle(const QString &name)
{
    return StatementName(name) + QStringLiteral(" umschalten");
}

QString BuildOpen(const QString &name)
{
    return StatementName(name) + QStringLiteral(" öffnen");
}

QString BuildClose(const QString &name)
{
    return StatementName(name) + QStringLiteral(" schliessen");
}

QString BuildDriveTo(const QString &name, const QString &state)
{
    return StatementName(name) + QStringLiteral(" fahren auf ") + quoted(StatementName(state));
}

QString BuildSameAs(const QString &name, const QString &other)
{
    return StatementName(name) + QStringLiteral(" gleich wie  ") + StatementName(other);
}

QString BuildSetState(const QString &name, const QString &state)
{
    return StatementName(name) + QStringLiteral(" setzen auf ") + quoted(state);
}

QString BuildSetText(const QString &name, const QStringList &lines)
{
    return StatementName(name) + QStringLiteral(" setzen auf ") + quoted(lines.join(stmt::kBel));
}

QString BuildSetNumber(const QString &name, const QString &value, const QString &speed)
{
    QString text = StatementName(name) + QStringLiteral(" setzen auf ") + value;
    if (!speed.isEmpty())
        text += QStringLiteral(" Geschwindigkeit ") + speed;
    return text;
}

QString BuildWait(const QString &duration)
{
    const QString d = FormatDuration(duration, DurationUse::Wait);
    return d.isEmpty() ? QString() : QStringLiteral("warte ") + d;
}

QString BuildPlayWave(const QString &path)
{
    return fileStatement(QStringLiteral("Wave-Datei abspielen"), path);
}

QString BuildStartProgram(const QString &path)
{
    return fileStatement(QStringLiteral("Starte Windows-Programm"), path);
}

QString BuildCallMacro(const QString &macro)
{
    return QStringLiteral("Makro aufrufen ") + StatementName(macro);
}

QString BuildStartMacro(const QString &macro)
{
    return QStringLiteral("Makro starten ") + StatementName(macro);
}

QString BuildSendMail(const QString &address, const QStringList &lines)
{
    QString text = QStringLiteral("e-mail senden (\"") + address + QLatin1Char(',');
    for (const QString &l : lines)
        text += l + stmt::kBel;
    // The last character is the final BEL, or the comma when there is no text line.
    text.truncate(1020);
    text.chop(1);
    text += QStringLiteral("\")");
    if (text == QStringLiteral("e-mail senden (\"\")"))
        return QString();
    return text;
}

QString BuildCondition(const QString &condition)
{
    return QStringLiteral("wenn ") + condition + QStringLiteral(" dann");
}

QString BuildBlockEnd()
{
    return QStringLiteral("wenn-Block-Ende");
}

QString BuildOtherwise()
{
    return QStringLiteral("sonst");
}

QString BuildAssignment(const QString &name, const QString &expression)
{
    return StatementName(name) + QStringLiteral(":=") + expression;
}

QString BuildNoSend(const QString &name)
{
    return QStringLiteral("NOSEND ") + StatementName(name);
}
