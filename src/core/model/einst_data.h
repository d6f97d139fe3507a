#pragma once
// Workstation settings that the project file and the model read. The settings store fills
// this record at start-up; the project owns one copy.

#include <QString>
#include <QtGlobal>

struct TEinstData
{
    QString ProgramDir; // folder of the executables
    QString SysLibDAT; // "DIRDAT" as stored; empty means ProgramDir + "SPG"
    QString SysLibBMP; // "DIRBMP" as stored; empty means ProgramDir + "BMP"
    bool LocalHost = true; // "LOCALHOST"
    QString IPCentr; // "CENTIP"
    QString IPExecE; // "EXECIP"
    qint32 PortExecE = 2110; // "EXECP"
    bool SaveExeFile = false; // "SAVEEXEVALS"
    /// Hardware families of the installation, each tag followed by ';'.
    QString HardwareFamilies = QStringLiteral("FHZ;HM;");

    // Workstation options ("INITALL").
    QString PaintPath; // drawing program
    QString IPAdrOwn; // "OWNIP": own address for callbacks
    qint32 PortOwn = 3101; // "OWNPORT"
    QString SaveCentrIP; // "SAVECENTIP"
    bool ExternHdw = false; // "CONHDW"
    bool ShowHint = false; // "SHOWHINT"
    bool SpeechOutputReleased = false; // "SPEECHOUT"
    bool MenMakroMan = false; // "MENMAKROMAN"
    bool MainVorne = false; // "MAINF": main window stays in front
    bool Autostart = false; // "AUTOSTART"
    bool AutoSave = false; // "AUTOSAVE": numbered backups
    bool ShowUnused = false; // "SHOWUNUSED"
    qint32 AutoSaveMinutes = 15; // "AUTOSAVEMIN"
    qint32 SaveFilesCount = 1; // "AUTOSAVECOUNT"
    qint32 CallCnt = 0; // "CC": start counter
    bool FirstRun = true; // "FIRSTRUN" was absent at start-up
    bool TimeCountDisabled = false; // "TIMEAC"
    bool IOLog = false; // "IOLOG"
    qint32 VisuScreenX = 0; // "VSCRX"
    qint32 VisuScreenY = 0; // "VSCRY"
    double cecoMaxTemp = 0; // "CCMAXTEMP"
    double cecoMinTemp = 0; // "CCMINTEMP"
    qint32 cecomaxManTempDuration = 0; // "CCMANTDUR"
    qint32 LastRunDay = 0; // "LD": days since 30 December 1899
    qint32 UpdateDays = 3; // "RD"
    QString LoadFile; // "LOADFILE" as found (folder put in front when needed)

    // Window geometry; -1 = not stored.
    struct Geometry
    {
        qint32 Top = -1, Left = -1, Width = -1, Height = -1;
    };
    Geometry MsgListGeometry; // "IW…"
    Geometry EditorGeometry; // "ED…"
    Geometry ObjectGeometry; // "OB…"
    qint32 MainTop = -1, MainLeft = -1; // "MWTOP", "MWLEFT"

    // Macro editor font ("EDITFONT") and speech output ("SPEECH").
    QString EditFontName = QStringLiteral("Courier New");
    qint32 EditFontSize = 10;
    qint32 EditFontColor = 0;
    qint32 SpeechVoiceIdx = 0;
    qint32 SpeechVolume = 100;
    qint32 SpeechRate = 1;

    // Connection to the central unit and the execution engine ("CONNECTION").
    bool ExecEInCent = false; // "EXECC"
    bool DelObjTTPC = true; // "DELOBJTTPC"
    bool DelMacTTPC = true; // "DELMACTTPC"
    bool DelPsiTTPC = true; // "DELPSITTPC"
    bool LocalHostStored = false; // "LOCALHOST" was present when read
    bool HardwareDisabled = false; // "DISABLEHDW"
    bool OtherExecIP = false; // "OEXEC"
    QString ComPort; // "COMPORT"
    QString ServiceUnit = QStringLiteral("bidcos.service"); // "SERVICEUNIT": the BidCoS service
    bool SaveSPGOnCent = false; // "SAVESPGCENT"

    QString HeatProfiles; // "HEATPROFS": the workstation's heating profiles

    // Kept here but stored with the project.
    QString ProjectPassword;
    bool ProjectPasswordFlag = false;

    /// The folder where project files without a folder go.
    QString projectDir() const;
    /// The picture folder: "DIRBMP", or the program folder's "BMP" when it is empty.
    QString pictureDir() const;
};
