/*
 * Runs recognition in stages: select candidate faces, post-process them, build a feature from
 * each, then sort out the rejections. Selection relies on the face tests IsCandidate,
 * IsCandidateByNeighbours and IsVertexCandidate, over a whole body or growing outward from given
 * faces. Roles and marks sit on working attributes reached through the face and coedge proxies, so
 * later stages read what earlier tests left there, until CleanUpBody removes them. Rejections
 * gather as one reason per face and are grouped by reason at the end of a face-list run, ready for
 * TakeDiagnosis.
 */
#include "Chamfil/Recognise/CflRecognizer.h"

#include "Chamfil/Recognise/CflBlendProbe.h"
#include "Chamfil/Recognise/CflWorkScope.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MILBody.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/QVBody.h"
#include "geometry/QVTolerance.h"

// One list for all recognizers alive at the same time. CollectFeatures reads it, and the
// destructor of any recognizer empties it.
FaceProxyList cfl_excluded_faces;

namespace {

void PushIfNew(FaceProxyList& list, const FaceProxy& face) {
    if (!ContainsFaceProxy(list, face)) list.push_back(face);
}

// A coedge without a partner gives 0, which AppendUnique ignores, so callers need no check for
// open boundaries.
int FaceAcrossCoEdge(const CoEdgeProxy& c) {
    const MILCoEdge partner = c.GetCoEdge().GetPartner();
    return partner.IsNull() ? 0 : partner.GetFace().GetTag();
}

// Keeps the order of arrival and takes each tag once. The selection loops depend on this: their
// list is both the queue and the record of faces already queued, which is what makes them end.
void AppendUnique(std::vector<int>& list, int tag) {
    if (tag != 0 && std::find(list.begin(), list.end(), tag) == list.end()) list.push_back(tag);
}

// The faces across every coedge of every loop of the face.
std::vector<int> AdjacentFacesOf(const FaceProxy& face) {
    CoEdgeProxyList all;
    face.GetAllCoEdges(all);
    std::vector<int> faces;
    for (const CoEdgeProxy& c : all) AppendUnique(faces, FaceAcrossCoEdge(c));
    return faces;
}

// 1 when an inner loop of the face starts with a concave coedge (a protrusion stands on it).
int HasConcaveInnerLoop(const QVFace& face) {
    for (MILLoop l = face.GetFirstLoop(); !l.IsNull(); l = l.GetNext()) {
        const MILResult<int> external = l.IsExternal();
        // A loop whose query fails is passed over just like the outer loop, so it cannot count as
        // a protrusion.
        if (external.GetStatus() != MIL_OK || external.GetValue() != 0) continue;
        const MILCoEdge first = l.GetFirstCoEdge();
        // The first coedge speaks for its whole loop; the others are not looked at.
        if (!first.IsNull() && QVCoEdge(first.GetTag()).GetConvexity() == 1) return 1;
    }
    return 0;
}

// The tag itself becomes the pointer value, so a receiver must cast it back and not dereference
// it. Event 0 differs: its data is the address of a real int.
void* FaceTagAsData(int face) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(face)); }

}  // namespace

int CflNotify(int eventIndex, void* data) {
    return aqv_notify_application(make_category_error_code(CFL_EVENT_CATEGORY, eventIndex), data);
}

CflRecognizer::~CflRecognizer() {
    cfl_excluded_faces.clear();
    m_diagnosis.clear();
    m_rejections.clear();
}

// The neighbour test runs just for faces that fail the direct one, and either success comes back
// as 1.
int CflRecognizer::FirstPassAccepts(const FaceProxy& face) {
    if (IsCandidate(face)) return 1;
    return IsCandidateByNeighbours(face) ? 1 : 0;
}

