#include "pockets/pipeline/McPocketPassageWalls.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

struct Span {
    double low = std::numeric_limits<double>::max();
    double high = -std::numeric_limits<double>::max();
};

// The extent of the faces' boxes along the unit direction.
Span SpanAlong(const AQVList<int>& faces, const QVVector& direction) {
    Span span;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVBox box = QVFace(faces[i]).GetBox();
        const QVPosition lo = box.low(), hi = box.high();
        for (int corner = 0; corner < 8; ++corner) {
            const QVVector p((corner & 1) ? hi.x() : lo.x(), (corner & 2) ? hi.y() : lo.y(),
                             (corner & 4) ? hi.z() : lo.z());
            const double t = p % direction;
            span.low = std::min(span.low, t);
            span.high = std::max(span.high, t);
        }
    }
    return span;
}

bool AxesParallel(const QVVector& a, const QVVector& b) {
    if (a.len() < QV_RESABS || b.len() < QV_RESABS)
        return false;
    return std::fabs(std::fabs((a % b) / (a.len() * b.len())) - 1.0) < 1e-8;
}

// 1 when every one of the faces lies on the surface of some wall of the through pocket.
bool OnWallSurfaces(const AQVList<int>& faces, const AQVList<int>& walls) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        bool on = false;
        for (int k = 0; k < walls.GetCount() && !on; ++k)
            on = walls[k] != faces[i] &&
                 McPocketRunCache::AreFacesOnSameSurface(QVFace(faces[i]), QVFace(walls[k])) == 1;
        if (!on)
            return false;
    }
    return true;
}

// The through pocket whose walls the open pocket's walls continue, or null: among the through pockets
// of a parallel axis on whose walls' surfaces every wall of the open pocket lies (the segments of one passage that
// crossings cut apart), those whose joint length along the axis holds the open pocket; the one
// nearest to it along the axis.
QVMcPocketFeature* OwningThroughPocket(QVMcPocketFeature* open, const AQVList<QVMcPocketFeature*>& pockets) {
    const AQVList<int>& stretch = open->GetFaceList1();
    const QVVector axis = open->GetAxis();
    if (axis.len() < QV_RESABS)
        return nullptr;
    const QVVector unit = axis * (1.0 / axis.len());
    const Span reach = SpanAlong(stretch, unit);
    Span joint;
    QVMcPocketFeature* nearest = nullptr;
    double gap = std::numeric_limits<double>::max();
    for (int i = 0; i < pockets.GetCount(); ++i) {
        QVMcPocketFeature* through = pockets[i];
        if (!through || through == open || through->GetKind() != 2 || !AxesParallel(through->GetAxis(), axis))
            continue;
        const AQVList<int>& walls = through->GetFaceList1();
        if (walls.GetCount() == 0 || !OnWallSurfaces(stretch, walls))
            continue;
        const Span own = SpanAlong(walls, unit);
        joint.low = std::min(joint.low, own.low);
        joint.high = std::max(joint.high, own.high);
        const double away = std::max({0.0, own.low - reach.high, reach.low - own.high});
        if (away < gap) {
            gap = away;
            nearest = through;
        }
    }
    if (!nearest || reach.low < joint.low - QV_RESABS || reach.high > joint.high + QV_RESABS)
        return nullptr;
    return nearest;
}

} // namespace

int JoinPassageWallsToThroughPockets(AQVList<QVMcPocketFeature*>& pockets) {
    int joined = 0;
    for (int i = 0; i < pockets.GetCount();) {
        QVMcPocketFeature* open = pockets[i];
        QVMcPocketFeature* through = nullptr;
        if (open && open->GetKind() == 7 && open->GetFaceList4().GetCount() == 0 &&
            open->GetFaceList1().GetCount() > 0)
            through = OwningThroughPocket(open, pockets);
        if (!through) {
            ++i;
            continue;
        }
        AQVList<int> walls = through->GetFaceList1();
        walls.AddAllUnique(open->GetFaceList1());
        pockets.Remove(open);
        // No pocket keeps naming the deleted one.
        for (int k = 0; k < pockets.GetCount(); ++k)
            if (QVMcPocketFeature* other = pockets[k]) {
                other->RemoveFollowingPocket(open);
                other->RemovePrecedingPocket(open);
                other->GetChildPockets().Remove(open);
                other->GetParentPockets().Remove(open);
            }
        ForgetMcPocketFeatureMarks(open);
        delete open;
        through->SetFaceList1(walls);
        AttachPocketFeatureFaceAttribs(through);
        ++joined;
    }
    return joined;
}
