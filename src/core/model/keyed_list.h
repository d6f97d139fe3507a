#pragma once
// Ordered keyed list: insertion order, case-insensitive key look-up, owns its records.
// Records live on the heap and never move, so callers may keep plain pointers to them
// for as long as the record stays in the list.

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

template <typename T> class KeyedList
{
public:
    struct Entry
    {
        QString key;
        std::unique_ptr<T> rec;
    };

    KeyedList() = default;
    KeyedList(const KeyedList &) = delete;
    KeyedList &operator=(const KeyedList &) = delete;

    qsizetype count() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }

    /// Appends a record under key; the list takes ownership. Returns the record.
    T *append(const QString &key, std::unique_ptr<T> rec)
    {
        T *raw = rec.get();
        m_entries.push_back(Entry { key, std::move(rec) });
        if (!m_indexDirty) {
            QString folded = fold(key);
            if (!m_index.contains(folded))
                m_index.emplace(std::move(folded), qsizetype(m_entries.size()) - 1);
        }
        return raw;
    }

    /// Inserts a record under key at position i (0 to count()); the list takes ownership.
    T *insert(qsizetype i, const QString &key, std::unique_ptr<T> rec)
    {
        T *raw = rec.get();
        m_entries.insert(m_entries.begin() + i, Entry { key, std::move(rec) });
        m_indexDirty = true;
        return raw;
    }

    /// Appends only when no entry has key (ignoring case); null when one has. One look-up
    /// for both the test and the insertion.
    T *appendUnique(const QString &key, std::unique_ptr<T> &rec)
    {
        rebuildIndex();
        QString folded = fold(key);
        if (m_index.contains(folded))
            return nullptr;
        m_index.emplace(std::move(folded), qsizetype(m_entries.size()));
        T *raw = rec.get();
        m_entries.push_back(Entry { key, std::move(rec) });
        return raw;
    }

    /// Index of the first entry whose key equals key ignoring case, or -1.
    qsizetype indexOf(const QString &key) const
    {
        rebuildIndex();
        return m_index.value(fold(key), -1);
    }
    bool contains(const QString &key) const { return indexOf(key) >= 0; }
    T *find(const QString &key) const
    {
        const qsizetype i = indexOf(key);
        return i < 0 ? nullptr : m_entries[size_t(i)].rec.get();
    }
    qsizetype indexOfRecord(const T *rec) const
    {
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].rec.get() == rec)
                return qsizetype(i);
        return -1;
    }

    T *at(qsizetype i) const { return m_entries[size_t(i)].rec.get(); }
    const QString &keyAt(qsizetype i) const { return m_entries[size_t(i)].key; }
    void setKey(qsizetype i, const QString &key)
    {
        m_entries[size_t(i)].key = key;
        m_indexDirty = true;
    }

    /// Removes entry i and hands its record to the caller.
    std::unique_ptr<T> take(qsizetype i)
    {
        std::unique_ptr<T> rec = std::move(m_entries[size_t(i)].rec);
        m_entries.erase(m_entries.begin() + i);
        m_indexDirty = true;
        return rec;
    }
    /// Hands every entry to the caller in order and leaves the list empty.
    std::vector<Entry> takeAll()
    {
        std::vector<Entry> all = std::move(m_entries);
        clear();
        return all;
    }
    /// Replaces the whole list by entries, in their order.
    void setAll(std::vector<Entry> entries)
    {
        m_entries = std::move(entries);
        m_indexDirty = true;
    }
    void clear()
    {
        m_entries.clear();
        m_index.clear();
        m_indexDirty = false;
    }

    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    static QString fold(const QString &key) { return key.toUpper(); }

private:
    void rebuildIndex() const
    {
        if (!m_indexDirty)
            return;
        m_index.clear();
        m_index.reserve(qsizetype(m_entries.size()));
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const QString folded = fold(m_entries[i].key);
            if (!m_index.contains(folded))
                m_index.insert(folded, qsizetype(i));
        }
        m_indexDirty = false;
    }

    std::vector<Entry> m_entries;
    mutable QHash<QString, qsizetype> m_index;
    mutable bool m_indexDirty = false;
};
