// The volume and the commit of an accepted groove: the groove's cross-section is closed by a sheet
// and turned about the axis over the quarter that the section body holds; united into the section
// body, that filling takes the groove out of the stock, and the profile is spliced across the
// groove's mouth, so that later matches see the profile without the groove (the outer groove of a
// stepped groove appears once its inner groove is filled). Only the quarter is filled: uniting a
// full ring into the whole working copy costs a boolean on the whole part for every groove.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTolerance.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/TqvEdgeElement.h"
#include "millturn/grooves/recognizer/AaqvGrooveRecogniser.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceSurfaceParams.h"
#include "turning/callback/TurnAttributes.h"

namespace {

QVPosition StartOf(const QVCoEdge& c) { return c.GetStartPos().GetValue(); }
QVPosition EndOf(const QVCoEdge& c) { return c.GetEndPos().GetValue(); }

// The neighbours of a profile entity in its chain; null for none.
AaqvEntity* Next(AaqvEntity* e) {
    if (!e) return nullptr;
    return e->IsKind(1) ? static_cast<AaqvEdge*>(e)->NextRef() : static_cast<AaqvVertex*>(e)->NextRef();
}
AaqvEntity* Prev(AaqvEntity* e) {
    if (!e) return nullptr;
    return e->IsKind(1) ? static_cast<AaqvEdge*>(e)->PrevRef() : static_cast<AaqvVertex*>(e)->PrevRef();
}

bool Near(const QVPosition& a, const QVPosition& b, double tolerance) { return a.distance(b) < tolerance; }

// The single planar face of the body whose normal is +Z; the null face when there is none or more.
QVFace SinglePlusZFace(const QVBody& body) {
    QVTagList faces;
    body.GetAllFaces(faces);
    QVFace found;
    int count = 0;
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVFace face(faces[i]);
        if (IsFacePlanar(face).GetValue() != 1) continue;
        const QVUnitVector n = face.GetPlaneNormal();
        if (std::fabs(n.x()) < QV_RESNOR && std::fabs(n.y()) < QV_RESNOR && n.z() > 1.0 - QV_RESNOR) {
            found = face;
            ++count;
        }
    }
    return count == 1 ? found : QVFace();
}

bool IsContourName(const char* name) {
    static const char* kNames[] = {"OD Contour Groove", "ID Contour Groove", "RF Contour Groove", "LF Contour Groove"};
    if (!name) return false;
    for (const char* n : kNames)
        if (std::string(name) == n) return true;
    return false;
}

AaqvEdge* EdgeBefore(AaqvFeature* groove) {
    AaqvEntity* v = groove->GetEntity(0);
    AaqvEntity* e = v && v->IsKind(2) ? static_cast<AaqvVertex*>(v)->PrevRef() : nullptr;
    return e && e->IsKind(1) ? static_cast<AaqvEdge*>(e) : nullptr;
}

AaqvEdge* EdgeAfter(AaqvFeature* groove) {
    AaqvEntity* v = groove->GetEntity(groove->GetEntityCount() - 1);
    AaqvEntity* e = v && v->IsKind(2) ? static_cast<AaqvVertex*>(v)->NextRef() : nullptr;
    return e && e->IsKind(1) ? static_cast<AaqvEdge*>(e) : nullptr;
}

// 1 when the coedge lies on a line (by the simple curve classification).
bool IsLineCoEdge(const QVCoEdge& c) { return c.GetSimpleCurveKind(nullptr, nullptr) == 0; }

// 1 when the second line continues the first straight on: their chords are parallel.
bool ContinuesStraight(const QVCoEdge& before, const QVCoEdge& q) {
    if (!IsLineCoEdge(before) || !IsLineCoEdge(q)) return false;
    const QVVector a = EndOf(before) - StartOf(before), b = EndOf(q) - StartOf(q);
    if (a.len() < QV_RESABS || b.len() < QV_RESABS) return false;
    const double c = (a % b) / (a.len() * b.len());
    const double angle = std::acos(std::max(-1.0, std::min(1.0, c)));
    return angle < 1e-6 || std::fabs(angle - M_PI) < 1e-6;
}

