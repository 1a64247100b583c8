// The single-feature run: when feature grouping asks for one feature on a selected face, the face
// is taken as the top of one kind-4 feature whose walls are the faces across its convex edges and
// whose bottom faces are the faces met beyond the far ends of those walls.
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/QVMcPocketFeature.h"

int McBlindPocketRecognizer::RecognizeSingleFeature(AQVList<int>& faces, const McPocketRecognitionSettings& settings,
                                                    AQVList<QVMcPocketFeature*>& features) {
    if (faces.GetCount() == 0)
        return 0;
    const QVFace face(faces[0]);
    QVMcPocketFeature* feature = nullptr;
    if (!BuildSingleFeature(face, feature, settings.GetSteppedPocketFlag2(), settings.GetSteppedPocketFlag3(), faces) ||
        !feature)
        return 0;
    features.AddUnique(feature);
    return 1;
}

int McBlindPocketRecognizer::BuildSingleFeature(const QVFace& face, QVMcPocketFeature*& feature, int convexFarEdges,
                                                int inputWallsOnly, const AQVList<int>& faces) {
    if (face.IsNull())
        return 0;
    McPocketRecord candidate;
    candidate.Kind = 4;
    QVTagList outer;
    QVTagList inner;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, &inner);
    QVTagList coedges(outer);
    for (int i = 0; i < inner.num_entry(); ++i)
        coedges.push(inner[i]);
    if (!CheckSingleFeatureRim(&candidate, coedges, convexFarEdges, inputWallsOnly, faces))
        return 0;
    candidate.FloorFaces.RemoveAll();
    candidate.FloorFaces.Add(face.GetTag());
    if (face.GetNumInnerLoops() > 0)
        return 0;
    CollectSingleFeatureRim(&candidate, coedges, inputWallsOnly, faces);
    AQVList<int> walked;
    for (int i = 0; i < coedges.num_entry(); ++i)
        walked.Add(coedges[i]);
    RemoveRimBlendFaces(&candidate);
    RepairRim(&candidate, walked);
    FindCornerEdges(&candidate);
    m_context.CollectPocketCflFeatures(&candidate, coedges);
    m_context.OrientPocketWallPair(candidate, coedges);
    int split = 0;
    if (FindOpening(&candidate, split) == 1 && split == 0) {
        if (convexFarEdges)
            FindFarFaces(&candidate, 0);
        else
            FindFarFacesAcrossConcaveRim(&candidate, 0);
    }
    // The far faces become the feature's bottom faces and the selected face its top.
    const AQVList<int> far(candidate.Faces6);
    candidate.Faces6.RemoveAll();
    candidate.Faces6.Add(face.GetTag());
    candidate.FloorFaces = far;
    return m_context.MakePocketFeatureFromRecord(&candidate, &feature, convexFarEdges ? 1 : 0);
}

int McBlindPocketRecognizer::CheckSingleFeatureRim(McPocketRecord* candidate, const QVTagList& coedges,
                                                   int convexFarEdges, int inputWallsOnly, const AQVList<int>& faces) {
    if (!candidate || !m_context.AnyCoEdgeResolvesConvex(coedges))
        return 0;
    McPocketRecognitionContext plain;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge c(coedges[i]);
        QVCoEdge r;
        CflFeature* x = nullptr;
        int n = 0;
        if (!m_context.ResolveBlendedEdge(c, r, x, n, 1) || r.IsNull())
            continue;
        const int wall = r.GetFace().GetTag();
        if (inputWallsOnly && !faces.Find(wall))
            continue;
        QVCoEdge s;
        plain.FindOppositeCoEdgeAcrossBlends(r, s, 0, 0, 0, 0);
        if (s.IsNull())
            continue;
        QVCoEdge beyond;
        CflFeature* concaveBlend = nullptr;
        int concaveMark = 0;
        const int concave = m_context.ResolveBlendedConcaveEdge(s, beyond, concaveBlend, concaveMark, 0, 1);
        CflFeature* convexBlend = nullptr;
        int convexMark = 0;
        const int convex = m_context.ResolveBlendedEdge(s, beyond, convexBlend, convexMark, 1);
        if (convexFarEdges == 0 && !concave)
            return 0;
        if (convexFarEdges != 0 && !convex)
            return 0;
        if (convex && convexBlend)
            candidate->AuxFlag3 = 1;
    }
    return 1;
}

void McBlindPocketRecognizer::CollectSingleFeatureRim(McPocketRecord* candidate, const QVTagList& coedges,
                                                      int inputWallsOnly, const AQVList<int>& faces) {
    if (!candidate)
        return;
    AQVList<int> walls;
    AQVList<int> sides;
    AQVList<int> rim;
    int first = 0;
    int last = 0;
    const int count = coedges.num_entry();
    for (int i = 0; i < count; ++i) {
        const QVCoEdge c(coedges[i]);
        QVCoEdge r;
        CflFeature* x = nullptr;
        int crossed = 0;
        const int concave = m_context.ResolveBlendedConcaveEdge(c, r, x, crossed, 0, 1);
        int convex = 0;
        if (!concave) {
            x = nullptr;
            crossed = 0;
            convex = m_context.ResolveBlendedEdge(c, r, x, crossed, 1);
        }
        if ((!concave && !convex) || r.IsNull())
            continue;
        if (crossed) {
            candidate->AuxFlag4 = 1;
            continue;
        }
        const int w = r.GetFace().GetTag();
        CflFeature* blend = nullptr;
        if (m_context.GetFaceCflFeature(w, blend) && blend) {
            const int direct = c.GetAdjacentFace().GetTag();
            CflFeatureData* data = blend->GetData();
            const bool support = data && (data->GetSide1Faces().Find(direct) || data->GetSide2Faces().Find(direct));
            if (support || blend->GetTopologicalType() == 2) {
                candidate->AuxFlag4 = 1;
                continue;
            }
        }
        if (convex && inputWallsOnly && !faces.Find(w))
            sides.AddUnique(w);
        else if (convex)
            walls.AddUnique(w);
        else
            sides.AddUnique(w);
        if (i == 0) {
            rim.Add(w);
            first = w;
        } else if (w != last && (i != count - 1 || w != first)) {
            rim.Add(w);
        }
        last = w;
    }
    candidate->WallFaces = walls;
    candidate->Faces3 = sides;
    candidate->Faces9 = rim;
}
