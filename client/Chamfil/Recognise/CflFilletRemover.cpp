/*
 * Suppresses fillets one feature at a time, treating each attempt as a transaction on the body.
 * The two outcome-returning entries at the end turn results and exceptions into QVOutcome codes;
 * beneath them a remover lives for one call and runs the driver, which picks a strategy, sets a
 * mark, calls one worker, merges redundant topology, checks the body and then commits or rolls
 * back. Faces made by an attempt are tracked in createdFaces and faceStates, which have to be
 * brought back in step with the body after a rollback. Separately, BuildFilletInfos links the
 * records of fillets whose blend faces touch, using temporary attributes on those faces.
 */
#include "Chamfil/Recognise/CflFilletRemover.h"

#include <fstream>

#include "Chamfil/Recognise/CflFeatureAttribs.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MDLMessage.h"
#include "MIL/para/MDL/MILPartitionMark.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// The function-local static is constructed on first use, so the path can be set or read during the
// start-up of other translation units too.
std::string& RemovalLogPath() {
    static std::string path;
    return path;
}

// Side 1 comes before side 2; a null feature or one without a data record gives an empty list.
AQVList<int> RemoverSpringCoEdges(CflFeature* feature) {
    AQVList<int> springs;
    CflFeatureData* data = feature ? feature->GetData() : nullptr;
    if (!data)
        return springs;
    springs.AddAll(data->GetSide1Edges());
    springs.AddAll(data->GetSide2Edges());
    return springs;
}

int RemoverFirstBlendFace(CflFeature* feature) {
    CflFeatureData* data = feature ? feature->GetData() : nullptr;
    return data ? data->GetBlendFaces().FirstOrZero() : 0;
}

} // namespace

void SetCflRemovalLogFile(const std::string& path) {
    RemovalLogPath() = path;
}

const std::string& GetCflRemovalLogFile() {
    return RemovalLogPath();
}

// ---- CflFilletInfo --------------------------------------------------------------------------------

void CflFilletInfo::Link(CflFilletInfo* other) {
    // The map and the neighbour list grow together here, so the map test alone keeps duplicates
    // out of both. Face 0 stands for a link without a junction face yet.
    if (!other || sharedFaceByNeighbour.Contains(other))
        return;
    sharedFaceByNeighbour.SetAt(other, 0);
    neighbours.Append(other);
}

void CflFilletInfo::AddCrossCoEdge(int coedge) {
    if (coedge != 0)
        crossCoEdges.AddUnique(coedge);
}

int CflFilletInfo::GetFirstBlendFace() const {
    return RemoverFirstBlendFace(feature);
}

// ---- Run state ------------------------------------------------------------------------------------

CflFilletRemover::~CflFilletRemover() {
    // The map holds plain pointers to records owned by filletInfos, so it is emptied before the
    // records are deleted.
    filletInfoByFeature.RemoveAll();
    filletInfos.DeleteAll();
    faceStates.RemoveAll();
    createdFaces.RemoveAll();
}

// Tags made in the current attempt name no face once the body is rolled back, and a stale entry
// would make a later lookup take such a tag for a made face. Entries from earlier successful
// attempts stay, because success empties createdFaces without touching faceStates.
void CflFilletRemover::ForgetCreatedFaces() {
    for (int i = 0; i < createdFaces.GetCount(); ++i)
        faceStates.RemoveKey(createdFaces[i]);
    createdFaces.RemoveAll();
}

void CflFilletRemover::Log(const char* line) const {
    (void)CallMessageHook(MIL_MESSAGE_PROGRESS_TEXT, const_cast<char*>(line));
    const std::string& path = GetCflRemovalLogFile();
    if (path.empty())
        return;
    // Opening in append mode and flushing for each line keeps the progress so far in the file if a
    // later kernel step ends the process. A file that cannot be opened is passed over, so logging
    // does not affect the removal.
    std::ofstream out(path, std::ios::app);
    if (out)
        out << line << '\n' << std::flush;
}

// ---- Driver ---------------------------------------------------------------------------------------

int CflFilletRemover::SuppressFeatures(const AQVList<CflFeature*>& features, int body, int& successCount) {
    if (features.GetCount() == 0)
        return 0;
    successCount = 0;
    int result = 0;
    for (int i = 0; i < features.GetCount(); ++i) {
        // Null entries leave both the count and the result alone. For a list of success, null,
        // failure the count is 1 and the result 0; for failure, success, null it is 1 and 1.
        CflFeature* feature = features[i];
        if (!feature)
            continue;
        result = SuppressFeature(feature, body);
        if (result != 0)
            ++successCount;
    }
    return result;
}