AaqvEdge* MakeProfileEdge(const QVCoEdge& q) {
    const int kind = AaqvCurveKind(q, nullptr, nullptr);
    if (kind == 0) return new AaqvLine(q);
    if (kind == 1) return new AaqvArc(q);
    return new AaqvEdge(q);
}

void AppendElements(AaqvEdge* edge, const AQVList<TqvEdgeElement*>& elements) {
    for (int i = 0; i < elements.GetCount(); ++i) edge->AddElement(elements[i]);
}

}  // namespace

QVFace AaqvGrooveRecogniser::FindProfileFace() const {
    QVFace out;
    if (m_sectionBody.IsNull()) return out;
    QVTagList faces, planar;
    m_sectionBody.GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVFace face(faces[i]);
        if (IsFacePlanar(face).GetValue() != 1) continue;
        const QVUnitVector n = face.GetPlaneNormal();
        if (std::fabs(n.x()) < QV_RESNOR && std::fabs(n.y()) < QV_RESNOR && n.z() > 1.0 - QV_RESNOR)
            planar.push(faces[i]);
    }
    if (planar.num_entry() == 0) return out;
    out = QVFace(planar[0]);
    if (planar.num_entry() > 1) FindLargestFace(out, planar);
    return out;
}

void AaqvGrooveRecogniser::RecordGrooveNeighbours(AaqvFeature* groove) {
    m_shoulder = groove ? ShoulderTest(groove) : 0;
    m_leftShoulderElements.RemoveAll();
    m_rightShoulderElements.RemoveAll();
    m_leftShoulderFaces.RemoveAll();
    m_rightShoulderFaces.RemoveAll();
    if (!groove || groove->GetEntityCount() == 0) return;
    if (AaqvEdge* left = EdgeBefore(groove)) {
        left->GetElements(m_leftShoulderElements);
        m_leftShoulderFaces = left->GetFaceTags();
    }
    if (AaqvEdge* right = EdgeAfter(groove)) {
        right->GetElements(m_rightShoulderElements);
        m_rightShoulderFaces = right->GetFaceTags();
    }
}

void AaqvGrooveRecogniser::RefreshFaceLinks(const QVBody& body) {
    if (body.IsNull()) return;
    QVTagList faces;
    body.GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVFace face(faces[i]);
        QVFace linked;
        GetHcsLinkedFace(linked, face);
        if (linked.GetTag() == face.GetTag()) continue;
        if (!linked.IsNull()) DetachHcsLink(face);
        AttachHcsLink(face, face);
    }
}

