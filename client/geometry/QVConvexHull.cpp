// Planar and spatial convex hulls.
#include "geometry/QVConvexHull.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>

#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"

namespace {

// The smallest positive normalised double: the padding of a new hull object and the start of the
// running candidate distance of the 3-D hull.
constexpr double kTiny = 2.2250738585072014e-308;

// Start point and its vector from the origin for the angular sort of FitConvexHull2D. The list's
// sort calls a plain comparison function, so the two live here for the length of one sort.
QVPosition g_scanStart;
QVVector g_scanReference;

double ScanAngle(void* item) {
    const QVPosition* q = static_cast<const QVPosition*>(item);
    return QVConvexHull::PlanarAngle(g_scanReference, *q - g_scanStart);
}

// Orders items by increasing scan angle; angles within QV_RESABS of each other are unordered.
int CompareScanAngle(void* pivot, void* item) {
    // The result tells where item lies relative to pivot, the reverse of the usual compare(a, b):
    // for a pivot at 0.5 and an item at 0.2 it is -1, so the item sorts before the pivot.
    if (!pivot || !item) return 0;
    const double a = ScanAngle(pivot);
    const double b = ScanAngle(item);
    if (b < a - QV_RESABS) return -1;
    if (b > a + QV_RESABS) return 1;
    return 0;
}

QVPosition* At(const AQV_Lin_List& list, int i) { return static_cast<QVPosition*>(list[i]); }

// The middle point of the triple turns the wrong way (or not at all enough) for a counter-clockwise
// hull; collinear and nearly collinear middle points do not count.
bool IsConcave(const QVPosition* u1, const QVPosition* u2, const QVPosition* u3) {
    if (!u1 || !u2 || !u3) return false;
    // The angle is measured counter-clockwise at u2, from the way back to u1 to the way on to u3.
    // (0,0), (1,0), (1,1) turns left and gives 3 pi/2, which is kept; (0,0), (1,0), (1,-1) turns
    // right and gives pi/2, which is concave.
    return QVConvexHull::PlanarAngle(*u1 - *u2, *u3 - *u2) < QV_PI - QV_RESABS;
}

double Cross(const QVPosition& o, const QVPosition& a, const QVPosition& b) {
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// Working state of one incremental 3-D hull over the caller's points.
class Hull3D {
public:
    // The points are held by reference while flags and queue entries name them by index, so the
    // vector has to outlive the hull and must not be reordered or resized once it is built.
    Hull3D(const HullFitContext& context, const std::vector<QVPosition*>& points)
        : m_ctx(context), m_points(points), m_inside(points.size(), 0) {}

    // Faces are only appended, never erased: a face that leaves the hull has its flag in m_alive
    // cleared instead. That keeps the face indices in m_queue and in the visible and created lists
    // valid.
    void AddFace(const QVPosition* a, const QVPosition* b, const QVPosition* c) {
        HullFace face;
        face.SetCorners(a, b, c);
        m_faces.push_back(face);
        m_alive.push_back(1);
    }

    // Offers a point to the hull; on failure the alive flags are as before the attempt.
    bool Offer(const QVPosition* p, std::vector<int>* visibleOut, std::vector<int>* newFacesOut) {
        // Expand clears the flags of the visible faces before it knows whether the expansion
        // works, and appends faces only after its last check. Restoring the flags is therefore
        // enough to undo a failed attempt.
        const std::vector<int> saved = m_alive;
        std::vector<int> visible, created;
        if (Expand(p, visible, created)) {
            if (visibleOut) *visibleOut = visible;
            if (newFacesOut) *newFacesOut = created;
            return true;
        }
        m_alive = saved;
        return false;
    }

    void Run() {
        std::fill(m_inside.begin(), m_inside.end(), 0);
        MarkInside();
        for (int f = 0; f < static_cast<int>(m_faces.size()); ++f) {
            if (m_alive[f]) QueueCandidate(f);
        }
        while (!m_queue.empty()) {
            auto top = std::prev(m_queue.end());  // greatest distance; of equal ones the last entered
            if (top->first < m_ctx.planeTolerance) break;
            const Entry entry = top->second;
            m_queue.erase(top);
            std::vector<int> visible, created;
            // A refused point stays unmarked in m_inside, so Output still reports it unless a
            // later expansion encloses it. The face whose entry was taken gets no further
            // candidate.
            if (!Offer(m_points[entry.point], &visible, &created)) continue;
            MarkInside();
            for (auto it = m_queue.begin(); it != m_queue.end();) {
                if (std::find(visible.begin(), visible.end(), it->second.face) != visible.end()) {
                    it = m_queue.erase(it);
                } else {
                    ++it;
                }
            }
            for (int f : created) QueueCandidate(f);
        }
    }

    void Output(std::vector<const QVPosition*>& hullPoints, std::vector<QVTessFacet*>& facets) const {
        for (size_t f = 0; f < m_faces.size(); ++f) {
            if (!m_alive[f]) continue;
            // Corners are written per face, so a corner shared by several faces appears several
            // times: a plain tetrahedron yields 12 entries for its 4 corners.
            hullPoints.push_back(m_faces[f].q0);
            hullPoints.push_back(m_faces[f].q1);
            hullPoints.push_back(m_faces[f].q2);
        }
        for (size_t i = 0; i < m_points.size(); ++i) {
            // A hull corner lies in the planes of its own faces and behind the others, so
            // MarkInside has flagged it and it is not repeated here.
            if (!m_inside[i]) hullPoints.push_back(m_points[i]);
        }
        for (size_t f = 0; f < m_faces.size(); ++f) {
            if (!m_alive[f]) continue;
            const HullFace& face = m_faces[f];
            auto facet = std::make_unique<QVTessFacet>();
            facet->SetNormal(face.normal);
            std::unique_ptr<QVTessVertex> v0 = std::make_unique<QVTessVertex>(*face.q0);
            std::unique_ptr<QVTessVertex> v1 = std::make_unique<QVTessVertex>(*face.q1);
            std::unique_ptr<QVTessVertex> v2 = std::make_unique<QVTessVertex>(*face.q2);
            QVTessVertex* vertices[3] = {v0.release(), v1.release(), v2.release()};
            facet->SetVertices(vertices);
            facets.push_back(facet.get());
            facet.release();
        }
    }

private:
    struct Entry {
        int face;
        int point;
    };

    bool Sees(const HullFace& face, const QVPosition& p) const {
        const QVPosition q = p.project_on_plane(face.centroid, face.normal);
        // len() has no sign, so the side comes from the direction of the offset: for a normal of
        // +z, a point 3 above the plane gives c = 1 and is seen, one 3 below gives c = -1 and is
        // not. The early return keeps points within the tolerance of the plane from counting as
        // visible.
        const double d = (p - q).len();
        if (d > -m_ctx.planeTolerance && d < m_ctx.planeTolerance) return false;
        const double c = normalise(p - q) % face.normal;
        return c > 1.0 - QV_RESABS && c < 1.0 + QV_RESABS;
    }

    void MarkInside() {
        for (size_t i = 0; i < m_points.size(); ++i) {
            if (m_inside[i]) continue;
            bool seen = false;
            for (size_t f = 0; f < m_faces.size() && !seen; ++f) {
                seen = m_alive[f] && Sees(m_faces[f], *m_points[i]);
            }
            if (!seen) m_inside[i] = 1;
        }
    }

    void QueueCandidate(int f) {
        double best = kTiny;
        int chosen = -1;
        for (size_t i = 0; i < m_points.size(); ++i) {
            if (m_inside[i]) continue;
            const double d = m_faces[f].SignedDistance(*m_points[i]);
            if (d > best + QV_RESABS) {
                best = d;
                chosen = static_cast<int>(i);
            }
        }
        if (chosen >= 0 && best >= QV_RESABS) m_queue.insert({best, Entry{f, chosen}});
    }

    bool Expand(const QVPosition* p, std::vector<int>& visible, std::vector<int>& created) {
        for (size_t f = 0; f < m_faces.size(); ++f) {
            if (m_alive[f] && Sees(m_faces[f], *p)) visible.push_back(static_cast<int>(f));
        }
        for (int f : visible) m_alive[f] = 0;

        // An edge inside the visible region occurs twice, once per direction, in two neighbouring
        // faces. Cancelling these pairs leaves the horizon, the border between the removed and the
        // surviving faces.
        std::vector<HullEdge> edges;
        for (int f : visible) {
            for (const HullEdge& e : m_faces[f].edges) edges.push_back(e);
        }
        std::vector<char> matched(edges.size(), 0);
        std::vector<HullEdge> horizon;
        for (size_t i = 0; i < edges.size(); ++i) {
            if (matched[i]) continue;
            size_t twin = edges.size();
            for (size_t j = i + 1; j < edges.size() && twin == edges.size(); ++j) {
                if (edges[i].IsTwinOf(edges[j])) twin = j;
            }
            if (twin < edges.size()) {
                matched[twin] = 1;
            } else {
                horizon.push_back(edges[i]);
            }
        }
        // A visible region without interior vertices has two more horizon edges than faces.
        if (horizon.size() != visible.size() + 2) return false;
        // One visible face leaves 3 horizon edges and two neighbours leave 4, as 6 edges lose one
        // pair. Three faces around a common corner leave 3 where 5 are needed, so a point that
        // would swallow that corner is refused, and so is one that sees no face (0 against 2).
        for (const HullEdge& e : horizon) {
            created.push_back(static_cast<int>(m_faces.size()));
            // A horizon edge keeps the direction it had in the removed face. The surviving
            // neighbour holds its reverse, so the new face is wound like the old one and its
            // normal points outwards too.
            AddFace(p, e.start, e.end);
        }
        return true;
    }

    HullFitContext m_ctx;
    const std::vector<QVPosition*>& m_points;
    std::vector<HullFace> m_faces;
    std::vector<int> m_alive;
    std::vector<int> m_inside;
    // Distance in front of a face mapped to that face and its farthest point, with at most one
    // entry per live face.
    std::multimap<double, Entry> m_queue;
};

}  // namespace

int HullEdge::IsTwinOf(const HullEdge& other) const {
    if (!start || !end || !other.start || !other.end) return 0;
    return (start->ArePosSame(*other.end, 1e-8) && end->ArePosSame(*other.start, 1e-8)) ? 1 : 0;
}

void HullFace::SetCorners(const QVPosition* a, const QVPosition* b, const QVPosition* c) {
    if (!a || !b || !c) return;
    q0 = a;
    q1 = b;
    q2 = c;
    edges[0].start = a;
    edges[0].end = b;
    edges[1].start = b;
    edges[1].end = c;
    edges[2].start = c;
    edges[2].end = a;
    centroid = (*a + *b + *c) / 3.0;
    normal = normalise((*b - *a) * (*c - *b));
}

double HullFace::SignedDistance(const QVPosition& p) const { return (p - centroid) % normal; }

QVConvexHull::QVConvexHull() : m_padding(kTiny) {}

QVConvexHull& QVConvexHull::operator=(const QVConvexHull& other) {
    m_padding = other.m_padding;
    return *this;
}

double QVConvexHull::PlanarAngle(const QVVector& a, const QVVector& b) {
    const double tol = QV_RESABS;
    const double d = a.normalize() % b.normalize();
    const QVVector w = a * b;
    // For opposite vectors the cross product vanishes and its direction means nothing, so the half
    // turn is returned before the sign test.
    if (d > -1.0 - tol && d < -1.0 + tol && w.len() < tol) return QV_PI;
    double theta = std::acos(d);
    const QVUnitVector u = w.normalize();
    auto nearMinusOne = [tol](double c) { return c > -1.0 - tol && c < -1.0 + tol; };
    // A cross product that points down a coordinate axis means a clockwise turn seen from the
    // positive side. From (1,0,0) to (0,-1,0) acos gives pi/2 and the cross product is -z, so
    // theta becomes -pi/2 and then 3 pi/2.
    if (nearMinusOne(u.x()) || nearMinusOne(u.y()) || nearMinusOne(u.z())) theta = -theta;
    if (theta < 0.0) theta += 2.0 * QV_PI;
    return theta;
}

int QVConvexHull::FitConvexHull2D(const QVVector& reference, AQV_Lin_List& points, AQV_Lin_List& removed) {
    const int n = points.num_entry();
    if (n < 3) return 0;

    // Start point: the least angle from the reference about the origin; the first of near-equal
    // angles wins.
    double least = QV_PI_2;
    int chosen = 0;
    for (int i = 0; i < n; ++i) {
        const QVPosition* p = At(points, i);
        if (!p) continue;
        const double a = PlanarAngle(reference, QVVector(p->x(), p->y(), p->z()));
        if (a < least - QV_RESABS) {
            least = a;
            chosen = i;
        }
    }
    QVPosition* start = At(points, chosen);
    if (!start) return 0;

    // CompareScanAngle reads these two, so they are set before the sort. The start itself is taken
    // out for the sort, as it has no direction from itself, and then goes to the front.
    g_scanStart = *start;
    g_scanReference = QVVector(start->x(), start->y(), start->z());
    points.remove(chosen);
    points.qsort(CompareScanAngle, 0, -1);
    points.ins(start, 0);

    // Forward scan: a middle point that turns the wrong way leaves, and the same place is tested
    // again with the next two points.
    int i = 0;
    while (i < points.num_entry() - 2) {
        if (IsConcave(At(points, i), At(points, i + 1), At(points, i + 2))) {
            void* middle = points[i + 1];
            points.remove(i + 1);
            removed.push(middle);
        } else {
            ++i;
        }
    }

    // The forward scan never looks at the turns around the closing pair (last, first); a point
    // that turns the wrong way there is no hull corner either.
    bool changed = true;
    // A pass removes one point at most, because a removal changes the neighbours at the seam. With
    // five points it tests the turn at index 4 through (3, 4, 0), then the turn at index 0 through
    // (4, 0, 1). Since index 0 can be removed, the result need not begin with the start point.
    while (changed && points.num_entry() > 3) {
        changed = false;
        const int m = points.num_entry();
        if (IsConcave(At(points, m - 2), At(points, m - 1), At(points, 0))) {
            void* last = points[m - 1];
            points.remove(m - 1);
            removed.push(last);
            changed = true;
        } else if (IsConcave(At(points, m - 1), At(points, 0), At(points, 1))) {
            void* first = points[0];
            points.remove(0);
            removed.push(first);
            changed = true;
        }
    }
    return 1;
}

int QVConvexHull::ProjectAlongDirection(const QVUnitVector& direction, const std::vector<const QVPosition*>& points,
                                        std::vector<QVPosition>& work, QVTransf& back, double& zmin, double& zmax,
                                        int& mode) {
    if (points.size() < 3 || direction == QVNullUnitVector) return 0;
    if (!points[0]) return 0;
    const QVPosition P0 = *points[0];
    mode = parallel(direction, QVZAxis, 1e-8);
    QVTransf forward;
    if (mode == 0) AlignVectors(P0, direction, P0, QVZAxis, forward, back, 1);
    // P0 is both source and target point of the rotation, so its z is the same before and after
    // and can start both extremes in every mode.
    zmin = zmax = P0.z();
    work.clear();
    for (const QVPosition* p : points) {
        if (!p) continue;
        QVPosition q = *p;
        // In mode -1 the copies stay in the caller's frame, where z falls along the direction. For
        // points between z = 2 and z = 9 the lowest level along -z is then zmax = 9.
        if (mode == 0) q *= forward;
        const double z = q.z();
        if (z < zmin - 1e-8) {
            zmin = z;
        } else if (z > zmax + 1e-8) {
            zmax = z;
        }
        work.push_back(q);
    }
    return 1;
}

int QVConvexHull::MonotoneChainHull2D(std::vector<QVPosition>& points, std::vector<QVPosition>& outline) {
    std::sort(points.begin(), points.end(), [](const QVPosition& a, const QVPosition& b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    std::vector<QVPosition> kept;
    for (const QVPosition& p : points) {
        if (!kept.empty()) {
            const double dx = p.x() - kept.back().x();
            const double dy = p.y() - kept.back().y();
            if ((std::fabs(dx) < 1e-7 && std::fabs(dy) < 1e-7) || dx * dx + dy * dy < 9.999999999999998e-15) continue;
        }
        kept.push_back(p);
    }
    const int m = static_cast<int>(kept.size());
    if (m < 3) return 0;

    std::vector<QVPosition> chain(2 * m);
    int k = 0;
    for (int i = 0; i < m; ++i) {
        while (k >= 2 && Cross(chain[k - 2], chain[k - 1], kept[i]) <= 0.0) --k;
        chain[k++] = kept[i];
    }
    // The upper chain runs back from right to left, and lower keeps its pops from reaching into
    // the finished lower chain. For the unit square the first pass leaves (0,0), (1,0), (1,1); the
    // second adds (0,1) and closes on (0,0).
    for (int i = m - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && Cross(chain[k - 2], chain[k - 1], kept[i]) <= 0.0) --k;
        chain[k++] = kept[i];
    }
    --k;  // the last point repeats the first
    outline.insert(outline.end(), chain.begin(), chain.begin() + k);
    return outline.size() > 2 ? 1 : 0;
}

int QVConvexHull::FindConvexHull2DInUserDir(const QVUnitVector& direction, const AqvLinkList<const QVPosition>& points,
                                            AqvLinkList<QVPosition>& outline, double& depth) const {
    std::vector<const QVPosition*> input;
    for (int i = 0; i < points.num_entry(); ++i) input.push_back(points.GetAtOrNull(i));
    std::vector<QVPosition> work;
    QVTransf back;
    double zmin = 0.0, zmax = 0.0;
    int mode = 0;
    if (!ProjectAlongDirection(direction, input, work, back, zmin, zmax, mode)) return 0;
    // depth is written before the outline is built, so it is set even when the hull then fails.
    depth = std::fabs(zmax - zmin);
    for (QVPosition& w : work) w.set_z(0.0);
    std::vector<QVPosition> chain;
    if (!MonotoneChainHull2D(work, chain)) return 0;
    for (const QVPosition& c : chain) {
        auto p = std::make_unique<QVPosition>(c);
        p->set_z(zmin);
        if (mode == 0) *p *= back;
        if (mode == -1) p->set_z(zmax);
        outline.push(p.get());
        p.release();
    }
    return 1;
}

int QVConvexHull::ConvexHull3D(HullFitContext& context, std::vector<QVPosition*>& points,
                               std::vector<const QVPosition*>& hullPoints, std::vector<QVTessFacet*>& facets) {
    const double tol = QV_RESABS;
    const int n = static_cast<int>(points.size());
    if (n == 0) return 0;
    for (const QVPosition* p : points) {
        if (!p) return 0;
    }

    // 1. Extreme points: least and greatest x, then y and z points that differ from those found.
    const QVPosition* E[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    auto byAxis = [&points](int axis) {
        std::sort(points.begin(), points.end(),
                  [axis](const QVPosition* a, const QVPosition* b) { return (*a)[axis] < (*b)[axis]; });
    };
    auto distinct = [&E, tol](const QVPosition* p, int count) {
        for (int k = 0; k < count; ++k) {
            if (p->ArePosSame(*E[k], tol)) return false;
        }
        return true;
    };
    // Looks from both ends of the current axis order for the first point that differs from those
    // already in E, and fails when there is none. For the six tips of an octahedron E becomes -x,
    // +x, -y, +y, -z, +z. E holds the pointers themselves, so the next sort does not disturb it.
    auto walkBothEnds = [&](int first) {
        const QVPosition* low = nullptr;
        const QVPosition* high = nullptr;
        for (int i = 0; i < n && !(low && high); ++i) {
            if (!low && distinct(points[i], first)) low = points[i];
            if (!high && distinct(points[n - 1 - i], first)) high = points[n - 1 - i];
        }
        if (!low || !high) return false;
        E[first] = low;
        E[first + 1] = high;
        return true;
    };
    byAxis(0);
    E[0] = points.front();
    E[1] = points.back();
    byAxis(1);
    if (!walkBothEnds(2)) return 0;
    byAxis(2);
    if (!walkBothEnds(4)) return 0;

    // 2. Tolerances.
    if (context.explicitPadding) {
        context.pointTolerance = context.planeTolerance / 0.1;
    } else {
        QVPosition extremes[6];
        for (int k = 0; k < 6; ++k) extremes[k] = *E[k];
        const QVBox box = CreateBoxFromPoints(extremes, 6);
        // The least extent of the box sets the scale: sides 10, 4 and 2 give a point tolerance of
        // 0.2 and a plane tolerance of 0.02.
        const double m = std::min({box.x_range().length(), box.y_range().length(), box.z_range().length()});
        context.pointTolerance = 0.1 * m;
        context.planeTolerance = 0.1 * context.pointTolerance;
    }

    // 3. Initial tetrahedron.
    bool used[6] = {true, true, false, false, false, false};
    const QVUnitVector axis = normalise(*E[1] - *E[0]);
    int a = -1;
    double best = context.pointTolerance;
    // The third corner is the extreme farthest from the line through E[0] and E[1]. Starting best
    // at the point tolerance rejects sets that are nearly collinear; the next loop does the same
    // for nearly flat ones.
    for (int k = 2; k < 6; ++k) {
        const double d = (*E[k] - E[k]->project(*E[0], axis)).len();
        if (d > best) {
            best = d;
            a = k;
        }
    }
    if (a < 0) return 0;
    used[a] = true;
    const QVUnitVector nrm = normalise((*E[1] - *E[0]) * (*E[a] - *E[1]));
    if (nrm == QVNullUnitVector) return 0;
    int b = -1;
    best = context.pointTolerance;
    for (int k = 2; k < 6; ++k) {
        if (used[k]) continue;
        const double d = (*E[k] - E[k]->project_on_plane(*E[0], nrm)).len();
        if (d > best) {
            best = d;
            b = k;
        }
    }
    if (b < 0) return 0;
    used[b] = true;

    Hull3D hull(context, points);
    // A negative product puts E[b] behind the triangle E[0], E[1], E[a], so that order already
    // faces outwards; otherwise it is reversed. In both branches neighbouring faces run their
    // common edge in opposite directions, which IsTwinOf relies on.
    if (nrm % normalise(*E[b] - *E[0]) < -tol) {
        hull.AddFace(E[0], E[1], E[a]);
        hull.AddFace(E[0], E[b], E[1]);
        hull.AddFace(E[1], E[b], E[a]);
        hull.AddFace(E[a], E[b], E[0]);
    } else {
        hull.AddFace(E[0], E[a], E[1]);
        hull.AddFace(E[0], E[1], E[b]);
        hull.AddFace(E[1], E[a], E[b]);
        hull.AddFace(E[a], E[0], E[b]);
    }
    for (int k = 2; k < 6; ++k) {
        // A refusal can be ignored here: these extremes are also in points, and Run considers them
        // again.
        if (!used[k]) hull.Offer(E[k], nullptr, nullptr);
    }

    // 4 to 8. Grow the hull by the farthest outside points.
    hull.Run();

    // 9. Output.
    hull.Output(hullPoints, facets);
    return 1;
}
