#include "genmill/structural/QVEndCutRecognizer.h"

#include <cmath>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVSurface.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgShape.h"
#include "geometry/QVParBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/ModelQueryBodies.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"

namespace {

bool EndCutWithin(double value) { return value > -QV_RESABS && value < QV_RESABS; }
bool EndCutWithinIncluded(double value) { return value >= -QV_RESABS && value <= QV_RESABS; }

void DiscardEndCutBody(int body) {
    if (body != 0 && MDLIsEntity(body)) QVBody(body).DeleteBody();
}

// A face's point (inside it) and its outward normal there.
void EndCutPointAndNormal(const QVFace& face, QVPosition& point, QVUnitVector& normal) {
    point = GetFaceInnerPoint(face);
    normal = face.GetNormalAtPos(point);
}

// The planar sheet through the point with the normal, bounded by the box; the null body when it
// cannot be made.
QVBody EndCutPlaneSheet(const QVPosition& point, const QVUnitVector& normal, const QVBox& box) {
    QVModelOps& ops = TheModelOps();
    QVSurface plane;
    if (!ops.CreatePlane(point, normal, plane) || plane.IsNull()) return QVBody();
    QVParBox range;
    QVBody full;
    if (!MDLSurface(plane.GetTag()).GetUVRange(range).IsOk() || !ops.MakeSheetFromSurface(plane, range, full) ||
        full.IsNull()) {
        if (MDLIsEntity(plane.GetTag())) plane.Delete();
        return QVBody();
    }
    QVBody bounded;
    ModelQueryBox().FindFaceBoundedByBoxImprint(box, full, bounded);
    DiscardEndCutBody(full.GetTag());
    if (MDLIsEntity(plane.GetTag())) plane.Delete();
    return bounded;
}

} // namespace

QVEndCutRecognizer::~QVEndCutRecognizer() {
    for (int i = 0; i < m_made.num_entry(); ++i)
        if (!m_handedOver.find(m_made[i])) DiscardEndCutBody(m_made[i]);
    m_made.clear();
    m_endCutVolumes.clear();
    m_otherVolumes.clear();
    m_endCutFaces.clear();
}

int QVEndCutRecognizer::Recognize(QVStructuralModel& model, CMfgPtrList& features) {
    QVTagList V = model.removedVolumes;
    m_extrudeDirection = model.extrudeDirection;
    m_part = &model.partBody;
    FindStockEnds(model.stockBody, m_extrudeDirection, m_farEnd, m_nearEnd);
    const QVUnitVector& d = m_extrudeDirection;
    for (int i = 0; i < V.num_entry(); ++i) {
        const QVBody K = QVBody(V[i]).Copy();
        if (K.IsNull()) {
            m_otherVolumes.PushUnique(V[i]);
            continue;
        }
        m_made.PushUnique(K.GetTag());
        QVTagList edges;
        K.GetAllEdges(edges);
        bool endCut = false;
        for (int e = 0; e < edges.num_entry() && !endCut; ++e) {
            const QVEdge edge(edges[e]);
            const QVPosition M = GetEdgeFirstCoEdge(edge).GetMidPos();
            if (!EndCutWithin((M - m_farEnd) % d) && !EndCutWithin((M - m_nearEnd) % d)) continue;
            QVTagList B;
            B.push(edge.GetTag());
            CollectCollinearEdges(edge, edges, B);
            QVTagList E;
            CollectEndFaces(d, B, E);
            for (int f = 0; f < E.num_entry(); ++f) {
                const QVFace face(E[f]);
                if (HasCoplanarPartFace(model.partBody, K, face) == 1 && SplitAtEndFace(model.partBody, K, face) == 1)
                    endCut = true;
            }
        }
        if (!endCut) m_otherVolumes.PushUnique(V[i]);
    }
    CreateEndCutFeatures(features);
    for (int i = 0; i < m_otherVolumes.num_entry(); ++i) {
        if (V.PushUnique(m_otherVolumes[i])) m_handedOver.PushUnique(m_otherVolumes[i]);
    }
    model.removedVolumes = V;
    m_part = nullptr;
    return 1;
}

void QVEndCutRecognizer::FindStockEnds(const QVBody& body, const QVUnitVector& direction, QVPosition& farEnd,
                                       QVPosition& nearEnd) const {
    const QVVector none(0.0, 0.0, 0.0);
    body.FindExtremePoint(farEnd, direction, none, none);
    body.FindExtremePoint(nearEnd, -direction, none, none);
}

void QVEndCutRecognizer::CollectCollinearEdges(const QVEdge& edge, const QVTagList& edges, QVTagList& collinear) const {
    QVPosition p0;
    QVVector d0;
    if (!edge.GetLineParams(p0, d0)) return;
    const QVUnitVector u0 = normalise(d0);
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVEdge other(edges[i]);
        if (GetEdgeCurveKind(other) != 0) continue;
        QVPosition p;
        QVVector dir;
        if (!other.GetLineParams(p, dir)) continue;
        const QVUnitVector u = normalise(dir);
        if (!(QVVector(u) == QVVector(u0)) && !(QVVector(u) == QVVector(-u0))) continue;
        if (normalise(p - p0) * u0 == QVNullVector) collinear.PushUnique(other.GetTag());
    }
}

