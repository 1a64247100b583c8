#include "turning/regions/TurnRegionEntries.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgFeatureManager.h"
#include "ffeature/control/AqvNotification.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/geometry/TurnAxisGeometry.h"
#include "turning/regions/TqvRegionManager.h"

namespace {

QVOutcome TqvFailure(int index) { return QVOutcome(make_category_error_code(TQV_ERROR_CATEGORY, index)); }

int IsNullDirection(const double axis[3]) {
    if (!axis) return 1;
    for (int i = 0; i < 3; ++i)
        if (axis[i] <= -QV_RESABS || axis[i] >= QV_RESABS) return 0;
    return 1;
}

// The checks every finding entry makes first: a null axis gives index 1, a null body index 9 and
// a tag that is no kernel entity index 5; 0 when the request may go on.
int CheckRequest(int body, const double position[3], const double axis[3]) {
    if (IsNullDirection(axis) || !position) return 1;
    if (body == 0) return 9;
    if (!MDLIsEntity(body)) return 5;
    return 0;
}

// Runs the build and hands the regions to the caller's list on success. The manager never frees
// its regions, so a failed build frees what it made before the manager goes.
template <class Build>
QVOutcome TakeRegions(TqvRegionManager& manager, AQVList<TqvRegion*>& regions, Build build) {
    if (!build(manager)) {
        aqv_turn_delete_regions(manager.GetRegions());
        return TqvFailure(2);
    }
    regions.RemoveAll();
    regions.AddAll(manager.GetRegions());
    return QVOutcome(0);
}

int Announce(int event) {
    CMfgProgressRecord record(event, nullptr);
    return aqv_invoke_progress_callback(&record);
}

// Steps 1 to 3 and 5 to 6 around one turn operation.
template <class Find>
void CollectRegions(int* body, const double axis[3], CMfgPtrList& records, Find find) {
    if (!body || !axis || (axis[0] == 0.0 && axis[1] == 0.0 && axis[2] == 0.0)) return;
    if (QVBody(*body).GetNumFaces() <= 1) return;
    const char* name = aqv_get_library_name();
    if (!name || !*name) aqv_set_library_name("Corvane");
    if (Announce(23) == 0) return;
    AQVList<TqvRegion*> regions;
    find(regions);
    Announce(24);
    for (int i = 0; i < regions.GetCount(); ++i) {
        TqvRegion* region = regions[i];
        if (TqvRegionInfo* info = MakeTurnRegionInfo(&region)) records.AddTail(info);
    }
    regions.RemoveAll();
}

struct Stretch {
    double low;
    double high;
};

// The axial extent of the face's box: its corners along the axis.
int FaceBoxExtent(const TqvRegionManager& probe, const QVFace& face, double& lo, double& hi) {
    const QVBox box = probe.FaceBox(face.GetTag());
    int any = 0;
    for (double px : {box.x_range().low(), box.x_range().high()})
        for (double py : {box.y_range().low(), box.y_range().high()})
            for (double pz : {box.z_range().low(), box.z_range().high()}) {
                const double t = probe.AxialCoordinate(QVPosition(px, py, pz));
                lo = any ? std::min(lo, t) : t;
                hi = any ? std::max(hi, t) : t;
                any = 1;
            }
    return any;
}

// The axial extent of the face's boundary: the extremes of its coedges along the axis. A face that
// is not of revolution decides no coverage; its stations only mark where its edges end. Its box
// would cost the face's whole parameter domain, which on a free-form face (a thread's flank on a
// B-surface of many turns) means finding every boundary sample on the surface.
int FaceBoundaryExtent(const TqvRegionManager& probe, const QVFace& face, const QVUnitVector& direction, double& lo,
                       double& hi) {
    QVTagList coedges;
    GetFaceAllLoopEdges(face, &coedges);
    int any = 0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        QVPosition highest, lowest;
        if (!GetCoEdgeExtremesAlongDir(QVCoEdge(coedges[i]), direction, highest, lowest)) continue;
        for (const QVPosition& p : {highest, lowest}) {
            const double t = probe.AxialCoordinate(p);
            lo = any ? std::min(lo, t) : t;
            hi = any ? std::max(hi, t) : t;
            any = 1;
        }
    }
    return any ? 1 : FaceBoxExtent(probe, face, lo, hi);
}

}  // namespace

