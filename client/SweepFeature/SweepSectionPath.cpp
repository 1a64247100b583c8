// The section path of the sweep recognizer: the entries from picked side faces or from two end
// faces, the end-face search, and the section rings of the side faces with the rails that run
// along them from the start face to the other end.
#include <memory>

#include "MIL/para/MDL/QVLoop.h"
#include "SweepFeature/SweepRecognizerSupport.h"
#include "SweepFeature/SweepSectionRecord.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

using namespace sweep_detail;

namespace {

// A zero tag stands for no face and shares nothing.
int FacesShareEdge(int a, int b) { return a && b && SharedCoEdges(a, b).GetCount() > 0 ? 1 : 0; }

// 1 when an end of one edge is an end of the other.
int RailEdgesMeet(int a, int b) {
    // Vertex tags are compared first; positions then catch ends that coincide without a common
    // vertex.
    if (EdgesShareVertex(a, b)) return 1;
    QVPosition as, ae, bs, be;
    if (GetEdgeEndPoints(QVEdge(a), &as, &ae) != 2 || GetEdgeEndPoints(QVEdge(b), &bs, &be) != 2) return 0;
    return as == bs || as == be || ae == bs || ae == be;
}

}  // namespace

// ---- Entries.

int WQCSweepRecognizer::RecognizeFromFaces(const AQVList<int>& faces, WQCSweepFeature** out) {
    if (!out) return 0;
    *out = nullptr;
    AQVList<int> ends;
    // The count is not checked here: with fewer than two end faces RecognizeBySections returns 0
    // and leaves `*out` null, which leads to the region recognition.
    FindEndFaces(faces, ends);
    int result = RecognizeBySections(faces, ends, out);
    // A section path that built nothing hands over to the region recognition.
    if (!*out) result = RecognizeRegions(faces, out);
    return result;
}

// Finds the side faces by walking from one end's first outer loop toward the other end, then
// builds sections from them. If no feature results, RecognizeFacePair gets the faces in their
// original order.
int WQCSweepRecognizer::RecognizeFromEndFaces(const AQVList<int>& faces, WQCSweepFeature** out) {
    if (!out) return 0;
    *out = nullptr;
    AQVList<int> list(faces);
    if (list.GetCount() < 2) return 0;
    for (int i = 0; i < 2; ++i)
        if (OuterCoEdges(list[i]).num_entry() == 0) return 0;
    auto sidesFrom = [&](int endFace, AQVList<int>& sides) {
        QVTagList loops;
        GetFaceOuterInnerLoops(QVFace(endFace), &loops, nullptr);
        if (loops.num_entry() == 0) return 0;
        return CollectPassageFaces(loops[0], endFace == list[0] ? list[1] : list[0], sides);
    };
    AQVList<int> sides;
    if (!sidesFrom(list[0], sides) || sides.GetCount() == 0) {
        // The walk is tried again from the other end. The list stays reversed, so that end also
        // becomes the start face of the sections, and leftovers of the first try are cleared.
        list.Reverse();
        sides.RemoveAll();
        if (!sidesFrom(list[0], sides)) return 0;
    }
    if (sides.GetCount() == 0) return 0;
    const int result = RecognizeBySections(sides, list, out);
    if (*out) return result;
    return RecognizeFacePair(faces, out);
}

// With the end face check off, the planar-end variant in mode 2 does the work. The entries above
// judge success by `*out`, not by the returned number.
int WQCSweepRecognizer::RecognizeBySections(const AQVList<int>& sideFaces, const AQVList<int>& endFaces,
                                            WQCSweepFeature** out) {
    if (!out || sideFaces.GetCount() == 0 || endFaces.GetCount() < 2) return 0;
    if (settings.endFaceCheck == 0) return RecognizeWithPlanarEnds(sideFaces, endFaces, 2, out);
    SweepSectionRecord record;
    if (!BuildSections(sideFaces, endFaces, record) || !ClassifySweep(record)) return 0;
    // Set after BuildSections, so the demand for two boundaries that stage 2 brings there is not
    // made on this route.
    record.stage = 2;
    if (!AddInnerPassages(record)) return 0;
    *out = MakeSweepFeature(record);
    return 1;
}

