/*
 * Builds turn regions from section edges or points sorted along the axis. For each neighbouring
 * pair, face boxes are tested against the two section planes, and the candidates are narrowed to
 * those connected to a seed: a face beside a section edge, or the outermost face in point form.
 * End regions may then be extended, and the list goes through post-processing. The build loops
 * take entries i and i + 1 as neighbours, so the sections must be in axial order beforehand. Boxes
 * and interior samples are cached by face tag, so the body must stay unchanged meanwhile.
 */
#include "turning/regions/TqvRegionManager.h"

#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

TqvRegionManager::TqvRegionManager(const QVBody& body, const AQVList<int>& edges, const QVUnitVector& axis,
                                   const QVPosition& axisPoint, int extendEnds)
    : m_sectionCount(edges.GetCount()), m_edges(edges), m_axis(axis), m_body(body), m_axisPoint(axisPoint),
      m_extendEnds(extendEnds) {
    SortSectionEdges();
}

TqvRegionManager::TqvRegionManager(const QVBody& body, const AQVList<double*>& points, const QVUnitVector& axis,
                                   const QVPosition& axisPoint, int extendEnds)
    : m_sectionCount(points.GetCount()), m_points(points), m_axis(axis), m_body(body), m_axisPoint(axisPoint),
      m_extendEnds(extendEnds) {
    SortSectionPoints();
}

TqvRegionManager::TqvRegionManager(const QVBody& body, const QVUnitVector& axis, const QVPosition& axisPoint,
                                   int extendEnds)
    : m_axis(axis), m_body(body), m_axisPoint(axisPoint), m_extendEnds(extendEnds) {}

TqvRegionManager::~TqvRegionManager() { m_regions.RemoveAll(); }

// Unlike the constructors this does not sort: the points must arrive in axial order, or
// SortSectionPoints must run before a build.
void TqvRegionManager::SetSectionPoints(const AQVList<double*>& points) {
    m_points = points;
    m_sectionCount = points.GetCount();
}

// The distance to the foot on the axis line through the origin has no sign, so the foot's
// direction supplies it. With the axis along z, point (3, 0, -5) has its foot at (0, 0, -5), d is
// -1 and the result is -5. At the origin the distance is 0 and the sign does not matter.
double TqvRegionManager::AxialCoordinate(const QVPosition& p) const {
    const QVPosition origin(0.0, 0.0, 0.0);
    const QVPosition foot = p.project(origin, m_axis);
    const double distance = foot.len();
    const QVUnitVector toFoot = normalise(foot - origin);
    const double d = toFoot % m_axis;
    return d > -1.0 - QV_RESABS && d < QV_RESABS - 1.0 ? -distance : distance;
}

// Edges take precedence over points. The edge middle is also the sort key, which keeps the section
// planes in sorted order.
QVPosition TqvRegionManager::SectionPosition(int i) const {
    if (m_edges.GetCount() > 0) return QVEdge(m_edges[i]).GetMidPos();
    return QVPosition(m_points[i]);
}

namespace {

// Selection sort ascending by key: a later item replaces the best only when smaller by more than
// QV_RESABS.
template <class T>
void SortByKeys(AQVList<T>& items, std::vector<double>& keys) {
    const int n = static_cast<int>(keys.size());
    for (int i = 0; i < n; ++i) {
        int best = i;
        for (int j = i + 1; j < n; ++j)
            if (keys[j] < keys[best] - QV_RESABS) best = j;
        if (best == i) continue;
        const T a = items[i], b = items[best];
        items[i] = b;
        items[best] = a;
        // Keys move together with their items, or later passes would compare keys belonging to
        // other items.
        std::swap(keys[i], keys[best]);
    }
}

}  // namespace

void TqvRegionManager::SortSectionEdges() {
    std::vector<double> keys;
    for (int i = 0; i < m_edges.GetCount(); ++i) keys.push_back(AxialCoordinate(QVEdge(m_edges[i]).GetMidPos()));
    SortByKeys(m_edges, keys);
}