int AaqvGrooveRecogniser::BuildGrooveVolume(AaqvFeature* groove) {
    if (!groove || groove->GetEdgeCount() == 0) return 0;
    RecordGrooveNeighbours(groove);
    if (m_sectionBody.IsNull() || m_workingBody.IsNull()) return 0;
    const bool contour = IsContourName(groove->GetName());
    const bool vGroove = groove->IsVGroove() == 1;
    if (m_shoulder && m_options.contourStepGrooveVolume != 1) return 0;
    QVTagList coedges;
    for (int i = 0; i < groove->GetEdgeCount(); ++i) {
        const AaqvEdge* e = groove->GetEdge(i);
        if (!e || e->GetCoEdge().IsNull()) return 0;
        coedges.push(e->GetCoEdge().GetTag());
    }
    int vShoulder = 0;
    if (vGroove && m_shoulder) {
        vShoulder = 1;
        if (groove->GetTrailingExtraEdge() == 1 && coedges.num_entry() > 1) coedges.remove(coedges[coedges.num_entry() - 1]);
    }
    const QVPosition reference = groove->GetClosingPoint();
    const QVPosition reference2 = groove->GetClosingPoint2();
    if (std::fabs(reference.z()) >= QV_RESABS && !contour && !vGroove) return 0;
    if (!EdgeBefore(groove) || !EdgeAfter(groove)) return 0;
    // A thin section body (its smallest extent within 0.013) has the coedge sheet closed for thin stock.
    const QVBox box = m_sectionBody.GetBox();
    const double dx = box.high().x() - box.low().x(), dy = box.high().y() - box.low().y(),
                 dz = box.high().z() - box.low().z();
    double smallest = dz;
    if (dx < dy - QV_RESABS && dx < dz - QV_RESABS) smallest = dx;
    else if (dy < dz - QV_RESABS && dy < dx - QV_RESABS) smallest = dy;
    const int thin = smallest < 0.013 + QV_RESABS ? 1 : 0;
    QVModelOps ops;
    QVBody sheet = ops.MakeSheetFromCoEdgeProfile(coedges, m_shoulder, groove->GetReferenceIndex(), reference, 1,
                                                  thin, vShoulder, reference2);
    if (sheet.IsNull()) return 0;
    if (sheet.CheckValid().GetValue() != 1) {
        sheet.DeleteBody();
        return 0;
    }
    QVFace section;
    QVTagList faces;
    sheet.GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry() && section.IsNull(); ++i) {
        const QVFace face(faces[i]);
        if (IsFacePlanar(face).GetValue() != 1) continue;
        const QVUnitVector n = face.GetPlaneNormal();
        if (std::fabs(n.x()) < QV_RESNOR && std::fabs(n.y()) < QV_RESNOR) section = face;
    }
    // The groove's filling in the section body: the closing sheet turned a full turn about the axis
    // into a ring, cut to the quarter as the section body was cut from the part, so that the
    // filling's faces lie on the stock's surfaces as the stock's own faces do there.
    int made = 0;
    if (!m_fill.IsNull()) m_fill.DeleteBody();
    m_fill = QVBody();
    if (!section.IsNull()) {
        const QVLoop loop = section.GetOuterLoop();
        QVBody ring;
        const int check = 1;
        if (!loop.IsNull())
            loop.RevolvePlanarLoop(ring, QVPosition(0.0, 0.0, 0.0), QVUnitVector(1.0, 0.0, 0.0), 6.28318530717958,
                                   &check);
        if (!ring.IsNull()) {
            QVBody quarter;
            if (CutBodyToQuarter(ring, quarter, true) == 1) {
                m_fill = quarter;
                made = 1;
            }
            ring.DeleteBody();
        }
    }
    QVBody old = groove->GetToolBody();
    if (!old.IsNull()) old.DeleteBody();
    groove->SetToolBody(sheet);
    return made;
}

int AaqvGrooveRecogniser::ReleaseChainUpToGroove(AaqvFeature* candidate, AaqvFeature* groove) {
    if (!candidate || !groove) return 0;
    int end = 0;
    AaqvEntity* last = groove->GetEntity(groove->GetEntityCount() - 1);
    if (!last || !candidate->FindEntity(last, &end)) return 0;
    while (candidate->GetEntityCount() > 0 && candidate->GetEntity(0) != last)
        candidate->RemoveEntity(candidate->GetEntity(0));
    if (candidate->GetEntityCount() < 3) {
        while (candidate->GetEntityCount() > 0) candidate->RemoveEntity(candidate->GetEntity(0));
    }
    return 1;
}

