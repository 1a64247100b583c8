/*
 * Grows a candidate face set by the neighbours that belong with it, then sets apart the faces that
 * stay open. One record passes through all the steps, while the fin lists live only between the
 * split and the two classifiers. Caps are handled before walls because the wall step can pull a
 * face out of L5 that the cap step put there, and the last step needs L4 and L5 complete as its
 * boundary. L4 and L5 start from what the record already holds, so a reused record carries its old
 * entries in.
 */
#include "profiles/millsets/FaceSetRefinement.h"

#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVRegion.h"
#include "profiles/revolution/FaceSetAdjacency.h"

namespace {

// Codes 0 and 2 count as convex, 1 and 3 as concave. Any other code is neither, and the
// classifiers then file no face by convexity.
bool RefineIsConvex(int code) {
    return code == 0 || code == 2;
}
bool RefineIsConcave(int code) {
    return code == 1 || code == 3;
}

bool RefineIsPlanar(int face) {
    // The kind starts at a non-zero value, so a query that leaves it unwritten makes the face
    // count as curved.
    int kind = 5, approximated = 0;
    GetFaceSurfaceKindAndApprox(QVFace(face), kind, approximated);
    return kind == 0;
}

// A failed query reads as an inner loop, which sends the face across to the bounding lists.
bool RefineLoopIsOuter(const QVCoEdge& coedge) {
    const MILResult<int> external = coedge.GetLoop().IsExternal();
    return external.GetStatus() == MIL_OK && external.GetValue() != 0;
}

// Both loops at the fin's edge are outer loops; a fin without a partner has none across.
bool RefineBothLoopsOuter(const QVCoEdge& fin) {
    const QVCoEdge partner = GetPartnerCoEdge(fin);
    return partner.GetTag() && RefineLoopIsOuter(fin) && RefineLoopIsOuter(partner);
}

// Rounding can push the product of two unit vectors just past 1, for example to
// 1.0000000000000002; the clamp keeps it within -1 to 1.
double RefineClampedDot(const QVUnitVector& a, const QVUnitVector& b) {
    return std::clamp(a.x() * b.x() + a.y() * b.y() + a.z() * b.z(), -1.0, 1.0);
}

void RefineMove(int face, AQVList<int>& from, AQVList<int>& to) {
    from.Remove(face);
    to.AddUnique(face);
}

bool RefineHasAxis(const GenericMillSketchFaceSet& record) {
    return record.GetDirection() != nullptr && record.GetPoint() != nullptr;
}

} // namespace

void RefineFaceSetAlongDirection(GenericMillSketchFaceSet& record, const AQVList<int>& faces, int sense) {
    StoreInputFaces(record, faces);
    AQVList<int> wallFins, capFins;
    SplitBoundaryFinsByDirection(record, faces, wallFins, capFins);
    ClassifyCapNeighbours(record, faces, capFins, sense);
    ClassifyWallNeighbours(record, faces, wallFins, sense);
    SettleOpenFaces(record);
}

void StoreInputFaces(GenericMillFaceSet& record, const AQVList<int>& faces) {
    record.SetList2(faces);
}

void SplitBoundaryFinsByDirection(const GenericMillSketchFaceSet& record, const AQVList<int>& faces,
                                  AQVList<int>& wallFins, AQVList<int>& capFins) {
    if (!RefineHasAxis(record))
        return;
    const QVUnitVector d(record.GetDirection());

    const AQVList<int> copy(faces);
    QVRegion region(copy, 1);
    AQVList<int> outerFins, innerFins;
    for (int i = 0; i < region.GetBoundaryList().GetCount(); ++i)
        GetFinCoEdgeTags(*region.GetBoundaryList()[i], outerFins);
    for (int i = 0; i < region.GetInnerBoundaryList().GetCount(); ++i)
        GetFinCoEdgeTags(*region.GetInnerBoundaryList()[i], innerFins);

    // Fins of inner boundaries are wall fins without any test of their direction; only the outer
    // ones are measured below.
    for (int i = 0; i < innerFins.GetCount(); ++i)
        wallFins.AddUnique(innerFins[i]);
    for (int i = 0; i < outerFins.GetCount(); ++i) {
        const int tag = outerFins[i];
        const QVCoEdge fin(tag);
        const QVEdge edge = fin.GetEdge();
        bool cap = false;
        if (GetEdgeCurveKind(edge) == 1) {
            QVPosition centre;
            QVVector axis;
            double radius = 0.0;
            edge.GetCircleParams(centre, axis, radius);
            cap = parallel(d, axis) != 0;
        } else {
            // A fin without a partner gives zero vectors, and counts as a cap fin.
            const QVCoEdge partner = GetPartnerCoEdge(fin);
            const QVUnitVector n = partner.GetMidFaceNormal().GetValue().normalize();
            const QVUnitVector t = partner.GetMidTangent().normalize();
            // With d = (0,0,1), a face across with normal (0,0,1) and an edge tangent (1,0,0) give
            // 1 >= 0, a cap fin. A normal (1,0,0) with a tangent (0,0,1) gives 0 >= 1, a wall fin.
            // The absolute values make the sign of either vector irrelevant, and a tie goes to the
            // caps.
            cap = std::fabs(RefineClampedDot(d, n)) >= std::fabs(RefineClampedDot(d, t));
        }
        (cap ? capFins : wallFins).AddUnique(tag);
    }
}

