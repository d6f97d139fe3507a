// libFuzzer target: every input is a project file. Reading it must end in a model or a
// message, never in a crash, a hang or a sanitizer report.

#include "core/files/project_reader.h"
#include "core/model/project.h"
#include "core/model/prompter.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One folder for the whole run; the input file is rewritten for every case.
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.SPG"));
    if (!dir.isValid())
        return 0;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    Project project;
    ScriptedPrompter prompter;
    project.setPrompter(&prompter);
    ReadProject(project, path);
    return 0;
}