QVOutcome aqv_turn_find_regions(int body, const AQVList<int>& sections, AQVList<TqvRegion*>& regions,
                                const double position[3], const double axis[3], int option) {
    if (const int refused = CheckRequest(body, position, axis)) return TqvFailure(refused);
    TqvRegionManager manager(QVBody(body), sections, normalise(QVVector(axis)), QVPosition(position), option);
    return TakeRegions(manager, regions, [](TqvRegionManager& m) { return m.BuildRegionsFromEdges(); });
}

QVOutcome aqv_turn_find_regions_at_points(int body, const AQVList<double*>& points, AQVList<TqvRegion*>& regions,
                                          const double position[3], const double axis[3], int option) {
    if (const int refused = CheckRequest(body, position, axis)) return TqvFailure(refused);
    TqvRegionManager manager(QVBody(body), points, normalise(QVVector(axis)), QVPosition(position), option);
    return TakeRegions(manager, regions, [](TqvRegionManager& m) { return m.BuildRegionsFromPoints(); });
}

namespace {

// MakeBodySectionPoints with the manager that tests the faces given.
void SectionPointsWith(const TqvRegionManager& probe, int body, const double position[3], const double axis[3],
                       AQVList<double*>& points, AQVList<int>& revolved);

}  // namespace

void MakeBodySectionPoints(int body, const double position[3], const double axis[3], AQVList<double*>& points,
                           AQVList<int>& revolved) {
    const TqvRegionManager probe(QVBody(body), normalise(QVVector(axis)), QVPosition(position), 0);
    SectionPointsWith(probe, body, position, axis, points, revolved);
}

namespace {

void SectionPointsWith(const TqvRegionManager& probe, int body, const double position[3], const double axis[3],
                       AQVList<double*>& points, AQVList<int>& revolved) {
    const QVUnitVector direction = normalise(QVVector(axis));
    const QVPosition axisPoint(position);
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    std::vector<double> stations;
    std::vector<Stretch> covered;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int face = faces[i];
        const int turned = probe.IsTurnedFace(face) && GetFaceSurfaceKind(QVFace(face)) != 0;
        double lo = 0.0, hi = 0.0;
        if (!(turned ? FaceBoxExtent(probe, QVFace(face), lo, hi) : FaceBoundaryExtent(probe, QVFace(face), direction, lo, hi)))
            continue;
        stations.push_back(lo);
        stations.push_back(hi);
        if (turned) {
            revolved.AddUnique(face);
            if (probe.IsFaceFacingOutward(face)) covered.push_back({lo, hi});
        }
    }
    if (stations.empty()) return;
    std::sort(stations.begin(), stations.end());
    std::vector<double> unique;
    for (double s : stations)
        if (unique.empty() || s > unique.back() + QV_RESABS) unique.push_back(s);
    // Each stretch between neighbouring stations is covered when an outward face of revolution
    // spans it; a section goes where coverage changes.
    auto isCovered = [&covered](double a, double b) {
        const double mid = 0.5 * (a + b);
        for (const Stretch& s : covered)
            if (s.low < mid && mid < s.high) return 1;
        return 0;
    };
    std::vector<double> cuts{unique.front()};
    int previous = -1;
    for (std::size_t i = 0; i + 1 < unique.size(); ++i) {
        const int c = isCovered(unique[i], unique[i + 1]);
        if (previous != -1 && c != previous) cuts.push_back(unique[i]);
        previous = c;
    }
    cuts.push_back(unique.back());
    const double base = QVVector(axisPoint.x(), axisPoint.y(), axisPoint.z()) % direction;
    for (double t : cuts) {
        const QVPosition p = axisPoint + direction * (t - base);
        points.Append(new double[3]{p.x(), p.y(), p.z()});
    }
}

}  // namespace

