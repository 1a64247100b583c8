/*
 * Finds faces of a kernel body by where their boundaries lie about a given axis line, and builds
 * hole, chain and layer records over them. The face searches and `Hole` share one sampler and two
 * measures, the position along the axis and the distance from it. A test normally goes from face
 * search to `Hole`, then `Chain`, then `Layer`, because each step takes the pointers made by the
 * one before. The model keeps those pointers in its three lists until its destructor deletes them.
 */
#include "HandChains.h"

#include <cmath>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"

namespace handchains {

namespace {

// Sample points of every co-edge of the face, with the co-edge they come from.
struct HandSample {
    int coedge;
    QVPosition at;
};

// Takes seven evenly spaced points per co-edge, both ends included: a range of 0 to 3 is sampled
// at 0, 0.5, 1 and so on to 3. A co-edge without a parameter range adds nothing, so the result can
// be empty. The inside of the face is not sampled.
std::vector<HandSample> HandFaceSamples(int face) {
    std::vector<HandSample> out;
    QVTagList coedges;
    GetFaceAllLoopEdges(QVFace(face), &coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        double t0 = 0, t1 = 0;
        if (!CoEdgeParamRange(coedge, t0, t1)) continue;
        for (int k = 0; k <= 6; ++k) out.push_back({coedges[i], CoEdgePositionAtParam(coedge, t0 + k * (t1 - t0) / 6)});
    }
    return out;
}

// Signed: negative when x lies behind p as seen along u.
double HandAxial(const QVPosition& x, const QVPosition& p, const QVUnitVector& u) { return (x - p) % QVVector(u); }
double HandRadial(const QVPosition& x, const QVPosition& p, const QVUnitVector& u) {
    return x.distance(x.project(p, u));
}

}  // namespace

std::vector<int> BodyFaces(int body) {
    QVTagList tags;
    QVBody(body).GetAllFaces(tags);
    std::vector<int> out;
    for (int i = 0; i < tags.num_entry(); ++i) out.push_back(tags[i]);
    return out;
}

int BodyIsValid(int body) { return QVBody(body).IsClean(); }

std::vector<int> FacesAtRadius(int body, const QVPosition& point, const QVUnitVector& axis, double radius) {
    std::vector<int> out;
    for (int face : BodyFaces(body)) {
        const std::vector<HandSample> samples = HandFaceSamples(face);
        // A face without samples must not match, since the loop below would find nothing against
        // it.
        bool all = !samples.empty();
        // Inverted start values, so the first sample sets both limits.
        double lo = 1e300, hi = -1e300;
        for (const HandSample& s : samples) {
            if (std::fabs(HandRadial(s.at, point, axis) - radius) > 1e-6) all = false;
            lo = std::fmin(lo, HandAxial(s.at, point, axis));
            hi = std::fmax(hi, HandAxial(s.at, point, axis));
        }
        // A disc bounded by one circle of the radius is no wall.
        if (all && hi - lo > 1e-6) out.push_back(face);
    }
    return out;
}

// Only the boundary is tested. A cylinder wall fails because its two rims lie at different
// heights.
std::vector<int> FacesAtHeight(int body, const QVPosition& point, const QVUnitVector& axis, double t) {
    std::vector<int> out;
    for (int face : BodyFaces(body)) {
        const std::vector<HandSample> samples = HandFaceSamples(face);
        bool all = !samples.empty();
        for (const HandSample& s : samples)
            if (std::fabs(HandAxial(s.at, point, axis) - t) > 1e-6) all = false;
        if (all) out.push_back(face);
    }
    return out;
}

HandModel::~HandModel() {
    layers.DeleteAll();
    for (int i = 0; i < chains.GetCount(); ++i) {
        QVHoleChain* chain = chains[i];
        if (!chain) continue;
        AQVList<QVHoleGrooveFeature*> grooves;
        // The grooves are reached through their chain, so they have to go before the chains are
        // deleted.
        chain->GetGrooves(grooves);
        grooves.DeleteAll();
    }
    chains.DeleteAll();
    holes.DeleteAll();
}

// The face needs at least one co-edge that can be sampled, or lo and hi keep their start values.
// For a 20 mm plate hole measured downwards from the bottom plane, lo is -0.02 and hi is 0, so end
// 1 is the bottom rim and end 2 the top one.
QVHoleFeature* HandModel::Hole(const HandHole& spec, const QVPosition& point, const QVUnitVector& axis) {
    const std::vector<HandSample> samples = HandFaceSamples(spec.face);
    double lo = 1e300, hi = -1e300;
    for (const HandSample& s : samples) {
        const double t = HandAxial(s.at, point, axis);
        lo = std::fmin(lo, t);
        hi = std::fmax(hi, t);
    }
    auto* hole = new QVHoleFeature();
    auto* param = new QVHoleConeParam(hole);
    AQVList<int> faces;
    faces.Add(spec.face);
    hole->SetFaces(faces);
    AQVList<int> end1, end2, across1, across2;
    double r1 = 0, r2 = 0;
    QVPosition x1, x2;
    // Each co-edge that does not run along the axis belongs to the end it lies nearer to.
    QVTagList coedges;
    GetFaceAllLoopEdges(QVFace(spec.face), &coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        double c0 = 0, c1 = 0;
        QVPosition ps, pe;
        if (!CoEdgeParamRange(coedge, c0, c1, &ps, &pe)) continue;
        // Skips seams and side lines: on a 20 mm wall a seam's ends differ by 0.02, over the limit
        // of 0.01, while a closed rim's differ by 0.
        if (std::fabs(HandAxial(ps, point, axis) - HandAxial(pe, point, axis)) > 0.5 * (hi - lo)) continue;
        const QVPosition mid = coedge.GetMidPos();
        const double t = HandAxial(mid, point, axis);
        const QVFace other = coedge.GetAdjacentFace();
        // A midpoint exactly halfway goes to end 2.
        if (hi - t < t - lo) {
            end1.AddUnique(coedges[i]);
            if (!other.IsNull()) across1.AddUnique(other.GetTag());
            // Each co-edge overwrites the radius and point of its end, so the last one counts.
            r1 = HandRadial(mid, point, axis);
            x1 = mid;
        } else {
            end2.AddUnique(coedges[i]);
            if (!other.IsNull()) across2.AddUnique(other.GetTag());
            r2 = HandRadial(mid, point, axis);
            x2 = mid;
        }
    }
    hole->SetEnd1CoEdges(end1);
    hole->SetEnd2CoEdges(end2);
    if (spec.end1Bottom)
        hole->SetEnd1BottomFaces(across1);
    else
        hole->SetEnd1Faces(across1);
    if (spec.end2Bottom)
        hole->SetEnd2BottomFaces(across2);
    else
        hole->SetEnd2Faces(across2);
    const QVPosition c1 = point + QVVector(axis) * hi, c2 = point + QVVector(axis) * lo;
    param->SetEnd1AxisPoint(c1);
    param->SetEnd2AxisPoint(c2);
    param->SetEnd1Extreme(x1);
    param->SetEnd1Other(x1);
    param->SetEnd2Extreme(x2);
    param->SetEnd2Other(x2);
    param->SetAxis(axis.x(), axis.y(), axis.z());
    param->SetAxisPoint(c2);
    param->SetEnd1Radius(r1);
    param->SetEnd2Radius(r2);
    // The mean of the two ends: 5 mm and 3 mm give 4 mm.
    param->SetRadius(0.5 * (r1 + r2));
    param->SetDepth(hi - lo);
    param->SetWrapAngle(2 * M_PI);
    param->SetVolumeType(1);
    hole->SetHoleParam(param);
    hole->SetVolumeType(1);
    hole->SetShape(spec.shape);
    hole->SetEnd1Type(spec.end1Type);
    hole->SetEnd2Type(spec.end2Type);
    holes.Add(hole);
    return hole;
}

// Members must not be empty, and each needs its hole parameters. The first gives the direction
// and, from its end 2, the origin; the last gives the far end from its end 1, so the order
// matters.
QVHoleChain* HandModel::Chain(const std::vector<QVHoleFeature*>& members, int chainType, int volumeType) {
    auto* chain = new QVHoleChain();
    AQVList<QVHoleFeature*> list;
    for (QVHoleFeature* h : members) {
        list.Add(h);
        h->SetChain(chain);
    }
    chain->SetHoles(list);
    double axis[3] = {0, 0, 0};
    members.front()->GetHoleParam()->GetAxis(axis);
    chain->SetDirection(axis);
    QVPosition origin, end;
    members.front()->GetHoleParam()->GetEnd2AxisPoint(origin);
    members.back()->GetHoleParam()->GetEnd1AxisPoint(end);
    chain->SetOrigin(origin);
    chain->SetAxisPosition(end);
    chain->SetChainType(chainType);
    chain->SetVolumeType(volumeType);
    chains.Add(chain);
    return chain;
}

QVHoleChain* HandModel::BareChain(const QVPosition& origin, const QVPosition& axisEnd, int chainType, int volumeType) {
    auto* chain = new QVHoleChain();
    // The two points must differ, or there is no direction to normalise.
    const QVUnitVector d = normalise(axisEnd - origin);
    chain->SetDirection(d.x(), d.y(), d.z());
    chain->SetOrigin(origin);
    chain->SetAxisPosition(axisEnd);
    chain->SetChainType(chainType);
    chain->SetVolumeType(volumeType);
    chains.Add(chain);
    return chain;
}

QVHoleLayer* HandModel::Layer(const std::vector<QVHoleChain*>& members) {
    auto* layer = new QVHoleLayer();
    AQVList<QVHoleChain*> list;
    for (QVHoleChain* c : members) list.Add(c);
    layer->SetChains(list);
    layers.Add(layer);
    return layer;
}

// Writes the relation on both holes, so it can be followed from either side.
void HandModel::EndsOn(QVHoleFeature* from, QVHoleFeature* on) {
    from->AddEndsOn(on);
    on->AddEndedOnBy(from);
}

// Drops the pointer without deleting it; otherwise the destructor would delete the chain a second
// time.
void HandModel::Forget(QVHoleChain* chain) { chains.Remove(chain); }

}  // namespace handchains
