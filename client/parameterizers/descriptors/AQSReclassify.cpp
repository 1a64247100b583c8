// Re-classification of a descriptor's faces along another machining direction: faces lying across
// it become end faces, the rest walls; then the end faces, direction, outlines and depth follow.
#include <vector>

#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CflRecords.h"
#include "ffeature/topology/AqvFeatureFaceSet.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVOutlineShape.h"
#include "parameterizers/descriptors/AQS.h"

namespace {

int WasNineOrTen(int kind) {
    return kind == 9 || kind == 10 ? 1 : 0;
}

// 1 when the face is planar with its normal along or against the direction.
int LiesAcross(const QVFace& face, const QVVector& direction) {
    // A failed planarity query counts as not planar, so such a face is left to the later blend and
    // edge tests.
    const MILResult<int> planar = IsFacePlanar(face);
    if (!planar.IsOk() || !planar.GetValue())
        return 0;
    return parallel(face.GetPlaneNormal(), direction) != 0 ? 1 : 0;
}

int SameOrOnSameSurface(const QVFace& a, const QVFace& b) {
    return a.GetTag() == b.GetTag() || AreFacesOnSameSurface(a, b) ? 1 : 0;
}

// The location point of the plane under the face.
QVPosition PlanePointOf(const QVFace& face) {
    QVPosition point;
    QVUnitVector normal;
    GetPlanarFaceParams(face, point, normal);
    return point;
}

} // namespace

