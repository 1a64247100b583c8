#include "profiles/revolution/RevolutionAngle.h"

#include <set>
#include <vector>

#include "MIL/para/MDL/MDLCoEdge.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVBox.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/ModelQueryBodies.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVRegion.h"
#include "profiles/revolution/RevolutionGeometry.h"
#include "profiles/revolution/RevolvedFaceSets.h"

namespace {

constexpr double kTurnTwoPi = 6.28318530717958;

// The faces of the set on the face's surface that are reachable from it.
AQVList<int> TurnGroupOf(int face, const AQVList<int>& set) {
    AQVList<int> chain;
    CollectRevolvedFaceChain(face, chain);
    AQVList<int> group;
    for (int i = 0; i < chain.GetCount(); ++i) {
        if (set.Find(chain[i])) group.Add(chain[i]);
    }
    return group;
}

int TurnBoundaryCount(const AQVList<int>& group) {
    QVRegion region(group, 1);
    return region.GetBoundaryList().GetCount();
}

bool TurnIsArc(int coedge) { return QVCoEdge(coedge).GetCurveCircleParams(nullptr, nullptr) != 0; }

double TurnSweepOf(int coedge, const QVPosition& axisPoint, const QVVector& axisDirection) {
    QVPosition start, end;
    MDLCoEdge(coedge).GetStartEndParamsPos(nullptr, nullptr, &start, &end);
    QVPosition middle = QVCoEdge(coedge).GetMidPos();
    return GetArcSweepAngle(start, end, middle, axisPoint, axisDirection);
}

int TurnNextOf(int coedge) { return coedge ? MDLCoEdge(coedge).GetNext().GetValue().GetTag() : 0; }
int TurnPreviousOf(int coedge) { return coedge ? MDLCoEdge(coedge).GetPrevious().GetValue().GetTag() : 0; }

bool TurnShareEnd(int a, int b) {
    QVPosition as, ae, bs, be;
    if (GetEdgeEndPoints(QVCoEdge(a).GetEdge(), &as, &ae) != 2) return false;
    if (GetEdgeEndPoints(QVCoEdge(b).GetEdge(), &bs, &be) != 2) return false;
    return as == bs || as == be || ae == bs || ae == be;
}

// The co-edges of a loop from its first one, following the loop once round.
std::vector<int> TurnLoopCoEdges(int loop) {
    std::vector<int> coedges;
    const int first = QVLoop(loop).GetFirstCoEdge().GetTag();
    std::set<int> seen;
    for (int c = first; c && seen.insert(c).second; c = TurnNextOf(c)) coedges.push_back(c);
    return coedges;
}

// Work bodies of one call, deleted when the call returns.
struct TurnWorkBodies {
    std::vector<int> tags;
    TurnWorkBodies() = default;
    TurnWorkBodies(const TurnWorkBodies&) = delete;
    TurnWorkBodies& operator=(const TurnWorkBodies&) = delete;
    ~TurnWorkBodies() {
        for (int tag : tags) {
            if (tag && MDLIsEntity(tag)) QVBody(tag).DeleteBody();
        }
    }
    void Keep(int tag) {
        if (tag) tags.push_back(tag);
    }
};

// A lone toroidal face is measured on the plane through the axis point normal to the axis: the
// piece of the plane under the face's box, with the face imprinted on it, gives its one-loop faces.
bool TurnPlanePieces(int face, const QVVector& axisDirection, const QVPosition& axisPoint, TurnWorkBodies& work,
                     AQVList<int>& pieces) {
    QVModelOps ops;
    QVSurface plane;
    if (!ops.CreatePlane(axisPoint, axisDirection, plane)) return false;
    QVParBox uv;
    if (plane.GetUVRange(uv).GetStatus() != MIL_OK) return false;
    QVBody planeSheet;
    if (!ops.MakeSheetFromSurface(plane, uv, planeSheet) || planeSheet.IsNull()) return false;
    work.Keep(planeSheet.GetTag());

    // The face's own box: the face's section ends on its sides, so the imprint below splits the
    // piece. The layer's imprint does not join an edge that stops short of a face's boundary, which
    // a box enlarged by the resolution would leave.
    const QVBox box = QVFace(face).GetBox();
    QVBody piece;
    if (!ModelQueryBox().FindFaceBoundedByBoxImprint(box, planeSheet, piece) || piece.IsNull()) return false;
    work.Keep(piece.GetTag());
    planeSheet.DeleteBody();

    QVBody faceSheet = CreateFaceSheetBody(QVFace(face));
    work.Keep(faceSheet.GetTag());
    if (!faceSheet.IsNull()) {
        QVTagList targets, tools, first, second, third, fourth;
        piece.GetAllFaces(targets);
        faceSheet.GetAllFaces(tools);
        ops.ImprintFaces(targets, tools, first, second, third, fourth);
    }
    QVTagList all;
    piece.GetAllFaces(all);
    pieces.RemoveAll();
    for (int i = 0; i < all.num_entry(); ++i) {
        if (CountFaceLoops(MILFace(all[i])).GetValue() == 1) pieces.Add(all[i]);
    }
    return true;
}

struct TurnEntry {
    int coedge = 0;
    double angle = 0.0;
};

// The best arc of the face's outer loop, extended through its neighbours; false when the face
// gives none.
bool TurnEntryOf(int outerLoop, int boundaries, const QVPosition& axisPoint, const QVVector& axisDirection,
                 TurnEntry& entry) {
    const std::vector<int> loop = TurnLoopCoEdges(outerLoop);
    const int e = static_cast<int>(loop.size());
    if (boundaries == 2) {
        if (loop.empty()) return false;
        entry = {loop.front(), kTurnTwoPi};
        return true;
    }
    int best = 0;
    double u = 0.0;
    for (int c : loop) {
        if (!TurnIsArc(c)) continue;
        const double s = TurnSweepOf(c, axisPoint, axisDirection);
        if (!best || s > u) {
            best = c;
            u = s;
        }
    }
    if (!best) return false;

    std::set<int> visited{best};
    const int backward = TurnPreviousOf(best);
    int forward = TurnNextOf(best);
    if (forward == backward) forward = 0;
    // Each walk stops where the chain leaves the face across the best arc or loses contact.
    const auto walk = [&](int start, bool ahead) {
        int k = best;
        int n = start;
        for (int step = 0; step < e - 1; ++step) {
            if (!k || !n || !TurnShareEnd(k, n)) break;
            const int acrossK = QVCoEdge(k).GetAdjacentFace().GetTag();
            const int acrossN = QVCoEdge(n).GetAdjacentFace().GetTag();
            if (!acrossK || !acrossN || acrossK != acrossN) break;
            if (TurnIsArc(k) && TurnIsArc(n) && (!ahead || !visited.count(n))) {
                u += TurnSweepOf(n, axisPoint, axisDirection);
                visited.insert(n);
            }
            k = n;
            n = ahead ? TurnNextOf(n) : TurnPreviousOf(n);
        }
    };
    walk(backward, false);
    walk(forward, true);
    entry = {best, u};
    return true;
}

}  // namespace

