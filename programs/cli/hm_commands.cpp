/*
 * Implements three console subcommands that talk to a BidCoS service through ComLibrary: printing
 * the device list text, printing events for a set time, and importing devices into a project file.
 * All three check their arguments with readNumber and return 2 on a wrong count or a bad number.
 * HmDevices reads the list in at most two calls. HmListen starts an XML server, registers, waits,
 * then unregisters and stops the server. HmImport reads the project and module catalogue, imports,
 * reports one line per device and writes the project, printing and clearing the prompter's
 * messages between stages so each message appears once.
 */
#include "hm_commands.h"

#include <QFileInfo>

#include "core/files/definition_files.h"
#include "core/files/project_reader.h"
#include "core/files/project_writer.h"
#include "core/hardware/com_library.h"
#include "core/hardware/hm_import.h"
#include "core/model/kind_tables.h"
#include "core/model/module_catalogue.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "core/model/wait_ms.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Flushes after every line, so stdout and stderr lines appear in the order they were printed.
void print(FILE *to, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), to);
    std::fputc('\n', to);
    std::fflush(to);
}

// out is assigned even when the check fails. For example, "70000" with max 65535 parses but is
// rejected with a message.
bool readNumber(const QString &text, int min, int max, int &out)
{
    bool ok = false;
    out = text.toInt(&ok);
    if (!ok || out < min || out > max) {
        print(stderr, QStringLiteral("Ungültige Zahl: %1").arg(text));
        return false;
    }
    return true;
}

} // namespace

int HmDevices(const QStringList &args)
{
    int port = 0;
    if (args.size() != 2 || !readNumber(args[1], 1, 65535, port))
        return 2;
    const QString host = args[0];
    ComLibrary lib;
    // The same two steps as the device import: the usual buffer, then the size asked for.
    QByteArray buffer(ComLibrary::kDeviceListBufferSize, '\0');
    // A nonzero result that is not an error text is taken as the size the list needs.
    int result = lib.DeviceList(buffer, ComLibrary::kDeviceListBufferSize, 0, host, port);
    if (result != 0) {
        const QString text = ComLibrary::bufferText(buffer);
        if (text.startsWith(QStringLiteral("ERROR"))) {
            print(stderr, text);
            return 1;
        }
        // The qint64 cast keeps result + 8 from overflowing int. Negative sizes, and padded sizes
        // of 32000000 or more, are refused.
        if (result < 0 || qint64(result) + 8 >= 32000000) {
            print(stderr, QStringLiteral("Speicherüberlauf"));
            return 1;
        }
        // For example, a result of 50000 gives a 50008-byte buffer. A second nonzero answer is a
        // failure, with no third try.
        buffer = QByteArray(result + 8, '\0');
        result = lib.DeviceList(buffer, result + 8, 0, host, port);
        if (result != 0) {
            const QString again = ComLibrary::bufferText(buffer);
            print(stderr,
                again.startsWith(QStringLiteral("ERROR")) ? again
                                                          : QStringLiteral("Speicherüberlauf"));
            return 1;
        }
    }
    const QString text = ComLibrary::bufferText(buffer);
    // The list text is written as it stands, with no newline added.
    if (!text.isEmpty()) {
        const QByteArray utf8 = text.toUtf8();
        std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
        std::fflush(stdout);
    }
    return 0;
}

