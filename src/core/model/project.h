#pragma once
// The one project in memory. Project owns every record through its keyed lists (see
// records.h for who owns what). It is owned by a ProjectDocument, which changes it through
// undo commands and keeps the project-changed flag; the operations here are the steps those
// commands and the reader use.

#include "core/model/einst_data.h"
#include "core/model/keyed_list.h"
#include "core/model/kind_tables.h"
#include "core/model/records.h"
#include "core/model/visu_defaults.h"

#include <QObject>
#include <QStringList>

class Prompter;

/// Pointers to a record that taking it out of the project cleared; restoring the record
/// sets them again.
struct RecordLinks
{
    QList<TPSObj *> objects; // MainP (to an object) or DeviceP (to a channel) pointed to it
    QList<TDevice *> devices; // ObjP (to an object) or ModulP (to a module) pointed to it
    bool presenceSwitch = false; // the object was the presence-simulation switch
    TPSModul *module = nullptr; // the module whose channel list held the channel
    QList<qsizetype> positions; // the channel's places in that list
};

class Project : public QObject
{
    Q_OBJECT
public:
    explicit Project(QObject *parent = nullptr);
    ~Project() override;

    // Global lists.
    KeyedList<TPSObj> ObjList;
    KeyedList<TDevice> DevList;
    KeyedList<TPSModul> ModulList;
    KeyedList<TStrObj> PicDefList;
    QStringList AnwSimList;
    QStringList MakroTimeList;
    QStringList GroupList;
    KeyedList<TUserData> UserList;
    KeyedList<TViewInfo> ViewList;
    KeyedList<THdwInterface> FHZInterfList;
    KeyedList<TStrObj> TypDefList;
    KeyedList<TStrObj> TypDefBList;
    KeyedList<TStrObj> KindList;
    QStringList DayNameList;

    // Built-in kind and state tables.
    KindTables Kinds;

    // Project-wide values.
    TProjectData ProjectData;
    TSecurityData Security;
    TSunData SunData;
    TMailData MailData;
    TEinstData EinstData;
    // Stored with the project; the workstation's own heating profiles are in EinstData.
    QString AppUserPassword; // mobile-app password ("APPUP1=")
    QString HeatProfiles; // heating-profile string ("HEATPR=")
    TVisuDefaults VisuDefaults; // workstation-wide, from the global definitions file
    QStringList DebugList; // the central editor's debug list
    TPSObj *AnwSimSwitch = nullptr;
    QString FileName; // current project file, full path or bare name
    int FhzCountLow = 0; // interfaces with IType below 2001
    int FhzCountHigh = 0; // interfaces with IType 2001 or more

    /// Where messages of model operations go; never null.
    Prompter &prompter() const { return *m_prompter; }
    void setPrompter(Prompter *prompter);

    /// Creates an object; refuses (and warns when asked) a name that exists ignoring case.
    TPSObj *CreateObject(const QString &name, bool withOrdNo, bool warn);
    /// 1 + the highest OrdNo of all objects, at least 1.
    qint32 NextOrdNo() const;
    /// Keys of ObjList, DevList and ModulList become ObjNam, DevNam and Name again.
    void RekeyLists();
    /// Replaces the name oldName by newName in programs, presence-simulation and macro-time rows.
    void RenameInReferences(const QString &oldName, const QString &newName);
    /// Deletes a module with its channels and the objects bound to them; unknown names are ignored.
    void DeleteModule(const QString &name);
    /// Empties the project for a new one (users too, so projects never mix their users).
    void ClearProject();
    /// Creates the clock object "Uhr".
    void EnsureClockObject();
    /// Makes "Anwesenheitssimulation" exist and be the presence-simulation switch.
    /// Gives obj the key newKey and the name it stands for (blanks as "_"): a description
    /// that was the name follows it, its channel takes the name, and every program, presence
    /// row and macro time naming it names it anew. The caller has checked the name.
    void RenameObject(TPSObj &obj, const QString &newKey);
    /// Gives module the name, its key too. The caller has checked the name.
    void RenameModule(TPSModul &module, const QString &name);
    void EnsurePresenceSwitch();
    /// Gives obj the kind and flags of the presence-simulation switch.
    void MakePresenceSwitch(TPSObj &obj) const;
    /// Frees everything at program end.
    void DisposeAll();

    /// Removes obj from ObjList and frees it, clearing every pointer to it.
    void deleteObject(TPSObj *obj);
    /// Removes a device channel from its module and DevList and frees it.
    void deleteDevice(TDevice *dev);

    // Taking a record out keeps it alive for the caller (an undo command) and clears every
    // pointer to it, noting them in links (when given); restoring puts it back at index
    // under key and sets the noted pointers again. Null when the record is not in its list.
    std::unique_ptr<TPSObj> takeObject(TPSObj *obj, RecordLinks *links = nullptr);
    void restoreObject(
        qsizetype index, const QString &key, std::unique_ptr<TPSObj> obj, const RecordLinks &links);
    std::unique_ptr<TDevice> takeDevice(TDevice *dev, RecordLinks *links = nullptr);
    void restoreDevice(qsizetype index, const QString &key, std::unique_ptr<TDevice> dev,
        const RecordLinks &links);
    std::unique_ptr<TPSModul> takeModule(TPSModul *mod, RecordLinks *links = nullptr);
    void restoreModule(qsizetype index, const QString &key, std::unique_ptr<TPSModul> mod,
        const RecordLinks &links);
    /// Binds objects and device channels with equal OrdNo, as after loading.
    void bindDevicesByOrdNo();
    /// Sets MainP of every object from its MainObjStr.
    void resolveMainObjects();

    /// Display name: file name without folder up to its first '.'.
    QString displayName() const;

    /// Replaces every whole-word occurrence of oldName (ignoring case) in line.
    static QString renameInLine(
        const QString &line, const QString &oldName, const QString &newName);

private:
    std::unique_ptr<Prompter> m_ownPrompter;
    Prompter *m_prompter;
};