int GetFaceSetRevolutionAngle(AQVList<int> faces, const QVVector& axisDirection, const QVPosition& axisPoint,
                              QVCoEdge& coedge, double& angle) {
    TurnWorkBodies work;
    bool torusMode = false;
    if (faces.GetCount() == 1) {
        int type = 7, fromCache = 0;
        if (!MILFace(faces[0]).GetSimplifiedSurfaceType(type, fromCache).IsOk()) return 0;
        if (type == 3) {
            torusMode = true;
            AQVList<int> pieces;
            if (!TurnPlanePieces(faces[0], axisDirection, axisPoint, work, pieces)) return 0;
            faces = pieces;
        }
    }
    angle = kTurnTwoPi;
    const int n = faces.GetCount();
    if (n == 0) return 0;

    std::vector<TurnEntry> entries;
    for (int i = 0; i < n; ++i) {
        const int face = faces[i];
        QVTagList outer;
        GetFaceOuterInnerLoops(QVFace(face), &outer, nullptr);
        const int boundaries = TurnBoundaryCount(TurnGroupOf(face, faces));
        if (boundaries == 0) return 0;
        TurnEntry entry;
        if (outer.num_entry() == 0 || !TurnEntryOf(outer[0], boundaries, axisPoint, axisDirection, entry)) return 0;
        entries.push_back(entry);
    }

    int pick = 0;
    double pickTotal = 0.0;
    for (int i = 0; i < n; ++i) {
        const int face = faces[i];
        double total = entries[i].angle;
        AQVList<int> group = TurnGroupOf(face, faces);
        const int boundaries = TurnBoundaryCount(group);
        group.Remove(face);
        const int across = QVCoEdge(entries[i].coedge).GetAdjacentFace().GetTag();
        int from = 0;
        if (!group.Find(across, &from) && boundaries != 2) {
            for (int g = 0; g < group.GetCount(); ++g) {
                int at = 0;
                if (faces.Find(group[g], &at)) total += entries[at].angle;
            }
        }
        if (i == 0 || total > pickTotal) {
            pick = i;
            pickTotal = total;
        }
    }
    // In torus mode the arc belongs to a work body: it is not handed out.
    if (!torusMode) coedge = QVCoEdge(entries[pick].coedge);
    angle = pickTotal;
    return 1;
}
