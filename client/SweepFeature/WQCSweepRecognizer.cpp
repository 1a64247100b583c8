/*
 * Turns a set of faces into a sweep feature in stages: it splits the set into segment regions,
 * finds the path edges, puts the regions in path order and builds the feature along those edges,
 * or along an iso path when there are none. One entry point chooses the split by the number of
 * boundaries and checks each segment; the other grows the segments from the faces that border a
 * given face. Both clear the output first and report success only when a builder succeeded and
 * left a feature there. Regions belong to a local owner object, while chained lists merely borrow
 * them.
 */
#include "SweepFeature/WQCSweepRecognizer.h"

#include <cmath>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "SweepFeature/SweepRecognizerSupport.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

using namespace sweep_detail;

namespace {

// Releases the regions of a list that an operation owns, on every exit.
struct RegionListOwner {
    // Steps that take a region out of this list also take over its release, since the destructor
    // frees only what is still listed.
    AQVList<QVRegion*> regions;
    ~RegionListOwner() { DeleteRegionList(regions); }
};

QVUnitVector UnitFromTo(const QVPosition& from, const QVPosition& to) { return normalise(to - from); }

double BoundaryLength(const AQVList<int>& coedges) {
    double sum = 0.0;
    for (int i = 0; i < coedges.GetCount(); ++i) sum += QVCoEdge(coedges[i]).GetLength();
    return sum;
}

// The first co-edge whose edge is not a straight line; the last one when all are.
int FirstCurvedCoEdge(const AQVList<int>& coedges) {
    for (int i = 0; i < coedges.GetCount(); ++i)
        if (QVCoEdge(coedges[i]).GetSimpleCurveKind(nullptr, nullptr) != 0) return coedges[i];
    // With straight edges only, the last co-edge stands in, and an empty list gives tag 0, which
    // callers test as a null co-edge.
    return coedges.GetCount() > 0 ? coedges[coedges.GetCount() - 1] : 0;
}

}  // namespace

void StoreTolerance(SweepRecognizerSettings& settings, double tolerance) { settings.tolerance = tolerance; }

void SetOptionFlag(SweepRecognizerSettings& settings, int flag) { settings.endFaceCheck = flag; }

WQCSweepRecognizer::WQCSweepRecognizer(const SweepRecognizerSettings* given) {
    if (given) settings = *given;
}

WQCSweepRecognizer::~WQCSweepRecognizer() { usedFaces.RemoveAll(); }

// Spans a plane by three points: the start and middle of the co-edge, and a third point on the
// surface beyond the start. The normal is the cross product of the directions from the other two
// points to the start, so it needs a bent edge: three points on one line span no plane.
int WQCSweepRecognizer::CoEdgePlaneNormal(const QVCoEdge& c, QVUnitVector& normal) {
    if (c.IsNull()) return 0;
    const QVPosition ps = GetCoEdgeStartPos(c);
    const QVPosition pm = c.GetMidPos();
    const QVSurface surface(c.GetFace().GetSurface());
    double s[2] = {0.0, 0.0}, m[2] = {0.0, 0.0};
    surface.GetParam(ps, s);
    surface.GetParam(pm, m);
    double u = 0.0, v = 0.0;
    // The third point continues in the parameter that changes along the edge, by half the step
    // from middle to start. With start (0, 4) and middle (2, 4), u differs, so the point is taken
    // at u = 0 + (0 - 2) / 2 = -1 and v = 4.
    if (Within(s[0], m[0])) {
        u = s[0];
        v = s[1] + (s[1] - m[1]) / 2.0;
    } else {
        u = s[0] + (s[0] - m[0]) / 2.0;
        v = s[1];
    }
    QVPosition p3;
    QVUnitVector n3;
    surface.Evaluate(u, v, p3, n3);
    normal = normalise(QVVector(UnitFromTo(pm, ps)) * QVVector(UnitFromTo(p3, ps)));
    return 1;
}

