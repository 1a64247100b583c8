/*
 * Reads hole data from a list of shape descriptors and sorts the descriptors into coaxial,
 * connected holes. The queries at the top find descriptors by id and follow the relations of their
 * face sets; the measurements take the axis from a wall face and sizes and depth from the two
 * ends. The interface builds on both: TakeNextGroup gathers descriptors on one axis,
 * TakeGroupHoles takes a connected run from that group in order, and GetGroupDirection gives the
 * run its direction. SetSource has to come first, as the neighbour lookups go through the stored
 * list. Lengths and directions are compared within QV_RESABS.
 */
#include "holes/compound/WQAQVHoleInfoInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MDLCurve.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILSurface.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "ffeature/topology/AqvFeatureFaceSet.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVOutlineShape.h"
#include "parameterizers/descriptors/AQS.h"

namespace {

// Entry 6 of the "Common" event category.
constexpr int kAqsAqvException = 6;

// Called from the catch-all handlers of the neighbour queries, which turn an exception into a
// notification and a 0 result instead of letting it reach the caller.
void NotifyAqsException() {
    int data = 0;
    aqv_notify_application(make_category_error_code(COMMON_EVENT_CATEGORY, kAqsAqvException), &data);
}

int ListHolds(const AQV_Lin_List* list, void* item) {
    if (!list) return 0;
    for (int i = 0; i < list->num_entry(); ++i)
        if ((*list)[i] == item) return 1;
    return 0;
}

int IndexIn(const AQV_Lin_List* list, void* item) {
    if (!list) return -1;
    for (int i = 0; i < list->num_entry(); ++i)
        if ((*list)[i] == item) return i;
    return -1;
}

// The descriptor's two sizes: the end radii of a circular descriptor, unset (-1) otherwise.
void DescriptorSizes(AQS* d, double& size1, double& size2) {
    // The value -1 keeps "no radius known" apart from a true radius of 0, as at the tip of a cone;
    // GetAQSSizeRange later maps it to 0.
    size1 = size2 = -1.0;
    if (auto* c = dynamic_cast<CIRCULAR_SHP_AQS*>(d)) {
        size1 = c->GetFirstRadius();
        size2 = c->GetSecondRadius();
    }
}

// Every node of the face set's three chains.
std::vector<AQVFeatureFaceNode*> AllNodes(const AQVFeatureFaceSet* set) {
    std::vector<AQVFeatureFaceNode*> nodes;
    if (!set) return nodes;
    // The order first, second, blend matters to NodeOfFace, which returns the first node that
    // matches. A null set gives an empty list, so callers can pass a missing neighbour.
    for (const AQVFeatureFaceChain* chain : {&set->FirstChain(), &set->SecondChain(), &set->BlendChain()})
        for (AQVFeatureFaceNode* n = chain->GetHead(); n; n = n->GetNext()) nodes.push_back(n);
    return nodes;
}

// The node of the face set that holds the face, null when none.
AQVFeatureFaceNode* NodeOfFace(const AQVFeatureFaceSet* set, int face) {
    // Tag 0 means no face. Without this test it would match any node that has no face of its own.
    if (!face) return nullptr;
    for (AQVFeatureFaceNode* n : AllNodes(set))
        if (n->GetFace().GetTag() == face) return n;
    return nullptr;
}

// The face set's one node when it has exactly one, of kind 1; else null.
AQVFeatureFaceNode* SingleKindOneNode(const AQVFeatureFaceSet* set) {
    // The blend chain is not looked at, so a set with blends can still count as a one-node set.
    if (!set || set->FirstChain().GetCount() != 1 || set->SecondChain().GetCount() != 0) return nullptr;
    AQVFeatureFaceNode* n = set->FirstChain().GetHead();
    return n && n->GetKind() == 1 ? n : nullptr;
}

// The wall node: the first node of kind 0 of the first chain, or the only node of a one-node
// face set of kind 1.
AQVFeatureFaceNode* WallNode(const AQVFeatureFaceSet* set) {
    if (!set) return nullptr;
    // The one-node case is tried first because its node has kind 1 and the loop below accepts kind
    // 0 alone.
    if (AQVFeatureFaceNode* single = SingleKindOneNode(set)) return single;
    for (AQVFeatureFaceNode* n = set->FirstChain().GetHead(); n; n = n->GetNext())
        if (n->GetKind() == 0) return n;
    return nullptr;
}

int IsCylinderOrConeFace(int face) {
    if (!face) return 0;
    int kind = 0, approximated = 0;
    GetFaceSurfaceKindAndApprox(QVFace(face), kind, approximated);
    return kind == 1 ? 1 : 0;
}

// The related face set of the i-th relation (from 1) of the descriptor's face set, with its code.
AQVFeatureRelation* RelationAt(AQS* d, int i) {
    // Relations are counted from 1. An index past the end runs the pointer to null, so the caller
    // gets null and not the last relation.
    if (!d || !d->GetFaceSet() || i < 1) return nullptr;
    AQVFeatureRelation* r = d->GetFaceSet()->GetRelations();
    for (int k = 1; r && k < i; ++k) r = r->next;
    return r;
}

int RelationCount(AQS* d) {
    if (!d || !d->GetFaceSet()) return 0;
    int n = 0;
    for (AQVFeatureRelation* r = d->GetFaceSet()->GetRelations(); r; r = r->next) ++n;
    return n;
}

// The co-edges of an end's loop toward the hole, or none. An end with an end face gives the loop of
// that face which borders a face of the face set (its first loop when none does); an end without one
// gives the co-edge of the wall face that borders the end's face.
std::vector<int> EndLoopCoEdges(AQS* d, AQVFeatureFaceNode* end, int wallFace) {
    std::vector<int> out;
    if (!end) return out;
    const int endFace = end->GetPairedFace().GetTag();
    if (endFace) {
        const AQVFeatureFaceSet* set = d->GetFaceSet();
        QVLoop chosen;
        for (QVLoop loop = GetFaceFirstLoop(QVFace(endFace)); !loop.IsNull(); loop = loop.GetNext()) {
            if (chosen.IsNull()) chosen = loop;
            QVTagList faces;
            loop.GetAdjacentFaces(faces);
            bool borders = false;
            for (int k = 0; k < faces.GetCount() && !borders; ++k) {
                // The end's own node does not count, since the loop wanted is the one that leads
                // to the rest of the hole. Both the face and the paired face of the other nodes
                // are compared.
                for (AQVFeatureFaceNode* n : AllNodes(set))
                    if (n != end && (n->GetFace().GetTag() == faces[k] || n->GetPairedFace().GetTag() == faces[k]))
                        borders = true;
            }
            if (borders) {
                chosen = loop;
                break;
            }
        }
        if (chosen.IsNull()) return out;
        QVTagList coedges;
        chosen.GetCoEdges(coedges);
        for (int k = 0; k < coedges.GetCount(); ++k) out.push_back(coedges[k]);
        return out;
    }
    const int entity = end->GetFace().GetTag();
    if (!wallFace || !entity) return out;
    QVTagList coedges;
    GetFaceAllLoopEdges(QVFace(wallFace), &coedges);
    // The first co-edge whose neighbour is the end's face is enough, so this branch gives at most
    // one co-edge, while an end face gives its whole loop.
    for (int k = 0; k < coedges.GetCount(); ++k) {
        if (QVCoEdge(coedges[k]).GetAdjacentFace().GetTag() == entity) {
            out.push_back(coedges[k]);
            break;
        }
    }
    return out;
}

// The first co-edge of the list on a circle, else the last one.
int RimCoEdge(const std::vector<int>& coedges) {
    // A circle is preferred because it describes a round rim directly. The last co-edge is the
    // fallback, and 0 is returned for an empty list, which MeasureAQSHole rules out beforehand.
    for (int c : coedges)
        if (QVCoEdge(c).GetCurveCircleParams(nullptr, nullptr) == MIL_CURVE_CIRCLE) return c;
    return coedges.empty() ? 0 : coedges.back();
}

// The two extreme points of the co-edge along the axis; false when they cannot be had.
bool ExtremePoints(int coedge, const QVUnitVector& axis, QVPosition& a, QVPosition& b) {
    return MILCoEdge(coedge).GetExtremePoints(axis, a, b).IsOk() != 0;
}

// The largest axial distance between a point of the first pair and one of the second: the larger of
// two values wins unless it is smaller by more than the tolerance.
double LargestAxialGap(const QVPosition p[2], const QVPosition q[2], const QVUnitVector& axis, double from) {
    // Starting from the given value lets a caller carry a maximum over several pairs. With p at 0
    // and 2 and q at 10 and 11 along the axis, the gaps are 10, 11, 8 and 9, so a start of 0 gives
    // 11.
    double best = from;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const double d = std::fabs((q[j] - p[i]) % axis);
            if (d > best + QV_RESABS) best = d;
        }
    return best;
}