// Asks the first two end faces to be planar and returns 1 just when a feature was made. A failure
// before that leaves `*out` as it came in, so the caller sets it to null first.
int WQCSweepRecognizer::RecognizeWithPlanarEnds(const AQVList<int>& sideFaces, const AQVList<int>& endFaces,
                                                int mode, WQCSweepFeature** out) {
    if (!out || sideFaces.GetCount() == 0 || endFaces.GetCount() < 2) return 0;
    if (!IsPlanar(endFaces[0]) || !IsPlanar(endFaces[1])) return 0;
    SweepSectionRecord record;
    // The mode is set before the sections are built: mode 2 asks for a band of two boundaries.
    record.stage = mode;
    if (!BuildSections(sideFaces, endFaces, record) || !ClassifySweep(record)) return 0;
    *out = MakeSweepFeature(record);
    return *out ? 1 : 0;
}

// ---- End faces.

int WQCSweepRecognizer::FindEndFaces(const AQVList<int>& sideFaces, AQVList<int>& endFaces) {
    if (sideFaces.GetCount() == 0) return endFaces.GetCount();
    // The number of boundaries tells the shape. A tube has two, one around each end, so the face
    // across each is an end. An open strip has one boundary running past both ends, so its
    // neighbours are gathered and a pair is picked from them. Other counts add nothing.
    QVRegion region(sideFaces, 1);
    AQVList<QVBoundary*> boundaries = region.GetBoundaryList();
    if (boundaries.GetCount() == 1) {
        AQVList<int> neighbours;
        CollectBoundaryNeighbourFaces(boundaries[0], neighbours);
        PickEndFacePair(neighbours, sideFaces, endFaces);
    } else if (boundaries.GetCount() == 2) {
        if (!boundaries[0] || !boundaries[1]) return 0;
        AQVList<int> first, second;
        GetFinCoEdgeTags(*boundaries[0], first);
        GetFinCoEdgeTags(*boundaries[1], second);
        if (first.GetCount() == 0 || second.GetCount() == 0) return 0;
        // One co-edge stands for its whole boundary. If both lead to the same face, one end face
        // is added.
        for (const int c : {first[0], second[0]}) {
            const int across = QVCoEdge(c).GetAdjacentFace().GetTag();
            if (across) endFaces.AddUnique(across);
        }
    }
    return endFaces.GetCount();
}

// Drops the first group of planar faces that lie on one surface, with all its members. For P1, P2,
// Q with P1 and P2 coplanar, Q remains. The search stops at that group.
int WQCSweepRecognizer::GetDistinctPlanarFaces(const AQVList<int>& faces, AQVList<int>& result) {
    AQVList<int> planar;
    for (int i = 0; i < faces.GetCount(); ++i)
        if (IsPlanar(faces[i])) planar.Append(faces[i]);
    AQVList<int> group;
    for (int i = 0; i < planar.GetCount(); ++i) {
        CollectSameSurfaceFaces(planar[i], planar, group);
        if (group.GetCount() > 0) {
            // CollectSameSurfaceFaces leaves out the face it was asked about, so it is added here
            // to be removed with its mates.
            group.Append(planar[i]);
            break;
        }
    }
    for (int i = 0; i < group.GetCount(); ++i) planar.Remove(group[i]);
    result = planar;
    return 1;
}

int WQCSweepRecognizer::CollectSameSurfaceFaces(int face, const AQVList<int>& faces, AQVList<int>& out) {
    for (int i = 0; i < faces.GetCount(); ++i)
        if (faces[i] != face && AreFacesOnSameSurface(QVFace(face), QVFace(faces[i]))) out.Add(faces[i]);
    return 1;
}