int HmListen(const QStringList &args)
{
    int port = 0, ownPort = 0, seconds = 0;
    if (args.size() != 5 || !readNumber(args[1], 1, 65535, port)
        || !readNumber(args[3], 0, 65535, ownPort) || !readNumber(args[4], 1, 24 * 3600, seconds))
        return 2;
    const QString host = args[0];
    const QString ownIp = args[2];
    ComLibrary lib;
    lib.setOwnAddress(ownIp);
    // The returned port, not ownPort, goes into the callback URL; below 1 means the server did not
    // start.
    const int listening = lib.StartXMLServer(ownPort);
    if (listening < 1) {
        print(stderr,
            QStringLiteral("Fehler beim Starten des Verbindungsservers: ") + lib.lastError());
        return 1;
    }
    ComEventText events(lib);
    // Each batch of appended text may hold several entries separated by ';'. Each entry is printed
    // on its own line, and empty pieces are dropped.
    QObject::connect(&events, &ComEventText::appended, &events, [&events] {
        for (const QString &entry : events.take().split(u';', Qt::SkipEmptyParts))
            print(stdout, entry);
    });
    const QString url = QStringLiteral("xmlrpc://%1:%2").arg(ownIp).arg(listening);
    if (lib.InitInterface(url, ComLibrary::InterfaceIdForPort(port), host, port) < 0) {
        print(stderr,
            QStringLiteral("Fehler beim Verbindungsaufbau mit Schnittstelle: ") + lib.lastError());
        return 1;
    }
    waitMs(seconds * 1000, UserInput::Allowed);
    // Registering with an empty interface id unregisters. The server is stopped before the result
    // is checked, so it stops on failure too.
    const int unregistered = lib.InitInterface(url, QString(), host, port);
    lib.StopXMLServer();
    if (unregistered < 0) {
        print(stderr, QStringLiteral("Fehler beim Abmelden: ") + lib.lastError());
        return 1;
    }
    return 0;
}

int HmImport(const QStringList &args)
{
    QStringList plain = args;
    HmImportOptions options;
    // Every "--virtual" is removed wherever it stands; exactly four other arguments must remain.
    options.importVirtual = plain.removeAll(QStringLiteral("--virtual")) > 0;
    int port = 0;
    if (plain.size() != 4 || !readNumber(plain[2], 1, 65535, port))
        return 2;
    // Files are where the user's shell is, not in the project folder.
    const QString in = QFileInfo(plain[0]).absoluteFilePath(), &host = plain[1],
                  out = QFileInfo(plain[3]).absoluteFilePath();

    // Messages go to the console; questions are answered No, so no display objects appear
    // that nobody asked for.
    ScriptedPrompter prompter(Prompter::Answer::No);
    // Left to the end of the process: freeing a big project record by record costs only time.
    static Project *const kept = new Project;
    Project &project = *kept;
    project.setPrompter(&prompter);
    TEinstData &e = project.EinstData;
    e.ProgramDir = QCoreApplication::applicationDirPath();
    project.Kinds.build(e.HardwareFamilies, &prompter);
    BuildKindLists(project);
    const bool loaded = ReadProject(project, in);
    // The reader's messages are printed before the load result is checked, so a failure shows its
    // reason.
    for (const QString &t : prompter.texts())
        print(stderr, t);
    if (!loaded) {
        print(stderr, QStringLiteral("Projekt %1 kann nicht gelesen werden").arg(in));
        return 1;
    }
    prompter.clear();
    ModuleCatalogue catalogue;
    ReadCatalogueFiles(catalogue, e.ProgramDir, e.HardwareFamilies, prompter);
    for (const QString &t : prompter.texts())
        print(stderr, t);
    prompter.clear();

    ComLibrary com;
    const HmImportResult result
        = ImportDeviceList(project, catalogue, com, host, port, options, prompter);
    // When the list could not be read, nothing is written to OUT.
    if (!result.listRead) {
        print(stderr,
            QStringLiteral("Geräteliste von %1:%2 nicht lesbar: %3")
                .arg(host)
                .arg(port)
                .arg(result.error));
        return 1;
    }
    for (const HmImportResult::Device &d : result.devices) {
        if (!catalogue.find(d.type))
            print(stdout, QStringLiteral("Type not found: ") + d.type);
        else if (d.moduleName.isEmpty())
            print(stdout,
                QStringLiteral("%1 %2 -> Fehler bei Objekterstellung").arg(d.address, d.type));
        else
            print(stdout,
                QStringLiteral("%1 %2 -> %3 (%4 Kanäle)")
                    .arg(d.address, d.type, d.moduleName)
                    .arg(d.channels));
    }
    // "Type not found" texts were already printed on stdout by the device loop.
    for (const QString &t : prompter.texts())
        if (!t.startsWith(QStringLiteral("Type not found: ")))
            print(stderr, t);
    prompter.clear();
    if (!WriteProject(project, out, WriteMode::Direct)) {
        // Only messages produced by the write are printed here, since the prompter was cleared
        // just before.
        for (const QString &t : prompter.texts())
            print(stderr, t);
        return 1;
    }
    return 0;
}