// The vertex pass is a separate loop over all faces, so it starts after the first pass and can use
// the marks that pass left on neighbouring faces. The return value is 1 in every case.
int CflRecognizer::RecognizeBody(int body, AQVList<CflFeature*>& out) {
    QVTagList tags;
    QVBody(body).GetAllFaces(tags);
    std::vector<int> faces;
    for (int i = 0; i < tags.GetCount(); ++i) faces.push_back(tags[i]);
    int count = static_cast<int>(faces.size());
    CflNotify(0, &count);
    FaceProxyList candidates;
    {
        // Both passes ask for the attributes of each face and edge several times; they change no
        // topology, so the attributes found are kept by tag until the passes end.
        const CflAttribLookupScope lookups;
        for (int face : faces) {
            const FaceProxy proxy{QVFace(face)};
            if (FirstPassAccepts(proxy)) {
                candidates.push_back(proxy);
                // A face with a protrusion on it is taken back out, but its first-pass marks
                // remain, and the vertex pass below can still add it again.
                if (HasConcaveInnerLoop(proxy.GetFace()))
                    candidates.erase(std::remove(candidates.begin(), candidates.end(), proxy), candidates.end());
            }
            // An answer of 0 ends this pass alone: the vertex pass, the post-processing and the
            // feature building still run with the candidates gathered so far.
            if (CflNotify(1, FaceTagAsData(face)) == 0) break;
        }
        for (int face : faces) {
            const FaceProxy proxy{QVFace(face)};
            if (IsVertexCandidate(proxy)) PushIfNew(candidates, proxy);
            if (CflNotify(1, FaceTagAsData(face)) == 0) break;
        }
    }
    PostProcess(body, candidates);
    CollectFeatures(candidates, out);
    return 1;
}

void CflRecognizer::SelectByKind(const AQVList<int>& faces, int kind, FaceProxyList& candidates) {
    switch (kind) {
        case 0: SelectGiven(faces, candidates); break;
        case 1:
        case 2:
        case 3:
        case 4:
            // Each given face starts its own search with a fresh work list, so searches may cross
            // the same faces; PushIfNew keeps the shared candidate list free of duplicates.
            for (int i = 0; i < faces.GetCount(); ++i) {
                static_cast<void>(FaceProxy(QVFace(faces[i])));  // every given face gets its attribute
                if (kind == 4) {
                    SelectFromFaceWithNeighbours(faces[i], candidates);
                } else {
                    SelectFromFaceGrowing(faces[i], kind, candidates);
                }
            }
            break;
        default: break;
    }
}

// The closing order counts: reasons of faces that did become features are dropped first, then
// those of faces the caller did not give, and grouping comes last because it moves the remaining
// entries out of m_rejections.
void CflRecognizer::RecognizeEntities(const AQVList<int>& faces, AQVList<CflFeature*>& out, const int& kind) {
    FaceProxyList candidates;
    SelectByKind(faces, kind, candidates);
    // The body is taken from the first face, so all given faces are expected to belong to that one
    // body.
    if (faces.GetCount() > 0) PostProcess(MILFace(faces[0]).GetBody().GetTag(), candidates);
    CollectFeatures(candidates, out);
    MarkBlendNeighbours(candidates, out);
    if (out.GetCount() > 0) ForgetRejectionsOfFeatures(out);
    RestrictRejections(faces);
    GroupRejections();
}

void CflRecognizer::SelectGiven(const AQVList<int>& faces, FaceProxyList& candidates) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        const FaceProxy proxy{QVFace(faces[i])};
        if (FirstPassAccepts(proxy)) PushIfNew(candidates, proxy);
    }
    // A second loop instead of one test more in the first, so every given face has had its
    // first-pass tests before any vertex test looks at it.
    for (int i = 0; i < faces.GetCount(); ++i) {
        const FaceProxy proxy{QVFace(faces[i])};
        if (IsVertexCandidate(proxy)) PushIfNew(candidates, proxy);
    }
}