int AaqvGrooveRecogniser::CommitGroove(AaqvFeature* candidate, int start, AaqvFeature* groove,
                                       AQV_Lin_List& candidates) {
    if (!candidate || !groove || candidate->GetEntityCount() == 0) return 0;
    AaqvEntity* first = candidate->GetEntity(0);
    AaqvEntity* last = candidate->GetEntity(candidate->GetEntityCount() - 1);
    AaqvFeature* next = nullptr;
    AaqvFeature* previous = nullptr;
    for (int i = 0; i < candidates.num_entry(); ++i) {
        auto* c = static_cast<AaqvFeature*>(candidates[i]);
        if (!c || c == candidate || c->GetEntityCount() == 0) continue;
        if (c->GetEntity(0) == last) next = c;
        if (c->GetEntity(c->GetEntityCount() - 1) == first) previous = c;
    }
    int result = 1;
    if (m_fill.IsNull() || m_sectionBody.IsNull()) {
        result = 0;
    } else {
        // The faces of the groove in the section body, before its edges move to its volume.
        QVTagList grooveFaces;
        for (int k = 0; k < groove->GetEdgeCount(); ++k) {
            const AaqvEdge* e = groove->GetEdge(k);
            const QVFace across = e ? e->GetAdjacentFace() : QVFace();
            if (!across.IsNull() && !grooveFaces.find(across.GetTag())) grooveFaces.push(across.GetTag());
        }
        // The stock as it was, kept with the groove: the groove's edges stay on its profile face,
        // running the profile's way beside the part's faces, once the section body has lost them.
        QVBody stock = m_sectionBody.Copy();
        if (!stock.IsNull()) m_grooveBodies.push(stock.GetTag());
        // The groove's own volume: the filling less the stock it overlaps.
        QVBody volume = m_fill.Copy();
        QVBody section = m_sectionBody.Copy();
        if (volume.IsNull() || section.IsNull() || !volume.TrySubtract(section)) result = 0;
        if (!section.IsNull()) section.DeleteBody();
        if (result) {
            m_grooveBodies.push(volume.GetTag());
            groove->SetBody(volume);
            if (!LinkGrooveEntitiesToFaces(groove, volume)) result = 0;
        } else if (!volume.IsNull()) {
            volume.DeleteBody();
        }
        // The section body loses the groove: its faces are deleted and the faces beside it grow
        // across its mouth, so that the profile runs there in one edge (a union with the filling
        // leaves the stock's faces split where the filling meets them). A groove at a shoulder,
        // whose sides lie on different surfaces, and an opening the kernel cannot heal take the
        // filling by a union instead; a failed union leaves the section body as it was.
        int healed = 0;
        if (result && !m_shoulder && grooveFaces.num_entry() > 0) healed = m_sectionBody.DeleteFaces(grooveFaces);
        if (result && !healed && !m_sectionBody.Unite(m_fill)) result = 0;
        if (!m_fill.IsNull()) m_fill.DeleteBody();
        m_fill = QVBody();
        if (result) {
            MoveGrooveEdgesTo(groove, stock);
            ResyncProfileCoEdges();
            if (!SpliceProfileAfterGroove(candidate, start, groove->GetEntityCount(), 0)) result = 0;
        }
    }
    // The chains beside the groove begin and end at the profile's entities again.
    if (next) {
        // A chain too short to re-point is left as it is; the groove stands committed.
        if (next->GetEntityCount() >= 3) {
            AaqvEntity* edge = Prev(next->GetEntity(2));
            AaqvEntity* vertex = Prev(edge);
            if (edge && vertex) {
                AQVList<AaqvEntity*> rest;
                for (int k = 2; k < next->GetEntityCount(); ++k) rest.Append(next->GetEntity(k));
                while (next->GetEntityCount() > 0) next->RemoveEntity(next->GetEntity(0));
                next->AddEntity(vertex, 0);
                next->AddEntity(edge, 0);
                for (int k = 0; k < rest.GetCount(); ++k) next->AddEntity(rest[k], 0);
            }
        }
    }
    if (previous) {
        const int n = previous->GetEntityCount();
        if (n >= 3) {
            AaqvEntity* edge = Next(previous->GetEntity(n - 3));
            AaqvEntity* vertex = Next(edge);
            if (edge && vertex) {
                previous->RemoveEntity(previous->GetEntity(n - 1));
                previous->RemoveEntity(previous->GetEntity(n - 2));
                previous->AddEntity(edge, 0);
                previous->AddEntity(vertex, 0);
            }
        }
    }
    return result;
}

