// The faces of the bottom sheet that a pocket's final profile may take over (extension faces that
// can join its floor), the refined wall reference of a curved wall, and the sheet of an inner
// boundary.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/profiler/ProfilerFinalGeometry.h"
#include "pockets/profiler/ProfilerSupport.h"

namespace {

// The test is made per axis, so the accepted region is a cube: points 0.9e-8 apart on all three
// axes match at 1e-8 although they lie about 1.56e-8 apart.
bool SameWithin(const QVPosition& a, const QVPosition& b, double tolerance) {
    return std::fabs(a.x() - b.x()) <= tolerance && std::fabs(a.y() - b.y()) <= tolerance &&
           std::fabs(a.z() - b.z()) <= tolerance;
}

// Both positions are fetched before either output is written, so on false the caller's start and
// end keep their old values.
bool Ends(const QVCoEdge& coedge, QVPosition& start, QVPosition& end) {
    const MILResult<QVPosition> s = coedge.MILCoEdge::GetStartPos();
    const MILResult<QVPosition> e = coedge.MILCoEdge::GetEndPos();
    if (!s.IsOk() || !e.IsOk())
        return false;
    start = s.Value();
    end = e.Value();
    return true;
}


} // namespace

// boundary goes in as the coedges to look across and comes back as the sheet's outer boundary
// after the faces have joined. When a precondition fails it returns as it came.
void McPocketProfiler::ExtendSheetWithFloorFaces(QVMcPocketFeature* pocket, McPocketSheetModel* model,
                                                 AQVList<int>& boundary) {
    if (!pocket || !model || model->m_faceIds.GetCount() == 0 || !pocket->GetSheetFeature() ||
        pocket->GetFaceList4().GetCount() == 0)
        return;
    QVUtilSheetFeature* sheet = pocket->GetSheetFeature();
    // A face beside several coedges of the boundary is judged once: the judgement reads only the
    // face, the floors and the part, none of which the loop changes, and each test of whether the
    // floor's point lies inside the part is dear.
    std::vector<int> judged;
    for (int i = 0; i < boundary.GetCount(); ++i) {
        const QVFace across = QVCoEdge(boundary[i]).GetAdjacentFace();
        if (across.IsNull() || !model->m_faceIds.Find(across.GetTag()))
            continue;
        if (std::find(judged.begin(), judged.end(), across.GetTag()) != judged.end())
            continue;
        judged.push_back(across.GetTag());
        // Slivers are left alone.
        if (across.GetArea(0.1) > 300.0 * 1e-8 + 1e-8 && CanJoinFloor(across.GetTag(), pocket->GetFaceList4()) == 1)
            sheet->GetFaces().AddUnique(across.GetTag());
    }
    // A joined face can turn former boundary coedges into inner ones, so the list is read again
    // from the sheet; BuildFinalProfileSheet walks this new list.
    boundary.RemoveAll();
    sheet->GetOuterBoundaryCoEdges(boundary);
}

// Returns 1 when the face may join. A sheet copy of the face is shifted to the plane of the first
// floor and judged there, first by shared edges, then against the part. With no floor, a
// non-planar first floor or no sheet copy the answer is 0.
int McPocketProfiler::CanJoinFloor(int face, const AQVList<int>& floors) {
    if (floors.GetCount() == 0 || face == 0)
        return 0;
    const QVFace floor(floors[0]);
    QVPosition floorPoint;
    QVUnitVector normal;
    if (!GetPlanarFaceParams(floor, floorPoint, normal))
        return 0;
    QVBody trial = CreateFaceSheetBody(QVFace(face));
    if (trial.IsNull())
        return 0;
    const QVPosition inside = GetFaceInteriorPoint(QVFace(face));
    // Projects the face's inner point onto the floor plane by taking off its height along the
    // normal. A point 5 along the normal from the floor gives h = 5, and the copy shifts by -5
    // along it.
    const QVPosition onPlane = inside - ((inside - GetFaceInteriorPoint(floor)) % normal) * normal;
    const double h = (inside - onPlane).len();
    trial.Transform(GetTranslateTransf(-h * normal));
    int result = 0;
    bool decided = false;
    // With a single floor the outlines can settle the matter: no shared edge rejects the face, a
    // convex one accepts it. A return of 1 with convex still 0 leaves it to the tests below, as do
    // several floors.
    if (floors.GetCount() == 1) {
        int convex = 0;
        if (FindSharedOuterEdge(trial.GetFirstFace(), floor, convex) != 1) {
            decided = true;
        } else if (convex) {
            result = 1;
            decided = true;
        }
    }
    if (!decided && !m_body.IsNull()) {
        // A projected point inside the part rules the face out before any ray is cast.
        if (IsPointInsideBody(onPlane, m_body) == 1) {
            result = 0;
        } else {
            QVPosition hit;
            if (m_body.PickNearestAlongRays(-normal, &onPlane, 1, onPlane, hit)) {
                // The whole "or" is the condition of the choice: a hit at the start point, or a
                // start point on the floor itself, gives 0. A hit 2 away from a point off the
                // floor gives 1.
                result = SameWithin(hit, onPlane, 1e-8) || IsPointOnFace(floor, onPlane, 0) == 1 ? 0 : 1;
            } else {
                // Nothing along the ray: the face joins when the body does not meet it.
                QVBody copy = m_body.Copy();
                // The intersection works on copies, so m_body and trial stay out of it.
                QVTagList pieces;
                QVBody tool = trial.Copy();
                const int met = !copy.IsNull() && !tool.IsNull() && copy.Intersect(tool, pieces) && pieces.num_entry() > 0;
                // A piece may carry the tag of copy itself; it is passed over here because copy is
                // deleted below, after a check that its tag still names an entity.
                for (int i = 0; i < pieces.num_entry(); ++i)
                    if (pieces[i] != 0 && pieces[i] != copy.GetTag())
                        QVBody(pieces[i]).DeleteBody();
                if (!copy.IsNull() && MDLIsEntity(copy.GetTag()))
                    copy.DeleteBody();
                if (!tool.IsNull() && MDLIsEntity(tool.GetTag()))
                    tool.DeleteBody();
                result = met ? 0 : 1;
            }
        }
    }
    // No path returns between the making of trial and this point, so the temporary body is removed
    // whatever the verdict. Keep it so when adding a case.
    if (MDLIsEntity(trial.GetTag()))
        trial.DeleteBody();
    return result;
}

