// Loop candidates of the generic milling recognizer: features that open into a face through an
// inner loop of it, or through a boundary loop of a group of faces on one surface of revolution.
// Across such a loop lie the feature's walls; everything joined to the walls by concave edges is
// the feature body.
#include "genmill/GenerMillRecognizer.h"

#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "genmill/GMBoundaryTools.h"
#include "profiles/QVRegion.h"

namespace {

AQVList<int> LoopCoEdgeList(const QVTagList& tags) {
    AQVList<int> out;
    for (int i = 0; i < tags.GetCount(); ++i) out.Add(tags[i]);
    return out;
}

}  // namespace

void GenerMillRecognizer::CandidatesFromInnerLoops(int face) {
    if (!GetOrBuildFaceInfo(face)) return;
    QVTagList outer, inner;
    ClassifyFaceLoops(MILFace(face), &outer, &inner);
    const int n = inner.GetCount();
    for (int i = 0; i < n; ++i) {
        AQVList<int> across;
        FacesAcrossLoop(face, across, inner[i]);
        if (across.GetCount() == 0) continue;
        // The regions of the faces across the loop serve the rim test as well, unless blends were
        // added to the faces: then the rims are sought round the grown set.
        gmtools::RegionListGuard regions;
        AQVList<int> innerEdges;
        const int added = AddBoundaryBlends(across, regions.regions, innerEdges);
        AQVList<int> hosts;
        hosts.Add(face);
        AQVList<int> floor;
        FindFloorFace(across, floor);
        const int through =
            added ? HasRimsOnSeveralBoundaries(across) : HasRimsOnSeveralBoundaries(regions.regions, innerEdges);
        CreateCandidateFeature(across, floor, hosts, through);
    }
}

void GenerMillRecognizer::CandidatesFromGroupBoundaries(const AQVList<int>& group) {
    QVRegion* region = BuildSingleRegion(group);
    if (!region) return;
    AQVList<QVBoundary*>& boundaries = region->GetBoundaryList();
    for (int b = 0; b < boundaries.GetCount(); ++b) {
        QVBoundary* boundary = boundaries[b];
        if (!boundary || !IsLocalBoundary(boundary)) continue;
        AQVList<int> hosts, coedges;
        GetFinFaceTags(*boundary, hosts);
        GetFinCoEdgeTags(*boundary, coedges);
        AQVList<int> across;
        CollectFacesAcrossCoEdges(hosts, coedges, across);
        if (across.GetCount() == 0) continue;
        AddBoundaryBlends(across);
        AQVList<int> floor;
        const int through = FindFloorFace(across, floor) ? 0 : SplitRegionTouchesBoundary(across, boundary);
        CreateCandidateFeature(across, floor, hosts, through);
    }
    delete region;
}

void GenerMillRecognizer::FacesAcrossLoop(int host, AQVList<int>& out, int loop) {
    if (loop == 0) return;
    QVTagList coedges;
    QVLoop(loop).GetCoEdges(coedges);
    AQVList<int> hosts;
    hosts.Add(host);
    CollectFacesAcrossCoEdges(hosts, LoopCoEdgeList(coedges), out);
}

