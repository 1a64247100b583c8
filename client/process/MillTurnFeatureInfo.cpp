/*
 * Classifies holes and milling features by how they lie to a turn axis, given as a direction and
 * an origin, and stores the result on each feature. AttachMillTurnInfo chooses a helper by feature
 * type; the helper reads direction and position and hands them, with the parents, to
 * MakeMillTurnInfo, which does the geometry and leaves the feature unchanged. Attach then stores
 * that record together with a set-up record built from its axis relation and parent kind. A
 * milling feature may be reversed before it is classified, so the order of reading and reversing
 * matters.
 */
#include "process/MillTurnFeatureInfo.h"

#include <cmath>

#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"
#include "process/CMfgFeatureListUtil.h"

namespace {

constexpr int kMaxChainLength = 100000;

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Distance of p from the line through o along the unit vector u.
double DistanceFromLine(const double p[3], const double o[3], const double u[3]) {
    const double v[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
    // t is the length of v along the line, which holds only because u has length 1. With o at
    // zero, u = (0,0,1) and p = (3,4,7), t is 7, w is (3,4,0) and the distance is 5.
    const double t = Dot(v, u);
    const double w[3] = {v[0] - t * u[0], v[1] - t * u[1], v[2] - t * u[2]};
    return std::sqrt(Dot(w, w));
}

// Returns 0 and leaves out untouched for a vector shorter than 1e-8, so a caller must test the
// result or preset out.
int Unit(const double in[3], double out[3]) {
    const double length = std::sqrt(Dot(in, in));
    if (length < 1e-8) return 0;
    for (int i = 0; i < 3; ++i) out[i] = in[i] / length;
    return 1;
}

// 1 when the two lines meet: their closest points lie within the linear resolution.
int LinesMeet(const double p[3], const double d[3], const double o[3], const double a[3]) {
    // n = d x a is perpendicular to both lines, so w projected on it gives their shortest
    // distance. With d = (1,0,0), a = (0,0,1) and o at zero, p = (5,2,0) gives distance 2 and the
    // lines miss; p = (5,0,3) gives 0 and they meet.
    const double n[3] = {d[1] * a[2] - d[2] * a[1], d[2] * a[0] - d[0] * a[2], d[0] * a[1] - d[1] * a[0]};
    const double length = std::sqrt(Dot(n, n));
    const double w[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
    if (length < 1e-11) return DistanceFromLine(p, o, a) < QV_RESABS ? 1 : 0;  // the same line or parallel
    return std::fabs(Dot(w, n)) / length < QV_RESABS ? 1 : 0;
}

// The record goes to the feature, and with it the feature's set-up information: the relation to
// the axis is its mill direction (side, co-axial side, face, co-axial face, random) and the kind
// of its parents its mill location (turn, mill; unknown without parents).
void Attach(CMfgFeature* feature, CMfgMillTurnFeatureInfo* info) {
    if (!feature || !info) return;
    // The previous record is deleted before it is replaced, so a feature can be attached to again
    // without leaking it.
    delete feature->GetFeatureInfo();
    feature->SetFeatureInfo(info);
    feature->SetSetupInfo(new CMfgSetupInfo(info->GetAxisRelation(), info->GetParentKind()));
}

// Attaches the info made from the feature's direction, the position and its parents.
void AttachWithParents(CMfgFeature* feature, const double direction[3], const double position[3],
                       const double axis[3], const double origin[3]) {
    CMfgPtrList parents;
    feature->GetParentFeatures(parents);
    Attach(feature, MakeMillTurnInfo(feature, direction, position, parents, axis, origin));
}

// A hole or hole chain: the info is made at its axis position.
template <class Hole>
void AttachToHole(Hole* hole, const double axis[3], const double origin[3]) {
    double d[3] = {0, 0, 0};
    hole->GetDirection(d);
    QVPosition p(0.0, 0.0, 0.0);
    hole->GetAxisPosition(p);
    const double position[3] = {p.x(), p.y(), p.z()};
    AttachWithParents(hole, d, position, axis, origin);
}

void PositionOf(CMfgMillingFeature* m, int top, double out[3]) {
    QVPosition p(0.0, 0.0, 0.0);
    if (top)
        m->GetTopProfilePosition(p);
    else
        m->GetBottomProfilePosition(p);
    out[0] = p.x();
    out[1] = p.y();
    out[2] = p.z();
}

void AttachToMilling(CMfgMillingFeature* m, const double axis[3], const double origin[3]) {
    double d[3] = {0, 0, 0};
    m->GetDirection(d);
    const int along = parallel(QVVector(d[0], d[1], d[2]), QVVector(axis[0], axis[1], axis[2])) != 0;
    // The zeros matter when the axis has no length: Unit then leaves a alone, and the distances
    // below are measured from origin itself.
    double a[3] = {0, 0, 0};
    Unit(axis, a);
    double top[3], bottom[3];
    PositionOf(m, 1, top);
    PositionOf(m, 0, bottom);
    // The comparison is strict, so equal distances leave the feature as it is. Top 10 and bottom
    // 25 from the axis reverse it; top 25 and bottom 10 do not.
    if (m->GetEndType() == 3 && !along && DistanceFromLine(top, origin, a) < DistanceFromLine(bottom, origin, a)) {
        CMfgFeature* f = m;
        CMfgFeatureListUtil().ReverseMillingFeature(f);
        // Direction and top were read before the reversal; without reading them again the record
        // would describe the old orientation.
        m->GetDirection(d);
        PositionOf(m, 1, top);
    }
    AttachWithParents(m, d, top, axis, origin);
    CMfgPtrList islands;
    m->GetIslandList(islands);
    for (CMfgPtrList::POSITION pos = islands.GetHeadPosition(); pos;) {
        // Islands are classified by their own direction and top and are not reversed here.
        auto* island = dynamic_cast<CMfgMillingFeature*>(static_cast<CMfgFeature*>(islands.GetNext(pos)));
        if (!island) continue;
        double di[3] = {0, 0, 0}, pi[3];
        island->GetDirection(di);
        PositionOf(island, 1, pi);
        AttachWithParents(island, di, pi, axis, origin);
    }
}

}  // namespace

CMfgMillTurnFeatureInfo* MakeMillTurnInfo(CMfgFeature* feature, const double direction[3], const double position[3],
                                          CMfgPtrList& parents, const double axis[3], const double origin[3]) {
    auto* info = new CMfgMillTurnFeatureInfo;
    if (!parents.IsEmpty()) {
        // One parent of category 5 is enough: a single one among three gives kind 1. Null entries
        // are skipped, yet a list holding only those still gives 2, because kind 0 is kept for an
        // empty list.
        int turned = 0;
        for (CMfgPtrList::POSITION pos = parents.GetHeadPosition(); pos;) {
            auto* parent = static_cast<CMfgFeature*>(parents.GetNext(pos));
            if (parent && parent->GetCategory() == 5) turned = 1;
        }
        info->SetParentKind(turned ? 1 : 2);
    }
    const QVVector d(direction[0], direction[1], direction[2]), a(axis[0], axis[1], axis[2]);
    double unitAxis[3];
    // unitAxis is filled only when hasAxis is 1, so both tests below check that first; an axis
    // without length ends in relation 5.
    const int hasAxis = Unit(axis, unitAxis);
    if (hasAxis && parallel(d, a) != 0) {
        // For the z axis through zero and direction (0,0,1), position (3,4,7) lies 5 away and
        // gives 3, while (0,0,7) gives 4.
        const int on = DistanceFromLine(position, origin, unitAxis) < QV_RESABS;
        info->SetAxisRelation(on ? 4 : 3);
        if (on && feature && feature->GetType() == 8) info->SetBossOnAxis(1);
        return info;
    }
    double unitDirection[3];
    // The cosine must be below 1e-11, so a direction tilted by 0.001 radians from square falls
    // through to relation 5.
    if (hasAxis && Unit(direction, unitDirection) && std::fabs(Dot(unitDirection, unitAxis)) < 1e-11) {
        info->SetAxisRelation(LinesMeet(position, unitDirection, origin, unitAxis) ? 2 : 1);
        return info;
    }
    info->SetAxisRelation(5);
    return info;
}

void AttachMillTurnInfo(CMfgFeature* feature, const double axis[3], const double origin[3]) {
    if (!feature) return;
    const int type = feature->GetType();
    if (type == 1) {
        auto* hole = dynamic_cast<CMfgHoleFeature*>(feature);
        if (!hole) return;
        AttachToHole(hole, axis, origin);
    } else if (type == 2 || (type >= 10 && type <= 15)) {
        auto* chain = dynamic_cast<CMfgHoleChain*>(feature);
        if (!chain) return;
        AttachToHole(chain, axis, origin);
        CMfgPtrList holes;
        chain->GetHoleFeatures(holes);
        // Each hole comes back through this function and is classified by its own type and
        // position, apart from the record of the chain.
        for (CMfgPtrList::POSITION pos = holes.GetHeadPosition(); pos;)
            AttachMillTurnInfo(static_cast<CMfgFeature*>(holes.GetNext(pos)), axis, origin);
    } else if (type == 3 || type == 4 || type == 6 || type == 8) {
        int steps = 0;
        // Walks the links until they end or return to the start. A ring that bypasses the start,
        // such as A to B to C to B, never meets that test, so the step limit ends the walk.
        for (CMfgFeature* f = feature; f && steps < kMaxChainLength; ++steps) {
            if (auto* m = dynamic_cast<CMfgMillingFeature*>(f)) AttachToMilling(m, axis, origin);
            CMfgFeature* next = nullptr;
            f->GetNextFeature(next);
            if (next == feature) break;
            f = next;
        }
    }
}

int AttachMillTurnInfoToAll(CMfgPtrList& features, const double axis[3], const double origin[3]) {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
        AttachMillTurnInfo(static_cast<CMfgFeature*>(features.GetNext(pos)), axis, origin);
    return 1;
}