// The wall axis of a descriptor: point and unit direction; false without a usable wall.
bool WallAxis(AQS* d, QVPosition& point, QVUnitVector& axis) {
    double radius = 0.0, half = 0.0;
    return GetAQSWallCone(d, point, radius, half, axis) != 0;
}

// The kind of an outer end node: closed when above 1.
int IsClosedEnd(const AQVFeatureFaceNode* node) { return node && node->GetKind() > 1 ? 1 : 0; }

}  // namespace

// ---- Shape-list queries ----------------------------------------------------------------------

AQS* FindShapeById(AQV_Lin_List* shapes, int id) {
    if (!shapes) return nullptr;
    for (int i = 0; i < shapes->num_entry(); ++i) {
        auto* d = static_cast<AQS*>((*shapes)[i]);
        if (d && d->GetId() == id) return d;
    }
    return nullptr;
}

void CollectHoleShapes(AQV_Lin_List* shapes, AQV_Lin_List* out) {
    if (!shapes || !out) return;
    for (int i = 0; i < shapes->num_entry(); ++i) {
        auto* d = static_cast<AQS*>((*shapes)[i]);
        if (!d || !d->GetFaceSet()) continue;
        const AQVFeatureFaceSet* set = d->GetFaceSet();
        bool hole = false;
        // A one-node set is judged by its single face of kind 1. The loop below then finds no node
        // of kind 0 in it, so this result stands.
        if (AQVFeatureFaceNode* single = SingleKindOneNode(set)) hole = IsCylinderOrConeFace(single->GetFace().GetTag());
        for (AQVFeatureFaceNode* n = set->FirstChain().GetHead(); n && !hole; n = n->GetNext())
            if (n->GetKind() == 0 && IsCylinderOrConeFace(n->GetFace().GetTag())) hole = true;
        if (hole) out->push(d);
    }
}