// The first listed face sharing an edge with `face` decides, through its first shared co-edge:
// convexity class 2 gives 0, another class gives 1. Without a shared edge the answer is 1.
int WQCSweepRecognizer::IsNotConvexlyAttached(int face, const AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        const AQVList<int> shared = SharedCoEdges(faces[i], face);
        if (shared.GetCount() == 0) continue;
        return ClassifyEdgeConvexity(QVCoEdge(shared[0]).GetConvexity()) == 2 ? 0 : 1;
    }
    return 1;
}

// Appends the first two faces in list order that have no common edge. If A touches B but not C,
// the list A, B, C gives A and C. When each pair touches, nothing is added.
void WQCSweepRecognizer::FindUnattachedPair(const AQVList<int>& faces, AQVList<int>& out) {
    for (int i = 0; i < faces.GetCount(); ++i)
        for (int k = 0; k < faces.GetCount(); ++k) {
            if (k == i || FacesShareEdge(faces[i], faces[k])) continue;
            out.AddUnique(faces[i]);
            out.AddUnique(faces[k]);
            return;
        }
}

// ---- Sections and rails.

int WQCSweepRecognizer::BuildSections(const AQVList<int>& sideFaces, const AQVList<int>& endFaces,
                                      SweepSectionRecord& record) {
    // The steps run in a fixed order: split the side faces into regions, chain the regions from
    // the start face, collect the edges running along each region, align them and join them into
    // rails. The record is changed after the chain has proved complete, so a return of 0 leaves it
    // as it was.
    if (sideFaces.GetCount() == 0) return 0;
    const int boundaries = QVRegion(sideFaces, 1).GetBoundaryList().GetCount();
    if (record.stage == 2 && boundaries != 2) return 0;
    AQVList<QVRegion*> split;
    const int made = boundaries < 2 ? SplitSingleBoundaryFaces(sideFaces, split) : SplitFacesByRings(sideFaces, split);
    // A split that failed part way holds the regions made before the failure.
    if (made == 0 || split.GetCount() == 0) {
        DeleteRegionList(split);
        return 0;
    }
    // A start face already in the record goes before the first end face. With neither, the tag is
    // 0, no region borders it, and the chain stays empty and fails below.
    const int start = !record.startFace.IsNull() ? record.startFace.GetTag()
                                                 : (endFaces.GetCount() > 0 ? endFaces[0] : 0);
    AQVList<QVRegion*> chain;
    OrderRegions(split, start, chain);
    // A shorter chain means a region could not be reached. The chain holds the same pointers as
    // `split`, so deleting the split list frees them all once.
    if (chain.GetCount() < split.GetCount()) {
        DeleteRegionList(split);
        return 0;
    }

    AQVList<AQVList<int>*> rings;
    int buildable = 1;
    for (int i = 0; i < chain.GetCount(); ++i) {
        QVRegion* region = chain[i];
        AQVList<int> edges;
        // A lone face has no edges between region members, so its rails are the outer edges
        // leading to neither an end nor another side face.
        if (region->GetFaceList().GetCount() == 1)
            CollectFaceRailEdges(region->GetFaceList()[0], sideFaces, endFaces, edges);
        else
            CollectRegionRailEdges(region, edges);
        // Rails need at least two edges per region. Falling short gives up the rails but not the
        // sections: the regions and the lists gathered so far are still stored and 1 is returned.
        if (edges.GetCount() < 2) {
            buildable = 0;
            break;
        }
        rings.Append(new AQVList<int>(edges));
    }
    AQVList<QVEdgeRegion*> rails;
    if (buildable) {
        // Alignment comes first because BuildRails joins edges by their position in the lists.
        AlignRingEdges(rings);
        BuildRails(rings, rails);
    }
    SortEdgeRegions(rails);

    // The record owns its regions, edge lists and rails: the old ones are deleted before the new
    // pointers go in. `split` needs no deletion, as the chain now holds each of its regions.
    DeleteRegionList(record.regions);
    record.regions = chain;
    for (int i = 0; i < record.regionEdgeLists.GetCount(); ++i) delete record.regionEdgeLists[i];
    record.regionEdgeLists = rings;
    record.capFaces = endFaces;
    DeleteEdgeRegions(record.edgeRegions);
    record.edgeRegions = rails;
    record.faces = sideFaces;
    return 1;
}

