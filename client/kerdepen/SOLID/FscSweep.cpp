// The sweep method: a loop of the first end face is swept to the level of the second end face
// and its sides tapered by the record's angle; the face matching then pairs every record face
// with the solid faces on its surface, adding entries where one record face stands for several.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ffeature/control/AqvAff.h"
#include "ffeature/control/AqvControls.h"
#include "geometry/QVTolerance.h"
#include "kerdepen/SOLID/FeatureSolid.h"
#include "kerdepen/SOLID/FscFaceMatch.h"
#include "kerdepen/SOLID/FscTrace.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"

namespace {

constexpr double kSweepPi = 3.1415926535898;
constexpr double kSweepHalfPi = 1.5707963267949;

AQV_AFF_FACE* FirstOfType(AQV_AFF_FACE* head, int count, int type) {
    int i = 0;
    for (AQV_AFF_FACE* e = head; e && i < count && i < kFscMaxEntries; e = e->next, ++i)
        if (e->type == type) return e;
    return nullptr;
}

// The profile loop of the first end face and its reference co-edge.
bool ProfileLoop(const AQV_AFF* aff, const AQV_AFF_FACE* end, QVLoop& loop, QVCoEdge& coedge) {
    const QVFace face(end->face);
    if (aff->category == 2) {
        if (aff->kind == 5) {
            if (!aff->secondFaces || aff->secondCount <= 0) return false;
            if (const AQV_AFF_FACE* side = FirstOfType(aff->secondFaces, aff->secondCount, 3)) {
                coedge = GetCoEdgeBetweenFaces(face, QVFace(side->face), &loop);
                if (!coedge.IsNull() && !loop.IsNull()) return true;
            }
        }
        if (!aff->firstFaces) return false;
        coedge = GetCoEdgeBetweenFaces(face, QVFace(aff->firstFaces->face), &loop);
        return !coedge.IsNull() && !loop.IsNull();
    }
    loop = GetFaceFirstLoop(face);
    if (loop.IsNull()) return false;
    coedge = loop.GetFirstCoEdge();
    return !coedge.IsNull();
}

// The taper of the sides as the sweep takes it (0 for upright sides).
double SweepTaper(const AQV_AFF* aff) {
    double t = aff->angle;
    if (t > kSweepPi + QV_RESABS) t -= kSweepPi;
    t -= kSweepHalfPi;
    if (t > -QV_RESABS && t < QV_RESABS) t = 0.0;
    if (aff->sense == 1) t = -t;
    return t;
}

// The interior point of the solid face lies on the record face.
bool InteriorOn(int recordFace, int solidFace) {
    return IsPointOnFace(QVFace(recordFace), GetFaceInnerPoint(QVFace(solidFace)), 0) != 0;
}

// An edge middle of the solid face lies on the record face.
bool EdgeMiddleOn(int recordFace, int solidFace) {
    AqvLinkList<int> edges;
    GetFaceEdges(MILFace(solidFace), edges);
    for (int k = 0; k < edges.num_entry(); ++k) {
        const MILResult<QVPosition> mid = MILEdge(edges[k]).GetMidPos();
        if (mid.IsOk() && IsPointOnFace(QVFace(recordFace), mid.Value(), 0)) return true;
    }
    return false;
}

using Extras = std::vector<std::pair<AQV_AFF_FACE*, int>>;

// Pairs the entry with the solid faces on its surface: the first one inside it becomes its own,
// further ones go to the extras. `closing` marks a second-list entry: its role may change, and
// every solid face that touches it by an edge middle also counts.
void MatchEntry(AQV_AFF_FACE* v, const QVTagList& solidFaces, bool closing, Extras& extras) {
    std::vector<int> candidates;
    for (int i = 0; i < solidFaces.num_entry(); ++i) {
        const int s = solidFaces[i];
        if (std::find(candidates.begin(), candidates.end(), s) != candidates.end()) continue;
        if (v->face && AreFacesOnSameSurface(QVFace(s), QVFace(v->face))) candidates.push_back(s);
    }
    if (candidates.empty()) return;
    v->otherFace = candidates.front();
    int hits = 0;
    for (int q : candidates) {
        if (!InteriorOn(v->face, q)) continue;
        if (closing && (v->type == 3 || v->type == 8)) v->type = 10;
        if (hits++ == 0) {
            v->otherFace = q;
        } else {
            extras.emplace_back(v, q);
        }
    }
    if (hits > 0) return;
    for (int q : candidates) {
        if (!EdgeMiddleOn(v->face, q)) continue;
        if (!closing) {
            v->otherFace = q;
            return;
        }
        if (hits++ == 0) {
            v->otherFace = q;
        } else {
            extras.emplace_back(v, q);
        }
    }
}

// The last pass over entries left without a solid face; false when one stays unmatched while
// control 404 asks for every face.
bool MatchLeftOvers(AQV_AFF* aff, const QVTagList& solidFaces) {
    std::vector<AQV_AFF_FACE*> entries;
    CollectClosingThenFeatureEntries(aff, entries);
    for (AQV_AFF_FACE* v : entries) {
        if (v->otherFace) continue;
        for (int i = 0; i < solidFaces.num_entry() && !v->otherFace; ++i) {
            const int s = solidFaces[i];
            if (!v->face || !AreFacesOnSameSurface(QVFace(s), QVFace(v->face))) continue;
            bool passes = v->type >= 2;
            if (!passes) {
                const QVLoop loop = GetFaceFirstLoop(QVFace(s));
                const QVCoEdge first = loop.IsNull() ? QVCoEdge() : loop.GetFirstCoEdge();
                passes = first.IsNull() ||
                         IsPointOnFace(QVFace(v->face), MILCoEdge(first.GetTag()).GetStartPos().GetValue(), 0);
            }
            if (passes) v->otherFace = s;
        }
        if (v->otherFace) continue;
        int check = 1;
        if (!aqv_get_control_state(AQV_CTRL_SolidFaceNotFoundCheck, check)) check = 1;
        if (check) return false;
    }
    return true;
}

}  // namespace