void CollectRelatedShapes(AQV_Lin_List* shapes, AQS* descriptor, AQV_Lin_List* out) {
    if (!shapes || !descriptor || !out || !descriptor->GetFaceSet()) return;
    for (AQVFeatureRelation* r = descriptor->GetFaceSet()->GetRelations(); r; r = r->next) {
        for (int i = 0; i < shapes->num_entry(); ++i) {
            auto* d = static_cast<AQS*>((*shapes)[i]);
            // The test for a related set is needed because a descriptor without a face set would
            // otherwise equal a null relation and be pushed. A descriptor named by two relations
            // is pushed for each of them.
            if (d && r->related && d->GetFaceSet() == r->related) out->push(d);
        }
    }
}

int GetShapeNeighbourCount(AQV_Lin_List* shapes, int id) {
    try {
        // An unknown id gives 0, as does a descriptor without a face set. Relations with no
        // related set are counted too, so the number is the upper bound for the index of
        // GetShapeNeighbour.
        return RelationCount(FindShapeById(shapes, id));
    } catch (...) {
        NotifyAqsException();
        return 0;
    }
}

int GetShapeNeighbour(AQV_Lin_List* shapes, int id, int i, int& neighbour, int& code) {
    try {
        AQVFeatureRelation* r = RelationAt(FindShapeById(shapes, id), i);
        if (!r) return 0;
        // This is the id of the related face set, or -1 without one. TakeGroupHoles looks it up as
        // a descriptor id, so the two kinds of id have to agree for holes to be joined.
        neighbour = r->related ? r->related->GetId() : -1;
        code = r->code;
        return 1;
    } catch (...) {
        NotifyAqsException();
        return 0;
    }
}

int GetShapeNeighbourContact(AQV_Lin_List* shapes, int id, int i, int& neighbour, int& code, int& contact,
                             int& face, int& ownPartner, int& neighbourPartner) {
    try {
        AQS* d = FindShapeById(shapes, id);
        AQVFeatureRelation* r = RelationAt(d, i);
        if (!r) return 0;
        neighbour = r->related ? r->related->GetId() : -1;
        code = r->code;
        // The four contact outputs are written only when both sets hold the same face, so the
        // caller must preset them. The answer is 1 even without a shared face; with several, the
        // last one in chain order remains.
        for (AQVFeatureFaceNode* n : AllNodes(d->GetFaceSet())) {
            AQVFeatureFaceNode* other = NodeOfFace(r->related, n->GetFace().GetTag());
            if (!other) continue;
            face = n->GetFace().GetTag();
            ownPartner = n->GetPairedFace().GetTag();
            neighbourPartner = other->GetPairedFace().GetTag();
            contact = 1;
        }
        return 1;
    } catch (...) {
        NotifyAqsException();
        return 0;
    }
}