void ClassifyCapNeighbours(GenericMillFaceSet& record, const AQVList<int>& faces, const AQVList<int>& capFins,
                           int sense) {
    AQVList<int> l3, l5;
    record.GetList3(l3);
    record.GetList5(l5);
    if (sense == 0 || sense == 1) {
        for (int i = 0; i < capFins.GetCount(); ++i) {
            const QVCoEdge fin(capFins[i]);
            const int across = fin.GetAdjacentFace().GetTag();
            // Once in L3 a face stays there, whatever later fins say. A face in L5 is still
            // examined again, because another fin may move it to L3.
            if (!across || faces.Find(across) || l3.Find(across))
                continue;
            if (!RefineBothLoopsOuter(fin)) {
                l5.AddUnique(across);
                continue;
            }
            const int code = fin.GetConvexity();
            const bool ownPlanar = RefineIsPlanar(fin.GetFace().GetTag());
            const bool acrossPlanar = RefineIsPlanar(across);
            // A planar face across: taken in with a curved own face, bounding with a planar one.
            const auto planarRule = [&] {
                if (ownPlanar)
                    l5.AddUnique(across);
                else
                    RefineMove(across, l5, l3);
            };
            // With sense 0 a concave edge (1 or 3) leads and a convex one (0 or 2) trails; sense 1
            // swaps them. So for sense 0, code 1, a curved own face and a planar face across, that
            // face goes to L3; with code 0 it goes to L5.
            const bool leading = sense == 0 ? RefineIsConcave(code) : RefineIsConvex(code);
            const bool trailing = sense == 0 ? RefineIsConvex(code) : RefineIsConcave(code);
            if (leading) {
                if (acrossPlanar)
                    planarRule();
                else
                    l5.AddUnique(across);
            } else if (trailing) {
                l5.AddUnique(across);
            }
        }
    }
    record.SetList3(l3);
    record.SetList5(l5);
}

void ClassifyWallNeighbours(GenericMillSketchFaceSet& record, const AQVList<int>& faces,
                            const AQVList<int>& wallFins, int sense) {
    if (!RefineHasAxis(record))
        return;
    AQVList<int> l4, l2, l5;
    record.GetList4(l4);
    record.GetList2(l2);
    record.GetList5(l5);
    if (sense == 0 || sense == 1) {
        // Unlike the cap step, only one exact code takes a face in: 1 for sense 0, 0 for sense 1.
        // Codes 2 and 3 bound the feature under either sense.
        const int into = sense == 0 ? 1 : 0;
        const int other = sense == 0 ? 0 : 1;
        for (int i = 0; i < wallFins.GetCount(); ++i) {
            const QVCoEdge fin(wallFins[i]);
            const int across = fin.GetAdjacentFace().GetTag();
            // The first fin that files a face in L4 or L2 decides for good, so the order of the
            // wall fins matters where a face is met more than once.
            if (!across || faces.Find(across) || l4.Find(across) || l2.Find(across))
                continue;
            if (!RefineBothLoopsOuter(fin) || !RefineIsPlanar(across)) {
                l4.AddUnique(across);
                continue;
            }
            const int code = fin.GetConvexity();
            // Leaving L5 matters here: a face that the cap step made bounding would otherwise be
            // both part of the set and part of its boundary in the enclosure test.
            if (code == into)
                RefineMove(across, l5, l2);
            else if (code == other || code == 2 || code == 3)
                l4.AddUnique(across);
        }
    }
    record.SetList4(l4);
    record.SetList2(l2);
    record.SetList5(l5);
}

void SettleOpenFaces(GenericMillFaceSet& record) {
    AQVList<int> l2, l3, l4, l5;
    record.GetList2(l2);
    record.GetList3(l3);
    record.GetList4(l4);
    record.GetList5(l5);
    AQVList<int> set, bounding;
    set.AddAllUnique(l2).AddAllUnique(l3);
    bounding.AddAllUnique(l5).AddAllUnique(l4);

    AQVList<int> open;
    // The test sees L2 and L3 as one set against L5 and L4 together, and collects in open the
    // faces that are not closed off.
    IsFaceSetEnclosed(set, bounding, AQVList<int>(), &open);
    AQVList<int> open2, open3;
    for (int i = 0; i < open.GetCount(); ++i) {
        const int face = open[i];
        // Open faces are split by the list they came from, so this must happen before L3 is merged
        // into L2. With L2 = {10, 11}, L3 = {20} and open = {11, 20}, L6 becomes {11}, L7 {20},
        // and both L2 and L1 end as {10}.
        if (l2.Find(face)) {
            RefineMove(face, l2, open2);
            set.Remove(face);
        } else if (l3.Find(face)) {
            RefineMove(face, l3, open3);
            set.Remove(face);
        }
    }
    l2.AddAllUnique(l3);
    record.SetList3(AQVList<int>());
    record.SetList2(l2);
    record.SetList7(open3);
    record.SetList6(open2);
    record.SetList1(set);
}
