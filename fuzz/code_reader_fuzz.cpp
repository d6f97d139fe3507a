// libFuzzer target: every input is an execution code file. Reading must end in a program or
// a message, never in a crash, a hang or a sanitizer report. The closing line is fixed up
// first, so the fuzzer gets past the check sum to the records behind it.

#include "core/engine/code_reader.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    engine::ReadExecutionCode(input, error);

    QList<QByteArray> lines = input.split('\n');
    quint32 sum = 0;
    QByteArray fixed;
    for (QByteArray &l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
        for (const char b : std::as_const(l))
            sum += quint8(b);
        fixed += l + "\r\n";
    }
    fixed += "ENDE;" + QByteArray::number(lines.size()) + ';' + QByteArray::number(sum) + "\r\n";
    engine::ReadExecutionCode(fixed, error);
    return 0;
}