int FSC_SWEEP::create_solid() {
    FSC_TRACE("FSC_SWEEP::create_solid()");
    if (!m_aff) return 0;
    const AQV_AFF_FACE* first = m_aff->GetSweepStart();
    const AQV_AFF_FACE* second = m_aff->GetSweepEnd();
    if (!first || !second || !first->face || !second->face) {
        FSC_TRACE("\t NULL feat_end1 AND/OR feat_end2, FAILURE");
        m_solid = 0;
        return 0;
    }
    QVLoop loop;
    QVCoEdge reference;
    if (!ProfileLoop(m_aff, first, loop, reference)) {
        m_solid = 0;
        FSC_TRACE("\tFAILURE : null feasolid");
        return 0;
    }
    const QVLoop farLoop = GetFaceFirstLoop(QVFace(second->face));
    const QVCoEdge farCoEdge = farLoop.IsNull() ? QVCoEdge() : farLoop.GetFirstCoEdge();
    const MILResult<QVPosition> a = MILCoEdge(reference.GetTag()).GetStartPos();
    const MILResult<QVPosition> b =
        farCoEdge.IsNull() ? MILResult<QVPosition>(QVPosition(), 1) : MILCoEdge(farCoEdge.GetTag()).GetStartPos();
    int kind = 7, approximated = 0;
    QVPosition point;
    QVUnitVector direction;
    double first1 = 0.0, second1 = 0.0;
    const int surfaced = GetFaceSurfaceData(QVFace(first->face), kind, approximated, point, direction, first1, second1);
    m_solid = 0;
    if (a.IsOk() && b.IsOk() && surfaced) {
        // The sweep runs along the end face's direction by the distance of the far end's level,
        // toward that level: the profile lies on the first end and the solid fills the space to
        // the second, whichever way the end face's direction looks.
        const QVVector v = b.Value() - a.Value();
        const double along = v.x() * direction.x() + v.y() * direction.y() + v.z() * direction.z();
        const QVVector sweep = QVVector(direction.x(), direction.y(), direction.z()) * along;
        QVBody body;
        QVFace caps[2];
        QVFace::SweepWithTaper(loop, body, sweep, SweepTaper(m_aff), caps);
        m_solid = body.GetTag();
        if (m_solid) {
            m_startCap = caps[0].GetTag();
            m_endCap = caps[1].GetTag();
        }
    }
    if (m_solid) {
        FSC_TRACE("\tSUCCESS");
        return 1;
    }
    FSC_TRACE("\tFAILURE : null feasolid");
    return 0;
}

int FSC_SWEEP::map_faces() {
    if (!m_aff || !m_solid) return 0;
    // Each end takes the cap that lies on its surface; the profile cap stands at the first end.
    AQV_AFF_FACE* end1 = m_aff->GetFirstEnd();
    AQV_AFF_FACE* end2 = m_aff->GetSecondEnd();
    const auto onSurface = [](const AQV_AFF_FACE* end, int cap) {
        return end && end->face && cap && AreFacesOnSameSurface(QVFace(cap), QVFace(end->face));
    };
    const bool crossed = onSurface(end1, m_endCap) || onSurface(end2, m_startCap);
    if (end1) end1->otherFace = crossed ? m_endCap : m_startCap;
    if (end2) end2->otherFace = crossed ? m_startCap : m_endCap;

    QVTagList solidFaces;
    QVBody(m_solid).GetAllFaces(solidFaces);
    Extras closingExtras, featureExtras;
    int i = 0;
    for (AQV_AFF_FACE* v = m_aff->secondFaces; v && i < m_aff->secondCount && i < kFscMaxEntries; v = v->next, ++i)
        MatchEntry(v, solidFaces, true, closingExtras);
    for (const auto& [v, q] : closingExtras) m_aff->AddSecondFace(v->face, q, v->type);
    i = 0;
    for (AQV_AFF_FACE* v = m_aff->firstFaces; v && i < m_aff->firstCount && i < kFscMaxEntries; v = v->next, ++i)
        MatchEntry(v, solidFaces, false, featureExtras);
    for (const auto& [v, q] : featureExtras) m_aff->AddFirstFace(v->face, q, v->type);
    return MatchLeftOvers(m_aff, solidFaces) ? 1 : 0;
}