void GenerMillRecognizer::CollectFacesAcrossCoEdges(const AQVList<int>& hosts, const AQVList<int>& coedges,
                                                   AQVList<int>& out) {
    // The hosts' neighbour lists are asked in place: a face with many inner loops is a host once
    // for each of them, and copying its lists every time would make the loops cost their square.
    std::vector<const GenerMillFaceInfo*> infos;
    infos.reserve(static_cast<size_t>(hosts.GetCount()));
    for (int h = 0; h < hosts.GetCount(); ++h) {
        const GenerMillFaceInfo* info = FindFaceInfo(hosts[h]);
        if (!info) return;
        infos.push_back(info);
    }
    auto acrossHosts = [&infos](int face) {
        for (const GenerMillFaceInfo* info : infos)
            if (info->m_otherOuterFaces.Find(face) || info->m_otherInnerFaces.Find(face)) return true;
        return false;
    };
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const int s = QVCoEdge(coedges[i]).GetAdjacentFace().GetTag();
        if (s == 0 || !acrossHosts(s)) continue;
        out.AddUnique(s);
        GenerMillFaceInfo* info = GetOrBuildFaceInfo(s);
        if (!info) continue;
        CflFeature* blend = info->m_blendFeature;
        if (blend && blend->GetTopologicalType() == 1 && blend->GetData()) {
            CflFeatureData data(*blend->GetData());
            if (data.IsFlagA()) continue;
            AQVList<int> supports(data.GetSide1Faces());
            supports.AddAll(data.GetSide2Faces());
            for (int k = 0; k < supports.GetCount(); ++k) {
                const int support = supports[k];
                if (hosts.Find(support)) continue;
                out.AddUnique(support);
                if (const GenerMillFaceInfo* supportInfo = FindFaceInfo(support))
                    AddConcaveClosure(supportInfo->m_concaveOuterFaces, out);
            }
        }
        AddConcaveClosure(info->m_concaveOuterFaces, out);
    }
}

void GenerMillRecognizer::AddConcaveClosure(const AQVList<int>& faces, AQVList<int>& closure) {
    // Walked with an explicit stack: a long chain of concave faces must not exhaust the call stack.
    AQVList<int> pending(faces);
    while (pending.GetCount() > 0) {
        const int face = pending[0];
        pending.remove(0);
        if (closure.Find(face)) continue;
        closure.Add(face);
        const GenerMillFaceInfo* info = FindFaceInfo(face);
        if (!info) continue;
        // Depth first, as the recursion over each face's list would go.
        const int n = info->m_concaveOuterFaces.GetCount();
        for (int i = n - 1; i >= 0; --i) pending.InsertAt(info->m_concaveOuterFaces[i], 0);
    }
}

void GenerMillRecognizer::AddBoundaryBlends(AQVList<int>& faces) {
    gmtools::RegionListGuard guard;
    AQVList<int> inner;
    AddBoundaryBlends(faces, guard.regions, inner);
}

int GenerMillRecognizer::AddBoundaryBlends(AQVList<int>& faces, AQVList<QVRegion*>& regions, AQVList<int>& inner) {
    BuildRegionsAndInnerEdges(faces, regions, inner);
    if (regions.GetCount() == 0 || !regions[0]) return 0;
    AQVList<QVBoundary*>& boundaries = regions[0]->GetBoundaryList();
    // The edges are taken from the faces as they were: blends added on the way do not widen the
    // region that is walked.
    const AQVList<int> given(faces);
    auto takes = [&](int inside, int across) {
        const GenerMillFaceInfo* in = FindFaceInfo(inside);
        if (!in || in->IsBlend() || IsOwned(across)) return 0;
        const GenerMillFaceInfo* out = FindFaceInfo(across);
        if (!out || !out->m_blendFeature || !out->m_blendFeature->GetGeom()) return 0;
        // The sense of a blend is its angle type: 2 for a convex blend (positive size).
        return out->m_blendFeature->GetGeom()->GetAngleType() == 2 ? 1 : 0;
    };
    int added = 0;
    for (int b = 0; b < boundaries.GetCount(); ++b) {
        if (!boundaries[b]) continue;
        const AQVList<int> edges = gmtools::BoundaryEdges(*boundaries[b], &inner);
        for (int e = 0; e < edges.GetCount(); ++e) {
            int p = 0, q = 0;
            gmtools::EdgeFaces(edges[e], p, q);
            if (given.Find(p)) {
                if (takes(p, q) && faces.AddUnique(q)) ++added;
            } else if (given.Find(q)) {
                if (takes(q, p) && faces.AddUnique(p)) ++added;
            }
        }
    }
    return added;
}

