#pragma once
// The records of one project. Ownership: every record is owned by exactly one keyed list
// of `Project` (objects by ObjList, channels by DevList, modules by ModulList, ...), a list
// panel by its view, a placement and a visualisation form by their object. All pointers
// between records (MainP, DeviceP, ObjP, ModulP, DeviceList) are non-owning; the model
// operations of `Project` that delete a record clear every pointer to it.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

struct TPSObj;
struct TPSModul;
struct TDevice;
struct TListViewInfo;

/// An owning pointer that copies what it points to, so that records holding one stay
/// copyable (dialogs edit copies of records).
template <typename T> class DeepCopyPtr : public std::unique_ptr<T>
{
public:
    DeepCopyPtr() = default;
    DeepCopyPtr(std::unique_ptr<T> p)
        : std::unique_ptr<T>(std::move(p))
    {
    }
    DeepCopyPtr(const DeepCopyPtr &other)
        : std::unique_ptr<T>(other ? std::make_unique<T>(*other) : nullptr)
    {
    }
    DeepCopyPtr(DeepCopyPtr &&) noexcept = default;
    DeepCopyPtr &operator=(const DeepCopyPtr &other)
    {
        if (this != &other)
            this->reset(other ? new T(*other) : nullptr);
        return *this;
    }
    DeepCopyPtr &operator=(DeepCopyPtr &&) noexcept = default;
    DeepCopyPtr &operator=(std::unique_ptr<T> p)
    {
        std::unique_ptr<T>::operator=(std::move(p));
        return *this;
    }
    // Equal when both are empty or both hold equal values, as a copy would be.
    bool operator==(const DeepCopyPtr &other) const
    {
        return this->get() == nullptr ? other.get() == nullptr
                                      : other.get() != nullptr && *this->get() == *other.get();
    }
};

/// One placement of an object on a view.
struct TPlan
{
    QString Name;
    QString VisuName;
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Width = 0;
    qint32 Height = 0;

    bool operator==(const TPlan &) const = default;
};

struct TFontInfo
{
    QString Name;
    qint32 Size = 0;
    quint32 Color = 0; // red in the low byte, blue in the third
    quint8 StyleByte = 0;

    bool operator==(const TFontInfo &) const = default;
};

struct TPanelInfo
{
    qint32 Color = 0; // a full colour value: system colours such as clBtnFace need 32 bits
    qint16 BevelInnerIdx = 0;
    qint16 BevelOuterIdx = 0;
    qint16 BevelWidth = 0;
    qint16 BorderWidth = 0;
    bool Border = false;

    bool operator==(const TPanelInfo &) const = default;
};

/// How an object is drawn in one visualisation.
struct TVisuForm
{
    QString VisuName;
    QChar VisuType = QLatin1Char(' ');
    qint16 OutKindNumIdx = 0;
    qint16 OutValIdx = 0;
    qint16 GgeDir = 0;
    qint16 ScreenInputKind = 0;
    qint16 OutForm = 0;
    qint16 PanelChars = 0;
    qint16 PanelRows = 0;
    QString TypInfoB;
    TFontInfo FontHead;
    TFontInfo FontVal;
    TPanelInfo Panel;
    bool NoHeadline = false;
    bool Stretch = false;
    bool NoInput = false;
    bool AutoSize = false;
    quint32 BarColor = 0;
    quint32 BarColorHigh = 0;
    quint32 BarColorSwitchVal = 0;
    bool NoValue = false;

    bool operator==(const TVisuForm &) const = default;
};

/// One project object; macros are objects of art 'M'. A copy keeps the original's pointers
/// (MainP, DeviceP).
struct TPSObj
{
    bool EditChanged = false;
    QString ObjNam;
    QString ObjDescr;
    QString ObjTyp;
    QString StartVal;
    QString VoiceComand;
    QString MainObjStr;
    qint32 ObjIdx = -1;
    TPSObj *MainP = nullptr;
    QChar ObjArt = QChar(0);
    quint8 Format = 0;
    quint16 HdwTyp = 0;
    quint16 HdwKind = 0;
    quint16 ValCode = 0;
    quint16 DevCode = 0;
    quint16 HdwConfirm = 0;
    quint16 InputMode = 0;
    qint32 OrdNo = 0;
    qint32 ObjUserID = 0;
    bool Used = true;
    bool NotActive = false;
    bool LPAktiv = false;
    bool Unvisible = false;
    bool Stretch = false;
    bool DoBeep = false;
    bool SendAssign = false;
    bool StatusCheck = false;
    bool History = false;
    bool VoiceControl = false;
    qint16 Temp = 0;
    quint16 ExecEvent = 0x8000;
    quint16 ExecTime = 0;
    double minVal = 0;
    double maxVal = 999999999;
    double AllVal = 0;
    qint32 BitInfos = 0;
    QChar VisuType = QLatin1Char(' ');
    QList<TPlan> Plan;
    QList<TVisuForm> VisuForm;
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Width = 64;
    qint32 Height = 64;
    QString TypInfo;
    QString TypInfoB;
    QString SysVars;
    QStringList AnwList;
    QStringList VarList;
    /// Absent until the first time-table row arrives.
    DeepCopyPtr<QStringList> TimeTabList;
    QStringList Note;
    QStringList Groups;
    quint8 InternObj = 0;
    quint16 EditPgm = 0;
    TDevice *DeviceP = nullptr;
    QString ExtInfo;

    /// The time table, created on first use.
    QStringList &timeTable()
    {
        if (!TimeTabList)
            TimeTabList = std::make_unique<QStringList>();
        return *TimeTabList;
    }
    bool hasTimeTable() const { return TimeTabList && !TimeTabList->isEmpty(); }

    bool operator==(const TPSObj &) const = default;
};

