/*
 * Gathers the chamfer and fillet features that belong to a pocket record, and the faces that serve
 * as their reference. The collectors look up the feature behind a neighbouring or end face, filter
 * it by sign class, record kind and edge convexity, and append it to a list supplied by the
 * caller, which they do not clear first. Doubtful cases are settled by the codes the context holds
 * for a feature's spring coedges. CollectEndBlends also writes into the record itself, so its
 * effect is not limited to the output list.
 */
#include <cmath>

#include "Chamfil/Recognise/QVEdgeClassifier.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/McPocketRunCache.h"

namespace {

// Gives 0 for a null feature or one without geometry, so such a feature matches neither class 1
// nor class 2 in the tests below.
int BlendSignClass(const CflFeature* x) {
    return x && x->GetGeom() ? x->GetGeom()->GetAngleType() : 0;
}

int FirstBlendFace(CflFeature* x) {
    return x && x->GetData() ? x->GetData()->GetBlendFaces().FirstOrZero() : 0;
}

// 1 when some spring coedge of either side has the convexity code.
int AnySpringHasCode(const McPocketRecognitionContext& context, CflFeature* x, int code) {
    // The data is used unchecked here, so a caller has to test GetData() first, as
    // HasOnlyNonConvexSpringEdges does.
    for (const AQVList<int>* springs : {&x->GetData()->GetSide1Edges(), &x->GetData()->GetSide2Edges()})
        for (int i = 0; i < springs->GetCount(); ++i)
            if (context.GetCode(QVCoEdge((*springs)[i])) == code)
                return 1;
    return 0;
}

} // namespace

// Each coedge offers the feature of the face across it, and the feature counts only if one of its
// side faces is a floor face of the record. Several coedges may lead to the same feature, which is
// still listed once.
void McPocketRecognitionContext::CollectFloorEdgeBlends(McPocketRecord* record, const QVTagList& coedges,
                                                        AQVList<CflFeature*>& out) {
    if (!record)
        return;
    const AQVList<int> floors(record->FloorFaces);
    const int kind = record->Kind;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVFace across = QVCoEdge(coedges[i]).GetAdjacentFace();
        CflFeature* x = nullptr;
        if (!GetFaceCflFeature(across.GetTag(), x) || !x)
            continue;
        CflFeatureData* data = x->GetData();
        if (!data)
            continue;
        bool touches = false;
        for (const AQVList<int>* side : {&data->GetSide1Faces(), &data->GetSide2Faces()})
            for (int j = 0; j < side->GetCount() && !touches; ++j)
                touches = floors.Find((*side)[j]) != 0;
        if (!touches || !x->GetGeom())
            continue;
        const int sign = BlendSignClass(x);
        if (kind == 4 && sign == 2)
            continue;
        // For kind 1 a class 2 blend is dropped only when its first blend face is in Faces3 and
        // all its spring codes are 0. With codes 0, 0 and 1 it stays.
        if (kind == 1 && sign == 2 && record->Faces3.Find(FirstBlendFace(x)) &&
            KeepFloorEdgeBlend(x, record) == 0)
            continue;
        out.AddUnique(x);
    }
}

// The default answer is 1: anything outside the narrow case of a kind 1 record and a class 2
// feature of a type other than 2 is kept. Inside that case a single nonzero spring code keeps the
// feature, while a feature with no spring edges gives 0.
int McPocketRecognitionContext::KeepFloorEdgeBlend(CflFeature* feature, const McPocketRecord* record) const {
    if (!feature || !record || record->Kind != 1 || feature->GetType() == 2 || !feature->GetGeom() ||
        BlendSignClass(feature) != 2 || !feature->GetData())
        return 1;
    for (const AQVList<int>* springs :
         {&feature->GetData()->GetSide1Edges(), &feature->GetData()->GetSide2Edges()})
        for (int i = 0; i < springs->GetCount(); ++i)
            if (GetCode(QVCoEdge((*springs)[i])) != 0)
                return 1;
    return 0;
}

void McPocketRecognitionContext::CollectEndBlends(McPocketRecord* record, const AQVList<CflFeature*>& a,
                                                  AQVList<CflFeature*>& out) {
    if (!record || a.GetCount() == 0)
        return;
    const int kind = record->Kind;
    for (int i = 0; i < a.GetCount(); ++i) {
        CflFeature* x = a[i];
        if (!x || !x->GetData())
            continue;
        const AQVList<int> ends(x->GetData()->GetFourthIdListFaces());
        for (int j = 0; j < ends.GetCount(); ++j) {
            CflFeature* y = nullptr;
            // Features already in the input list are passed over, so two listed blends that end on
            // each other do not report one another.
            if (!GetFaceCflFeature(ends[j], y) || !y || a.Find(y) || !y->GetGeom())
                continue;
            if (kind != 4 || BlendSignClass(y) != 2) {
                out.AddUnique(y);
                // The test is on x, the blend that led here, not on y, which is the one recorded
                // in Blends2.
                if (HasOnlyNonConvexSpringEdges(x))
                    record->Blends2.AddUnique(y);
            }
        }
    }
}

