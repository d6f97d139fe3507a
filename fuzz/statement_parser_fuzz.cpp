// libFuzzer target: every input is program text. Parsing each line and compiling the whole
// program must end in code or listing messages, never in a crash, a hang or a sanitizer
// report.

#include "core/language/program_compiler.h"
#include "core/language/statement_language.h"
#include "core/language/statement_parser.h"
#include "core/model/kind_tables.h"
#include "core/model/project.h"
#include "core/model/prompter.h"

#include <cstddef>
#include <cstdint>

namespace {

TPSObj *addObject(Project &p, const QString &name, const QString &kind, QChar art)
{
    TPSObj *o = p.CreateObject(name, true, false);
    o->ObjTyp = kind;
    o->TypInfo = TypInfoOf(p, kind);
    ApplyKindDefaults(*o);
    o->ObjArt = art;
    return o;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = text.split(QLatin1Char('\n'));

    // The parser alone, with names that join across "-" and ".".
    const stmtlang::NameCheck known
        = [](const QString &name) { return name.startsWith(QLatin1Char('L')); };
    for (const QString &line : lines)
        stmtlang::ParseStatement(line, known, line.startsWith(QLatin1Char('W')));

    // The compiler on a small house whose macro carries the lines in every flavour. The
    // compiler only reads the project, so one house serves the whole run.
    static Project p;
    static TPSObj *macro = [] {
        static ScriptedPrompter prompter;
        p.setPrompter(&prompter);
        p.Kinds.build(kDefaultHardwareFamilies, nullptr);
        BuildKindLists(p);
        addObject(p, QStringLiteral("Lampe"), QStringLiteral("Licht"), QLatin1Char('U'));
        addObject(p, QStringLiteral("Rollo"), QStringLiteral("Rolllade"), QLatin1Char('U'));
        addObject(p, QStringLiteral("Temp"), QStringLiteral("TempSensor"), QLatin1Char('N'));
        addObject(p, QStringLiteral("Text"), QStringLiteral("Zeichen"), QLatin1Char('S'))->SysVars
            = QStringLiteral("Wert&-3&0&0&;Zeittabelle&4&1&0&1&");
        TPSObj *m = addObject(p, QStringLiteral("M"), QStringLiteral("Makro"), QLatin1Char('M'));
        m->VarList << QStringLiteral("x;Zahl;1;") << QStringLiteral("s;Licht;an;");
        return m;
    }();
    macro->AnwList.clear();
    for (int i = 0; i < lines.size(); ++i) {
        const QString &l = lines.at(i);
        switch (i % 3) {
        case 0:
            macro->AnwList << ManualLineToStored(l);
            break;
        case 1:
            macro->AnwList << QString(stmt::kLive) + stmt::kMenu + l;
            break;
        default:
            macro->AnwList << QString(stmt::kLive) + stmt::kGenerated + l;
            break;
        }
    }
    const CompileOutput out = CompileProject(p, CompilerSections());
    for (const CompileMessage &m : out.errors)
        ListingLine(m);
    return 0;
}
