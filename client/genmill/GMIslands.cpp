// The face pass and the island phases of the generic milling recognizer. The face pass gives every
// working face its neighbourhood record. Islands (bosses) are then found in two ways: from a top
// face whose outer loop has no concave edge, walking down its walls to the faces it stands on; and
// from a face whose inner loops meet other faces at concave edges, taking the faces that stand in
// each such loop.
#include "genmill/GenerMillRecognizer.h"

#include <cstddef>
#include <vector>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"

namespace {

int GMHasConcaveOuter(const GenerMillFaceInfo* info) {
    return info && info->m_concaveOuterFaces.GetCount() > 0 ? 1 : 0;
}

// The sense of a blend's geometry: 1 when its signed size is negative, 2 otherwise; 0 without
// geometry.
int GMBlendSense(const CflFeature* blend) {
    const CflGeom* geom = blend ? blend->GetGeom() : nullptr;
    return geom ? geom->GetAngleType() : 0;
}

}  // namespace

GenerMillFaceInfo* GenerMillRecognizer::FindFaceInfo(int face) const {
    GenerMillFaceInfo* info = nullptr;
    if (face != 0) m_faceInfos.Lookup(face, info);
    return info;
}

GenerMillFaceInfo* GenerMillRecognizer::GetOrBuildFaceInfo(int face) {
    if (face == 0) return nullptr;
    GenerMillFaceInfo* info = FindFaceInfo(face);
    if (info) return info;
    AQVList<int> single;
    single.Add(face);
    EnsureBlendFeatures(single);
    info = BuildFaceInfo(face);
    if (info) {
        CflFeature* blend = nullptr;
        m_faceToCfl.Lookup(face, blend);
        info->m_blendFeature = blend;
    }
    return info;
}

// A record built again replaces (and frees) the one the face had.
GenerMillFaceInfo* GenerMillRecognizer::BuildFaceInfo(int face) {
    if (face == 0) return nullptr;
    GenerMillFaceInfo* info = new GenerMillFaceInfo;
    const QVFace qvFace(face);
    info->m_face = qvFace;
    info->m_faceId = GetFaceIdentifier(qvFace);
    GenerMillFaceInfo* old = nullptr;
    if (m_faceInfos.Lookup(face, old) && old != info) delete old;
    m_faceInfos.SetAt(face, info);
    CflFeature* blend = nullptr;
    m_faceToCfl.Lookup(face, blend);
    info->m_blendFeature = blend;

    QVTagList outer, inner;
    GetFaceLoopEdges(qvFace, &outer, &inner);
    FillOuterLoopNeighbours(info, outer);
    FillInnerLoopNeighbours(info, inner);
    info->m_isCoaxial = IsCoaxialFace(face);
    info->m_surfaceKind = GetFaceSurfaceKind(qvFace);
    return info;
}

void GenerMillRecognizer::BuildFaceInfos() {
    if (m_faces.GetCount() == 0) return;
    EnsureBlendFeatures(m_faces);
    const AQVList<int> first(m_faces);
    for (int i = 0; i < first.GetCount(); ++i) GetOrBuildFaceInfo(first[i]);
    if (m_growFaces == 1) {
        // The set grows by one ring of neighbours only: the records of the new faces add no more.
        m_growFaces = 0;
        EnsureBlendFeatures(m_faces);
        const AQVList<int> grown(m_faces);
        for (int i = 0; i < grown.GetCount(); ++i) GetOrBuildFaceInfo(grown[i]);
    }
}

void GenerMillRecognizer::RefreshWorkingFaces() {
    AQVList<int> kept;
    SplitOwnedLoopHosts(kept);
    m_faces = kept;
}

void GenerMillRecognizer::FindTopFaceIslands() {
    const AQVList<int> faces(m_faces);
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int face = faces[i];
        if (IsOwned(face)) continue;
        const GenerMillFaceInfo* info = FindFaceInfo(face);
        if (!info || info->IsBlend()) continue;
        // Every outer co-edge is not concave and leads to a face of its own.
        if (info->m_otherOuterFaces.GetCount() != info->m_outerCoEdgeCount) continue;
        AQVList<int> bases;
        if (IsIslandTopFace(face, bases) == 1) BuildTopFaceIsland(face, bases);
    }
    RefreshWorkingFaces();
    FindInnerLoopIslands();
}