int CountRelatedShapes(AQV_Lin_List* shapes, int id, int& count) {
    try {
        // An unknown id gives count 0 and still the answer 1; a 0 answer stands for an exception.
        AQV_Lin_List related;
        CollectRelatedShapes(shapes, FindShapeById(shapes, id), &related);
        count = related.num_entry();
        return 1;
    } catch (...) {
        NotifyAqsException();
        return 0;
    }
}

// ---- Descriptor measurements -----------------------------------------------------------------

int IsAQSWallConeSurface(int face) {
    if (!face) return 0;
    int kind = 0, approximated = 0;
    GetFaceSurfaceKindAndApprox(QVFace(face), kind, approximated);
    // Stricter than IsCylinderOrConeFace: an approximated surface is refused here, which sends
    // GetAQSWallCone to the face itself for the cone parameters.
    return kind == 1 && !approximated ? 1 : 0;
}

int GetAQSWallCone(AQS* descriptor, QVPosition& point, double& radius, double& halfAngle, QVUnitVector& axis,
                   int* wallFace) {
    if (!descriptor) return 0;
    AQVFeatureFaceNode* wall = WallNode(descriptor->GetFaceSet());
    if (!wall) return 0;
    const int face = wall->GetFace().GetTag();
    if (!face) return 0;
    int ok = 0;
    // An exact surface gives its own parameters, while any other wall is asked through the face.
    // The outputs are to be used only when the answer is 1; wallFace is written last and may be
    // null.
    if (IsAQSWallConeSurface(face))
        ok = MILFace(face).GetSurface().GetConeParams(point, radius, halfAngle, axis).IsOk();
    else
        ok = MILFace(face).GetConeParams(point, radius, halfAngle, axis).IsOk();
    if (!ok) return 0;
    if (wallFace) *wallFace = face;
    return 1;
}

int GetAQSEndNodes(AQS* descriptor, AQVFeatureFaceNode*& first, AQVFeatureFaceNode*& second) {
    first = second = nullptr;
    if (!descriptor || !descriptor->GetFaceSet()) return 0;
    const AQVFeatureFaceSet* set = descriptor->GetFaceSet();
    // The only node serves as the first end and the second stays null, so callers must test both.
    // The answer 1 says that there is a face set, not that two ends were found.
    if (AQVFeatureFaceNode* single = SingleKindOneNode(set)) {
        first = single;
        return 1;
    }
    first = set->FindFirstEndNode();
    second = set->FindSecondEndNode();
    return 1;
}

// Two ways lead to the sizes. If both end outlines have a regular name, the descriptor's stored
// radii and depth are taken; otherwise they are measured from the co-edges at the two ends. The
// outputs are 0 until one of the ways delivers values. The point must lie on the axis, as
// distances are taken from the line through it.
int MeasureAQSHole(AQS* descriptor, const QVVector& axisVector, const QVPosition& point, double& depth, double& size1,
                   double& size2) {
    depth = size1 = size2 = 0.0;
    if (!descriptor) return 0;
    QVOutlineShape* o1 = descriptor->GetFirstEndOutline();
    QVOutlineShape* o2 = descriptor->GetSecondEndOutline();
    if (!o1 && !o2) return 0;
    // Starting with this name makes a missing or unnamed outline count as irregular, so one such
    // end is enough to require measuring.
    char name1[100] = "IRREGULAR", name2[100] = "IRREGULAR";
    if (o1 && o1->GetName()) std::snprintf(name1, sizeof name1, "%s", o1->GetName());
    if (o2 && o2->GetName()) std::snprintf(name2, sizeof name2, "%s", o2->GetName());
    if (std::strcmp(name1, "IRREGULAR") != 0 && std::strcmp(name2, "IRREGULAR") != 0) {
        DescriptorSizes(descriptor, size1, size2);
        depth = descriptor->GetDepth();
        return 1;
    }
    AQVFeatureFaceNode* end1 = nullptr;
    AQVFeatureFaceNode* end2 = nullptr;
    GetAQSEndNodes(descriptor, end1, end2);
    if (!end1 || !end2) return 0;
    // At least one end needs an end face to measure from; two ends without one give no result.
    if (!end1->GetPairedFace().GetTag() && !end2->GetPairedFace().GetTag()) return 0;
    const QVUnitVector axis = normalise(axisVector);
    if (axis == QVNullUnitVector) return 0;
    QVPosition wallPoint;
    double wallRadius = 0.0, wallHalf = 0.0;
    QVUnitVector wallAxis;
    int wallFace = 0;
    // The answer is not tested, because a failure leaves wallFace at 0. EndLoopCoEdges then finds
    // nothing for an end without an end face, and the check below returns 0.
    GetAQSWallCone(descriptor, wallPoint, wallRadius, wallHalf, wallAxis, &wallFace);
    const std::vector<int> loop1 = EndLoopCoEdges(descriptor, end1, wallFace);
    const std::vector<int> loop2 = EndLoopCoEdges(descriptor, end2, wallFace);
    if (loop1.empty() || loop2.empty()) return 0;
    QVPosition p[2], q[2];
    if (!ExtremePoints(RimCoEdge(loop1), axis, p[0], p[1]) || !ExtremePoints(RimCoEdge(loop2), axis, q[0], q[1]))
        return 0;
    // Distance of a point from its own projection onto the axis line. For a point at (3, 4, 7) and
    // the z axis through the origin, the projection is (0, 0, 7) and the distance is 5.
    auto offAxis = [&](const QVPosition& x) { return x.distance(x.project(point, axis)); };
    size1 = std::max(offAxis(p[0]), offAxis(p[1]));
    size2 = std::max(offAxis(q[0]), offAxis(q[1]));
    depth = LargestAxialGap(p, q, axis, 0.0);
    // The rim co-edges alone may miss the farthest points of a loop made of several edges. Every
    // pair of co-edges is therefore tried, and the depth found so far is the start value, so it
    // can grow but not shrink.
    for (int a : loop1)
        for (int b : loop2) {
            QVPosition pa[2], qb[2];
            if (ExtremePoints(a, axis, pa[0], pa[1]) && ExtremePoints(b, axis, qb[0], qb[1]))
                depth = LargestAxialGap(pa, qb, axis, depth);
        }
    return 1;
}