int AaqvGrooveRecogniser::LinkGrooveEntitiesToFaces(AaqvFeature* groove, const QVBody& volume) {
    const QVFace face = SinglePlusZFace(volume);
    if (face.IsNull() || !groove) return 0;
    const QVLoop loop = face.GetOuterLoop();
    if (loop.IsNull()) return 0;
    QVTagList loopCoedges;
    loop.GetCoEdges(loopCoedges);
    const int count = loopCoedges.num_entry();
    const int n = groove->GetEdgeCount();
    if (count == 0 || n == 0) return 0;
    const int vTrailing = groove->IsVGroove() == 1 && groove->GetTrailingExtraEdge() == 1;
    int anchor = n - 1;
    if (n == 1) anchor = 0;
    else if (vTrailing) anchor = n - 2;
    else if (ShoulderTest(groove) && n == groove->GetReferenceIndex() + 2) anchor = n - 2;
    const AaqvEdge* anchorEdge = groove->GetEdge(anchor);
    const QVFace anchorFace = anchorEdge ? anchorEdge->GetAdjacentFace() : QVFace();
    if (anchorFace.IsNull()) return 0;
    int c = -1;
    for (int i = 0; i < count && c < 0; ++i) {
        const QVFace across = QVCoEdge(loopCoedges[i]).GetAdjacentFace();
        if (!across.IsNull() && AreFacesOnSameSurface(across, anchorFace)) c = i;
    }
    if (c < 0) return 0;
    const int shoulder = ShoulderTest(groove);
    const int from = vTrailing ? n - 2 : n - 1;
    int skip = !groove->IsVGroove() && groove->GetTrailingExtraEdge() == 1 ? 1 : 0;
    for (int j = from; j >= 0; --j) {
        if (skip && j == n - 1) {
            skip = 0;
            continue;
        }
        AaqvEdge* e = groove->GetEdge(j);
        if (!e || e->GetCoEdge().IsNull()) continue;
        const QVCoEdge own = e->GetCoEdge();
        const QVPosition s = StartOf(own), t = EndOf(own);
        for (int i = 0; i < count; ++i) {
            const QVCoEdge q(loopCoedges[i]);
            const QVPosition qs = StartOf(q), qt = EndOf(q);
            bool fits = false;
            if (shoulder) {
                fits = Near(qs, s, QV_RESABS) || Near(qs, t, QV_RESABS) || Near(qt, s, QV_RESABS) ||
                       Near(qt, t, QV_RESABS);
            } else {
                fits = Near(qt, s, 1e-8) && Near(qs, t, 1e-8);
            }
            // The groove's edge keeps running the profile's way on the stock as it was (see
            // CommitGroove); the coedge found only confirms that the volume closes on it.
            if (fits) break;
        }
        const QVFace beside = QVCoEdge(loopCoedges[c % count]).GetAdjacentFace();
        const QVFace part = e->GetModelFace();
        if (!beside.IsNull() && !part.IsNull()) {
            DetachHcsLink(beside);
            DetachPartLink(beside);
            AttachHcsLink(beside, part);
            AttachPartLink(beside, part);
        }
        c = (c + 1) % count;
    }
    return 1;
}

void AaqvGrooveRecogniser::MoveGrooveEdgesTo(AaqvFeature* groove, const QVBody& stock) {
    if (!groove || stock.IsNull()) return;
    QVTagList faces, coedges;
    stock.GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVFace face(faces[i]);
        if (IsFacePlanar(face).GetValue() != 1) continue;
        const QVUnitVector n = face.GetPlaneNormal();
        if (std::fabs(n.x()) >= QV_RESNOR || std::fabs(n.y()) >= QV_RESNOR || n.z() <= 1.0 - QV_RESNOR) continue;
        const QVLoop loop = face.GetOuterLoop();
        if (!loop.IsNull()) loop.GetCoEdges(coedges);
    }
    for (int j = 0; j < groove->GetEdgeCount(); ++j) {
        AaqvEdge* e = groove->GetEdge(j);
        auto* from = e ? static_cast<AaqvVertex*>(e->PrevRef()) : nullptr;
        auto* to = e ? static_cast<AaqvVertex*>(e->NextRef()) : nullptr;
        if (!from || !to || !from->IsKind(2) || !to->IsKind(2)) continue;
        for (int k = 0; k < coedges.num_entry(); ++k) {
            const QVCoEdge q(coedges[k]);
            if (Near(StartOf(q), from->GetPosition(), QV_RESABS) && Near(EndOf(q), to->GetPosition(), QV_RESABS)) {
                e->SetCoEdge(q);
                break;
            }
        }
    }
}

void AaqvGrooveRecogniser::ResyncProfileCoEdges() {
    if (!m_profile) return;
    const QVFace face = FindProfileFace();
    if (face.IsNull()) return;
    const QVLoop loop = face.GetOuterLoop();
    if (loop.IsNull()) return;
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    for (int i = 1; i < m_profile->GetEntityCount(); i += 2) {
        AaqvEntity* entity = m_profile->GetEntity(i);
        if (!entity || !entity->IsKind(1)) continue;
        auto* edge = static_cast<AaqvEdge*>(entity);
        const QVCoEdge own = edge->GetCoEdge();
        if (!own.IsNull() && coedges.find(own.GetTag())) continue;
        auto* from = static_cast<AaqvVertex*>(edge->PrevRef());
        auto* to = static_cast<AaqvVertex*>(edge->NextRef());
        if (!from || !to || !from->IsKind(2) || !to->IsKind(2)) continue;
        for (int k = 0; k < coedges.num_entry(); ++k) {
            const QVCoEdge q(coedges[k]);
            if (Near(StartOf(q), from->GetPosition(), QV_RESABS) && Near(EndOf(q), to->GetPosition(), QV_RESABS)) {
                edge->SetCoEdge(q);
                break;
            }
        }
    }
}