void CflRecognizer::SelectFromFaceGrowing(int start, int strategy, FaceProxyList& candidates) {
    std::vector<int> work{start};
    // The list grows during the loop, so it is walked by index; an iterator would not survive the
    // reallocation. With strategy 3, start 10 and neighbours 11 and 12, an accepted 10 makes it
    // {10, 11, 12}, and 11 and 12 are examined next.
    for (std::size_t i = 0; i < work.size(); ++i) {
        const FaceProxy proxy{QVFace(work[i])};
        const int accepted = FirstPassAccepts(proxy);
        if (accepted) PushIfNew(candidates, proxy);
        // Growth for 1 and 3 hangs on the first-pass answer; a face accepted by the vertex test
        // alone becomes a candidate but does not spread the search.
        if (accepted && strategy == 3) {
            for (int f : AdjacentFacesOf(proxy)) AppendUnique(work, f);
        } else if (accepted && strategy == 1) {
            CoEdgeProxyList cross;
            proxy.GetCoEdgesOfRole(6, cross);
            for (const CoEdgeProxy& c : cross) AppendUnique(work, FaceAcrossCoEdge(c));
        }
        if (IsVertexCandidate(proxy)) PushIfNew(candidates, proxy);
        // Strategy 2 spreads across the cross coedges (role 6) whether or not the face was
        // accepted, and it asks for them after the vertex test has run on the face.
        if (strategy == 2) {
            CoEdgeProxyList cross;
            proxy.GetCoEdgesOfRole(6, cross);
            for (const CoEdgeProxy& c : cross) AppendUnique(work, FaceAcrossCoEdge(c));
        }
    }
}

// Like the growing search, but faces behind support coedges wait in `deferred` until the queue
// runs dry. If 10 is accepted with neighbours 11, 12 and 13, and its supports lead to 11 and 12,
// the queue becomes {10, 13} and later {10, 13, 11, 12}.
void CflRecognizer::SelectFromFaceWithNeighbours(int start, FaceProxyList& candidates) {
    std::vector<int> work{start}, deferred;
    for (std::size_t i = 0; i < work.size(); ++i) {
        const FaceProxy proxy{QVFace(work[i])};
        int accepted = FirstPassAccepts(proxy);
        // Here the vertex test counts as acceptance too, so such a face also spreads the search.
        if (!accepted) accepted = IsVertexCandidate(proxy) ? 1 : 0;
        if (accepted) {
            PushIfNew(candidates, proxy);
            std::vector<int> adjacent = AdjacentFacesOf(proxy);
            CoEdgeProxyList support;
            proxy.GetSupportCoEdges(support);
            for (const CoEdgeProxy& s : support) {
                const int across = FaceAcrossCoEdge(s);
                AppendUnique(deferred, across);
                const auto at = std::find(adjacent.begin(), adjacent.end(), across);
                // The face may be gone already, as two support coedges can lead to the same one,
                // and a coedge without a partner gives 0, which the adjacent list does not
                // contain.
                if (at != adjacent.end()) adjacent.erase(at);
            }
            for (int f : adjacent) AppendUnique(work, f);
        }
        // True at the last queued face: adding the deferred faces here extends the very loop that
        // is running. If all of them were queued before, nothing is added and the loop ends.
        if (i + 1 == work.size()) {
            for (int f : deferred) AppendUnique(work, f);
            deferred.clear();
        }
    }
    // The vertex tests leave their marks on the working attributes; their answers are not used.
    for (int f : work) IsVertexCandidate(FaceProxy(QVFace(f)));
}

void CflRecognizer::CollectFeatures(const FaceProxyList& candidates, AQVList<CflFeature*>& out) {
    for (const FaceProxy& c : candidates) {
        // An excluded face still yields a feature when it is marked as a fillet.
        if (ContainsFaceProxy(cfl_excluded_faces, c) && !c.IsFillet()) continue;
        if (CflFeature* f = BuildFeature(c)) out.Add(f);
    }
}