void GenerMillRecognizer::BuildRegionsAndInnerEdges(const AQVList<int>& faces, AQVList<QVRegion*>& regions,
                                                    AQVList<int>& innerEdges) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (faces[i] == 0) continue;
        QVTagList outer, inner;
        GetFaceOuterInnerLoops(QVFace(faces[i]), &outer, &inner);
        for (int l = 0; l < inner.GetCount(); ++l) {
            if (inner[l] == 0) continue;
            QVTagList coedges;
            QVLoop(inner[l]).GetCoEdges(coedges);
            for (int c = 0; c < coedges.GetCount(); ++c) {
                if (coedges[c] == 0) continue;
                const int edge = QVCoEdge(coedges[c]).GetEdge().GetTag();
                if (edge != 0) innerEdges.Add(edge);
            }
        }
    }
    AQVList<QVRegion*> local;
    if (GroupFacesIntoRegions(faces, local, 1) && local.GetCount() > 0) {
        regions.AddAll(local);
        local.RemoveAll();
    }
    DeleteRegionList(local);
}

QVRegion* GenerMillRecognizer::BuildSingleRegion(const AQVList<int>& faces) {
    AQVList<QVRegion*> regions;
    GroupFacesIntoRegions(faces, regions, 1);
    if (regions.GetCount() == 1 && regions[0]) {
        QVRegion* region = regions[0];
        regions.RemoveAll();
        return region;
    }
    DeleteRegionList(regions);
    return nullptr;
}

int GenerMillRecognizer::IsRimEdge(int coedge) {
    if (coedge == 0) return 0;
    const QVCoEdge c(coedge);
    const int p = c.GetFace().GetTag();
    const int q = c.GetAdjacentFace().GetTag();
    if (p == 0 || q == 0) return 0;
    const GenerMillFaceInfo* pi = GetOrBuildFaceInfo(p);
    const GenerMillFaceInfo* qi = GetOrBuildFaceInfo(q);
    if (pi && pi->m_otherInnerFaces.Find(q)) return 1;
    if (qi && qi->m_otherInnerFaces.Find(p)) return 1;
    return 0;
}

int GenerMillRecognizer::HasRimsOnSeveralBoundaries(const AQVList<int>& faces) {
    if (faces.GetCount() == 0) return 0;
    gmtools::RegionListGuard guard;
    AQVList<int> inner;
    BuildRegionsAndInnerEdges(faces, guard.regions, inner);
    return HasRimsOnSeveralBoundaries(guard.regions, inner);
}

int GenerMillRecognizer::HasRimsOnSeveralBoundaries(const AQVList<QVRegion*>& regions, const AQVList<int>& inner) {
    if (regions.GetCount() == 0 || !regions[0]) return 0;
    AQVList<QVBoundary*>& boundaries = regions[0]->GetBoundaryList();
    int withRims = 0;
    for (int b = 0; b < boundaries.GetCount(); ++b) {
        if (!boundaries[b]) continue;
        const AQVList<int> edges = gmtools::BoundaryEdges(*boundaries[b], &inner);
        for (int e = 0; e < edges.GetCount(); ++e) {
            if (IsRimEdge(GetEdgeFirstCoEdge(QVEdge(edges[e])).GetTag())) {
                ++withRims;
                break;
            }
        }
    }
    return withRims > 1 ? 1 : 0;
}

int GenerMillRecognizer::SplitRegionTouchesBoundary(const AQVList<int>& faces, QVBoundary* boundary) {
    if (faces.GetCount() == 0 || !boundary) return 0;
    gmtools::RegionListGuard guard;
    AQVList<int> inner;
    BuildRegionsAndInnerEdges(faces, guard.regions, inner);
    if (guard.regions.GetCount() < 2 || !guard.regions[0]) return 0;
    AQVList<int> hostCoEdges;
    GetFinCoEdgeTags(*boundary, hostCoEdges);
    AQVList<QVBoundary*>& boundaries = guard.regions[0]->GetBoundaryList();
    int touching = 0;
    for (int b = 0; b < boundaries.GetCount(); ++b) {
        if (!boundaries[b]) continue;
        AQVList<int> partners;
        GetFinPartnerTags(*boundaries[b], partners);
        for (int i = 0; i < partners.GetCount(); ++i) {
            if (hostCoEdges.Find(partners[i])) {
                ++touching;
                break;
            }
        }
    }
    return touching > 0 ? 1 : 0;
}

