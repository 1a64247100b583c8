// Records of bottom-face analysis along the boundary: the blend met at an edge with its size, and
// the faces above the walls that cannot serve.
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"

void RecordBoundaryBlend(const QVEdge& edge, CflFeature* blend, double size, McPocketWallScan& scan) {
    if (edge.IsNull() || !blend || !blend->GetData())
        return;
    const AQVList<int>& faces = blend->GetData()->GetBlendFaces();
    scan.edgeBlendSizes.SetAt(edge.GetTag(), size);
    scan.edgeBlendFaces.SetAt(edge.GetTag(), faces.GetCount() > 0 ? faces[0] : 0);
}

void RecordUnusableWallFace(const McPocketBottomEdge& edge, McPocketWallScan& scan) {
    const QVCoEdge c = edge.topCoEdge;
    if (c.IsNull())
        return;
    QVFace f = c.GetFace();
    McPocketRecognitionContext context;
    CflFeature* blend = nullptr;
    if (context.GetFaceCflFeature(f.GetTag(), blend) && blend) {
        CflFeature* crossed = nullptr;
        int mark = 0;
        const QVCoEdge beyond = context.GetCoEdgeAcrossBlend(GetPartnerCoEdge(c), crossed, mark);
        if (!beyond.IsNull())
            f = beyond.GetFace();
    }
    free_pocket_recognition_context(&context);
    if (!f.IsNull())
        scan.failedTopFaces.AddUnique(f.GetTag());
}