CflFeature* CflRecognizer::BuildFeature(const FaceProxy& face) {
    CoEdgeProxyList support, side1, side2;
    face.GetSupportCoEdges(support);
    SplitByParamDirection(support, side1, side2);
    // The first coedge of a side sets that side's role, and the filter below keeps just the
    // coedges that share it: roles {2, 3, 2} give kind 2 and keep the first and the third. An
    // empty side has kind 0.
    const int kind1 = side1.empty() ? 0 : side1.front().GetRole();
    const int kind2 = side2.empty() ? 0 : side2.front().GetRole();
    CoEdgeProxyList springs1, springs2, cross, fifth;
    FilterCoEdgesByRole(side1, kind1, springs1);
    FilterCoEdgesByRole(side2, kind2, springs2);
    face.GetCoEdgesOfRole(6, cross);
    face.GetCoEdgesOfRole(7, fifth);
    AQVList<int> faceList, tags1, tags2, crossTags, fifthTags;
    faceList.Append(face.GetFace().GetTag());
    AppendCoEdgeTags(springs1, tags1);
    AppendCoEdgeTags(springs2, tags2);
    AppendCoEdgeTags(cross, crossTags);
    AppendCoEdgeTags(fifth, fifthTags);
    // 1 marks a fillet; every other candidate is recorded as 2, a chamfer.
    const int type = face.IsFillet() ? 1 : 2;
    // Made before the data and feature records are allocated, so the early return on null leaves
    // nothing behind.
    CflGeom* geom = MakeGeometry(face, springs1, springs2, cross);
    if (!geom) return nullptr;
    auto* data = new CflFeatureData(faceList, tags1, tags2, crossTags, fifthTags);
    auto* feature = new CflFeature(type, face.GetTopologicalKind(), data, geom);
    data->SetSide1Support(kind1);
    data->SetSide2Support(kind2);
    // The boundary check needs the finished feature, so this flag is set after construction,
    // through the data pointer the feature was given.
    data->SetFlagA(CflHasBlockedBoundary(*feature));
    data->SetFlagB(face.HasMixedCrossNeighbour());
    const CoEdgeProxy reference = face.GetReferenceSpring();
    // 1 when the reference spring is among the first side's coedges. Both a spring on the other
    // side and no reference at all (tag 0) give 2.
    data->SetEndKind(reference.GetTag() != 0 && tags1.Find(reference.GetTag()) ? 1 : 2);
    return feature;
}

// Used by the face-list run, where a blend can border a face that selection did not visit. Such a
// neighbour sets flag A of the feature when it would itself pass as a candidate; the flag is
// raised here but not cleared.
void CflRecognizer::MarkBlendNeighbours(const FaceProxyList& candidates, AQVList<CflFeature*>& out) {
    for (int i = 0; i < out.GetCount(); ++i) {
        CflFeatureData* data = out[i] ? out[i]->GetData() : nullptr;
        if (!data) continue;
        const AQVList<int> blendFaces = data->GetBlendFaces();
        int marked = 0;
        for (int k = 0; k < blendFaces.GetCount() && !marked; ++k) {
            CoEdgeProxyList boundary;
            FaceProxy(QVFace(blendFaces[k])).GetCoEdges(boundary);
            for (const CoEdgeProxy& c : boundary) {
                const CoEdgeProxy partner = c.GetPartner();
                const FaceProxy across = partner.GetFaceProxy();
                // Skips boundary coedges with no face across, and faces that are candidates
                // already.
                if (across.GetFace().GetTag() == 0 || ContainsFaceProxy(candidates, across)) continue;
                // The role is read last, after IsCandidate has run on the face across.
                if (IsCandidate(across) == 1 && !across.IsRelaxedChamfer() && partner.GetRole() == 1) {
                    data->SetFlagA(1);
                    marked = 1;
                    break;
                }
            }
        }
    }
}

// Keeps one entry per face, and the latest reason wins: a face filed under one reason and then
// another ends up with the second, in its old place in the list.
void CflRecognizer::FileRejection(int face, int index) {
    const CflRejectionReason reason = CFL_REJECTION_CATEGORY.GetEntry(index);
    for (auto& r : m_rejections)
        if (r.first == face) {
            r.second = reason;
            return;
        }
    m_rejections.emplace_back(face, reason);
}

// The result follows the order of the given faces, and a face given twice is kept once: rejections
// for 12, 10 and 11 with the faces {10, 12, 10} leave 10 and 12.
void CflRecognizer::RestrictRejections(const AQVList<int>& faces) {
    if (m_rejections.empty()) return;
    std::vector<std::pair<int, CflRejectionReason>> kept;
    for (int i = 0; i < faces.GetCount(); ++i)
        for (const auto& r : m_rejections)
            if (r.first == faces[i] &&
                std::none_of(kept.begin(), kept.end(), [&r](const auto& k) { return k.first == r.first; }))
                kept.push_back(r);
    m_rejections = kept;
}

