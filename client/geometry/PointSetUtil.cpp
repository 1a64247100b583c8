// Operations on sets of positions.
#include "geometry/PointSetUtil.h"

#include <memory>
#include <unordered_map>
#include <utility>

#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"

namespace {

// The cast is unchecked, so a list passed to this code must hold nothing but QVPosition pointers
// or nulls.
QVPosition* At(const AQV_Lin_List& list, int i) { return static_cast<QVPosition*>(list[i]); }

// The projections of the non-null entries of a list on a line along a direction, each mapped back
// to the entry it came from. The projections are freed with the object, on every way out.
class ProjectedPositions {
public:
    ProjectedPositions() = default;
    // The object owns raw pointers through m_work; a copy would delete the same projections a
    // second time.
    ProjectedPositions(const ProjectedPositions&) = delete;
    ProjectedPositions& operator=(const ProjectedPositions&) = delete;
    ~ProjectedPositions() {
        for (int i = 0; i < m_work.num_entry(); ++i) delete At(m_work, i);
    }

    // The line runs through the first non-null entry; any line along v orders the entries alike.
    void Build(const QVVector& v, const AQV_Lin_List& list) {
        const QVPosition* base = nullptr;
        for (int i = 0; i < list.num_entry() && !base; ++i) base = At(list, i);
        for (int i = 0; i < list.num_entry(); ++i) {
            QVPosition* p = At(list, i);
            if (!p) continue;
            // The unique_ptr keeps the projection until both the map and the work list hold it, so
            // an exception in either insertion does not leak it.
            auto projection = std::make_unique<QVPosition>(p->project(*base, v));
            m_origin[projection.get()] = p;
            m_work.push(projection.get());
            projection.release();
        }
    }

    // Handed out by mutable reference so that sorting can reorder it in place. Entries may change
    // places but must not be removed, because the destructor frees just what the list still holds.
    AQV_Lin_List& Work() { return m_work; }
    QVPosition* Origin(void* projection) const {
        auto it = m_origin.find(static_cast<QVPosition*>(projection));
        return it == m_origin.end() ? nullptr : it->second;
    }

private:
    AQV_Lin_List m_work;
    // Keyed by the projection's address, not its coordinates, so entries that project to the same
    // point still lead back to their own originals.
    std::unordered_map<QVPosition*, QVPosition*> m_origin;
};

// One pass over the work list for its rearmost and foremost entries along v.
int FindExtremes(const QVVector& v, const AQV_Lin_List& work, QVPosition*& low, QVPosition*& high) {
    const double res = QV_LINEAR_RESOLUTION;
    const int n = work.num_entry();
    if (n < 2) return 0;
    QVPosition* A = At(work, 0);
    QVPosition* B = At(work, 1);
    if (!A || !B) return 0;
    // Puts A behind B along v before the scan. The test is on a unit vector, so the tolerance
    // limits the cosine of the angle to v, not a distance.
    if (normalise(*B - *A) % v < -res) std::swap(A, B);
    if (n > 2) {
        double span = (*B - *A).len();
        // An entry behind A becomes the new A; otherwise one farther from A than B becomes the new
        // B. Distance stands in for the component along v, which agrees when the entries lie on a
        // line along v. With x values 5, 2, 9, 0 and v = +x, the pair starts as 2 and 5, then 9
        // replaces 5 and 0 replaces 2, giving 0 and 9.
        for (int i = 1; i < n; ++i) {
            QVPosition* p = At(work, i);
            if (!p) continue;
            const QVVector w = *p - *A;
            if (normalise(w) % v < -res) {
                A = p;
                // The span is always measured from the current A, so it must be renewed when A
                // moves, or later entries would be compared with a stale length.
                span = (*B - *p).len();
            } else if (w.len() > span + res) {
                B = p;
                span = (*p - *A).len();
            }
        }
    }
    low = A;
    high = B;
    return 1;
}

}  // namespace

int PointSetUtil::ArePositionsCollinear(const QVPosition* positions, int count) const {
    if (!positions) return 0;
    if (count <= 2) return 1;
    // The position farthest from the first one fixes the reference direction, since a short base
    // would magnify coordinate noise in the angle.
    QVPosition far;
    double best = 0.0;
    for (int i = 1; i < count; ++i) {
        const double L = (positions[0] - positions[i]).len();
        if (L > best + QV_RESABS) {
            far = positions[i];
            best = L;
        }
    }
    const QVUnitVector d = (positions[0] - far).normalize();
    for (int i = 1; i < count; ++i) {
        const QVUnitVector e = (positions[0] - positions[i]).normalize();
        // The cross product of two unit vectors has the sine of their angle as its length, so this
        // tolerance is angular and does not grow with the distance between the positions.
        if ((d * e).len() > QV_RESABS) return 0;
    }
    return 1;
}

int PointSetUtil::FindExtremePositionsAlongDirection(const QVVector& v, const AQV_Lin_List& list, QVPosition*& low,
                                                     QVPosition*& high, int project) const {
    low = nullptr;
    high = nullptr;
    if (list.num_entry() < 2) return 0;
    if (project == 0) return FindExtremes(v, list, low, high);
    if (project != 1) return 0;

    ProjectedPositions projected;
    projected.Build(v, list);
    // Local pointers take the projections, which are freed on return; low and high receive only
    // the caller's entries and stay null if the search fails.
    QVPosition* A = nullptr;
    QVPosition* B = nullptr;
    if (!FindExtremes(v, projected.Work(), A, B)) return 0;
    low = projected.Origin(A);
    high = projected.Origin(B);
    return 1;
}

