// The pairs of a set of positions grouped by their vector, without a list of the pairs. Every two
// positions i < j make the pair of vector P(j) - P(i) and length |P(i) - P(j)|; a pair joins the
// first group made whose key (the vector of the pair that made it) equals its vector or the
// negation (each component within QV_RESABS), else it makes a group. One pass over the pairs counts
// the groups and finds each group's front pair, the one that comes first in the pairs' order
// (descending length, then i, then j); the pairs of a group are listed only when asked for, from a
// table of the positions, so that a grid of n positions costs one pass over its n(n - 1)/2 vectors
// and no store of them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "patterns/QVPatternAlgoOptimal.h"

class QVPairVectorGroups {
public:
    struct Group {
        QVVector key;          // vector of the pair that made the group
        size_t size = 0;       // number of pairs
        QVPatternVectPair front;  // first pair in the pairs' order
        std::uint32_t ends[4][2] = {};  // the first four pairs' positions, in (i, j) order
    };

    // While a Keep lives on a thread, the groups last made there are kept and handed to the next
    // search over the very same positions: the linear and the rectangular search of one set of
    // equal holes group their pairs once.
    class Keep {
    public:
        Keep();
        ~Keep();
        Keep(const Keep&) = delete;
        Keep& operator=(const Keep&) = delete;
    };
    // The groups of the positions' pairs, kept or made; null where Build refuses the positions.
    static std::shared_ptr<QVPairVectorGroups> For(const std::vector<QVPosition>& positions);

    // Groups the pairs of the positions; false (and nothing grouped) for fewer than two positions
    // or coordinates the cell tables cannot hold (not finite, or beyond 2^29 cells).
    bool Build(const std::vector<QVPosition>& positions);

    size_t Count() const { return m_groups.size(); }
    const Group& At(size_t g) const { return m_groups[g]; }
    // The group of a vector: the first made whose key equals it or its negation; -1 for none.
    int Find(const QVVector& vector) const;
    // The pairs of a group in the pairs' order (descending length, then i, then j).
    const std::vector<QVPatternVectPair>& PairsOf(size_t g);
    // The group's pairs with either end at a or b, in the pairs' order.
    void PairsTouching(size_t g, int a, int b, std::vector<QVPatternVectPair>& out) const;

private:
    struct Slot {
        std::int32_t x = 0, y = 0, z = 0;
        int value = -1;  // -1: empty
        double vector[3] = {0.0, 0.0, 0.0};  // the key table's key (or its negation) under this cell
    };
    // A multimap from cells to ints by open addressing (entries are never removed).
    class CellTable {
    public:
        void Reset(size_t expected);
        void Insert(std::int32_t x, std::int32_t y, std::int32_t z, int value, const double* vector = nullptr);
        template <class Visit>
        void ForEach(std::int32_t x, std::int32_t y, std::int32_t z, Visit visit) const;

        size_t Home(std::int32_t x, std::int32_t y, std::int32_t z) const {
            // The cells of a grid's vectors are evenly spaced: the finish of splitmix64 spreads
            // them over the slots.
            std::uint64_t h = static_cast<std::uint32_t>(x) * 0x9E3779B97F4A7C15ull ^
                              static_cast<std::uint32_t>(y) * 0xC2B2AE3D27D4EB4Full ^
                              static_cast<std::uint32_t>(z) * 0x165667B19E3779F9ull;
            h ^= h >> 30;
            h *= 0xBF58476D1CE4E5B9ull;
            h ^= h >> 27;
            h *= 0x94D049BB133111EBull;
            h ^= h >> 31;
            return static_cast<size_t>(h) & (m_slots.size() - 1);
        }
        const std::vector<Slot>& Slots() const { return m_slots; }

    private:
        std::vector<Slot> m_slots;
        size_t m_used = 0;
    };

    std::int32_t Cell(double c) const {
        // The floor without a library call: this runs for each coordinate of every pair.
        const double scaled = (c + m_offset) * m_inverse;
        const std::int32_t t = static_cast<std::int32_t>(scaled);
        return scaled < t ? t - 1 : t;
    }
    void AddKey(int group);
    // Positions within the cell margin of the point, each once.
    template <class Visit>
    void ForPositionsNear(const QVPosition& point, Visit visit) const;
    static bool Before(const QVPatternVectPair& a, const QVPatternVectPair& b);

    std::vector<QVPosition> m_positions;
    double m_tolerance = 0.0;  // QV_RESABS when built
    int Find(double x, double y, double z) const;

    std::vector<Group> m_groups;
    std::vector<double> m_keyCoordinates;  // the groups' keys, three a group
    std::vector<std::vector<QVPatternVectPair>> m_lists;  // listed pairs per group
    std::vector<char> m_listed;
    CellTable m_keys;    // cells of every key and its negation, widened by the tolerance
    CellTable m_points;  // cell of every position
    double m_cell = 0.0;    // cell side: 64 tolerances, so that a key usually takes one cell
    double m_offset = 0.0;  // cells start off the round numbers that grid positions sit on
    double m_inverse = 0.0;
    double m_margin = 0.0;
};
