// libFuzzer target: every input is read as a global definitions file and as a module and
// device definition file. Each reader must end in data or a message, never in a crash.

#include "core/files/definition_files.h"
#include "core/files/global_definitions.h"
#include "core/model/module_catalogue.h"
#include "core/model/project.h"
#include "core/model/prompter.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        return 0;
    static const QString gld = dir.filePath(QStringLiteral("DomoviaNX.GLD"));
    static const QString mod = dir.filePath(QStringLiteral("MOD2000.VLM"));
    static const QString dev = dir.filePath(QStringLiteral("DEV2000.VLM"));
    for (const QString &path : { gld, mod, dev }) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    ScriptedPrompter prompter;
    Project project;
    project.setPrompter(&prompter);
    ReadGlobalDefinitions(project, gld);

    ModuleCatalogue catalogue;
    ReadModuleFile(catalogue, dir.path(), QStringLiteral("MOD2000.VLM"), prompter);
    FindDeviceRow(dir.path(), QStringLiteral("DEV2000.VLM"), QStringLiteral("2010"), prompter);
    return 0;
}