void TqvRegionManager::SortSectionPoints() {
    std::vector<double> keys;
    for (int i = 0; i < m_points.GetCount(); ++i) keys.push_back(AxialCoordinate(QVPosition(m_points[i])));
    SortByKeys(m_points, keys);
}

TqvRegion* TqvRegionManager::MakeRegion(const AQVList<int>& faces, const AQVList<int>& straddling, int i,
                                        int n) const {
    TqvRegion* region = new TqvRegion(faces, 0);
    region->SetAxisDirection(m_axis.get_coords());
    region->SetAxisPosition(m_axisPoint.get_coords());
    region->SetStraddlingFaces(straddling);
    region->SetIndex(i);
    region->SetRegionCount(n - 1);
    // Here n counts sections, which bound n - 1 regions: four sections give regions 0 to 2, with 0
    // and 2 as ends.
    if (i == 0 || i == n - 2) region->SetEndFlag(1);
    return region;
}

int TqvRegionManager::BuildRegionsFromEdges() {
    const int n = m_sectionCount;
    int firstExtended = 0, lastExtended = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const int e1 = m_edges[i], e2 = m_edges[i + 1];
        AQVList<int> between, straddling;
        CollectFacesBetweenSections(SectionPlane(i), SectionPlane(i + 1), between, straddling);
        AQVList<int> candidates(between);
        candidates.AddAll(straddling);
        AQVList<int> regionFaces;
        // Both edges seed a walk, since the faces beside them need not be connected within the
        // candidates. Candidates reached from neither are left out.
        regionFaces.AddAllUnique(GetConnectedFacesOfEdge(e2, candidates));
        regionFaces.AddAllUnique(GetConnectedFacesOfEdge(e1, candidates));
        if (i == 0 && m_extendEnds && HasCurvedEndFaces(e1, e2, regionFaces)) {
            AQVList<int> extra;
            ExtendEndRegion(i, extra);
            regionFaces.AddAllUnique(extra);
            firstExtended = 1;
        }
        // With two sections the only region is both first and last; the n != 2 test keeps it from
        // being extended twice.
        if (i == n - 2 && m_extendEnds && n != 2 && HasCurvedEndFaces(e1, e2, regionFaces)) {
            const int r = ExtendEndRegion(i, regionFaces);
            lastExtended = 1;
            if (r == 0) {
                // The regions made so far are not handed out: free them here.
                for (int k = 0; k < m_regions.GetCount(); ++k) delete m_regions[k];
                m_regions.RemoveAll();
                return 0;
            }
        }
        m_regions.Append(MakeRegion(regionFaces, straddling, i, n));
    }
    if (n > 2) SeparateEndRegions(firstExtended, lastExtended);
    return 1;
}

// Faces not connected to the outermost face of a pair are carried into the next pair's pool. What
// is still carried after the last pair goes to AttachLeftoverFaces.
int TqvRegionManager::BuildRegionsFromPoints() {
    const int n = m_sectionCount;
    int firstExtended = 0, lastExtended = 0;
    AQVList<int> carried;
    for (int i = 0; i + 1 < n; ++i) {
        AQVList<int> between, straddling;
        CollectFacesBetweenSections(SectionPlane(i), SectionPlane(i + 1), between, straddling);
        AQVList<int> pool(between);
        pool.AddAll(straddling);
        pool.AddAll(carried);
        carried.RemoveAll();
        AQVList<int> regionFaces;
        regionFaces.AddAllUnique(GetOuterConnectedFaces(pool));
        // The pool can hold a face twice, so differing counts do not prove that something was left
        // over; the Find below decides.
        if (pool.GetCount() != regionFaces.GetCount()) {
            for (int k = 0; k < pool.GetCount(); ++k)
                if (!regionFaces.Find(pool[k])) carried.AddUnique(pool[k]);
        }
        if (i == 0 && m_extendEnds && HasOutwardTurnedFace(regionFaces)) {
            AQVList<int> extra;
            ExtendEndRegionFromPoints(regionFaces, extra);
            regionFaces.AddAllUnique(extra);
            firstExtended = 1;
        }
        if (i == n - 2 && m_extendEnds && n != 2 && HasOutwardTurnedFace(regionFaces)) {
            AQVList<int> extra;
            ExtendEndRegionFromPoints(regionFaces, extra);
            regionFaces.AddAllUnique(extra);
            lastExtended = 1;
        }
        if (regionFaces.GetCount() == 0) continue;
        m_regions.Append(MakeRegion(regionFaces, straddling, i, n));
    }
    if (m_regions.GetCount() > 1) SeparateEndRegions(firstExtended, lastExtended);
    if (m_regions.GetCount() > 1) SplitDisconnectedRegions();
    // Leftovers come after separating and splitting, so they are tried against face lists those
    // steps no longer change.
    if (carried.GetCount() > 0) AttachLeftoverFaces(carried);
    return 1;
}