int GetAQSSizeRange(AQS* descriptor, double& smaller, double& larger) {
    if (!descriptor) return 0;
    double a = 0.0, b = 0.0;
    DescriptorSizes(descriptor, a, b);
    // An unset size of -1 becomes 0. Stored sizes 3 and -1 give smaller 0 and larger 3; a
    // descriptor that is not circular gives 0 for both.
    if (std::fabs(a + 1.0) <= QV_RESABS) a = 0.0;
    if (std::fabs(b + 1.0) <= QV_RESABS) b = 0.0;
    smaller = std::min(a, b);
    larger = std::max(a, b);
    return 1;
}

int GetAQSHoleDepth(AQS* descriptor, QVPosition& point, QVUnitVector& axis, double& radius, double& halfAngle,
                    double& depth) {
    if (!GetAQSWallCone(descriptor, point, radius, halfAngle, axis)) return 0;
    double s1 = 0.0, s2 = 0.0;
    // The axis found by the wall query is passed on, so depth is measured along the hole's own
    // wall. The two sizes are dropped here; GetAQSHoleSizes is the variant that returns them.
    return MeasureAQSHole(descriptor, axis, point, depth, s1, s2);
}

int GetAQSHoleSizes(AQS* descriptor, double& larger, double& smaller, double& halfAngle, double& depth) {
    QVPosition point;
    QVUnitVector axis;
    double radius = 0.0;
    if (!GetAQSWallCone(descriptor, point, radius, halfAngle, axis)) return 0;
    double s1 = 0.0, s2 = 0.0;
    if (!MeasureAQSHole(descriptor, axis, point, depth, s1, s2)) return 0;
    larger = std::max(s1, s2);
    smaller = std::min(s1, s2);
    return 1;
}

