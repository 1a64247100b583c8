// Comparisons of face sets and of faces split from one surface.
#include <cmath>
#include <numbers>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"

namespace {

// Decides whether two face sets have the same shape, whether faces lie on one surface, and how far
// a face turns about an axis. Set comparison works on temporary sheet bodies: the faces are
// copied, cleaned up, sorted by surface type and then paired one to one by box and loops. The
// split-face tests look for distinct faces that share both a surface and an edge, and the search
// for opposed planar neighbours uses them to step over such a split. A surface type that cannot be
// read counts as 7.
int MatchSurfaceType(int face) {
    int type = 7, fromCache = 0;
    if (!MILFace(face).GetSurfaceType(type, fromCache).IsOk()) return 7;
    return type;
}

QVBox MatchLoopBox(int loop) {
    // A loop whose box cannot be read takes part with a default box instead of stopping the
    // comparison.
    const MILResult<QVBox> box = MDLLoop(loop).GetBox();
    return box.IsOk() ? box.Value() : QVBox();
}

// Two loops match when they have as many co-edges and the same box within 100 x QV_RESABS.
int MatchLoops(int a, int b) {
    // The count is compared first because it is the cheaper test and spares the two box reads.
    if (QVLoop(a).GetNumCoEdges() != QVLoop(b).GetNumCoEdges()) return 0;
    return MatchLoopBox(a).AreBoxSame(MatchLoopBox(b), 100.0 * QV_RESABS) ? 1 : 0;
}

// Equal counts, and every loop of a finds its own partner in b.
int MatchLoopLists(const QVTagList& a, const QVTagList& b) {
    if (a.num_entry() != b.num_entry()) return 0;
    // Partners are struck from this copy, so one loop of b cannot serve two loops of a.
    QVTagList free = b;
    for (int i = 0; i < a.num_entry(); ++i) {
        int partner = 0;
        for (int k = 0; k < free.num_entry() && !partner; ++k) {
            if (MatchLoops(a[i], free[k])) partner = free[k];
        }
        if (!partner) return 0;
        free.remove(partner);
    }
    return 1;
}

AQVList<int> MatchToList(const QVTagList& tags) {
    AQVList<int> list;
    for (int i = 0; i < tags.num_entry(); ++i) list.Append(tags[i]);
    return list;
}

// One sheet body of copies of the faces; the null tag when the kernel makes none.
int MatchSheetOfFaces(const AQVList<int>& faces) {
    if (faces.GetCount() == 0) return 0;
    std::vector<PK_FACE_t> tags;
    for (int i = 0; i < faces.GetCount(); ++i) tags.push_back(faces[i]);
    PK_BODY_t body = 0;
    // The caller owns the new body and has to delete it.
    if (PK_FACE_make_sheet_body(static_cast<int>(tags.size()), tags.data(), &body) != PK_ERROR_no_errors) return 0;
    return body;
}

}  // namespace

// Outer loops always have to match; inner loops are compared only when withInner is set.
int QVFaceUtil::DoFaceLoopsMatch(int p, int q, int withInner) {
    QVTagList po, pi, qo, qi;
    GetFaceOuterInnerLoops(QVFace(p), &po, &pi);
    GetFaceOuterInnerLoops(QVFace(q), &qo, &qi);
    if (!MatchLoopLists(po, qo)) return 0;
    return withInner ? MatchLoopLists(pi, qi) : 1;
}

int MatchFaceLists(const AQVList<int>& faces, const AQVList<int>& others, int surfaceType) {
    if (faces.GetCount() != others.GetCount()) return 0;
    QVFaceUtil util;
    // Matched faces leave this copy, which together with the equal counts makes the pairing one to
    // one.
    AQVList<int> free(others);
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int s = faces[i];
        const QVBox box = QVFace(s).GetBox();
        int match = 0;
        for (int k = 0; k < free.GetCount(); ++k) {
            const int r = free[k];
            // Box and loops make a candidate. For surface type 4 these say little about the shape
            // in between, so the candidate must also lie on the same surface.
            if (!box.AreBoxSame(QVFace(r).GetBox(), 100.0 * QV_RESABS) || !util.DoFaceLoopsMatch(s, r, 1)) continue;
            // The first candidate decides.
            if (surfaceType != 4 || AreFacesOnSameSurface(QVFace(s), QVFace(r))) match = r;
            break;
        }
        if (!match) return 0;
        free.Remove(match);
    }
    return 1;
}