int WQCSweepRecognizer::RecognizeRegions(const AQVList<int>& faces, WQCSweepFeature** out) {
    if (out) *out = nullptr;
    if (!out || faces.GetCount() == 0) return 0;
    if (HasUnconnectedFaces(faces[0])) return 0;

    QVRegion whole(faces, 1);
    const int b = whole.GetBoundaryList().GetCount();
    AQVList<AQVList<int>> boundaryCoEdges;
    for (int i = 0; i < b; ++i) {
        AQVList<int> coedges;
        if (whole.GetBoundaryList()[i]) GetFinCoEdgeTags(*whole.GetBoundaryList()[i], coedges);
        boundaryCoEdges.Append(coedges);
    }

    RegionListOwner owner;
    AQVList<QVRegion*>& regions = owner.regions;
    int n = 0;
    // The boundary count selects the split. One boundary calls for a seed and growth, none on
    // several faces means a closed set with its own recognizer, and the remaining cases, a single
    // face without boundary among them, are peeled into rings.
    if (b == 1) {
        n = SplitSingleBoundaryFaces(faces, regions);
    } else if (b == 0 && faces.GetCount() > 1) {
        if (settings.closedFaceSetCheck == 1) return RecognizeClosedFaceSetSweep(faces, out);
        return 0;
    } else {
        n = SplitFacesByRings(faces, regions);
    }
    if (n == 0) return 0;

    // With the taper left to the analysis, the first segment's taper is the one every other
    // segment must show; otherwise only the recognizer's own taper passes.
    const int adoptTaper = settings.ignoreTaperAngle == 1;
    int taperAdopted = 0;
    AQVList<int> guides;
    for (int i = 0; i < n && i < regions.GetCount(); ++i) {
        QVRegion* region = regions[i];
        if (!region) continue;
        const AQVList<int> segment = region->GetFaceList();
        int curved = 0;
        AQVList<int> shared;
        for (int f = 0; f < segment.GetCount() && !curved; ++f) {
            // One face that is not a plane is enough to mark the segment as curved. The shared
            // edges gathered so far are then not used, because the parallel test below is for
            // all-planar segments.
            if (GetFaceSurfaceKind(QVFace(segment[f])) != 0) {
                curved = 1;
                break;
            }
            for (int g = 0; g < segment.GetCount(); ++g) {
                if (g == f) continue;
                const AQVList<int> between = SharedCoEdges(segment[f], segment[g]);
                for (int k = 0; k < between.GetCount(); ++k) shared.AddUnique(QVCoEdge(between[k]).GetEdge().GetTag());
            }
        }
        int rejected = 0;
        if (!curved) {
            for (int p = 0; p < shared.GetCount() && !rejected; ++p)
                for (int q = p + 1; q < shared.GetCount() && !rejected; ++q) {
                    const QVUnitVector tp = GetEdgeFirstCoEdge(QVEdge(shared[p])).GetMidTangent();
                    const QVUnitVector tq = GetEdgeFirstCoEdge(QVEdge(shared[q])).GetMidTangent();
                    // Planar walls of one straight piece meet in parallel edges. The absolute
                    // value lets edges that run in opposite directions pass.
                    if (!Within(std::fabs(tp % tq), 1.0)) rejected = 1;
                }
        }
        double la = 0.0, lb = 0.0, da = 0.0, db = 0.0;
        AQVList<QVBoundary*>& own = region->GetBoundaryList();
        if (curved && own.GetCount() == 2 && own[0] && own[1]) {
            AQVList<int> first, second;
            GetFinCoEdgeTags(*own[0], first);
            GetFinCoEdgeTags(*own[1], second);
            // The two end boundaries are compared only when they have equally many co-edges. When
            // that, or the parallel plane test below, does not hold, all four measures stay 0 and
            // the segment passes this check.
            if (first.GetCount() > 0 && first.GetCount() == second.GetCount()) {
                const QVCoEdge ca(FirstCurvedCoEdge(first)), cb(FirstCurvedCoEdge(second));
                QVUnitVector na, nb;
                if (!ca.IsNull() && !cb.IsNull() && CoEdgePlaneNormal(ca, na) && CoEdgePlaneNormal(cb, nb) &&
                    Within(std::fabs(na % nb), 1.0)) {
                    la = BoundaryLength(first);
                    const QVPosition pa = GetCoEdgeStartPos(QVCoEdge(first[0]));
                    lb = BoundaryLength(second);
                    const QVCurve kb = QVCoEdge(second[0]).GetEdge().GetCurve();
                    if (!kb.IsNull()) {
                        QVPosition q;
                        // Measures the offset between the two ends, from the start of the first
                        // boundary to the nearest point on the first curve of the second. Its dot
                        // with each plane normal is 1 for a straight move along the normal and 0
                        // for an offset within the plane.
                        if (GetClosestPointOnCurve(kb, pa, q, nullptr)) {
                            const QVUnitVector w = UnitFromTo(q, pa);
                            da = std::fabs(w % na);
                            db = std::fabs(w % nb);
                        }
                    }
                    // An offset within the end planes says nothing about a move along the normal,
                    // so equal lengths are set to let the segment pass.
                    if (Within(da, 0.0) || Within(db, 0.0)) la = lb = 0.0;
                }
            }
        }
        // Unequal lengths are accepted only if the offset runs along a normal. Lengths 10 and 12
        // with da = 1 pass, while the same lengths with da = db = 0.7 end the recognition.
        if (rejected || (!Within(la, lb) && !Within(da, 1.0) && !Within(db, 1.0))) return 0;

        QVEdge guide;
        double taper = 0.0;
        if (!AnalyseSweptFaces(segment, &guide, nullptr, &taper)) return 0;
        if (adoptTaper && !taperAdopted) {
            taperAngle = taper;
            taperAdopted = 1;
        }
        // The first segment compares with its own value when the taper is adopted. Tapers of 0.1,
        // 0.1 and 0 therefore fail at the third segment.
        if (std::fabs(taper - taperAngle) > QV_RESABS) return 0;
        if (!guide.IsNull()) guides.AddUnique(guide.GetTag());
    }
    if (!Within(taperAngle, 0.0) && settings.ignoreTaperAngle == 0) return 0;

    int k = 0;
    // A single segment with one guide needs no search, since that guide is the whole path.
    if (n == 1 && guides.GetCount() == 1) {
        k = 1;
    } else {
        if (regions.GetCount() == 0 || !regions[0]) return 0;
        if (regions[0]->GetFaceList().GetCount() == 1 && b == 1) {
            k = ChainPathEdgesAcrossRegions(guides, regions);
        } else {
            // The guides of the single segments are dropped and the path is derived afresh from
            // the regions. If none is found and the list stays empty, the iso path below is used.
            guides.RemoveAll();
            k = GetPathEdges(guides, regions);
        }
    }

    if (k == 1) {
        AQVList<QVRegion*> dropped;
        const int ordered = OrderRegionsByPath(guides, regions, &dropped);
        // Regions taken out of the list would be lost: they go here. A partial order cannot make
        // a sweep of all the faces.
        const int partial = !ordered && dropped.GetCount() > 0;
        DeleteRegionList(dropped);
        k = partial ? 0 : BuildEdgePathSweep(guides, regions, out);
    } else if (k == 0 && guides.GetCount() == 0) {
        AQVList<QVRegion*> chained;
        if (n < 2) {
            for (int i = 0; i < regions.GetCount(); ++i) chained.Append(regions[i]);
            k = 1;
        } else {
            k = ChainRegions(regions, chained);
        }
        if (k != 0) k = BuildIsoPathSweep(chained, out);
    } else {
        k = 0;
    }
    // The feature receives the full input set here, whichever builder made it.
    if (*out) (*out)->SetFaces(faces);
    return k != 0 && *out ? 1 : 0;
}

