// The final passes over the blind pocket list: pockets for bare faces, and the removal of pockets
// that have nothing to machine, a stepped floor, or blend faces with long non-convex edges. A
// pocket taken out of the list is deleted, which takes its marks off its faces: no later pass
// may find a face naming a pocket that is no longer in the list.
#include <algorithm>

#include "MIL/para/MDL/QVEdge.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

// The faces of the pocket's walls, list-2 faces and the faces of its three blend lists.
AQVList<int> CollectPocketMachinedFaces(QVMcPocketFeature* pocket) {
    AQVList<int> faces;
    faces.AddAllUnique(pocket->GetFaceList1());
    faces.AddAllUnique(pocket->GetFaceList2());
    AQVList<int> blendFaces;
    CollectCflFeatureFaces(pocket->GetCflFeatures(), blendFaces);
    CollectCflFeatureFaces(pocket->GetSideBlends(), blendFaces);
    CollectCflFeatureFaces(pocket->GetBottomBlends(), blendFaces);
    faces.AddAllUnique(blendFaces);
    return faces;
}

} // namespace

int AnyFaceHasConcaveEdge(const AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList outer;
        GetFaceLoopEdges(QVFace(faces[i]), &outer, nullptr);
        for (int k = 0; k < outer.num_entry(); ++k) {
            const int code = QVCoEdge(outer[k]).GetConvexity();
            if (code == 1 || code == 3)
                return 1;
        }
    }
    return 0;
}

void McBlindPocketRecognizer::DropEmptyOrSteppedPockets(AQVList<QVMcPocketFeature*>& pockets) {
    for (int i = 0; i < pockets.GetCount();) {
        QVMcPocketFeature* pocket = pockets[i];
        if (pocket == nullptr || CollectPocketMachinedFaces(pocket).GetCount() == 0 ||
            AnyFaceHasConcaveEdge(pocket->GetFaceList4())) {
            pockets.Remove(pocket);
            delete pocket;
            continue;
        }
        ++i;
    }
}

void McBlindPocketRecognizer::RecognizeBareFaces(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features) {
    if (faces.GetCount() == 0)
        return;
    AQVList<int> walls;
    for (int i = 0; i < features.GetCount(); ++i)
        if (features[i])
            walls.AddAllUnique(features[i]->GetFaceList1());
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int face = faces[i];
        if (GetMcPocketFeatureFaceAttrib(face) != nullptr || walls.Find(face))
            continue;
        int found = 1;
        AQVList<QVMcPocketFeature*> pockets = BuildInnerLoopPockets(QVFace(face), found, 0, 0, 0);
        DropEmptyOrSteppedPockets(pockets);
        features.AddAllUnique(pockets);
    }
}

int IsEdgeConvexOrShort(const QVFace& face, const QVEdge& edge) {
    if (edge.IsNull())
        return 1;
    const int code = GetEdgeFirstCoEdge(edge).GetConvexity();
    if (code == 0 || code == 2)
        return 1;
    const QVBox box = face.GetBox();
    const double diagonal = box.low().distance(box.high());
    return edge.GetLength() <= std::max(10.0 * QV_RESABS, diagonal / 20.0) ? 1 : 0;
}

int IsBlendFaceBoundaryShort(const QVFace& face) {
    McPocketCflFaceAttribute* attribute = GetMcPocketCflFaceAttribute(face.GetTag());
    CflFeature* blend = attribute ? attribute->GetFeature() : nullptr;
    if (blend == nullptr || blend->GetData() == nullptr)
        return 1;
    CflFeatureData* data = blend->GetData();
    AQVList<int> cross = data->GetFourthIdList();
    if (cross.GetCount() == 0) {
        QVTagList outer;
        GetFaceLoopEdges(face, &outer, nullptr);
        for (int i = 0; i < outer.num_entry(); ++i) {
            const QVCoEdge coedge(outer[i]);
            if (data->GetSide1Edges().Find(outer[i]) || data->GetSide2Edges().Find(outer[i]))
                continue;
            if (blend->GetType() == 1 && GetEdgeCurveKind(coedge.GetEdge()) == 0)
                continue; // a fillet's straight cross edges do not count
            cross.AddUnique(outer[i]);
        }
    }
    for (int i = 0; i < cross.GetCount(); ++i)
        if (!IsEdgeConvexOrShort(face, QVCoEdge(cross[i]).GetEdge()))
            return 0;
    return 1;
}

void McBlindPocketRecognizer::DropPocketsWithLongBlendEdges(AQVList<QVMcPocketFeature*>& features) {
    for (int i = 0; i < features.GetCount();) {
        QVMcPocketFeature* pocket = features[i];
        int drop = 0;
        if (pocket && pocket->GetKind() == 7 && pocket->GetFaceList4().GetCount() == 0) {
            const AQVList<int>& blends = pocket->GetFaceList9();
            for (int k = 0; k < blends.GetCount() && !drop; ++k)
                if (!IsBlendFaceBoundaryShort(QVFace(blends[k])))
                    drop = 1;
        }
        if (drop) {
            features.Remove(pocket);
            delete pocket;
            continue;
        }
        ++i;
    }
}