// ---- Region face selection -----------------------------------------------------------------------

void TqvRegionManager::CollectFacesBetweenSections(const QVPlane& a, const QVPlane& b, AQVList<int>& between,
                                                   AQVList<int>& straddling) const {
    // The box centre decides first, and only then whether the box crosses a plane. With sections
    // at 0, 10 and 20, a face from 2 to 14 has its centre at 8: it is between for the first pair
    // and straddling for the second.
    QVTagList faces;
    m_body.GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int face = faces[i];
        const QVPosition m = FaceBox(face).mid();
        if (IsPointBetweenSections(m, a, b))
            between.AddUnique(face);
        else if (DoesFaceStraddleSections(face, a, b))
            straddling.AddUnique(face);
    }
}

// The point is between when the axial directions to the two planes are opposite: for planes at 0
// and 10, position 4 qualifies and 12 does not. A point on a plane has no direction to it, so the
// distance test accepts it, for the pairs on both sides of that plane.
int TqvRegionManager::IsPointBetweenSections(const QVPosition& m, const QVPlane& a, const QVPlane& b) const {
    const QVPosition pa = m.project_on_plane(a.Point(), m_axis);
    const QVPosition pb = m.project_on_plane(b.Point(), m_axis);
    const QVUnitVector u = normalise(pa - m), w = normalise(pb - m);
    if (parallel(u, w) == -1) return 1;
    const double da = a.SignedDistance(m), db = b.SignedDistance(m);
    return (da > -QV_RESABS && da < QV_RESABS) || (db > -QV_RESABS && db < QV_RESABS) ? 1 : 0;
}

// Tests the box rather than the face itself, so a face can count as straddling when just a corner
// of its box crosses a plane.
int TqvRegionManager::DoesFaceStraddleSections(int face, const QVPlane& a, const QVPlane& b) const {
    const QVBox box = FaceBox(face);
    const QVInterval x = box.x_range(), y = box.y_range(), z = box.z_range();
    QVPosition points[9];
    int k = 0;
    for (double px : {x.high(), x.low()})
        for (double py : {y.high(), y.low()})
            for (double pz : {z.high(), z.low()}) points[k++] = QVPosition(px, py, pz);
    points[8] = box.mid();
    if (!ArePointsOnOneSide(points, 9, a)) return 1;
    if (!ArePointsOnOneSide(points, 9, b)) return 1;
    return 0;
}

int TqvRegionManager::ArePointsOnOneSide(const QVPosition* points, int count, const QVPlane& plane) {
    if (!points) return 0;
    int side = 0;
    for (int i = 0; i < count; ++i) {
        const QVPosition foot = points[i].project_on_plane(plane.Point(), plane.Normal());
        const QVVector v = foot - points[i];
        // Points on the plane take no side, so a face that ends at a section does not straddle it.
        if (v.len() < QV_RESABS) continue;
        const int s = parallel(normalise(v), plane.Normal());
        if (side == 0)
            side = s;
        else if (s != side)
            return 0;
    }
    return 1;
}