int PointSetUtil::SortPositionsAlongDirection(const QVVector& v, AQV_Lin_List& list, int project) const {
    const double res = QV_LINEAR_RESOLUTION;
    if (list.num_entry() < 2) return 0;
    if (project != 0 && project != 1) return 0;

    ProjectedPositions projected;
    if (project == 1) projected.Build(v, list);
    AQV_Lin_List& work = project == 1 ? projected.Work() : list;
    // Counts the work list, not the caller's: with project 1 the nulls are already gone, so the
    // number can be smaller than the list's.
    const int n = work.num_entry();
    if (n < 2) return 0;

    QVPosition* A = nullptr;
    QVPosition* B = nullptr;
    if (!FindExtremes(v, work, A, B)) return 0;

    if (n == 2) {
        if (At(work, 0) != A) work.swap(0, 1);
    } else {
        // The low extreme must sit in slot 0 first, because every distance below is measured from
        // it and the loop starts at slot 1.
        int index = 0;
        work.find(A, &index);
        work.swap(0, index);
        // Repeated selection of the nearest remaining entry; nulls stay where they are.
        for (int j = 1; j < n; ++j) {
            QVPosition* pj = At(work, j);
            if (!pj) continue;
            double dj = (*pj - *A).len();
            for (int i = j + 1; i < n;) {
                QVPosition* pi = At(work, i);
                if (!pi) {
                    ++i;
                    continue;
                }
                const double di = (*pi - *A).len();
                // A swap needs a gain of more than the resolution, so dj falls with each one and
                // the restarted scan must end. Distances 0, 7, 3, 5 become 0, 3, 7, 5 in the pass
                // for slot 1, then 0, 3, 5, 7 in the pass for slot 2.
                if (dj - res > di) {
                    work.swap(j, i);
                    dj = di;
                    i = j + 1;
                } else {
                    ++i;
                }
            }
        }
    }

    // Only the projections have been ordered so far; the caller's list is refilled with the
    // original entries in that order.
    if (project == 1) {
        list.DelAll();
        for (int i = 0; i < n; ++i) list.push(projected.Origin(work[i]));
    }
    return 1;
}

void PointSetUtil::ComputeCentroid(const AQV_Lin_List& list, QVPosition& sum) const {
    const int n = list.num_entry();
    if (n == 0) return;
    // The starting value of sum is divided along with the entries: an x of 3 plus entries at 1 and
    // 5 gives 9 / 2 = 4.5 instead of 3.
    for (int i = 0; i < n; ++i) {
        if (const QVPosition* p = At(list, i)) sum += *p;
    }
    sum = sum / static_cast<double>(n);
}

void PointSetUtil::DeletePositions(AQV_Lin_List& list) const {
    // A pointer may appear in the list only once, or it would be deleted twice. Other lists that
    // share these entries are left with dangling pointers.
    for (int i = 0; i < list.num_entry(); ++i) delete At(list, i);
    list.clear();
}

int PointSetUtil::ContainsPosition(const QVPosition& p, const AQV_Lin_List& list) const {
    for (int i = 0; i < list.num_entry(); ++i) {
        const QVPosition* q = At(list, i);
        if (q && *q == p) return 1;
    }
    return 0;
}

int PointSetUtil::ContainsAllPositions(const AQV_Lin_List& a, const AQV_Lin_List& b) const {
    // The test runs one way: b may hold positions that a lacks, so equal sets need a second call
    // with the lists exchanged.
    for (int i = 0; i < a.num_entry(); ++i) {
        const QVPosition* p = At(a, i);
        if (p && !ContainsPosition(*p, b)) return 0;
    }
    return 1;
}

void PointSetUtil::ConvertToProgramUnits(const QVPosition& in, QVPosition& out) const {
    const double f = 1.0 / UNIT_CONV_FACTOR;
    out = QVPosition(in.x() * f, in.y() * f, in.z() * f);
}

int PointSetUtil::ConvertPositionUnits(int from, int to, const QVPosition& in, QVPosition& out) {
    if (from == 0 || to == 0) return 0;
    // Rows are from-units, columns to-units, both in the order of the unit codes 1 to 6.
    static const double kFactor[6][6] = {
        {1, 0.001, 0.0001, 1e-06, 3.937e-05, 3.281e-06},
        {1000, 1, 0.1, 0.001, 0.039370079, 0.00328084},
        {10000, 10, 1, 0.01, 0.39370079, 0.0328084},
        {1000000, 1000, 100, 1, 39.37007874, 3.280839895},
        {25400, 25.4, 2.54, 0.0254, 1, 0.083333333},
        {304800, 304.8, 30.48, 0.3048, 12, 1},
    };
    double f = 1.0;
    // The range check guards the table index; codes outside 1 to 6 keep the factor 1. From 5 to 2
    // reads kFactor[4][1] = 25.4, so 2 inches become 50.8 millimetres.
    if (from >= 1 && from <= 6 && to >= 1 && to <= 6) f = kFactor[from - 1][to - 1];
    // The new position is complete before the assignment, so in and out may be the same object.
    out = QVPosition(in.x() * f, in.y() * f, in.z() * f);
    return 1;
}