// Walks from the top face across each outer edge to the wall below it, and from the wall's far
// side to the faces that hold the wall in an inner loop at a concave edge: those are the faces the
// island stands on.
int GenerMillRecognizer::IsIslandTopFace(int face, AQVList<int>& bases) {
    const GenerMillFaceInfo* info = FindFaceInfo(face);
    if (IsOwned(face) || !info || info->IsBlend()) return 0;
    int found = 0, skipped = 0;
    const int n = info->m_otherOuterFaces.GetCount();
    // A face with nothing across its outer loops (a ball, a ring) stands on nothing.
    if (n == 0) return 0;
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    const GeomUtil util;
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge coedge(outer[i]);
        const int g = coedge.GetAdjacentFace().GetTag();
        const GenerMillFaceInfo* gInfo = FindFaceInfo(g);
        if (!gInfo) continue;
        if (gInfo->IsBlend()) {
            if (!gInfo->m_blendFeature->GetGeom()) continue;
            if (GMBlendSense(gInfo->m_blendFeature) == 2 && GMHasConcaveOuter(gInfo)) {
                ++skipped;
                continue;
            }
        }
        const QVCoEdge across = util.GetCoEdgeAcrossSmoothEdge(coedge, 1, 0);
        const int b = across.GetFace().GetTag();
        if (IsOwned(b)) return 0;
        const GenerMillFaceInfo* bInfo = FindFaceInfo(b);
        AQVList<int> list;
        int x = 0;
        if (bInfo) {
            if (!GMHasConcaveOuter(bInfo) && !GMHasConcaveOuter(gInfo)) return 0;
            QVTagList far;
            util.FindOppositeCoEdgesAtPoint(across, &far, across.GetMidPos(), 0);
            for (int k = 0; k < far.num_entry(); ++k) {
                const int a = QVCoEdge(far[k]).GetAdjacentFace().GetTag();
                const GenerMillFaceInfo* aInfo = FindFaceInfo(a);
                if (aInfo && aInfo->IsBlend()) {
                    list.AddAllUnique(aInfo->m_concaveOuterFaces);
                    x = a;
                }
            }
            if (x == 0) {
                list = bInfo->m_concaveOuterFaces;
                x = b;
            }
        }
        for (int k = 0; k < list.GetCount(); ++k) {
            const int m = list[k];
            const GenerMillFaceInfo* mInfo = m_localMode == 1 ? GetOrBuildFaceInfo(m) : FindFaceInfo(m);
            if (!mInfo) continue;
            if (mInfo->m_concaveInnerFaces.Find(x)) {
                ++found;
                bases.AddUnique(m);
            }
        }
    }
    return found == 0 && skipped < n ? 0 : 1;
}

int GenerMillRecognizer::BuildTopFaceIsland(int top, const AQVList<int>& bases) {
    const GenerMillFaceInfo* info = FindFaceInfo(top);
    if (IsOwned(top) || !info) return 0;
    AQVList<int> walls, tops;
    if (!GMHasConcaveOuter(info) && !info->IsBlend()) tops.AddUnique(top);
    const AQVList<int> around(info->m_otherOuterFaces);
    for (int i = 0; i < around.GetCount(); ++i) {
        const int b = around[i];
        if (IsOwned(b)) continue;
        walls.AddUnique(b);
        const GenerMillFaceInfo* bInfo = FindFaceInfo(b);
        if (!bInfo) continue;
        if (!GMHasConcaveOuter(bInfo)) {
            // A face round the top (a rounded or bevelled top edge): the walls lie beyond it.
            if (!bInfo->IsBlend()) tops.AddUnique(b);
            for (int k = 0; k < bInfo->m_otherOuterFaces.GetCount(); ++k) {
                const int kFace = bInfo->m_otherOuterFaces[k];
                if (IsOwned(kFace)) continue;
                walls.AddUnique(kFace);
                const GenerMillFaceInfo* kInfo = FindFaceInfo(kFace);
                if (!kInfo) continue;
                if (kInfo->IsBlend()) {
                    for (int d = 0; d < kInfo->m_otherOuterFaces.GetCount(); ++d) {
                        const int dFace = kInfo->m_otherOuterFaces[d];
                        if (IsOwned(dFace)) continue;
                        walls.AddUnique(dFace);
                        const GenerMillFaceInfo* dInfo = FindFaceInfo(dFace);
                        if (!dInfo) continue;
                        for (int e = 0; e < dInfo->m_concaveOuterFaces.GetCount(); ++e) {
                            const int eFace = dInfo->m_concaveOuterFaces[e];
                            if (!IsOwned(eFace) && IsBlendFace(eFace)) walls.AddUnique(eFace);
                        }
                    }
                }
                for (int m = 0; m < kInfo->m_concaveOuterFaces.GetCount(); ++m) {
                    const int mFace = kInfo->m_concaveOuterFaces[m];
                    const GenerMillFaceInfo* mInfo = FindFaceInfo(mFace);
                    if (IsOwned(mFace) || !mInfo) continue;
                    for (int q = 0; q < mInfo->m_concaveOuterFaces.GetCount(); ++q) {
                        const int nFace = mInfo->m_concaveOuterFaces[q];
                        const GenerMillFaceInfo* nInfo = FindFaceInfo(nFace);
                        if (IsOwned(nFace) || !nInfo) continue;
                        if ((nInfo->m_concaveInnerFaces.Find(mFace) || nInfo->m_otherInnerFaces.Find(mFace)) &&
                            mInfo->IsBlend())
                            walls.AddUnique(mFace);
                    }
                }
            }
        }
        // A blend at the foot of the wall, reached over a smoothly concave edge.
        QVTagList outer;
        GetFaceLoopEdges(QVFace(b), &outer, nullptr);
        for (int k = 0; k < outer.num_entry(); ++k) {
            const QVCoEdge coedge(outer[k]);
            const int g = coedge.GetAdjacentFace().GetTag();
            if (IsOwned(g) || !FindFaceInfo(g)) continue;
            if (coedge.GetConvexity() == 3 && IsBlendFace(g)) walls.AddUnique(g);
        }
    }
    walls.AddUnique(top);
    return CreateFeature(walls, bases, tops, 0, 1) ? 1 : 0;
}

