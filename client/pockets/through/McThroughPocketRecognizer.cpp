// The through pocket recognizer's run: clues collected, ordered and turned into pockets with the
// pocket events, the face lists of every pocket cleaned, the pockets on the reference axis taken
// out, and the curved-face pockets; and the registration of both recognizers with the pipeline.
#include <cmath>
#include <memory>

#include "Chamfil/Recognise/CflWorkScope.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketEvents.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "pockets/through/McThroughPocketRecognizer.h"

namespace {

int SameWithin(const QVVector& a, const QVVector& b) {
    return std::fabs(a.x() - b.x()) <= QV_RESABS && std::fabs(a.y() - b.y()) <= QV_RESABS &&
                   std::fabs(a.z() - b.z()) <= QV_RESABS
               ? 1
               : 0;
}

QVVector Negated(const QVVector& v) {
    return QVVector(-v.x(), -v.y(), -v.z());
}

int Parallel(const QVVector& a, const QVVector& b) {
    if (a.len() < 1e-11 || b.len() < 1e-11)
        return 0;
    const double d = (a % b) / (a.len() * b.len());
    return std::fabs(std::fabs(d) - 1.0) < 1e-8 ? 1 : 0;
}

} // namespace

McThroughPocketRecognizer::McThroughPocketRecognizer(const McPocketRecognitionSettings& settings)
    : McPocketRecognizer(settings) {}

McThroughPocketRecognizer::~McThroughPocketRecognizer() = default;

int McThroughPocketRecognizer::CompareThroughPocketClues(McThroughPocketClue* a, McThroughPocketClue* b) {
    if (!a || !b)
        return 1;
    if (a->m_hasFace != b->m_hasFace)
        return a->m_hasFace > b->m_hasFace ? 1 : -1;
    if (a->m_loopSize != b->m_loopSize)
        return a->m_loopSize < b->m_loopSize ? 1 : -1;
    return a->m_faceCount > b->m_faceCount ? 1 : -1;
}

void McThroughPocketRecognizer::FilterClues(AQVList<McThroughPocketClue*>& clues) {
    // The face-set rejection test of this system rejects no clue: every clue stays.
    (void)clues;
}

int McThroughPocketRecognizer::IsFaceOnReferenceAxis(const QVFace& face, const QVVector& direction,
                                                     const QVVector& point) const {
    if (direction.len() == 0.0 || face.IsNull())
        return 0;
    int kind = 0;
    int approximated = 0;
    QVPosition q;
    QVUnitVector b;
    double first = 0.0;
    double second = 0.0;
    int type = 7;
    int fromCache = 0;
    // The kind by the face's simplified type, so that free-form copies of revolved faces count.
    if (face.GetSimplifiedSurfaceType(type, fromCache).GetStatus() != MIL_OK)
        return 0;
    if (type != 1 && type != 2 && type != 3 && type != 6)
        return 0;
    GetFaceSurfaceData(face, kind, approximated, q, b, first, second);
    if (type == 1) {
        double radius = 0.0;
        double half = 0.0;
        face.GetConeParams(q, radius, half, b);
    }
    const QVUnitVector d = normalise(direction);
    const QVVector bv(b.x(), b.y(), b.z());
    const QVVector dv(d.x(), d.y(), d.z());
    if (type != 2 && !SameWithin(bv, dv) && !SameWithin(bv, Negated(dv)))
        return 0;
    const QVVector u(q.x() - point.x(), q.y() - point.y(), q.z() - point.z());
    if (u.len() < QV_RESABS)
        return 1;
    const QVUnitVector un = normalise(u);
    const QVVector uv(un.x(), un.y(), un.z());
    return SameWithin(uv, dv) || SameWithin(uv, Negated(dv)) ? 1 : 0;
}

int McThroughPocketRecognizer::TouchesPlanarFaceOf(const QVFace& face, const AQVList<int>& faces) const {
    if (face.IsNull() || faces.GetCount() == 0)
        return 0;
    QVTagList outer;
    GetCoEdgesByLoopKind(face, &outer, nullptr);
    McPocketRecognitionContext context;
    for (int i = 0; i < outer.num_entry(); ++i) {
        QVCoEdge r;
        CflFeature* x = nullptr;
        int n = 0;
        if (!context.ResolveBlendedEdge(QVCoEdge(outer[i]), r, x, n, 0) || r.IsNull())
            continue;
        const QVFace beyond = r.GetFace();
        if (faces.Find(beyond.GetTag()) && GetFaceSurfaceKind(beyond) == 0)
            return 1;
    }
    return 0;
}