int QVFaceUtil::AreFaceSetsAlike(const AQVList<int>& a, const AQVList<int>& b) {
    const int sheetA = MatchSheetOfFaces(a);
    const int sheetB = MatchSheetOfFaces(b);
    int alike = 0;
    if (sheetA && sheetB) {
        // The clean-up changes only the copies, not the caller's faces. It has to precede
        // GetAllFaces so that the lists hold the faces that remain afterwards.
        RemoveBodyRedundantTopology(QVBody(sheetA));
        RemoveBodyRedundantTopology(QVBody(sheetB));
        QVTagList facesA, facesB;
        QVBody(sheetA).GetAllFaces(facesA);
        QVBody(sheetB).GetAllFaces(facesB);
        QVTagList byType[2][5];
        // The second index is the code later handed to MatchFaceLists, where 4 turns on the
        // same-surface test. The splitter fills its lists in the order 0, 1, 3, 2, 4, so the
        // swapped 3 and 2 must stay.
        SplitFacesBySurfaceType(facesA, byType[0][0], byType[0][1], byType[0][3], byType[0][2], byType[0][4]);
        SplitFacesBySurfaceType(facesB, byType[1][0], byType[1][1], byType[1][3], byType[1][2], byType[1][4]);
        alike = 1;
        for (int code : {0, 1, 3, 2, 4}) {
            if (!MatchFaceLists(MatchToList(byType[0][code]), MatchToList(byType[1][code]), code)) {
                alike = 0;
                break;
            }
        }
    }
    // Both sheets are deleted on every route, including the one where only one of them could be
    // made and the answer is 0.
    if (sheetA) QVBody(sheetA).DeleteBody();
    if (sheetB) QVBody(sheetB).DeleteBody();
    return alike;
}

int AreFacesOnOneSurface(const AQVList<int>& faces) {
    if (faces.GetCount() == 0) return 0;
    // Comparing with the first face is enough for the set; a single face gives 1.
    for (int i = 1; i < faces.GetCount(); ++i) {
        if (!AreFacesOnSameSurface(QVFace(faces[0]), QVFace(faces[i]))) return 0;
    }
    return 1;
}

int AreSplitFacesOfOneSurface(int p, int q) {
    if (p == 0 || q == 0 || p == q) return 0;
    // Two failed reads both give 7 and pass this step, which leaves the decision to the surface
    // comparison.
    if (MatchSurfaceType(p) != MatchSurfaceType(q)) return 0;
    if (!AreFacesOnSameSurface(QVFace(p), QVFace(q))) return 0;
    // Sharing a surface is not enough: the faces must also meet at an edge, so two separate
    // patches of one plane give 0.
    return GetCoEdgeBetweenFaces(QVFace(p), QVFace(q), nullptr).IsNull() ? 0 : 1;
}

// out is written only when a split partner is found, and the first one in list order wins.
int QVFaceUtil::FindSplitFaceInTagList(int face, const QVTagList& faces, int& out) {
    for (int i = 0; i < faces.num_entry(); ++i) {
        if (AreSplitFacesOfOneSurface(face, faces[i])) {
            out = faces[i];
            return 1;
        }
    }
    return 0;
}

int QVFaceUtil::FindSplitFaceInList(int face, const AQVList<int>& faces, int& out) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (AreSplitFacesOfOneSurface(face, faces[i])) {
            out = faces[i];
            return 1;
        }
    }
    return 0;
}

void QVFaceUtil::CollectFacesOnSameSurface(int face, const AQVList<int>& faces, AQVList<int>& out) {
    if (face == 0 || faces.GetCount() == 0) return;
    out.Append(face);
    for (int i = 0; i < faces.GetCount(); ++i) {
        // face itself was appended above, whether or not the list holds it, and is skipped here so
        // that it does not enter twice.
        if (faces[i] != face && AreFacesOnSameSurface(QVFace(face), QVFace(faces[i]))) out.Append(faces[i]);
    }
}