// convex is set on a match with convexity 0 and otherwise left alone, so the caller must start it
// at 0. A return of 1 can also mean that no edge of the floor's outer loop is blended, in which
// case no edges were compared.
int McPocketProfiler::FindSharedOuterEdge(const QVFace& face, const QVFace& floor, int& convex) {
    if (face.IsNull() || floor.IsNull())
        return 0;
    QVTagList floorLoop;
    QVTagList faceLoop;
    floor.GetOuterLoop().GetCoEdges(floorLoop);
    face.GetOuterLoop().GetCoEdges(faceLoop);
    bool blended = false;
    for (int i = 0; i < floorLoop.num_entry() && !blended; ++i) {
        QVCoEdge beyond;
        CflFeature* blend = nullptr;
        int mark = 0;
        blended = m_context.ResolveBlendedEdge(QVCoEdge(floorLoop[i]), beyond, blend, mark, 0) == 1;
    }
    if (!blended)
        return 1;
    for (int i = 0; i < floorLoop.num_entry(); ++i) {
        QVPosition as;
        QVPosition ae;
        if (!Ends(QVCoEdge(floorLoop[i]), as, ae))
            continue;
        for (int k = 0; k < faceLoop.num_entry(); ++k) {
            QVPosition bs;
            QVPosition be;
            if (!Ends(QVCoEdge(faceLoop[k]), bs, be))
                continue;
            // Neighbouring faces may run along a common edge in opposite directions, so the ends
            // are compared both ways: (0,0,0)-(10,0,0) matches (10,0,0)-(0,0,0). The curve between
            // the ends plays no part.
            if ((SameWithin(as, bs, 1e-8) && SameWithin(ae, be, 1e-8)) ||
                (SameWithin(as, be, 1e-8) && SameWithin(ae, bs, 1e-8))) {
                if (QVCoEdge(floorLoop[i]).GetConvexity() == 0)
                    convex = 1;
                return 1;
            }
        }
    }
    return 0;
}

// point and across change together or not at all, so the caller's first estimate stands when no
// better edge is found.
void McPocketProfiler::RefineWallReference(const QVFace& wall, const QVCoEdge& coedge, const QVUnitVector& normal,
                                           QVPosition& point, QVVector& across) {
    if (wall.IsNull() || coedge.IsNull())
        return;
    // The wall's boundary coedge whose middle lies along the normal from the profile coedge,
    // nearest to it.
    QVCoEdge nearest;
    double parameter = 0.0;
    const QVPosition found = FindNearestBlendedCoEdge(wall, coedge, normal, nearest, parameter);
    const int chosen = nearest.GetTag();
    // Tag 0 means no edge was found; a point already on the found edge needs no change.
    if (chosen == 0 || QVEdge(QVCoEdge(chosen).GetEdge()).IsOnEdge(point))
        return;
    const QVEdge edge = coedge.GetEdge();
    QVVector tangent;
    QVPosition linePoint;
    // The profile coedge's direction at the found point: along its line, else its mid tangent.
    if (!edge.GetLineParams(linePoint, tangent) || tangent.len() <= 0.0)
        tangent = coedge.GetMidTangent();
    // The flip and the cross product match those in ClassifyWallFace, so across keeps its sense.
    // Normal (0,0,1) and tangent (1,0,0), flipped to (-1,0,0), give (0,-1,0).
    if (m_settings.GetInvertedSide() == 0)
        tangent = -tangent;
    across = normal * tangent;
    point = found;
}

// On 1 the caller receives the new body in sheet; on 0 sheet is left as it was.
int McPocketProfiler::MakeSheetFromInnerBoundary(QVMcPocketFeature* pocket, const AQVList<int>& boundary,
                                                 QVBody& sheet) {
    if (!pocket || boundary.GetCount() == 0)
        return 0;
    const QVCoEdge partner(QVCoEdge(boundary[0]).GetPartner());
    if (partner.IsNull())
        return 0;
    // The loop is judged from the partner of the first coedge alone, so the caller must pass
    // coedges of one loop.
    const MILLoop loop = partner.MILCoEdge::GetLoop();
    const QVFace face(partner.MILCoEdge::GetFace().GetTag());
    if (IsOuterLoop(loop) || face.IsNull() || GetFaceSurfaceKind(face) != 0)
        return 0;
    QVTagList edges;
    for (int i = 0; i < boundary.GetCount(); ++i)
        edges.push(QVCoEdge(boundary[i]).GetEdge().GetTag());
    const QVBody made = TheModelOps().MakeSheetFromEdges(edges, nullptr, edges.num_entry(),
                                                         -mcprofiler::UnitAxis(pocket->GetAxis()), 0);
    if (made.IsNull())
        return 0;
    // A body without faces is of no use to the caller, so it is deleted here and not handed out.
    if (made.GetNumFaces() < 1) {
        QVBody(made).DeleteBody();
        return 0;
    }
    sheet = made;
    return 1;
}