int CflFilletRemover::SuppressFeature(CflFeature* feature, int body) {
    Log("Suppressing Feature...");
    if (!feature)
        return 0;
    // A repeated request returns 0, so it does not raise the success count.
    if (feature->IsSuppressed()) {
        Log("Already suppressed...");
        return 0;
    }
    // The choice is made before the mark, so a feature without a strategy is refused with nothing
    // to undo.
    const int strategy = ChooseStrategy(feature);
    if (strategy == 0) {
        Log("Unknown fillet Suppressing canceled...\n");
        return 0;
    }
    // Every attempt runs under a mark: a worker stops at its first failure without undoing what it
    // did, so without a mark to go back to nothing is tried.
    const QVBody handle(body);
    MILPartitionMark mark;
    if (mark.Make(handle) == 0 || mark.GetTag() == 0) {
        Log("Fillet suppression failed.... roll backing...");
        Log("Suppressing failed\n");
        return 0;
    }
    int done = 0;
    switch (strategy) {
    case 1:
        done = RemoveStraightEdgeBlend(feature, body);
        break;
    case 2:
        done = RemoveVertexBlend(feature, body);
        break;
    case 3:
        done = RemoveCurvedEdgeBlend(feature, body);
        break;
    case 4:
        done = RemoveGeneralEdgeBlend(feature, body);
        break;
    default:
        done = 0;
        break;
    }
    // This doubles as the failure flag: null means commit, otherwise it is the log line that
    // explains the rollback.
    const char* failure = nullptr;
    if (done == 0) {
        failure = "Fillet suppression failed.... roll backing...";
    } else {
        (void)RemoveBodyRedundantTopology(handle);
        // The check comes after the redundant topology is merged, so damage from the merge is
        // rolled back as well as damage from the worker.
        if (handle.CheckValid().GetValue() != 1)
            failure = "Body Check Error.... roll backing...";
    }
    if (failure) {
        Log(failure);
        Log("Suppressing failed\n");
        // The body returns to the mark before the mark is deleted, and only then are the tags of
        // the undone faces dropped.
        mark.GoTo(handle);
        mark.Delete(handle);
        ForgetCreatedFaces();
        return 0;
    }
    mark.Delete(handle);
    // The flag is set only once the body has passed its check, so a rolled-back feature can be
    // tried again.
    feature->SetSuppressed(1);
    Log("Suppressing success...\n");
    createdFaces.RemoveAll();
    return 1;
}

namespace {

// The feature-face attributes that a run put on blend faces that had none; they come off again when
// the run ends, also through an exception, so the body keeps only the attributes it came with.
class RunFeatureFaceMarks {
public:
    explicit RunFeatureFaceMarks(const AQVList<CflFeature*>& features) {
        for (int i = 0; i < features.GetCount(); ++i) {
            const int face = RemoverFirstBlendFace(features[i]);
            // A face that already has an attribute is not recorded, so the destructor cannot strip
            // one that was there before. When two features share a first blend face, the earlier
            // one in the list gets the mark.
            if (face == 0 || m_faces.Find(face) || FindFeatureFaceAttrib(QVFace(face)))
                continue;
            if (AttachFeatureFaceAttrib(features[i]))
                m_faces.Append(face);
        }
    }
    ~RunFeatureFaceMarks() {
        for (int i = 0; i < m_faces.GetCount(); ++i)
            RemoveFeatureFaceAttrib(QVFace(m_faces[i]));
    }
    // A copy would hold the same faces and take the attributes off a second time, possibly while
    // the search still needs them.
    RunFeatureFaceMarks(const RunFeatureFaceMarks&) = delete;
    RunFeatureFaceMarks& operator=(const RunFeatureFaceMarks&) = delete;

private:
    AQVList<int> m_faces;
};

} // namespace

// Two passes are needed: a link can point to a feature later in the list, so every record must
// exist before the first search. A feature listed twice gets one record.
void CflFilletRemover::BuildFilletInfos(const AQVList<CflFeature*>& features) {
    for (int i = 0; i < features.GetCount(); ++i) {
        CflFeature* feature = features[i];
        if (!feature || filletInfoByFeature.Contains(feature))
            continue;
        CflFilletInfo* info = new CflFilletInfo(feature);
        filletInfos.Append(info);
        filletInfoByFeature.SetAt(feature, info);
    }
    // The neighbour search finds the features through the attributes on their blend faces.
    const RunFeatureFaceMarks marks(features);
    for (int i = 0; i < features.GetCount(); ++i) {
        CflFilletInfo* info = nullptr;
        if (!features[i] || !filletInfoByFeature.Lookup(features[i], info))
            continue;
        AQVList<CflFeature*> neighbours;
        AQVList<int> crossings;
        FindAdjacentFillets(features[i], neighbours, crossings);
        for (int k = 0; k < neighbours.GetCount() && k < crossings.GetCount(); ++k) {
            CflFilletInfo* other = nullptr;
            // A face marked by someone else may name a feature of no record here.
            if (!filletInfoByFeature.Lookup(neighbours[k], other) || !other)
                continue;
            info->Link(other);
            other->Link(info);
            info->AddCrossCoEdge(crossings[k]);
            // The partner is the same edge seen from the other fillet's loop, so each record keeps
            // coedges of its own blend face. The pair is normally met again from the other side,
            // where Link and AddCrossCoEdge ignore what is already there.
            other->AddCrossCoEdge(QVCoEdge(crossings[k]).GetPartner().GetTag());
        }
    }
}

