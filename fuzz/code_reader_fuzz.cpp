// libFuzzer target: every input is an execution code file. Reading must end in a program or
// a message, never in a crash, a hang or a sanitizer report; a program the reader accepts
// then runs for a minute of virtual time with an input to each of its first objects and a
// reading for each heating assignment. The
// closing line is fixed up first, so the fuzzer gets past the check sum to the records
// behind it.

#include "core/engine/code_reader.h"
#include "core/engine/engine.h"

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
    const std::optional<engine::ExecutionProgram> program = engine::ReadExecutionCode(fixed, error);
    if (!program)
        return 0;
    const QDateTime start(QDate(2026, 3, 29), QTime(1, 59, 30), QTimeZone("Europe/Berlin"));
    engine::VirtualClock clock(start);
    engine::Engine e(*program, clock, 1);
    e.start();
    for (int i = 0; i < std::min<int>(8, int(program->objects.size())); ++i) {
        QString ignored;
        const std::optional<engine::Value> v
            = e.parseValue(i, QString::fromLatin1(lines.value(i).left(8)), ignored);
        clock.callAt(start.addSecs(i),
            [&e, i, v] { e.input(i, v.value_or(engine::Value()), QStringLiteral("Eingabe")); });
    }
    // Readings for the heating, so the switching rule sees the file's profiles.
    for (const engine::CodeHeating &h : program->heating) {
        if (h.actual.kind != engine::Ref::Kind::Variable)
            continue;
        const engine::CodeHeating copy = h;
        clock.callAt(start.addSecs(10), [&e, copy] {
            engine::Value reading;
            reading.number = 19.5;
            e.inputVariable(
                copy.actual.object, copy.actual.name, reading, QStringLiteral("Eingabe"));
        });
    }
    clock.runUntil(start.addSecs(60));
    return 0;
}
