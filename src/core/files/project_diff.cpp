/*
 * Compares two lists of dump blocks and reports each difference as a German line. DiffDumpBlocks
 * handles one block kind at a time. It pairs blocks by name, then leftovers whose fields are all
 * equal, then objects with the same non-empty identity, and reports the blocks still unpaired as
 * removed or added. Each pair goes to diffFields, which matches fields by path. List fields go on
 * to diffList, which lines their entries up with align so that one inserted or removed line does
 * not mark every later line as changed.
 */
#include "core/files/project_diff.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// Beyond this many cells the list comparison goes entry by entry instead of searching the
// longest common run; programs that long are not edited line by line.
constexpr qsizetype kMaxAlignCells = 4'000'000;

// Joined with U+001F rather than a space, so paths {"A B"} and {"A","B"} get different keys
// although their labels read the same.
QString fieldKey(const DumpField &f)
{
    return f.path.join(QChar(0x1F));
}

QString label(const DumpField &f)
{
    return f.path.join(QLatin1Char(' '));
}

bool sameField(const DumpField &a, const DumpField &b)
{
    return a.path == b.path && a.isList == b.isList && a.value == b.value && a.entries == b.entries;
}

bool sameFields(const DumpBlock &a, const DumpBlock &b)
{
    // Order matters: the same fields in another order do not count as equal.
    if (a.fields.size() != b.fields.size())
        return false;
    for (qsizetype i = 0; i < a.fields.size(); ++i)
        if (!sameField(a.fields[i], b.fields[i]))
            return false;
    return true;
}

// A short key of everything but the name: equal records have equal keys.
QString contentKey(const DumpBlock &b)
{
    // Equal hashes do not prove equal fields, so pairUp checks every candidate with sameFields.
    size_t h = 0;
    for (const DumpField &f : b.fields)
        h = qHashMulti(h, f.path, f.value, f.entries, f.isList);
    return QString::number(h, 16);
}

