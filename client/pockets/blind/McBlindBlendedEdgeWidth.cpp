// The blend-aware resolution of a wall edge that also reports the shape of the blend crossed:
// across a concave blend (in the second mode only one whose size state is 1) to the coedge beyond
// it, or, on a sharp edge, the partner when the edge is of a wall-edge kind (in the first mode also
// within the angle window). The shape flag is 1 when the blend alone turns the side back over the
// coedge's face: the face beyond it faces the coedge's own face.
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketRecognitionContext.h"

int ResolveBlendedEdgeWithWidth(McPocketRecognitionContext& context, const QVCoEdge& coedge, QVCoEdge& out,
                                int& shape, CflFeature*& blend, int firstMode, int secondMode) {
    blend = nullptr;
    shape = 0;
    out = GetPartnerCoEdge(coedge);
    if (coedge.IsNull() || out.IsNull())
        return 0;
    const QVFace across = coedge.GetAdjacentFace();
    CflFeature* y = nullptr;
    if (context.settings.GetRecognizeBlends() == 1 && context.GetFaceCflFeature(across.GetTag(), y) && y &&
        y->GetGeom()) {
        const int state = y->GetGeom()->GetAngleType();
        if (secondMode != 1 || state == 1) {
            CflFeature* crossed = nullptr;
            int count = 0;
            const QVCoEdge beyond = context.GetCoEdgeAcrossBlend(coedge, crossed, count);
            if (crossed && context.ConfirmBlendCrossing(crossed, beyond, coedge, across) == 1) {
                out = beyond;
                blend = crossed;
                shape = AreFacesOpposed(beyond.GetFace(), coedge.GetFace());
                return 1;
            }
            out = GetPartnerCoEdge(coedge);
        }
    }
    double angle = 0.0;
    const int code = context.GetCode(coedge, &angle);
    if (code != context.codes.ConcaveCodes[0] && code != context.codes.ConcaveCodes[1])
        return 0;
    return firstMode != 0 || context.IsInAngleWindow(angle) ? 1 : 0;
}