// Follows the co-edges round the axis and returns the range swept by the running angle. A half
// cylinder gives directions at 0, 90, 180, 180, 180, 90, 0 and 0 degrees: the sum climbs to pi and
// returns to 0, so largest is pi, smallest is 0 and the span is pi.
double QVFaceUtil::GetAngularSpanAroundAxis(const QVTagList& coedges, const QVVector& axis, const QVPosition& axisPoint,
                                            int surfaceClass) {
    if ((surfaceClass != 1 && surfaceClass != 3) || coedges.num_entry() < 2) return 0.0;
    const QVUnitVector a = normalise(axis);
    std::vector<QVUnitVector> directions;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        // Midpoints keep the steps short enough for acos, which cannot exceed pi. An arc of 270
        // degrees becomes two steps of 135 instead of one that would read as 90.
        for (const QVPosition& p : {GetCoEdgeStartPos(coedge), coedge.GetMidPos()}) {
            QVVector w = p - axisPoint;
            w = w - a * (w % a);
            const QVUnitVector u = normalise(w);
            // A point on the axis has no direction around it and is left out.
            if (u.len() > 0.5) directions.push_back(u);
        }
    }
    const size_t n = directions.size();
    double sum = 0.0, largest = 0.0, smallest = 0.0;
    for (size_t i = 0; n > 1 && i < n; ++i) {
        const QVUnitVector& d1 = directions[i];
        const QVUnitVector& d2 = directions[(i + 1) % n];
        const QVVector cross = d1 * d2;
        // A cross product this short has no usable direction to take a sign from, so the step adds
        // nothing.
        if (cross.len() < QV_RESNOR) continue;
        const double angle = std::acos(std::min(1.0, d1 % d2));
        sum += normalise(cross) % a > 0.0 ? angle : -angle;
        if (sum > largest + QV_RESABS) largest = sum;
        if (sum < smallest - QV_RESABS) smallest = sum;
    }
    // The start may lie in the middle of the sweep, so the reach to both sides is added: largest
    // 1.0 and smallest -0.5 give 1.5.
    const double span = std::fabs(largest) + std::fabs(smallest);
    return span > 2.0 * std::numbers::pi + QV_RESABS ? 2.0 * std::numbers::pi : span;
}

// code is 0 when no outer co-edge has convexity 2 to 4, 2 when exactly one has, and 1 when two
// opposed planar neighbours are found. A planar face and a fruitless search both return 0 and
// leave code as the caller set it.
int QVFaceUtil::FindOpposedPlanarNeighbours(int face, double angleTolerance, int& code) {
    if (GetFaceKindCached(face) == 0) return 0;
    QVTagList outer;
    GetFaceOuterInnerEdges(face, &outer, nullptr);
    QVTagList smooth;
    for (int i = 0; i < outer.num_entry(); ++i) {
        const int c = QVCoEdge(outer[i]).GetConvexity();
        if (c >= 2 && c <= 4) smooth.push(outer[i]);
    }
    if (smooth.num_entry() == 0) {
        code = 0;
        return 0;
    }
    if (smooth.num_entry() == 1) {
        code = 2;
        return 1;
    }
    const GeomUtil geom;
    for (int i = 0; i < smooth.num_entry(); ++i) {
        const QVCoEdge c(smooth[i]);
        QVCoEdge o;
        if (outer.num_entry() == 4) {
            // In a loop of four sides the opposite one is two steps on, so no geometric search is
            // needed.
            o = c.GetNext().GetNext();
        } else {
            QVTagList opposite;
            geom.FindOppositeCoEdges(c, &opposite, 0, 0, 0);
            if (opposite.num_entry() == 0) continue;
            o = QVCoEdge(opposite[0]);
        }
        if (o.IsNull()) continue;
        const int acrossO = o.GetAdjacentFace().GetTag();
        // When the far side borders another piece of the same surface, the search crosses that
        // piece and takes the side beyond it.
        if (AreSplitFacesOfOneSurface(face, acrossO)) {
            QVTagList further;
            geom.FindOppositeCoEdges(GetPartnerCoEdge(o), &further, 0, 0, 0);
            if (further.num_entry() == 0) continue;
            o = QVCoEdge(further[0]);
        }
        const int fc = c.GetAdjacentFace().GetTag();
        const int fo = o.GetAdjacentFace().GetTag();
        if (!fc || !fo || MatchSurfaceType(fc) != 0 || MatchSurfaceType(fo) != 0) continue;
        double angle = 0.0;
        if (!GetPartnerCoEdge(c).GetMidTangent().angle(GetPartnerCoEdge(o).GetMidTangent(), angle)) continue;
        // Opposite sides of a loop are run through in opposite senses, so parallel sides have
        // tangents such as (0,0,1) and (0,0,-1), at an angle of pi.
        if (std::fabs(angle - std::numbers::pi) < angleTolerance) {
            code = 1;
            return 1;
        }
    }
    return 0;
}