void QVEndCutRecognizer::CollectEndFaces(const QVUnitVector& direction, const QVTagList& edges, QVTagList& faces) const {
    auto across = [&](const QVFace& face) {
        QVPosition p;
        QVUnitVector n;
        EndCutPointAndNormal(face, p, n);
        return !EndCutWithin(n % direction);
    };
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVCoEdge first = GetEdgeFirstCoEdge(QVEdge(edges[i]));
        const QVFace f1 = first.GetFace(), f2 = first.GetAdjacentFace();
        if (f1.IsNull() || f2.IsNull() || f1.GetTag() == f2.GetTag()) continue;
        if (across(f1)) faces.PushUnique(f1.GetTag());
        if (across(f2)) faces.PushUnique(f2.GetTag());
    }
    // The faces met across edges that are not convex, for every face found so far.
    QVTagList gathered;
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVFace face(faces[i]);
        QVTagList around;
        GetAdjacentFacesByLoop(face, around, nullptr, nullptr);
        for (int j = 0; j < around.num_entry(); ++j) {
            int convex = 0;
            if (GetSharedEdgeConvexity(face, QVFace(around[j]), convex) && convex == 0) gathered.PushUnique(around[j]);
        }
    }
    faces.PushAllUnique(gathered);
}

int QVEndCutRecognizer::HasCoplanarPartFace(const QVBody& part, const QVBody&, const QVFace& face) const {
    QVPosition R;
    QVUnitVector n;
    EndCutPointAndNormal(face, R, n);
    QVTagList partFaces;
    part.GetAllFaces(partFaces);
    QVTagList matching;
    for (int i = 0; i < partFaces.num_entry(); ++i) {
        QVPosition S;
        QVUnitVector m;
        EndCutPointAndNormal(QVFace(partFaces[i]), S, m);
        if (EndCutWithin(m % m_extrudeDirection)) continue;
        if (!(QVVector(m) == QVVector(-n))) continue;
        if (EndCutWithin((S - R) % n) && EndCutWithin((S - R) % m)) matching.push(partFaces[i]);
    }
    if (matching.num_entry() == 0) return 0;
    for (int i = 0; i < matching.num_entry(); ++i)
        for (int j = i + 1; j < matching.num_entry(); ++j)
            if (!AreFacesOnSameSurfaceEx(QVFace(matching[i]), QVFace(matching[j]))) return 0;
    return 1;
}

int QVEndCutRecognizer::SplitAtEndFace(const QVBody& part, const QVBody& volume, const QVFace& face) {
    QVPosition R;
    QVUnitVector n;
    EndCutPointAndNormal(face, R, n);
    QVTagList volumeFaces, partFaces;
    volume.GetAllFaces(volumeFaces);
    part.GetAllFaces(partFaces);
    const QVUnitVector& d = m_extrudeDirection;
    int result = 0;
    for (int i = 0; i < partFaces.num_entry(); ++i) {
        const QVFace a(partFaces[i]);
        QVPosition A;
        QVUnitVector m;
        EndCutPointAndNormal(a, A, m);
        if (!(QVVector(m) == QVVector(-n)) || !EndCutWithinIncluded((A - R) % n) || !EndCutWithinIncluded((A - R) % m)) continue;
        // The volume cut by the plane of the part's face (the kernel's booleans take bodies of one
        // type, so the face's plane sheet is not subtracted from the solid itself): the pieces on
        // both sides.
        QVBody J = volume.Copy();
        if (J.IsNull()) continue;
        QVTagList front, back;
        const int cut = J.Section(A, m, front, back);
        DiscardEndCutBody(J.GetTag());
        if (!cut) continue;
        QVTagList pieces;
        pieces.PushAllUnique(front);
        pieces.PushAllUnique(back);
        for (int p = 0; p < pieces.num_entry(); ++p) m_made.PushUnique(pieces[p]);
        if (pieces.num_entry() == 0) continue;
        if (pieces.num_entry() == 1) {
            m_endCutFaces.PushUnique(a.GetTag());
            m_endCutVolumes.PushUnique(pieces[0]);
            result = 1;
            break;
        }
        for (int p = 0; p < pieces.num_entry(); ++p) {
            const QVBody u(pieces[p]);
            QVTagList pieceFaces;
            u.GetAllFaces(pieceFaces);
            for (int w = 0; w < pieceFaces.num_entry(); ++w) {
                QVPosition W;
                QVUnitVector o;
                EndCutPointAndNormal(QVFace(pieceFaces[w]), W, o);
                QVFace p3, p2;
                if (!FindFaceAtPoint(volumeFaces, W, p3)) {
                    p3 = a;
                    p2 = a;
                }
                QVFace holder;
                if (FindFaceAtPoint(partFaces, GetFaceInnerPoint(p3), holder)) p2 = holder;
                if (p2.IsNull()) continue;
                const QVUnitVector t = p2.GetNormalAtPos(W);
                if (EndCutWithin(t % d)) continue;
                const double side = (W - R) % n;
                const bool sameNormal = QVVector(n) == QVVector(o);
                if (side < -QV_RESABS && sameNormal && !m_endCutVolumes.find(u.GetTag())) {
                    m_otherVolumes.PushUnique(u.GetTag());
                    result = 1;
                    break;
                }
                if (EndCutWithin(side) && sameNormal && !m_otherVolumes.find(u.GetTag())) {
                    m_endCutFaces.PushUnique(p2.GetTag());
                    m_endCutVolumes.PushUnique(u.GetTag());
                    result = 1;
                }
            }
        }
        // The copy has been cut into pieces; the further part faces would cut the pieces again.
        break;
    }
    return result;
}

