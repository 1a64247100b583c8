/*
 * Places a sheet body on a pocket's level, splits its faces with swept copies of other sheets, and
 * pairs the faces and edges of a sheet with floors and walls. The functions keep no state between
 * calls; results are added to the lists and maps passed in, which are not cleared first. Pairing
 * goes by position, through equal boxes or through an edge's middle point projected onto a face. A
 * body therefore has to be at its final level before it is compared, and faces listed before an
 * imprint may since have been split.
 */
#include "pockets/profiler/ProfilerSheetGrouping.h"

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVBox.h"
#include "geometry/QVTransf.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/profiler/ProfilerSupport.h"

namespace {

// The face's edges, each once, over all its loops.
QVTagList FaceEdges(const QVFace& face) {
    QVTagList coedges;
    GetFaceAllLoopEdges(face, &coedges);
    QVTagList edges;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        // One edge can be reached through two coedges, for instance a seam that its loop runs
        // along twice, so the tags are filtered here. A coedge without an edge gives 0 and is left
        // out.
        const int edge = QVCoEdge(coedges[i]).GetEdge().GetTag();
        int index = 0;
        if (edge != 0 && !FindTagInList(edges, edge, &index))
            edges.push(edge);
    }
    return edges;
}

// The closest point of the face to p lies on p within the tolerance.
bool FaceHolds(int face, const QVPosition& p, double tolerance) {
    // A failed query counts as not holding the point. A point on the face's boundary is held as
    // well.
    const MILResult<QVPosition> closest = MILFace(face).GetClosestPointOn(p);
    return closest.IsOk() && closest.Value().ArePosSame(p, tolerance);
}

} // namespace

void AppendFaceLists1And3And2(QVMcPocketFeature* pocket, AQVList<int>& out) {
    if (!pocket)
        return;
    out.AddAllUnique(pocket->GetFaceList1());
    out.AddAllUnique(pocket->GetFaceList3());
    out.AddAllUnique(pocket->GetFaceList2());
}

void MovePocketSheetToOrigin(QVMcPocketFeature* pocket, QVBody& body) {
    if (!pocket || body.IsNull())
        return;
    const QVPosition origin = mcprofiler::AsPosition(pocket->GetReferencePoint());
    const QVUnitVector axis = mcprofiler::UnitAxis(pocket->GetAxis());
    const QVPosition inside = GetFaceInteriorPoint(body.GetFirstFace());
    // Only the distance along the axis is removed; the sideways position stays. With the origin at
    // level 5 and the face at 12, d is 7 and the body moves by -7; from level 3, d is -2 and it
    // moves up by 2.
    const double d = (inside - origin) % axis;
    body.Transform(GetTranslateTransf(-d * axis));
}

void ImprintSweptSheets(const AQVList<int>& bodies, const QVUnitVector& direction, QVBody& target) {
    if (bodies.GetCount() == 0 || target.IsNull())
        return;
    for (int i = 0; i < bodies.GetCount(); ++i) {
        const QVBody body(bodies[i]);
        if (body.IsNull())
            continue;
        QVBody swept;
        // A body that cannot be swept is passed over and the remaining ones are still imprinted.
        if (!body.SweepWithTaper(2.1 * direction, 0.0, swept) || swept.IsNull())
            continue;
        QVTagList targets;
        // Read again for each body, because the imprint before may have split faces of the target.
        target.GetAllFaces(targets);
        QVTagList tools;
        swept.GetAllFaces(tools);
        QVTagList first, second, third, fourth;
        TheModelOps().ImprintFaces(targets, tools, first, second, third, fourth);
        swept.DeleteBody();
    }
}

// Works in two passes: faces matched by box are removed from the working list, so the second pass
// looks only at the rest. The limit of the first pass counts what out already holds on entry, so a
// list that is not empty leaves room for fewer matches.
void FindFloorMatchingFaces(const QVBody& body, const AQVList<int>& floors, AQVList<int>& out) {
    if (body.IsNull() || floors.GetCount() == 0)
        return;
    QVTagList all;
    body.GetAllFaces(all);
    AQVList<int> faces;
    for (int i = 0; i < all.num_entry(); ++i)
        faces.Add(all[i]);
    // Faces with a floor's box, no more than there are floors.
    for (int i = 0; i < faces.GetCount() && out.GetCount() < floors.GetCount();) {
        const QVBox box = QVFace(faces[i]).GetBox();
        bool match = false;
        for (int k = 0; k < floors.GetCount() && !match; ++k)
            match = QVFace(floors[k]).GetBox().AreBoxSame(box, 1e-4) != 0;
        if (match) {
            out.AddUnique(faces[i]);
            // The next face moves into index i, so i is not advanced.
            faces.remove(i);
        } else {
            ++i;
        }
    }
    // Faces whose edges touch two different floors.
    AQVList<int> touching;
    for (int i = 0; i < faces.GetCount();) {
        const QVTagList edges = FaceEdges(QVFace(faces[i]));
        AQVList<int> met;
        for (int e = 0; e < edges.num_entry() && met.GetCount() < 2; ++e) {
            const QVPosition middle = QVEdge(edges[e]).GetMidPos();
            for (int k = 0; k < floors.GetCount(); ++k) {
                if (FaceHolds(floors[k], middle, 1e-8)) {
                    // An edge counts for the first floor that holds its middle and for no other.
                    // With two edges on floor A and a third on floor B, met holds A after the
                    // second edge and both after the third, which ends the search.
                    met.AddUnique(floors[k]);
                    break;
                }
            }
        }
        if (met.GetCount() >= 2) {
            touching.AddUnique(faces[i]);
            faces.remove(i);
        } else {
            ++i;
        }
    }
    // Added last and without the limit of the first pass, so out can end up longer than the list
    // of floors.
    out.AddAllUnique(touching);
}

void GetSpanningFaceInnerEdges(const QVBody& body, QVTagList& out) {
    if (body.IsNull())
        return;
    const QVBox box = body.GetBox();
    QVTagList faces;
    body.GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVFace face(faces[i]);
        if (!face.GetBox().AreBoxSame(box, 1e-8))
            continue;
        QVTagList inner;
        GetFaceOuterInnerLoops(face, nullptr, &inner);
        // The first spanning face decides alone: without an inner loop the result is empty, and
        // later faces are not tried.
        if (inner.num_entry() == 0)
            return;
        QVTagList coedges;
        QVLoop(inner[0]).GetCoEdges(coedges);
        for (int k = 0; k < coedges.num_entry(); ++k)
            out.push(QVCoEdge(coedges[k]).GetEdge().GetTag());
        return;
    }
}

void MapSheetEdgesToWallFaces(QVMcPocketFeature* pocket, AQVOrderedMap<int, int>& map) {
    if (!pocket || pocket->GetSheetBodyTag() == 0)
        return;
    const QVBody sheet(pocket->GetSheetBodyTag());
    QVTagList edges;
    sheet.GetAllEdges(edges);
    const AQVList<int>& walls = pocket->GetFaceList9();
    for (int i = 0; i < edges.num_entry(); ++i) {
        // The middle is used because an end of the edge may lie on two adjoining walls and would
        // not tell them apart.
        const QVPosition middle = QVEdge(edges[i]).GetMidPos();
        for (int k = 0; k < walls.GetCount(); ++k) {
            if (FaceHolds(walls[k], middle, 1e-6)) {
                map.SetAt(edges[i], walls[k]);
                break;
            }
        }
    }
}