void GenerMillRecognizer::FindInnerLoopIslands() {
    AQVList<int> list(m_faces);
    list.AddAllUnique(m_loopHostFaces);
    for (int i = 0; i < list.GetCount(); ++i) {
        const int face = list[i];
        GenerMillFaceInfo* info = FindFaceInfo(face);
        if (!info && m_loopHostFaces.Find(face)) info = GetOrBuildFaceInfo(face);
        if (!info) continue;
        if (info->m_concaveInnerFaces.GetCount() > 0) IslandsInInnerLoop(face);
    }
    RefreshWorkingFaces();
}

// One island per inner loop of the host: the free faces across the loop that meet the host at a
// concave edge; a blend among them brings in the face it rests on and the faces beyond that face
// reached over edges that are not concave.
void GenerMillRecognizer::IslandsInInnerLoop(int host) {
    const GenerMillFaceInfo* info = FindFaceInfo(host);
    if (!info) return;
    const AQVList<int> candidates(info->m_concaveInnerFaces);
    QVTagList outerLoops, innerLoops;
    ClassifyFaceLoops(MILFace(host), &outerLoops, &innerLoops);
    for (int l = 0; l < innerLoops.num_entry(); ++l) {
        AQVList<int> island;
        QVTagList across;
        QVLoop(innerLoops[l]).GetAdjacentFaces(across);
        AQVList<int> seen;
        for (int k = 0; k < across.num_entry(); ++k) {
            const int g = across[k];
            if (!seen.AddUnique(g)) continue;
            const GenerMillFaceInfo* gInfo = FindFaceInfo(g);
            if (IsOwned(g) || !candidates.Find(g) || !gInfo) continue;
            island.AddUnique(g);
            if (!gInfo->IsBlend()) continue;
            CflFeatureData* data = gInfo->m_blendFeature->GetData();
            if (!data) continue;
            AQVList<int> supports(data->GetSide1Faces());
            supports.AddAll(data->GetSide2Faces());
            int p = g;
            for (int s = 0; s < supports.GetCount(); ++s) {
                const int h = supports[s];
                if (h == host) continue;
                if (gInfo->m_concaveOuterFaces.Find(h)) p = h;
                if (!IsOwned(p)) {
                    island.AddUnique(p);
                    FloodConvex(p, island, host);
                }
            }
        }
        if (island.GetCount() > 0) {
            AQVList<int> bottom;
            bottom.Add(host);
            CreateFeature(island, bottom, AQVList<int>(), 0, 1);
        }
    }
}

// Depth first over the edges that are not concave, in the order a recursive walk would take;
// the walk keeps its own stack so that a large face set cannot exhaust the call stack.
void GenerMillRecognizer::FloodConvex(int face, AQVList<int>& list, int stop) {
    struct Frame {
        std::vector<int> around;
        std::size_t next = 0;
    };
    auto frameOf = [this](int f) {
        Frame frame;
        if (const GenerMillFaceInfo* info = FindFaceInfo(f)) {
            for (int i = 0; i < info->m_otherOuterFaces.GetCount(); ++i) frame.around.push_back(info->m_otherOuterFaces[i]);
        }
        return frame;
    };
    std::vector<Frame> stack;
    stack.push_back(frameOf(face));
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.around.size()) {
            stack.pop_back();
            continue;
        }
        const int a = top.around[top.next++];
        if (a == stop || list.Find(a) || IsOwned(a) || !FindFaceInfo(a)) continue;
        list.Add(a);
        stack.push_back(frameOf(a));
    }
}

int GenerMillRecognizer::FindFloorFace(const AQVList<int>& faces, AQVList<int>& out) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        const GenerMillFaceInfo* info = FindFaceInfo(faces[i]);
        if (!info || info->IsBlend()) continue;
        if (info->m_concaveOuterFaces.GetCount() >= info->m_outerCoEdgeCount) {
            out.AddUnique(faces[i]);
            return 1;
        }
    }
    return 0;
}