void CflRecognizer::ForgetRejectionsOfFeatures(const AQVList<CflFeature*>& features) {
    for (int i = 0; i < features.GetCount(); ++i) {
        CflFeatureData* data = features[i] ? features[i]->GetData() : nullptr;
        if (!data) continue;
        // The first face is enough, because BuildFeature puts exactly one blend face into each
        // feature's data.
        const int face = data->GetBlendFaces().FirstOrZero();
        m_rejections.erase(std::remove_if(m_rejections.begin(), m_rejections.end(),
                                          [face](const auto& r) { return r.first == face; }),
                           m_rejections.end());
    }
}

// Moves the matching faces out of m_rejections into a new list that the caller owns. Null means
// that there was no match, so no empty list has to be freed.
AQVList<int>* CflRecognizer::TakeRejectedFaces(const char* name) {
    if (!name) return nullptr;
    std::vector<int> taken;
    for (auto it = m_rejections.begin(); it != m_rejections.end();) {
        if (it->second.name && std::strcmp(it->second.name, name) == 0) {
            taken.push_back(it->first);
            it = m_rejections.erase(it);
        } else {
            ++it;
        }
    }
    if (taken.empty()) return nullptr;
    auto* list = new AQVList<int>;
    for (int t : taken) list->Append(t);
    return list;
}

// Groups come in the category's order, not in the order of filing: 10 under B, 11 under A and 12
// under B become {11} for A, then {10, 12} for B when A precedes B.
void CflRecognizer::GroupRejections() {
    if (m_rejections.empty()) return;
    for (int index = 0; index < CFL_REJECT_COUNT; ++index) {
        const CflRejectionReason reason = CFL_REJECTION_CATEGORY.GetEntry(index);
        if (AQVList<int>* faces = TakeRejectedFaces(reason.name)) m_diagnosis.push_back({faces, reason});
    }
}

AQVOrderedMap<int, AQVList<int>*> CflRecognizer::GetDiagnosisMap() const {
    AQVOrderedMap<int, AQVList<int>*> map;
    for (const CflDiagnosisGroup& group : m_diagnosis) {
        // A group stores its reason and not its index, so the index is found again by comparing
        // names. The map borrows the face lists, which still belong to the groups.
        for (int index = 0; index < CFL_REJECT_COUNT; ++index) {
            const char* name = CFL_REJECTION_CATEGORY.GetEntry(index).name;
            if (name && group.reason.name && std::strcmp(name, group.reason.name) == 0) {
                map.SetAt(index, group.faces);
                break;
            }
        }
    }
    return map;
}

std::vector<CflDiagnosisGroup> CflRecognizer::TakeDiagnosis() {
    std::vector<CflDiagnosisGroup> taken;
    // The swap leaves the member empty, so the face lists pass to the caller and the recognizer
    // keeps no pointer to them.
    taken.swap(m_diagnosis);
    return taken;
}

void CflRecognizer::CleanUpFace(int face) {
    RemoveCflFaceAttrib(QVFace(face));
    RemoveEdgeAttribsOfFace(QVFace(face));
}

void CflRecognizer::CleanUpBody(int body) {
    // In a work scope that holds the runs' data, what this run made is all there is to remove.
    if (cfl_work::CleanUpRun(body)) return;
    const QVBody owner(body);
    QVTagList faces;
    owner.GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) RemoveCflFaceAttrib(QVFace(faces[i]));
    // Every edge of the body once: walked face by face, each edge would be asked twice.
    QVTagList edges;
    owner.GetAllEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i) RemoveCflEdgeAttrib(QVEdge(edges[i]));
    // Reached after the full walk alone, as the scoped cleanup above returns earlier; it tells the
    // work scope that this body no longer carries working attributes.
    cfl_work::BodyCleanedUp(body);
}

// Builds a probe for this single question. BuildFeature uses the answer as the first value of flag
// A, which MarkBlendNeighbours may later raise to 1.
int CflHasBlockedBoundary(const CflFeature& feature) {
    return CflBlendProbe(&feature).HasBlockedBoundary();
}