// Works out a cone from the end face between two rings: the second ring gives the radius and the
// wall's half angle the height. Any other layout of chains, loops or co-edges gives 0 with both
// outputs at 0.
int GetAQSConeTip(AQS* descriptor, double& radius, double& height) {
    radius = height = 0.0;
    if (!descriptor || !descriptor->GetFaceSet()) return 0;
    const AQVFeatureFaceSet* set = descriptor->GetFaceSet();
    if (set->SecondChain().GetCount() != 1 || !set->FirstChain().GetHead()) return 0;
    const int face = set->FirstChain().GetHead()->GetPairedFace().GetTag();
    if (!face) return 0;
    QVLoop first = GetFaceFirstLoop(QVFace(face));
    if (first.IsNull()) return 0;
    QVLoop second = first.GetNext();
    // The face must have exactly two loops, so a missing second loop and an existing third one are
    // both refused.
    if (second.IsNull() || !second.GetNext().IsNull()) return 0;
    QVTagList c1, c2;
    first.GetCoEdges(c1);
    second.GetCoEdges(c2);
    if (c1.GetCount() != 1 || c2.GetCount() != 1) return 0;
    const QVCoEdge ring(c1[0]);
    // A single co-edge whose start and end coincide closes on itself. This is checked for the
    // first loop, whose co-edge count was tested just before.
    if (GetCoEdgeStartPos(ring).distance(GetCoEdgeEndPos(ring)) > QV_RESABS) return 0;
    QVPosition point;
    QVUnitVector axis;
    double wallRadius = 0.0, half = 0.0;
    if (!GetAQSWallCone(descriptor, point, wallRadius, half, axis)) return 0;
    const double t = std::tan(half);
    // A half angle near 0 belongs to a cylinder, which has no tip, and the division below would
    // blow up.
    if (std::fabs(t) <= QV_RESABS) return 0;
    // Length over two pi is the radius of a full circle. A length of 12.566 gives radius 2, and
    // with a half angle whose tangent is 0.5 the height is 4.
    radius = QVCoEdge(c2[0]).GetEdge().GetLength() / 6.28318530717958;
    height = std::fabs(radius / t);
    return 1;
}

AQVFeatureFaceNode* GetAQSOuterEnd(AQS* descriptor, AQS* neighbour) {
    if (!descriptor || !descriptor->GetFaceSet()) return nullptr;
    if (AQVFeatureFaceNode* single = SingleKindOneNode(descriptor->GetFaceSet())) return single;
    AQVFeatureFaceNode* e1 = nullptr;
    AQVFeatureFaceNode* e2 = nullptr;
    GetAQSEndNodes(descriptor, e1, e2);
    if (!e1 || !e2) return nullptr;
    const AQVFeatureFaceSet* other = neighbour ? neighbour->GetFaceSet() : nullptr;
    // The outer end is the one whose face the neighbour does not hold. If both or neither are
    // shared, the side cannot be decided and null is returned; a null neighbour shares nothing and
    // ends the same way unless the set has one node.
    const bool in1 = NodeOfFace(other, e1->GetFace().GetTag()) != nullptr;
    const bool in2 = NodeOfFace(other, e2->GetFace().GetTag()) != nullptr;
    if (!in1 && in2) return e1;
    if (in1 && !in2) return e2;
    return nullptr;
}

// Three answers: 1 when both outer ends are closed, 0 when one is open or there are fewer than two
// holes, -1 when an outer end could not be determined. A plain truth test would take -1 for yes,
// so compare with 1. With two holes, each is the other's neighbour.
int HasClosedOuterEnds(AQV_Lin_List* holes) {
    if (!holes || holes->num_entry() < 2) return 0;
    const int n = holes->num_entry();
    auto* first = static_cast<AQS*>((*holes)[0]);
    auto* last = static_cast<AQS*>((*holes)[n - 1]);
    AQVFeatureFaceNode* a = GetAQSOuterEnd(first, static_cast<AQS*>((*holes)[1]));
    AQVFeatureFaceNode* b = GetAQSOuterEnd(last, static_cast<AQS*>((*holes)[n - 2]));
    if (!a || !b) return -1;
    return IsClosedEnd(a) && IsClosedEnd(b) ? 1 : 0;
}

// ---- The interface ---------------------------------------------------------------------------

int WQAQVHoleInfoInterface::SetSource(void* source) {
    // The pointer must really be a list of AQS descriptors, as nothing checks the cast. The list
    // is not copied, so it has to outlive the use of this object.
    m_pShapes = static_cast<AQV_Lin_List*>(source);
    return 1;
}

AQV_Lin_List* WQAQVHoleInfoInterface::GetChainList() {
    if (!m_pShapes) return nullptr;
    // A new list on every call, which the caller has to delete. Its entries are the source's own
    // descriptors and stay with the source.
    auto* list = new AQV_Lin_List();
    CollectHoleShapes(m_pShapes, list);
    return list;
}

int WQAQVHoleInfoInterface::GetChainCount() { return m_pShapes ? m_pShapes->num_entry() : 0; }

int WQAQVHoleInfoInterface::RemoveExcludedChains(AQV_Lin_List* chains) {
    return RemoveChainsWhere(chains, [](void* item) {
        auto* d = static_cast<AQS*>(item);
        // Descriptors whose face set has material flag 1 are the ones to take out. A null entry or
        // one without a face set does not match.
        return d && d->GetFaceSet() && d->GetFaceSet()->GetMaterialFlag() == 1;
    });
}

