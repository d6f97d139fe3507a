#pragma once
// Reading the module and device definition files that come with the program.

#include <QString>
#include <QStringList>

class ModuleCatalogue;
class Prompter;

/// Reads a coded definition file: every line after the header, decoded, comments included.
/// False with error set when the file cannot be read or its header is not one of ours.
bool ReadDefinitionRows(const QString &path, QStringList &rows, QString &header, QString &error);

/// ReadModuleFile: appends the module types of fileName (in programDir) to catalogue. Every
/// problem is told through prompter; the records read so far stay.
void ReadModuleFile(ModuleCatalogue &catalogue, const QString &programDir, const QString &fileName,
    Prompter &prompter);

/// Reads the module files of the hardware families in their fixed order.
void ReadCatalogueFiles(ModuleCatalogue &catalogue, const QString &programDir,
    const QString &families, Prompter &prompter);

/// FindDeviceRow: the first row of fileName (in programDir) whose first field equals
/// devId exactly, or empty; problems are told through prompter.
QString FindDeviceRow(
    const QString &programDir, const QString &fileName, const QString &devId, Prompter &prompter);

/// The device record of one channel (from 1) in a device definition row: the row itself when
/// its second field is "ALL", else its variant for the channel as "<id>;x;<fields>". Empty
/// when the row has no variant for the channel.
QString ChannelRecord(const QString &row, int channel);

/// Codes source rows into the text of a definition file (header line and coded rows, CR LF).
QByteArray EncodeDefinitionFile(const QStringList &rows);