QVOutcome aqv_turn_find_body_regions(int body, AQVList<TqvRegion*>& regions, const double position[3],
                                     const double axis[3], int option) {
    if (const int refused = CheckRequest(body, position, axis)) return TqvFailure(refused);
    const QVUnitVector direction = normalise(QVVector(axis));
    AQVList<double*> points;
    AQVList<int> revolved;
    TqvRegionManager manager(QVBody(body), direction, QVPosition(position), option);
    // The regions come from the body's outer block profile; when no profile is made, from sections
    // wherever the coverage of the axis by outward faces of revolution changes.
    const int fromProfile = manager.MakeRegionsFromBlockProfile();
    if (!fromProfile) {
        // The probe and the manager test the same faces: each takes what the other found.
        TqvRegionManager probe(QVBody(body), direction, QVPosition(position), 0);
        probe.TakeFaceSamples(manager);
        SectionPointsWith(probe, body, position, axis, points, revolved);
        manager.TakeFaceSamples(probe);
        manager.SetSectionPoints(points);
        manager.SortSectionPoints();
    }
    QVOutcome outcome = TakeRegions(manager, regions, [&revolved, fromProfile](TqvRegionManager& m) {
        if (!fromProfile &&
            (!m.BuildRegionsFromPoints() || !m.MergeRegionsSharingFaces() || !m.MarkRegionTypes(revolved)))
            return 0;
        // The regions are numbered as they stand, also when pairs without faces made none or one
        // region is all there is.
        AQVList<TqvRegion*>& made = m.GetRegions();
        for (int i = 0; i < made.GetCount(); ++i) made[i]->SetIndex(i);
        TqvRegionManager::SetRegionCounts(made);
        return 1;
    });
    for (int i = 0; i < points.GetCount(); ++i) delete[] points[i];
    return outcome;
}

void aqv_turn_delete_regions(AQVList<TqvRegion*>& regions) {
    for (int i = 0; i < regions.GetCount(); ++i) delete regions[i];
    regions.RemoveAll();
}

void MakeTurnRegionsFromFaces(int* body, const AQVList<int>& sections, const double axis[3],
                              const double position[3], CMfgPtrList& records) {
    CollectRegions(body, axis, records, [&](AQVList<TqvRegion*>& regions) {
        aqv_turn_find_regions(*body, sections, regions, position, axis, 1);
    });
}

void MakeTurnRegionsAtPoints(int* body, int* count, const double* points, const double axis[3],
                             const double position[3], CMfgPtrList& records) {
    CollectRegions(body, axis, records, [&](AQVList<TqvRegion*>& regions) {
        AQVList<double*> blocks;
        const int n = count && points ? *count : 0;
        for (int i = 0; i < n; ++i) blocks.Append(new double[3]{points[3 * i], points[3 * i + 1], points[3 * i + 2]});
        aqv_turn_find_regions_at_points(*body, blocks, regions, position, axis, 1);
        for (int i = 0; i < blocks.GetCount(); ++i) delete[] blocks[i];
    });
}

void MakeBodyTurnRegions(int* body, const double axis[3], const double position[3], CMfgPtrList& records) {
    CollectRegions(body, axis, records, [&](AQVList<TqvRegion*>& regions) {
        aqv_turn_find_body_regions(*body, regions, position, axis, 1);
    });
}

void MakeTurnRegionsWithEdges(int* body, const AQVList<int>& edges, const double axis[3], const double position[3],
                              CMfgPtrList& records) {
    MakeTurnRegionsFromFaces(body, edges, axis, position, records);
}

namespace {

// A bound above the area of the face on a torus of these radii: the area element r (R + r cos v)
// du dv is at most r (R + r) du dv, over the face's parameter box widened for the boundary between
// the points it is found from (each side at most a whole turn), with room for the rounding of the
// face's integrated area; 0 when the radii or the box give none.
double TorusFaceAreaBound(int face, double major, double minor) {
    if (!(major >= 0.0) || !(minor > 0.0) || !std::isfinite(major) || !std::isfinite(minor)) return 0.0;
    double ulo = 0.0, uhi = 0.0, vlo = 0.0, vhi = 0.0;
    if (!modelops::FaceUVBox(face, ulo, uhi, vlo, vhi)) return 0.0;
    const double turn = 2.0 * M_PI;
    auto side = [turn](double lo, double hi) {
        const double d = hi - lo;
        return std::isfinite(d) && d >= 0.0 ? std::min(turn, 1.25 * d + 0.1) : turn;
    };
    return 1.01 * minor * (major + minor) * side(ulo, uhi) * side(vlo, vhi);
}

}  // namespace