int WQAQVHoleInfoInterface::GetHoleGeometry(void* item, QVPosition& axisPoint, QVVector& direction, double& angle,
                                            double& radiusA, double& radiusB, double& length) {
    auto* d = static_cast<AQS*>(item);
    if (!d) return 0;
    QVPosition point;
    QVUnitVector axis;
    double wallRadius = 0.0, half = 0.0;
    if (!GetAQSWallCone(d, point, wallRadius, half, axis)) return 0;
    axisPoint = point;
    direction = axis;
    angle = half;
    double depth = 0.0, size1 = 0.0, size2 = 0.0;
    // The answer is not tested: without a measurement the sizes and depth are 0, and the wall
    // radius below still supplies radiusA.
    MeasureAQSHole(d, axis, point, depth, size1, size2);
    length = depth;
    radiusA = size2;
    radiusB = size1;
    // radiusA is to be the larger one, and a wall wider than both ends replaces it. Sizes 5 and 2
    // start as A = 2 and B = 5 and are swapped; a wall radius of 6 then makes A = 6 while B stays
    // 2.
    if (radiusA < radiusB - QV_RESABS) std::swap(radiusA, radiusB);
    if (GetAQSWallCone(d, point, wallRadius, half, axis) && wallRadius > radiusA + QV_RESABS) radiusA = wallRadius;
    return 1;
}

int WQAQVHoleInfoInterface::TakeNextGroup(AQV_Lin_List* work, QVVector& direction, AQV_Lin_List* group) {
    if (!work || !group || work->num_entry() == 0) return 0;
    // The seed leaves the work list before its axis is known, so a caller that loops until the
    // list is empty makes progress even when the answer is 0.
    void* seed = work->pop();
    group->push(seed);
    QVPosition p0;
    QVUnitVector d0;
    if (!WallAxis(static_cast<AQS*>(seed), p0, d0)) return 0;
    direction = d0;
    // Going from the back keeps the indexes still to be visited valid when an entry is removed.
    for (int i = work->num_entry() - 1; i >= 0; --i) {
        QVPosition p;
        QVUnitVector d;
        if (!WallAxis(static_cast<AQS*>((*work)[i]), p, d)) return 0;
        // Axes pointing in opposite senses count as the same line, since two descriptors of one
        // hole may run against each other.
        const bool along = QVVector(d - d0).len() <= QV_RESABS || QVVector(d + d0).len() <= QV_RESABS;
        const QVVector o = p - p0;
        // The offset without its part along the seed axis, that is, the sideways distance. For the
        // z axis through the origin, a point at (0, 0, 5) leaves 0 and joins the group, while (3,
        // 0, 5) leaves 3 and stays.
        const QVVector across = o - (o % d0) * QVVector(d0);
        if (along && across.len() <= QV_RESABS) {
            group->push((*work)[i]);
            work->remove(i);
        }
    }
    return 1;
}