// Walks from the start region to the first adjacent one left, working on a copy of the list. At a
// gap it stops, and the caller sees this from the shorter result. The regions are shared with the
// input, not copied.
void WQCSweepRecognizer::OrderRegions(const AQVList<QVRegion*>& regions, int startFace, AQVList<QVRegion*>& out) {
    AQVList<QVRegion*> work(regions);
    QVRegion* current = FindStartRegion(work, startFace);
    if (!current) return;
    out.Append(current);
    work.Remove(current);
    while (work.GetCount() > 0) {
        QVRegion* next = nullptr;
        for (int i = 0; i < work.GetCount() && !next; ++i)
            if (AreRegionsAdjacent(current, work[i])) next = work[i];
        if (!next) break;
        out.Append(next);
        work.Remove(next);
        current = next;
    }
}

// The start region is the first whose faces each share an edge with the given face; one face that
// does not touch it rules the region out.
QVRegion* WQCSweepRecognizer::FindStartRegion(const AQVList<QVRegion*>& regions, int face) {
    for (int i = 0; i < regions.GetCount(); ++i) {
        QVRegion* region = regions[i];
        if (!region || region->GetFaceList().GetCount() == 0) continue;
        const AQVList<int>& faces = region->GetFaceList();
        int all = 1;
        for (int k = 0; k < faces.GetCount() && all; ++k) all = FacesShareEdge(faces[k], face);
        if (all) return region;
    }
    return nullptr;
}

int WQCSweepRecognizer::AreRegionsAdjacent(QVRegion* a, QVRegion* b) {
    if (!a || !b) return 0;
    // Copies, because faces held by both regions are taken out before the test. For {1,2} and
    // {2,3}, face 1 is tested against 3. If nothing is left of `a`, the regions are not adjacent.
    AQVList<int> fa(a->GetFaceList()), fb(b->GetFaceList());
    const AQVList<int> common = fa.Intersection(fb);
    for (int i = 0; i < common.GetCount(); ++i) {
        fa.Remove(common[i]);
        fb.Remove(common[i]);
    }
    if (fa.GetCount() == 0) return 0;
    for (int i = 0; i < fb.GetCount(); ++i)
        if (FacesShareEdge(fa[0], fb[i])) return 1;
    return 0;
}

int WQCSweepRecognizer::CollectFaceRailEdges(int face, const AQVList<int>& sideFaces, const AQVList<int>& endFaces,
                                             AQVList<int>& out) {
    // A band with two outer loops has no edges along it. `out` stays empty, and BuildSections then
    // makes no rails.
    if (GetFaceNumOuterLoops(QVFace(face)) == 2) return 0;
    const QVTagList outer = OuterCoEdges(face);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const int across = QVCoEdge(outer[i]).GetAdjacentFace().GetTag();
        // A seam leads back to the face itself and is kept, although the face is among the side
        // faces.
        if (endFaces.Find(across) || (across != face && sideFaces.Find(across))) continue;
        out.Append(QVCoEdge(outer[i]).GetEdge().GetTag());
    }
    return 1;
}

