/*
 * Groups the pairs of a set of positions by difference vector, a vector and its negation counting
 * as one, so a recurring step shows as a large group. For hands out a newly built object, or the
 * kept one while a Keep is alive and the positions are the same. Build fills one cell table with
 * the group keys and another with the positions; PairsOf and PairsTouching recover a group's pairs
 * from these, since larger groups do not store them all.
 */
#include "patterns/QVPairVectorGroups.h"

#include <algorithm>
#include <cmath>

#include "geometry/QVTolerance.h"

namespace {

// Cells are counted in 32 bits; pair vectors reach twice the largest coordinate, which must stay
// below 2^29 cells so that a cell, widened by one, never overflows.
constexpr double kMaxCells = 536870912.0;

// QVVector's equality: each component strictly within QV_RESABS.
inline bool Near(double a, double b, double r) { return b - r < a && a < b + r; }

struct Kept {
    int depth = 0;
    std::shared_ptr<QVPairVectorGroups> last;
};
// One object per thread, kept while at least one Keep is alive on it; depth counts nested Keeps,
// and the end of the outermost drops the object.
thread_local Kept t_kept;

// Equality is exact and in order, because the groups refer to positions by index and a reused
// object has to give the very vectors a new Build would.
bool SamePositions(const std::vector<QVPosition>& a, const std::vector<QVPosition>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x() != b[i].x() || a[i].y() != b[i].y() || a[i].z() != b[i].z()) return false;
    return true;
}

}  // namespace

QVPairVectorGroups::Keep::Keep() { ++t_kept.depth; }

QVPairVectorGroups::Keep::~Keep() {
    if (--t_kept.depth == 0) t_kept.last.reset();
}

// Null when Build refuses the positions, and then the kept object stays as it was. A reused object
// brings along the pair lists PairsOf has already filled.
std::shared_ptr<QVPairVectorGroups> QVPairVectorGroups::For(const std::vector<QVPosition>& positions) {
    if (t_kept.depth > 0 && t_kept.last && t_kept.last->m_tolerance == QV_RESABS &&
        SamePositions(t_kept.last->m_positions, positions))
        return t_kept.last;
    auto made = std::make_shared<QVPairVectorGroups>();
    if (!made->Build(positions)) return nullptr;
    if (t_kept.depth > 0) t_kept.last = made;
    return made;
}

// ---------------------------------------------------------------------------------------------
// Cell table
// ---------------------------------------------------------------------------------------------

void QVPairVectorGroups::CellTable::Reset(size_t expected) {
    // The capacity is a power of two so that a mask can wrap the probe. Reset(256) gives 512
    // slots; the 257th entry finds 2 * 257 > 512 and doubles the table.
    size_t capacity = 64;
    while (capacity < 2 * expected) capacity *= 2;
    m_slots.assign(capacity, Slot{});
    m_used = 0;
}

void QVPairVectorGroups::CellTable::Insert(std::int32_t x, std::int32_t y, std::int32_t z, int value,
                                           const double* vector) {
    // At least half of the slots stay empty, which is what ends each probe loop. Re-inserting
    // counts every entry anew, hence the zero in m_used.
    if (2 * (m_used + 1) > m_slots.size()) {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(old.size() * 2, Slot{});
        m_used = 0;
        for (const Slot& s : old)
            if (s.value >= 0) Insert(s.x, s.y, s.z, s.value, s.vector);
    }
    for (size_t at = Home(x, y, z);; at = (at + 1) & (m_slots.size() - 1)) {
        Slot& s = m_slots[at];
        if (s.value < 0) {
            s = {x, y, z, value, {0.0, 0.0, 0.0}};
            if (vector) std::copy(vector, vector + 3, s.vector);
            ++m_used;
            return;
        }
    }
}

template <class Visit>
void QVPairVectorGroups::CellTable::ForEach(std::int32_t x, std::int32_t y, std::int32_t z, Visit visit) const {
    // Entries are never removed singly, so the first empty slot ends the search. One cell may hold
    // several values, and each is visited.
    for (size_t at = Home(x, y, z);; at = (at + 1) & (m_slots.size() - 1)) {
        const Slot& s = m_slots[at];
        if (s.value < 0) return;
        if (s.x == x && s.y == y && s.z == z) visit(s.value);
    }
}

// ---------------------------------------------------------------------------------------------
// Groups
// ---------------------------------------------------------------------------------------------

bool QVPairVectorGroups::Before(const QVPatternVectPair& a, const QVPatternVectPair& b) {
    // Longest first, with the indices breaking ties, so a list's order does not depend on the
    // order in which its pairs were found.
    if (a.length != b.length) return a.length > b.length;
    if (a.first != b.first) return a.first < b.first;
    return a.second < b.second;
}