void CflFilletRemover::FindAdjacentFillets(CflFeature* feature, AQVList<CflFeature*>& neighbours,
                                           AQVList<int>& crossCoEdges) const {
    const int blendFace = RemoverFirstBlendFace(feature);
    if (blendFace == 0)
        return;
    const QVLoop loop(QVFace(blendFace).MILFace::GetFirstLoop().GetTag());
    QVCoEdge start = loop.GetFirstCoEdge();
    if (start.IsNull())
        return;
    // The spring lists hold the blend face's own coedges, so the walk must run on that side of the
    // edge for the tag comparison to work.
    if (start.GetFace().GetTag() != blendFace)
        start = QVCoEdge(start.GetPartner().GetTag());
    const AQVList<int> springs = RemoverSpringCoEdges(feature);
    AQVList<int> candidates;
    QVCoEdge c = start;
    // The walk ends after as many steps as the loop can have, also on a broken loop.
    for (int guard = 0; guard < 100000 && !c.IsNull(); ++guard) {
        if (!springs.Find(c.GetTag()))
            candidates.Append(c.GetTag());
        c = QVCoEdge(c.MILCoEdge::GetNext().GetTag());
        if (c == start)
            break;
    }
    for (int i = 0; i < candidates.GetCount(); ++i) {
        const int across = QVCoEdge(candidates[i]).GetPartner().GetFace().GetTag();
        const CflFeatureFaceAttrib* mark = across != 0 ? FindFeatureFaceAttrib(QVFace(across)) : nullptr;
        CflFeature* other = mark ? mark->GetFeature() : nullptr;
        // A blend face can meet itself or another face marked for the same feature; neither makes
        // a neighbour.
        if (!other || other == feature)
            continue;
        crossCoEdges.AddUnique(candidates[i]);
        neighbours.AddUnique(other);
    }
}

// ---- Entries --------------------------------------------------------------------------------------

int CflRemoveBlendFaces(int body, const AQVList<CflFeature*>& features, int* successCount) {
    CflFilletRemover remover;
    // Starting from the caller's value means an empty list, which leaves the count unset, writes
    // the same number back.
    int count = successCount ? *successCount : 0;
    const int result = remover.SuppressFeatures(features, body, count);
    if (successCount)
        *successCount = count;
    return result == 1 ? 1 : 0;
}

int CflRemoveBlendFace(int body, CflFeature* feature) {
    CflFilletRemover remover;
    return remover.SuppressFeature(feature, body);
}

namespace {

QVOutcome RemovalException() {
    int zero = 0;
    aqv_notify_application(CodeOf(COMMON_EVENT_CATEGORY, "AQV_EXCEPTION"), &zero);
    return QVOutcome(CodeOf(CFL_SUPPRESSION_ERROR_CATEGORY, "CFL_ERROR_exception"));
}

} // namespace

QVOutcome aqv_cfl_suppress_features(int body, const AQVList<CflFeature*>& features, int* count) {
    try {
        // The outcome follows the last attempt, so QV_FAILED can come with a count above zero; an
        // empty list also gives QV_FAILED.
        if (CflRemoveBlendFaces(body, features, count) == 1)
            return QVOutcome();
        return QVOutcome(CodeOf(QV_BASE_CATEGORY, "QV_FAILED"));
    } catch (...) {
        // Exceptions of every type end here as an error code, after the application has been
        // notified.
        return RemovalException();
    }
}

QVOutcome aqv_cfl_suppress_feature(int body, CflFeature* feature) {
    try {
        // A feature that stays on the body is reported: the caller cannot tell it otherwise.
        if (CflRemoveBlendFace(body, feature) == 1)
            return QVOutcome();
        return QVOutcome(CodeOf(QV_BASE_CATEGORY, "QV_FAILED"));
    } catch (...) {
        return RemovalException();
    }
}