// Despite the name, the test is that no spring coedge has code 0. It applies only to topological
// type 1 with a sign class other than 2, and a feature without spring edges passes.
int McPocketRecognitionContext::HasOnlyNonConvexSpringEdges(CflFeature* feature) const {
    if (!feature || feature->GetTopologicalType() != 1 || !feature->GetData() || !feature->GetGeom() ||
        BlendSignClass(feature) == 2)
        return 0;
    return AnySpringHasCode(*this, feature, 0) ? 0 : 1;
}

// Appends the record's wall faces first, then one face per class 1 blend. Blends from the second
// list must also have topological type 2, a condition not put on the first.
void McPocketRecognitionContext::CollectBlendReferenceFaces(const McPocketRecord* record,
                                                            const AQVList<CflFeature*>& a,
                                                            const AQVList<CflFeature*>& b,
                                                            AQVList<int>& out) const {
    if (!record)
        return;
    AQVList<int> second;
    for (int i = 0; i < a.GetCount(); ++i)
        if (a[i] && a[i]->GetData() && a[i]->GetGeom() && BlendSignClass(a[i]) == 1)
            second.Add(FirstBlendFace(a[i]));
    for (int i = 0; i < b.GetCount(); ++i)
        if (b[i] && b[i]->GetData() && b[i]->GetGeom() && BlendSignClass(b[i]) == 1 &&
            b[i]->GetTopologicalType() == 2)
            second.Add(FirstBlendFace(b[i]));
    out.AddAll(record->WallFaces);
    out.AddAll(second);
}

// Walks the loop edges of each face and examines the blend on the other side of each edge. An
// accepted blend also brings in the vertex blends at its ends.
void McPocketRecognitionContext::CollectBlendsAroundFaces(McPocketRecord* record, const AQVList<int>& faces,
                                                          AQVList<CflFeature*>& inOut) {
    if (!record || faces.GetCount() == 0)
        return;
    const AQVList<int> walls(record->WallFaces);
    const AQVList<int> faces3(record->Faces3);
    QVEdgeClassifier classifier;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList outer;
        McPocketRunCache::GetFaceLoopEdges(QVFace(faces[i]), &outer, nullptr);
        for (int j = 0; j < outer.num_entry(); ++j) {
            const QVCoEdge partner = GetPartnerCoEdge(QVCoEdge(outer[j]));
            if (partner.IsNull())
                continue;
            const int g = partner.GetFace().GetTag();
            CflFeature* x = nullptr;
            if (!GetFaceCflFeature(g, x) || !x || !x->GetGeom())
                continue;
            if (faces3.Find(g) && BlendSignClass(x) == 2)
                continue;
            const int c = classifier.GetEdgeConvexityCached(partner.GetEdge());
            // One reason is enough: a matching convexity code, feature type 2, or a neighbour that
            // is a wall face. A wall neighbour is therefore accepted whatever the edge's
            // convexity.
            if (c == codes.ConvexCodes[1] || c == codes.ConcaveCodes[1] || c == 4 || x->GetType() == 2 ||
                walls.Find(g)) {
                inOut.AddUnique(x);
                if (x->GetData())
                    CollectVertexBlendsBeyond(x->GetData(), faces, inOut);
            }
        }
    }
}

// Goes one step only: the blends added here are not searched for further ends. End faces that are
// among the starting faces are ignored.
void McPocketRecognitionContext::CollectVertexBlendsBeyond(CflFeatureData* data, const AQVList<int>& faces,
                                                           AQVList<CflFeature*>& inOut) {
    if (!data)
        return;
    const AQVList<int> ends(data->GetFourthIdListFaces());
    for (int i = 0; i < ends.GetCount(); ++i) {
        if (faces.Find(ends[i]))
            continue;
        CflFeature* x = nullptr;
        if (GetFaceCflFeature(ends[i], x) && x && x->GetTopologicalType() == 2)
            inOut.AddUnique(x);
    }
}

int McPocketRecognitionContext::IsNearlySmoothBlendEdge(const QVCoEdge& coedge) {
    if (coedge.IsNull())
        return 0;
    double angle = 0.0;
    // A nonzero result means no usable angle, so the edge is not reported as smooth.
    if (coedge.GetConvexity(&angle) != 0)
        return 0;
    const QVFace face = coedge.GetFace();
    CflFeature* x = nullptr;
    if (face.IsNull() || !GetFaceCflFeature(face.GetTag(), x) || !x)
        return 0;
    if (x->GetData() && x->GetData()->HasSupportOtherThan1Or4())
        return 0;
    const double a = std::fabs(angle);
    const double t = settings.GetAngleTolerance();
    // The angle may lie near 0 or near a full turn. With a tolerance of 0.1, angles of 0.05 and
    // 6.25 pass and 3.14 does not; QV_RESABS narrows both bands, so an angle exactly at the
    // tolerance fails.
    return t - QV_RESABS > a || a > 6.28318530717958 - t + QV_RESABS ? 1 : 0;
}

// An attribute alone is not enough, because a face that was examined and found to be no blend
// carries one with a null feature.
int McPocketRecognitionContext::IsAttributedBlendFace(const QVFace& face) const {
    if (face.IsNull())
        return 0;
    const McPocketCflFaceAttribute* attrib = GetMcPocketCflFaceAttribute(face.GetTag());
    return attrib && attrib->GetFeature() ? 1 : 0;
}