/// One hardware module.
struct TPSModul
{
    QString Name;
    QString Bez;
    QString ModTyp;
    QString ResName;
    QString SerNo;
    quint16 SysID = 0;
    quint16 CntDev = 0;
    quint32 ModID = 0;
    QString ModIDStr;
    quint16 AktModus = 0;
    quint8 AdrTyp = 0;
    quint8 SyncInfo = 0;
    QString HdwInterf;
    QString IPAdr;
    QString AdrS;
    quint16 IPPort = 0;
    /// Channels in order, channel 1 first; owned by DevList, not by the module.
    QList<TDevice *> DeviceList;
    qint32 ZInfo = 0;
    bool Reseted = false;

    bool operator==(const TPSModul &) const = default;
};

struct TAdr
{
    qint32 LeitgNr = 0;
    quint16 AAdr = 0;
    quint8 Adr[4] = { 0, 0, 0, 0 }; // address bytes 1..4

    bool operator==(const TAdr &) const = default;
};

/// One device channel of a module.
struct TDevice
{
    quint8 HdwTyp = 0;
    quint8 AdrTyp = 0;
    quint8 FormatMsg = 0;
    quint8 FormatData = 0;
    QChar HdwDetail = QLatin1Char(' ');
    QString HdwPoss;
    QString DevNam;
    QString DevBez;
    QString Location;
    QString ZInfo;
    QString ValueType;
    QString ValueName;
    qint32 OrdNo = 0;
    qint32 SysID = 0;
    qint32 BusTyp = 0;
    qint32 TempDevListIdx = 0;
    QString TypeCode;
    TPSObj *ObjP = nullptr;
    TPSModul *ModulP = nullptr;
    TAdr Adr;
    QString HdwInterf;
    QString AdrS;
    quint16 IPPort = 0;
    quint32 DevID = 0;
    quint16 DevCode = 0;
    QList<qint32> IData;
    void *ExtPtr = nullptr;
    QString ExtHdwInfo;
    QString FunctionCode;

    qsizetype IDataCount() const { return IData.size(); }

    bool operator==(const TDevice &) const = default;
};

/// One interface: a radio central or a network endpoint.
struct THdwInterface
{
    qint32 SysID = 0;
    qint32 IType = 0;
    QString Name;
    QString Descr;
    QString HdwAddr;
    QString SerNo;
    QString IPAdr;
    quint16 IPPort = 0;
    bool Connected = false;
};

/// A list panel on a view.
struct TListViewInfo
{
    qint32 Top = 0;
    qint32 Left = 0;
    qint32 Width = 530;
    qint32 Height = 160;
    qint32 ColCount = 2;
    qint32 RowCount = 1;
    qint32 RowHeight = 22;
    qint32 FontSize = 10;
    qint32 FontStyle = 0;
    quint32 FontColor = 0x000000;
    quint32 BgColor = 0xFFFFFF;
    QString FontName = QStringLiteral("Arial");
    QString Headlines;
    QString ColsWidth;
    /// One `;`-separated entry per row: "O;object;..." or "G;group;...".
    QStringList ObjectList;
};

enum class TWindowState { Normal, Minimized, Maximized };

/// One view of the visualisation; owns its list panel.
struct TViewInfo
{
    QString Name;
    QString BitmapNam;
    quint8 StdDir = 0;
    quint8 Mode = 0;
    qint32 ObjCnt = 0;
    quint32 BKColor = 0xFFFFFF;
    std::unique_ptr<TListViewInfo> ListInfoViewP;
    qint32 Top = 30;
    qint32 Left = 30;
    qint32 Width = 610;
    qint32 Height = 450;
    TWindowState WindowsState = TWindowState::Normal;
};

struct TUserData
{
    QString Passw;
    QString Views;
};

/// A string with a kind tag (Art 1: built from the built-in type table).
struct TStrObj
{
    QString s;
    quint8 Art = 0;
};

struct TResPict
{
    QString Name;
    qint16 ModulIdx = 0;
};

struct TProjectData
{
    bool AnzSA = false;
    bool AnzSU = false;
    bool SysLog = false;
    bool DebugOn = false;
    qint32 HistoryLevel = 0;
    QString SabotageMacro;
    QString LowBatMacro;
    QString ComErrMacro;
    QString GeneralErrMacro;
    QString HistoryLevelObj;
    QString SysLogSwitch;
    QString MainSwitchHeating;
    QString MainSwitchCooling;
};

/// Four security passwords (A is the master password) with their permission codes.
struct TSecurityData
{
    QString Passw[4];
    qint32 Code[4] = { 0, 0, 0, 0 };
};

/// The empty form of a stored time of day.
inline const QString kEmptyTime = QStringLiteral("  :  :  ");

struct TSunData
{
    double Longitude = 10.5; // "LE="
    double Latitude = 51.5; // "WI="
    qint32 SunriseCorr = 0; // "RK="
    qint32 SunsetCorr = 0; // "SK="
    QString SunriseEarliest = kEmptyTime; // "RF="
    QString SunriseLatest = kEmptyTime; // "RS="
    QString SunsetEarliest = kEmptyTime; // "SF="
    QString SunsetLatest = kEmptyTime; // "SS="
    QString PostalCode; // workstation setting "PLZ"
};

struct TMailData
{
    QString User;
    QString Password;
    QString SmtpAccount;
    QString SmtpPassword;
    QString SmtpServer;
    QString OwnAddress;
    qint32 SmtpPort = 25;
    bool SmtpAuth = true;
    // Workstation settings only: mail reception window and the accepted sender.
    QString ReceiveStart = QStringLiteral("0");
    QString ReceiveEnd = QStringLiteral("0");
    QString SenderAddress;
};
