#pragma once
// The module types the workstation knows, read from the definition files beside the
// program. Built once at start-up; the catalogue owns its records by value.

#include <QString>
#include <QtGlobal>

#include <vector>

struct TModuleRec
{
    qint16 Idx1 = 0; // position in the catalogue
    QString ModulTyp; // type code, the key a project module names its type by
    QString ModulName; // default name of new modules
    QString ModulBez; // designation shown
    QString ResName; // picture resource
    QString SelGroup; // selection group
    QString ModIDStr;
    QString ModNo;
    quint32 ModID = 0;
    qint16 CntDev = 0; // device channels
    qint16 EditPgm = 0; // which device dialog edits it
    qint16 SpezDevCnt = 0;
    QString ExtDevInfo; // channel suffixes, ';'-separated
    QString ExtAddrInfo;
    QString ExtEditRows;
    qint16 SysID = 0; // 2000 FHZ radio family, 6000 HomeMatic
};

class ModuleCatalogue
{
public:
    qsizetype count() const { return qsizetype(m_records.size()); }
    const TModuleRec &at(qsizetype i) const { return m_records[size_t(i)]; }
    /// The first type whose ModulTyp equals typ exactly, or null.
    const TModuleRec *find(const QString &typ) const
    {
        for (const TModuleRec &r : m_records)
            if (r.ModulTyp == typ)
                return &r;
        return nullptr;
    }
    /// The first type with this module identifier, or null.
    const TModuleRec *findByModID(quint32 modID) const
    {
        for (const TModuleRec &r : m_records)
            if (r.ModID == modID)
                return &r;
        return nullptr;
    }
    auto begin() const { return m_records.begin(); }
    auto end() const { return m_records.end(); }

    /// Appends a record; its Idx1 becomes its position.
    void append(TModuleRec rec)
    {
        // Grow in steps as the definition-file reader always did: a first block of 50,
        // then 40 more whenever fewer than two slots are free.
        if (m_records.capacity() == 0)
            m_records.reserve(50);
        else if (m_records.capacity() - m_records.size() < 2)
            m_records.reserve(m_records.capacity() + 40);
        rec.Idx1 = qint16(m_records.size());
        m_records.push_back(std::move(rec));
    }
    /// Before a further file is read into a non-empty catalogue.
    void reserveForFile() { m_records.reserve(m_records.size() + 30); }
    /// At the end of a file: no spare slots.
    void trim() { m_records.shrink_to_fit(); }
    void clear() { m_records.clear(); }

private:
    std::vector<TModuleRec> m_records;
};