int QVEndCutRecognizer::FindFaceAtPoint(const QVTagList& faces, const QVPosition& point, QVFace& face) const {
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVFace candidate(faces[i]);
        if ((candidate.GetBox() >> point) && IsPointOnFace(candidate, point, 0) == 1) {
            face = candidate;
            return 1;
        }
    }
    return 0;
}

void QVEndCutRecognizer::CreateEndCutFeatures(CMfgPtrList& features) {
    QVTagList used;
    for (int i = 0; i < m_endCutFaces.num_entry(); ++i) {
        const int f = m_endCutFaces[i];
        if (used.find(f)) continue;
        QVTagList group;
        group.push(f);
        for (int j = 0; j < m_endCutFaces.num_entry(); ++j)
            if (AreFacesOnSameSurface(QVFace(f), QVFace(m_endCutFaces[j]))) group.PushUnique(m_endCutFaces[j]);
        CMfgFeature* feature = CreateEndCutFeature(group);
        if (!feature) continue;
        features.AddTail(feature);
        used.PushAllUnique(group);
    }
}

CMfgFeature* QVEndCutRecognizer::CreateEndCutFeature(const QVTagList& group) {
    if (group.num_entry() == 0 || !m_part) return nullptr;
    const QVFace s(group[0]);
    QVPosition P;
    QVUnitVector n;
    EndCutPointAndNormal(s, P, n);
    QVPosition F(0.0, 0.0, 0.0), N(0.0, 0.0, 0.0);
    for (int i = 0; i < m_endCutVolumes.num_entry(); ++i) {
        const QVBody volume(m_endCutVolumes[i]);
        QVTagList faces;
        volume.GetAllFaces(faces);
        QVFace holder;
        if (!FindFaceAtPoint(faces, P, holder)) continue;
        if (!(QVVector(holder.GetNormalAtPos(P)) == QVVector(-n))) continue;
        FindStockEnds(volume, n, F, N);
        break;
    }
    if ((F - N).len() < QV_RESABS) return nullptr;
    const double depth = (F - P) % n;

    CMfgMcPocketInfo record;
    for (int i = 0; i < group.num_entry(); ++i) record.m_cefFaces.Add(group[i]);
    record.m_axis[0] = n.x();
    record.m_axis[1] = n.y();
    record.m_axis[2] = n.z();
    record.m_maxDepth = depth;
    record.m_subType = 0;
    record.m_endType = 3;
    QVBody bottom = EndCutPlaneSheet(P, n, m_part->GetBox());
    QVBody top = bottom.IsNull() ? QVBody() : bottom.Copy();
    if (!top.IsNull()) top.Transform(GetTranslateTransf(depth * n));
    record.m_bottomBody = bottom.GetTag();
    record.m_topBody = top.GetTag();
    CMfgMillingFeatureParameterizer parameterizer;
    if (!bottom.IsNull()) parameterizer.CreateMfgShapeFromFace(bottom.GetFirstFace(), record.m_bottomShape);
    if (!top.IsNull()) parameterizer.CreateMfgShapeFromFace(top.GetFirstFace(), record.m_topShape);
    CMfgFeature* feature = MakeEndCutFeature(&record);
    if (!feature) {
        // Nothing took the sheets and shapes over.
        DiscardEndCutBody(record.m_bottomBody);
        DiscardEndCutBody(record.m_topBody);
        delete record.m_bottomShape;
        delete record.m_topShape;
    }
    record.m_bottomBody = record.m_topBody = 0;
    record.m_bottomShape = record.m_topShape = nullptr;
    return feature;
}

CMfgFeature* QVEndCutRecognizer::MakeEndCutFeature(CMfgMcPocketInfo* record) const {
    if (!record) return nullptr;
    CMfgFeature* made = CMfgFeatureFactory().CreateFeature(44, nullptr);
    auto* feature = dynamic_cast<CMfgMillingFeature*>(made);
    if (!feature) {
        delete made;
        return nullptr;
    }
    feature->SetCategory(2);
    feature->SetCEFs(record->m_cefFaces);
    feature->SetAxis(record->m_axis);
    feature->SetMaxDepth(record->m_maxDepth);
    feature->SetEndType(3);
    feature->SetSlotType(1);
    feature->SetSubType(record->m_subType);
    feature->SetBottomProfileSheet(record->m_bottomBody);
    feature->SetBottomShape(record->m_bottomShape);
    feature->SetTopProfileSheet(record->m_topBody);
    feature->SetTopShape(record->m_topShape);
    return feature;
}