// Starts from a known face next to the sweep instead of from the boundaries. The input faces that
// border it are grouped, and the first group becomes the seed segment.
int WQCSweepRecognizer::RecognizeWithEntity(const AQVList<int>& faces, const int* entity, WQCSweepFeature** out) {
    if (out) *out = nullptr;
    if (!out || !entity) return 0;
    const QVTagList bordering = GetFacesBorderingFace(faces, *entity);
    RegionListOwner grouped;
    if (!GroupFacesIntoRegions(ToList(bordering), grouped.regions, 1) || grouped.regions.GetCount() == 0 ||
        !grouped.regions[0])
        return 0;
    // The face list is copied before the grouped regions are deleted on the next line, because the
    // seed is still needed for growing.
    const AQVList<int> seed = grouped.regions[0]->GetFaceList();
    DeleteRegionList(grouped.regions);

    RegionListOwner owner;
    AQVList<QVRegion*>& regions = owner.regions;
    const int n = GrowSegmentRegions(seed, faces, regions);
    if (n <= 0 || regions.GetCount() == 0) return 0;
    AQVList<int> path;
    int k = GetPathEdges(path, regions);
    if (k == 1) {
        AQVList<QVRegion*> dropped;
        const int ordered = OrderRegionsByPath(path, regions, &dropped);
        const int partial = !ordered && dropped.GetCount() > 0;
        DeleteRegionList(dropped);
        k = partial ? 0 : BuildEdgePathSweep(path, regions, out);
    } else if (k == 0 && path.GetCount() == 0) {
        AQVList<QVRegion*> chained;
        // With fewer than two regions there is nothing to order, so the list is passed on as it
        // is.
        if (n < 2)
            for (int i = 0; i < regions.GetCount(); ++i) chained.Append(regions[i]);
        else
            ChainRegions(regions, chained);
        k = BuildIsoPathSweep(chained, out);
    }
    if (*out) (*out)->SetFaces(faces);
    return k != 0 && *out ? 1 : 0;
}