void McThroughPocketRecognizer::RemoveCoaxialPockets(AQVList<QVMcPocketFeature*>& pockets) {
    if (pockets.GetCount() == 0)
        return;
    QVVector direction;
    QVVector point;
    m_settings.GetTurnAxis(direction, point);
    if (direction.len() == 0.0)
        return;
    for (int i = 0; i < pockets.GetCount();) {
        QVMcPocketFeature* pocket = pockets[i];
        if (!pocket || !Parallel(pocket->GetAxis(), direction)) {
            ++i;
            continue;
        }
        const AQVList<int> faces = pocket->GetFaceList1();
        int remove = 0;
        for (int k = 0; k < faces.GetCount() && !remove; ++k) {
            const QVFace f(faces[k]);
            if (IsFaceOnReferenceAxis(f, direction, point) && TouchesPlanarFaceOf(f, faces))
                remove = 1;
        }
        if (!remove) {
            ++i;
            continue;
        }
        // The pocket leaves the list, which owned it: its face marks go and it is deleted here, so
        // that nothing keeps a pointer to it and nothing deletes it twice.
        pockets.remove(i);
        for (int k = 0; k < faces.GetCount(); ++k)
            if (GetPocketFeature(faces[k]) == pocket)
                RemoveMcPocketFeatureFaceAttrib(faces[k]);
        RemoveMcPocketFeatureMarks(pocket);
        delete pocket;
    }
}

int McThroughPocketRecognizer::Recognize(AQVList<int>* faces, AQVList<QVMcPocketFeature*>* pockets) {
    AQVList<int> none;
    AQVList<QVMcPocketFeature*> own;
    const AQVList<int>& faceIds = faces ? *faces : none;
    AQVList<QVMcPocketFeature*>& list = pockets ? *pockets : own;
    // The run makes sheets of its own but changes no face of the part: the answers about the
    // part's own topology hold while it lasts, and no longer.
    int partBody = m_body.IsNull() ? 0 : m_body.GetTag();
    if (partBody == 0 && faceIds.GetCount() > 0)
        partBody = GetBodyOfFace(QVFace(faceIds[0])).GetTag();
    const McPocketRunCache::Scope runCache(partBody);
    // The chamfer/fillet runs on one face at a time share their side geometry and clean up only
    // what each made.
    const CflWorkScope cflWork(partBody);

    AQVList<McThroughPocketClue*> clues;
    AQVList<int> usedLoops;
    CollectClues(faceIds, clues);
    if (m_settings.GetSkipRejectionTests() == 0)
        FilterClues(clues);
    int count = clues.GetCount();
    if (aqv_notify_application(McPocketEventCode(QVMCPOCKET_THROUGH_CLUES_TO_PROCESS), &count) == 0) {
        clues.DeleteAll();
        return 0;
    }
    if (count > 0) {
        clues.Sort(CompareThroughPocketClues);
        for (int i = 0; i < count; ++i) {
            int index = i;
            if (aqv_notify_application(McPocketEventCode(QVMCPOCKET_THROUGH_CLUE_PROCESSED), &index) == 0)
                break;
            McThroughPocketClue* clue = clues[i];
            // Only a loop's own tag marks it used: clues made from coedge chains have no loop, and
            // all of them would share tag 0, so one chain's pocket would hide every later chain.
            if (!clue->m_loop.IsNull() && usedLoops.Find(clue->m_loop.GetTag()))
                continue;
            QVMcPocketFeature* pocket = nullptr;
            if (!MakePocket(clue, pocket, list) || !pocket)
                continue;
            if (!list.AddUnique(pocket)) {
                // Already held: nothing new was made.
            }
            if (!clue->m_otherLoop.IsNull())
                usedLoops.AddUnique(clue->m_otherLoop.GetTag());
            if (aqv_notify_application(McPocketEventCode(QVMCPOCKET_POST_FEATURE_RECOG), pocket) == 0)
                break;
        }
        for (int i = 0; i < list.GetCount(); ++i) {
            QVMcPocketFeature* pocket = list[i];
            if (!pocket)
                continue;
            AQVList<int> walls = pocket->GetFaceList1();
            walls.RemoveList(pocket->GetFaceList2());
            pocket->SetFaceList1(walls);
            AttachPocketFeatureFaceAttribs(pocket);
        }
    }
    clues.DeleteAll();
    RemoveCoaxialPockets(list);
    RecognizeCurvedFacePockets(faceIds, list);
    return 1;
}

void RegisterMcThroughPocketRecognizers() {
    RegisterMcPocketRecognizer(McPocketRecognizerSlot::Through,
                               [](const McPocketRecognitionSettings& settings, AQVList<CflFeature*>*) {
                                   return std::unique_ptr<McPocketRecognizer>(
                                       new McThroughPocketRecognizer(settings));
                               });
    RegisterMcPocketRecognizer(McPocketRecognizerSlot::CornerThrough,
                               [](const McPocketRecognitionSettings& settings, AQVList<CflFeature*>*) {
                                   return std::unique_ptr<McPocketRecognizer>(
                                       new McCornerThroughPocketRecognizer(settings));
                               });
}