// Rails of a region with several faces are the edges between them. Each is met from both of its
// faces, hence the unique adding.
int WQCSweepRecognizer::CollectRegionRailEdges(QVRegion* region, AQVList<int>& out) {
    if (!region || region->GetFaceList().GetCount() == 0) return 0;
    const AQVList<int>& faces = region->GetFaceList();
    AQVList<int> found;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVTagList outer = OuterCoEdges(faces[i]);
        for (int k = 0; k < outer.num_entry(); ++k)
            if (faces.Find(QVCoEdge(outer[k]).GetAdjacentFace().GetTag()))
                found.AddUnique(QVCoEdge(outer[k]).GetEdge().GetTag());
    }
    out.AddAllUnique(found);
    // Two faces joined along one edge give a single rail. The edges opposite it on both faces
    // supply the outer ones, up to three in total.
    if (found.GetCount() == 1) AddOppositeRailEdges(found[0], out);
    return 1;
}

int WQCSweepRecognizer::AddOppositeRailEdges(int edge, AQVList<int>& out) {
    const QVCoEdge first = GetEdgeFirstCoEdge(QVEdge(edge));
    if (first.IsNull()) return 1;
    GeomUtil geometry;
    for (const QVCoEdge& c : {first, GetPartnerCoEdge(first)}) {
        if (c.IsNull()) continue;
        QVTagList opposite;
        geometry.FindOppositeCoEdges(c, &opposite, 0, 0, 0);
        // The first opposite co-edge on each side is taken, so at most two edges are added.
        for (int i = 0; i < opposite.num_entry(); ++i)
            if (opposite[i] != c.GetTag()) {
                out.Append(QVCoEdge(opposite[i]).GetEdge().GetTag());
                break;
            }
    }
    return 1;
}

void WQCSweepRecognizer::AlignRingEdges(AQVList<AQVList<int>*>& lists) {
    // Runs front to back because each list is matched to the one before it, which must already be
    // in its final order.
    for (int i = 1; i < lists.GetCount(); ++i) {
        if (!lists[i - 1] || !lists[i]) return;
        AlignEdgeList(*lists[i - 1], *lists[i]);
    }
}

// Reorders `current` so that its edge i meets edge i of `previous`: [a0, b0] and [b1, a1] give
// [a1, b1]. Edges that meet nothing are dropped, and the shorter list then ends the rails in
// BuildRails. With one previous edge or none, the order stays.
void WQCSweepRecognizer::AlignEdgeList(const AQVList<int>& previous, AQVList<int>& current) {
    if (previous.GetCount() <= 1) return;
    AQVList<int> aligned;
    for (int i = 0; i < previous.GetCount(); ++i)
        for (int k = 0; k < current.GetCount(); ++k)
            if (RailEdgesMeet(previous[i], current[k])) {
                aligned.Append(current[k]);
                // This call removes by index, unlike Remove, which takes the item; both accept an
                // int. Taking the edge out keeps it from matching twice.
                current.remove(k);
                break;
            }
    current = aligned;
}

// Rail i joins edge i of each ring: [a0, b0] and [a1, b1] give [a0, a1] and [b0, b1]. The new
// rails belong to the caller.
int WQCSweepRecognizer::BuildRails(AQVList<AQVList<int>*> lists, AQVList<QVEdgeRegion*>& rails) {
    const int n = lists.GetCount();
    if (n == 0) return 0;
    if (!lists[0]) return n;
    const int m = lists[0]->GetCount();
    for (int i = 0; i < m; ++i) {
        AQVList<int> rail;
        for (int k = 0; k < n; ++k) {
            // A ring of another size has no matching positions, so the rails end before it.
            if (!lists[k] || lists[k]->GetCount() != m) break;
            rail.Append((*lists[k])[i]);
        }
        rails.Append(new QVEdgeRegion(rail));
    }
    return rails.GetCount();
}

// Turns round the edge order inside each rail; the order of the rails stays. Null entries are
// skipped but still counted in the result.
int WQCSweepRecognizer::ReverseRails(AQVList<QVEdgeRegion*>& rails) {
    for (int i = 0; i < rails.GetCount(); ++i)
        if (rails[i]) rails[i]->GetEdges().Reverse();
    return rails.GetCount();
}