AQVList<int> TqvRegionManager::GetConnectedFacesOfEdge(int edge, const AQVList<int>& faces) const {
    QVFace f1, f2;
    GetEdgeFaces(QVEdge(edge), f1, f2);
    int seed = 0;
    if (f2.GetTag() && faces.Find(f2.GetTag()))
        seed = f2.GetTag();
    else if (f1.GetTag() && faces.Find(f1.GetTag()))
        seed = f1.GetTag();
    AQVList<int> out;
    if (seed) CollectConnectedFaces(seed, faces, out);
    return out;
}

// The output list doubles as the work queue: faces added in the loop are visited in turn, and
// AddUnique makes it end. Walking passes only through listed faces, so if A touches B and B
// touches C, C is not reached through B when B is not listed.
void TqvRegionManager::CollectConnectedFaces(int seed, const AQVList<int>& faces, AQVList<int>& out) {
    if (!faces.Find(seed)) return;
    out.AddUnique(seed);
    for (int i = 0; i < out.GetCount(); ++i) {
        QVTagList adjacent;
        GetAdjacentFacesByLoop(QVFace(out[i]), adjacent, nullptr, nullptr);
        for (int k = 0; k < adjacent.GetCount(); ++k)
            if (faces.Find(adjacent[k])) out.AddUnique(adjacent[k]);
    }
}

// Positive when the normal points away from the axis, negative when it points towards it, and near
// 0 for a flat face square to the axis.
int TqvRegionManager::RadialDot(int face, double& d) const {
    const InteriorSample& sample = FaceInteriorSample(face);
    const QVPosition& p = sample.point;
    const QVPosition foot = p.project(m_axisPoint, m_axis);
    const QVUnitVector radial = normalise(p - foot);
    d = sample.normal % radial;
    return 1;
}

// Radii are taken at one interior point per face, not at its widest place. Faces with d of 0 or
// less, flat end faces included, compete for inner. An output stays untouched when no face
// qualifies, so the caller must preset both.
void TqvRegionManager::FindOuterAndInnerFaces(const AQVList<int>& faces, int& outer, int& inner) const {
    double maxRadius = 0.0, minRadius = 1.7976931348623157e308;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const InteriorSample& sample = FaceInteriorSample(faces[i]);
        const QVPosition& p = sample.point;
        const QVPosition foot = p.project(m_axisPoint, m_axis);
        const double r = foot.distance(p);
        const QVUnitVector radial = normalise(p - foot);
        const double d = sample.normal % radial;
        if (d > 0.0) {
            if (r > maxRadius + QV_RESABS) {
                maxRadius = r;
                outer = faces[i];
            }
        } else if (r < minRadius - QV_RESABS) {
            minRadius = r;
            inner = faces[i];
        }
    }
}

// Without an outward face the result is empty, and the point build then carries the whole pool on.
AQVList<int> TqvRegionManager::GetOuterConnectedFaces(const AQVList<int>& faces) const {
    int outer = 0, inner = 0;
    FindOuterAndInnerFaces(faces, outer, inner);
    AQVList<int> out;
    if (outer) CollectConnectedFaces(outer, faces, out);
    return out;
}

const TqvRegionManager::InteriorSample& TqvRegionManager::FaceInteriorSample(int face) const {
    auto at = m_interior.find(face);
    if (at == m_interior.end()) {
        const QVFace f(face);
        const QVPosition p = GetFaceInteriorPoint(f);
        at = m_interior.emplace(face, InteriorSample{p, f.GetNormalAtPos(p)}).first;
    }
    return at->second;
}

// Face tags are only comparable on the same body. Insert skips tags already present, so samples
// found here are kept.
void TqvRegionManager::TakeFaceSamples(const TqvRegionManager& other) {
    if (&other == this || other.m_body.GetTag() != m_body.GetTag()) return;
    m_boxes.insert(other.m_boxes.begin(), other.m_boxes.end());
    m_interior.insert(other.m_interior.begin(), other.m_interior.end());
}

// References into the map stay valid as more faces are added, so callers may hold them across
// further calls.
const QVBox& TqvRegionManager::FaceBox(int face) const {
    auto at = m_boxes.find(face);
    if (at == m_boxes.end()) at = m_boxes.emplace(face, QVFace(face).GetBox()).first;
    return at->second;
}
