/*
 * Answers questions about bodies by running real modelling operations on copies, or on sheets made
 * for the purpose, and reading face counts, boxes and volumes off the results. Cleanup goes mostly
 * by tag through DeleteIfLive, because a Boolean or a sewing may already have used up a body that
 * the code still names. CompareBodies tries the two-way subtraction first and the intersection
 * second; SewFaceList feeds SewBodyList, which may go on to ThickenSheetOneSide. UniteBodyList and
 * SewBodyList hand the listed bodies themselves to the kernel, so their callers must not count on
 * those bodies afterwards.
 */
#include "modelutil/ModelQueryBodies.h"

#include <cmath>
#include <vector>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILResult.h"
#include "MIL/para/MDL/QVHandleUtil.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTolerance.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// Thicknesses smaller than this in magnitude count as zero: ThickenSheetOneSide refuses them, and
// SewBodyList returns its sewn sheet as it is.
const double kPosEps = 1e-8;

// Takes a tag, not a body object, and asks the kernel whether it still names an entity. The same
// tag may therefore come up twice in one cleanup, say as an operand and again as a result.
void DeleteIfLive(int tag) {
    if (tag == 0 || !MDLIsEntity(tag)) return;
    MDLBody body(tag);
    body.DeleteBody();
}

void DeleteAllLive(const QVTagList& bodies) {
    for (int i = 0; i < bodies.num_entry(); ++i) DeleteIfLive(bodies[i]);
}

// A null body gives an empty list, so callers can loop over the result without a test of their
// own.
QVTagList FacesOf(const QVBody& body) {
    QVTagList faces;
    if (!body.IsNull()) body.GetAllFaces(faces);
    return faces;
}