// The key and its negation go into every cell that their tolerance boxes (widened by half a
// tolerance against rounding) reach, so that a vector finds every key equal to it in its own cell.
void QVPairVectorGroups::AddKey(int group) {
    const double* key = &m_keyCoordinates[3 * static_cast<size_t>(group)];
    for (double sign : {1.0, -1.0}) {
        const double v[3] = {sign * key[0], sign * key[1], sign * key[2]};
        std::int32_t lo[3], hi[3];
        for (int k = 0; k < 3; ++k) {
            // The box is 3 tolerances wide and a cell 64, so it crosses at most one cell boundary
            // per axis: a key takes one to eight slots for each sign.
            lo[k] = Cell(v[k] - m_margin);
            hi[k] = Cell(v[k] + m_margin);
        }
        for (std::int32_t x = lo[0]; x <= hi[0]; ++x)
            for (std::int32_t y = lo[1]; y <= hi[1]; ++y)
                for (std::int32_t z = lo[2]; z <= hi[2]; ++z) m_keys.Insert(x, y, z, group, v);
    }
}

int QVPairVectorGroups::Find(const QVVector& vector) const { return Find(vector.x(), vector.y(), vector.z()); }

// Gives the lowest-numbered group whose key or negated key equals the vector within the tolerance,
// or -1. Two keys can both fit one vector, and taking the lowest number makes the answer
// independent of the order of the slots.
int QVPairVectorGroups::Find(double x, double y, double z) const {
    // Written out rather than through ForEach: this runs once for every pair.
    const double r = QV_RESABS;
    const std::int32_t cx = Cell(x), cy = Cell(y), cz = Cell(z);
    int found = -1;
    const std::vector<Slot>& slots = m_keys.Slots();
    const size_t mask = slots.size() - 1;
    for (size_t at = m_keys.Home(cx, cy, cz);; at = (at + 1) & mask) {
        const Slot& s = slots[at];
        if (s.value < 0) return found;
        if (s.x != cx || s.y != cy || s.z != cz || (found >= 0 && s.value >= found)) continue;
        // The slot holds the key or its negation, whichever lies in this cell.
        if (Near(s.vector[0], x, r) && Near(s.vector[1], y, r) && Near(s.vector[2], z, r)) found = s.value;
    }
}

// Each pair is taken once, with i < j, and joins the group Find names or founds one with its own
// vector as key. The corners (0,0), (10,0), (10,10), (0,10) have six pairs in four groups:
// opposite sides share a group, the last pair (-10,0) joining (10,0) by negation, and each
// diagonal stands alone. False comes back for fewer than two positions, a tolerance that is not
// positive, or coordinates that are not finite or too large.
bool QVPairVectorGroups::Build(const std::vector<QVPosition>& positions) {
    m_groups.clear();
    m_lists.clear();
    m_listed.clear();
    m_positions = positions;
    m_tolerance = QV_RESABS;
    const size_t n = positions.size();
    if (n < 2 || !(QV_RESABS > 0.0)) return false;
    m_cell = 64.0 * QV_RESABS;
    m_offset = 0.381966 * m_cell;
    m_inverse = 1.0 / m_cell;
    m_margin = 1.5 * QV_RESABS;
    // The limit is 2^27 cells: with a tolerance of 1e-6 a cell is 0.000064 wide, and coordinates
    // up to about 8589 are accepted.
    for (const QVPosition& p : positions)
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(p[k]) || std::fabs(p[k]) / m_cell > kMaxCells / 4) return false;
    m_keys.Reset(256);
    m_points.Reset(n);
    for (size_t i = 0; i < n; ++i)
        m_points.Insert(Cell(positions[i].x()), Cell(positions[i].y()), Cell(positions[i].z()), static_cast<int>(i));

    // The pass over the pairs reads plain coordinates: QVPosition's accessors are calls.
    std::vector<double> xyz(3 * n);
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) xyz[3 * i + static_cast<size_t>(k)] = positions[i][k];
    m_keyCoordinates.clear();
    std::vector<double> frontSquares;
    for (size_t i = 0; i < n; ++i) {
        const double px = xyz[3 * i], py = xyz[3 * i + 1], pz = xyz[3 * i + 2];
        for (size_t j = i + 1; j < n; ++j) {
            // The vector as QVPosition's difference gives it, its square as QVVector::len sums it,
            // so that the root of the square is the pair's distance.
            const double wx = xyz[3 * j] - px, wy = xyz[3 * j + 1] - py, wz = xyz[3 * j + 2] - pz;
            const double square = wx * wx + wy * wy + wz * wz;
            int g = Find(wx, wy, wz);
            if (g < 0) {
                g = static_cast<int>(m_groups.size());
                Group made;
                made.key = QVVector(wx, wy, wz);
                made.front = QVPatternVectPair(made.key, std::sqrt(square), static_cast<int>(i), static_cast<int>(j));
                m_groups.push_back(made);
                m_keyCoordinates.insert(m_keyCoordinates.end(), {wx, wy, wz});
                frontSquares.push_back(square);
                AddKey(g);
            } else if (square > frontSquares[static_cast<size_t>(g)]) {
                // Pairs come in (i, j) order: a later pair goes in front only when strictly longer.
                Group& group = m_groups[static_cast<size_t>(g)];
                // Unequal squares can have the same rounded root, so the lengths are compared too;
                // on a tie the earlier pair stays in front, as Before would order them.
                const double length = std::sqrt(square);
                if (length > group.front.length) {
                    group.front = QVPatternVectPair(QVVector(wx, wy, wz), length, static_cast<int>(i), static_cast<int>(j));
                    frontSquares[static_cast<size_t>(g)] = square;
                }
            }
            // Looked up again, since the push_back above can move the groups. Only the first four
            // pairs are stored, while size counts them all.
            Group& home = m_groups[static_cast<size_t>(g)];
            if (home.size < 4) {
                home.ends[home.size][0] = static_cast<std::uint32_t>(i);
                home.ends[home.size][1] = static_cast<std::uint32_t>(j);
            }
            ++home.size;
        }
    }
    m_lists.resize(m_groups.size());
    m_listed.assign(m_groups.size(), 0);
    return true;
}

