// Floors looked at again: a pocket whose planar floor is bounded by constant fillets of different
// radii it does not all hold is to be recognized again from the floor; and the floor faces of a
// closed wall loop, each bounded by the walls and coplanar with the next.
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

// Decides whether floor faces fit their surroundings by following each outer coedge across any
// blend to the face beyond. The re-recognition test passes the pocket's blends to
// HasUnevenFilletRadii, while the planar-floor test looks at edge convexity and fillet kinds. The
// floor-list check builds on IsFaceBoundedByWalls and adds coplanarity. Functions that resolve
// blends own a local recognition context and must release it before they return.
CflFeature* HeldBlend(const QVFace& face) {
    const McPocketCflFaceAttribute* mark = face.IsNull() ? nullptr : GetMcPocketCflFaceAttribute(face.GetTag());
    return mark ? mark->GetFeature() : nullptr;
}

} // namespace

int NeedsFilletReRecognition(const QVFace& face, QVMcPocketFeature* pocket) {
    if (!pocket || pocket->GetSubKind() == 1 || pocket->GetBoundaryBlendFlag() == 1)
        return 0;
    const AQVList<CflFeature*> blends(pocket->GetCflFeatures());
    return HasUnevenFilletRadii(face, blends);
}

int IsFilletBoundedPlanarFloor(const QVFace& face, const McPocketRecognitionContext& source) {
    if (face.IsNull() || GetFaceSurfaceKind(face) != 0)
        return 0;
    // Works on its own copy of the context, released at the end; from here on a failure clears
    // result instead of returning, so that the release is reached.
    McPocketRecognitionContext context(source);
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    int convex = 0;
    int concave = 0;
    for (int i = 0; i < outer.num_entry(); ++i) {
        const int code = McPocketRunCache::GetEdgeConvexity(QVCoEdge(outer[i]).GetEdge());
        convex = convex || code == 0 || code == 2 || code == 5;
        concave = concave || code == 1 || code == 3 || code == 6;
    }
    // The outer loop needs at least one edge of each sort: codes 0, 2 and 5 count as convex, 1, 3
    // and 6 as concave. A loop with codes 1 and 3 alone fails.
    int result = convex && concave && !FaceHasConcaveInnerEdge(face) ? 1 : 0;
    for (int i = 0; i < outer.num_entry() && result; ++i) {
        const QVCoEdge c(outer[i]);
        QVCoEdge reached;
        CflFeature* blend = nullptr;
        int mark = 0;
        const QVFace across = c.GetAdjacentFace();
        // An edge that cannot be resolved is acceptable unless a blend lies across it; a resolved
        // one with a blend needs a constant fillet there.
        if (!context.ResolveBlendedConcaveEdge(c, reached, blend, mark, 0, 1)) {
            if (HeldBlend(across))
                result = 0;
        } else if (blend) {
            double radius = 0.0;
            if (!GetFaceFilletRadius(across, radius))
                result = 0;
        }
    }
    free_pocket_recognition_context(&context);
    return result;
}

// Only an edge that resolves to a face outside the walls disqualifies the floor; edges that do not
// resolve are passed over. A face without outer edges gives 0.
int IsFaceBoundedByWalls(const QVFace& face, const AQVList<int>& walls) {
    if (face.IsNull() || walls.GetCount() == 0)
        return 0;
    McPocketRecognitionContext context;
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    int result = 0;
    for (int i = 0; i < outer.num_entry(); ++i) {
        result = 1;
        QVCoEdge reached;
        CflFeature* blend = nullptr;
        int mark = 0;
        if (context.ResolveBlendedConcaveEdge(QVCoEdge(outer[i]), reached, blend, mark, 0, 1) &&
            !walls.Find(reached.GetFace().GetTag())) {
            result = 0;
            break;
        }
    }
    free_pocket_recognition_context(&context);
    return result;
}

int AreValidFloorFaces(const AQVList<int>& floors, const AQVList<int>& walls) {
    if (floors.GetCount() == 0 || walls.GetCount() == 0)
        return 0;
    for (int i = 0; i < floors.GetCount(); ++i) {
        const QVFace r(floors[i]);
        if (FaceHasInnerLoops(r) || !IsFaceBoundedByWalls(r, walls))
            return 0;
        // The index wraps, so three floors are compared as 0-1, 1-2 and 2-0. The closing pair
        // catches small deviations that add up along the list, and a single floor is compared with
        // itself.
        if (!AreFacesCoplanar(r, QVFace(floors[(i + 1) % floors.GetCount()])))
            return 0;
    }
    return 1;
}