int GenerMillRecognizer::IsLocalBoundary(QVBoundary* boundary) {
    if (!boundary) return 0;
    AQVList<int> coedges;
    GetFinCoEdgeTags(*boundary, coedges);
    // Each co-edge gives its start and the points a quarter, a half and three quarters along it: a
    // co-edge that spans half a turn or more (a whole circle is one co-edge) must still show its
    // turn, which its start and middle alone, lying opposite each other, would not.
    AQVArray<QVPosition> points;
    const GeomUtil util;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        points.Add(GetCoEdgeStartPos(c));
        for (int q = 1; q <= 3; ++q) {
            CoEdgeSurfaceSample sample;
            util.GetCoEdgeSampleAtFraction(c, 0.25 * q, sample);
            points.Add(sample.IsValid() ? sample.GetPosition() : c.GetMidPos());
        }
    }
    const int n = points.GetSize();
    AQVArray<QVUnitVector> radials;
    radials.Reserve(n + 1);
    for (int i = 0; i < n; ++i) {
        const QVPosition foot = points[i].project(m_position, m_direction);
        radials.Add(normalise(points[i] - foot));
    }
    double max = 0.0, min = 0.0;
    SweepAngleRange(radials, m_direction, QV_RESABS, max, min);
    return std::fabs(max) + std::fabs(min) > 2.0 * 3.14159265358979 - QV_RESABS ? 0 : 1;
}

int GenerMillRecognizer::SweepAngleRange(const AQVArray<QVUnitVector>& radials, const QVUnitVector& axis,
                                         double tolerance, double& max, double& min) {
    const int n = radials.GetSize();
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const QVUnitVector& a = radials[i];
        const QVUnitVector& b = radials[(i + 1) % n];
        const QVUnitVector c = normalise(a * b);
        if (c == QVVector(0.0, 0.0, 0.0)) continue;
        double dot = a % b;
        if (dot > 1.0) dot = 1.0;
        if (dot < -1.0) dot = -1.0;
        const double angle = std::acos(dot);
        if (c == axis)
            sum += angle;
        else
            sum -= angle;
        if (sum > max + tolerance) max = sum;
        if (sum < min - tolerance) min = sum;
    }
    return n;
}

void GenerMillRecognizer::KeepFreeInputFaces(AQVList<int>& faces) {
    AQVList<int> kept;
    for (int i = 0; i < faces.GetCount(); ++i)
        if (!IsOwned(faces[i]) && m_inputFaces.Find(faces[i])) kept.AddUnique(faces[i]);
    faces = kept;
}

int GenerMillRecognizer::CreateCandidateFeature(AQVList<int>& faces, const AQVList<int>& floor,
                                                const AQVList<int>& hosts, int through) {
    int dropped = 0;
    for (int i = 0; i < faces.GetCount() && !dropped; ++i) dropped = IsOwned(faces[i]) || !m_inputFaces.Find(faces[i]);
    KeepFreeInputFaces(faces);
    if (faces.GetCount() == 0) return 0;
    // When the walls across the loop belong to features found before (or lie outside the faces
    // asked for), what is left may be only the chamfers and fillets gathered along their rim. A
    // blend is no pocket of its own: it stays free for the chamfer and fillet step.
    if (dropped) {
        int walls = 0;
        for (int i = 0; i < faces.GetCount() && !walls; ++i) walls = !IsBlendFace(faces[i]);
        if (!walls) return 0;
    }
    GenerMillFeature* feature = CreateFeature(faces, floor, hosts, 0, 0);
    if (!feature) return 0;
    if (feature->m_valid == 0) feature->m_kind = through == 1 ? 3 : 2;
    return 1;
}