template <class Visit>
void QVPairVectorGroups::ForPositionsNear(const QVPosition& point, Visit visit) const {
    // The box reaches 3 tolerances to each side and whole cells are visited, so visit also gets
    // positions outside it and callers must test the vector themselves.
    std::int32_t lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = Cell(point[k] - 2.0 * m_margin);
        hi[k] = Cell(point[k] + 2.0 * m_margin);
    }
    for (std::int32_t x = lo[0]; x <= hi[0]; ++x)
        for (std::int32_t y = lo[1]; y <= hi[1]; ++y)
            for (std::int32_t z = lo[2]; z <= hi[2]; ++z) m_points.ForEach(x, y, z, visit);
}

// The list is built at the first request and kept. Groups of more than four pairs are searched for
// again through the table of positions.
const std::vector<QVPatternVectPair>& QVPairVectorGroups::PairsOf(size_t g) {
    std::vector<QVPatternVectPair>& list = m_lists[g];
    if (m_listed[g]) return list;
    m_listed[g] = 1;
    if (m_groups[g].size <= 4) {
        // A small group keeps its pairs' positions.
        for (size_t k = 0; k < m_groups[g].size; ++k) {
            const size_t i = m_groups[g].ends[k][0], j = m_groups[g].ends[k][1];
            list.emplace_back(m_positions[j] - m_positions[i], m_positions[i].distance(m_positions[j]),
                              static_cast<int>(i), static_cast<int>(j));
        }
        std::sort(list.begin(), list.end(), Before);
        return list;
    }
    list.reserve(m_groups[g].size);
    // A pair's vector is within a tolerance of its group's key (or its negation), so its second
    // end lies near the first end moved by the key; each find is kept when its vector finds the
    // group, and once (the ends of one position are few).
    const QVVector& key = m_groups[g].key;
    for (size_t i = 0; i < m_positions.size(); ++i) {
        const QVPosition& p = m_positions[i];
        const size_t start = list.size();
        for (const QVVector& step : {key, -key})
            ForPositionsNear(p + step, [&](int j) {
                if (j <= static_cast<int>(i)) return;
                const QVVector w = m_positions[static_cast<size_t>(j)] - p;
                // The candidate may merely lie in the same cell, or its vector may belong to a
                // lower-numbered group.
                if (Find(w) != static_cast<int>(g)) return;
                // With a very short key both steps can reach the same cell, and j would be listed
                // twice.
                for (size_t s = start; s < list.size(); ++s)
                    if (list[s].second == j) return;
                list.emplace_back(w, p.distance(m_positions[static_cast<size_t>(j)]), static_cast<int>(i), j);
            });
    }
    std::sort(list.begin(), list.end(), Before);
    return list;
}

// Finds the pairs of group g that have a or b as an end, without building the group's full list.
// An index out of range, such as -1, is skipped.
void QVPairVectorGroups::PairsTouching(size_t g, int a, int b, std::vector<QVPatternVectPair>& out) const {
    out.clear();
    const QVVector& key = m_groups[g].key;
    for (int end : {a, b}) {
        if (end < 0 || end >= static_cast<int>(m_positions.size())) continue;
        const QVPosition& p = m_positions[static_cast<size_t>(end)];
        for (const QVVector& step : {key, -key})
            ForPositionsNear(p + step, [&](int other) {
                if (other == end) return;
                const int i = std::min(end, other), j = std::max(end, other);
                const QVVector w = m_positions[static_cast<size_t>(j)] - m_positions[static_cast<size_t>(i)];
                if (Find(w) != static_cast<int>(g)) return;
                // The pair of a and b itself is reached from both ends.
                for (const QVPatternVectPair& seen : out)
                    if (seen.first == i && seen.second == j) return;
                out.emplace_back(w, m_positions[static_cast<size_t>(i)].distance(m_positions[static_cast<size_t>(j)]), i,
                                 j);
            });
    }
    std::sort(out.begin(), out.end(), Before);
}
