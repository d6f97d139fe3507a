// DYCompile: compiles the work file of the workstation into execution code and a listing.
// Usage: DYCompile <work file> [<program folder>]

#include "core/hardware/program_registry.h"
#include "core/language/compiler_run.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "Aufruf: DYCompile <Act_File.$$$> [<Programmverzeichnis>]\n";
        return 2;
    }
    const CompileRunResult result = RunCompiler(UnquotedArgument(args.at(1)));
    if (!result.written) {
        QTextStream(stderr) << result.listingFile << ": " << result.error << '\n';
        return 2;
    }
    return result.success ? 0 : 1;
}