// Takes one connected run of holes out of the group, in order along the axis. It starts with the
// group's first descriptor, places that one's neighbours around it and then grows the run at both
// ends. Descriptors it does not reach stay in the group for another call. The chain index is set
// to -1 and the two unnamed parameters are not used.
int WQAQVHoleInfoInterface::TakeGroupHoles(AQV_Lin_List* group, AQV_Lin_List* holes, int*, int&, int& chainIndex) {
    chainIndex = -1;
    if (!group || !holes || group->num_entry() == 0 || !(*group)[0]) return 0;
    auto* first = static_cast<AQS*>((*group)[0]);
    group->remove(0);
    holes->push(first);
    // A neighbour counts when it is one of the group's descriptors not yet taken.
    auto takeable = [&](int id) -> AQS* {
        AQS* d = FindShapeById(m_pShapes, id);
        return d && ListHolds(group, d) && !ListHolds(holes, d) ? d : nullptr;
    };
    const int count = GetShapeNeighbourCount(m_pShapes, first->GetId());
    for (int i = 1; i <= count; ++i) {
        int id = 0, code = 0;
        if (!GetShapeNeighbour(m_pShapes, first->GetId(), i, id, code)) continue;
        AQS* n = takeable(id);
        if (!n) continue;
        // The first neighbour taken goes in front and later ones behind. For a start F with
        // neighbours A and B the run becomes A, F, B; if A cannot be taken, B goes to the front.
        if (i < 2 || holes->num_entry() < 2)
            holes->ins(n, 0);
        else
            holes->push(n);
        // The lookup cannot give -1 here, because takeable has just found the descriptor in the
        // group.
        group->remove(IndexIn(group, n));
    }
    // With one hole in the run, no neighbour of the start could be taken, and the growth below
    // would only ask the same neighbours again.
    if (group->num_entry() == 0 || holes->num_entry() == 1) return 1;
    // Growth at the front (position 0), then at the back, then done.
    constexpr int kDone = 10000;
    int at = 0;
    bool back = false;
    // Each round adds at most one hole. At the front the position stays 0, because the new hole
    // moves there; at the back it follows the new last entry. From A, F, B, with D next to A and C
    // next to B, the run becomes D, A, F, B and then D, A, F, B, C.
    while (at != kDone && group->num_entry() > 0) {
        auto* current = static_cast<AQS*>((*holes)[at]);
        const int n = current ? GetShapeNeighbourCount(m_pShapes, current->GetId()) : 0;
        // An end without any relations, or a null entry, stops the growth altogether.
        if (n == 0) break;
        bool added = false;
        for (int i = 1; i <= n && !added; ++i) {
            int id = 0, code = 0;
            if (!GetShapeNeighbour(m_pShapes, current->GetId(), i, id, code)) continue;
            AQS* next = takeable(id);
            if (!next) continue;
            if (back) {
                holes->push(next);
                at = holes->num_entry() - 1;
            } else {
                holes->ins(next, 0);
            }
            group->remove(IndexIn(group, next));
            added = true;
        }
        if (added) continue;
        // Nothing more fits at the front, so the growth switches to the last hole once. When that
        // fails too, the position is set to the end value and the loop stops.
        if (!back) {
            back = true;
            at = holes->num_entry() - 1;
        } else {
            at = kDone;
        }
    }
    return 1;
}

int WQAQVHoleInfoInterface::GetHoleId(void* item) {
    auto* d = static_cast<AQS*>(item);
    return d ? d->GetId() : -1;
}

// The given direction is used unless givenFlag is 0 and an outer end is closed. In that case the
// direction is derived from the holes themselves, and the list may be reversed so that the closed
// end comes first.
int WQAQVHoleInfoInterface::GetGroupDirection(AQV_Lin_List* holes, QVVector& direction, const QVVector& given,
                                              int givenFlag) {
    if (!holes || holes->num_entry() == 0) return 0;
    const int n = holes->num_entry();
    auto* first = static_cast<AQS*>((*holes)[0]);
    auto* last = static_cast<AQS*>((*holes)[n - 1]);
    if (!first || !last) return 0;
    AQVFeatureFaceNode* a = nullptr;
    AQVFeatureFaceNode* b = nullptr;
    if (n == 1) {
        // A one-node set leaves the second end null, which IsClosedEnd treats as open.
        GetAQSEndNodes(first, a, b);
    } else {
        a = GetAQSOuterEnd(first, static_cast<AQS*>((*holes)[1]));
        b = GetAQSOuterEnd(last, static_cast<AQS*>((*holes)[n - 2]));
        if (!a || !b) return 0;
    }
    const int firstClosed = IsClosedEnd(a), lastClosed = IsClosedEnd(b);
    if (firstClosed && givenFlag == 0) {
        // Runs from the closed first end of the first hole to the second end of the last, so it
        // spans the whole run and not one hole.
        direction = normalise(last->GetSecondEndPosition() - first->GetFirstEndPosition());
    } else if (lastClosed && !firstClosed && givenFlag == 0) {
        // The closed end is at the back, so the direction is turned round and the order with it;
        // changing one without the other would leave the list running against its direction. Both
        // hole pointers were read before the reversal.
        direction = -last->GetDirection();
        holes->reverse();
    } else {
        direction = given;
    }
    return 1;
}

// An undecided result of -1 counts as not reversible.
int WQAQVHoleInfoInterface::IsReversibleGroup(AQV_Lin_List* holes) { return HasClosedOuterEnds(holes) == 1 ? 1 : 0; }

int WQAQVHoleInfoInterface::IsApexCone(void* item, int) {
    QVPosition point;
    QVVector direction;
    double angle = 0, radiusA = 0, radiusB = 0, length = 0;
    if (!GetHoleGeometry(item, point, direction, angle, radiusA, radiusB, length)) return 0;
    // One radius within the tolerance of 0 is enough for an apex. An item without a usable wall
    // gives 0.
    return std::fabs(radiusA) <= QV_RESABS || std::fabs(radiusB) <= QV_RESABS ? 1 : 0;
}