int AaqvGrooveRecogniser::SpliceProfileAfterGroove(AaqvFeature* candidate, int start, int count, int torusCorner) {
    if (!candidate || !m_profile) return 0;
    int a = start, b = count;
    AaqvEntity* sEntity = candidate->GetEntity(a);
    AaqvEntity* eEntity = candidate->GetEntity(a + b - 1);
    if (!sEntity || !eEntity || !sEntity->IsKind(2) || !eEntity->IsKind(2)) return 0;
    auto* vS = static_cast<AaqvVertex*>(sEntity);
    auto* vE = static_cast<AaqvVertex*>(eEntity);
    AaqvEntity* eIn = vS->PrevRef();
    AaqvEntity* eOut = vE->NextRef();
    AaqvEntity* p0 = Prev(eIn);
    AaqvEntity* p1 = Next(eOut);
    AaqvEntity* b0 = Prev(p0);
    AaqvEntity* b1 = Next(p1);
    if (!eIn || !eOut || !p0 || !p1 || !b0 || !b1 || !p0->IsKind(2) || !p1->IsKind(2) || !b0->IsKind(1) ||
        !b1->IsKind(1))
        return 0;
    auto* P0 = static_cast<AaqvVertex*>(p0);
    auto* P1 = static_cast<AaqvVertex*>(p1);
    // The new boundary between P0 and P1 on the filled profile face.
    const QVFace face = FindProfileFace();
    if (face.IsNull()) return 0;
    QVTagList loop;
    const QVLoop outer = face.GetOuterLoop();
    if (!outer.IsNull()) outer.GetCoEdges(loop);
    const int loopCount = loop.num_entry();
    int begin = -1;
    for (int i = 0; i < loopCount && begin < 0; ++i)
        if (Near(StartOf(QVCoEdge(loop[i])), P0->GetPosition(), QV_RESABS)) begin = i;
    if (begin < 0) return 0;
    const bool front = a > 0;
    const bool back = candidate->GetEntity(candidate->GetEntityCount() - 1) != vE;
    if (front) {
        --a;
        ++b;
    }
    if (back) ++b;
    QVTagList listed;
    for (int k = 0; k < loopCount; ++k) {
        const QVCoEdge q(loop[(begin + k) % loopCount]);
        if (k > 0 && Near(StartOf(q), P1->GetPosition(), QV_RESABS)) break;
        if (listed.num_entry() == 0 || !ContinuesStraight(QVCoEdge(loop[(begin + k - 1 + loopCount) % loopCount]), q))
            listed.push(q.GetTag());
        if (listed.num_entry() > b) break;
        if (Near(EndOf(q), P1->GetPosition(), QV_RESABS)) break;
    }
    if (listed.num_entry() == 0) return 0;
    // The groove's entities and the edges into and out of it leave the chain and the profile.
    AQVList<AaqvEntity*> removed;
    for (int l = b - 1; l >= 0; --l) {
        AaqvEntity* e = candidate->GetEntity(a + l);
        if (!e) continue;
        candidate->RemoveEntity(e);
        m_profile->Remove(e);
        m_retired.AddUnique(e);
        removed.Append(e);
    }
    for (AaqvEntity* e : {eIn, eOut}) {
        if (removed.Find(e)) continue;
        m_profile->Remove(e);
        m_retired.AddUnique(e);
        removed.Append(e);
    }
    // One new edge and vertex per listed coedge, the last edge ending at P1.
    AQVList<AaqvEntity*> made;
    AaqvVertex* previousVertex = P0;
    AaqvEdge* firstEdge = nullptr;
    AaqvEdge* lastEdge = nullptr;
    for (int i = 0; i < listed.num_entry(); ++i) {
        const QVCoEdge q(listed[i]);
        const bool lastOne = i == listed.num_entry() - 1;
        AaqvVertex* vertex = lastOne ? P1 : new AaqvVertex(EndOf(q));
        AQVList<int> faceList;
        for (int r = 0; r < removed.GetCount(); ++r) {
            AaqvEntity* e = removed[r];
            if (!e || !e->IsKind(1)) continue;
            // The removed edge's ends are its vertices: its coedge may have left the section body.
            auto* from = static_cast<AaqvVertex*>(static_cast<AaqvEdge*>(e)->PrevRef());
            auto* to = static_cast<AaqvVertex*>(static_cast<AaqvEdge*>(e)->NextRef());
            if ((from && from->IsKind(2) && from->GetPosition() == StartOf(q)) ||
                (to && to->IsKind(2) && to->GetPosition() == EndOf(q))) {
                faceList = static_cast<AaqvEdge*>(e)->GetFaceTags();
                break;
            }
        }
        AaqvEdge* edge = MakeProfileEdge(q);
        if (TqvEdgeElement* element = MakeEdgeElement(edge)) {
            m_splicedElements.Append(element);
            edge->AddElement(element);
        }
        edge->SetFaceTags(faceList);
        edge->SetModelFace(edge->GetLinkedPartFace().IsNull() ? edge->GetAdjacentFace() : edge->GetLinkedPartFace());
        edge->NextRef() = vertex;
        vertex->PrevRef() = edge;
        previousVertex->NextRef() = edge;
        edge->PrevRef() = previousVertex;
        previousVertex = vertex;
        made.Append(edge);
        made.Append(vertex);
        if (!firstEdge) firstEdge = edge;
        lastEdge = edge;
    }
    if (torusCorner) m_shoulder = 1;
    if (m_shoulder) {
        AppendElements(firstEdge, m_leftShoulderElements);
        firstEdge->SetFaceTags(m_leftShoulderFaces);
        AppendElements(lastEdge, m_leftShoulderElements);
        AppendElements(lastEdge, m_rightShoulderElements);
        lastEdge->SetFaceTags(m_rightShoulderFaces);
    } else {
        AppendElements(firstEdge, m_leftShoulderElements);
        AppendElements(firstEdge, m_rightShoulderElements);
        AQVList<int> faces = m_leftShoulderFaces;
        for (int i = 0; i < m_rightShoulderFaces.GetCount(); ++i) faces.AddUnique(m_rightShoulderFaces[i]);
        firstEdge->SetFaceTags(faces);
    }
    for (int i = 0; i + 1 < made.GetCount(); ++i) m_profile->InsertBefore(made[i], P1);
    for (int i = 0; i < made.GetCount(); i += 2) made[i]->Classify();
    P0->Classify();
    for (int i = 1; i < made.GetCount(); i += 2) made[i]->Classify();
    // The edge breaks of the new boundary become chamfers and fillets, as in the profile's own pass.
    AQVList<AaqvEntity*> stretch;
    stretch.Append(P0);
    for (int i = 0; i < made.GetCount(); ++i) stretch.Append(made[i]);
    m_profile->ApplyBlends(stretch);
    for (int i = 0; i < made.GetCount(); ++i) made[i] = stretch[i + 1];
    if (candidate->GetEntityCount() > 0) {
        const int m = made.GetCount();
        if (front && back) {
            for (int i = 0; i <= m - 2; ++i) candidate->InsertEntity(made[i], P1);
        } else if (back) {
            for (int i = m - 2; i >= 1; --i) candidate->AddEntity(made[i], 1);
        } else if (front) {
            for (int i = 0; i <= m - 3; ++i) candidate->AddEntity(made[i], 0);
        }
        // The chain reads the profile again from its first vertex on.
        const int length = candidate->GetEntityCount();
        const int profileLength = m_profile->GetEntityCount();
        int j = profileLength;
        for (int i = 0; i < profileLength; ++i)
            if (m_profile->GetEntity(i) == candidate->GetEntity(0)) j = i;
        while (candidate->GetEntityCount() > 0) candidate->RemoveEntity(candidate->GetEntity(0));
        for (int k = 0; k < length && profileLength > 0; ++k) {
            int at = j + k;
            if (at >= profileLength) at -= profileLength;
            candidate->AddEntity(m_profile->GetEntity(at), 0);
        }
    }
    return 1;
}
