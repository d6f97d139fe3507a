#pragma once
// The one project in memory. Project owns every record through its keyed lists (see
// records.h for who owns what); windows get it by reference and change it in place.
// The project-changed flag is set through markChanged() only.

#include "core/model/einst_data.h"
#include "core/model/keyed_list.h"
#include "core/model/kind_tables.h"
#include "core/model/records.h"
#include "core/model/visu_defaults.h"

#include <QObject>
#include <QStringList>

class Prompter;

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
    TVisuDefaults VisuDefaults; // workstation-wide, from the global definitions file
    QStringList DebugList; // the central editor's debug list
    TPSObj *AnwSimSwitch = nullptr;
    QString FileName; // current project file, full path or bare name
    bool CodeUpToDate = false;
    /// Number of the numbered backup written last; -1 while not yet known.
    int BackupCounter = -1;
    int FhzCountLow = 0; // interfaces with IType below 2001
    int FhzCountHigh = 0; // interfaces with IType 2001 or more

    bool isChanged() const { return m_changed; }
    /// Every editor marks its change here.
    void markChanged() { setChanged(true); }
    void setChanged(bool changed);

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
    void EnsurePresenceSwitch();
    /// Frees everything at program end.
    void DisposeAll();

    /// Removes obj from ObjList and frees it, clearing every pointer to it.
    void deleteObject(TPSObj *obj);
    /// Removes a device channel from its module and DevList and frees it.
    void deleteDevice(TDevice *dev);
    /// Binds objects and device channels with equal OrdNo, as after loading.
    void bindDevicesByOrdNo();
    /// Sets MainP of every object from its MainObjStr.
    void resolveMainObjects();

    /// Display name: file name without folder up to its first '.'.
    QString displayName() const;

    /// Replaces every whole-word occurrence of oldName (ignoring case) in line.
    static QString renameInLine(
        const QString &line, const QString &oldName, const QString &newName);

Q_SIGNALS:
    void changedFlagChanged(bool changed);

private:
    bool m_changed = false;
    std::unique_ptr<Prompter> m_ownPrompter;
    Prompter *m_prompter;
};