double VolumeOf(const QVBody& body) {
    double amount = 0.0;
    body.GetMassProperties(nullptr, &amount, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return amount;
}

// One co-edge that is its own neighbour, on an edge without vertices (a ring edge).
int IsSingleClosedEdge(const QVLoop& loop) {
    const QVCoEdge first = loop.GetFirstCoEdge();
    if (first.IsNull() || first.GetNext() != first) return 0;
    const QVEdge edge = first.GetEdge();
    return !edge.IsNull() && GetEdgeStartVertex(edge).IsNull() ? 1 : 0;
}

// A cylinder or cone face with two outer loops, one of them a single closed edge.
int IsConeFaceWithRimLoop(const QVFace& face) {
    if (GetFaceSurfaceKind(face) != 1) return 0;
    QVTagList outer;
    GetFaceOuterInnerLoops(face, &outer, nullptr);
    if (outer.num_entry() != 2) return 0;
    return IsSingleClosedEdge(QVLoop(outer[0])) || IsSingleClosedEdge(QVLoop(outer[1])) ? 1 : 0;
}

// The number of the face's loops that count for the box test.
int CountedLoops(const QVFace& face) {
    QVTagList loops;
    int n = GetFaceLoops(face, loops);
    if (IsConeFaceWithRimLoop(face)) {
        // Ring loops are left out of the count on such a face. A cylinder side with one ring rim
        // and one rim of several edges has two loops but counts 1; with two ring rims it counts 0
        // and cannot pass by its loop count.
        n = 0;
        for (int i = 0; i < loops.num_entry(); ++i) n += IsSingleClosedEdge(QVLoop(loops[i])) ? 0 : 1;
    }
    return n;
}

// The faces left on `body` after subtracting `tool` from it: 0 when nothing is left; -1 when the
// subtraction failed. Every body the subtraction made or restored is deleted.
int FacesLeftAfterSubtract(const QVBody& body, const QVBody& tool) {
    // Both operands are copied because the subtraction changes its target and may use up the
    // cutter; the caller's bodies stay as they were.
    MDLBody target = body.Copy();
    MDLBody cutter = tool.Copy();
    if (target.GetTag() == 0 || cutter.GetTag() == 0) {
        DeleteIfLive(target.GetTag());
        DeleteIfLive(cutter.GetTag());
        return -1;
    }
    QVTagList results;
    const MILResult<int> r = target.Subtract(cutter, results);
    int left = -1;
    // An empty remainder is reported through the status, so that is tested before the value. Any
    // other outcome than one counted result keeps -1, which AreBodiesCoincident does not take for
    // "nothing left".
    if (r.GetStatus() == MIL_NO_BODY_LEFT)
        left = 0;
    else if (r.GetValue() == 1)
        left = MILBody(target.GetTag()).GetNumFaces().GetValue();
    // The face count has been read by now, so the target can go. The results may name the target
    // again; the liveness test in the deletion makes the overlap harmless.
    DeleteAllLive(results);
    DeleteIfLive(target.GetTag());
    DeleteIfLive(cutter.GetTag());
    return left;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ModelQueryBox.
// ---------------------------------------------------------------------------------------------

int ModelQueryBox::FindFaceBoundedByBoxImprint(const QVBox& box, const QVBody& body, QVBody& sheet) const {
    if (body.IsNull()) return 0;
    QVModelOps& ops = TheModelOps();
    const QVBody block = ops.CreateBlockBodyFromBox(QVUnitVector(0.0, 0.0, -1.0), QVBox(box));
    const QVTagList tools = FacesOf(block);
    QVBody copy = body.Copy();
    const QVTagList targets = FacesOf(copy);
    // Only the new edges on the target faces are looked at, and the block is deleted after: it is
    // not imprinted itself (its section and split cost as much as the sheet's).
    QVTagList newEdges, toolEdges, targetFaces, toolFaces;
    const int imprinted = !block.IsNull() && !copy.IsNull() &&
                          ImprintFaceSets(targets, tools, newEdges, toolEdges, targetFaces, toolFaces);
    DeleteIfLive(block.GetTag());
    if (!imprinted) {
        DeleteIfLive(copy.GetTag());
        return 0;
    }
    // The faces are listed again because the imprint splits faces, and the list taken before it
    // lacks the new ones.
    const QVTagList faces = FacesOf(copy);
    QVFace found;
    for (int i = 0; i < faces.num_entry() && found.IsNull(); ++i) {
        const QVFace face(faces[i]);
        // A sheet cut by a box through its middle falls into an outer piece with two loops, its
        // old border and the new hole, and an inner piece with one loop. The inner piece is the
        // one wanted, and the first such face in list order ends the search.
        if (CountedLoops(face) == 1) {
            found = face;
            continue;
        }
        // A face with another loop count still qualifies when each of its edges was made by the
        // imprint, since then no part of the old sheet border bounds it.
        QVTagList edges;
        if (GetFaceEdges(face, edges) == 0) continue;
        bool all = true;
        for (int j = 0; j < edges.num_entry() && all; ++j) all = IsTagInTagList(edges[j], newEdges) == 1;
        if (all) found = face;
    }
    if (!found.IsNull()) {
        // The sheet is made while the copy that owns the found face still exists. If that fails,
        // found is reset, which turns the answer into 0 and leaves the caller's sheet alone.
        const QVBody made = CreateFaceSheetBody(found);
        if (made.IsNull()) found = QVFace();
        else sheet = made;
    }
    DeleteIfLive(copy.GetTag());
    return found.IsNull() ? 0 : 1;
}

int ModelQueryBox::CopySheetWithEdgeMap(const QVBody& sheet, QVBody& copy, AQVOrderedMap<int, int>& edgeMap) const {
    if (sheet.IsNull() || sheet.GetNumFaces() != 1) return 0;
    copy = sheet.Copy();
    if (copy.IsNull()) return 0;
    const QVLoop a(GetOuterLoop(QVFace(sheet.GetFirstFace().GetTag())).GetTag());
    const QVLoop b(GetOuterLoop(QVFace(copy.GetFirstFace().GetTag())).GetTag());
    if (a.IsNull() || b.IsNull() || a.GetNumEdges() != b.GetNumEdges()) return 0;
    const QVCoEdge a0 = a.GetFirstCoEdge();
    QVCoEdge match = b.GetFirstCoEdge();
    if (a0.IsNull() || match.IsNull()) return 0;
    const GeomUtil util;
    const int n = b.GetNumEdges();
    int k = 0;
    // The copy's loop may start at another co-edge than the sheet's, so up to n co-edges are
    // tried; k reaching n means that none overlaps the first one.
    while (k < n && !util.DoCoEdgesOverlap(a0, match)) {
        match = match.GetNext();
        ++k;
    }
    if (k == n || match.IsNull()) return 0;
    // A loop of one co-edge has no second one to tell the direction by, and needs none: its single
    // pair is the whole map.
    if (a0.GetNext() == a0) {
        edgeMap.SetAt(GetEdgeTag(a0.GetEdge()), GetEdgeTag(match.GetEdge()));
        return 1;
    }
    // The second co-edges decide which way round the copy is walked. If the sheet runs e1, e2, e3,
    // e4 and the co-edge after the copy's e1 lies on e4, the copy is walked backwards so that e2
    // meets e2.
    const bool forward = util.DoCoEdgesOverlap(a0.GetNext(), match.GetNext()) == 1;
    QVCoEdge p = a0, q = match;
    // At most one round of the loop, also when a co-edge of the walk is missing.
    for (int step = 0; step < n; ++step) {
        edgeMap.SetAt(GetEdgeTag(p.GetEdge()), GetEdgeTag(q.GetEdge()));
        p = p.GetNext();
        q = forward ? q.GetNext() : CoEdgePrevious(q);
        if (p.IsNull() || q.IsNull() || p == a0) break;
    }
    return edgeMap.GetCount() > 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// ModelQueryFaces.
// ---------------------------------------------------------------------------------------------

QVBody ModelQueryFaces::UniteBodyList(const QVTagList& bodies) const {
    std::vector<int> work;
    for (int i = 0; i < bodies.num_entry(); ++i) work.push_back(bodies[i]);
    MDLBody accumulator;
    bool progress = true;
    // After each success the scan restarts at the front, because a body refused earlier may unite
    // with the grown accumulator. With A, C, B, where C joins only once B is in, the passes take
    // A, then B, then C. Each pass removes one body or ends the loop, so it terminates.
    while (!work.empty() && progress) {
        progress = false;
        for (size_t i = 0; i < work.size(); ++i) {
            MDLBody body(work[i]);
            body.RemoveRedundantTopology();
            if (accumulator.GetTag() == 0) {
                accumulator = body;
            } else if (accumulator.Unite(body).GetValue().GetTag() == 0) {
                continue;
            }
            work.erase(work.begin() + static_cast<std::ptrdiff_t>(i));
            progress = true;
            break;
        }
    }
    return QVBody(accumulator.GetTag());
}

// Both directions are needed: a small body inside a larger one leaves nothing when the larger is
// subtracted from it, but the reverse subtraction leaves faces.
int ModelQueryFaces::AreBodiesCoincident(const QVBody& first, const QVBody& second) const {
    const int a = FacesLeftAfterSubtract(first, second);
    const int b = FacesLeftAfterSubtract(second, first);
    return a == 0 && b == 0 ? 1 : 0;
}

int ModelQueryFaces::FindBodyContainment(const QVBody& first, const QVBody& second, double tolerance) const {
    MDLBody a = first.Copy();
    MDLBody b = second.Copy();
    if (a.GetTag() == 0 || b.GetTag() == 0) {
        DeleteIfLive(a.GetTag());
        DeleteIfLive(b.GetTag());
        return 0;
    }
    QVTagList results;
    a.Intersect(b, results);
    int answer = 0;
    if (results.num_entry() > 0) {
        const QVBody r(results[0]);
        const QVBox box = r.GetBox();
        const double volume = VolumeOf(r);
        // Both bounds are strict, so the tolerance must be positive for a match. A reference of 8
        // with tolerance 0.01 accepts volumes between 7.99 and 8.01, the ends excluded.
        auto within = [&](double reference) {
            return reference - tolerance < volume && volume < reference + tolerance;
        };
        // If one body lies inside the other, the intersection is that inner body again, with its
        // box and volume. For a unit cube as second inside a cube of side 3 as first, box and
        // volume 1 match second, giving 2.
        if (box == second.GetBox())
            answer = within(VolumeOf(second)) ? 2 : 0;
        else if (box == first.GetBox())
            answer = within(VolumeOf(first)) ? 3 : 0;
    }
    DeleteAllLive(results);
    DeleteIfLive(a.GetTag());
    DeleteIfLive(b.GetTag());
    return answer;
}

int ModelQueryFaces::CompareBodies(const QVBody& first, const QVBody& second, double tolerance) const {
    // Coincidence has to be asked first: the intersection of two equal bodies also matches the
    // second one's box and volume and would come back as 2.
    if (AreBodiesCoincident(first, second)) return 1;
    return FindBodyContainment(first, second, tolerance);
}

QVBody ModelQueryFaces::MakeFaceSheetBody(const QVFace& face, int) const {
    if (face.IsNull()) return QVBody();
    return QVBody(face.CreateSheetBody().GetTag());
}

int ModelQueryFaces::ThickenSheetOneSide(const QVBody& sheet, double thickness, int) const {
    // Only the magnitude is tested and the sign is passed on, so a negative thickness is accepted
    // here, whereas SewBodyList thickens for positive values only.
    if (sheet.IsNull() || std::fabs(thickness) < kPosEps) return 0;
    return TheModelOps().ThickenSheet(sheet, &thickness, 0);
}

QVBody ModelQueryFaces::SewBodyList(const QVTagList& bodies, double thickness, int) const {
    if (bodies.num_entry() == 0) return QVBody();
    QVBody sewn;
    if (TheModelOps().SewBodies(bodies, sewn, 0, 1) != 1) return QVBody();
    // When the thickening fails, the sewn sheet is deleted as well, so the caller gets a complete
    // body or the null body.
    if (thickness > kPosEps && !ThickenSheetOneSide(sewn, thickness, 0)) {
        DeleteIfLive(sewn.GetTag());
        return QVBody();
    }
    return sewn;
}

QVBody ModelQueryFaces::SewFaceList(const AQVList<int>& faces) const {
    if (faces.GetCount() == 0) return QVBody();
    QVTagList sheets;
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (faces[i] == 0) continue;
        const QVBody sheet = CreateFaceSheetBody(QVFace(faces[i]));
        if (!sheet.IsNull()) sheets.push(sheet.GetTag());
    }
    const QVBody sewn = SewBodyList(sheets, 0.0, 0);
    // The sewn body may carry the tag of one of the sheets. It is taken off the list before the
    // deletion, which would otherwise destroy the result.
    if (!sewn.IsNull()) sheets.remove(sewn.GetTag());
    DeleteAllLive(sheets);
    return sewn;
}

// ---------------------------------------------------------------------------------------------
// Free functions.
// ---------------------------------------------------------------------------------------------

int IsBodyInsideBody(const QVBody& inner, const QVBody& outer) {
    const double outerVolume = VolumeOf(outer);
    MDLBody a = outer.Copy();
    MDLBody b = inner.Copy();
    if (a.GetTag() == 0 || b.GetTag() == 0) {
        DeleteIfLive(a.GetTag());
        DeleteIfLive(b.GetTag());
        return 0;
    }
    if (a.Unite(b).GetValue().GetTag() == 0) {
        DeleteIfLive(a.GetTag());
        DeleteIfLive(b.GetTag());
        return 0;
    }
    const double united = VolumeOf(QVBody(a.GetTag()));
    DeleteIfLive(a.GetTag());
    // Guards the division below; written as a negated comparison, it also turns away a volume that
    // is not a number.
    if (!(std::fabs(outerVolume) > 0.0)) return 0;
    // Material of inner that sticks out adds to the union. With an outer volume of 1000 and 5
    // units outside, the ratio is 1.005; with inner wholly inside it is 1.
    const double ratio = united / outerVolume;
    return 1.0 - QV_RESABS < ratio && ratio < 1.0 + QV_RESABS ? 1 : 0;
}

int IsPositionOnBodyFace(const QVBody& body, const QVPosition& position) {
    const QVTagList faces = FacesOf(body);
    for (int i = 0; i < faces.num_entry(); ++i)
        if (faces[i] != 0 && IsPointOnFace(QVFace(faces[i]), position, 1)) return 1;
    return 0;
}

void DeleteBodiesInList(QVTagList& bodies) {
    if (bodies.num_entry() == 0) return;
    for (int i = 0; i < bodies.num_entry(); ++i) {
        QVBody body(bodies[i]);
        if (!body.IsNull()) body.DeleteBody();
    }
    bodies.clear();
}

void DeleteBodiesInIntList(AQVList<int>& bodies) {
    if (bodies.GetCount() == 0) return;
    QVTagList tags;
    for (int i = 0; i < bodies.GetCount(); ++i) tags.push(bodies[i]);
    DeleteBodiesInList(tags);
    // DeleteBodiesInList emptied only the temporary tag list, so the caller's list is cleared
    // separately.
    bodies.RemoveAll();
}

double SumBodyVolumes(const QVTagList& bodies) {
    double sum = 0.0;
    for (int i = 0; i < bodies.num_entry(); ++i) {
        if (bodies[i] == 0) continue;
        double amount = 0.0;
        // A body whose properties cannot be evaluated is left out of the sum and does not make the
        // whole call fail.
        if (QVBody(bodies[i]).GetMassProperties(nullptr, &amount, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr) == 1)
            sum += amount;
    }
    return sum;
}

int IsWireBody(const QVBody& body) {
    if (body.IsNull()) return 0;
    QVTagList edges;
    // A body without edges is no wire body either, so the edges are asked for before the face
    // count.
    if (body.GetAllEdges(edges) == 0) return 0;
    return body.GetNumFaces() == 0 ? 1 : 0;
}

int IsTagInTagList(int tag, const QVTagList& list) {
    for (int i = 0; i < list.num_entry(); ++i)
        if (list[i] == tag) return 1;
    return 0;
}