// The axis of the cylinders and tori of the body with the largest area between them; the point and
// direction of the first face on it. A torus face's area is integrated only when its axis could
// still be the largest: its share is first taken as a bound from its torus and parameter box, and
// an axis whose faces in sum stay below another axis's own area, bounds and all, cannot be chosen.
// Every axis that may be chosen sums its faces' areas in the faces' order, so the choice is the
// one of summing them all. A body whose faces of revolution share one axis has it as its axis
// without any area integrated.
int FindMainTurningAxis(int body, double point[3], double axis[3], int* integrated) {
    if (integrated) *integrated = 0;
    int integrations = 0;
    auto areaOf = [&integrations](int face) {
        ++integrations;
        return QVFace(face).GetArea();
    };
    struct Face {
        int tag;
        double bound;         // above the face's area; 0 for a face integrated at once
        double area = -1.0;   // the integrated area, once integrated
    };
    struct Axis {
        QVPosition point;
        QVUnitVector direction;
        std::vector<Face> faces;
        double area = 0.0;
        bool exact = false;
        double Bound() const {
            double b = 0.0;
            for (const Face& f : faces) b += f.area >= 0.0 ? f.area : f.bound;
            return b;
        }
        void Integrate(const std::function<double(int)>& areaOf) {
            area = 0.0;
            for (Face& f : faces) {
                if (f.area < 0.0) f.area = areaOf(f.tag);
                area += f.area;
            }
            exact = true;
        }
    };
    std::vector<Axis> axes;
    QVTagList faces;
    if (body == 0 || !QVBody(body).GetAllFaces(faces)) return 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        int kind = 7, approximated = 0;
        QVPosition p;
        QVUnitVector a;
        double first = 0.0, second = 0.0;
        GetFaceSurfaceData(QVFace(faces[i]), kind, approximated, p, a, first, second);
        if (kind != 1 && kind != 3) continue;
        // (A surface taken for a torus, a B-surface say, has parameters of its own: no bound.)
        Face face{faces[i], kind == 3 && !approximated ? TorusFaceAreaBound(faces[i], first, second) : 0.0};
        auto same = std::find_if(axes.begin(), axes.end(),
                                 [&](const Axis& x) { return AreAxesCollinear(x.direction, x.point, a, p); });
        if (same == axes.end())
            axes.push_back({p, a, {face}});
        else
            same->faces.push_back(face);
    }
    if (axes.empty()) return 0;
    // One axis is the choice whatever its area: nothing is integrated. Otherwise each face without a
    // bound is integrated at once.
    if (axes.size() == 1) axes.front().exact = true;
    for (Axis& x : axes)
        for (Face& f : x.faces)
            if (!x.exact && f.bound == 0.0) f.area = areaOf(f.tag);
    // The axis of the largest bound is integrated, then every axis whose bound reaches the largest
    // area integrated so far, until none is left that could pass it.
    for (;;) {
        double largest = 0.0;
        bool any = false;
        for (const Axis& x : axes)
            if (x.exact && (!any || x.area > largest)) largest = x.area, any = true;
        Axis* next = nullptr;
        double nextBound = 0.0;
        for (Axis& x : axes) {
            if (x.exact) continue;
            const double b = x.Bound();
            if (any && b < largest) continue;
            if (!next || b > nextBound) next = &x, nextBound = b;
        }
        if (!next) break;
        next->Integrate(areaOf);
    }
    if (integrated) *integrated = integrations;
    const Axis* best = nullptr;
    for (const Axis& x : axes)
        if (x.exact && (!best || best->area < x.area)) best = &x;
    if (!best) return 0;
    CopyPositionToArray(best->point, point);
    axis[0] = best->direction.x();
    axis[1] = best->direction.y();
    axis[2] = best->direction.z();
    return 1;
}

int MakeMainAxisTurnRegions(int* body, CMfgPtrList& records) {
    double point[3], axis[3];
    if (!body || !FindMainTurningAxis(*body, point, axis)) return 0;
    const int before = records.GetCount();
    MakeBodyTurnRegions(body, axis, point, records);
    return records.GetCount() - before;
}
