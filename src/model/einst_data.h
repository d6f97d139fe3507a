#pragma once
// Workstation settings that the project file and the model read. The settings store fills
// this record at start-up; the project owns one copy.

#include <QString>
#include <QtGlobal>

struct TEinstData
{
    QString ProgramDir;      // folder of the executables
    QString SysLibDAT;       // "DIRDAT" as stored; empty means ProgramDir + "SPG"
    QString SysLibBMP;       // "DIRBMP" as stored; empty means ProgramDir + "BMP"
    bool LocalHost = true;   // "LOCALHOST"
    QString IPCentr;         // "CENTIP"
    QString IPExecE;         // "EXECIP"
    qint32 PortExecE = 2110; // "EXECP"
    bool SaveExeFile = false; // "SAVEEXEVALS"
    /// Hardware families of the installation, each tag followed by ';'.
    QString HardwareFamilies = QStringLiteral("FHZ;HM;");

    // Kept here but stored with the project.
    QString AppUserPassword; // mobile-app password
    QString HeatProfiles;    // heating-profile string
    QString ProjectPassword;
    bool ProjectPasswordFlag = false;

    /// The folder where project files without a folder go.
    QString projectDir() const;
};