// The entries of two lists lined up: pairs (index in a, index in b), -1 where a side has
// none. Equal runs are kept together, so a line put in shifts nothing after it.
std::vector<std::pair<qsizetype, qsizetype>> align(const QStringList &a, const QStringList &b)
{
    std::vector<std::pair<qsizetype, qsizetype>> out;
    qsizetype head = 0;
    // The common head and tail come off first, so the table covers only the changed middle; the
    // tail loop is bounded by size minus head, so it never takes a head entry again.
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    qsizetype tail = 0;
    while (tail < a.size() - head && tail < b.size() - head
        && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    for (qsizetype i = 0; i < head; ++i)
        out.emplace_back(i, i);
    // Example: a = x y z and b = x q y z give head 1 and tail 2, so n is 0 and m is 1; the result
    // is (0,0) (-1,1) (1,2) (2,3), a single added entry.
    const qsizetype n = a.size() - head - tail;
    const qsizetype m = b.size() - head - tail;
    // Too many cells: the middle entries are paired by position, and the shorter side is padded
    // with -1.
    if (n * m > kMaxAlignCells) {
        for (qsizetype i = 0; i < std::max(n, m); ++i)
            out.emplace_back(i < n ? head + i : -1, i < m ? head + i : -1);
    } else {
        // Longest common subsequence of the middle parts, table from the back.
        std::vector<int> len(size_t((n + 1) * (m + 1)), 0);
        const auto at = [m](qsizetype i, qsizetype j) { return size_t(i * (m + 1) + j); };
        // len at (i, j) is the length of the longest common subsequence of a's middle from i and
        // b's middle from j.
        for (qsizetype i = n - 1; i >= 0; --i)
            for (qsizetype j = m - 1; j >= 0; --j)
                len[at(i, j)] = a[head + i] == b[head + j]
                    ? len[at(i + 1, j + 1)] + 1
                    : std::max(len[at(i + 1, j)], len[at(i, j + 1)]);
        qsizetype i = 0;
        qsizetype j = 0;
        while (i < n || j < m) {
            if (i < n && j < m && a[head + i] == b[head + j]) {
                out.emplace_back(head + i++, head + j++);
            } else if (j < m && (i == n || len[at(i, j + 1)] >= len[at(i + 1, j)])) {
                out.emplace_back(-1, head + j++);
            } else {
                out.emplace_back(head + i++, -1);
            }
        }
    }
    for (qsizetype k = tail; k > 0; --k)
        out.emplace_back(a.size() - k, b.size() - k);
    return out;
}

void diffList(QStringList &out, const QString &prefix, const QString &name, const QStringList &a,
    const QStringList &b)
{
    const auto pairs = align(a, b);
    const QString line = prefix + name + QStringLiteral(" Zeile ");
    size_t k = 0;
    while (k < pairs.size()) {
        if (pairs[k].first >= 0 && pairs[k].second >= 0) {
            ++k;
            continue;
        }
        // One run of lines that differ: as many as possible count as changed in place.
        std::vector<qsizetype> gone;
        std::vector<qsizetype> come;
        // Within the run, removed entries of a and added entries of b keep their order, and the
        // first of each are paired as changes.
        for (; k < pairs.size() && (pairs[k].first < 0 || pairs[k].second < 0); ++k) {
            if (pairs[k].first >= 0)
                gone.push_back(pairs[k].first);
            else
                come.push_back(pairs[k].second);
        }
        const size_t changed = std::min(gone.size(), come.size());
        // A change or an added line carries b's line number, a removed line a's number: gone [3]
        // and come [3, 4] give Zeile 4 changed and Zeile 5 added.
        for (size_t c = 0; c < changed; ++c)
            out << line + QString::number(come[c] + 1) + QStringLiteral(": ") + a[gone[c]]
                    + QStringLiteral(" -> ") + b[come[c]];
        for (size_t c = changed; c < gone.size(); ++c)
            out << line + QString::number(gone[c] + 1) + QStringLiteral(" entfernt: ") + a[gone[c]];
        for (size_t c = changed; c < come.size(); ++c)
            out << line + QString::number(come[c] + 1) + QStringLiteral(" hinzugefügt: ")
                    + b[come[c]];
    }
}

// Groups of the block's top level that hold a nested record (a placement, a list panel).
QSet<QString> topGroups(const DumpBlock &b)
{
    QSet<QString> groups;
    for (const DumpField &f : b.fields)
        if (f.path.size() > 1)
            groups.insert(f.path.first());
    return groups;
}

void diffFields(QStringList &out, const QString &prefix, const DumpBlock &a, const DumpBlock &b)
{
    // The pointers point into a.fields and b.fields, which are not changed while they are used;
    // when a path repeats, the later field replaces the earlier one in the hash.
    QHash<QString, const DumpField *> inA;
    QHash<QString, const DumpField *> inB;
    for (const DumpField &f : a.fields)
        inA.insert(fieldKey(f), &f);
    for (const DumpField &f : b.fields)
        inB.insert(fieldKey(f), &f);
    const QSet<QString> groupsA = topGroups(a);
    const QSet<QString> groupsB = topGroups(b);
    QSet<QString> named; // groups already reported as a whole

    // A nested record that only one side has is one line, not one line per field.
    const auto gone = [&](const DumpField &f, const QSet<QString> &otherGroups, const QString &word,
                          bool withValue) {
        // Count fields are not reported on their own; the items they count are.
        if (f.isCount)
            return;
        if (f.path.size() > 1 && !otherGroups.contains(f.path.first())) {
            // Only the first field of a missing group writes the line; the group's other fields
            // are dropped.
            if (!named.contains(word + f.path.first())) {
                named.insert(word + f.path.first());
                out << prefix + f.path.first() + QLatin1Char(' ') + word;
            }
            return;
        }
        QString text = prefix + label(f) + QLatin1Char(' ') + word;
        // Only added fields carry their value; a removed field shows just its label.
        if (withValue)
            text += QStringLiteral(": ")
                + (f.isList ? f.entries.join(QStringLiteral(", ")) : f.value);
        out << text;
    };

    for (const DumpField &f : a.fields) {
        const DumpField *g = inB.value(fieldKey(f));
        if (!g) {
            gone(f, groupsB, QStringLiteral("entfernt"), false);
            continue;
        }
        if (f.isCount)
            continue;
        // Lists on both sides are compared entry by entry. Anything else, including a list on one
        // side and a value on the other, becomes one old -> new line.
        if (f.isList && g->isList)
            diffList(out, prefix, label(f), f.entries, g->entries);
        else if (f.value != g->value || f.isList != g->isList)
            out << prefix + label(f) + QStringLiteral(": ") + f.value + QStringLiteral(" -> ")
                    + g->value;
    }
    for (const DumpField &g : b.fields)
        if (!inA.contains(fieldKey(g)))
            gone(g, groupsA, QStringLiteral("hinzugefügt"), true);
}

} // namespace