// Works in passes: nodes that their own faces can decide get their kinds first, the undecided ones
// are settled by blend features and shared edges, and the second-chain ends are then ranked along
// d. Returns 1 and changes nothing when parallel gives exactly 1 for the present direction, and 0
// when there is no face set.
int AQS::ReclassifyAlongDirection(const QVVector& d) {
    if (parallel(m_direction, d) == 1)
        return 1;
    if (!m_faceSet)
        return 0;
    AQVList<int> T, H, G, X;
    std::vector<AQVFeatureFaceNode*> E, Q, Wf, Ws, D;
    const AQVFeatureFaceChain& blend = m_faceSet->BlendChain();
    AQVFeatureFaceNode* node = blend.GetHead();
    for (int i = 0; node && i < blend.GetCount(); ++i, node = node->GetNext())
        T.AddUnique(node->GetFace().GetTag());
    for (int c = 0; c < 2; ++c) {
        const AQVFeatureFaceChain& chain = c == 0 ? m_faceSet->FirstChain() : m_faceSet->SecondChain();
        node = chain.GetHead();
        for (int i = 0; node && i < chain.GetCount(); ++i, node = node->GetNext()) {
            const int f = node->GetFace().GetTag(), p = node->GetPairedFace().GetTag(), k = node->GetKind();
            // The order of the tests matters: a missing paired face gives kind 12 before anything
            // else, and a face of the blend chain becomes a wall even if its paired face lies
            // across d. Second-chain ends keep their old kind here, because the new one depends on
            // their rank in Q.
            if (p == 0) {
                node->SetKind(12);
            } else if (f != 0 && T.Find(f)) {
                node->SetKind(c == 0 ? 0 : 3);
            } else if (LiesAcross(node->GetPairedFace(), d)) {
                if (f != 0)
                    H.AddUnique(f);
                G.AddUnique(p);
                if (c == 0) {
                    node->SetKind(WasNineOrTen(k) ? 9 : 1);
                    E.push_back(node);
                } else {
                    Q.push_back(node);
                }
            } else {
                (c == 0 ? Wf : Ws).push_back(node);
            }
        }
    }
    for (int i = 0; i < m_blends.GetCount(); ++i) {
        CflFeature* feature = m_blends[i];
        CflFeatureData* data = feature ? feature->GetData() : nullptr;
        if (!data)
            continue;
        AQVList<int> sides;
        sides.AddAllUnique(data->GetSide1Faces());
        sides.AddAllUnique(data->GetSide2Faces());
        // One side face outside H is enough to put both sides of the blend into X. With H holding
        // 5 and 6, the sides 5 and 7 add both 5 and 7, while the sides 5 and 6 add nothing.
        int leaves = 0;
        for (int k = 0; k < sides.GetCount() && !leaves; ++k)
            leaves = H.Find(sides[k]) ? 0 : 1;
        if (leaves)
            X.AddAllUnique(sides);
    }
    // Any edge shared with an end face counts; its convexity is not used.
    auto touchesEnd = [&G](AQVFeatureFaceNode* n) {
        for (int g = 0; g < G.GetCount(); ++g) {
            int convex = 0;
            if (GetSharedEdgeConvexity(n->GetPairedFace(), QVFace(G[g]), convex))
                return 1;
        }
        return 0;
    };
    for (int c = 0; c < 2; ++c) {
        std::vector<AQVFeatureFaceNode*>& undecided = c == 0 ? Wf : Ws;
        std::vector<AQVFeatureFaceNode*> left;
        for (AQVFeatureFaceNode* n : undecided) {
            if (X.Find(n->GetFace().GetTag()) || touchesEnd(n))
                n->SetKind(WasNineOrTen(n->GetKind()) ? 10 : (c == 0 ? 0 : 3));
            else
                left.push_back(n);
        }
        // These nodes are not in X and touch no end, so they become ends themselves. G does not
        // grow with them, so they cannot turn a later node into a wall.
        for (AQVFeatureFaceNode* n : left) {
            n->SetKind(WasNineOrTen(n->GetKind()) ? 9 : (c == 0 ? 1 : 2));
            (c == 0 ? E : Q).push_back(n);
        }
    }
    // Q keeps one node per surface and the later ones wait in D. After an erase j stays, since the
    // next node has moved into its place.
    for (std::size_t i = 0; i < Q.size(); ++i) {
        for (std::size_t j = i + 1; j < Q.size();) {
            if (SameOrOnSameSurface(Q[j]->GetFace(), Q[i]->GetFace())) {
                D.push_back(Q[j]);
                Q.erase(Q.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                ++j;
            }
        }
    }
    const int a = m_faceSet->GetKind() == 5 ? 7 : 5, b = m_faceSet->GetKind() == 5 ? 6 : 4;
    if (Q.size() == 1) {
        Q[0]->SetKind(a);
    } else if (Q.size() >= 2) {
        AQVFeatureFaceNode* v = Q[0];
        AQVFeatureFaceNode* w = Q[1];
        const QVPosition pv = PlanePointOf(v->GetPairedFace()), pw = PlanePointOf(w->GetPairedFace());
        // The end farther along d gets kind b and stands first in Q. With d = (0,0,1) and planes
        // at z = 10 for v and z = 0 for w, the product is 10, so v gets b and w gets a; with the
        // heights swapped the other branch reorders Q.
        if ((pv - pw) % d > QV_RESABS) {
            v->SetKind(b);
            w->SetKind(a);
        } else {
            v->SetKind(a);
            w->SetKind(b);
            Q = {w, v};
        }
    }
    // The count is taken beforehand because the loop appends to Q. Each node from D takes over the
    // kind of the Q node on its surface.
    const std::size_t qCount = Q.size();
    for (std::size_t i = 0; i < qCount; ++i) {
        for (std::size_t j = 0; j < D.size();) {
            if (SameOrOnSameSurface(D[j]->GetFace(), Q[i]->GetFace())) {
                D[j]->SetKind(Q[i]->GetKind());
                Q.push_back(D[j]);
                D.erase(D.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                ++j;
            }
        }
    }
    const int kind = m_faceSet->GetKind();
    // The end code follows the number of first-chain ends: two give 1, one gives 0, none gives 2,
    // and more leave it unchanged. CMfgAQSAnalyzer::GetFeatureTypeCode returns 0 for code 1.
    if (kind == 2 || kind == 3 || kind == 6 || kind == 7) {
        if (E.size() == 2)
            m_faceSet->SetEndCode(1);
        if (E.size() == 1)
            m_faceSet->SetEndCode(0);
        if (E.empty())
            m_faceSet->SetEndCode(2);
    }
    delete m_first;
    delete m_second;
    m_first = m_second = nullptr;
    int a1 = 0, a2 = 0;
    auto take = [&a1, &a2](const std::vector<AQVFeatureFaceNode*>& nodes) {
        // The first tag lands in a1 and each later one overwrites a2, so tags 11, 12 and 13 leave
        // 11 and 13. Q is consulted only when E has not filled both.
        for (AQVFeatureFaceNode* n : nodes)
            (a1 == 0 ? a1 : a2) = n->GetPairedFace().GetTag();
    };
    take(E);
    if (E.empty() || a2 == 0)
        take(Q);
    m_direction = d;
    SetEndFaces(a1, a2);
    return 1;
}