QStringList DiffDumpBlocks(const QList<DumpBlock> &before, const QList<DumpBlock> &after)
{
    // Kinds in order of first appearance, before then after, so the output keeps all blocks of one
    // kind together.
    QStringList kinds;
    for (const QList<DumpBlock> *side : { &before, &after })
        for (const DumpBlock &b : *side)
            if (!kinds.contains(b.kind))
                kinds << b.kind;

    QStringList out;
    for (const QString &kind : kinds) {
        QList<const DumpBlock *> xs;
        QList<const DumpBlock *> ys;
        for (const DumpBlock &b : before)
            if (b.kind == kind)
                xs << &b;
        for (const DumpBlock &b : after)
            if (b.kind == kind)
                ys << &b;

        QList<qsizetype> partner(xs.size(), -1);
        QList<bool> taken(ys.size(), false);
        QHash<QString, QList<qsizetype>> ysByName;
        // Names can repeat: takeFirst pairs the k-th block of a name in before with the k-th block
        // of that name in after.
        for (qsizetype j = 0; j < ys.size(); ++j)
            ysByName[ys[j]->name].append(j);
        for (qsizetype i = 0; i < xs.size(); ++i) {
            QList<qsizetype> &same = ysByName[xs[i]->name];
            if (!same.isEmpty()) {
                partner[i] = same.takeFirst();
                taken[partner[i]] = true;
            }
        }
        // Renames: first records equal in every field, then objects by their ordinal number.
        // Candidates are looked up by a key, so two unrelated projects compare in linear time.
        const auto pairUp = [&](const auto &keyOf, const auto &match) {
            QHash<QString, QList<qsizetype>> open;
            for (qsizetype j = 0; j < ys.size(); ++j)
                if (!taken[j])
                    open[keyOf(*ys[j])].append(j);
            for (qsizetype i = 0; i < xs.size(); ++i) {
                if (partner[i] >= 0)
                    continue;
                // Only the first matching candidate is taken and removed, so each block of after
                // pairs at most once.
                QList<qsizetype> &candidates = open[keyOf(*xs[i])];
                for (qsizetype c = 0; c < candidates.size(); ++c) {
                    const qsizetype j = candidates[c];
                    if (match(*xs[i], *ys[j])) {
                        partner[i] = j;
                        taken[j] = true;
                        candidates.removeAt(c);
                        break;
                    }
                }
            }
        };
        // Example: object "A" renamed to "B" with nothing else changed misses the name step, but
        // has equal content keys and equal fields, so it gives one line: Objekt "A" umbenannt in
        // "B".
        pairUp(contentKey, [](const DumpBlock &x, const DumpBlock &y) { return sameFields(x, y); });
        // The identity itself is the key here, and the match refuses an empty one, so blocks
        // without an identity are never paired in this step.
        pairUp([](const DumpBlock &b) { return b.identity; },
            [](const DumpBlock &x, const DumpBlock &y) {
                return !x.identity.isEmpty() && x.identity == y.identity;
            });

        for (qsizetype i = 0; i < xs.size(); ++i) {
            const DumpBlock &x = *xs[i];
            if (partner[i] < 0) {
                out << x.header() + QStringLiteral(" entfernt");
                continue;
            }
            const DumpBlock &y = *ys[partner[i]];
            if (y.name != x.name)
                out << x.header() + QStringLiteral(" umbenannt in ") + DumpQuoted(y.name);
            // Field lines carry the new header, so after a rename they name the record as it is
            // now.
            diffFields(out, y.header() + QStringLiteral(": "), x, y);
        }
        for (qsizetype j = 0; j < ys.size(); ++j)
            if (!taken[j])
                out << ys[j]->header() + QStringLiteral(" hinzugefügt");
    }
    return out;
}

QStringList DiffProjects(const Project &before, const Project &after)
{
    return DiffDumpBlocks(ProjectDumpBlocks(before), ProjectDumpBlocks(after));
}
