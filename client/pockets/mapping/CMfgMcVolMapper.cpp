/*
 * Turns recognized volume pockets into milling features while tracking the stock that remains
 * after each one. Map checks the blank against the part, runs one of two recognizers, and passes
 * the clusters to MapVolumes before they are deleted. For each pocket a record is made, a feature
 * is built from it, profile sheets are added, and the bottom sheet is swept into a solid that is
 * cut from the running stock. The free functions above the class do the volume comparisons and
 * cuts on body copies. Finished features collect in m_features until Map hands them to the caller,
 * while m_records owns their records until MapVolumes ends.
 */
#include "pockets/mapping/CMfgMcVolMapper.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Chamfil/Recognise/CflRecognition.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "geometry/QVVector.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketRecognitionSettings.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "pockets/pipeline/McPocketSecondGeneration.h"
#include "process/CMfgMappingContext.h"
#include "process/CMfgProcess.h"

namespace {

constexpr int kVolumeProgressStart = 16;
constexpr int kVolumeProgressEnd = 17;

// The answer is read before the info is deleted and passed back unchanged. Map takes 0 on the
// first report as a request to stop.
int ReportVolumeProgress(int code, double percent) {
    CMfgProgressRecord record(code, new CMfgCallBackInfo);
    record.GetInfo()->SetProgress(percent);
    const int answer = aqv_invoke_progress_callback(&record);
    record.DeleteInfo();
    return answer;
}

// Accepts 0 and tags that no longer name an entity, so callers can pass an operand that a boolean
// may already have used up.
void DeleteVolumeBodyIfAny(int tag) {
    if (tag != 0 && MDLIsEntity(tag)) QVBody(tag).DeleteBody();
}

// The volume of the body, 0 when it cannot be had.
double VolumeOfBody(int body) {
    double v = 0.0;
    if (body == 0 || !QVBody(body).GetVolume(v)) return 0.0;
    return v;
}

// The volume the part shares with the body, from copies of both; -1 when the intersection fails.
double SharedVolume(int body, int part) {
    // The boolean works on its operands, so both are copied first to leave the caller's bodies as
    // they were.
    QVBody a = QVBody(body).Copy();
    QVBody b = QVBody(part).Copy();
    if (a.IsNull() || b.IsNull()) {
        DeleteVolumeBodyIfAny(a.GetTag());
        DeleteVolumeBodyIfAny(b.GetTag());
        return -1.0;
    }
    QVTagList pieces;
    const int ok = a.Intersect(b, pieces);
    double shared = -1.0;
    if (ok) {
        // A successful intersection without pieces gives 0, which callers can tell from the -1 of
        // a failure. A piece whose volume cannot be had adds 0, so the sum comes out smaller and
        // the containment tests lean towards refusing.
        shared = 0.0;
        for (int i = 0; i < pieces.GetCount(); ++i) shared += VolumeOfBody(pieces[i]);
    }
    // A tag can appear among the pieces and also as an operand. Collecting the tags uniquely means
    // each body is deleted once, and only after the volumes have been read.
    AQVList<int> gone;
    for (int i = 0; i < pieces.GetCount(); ++i) gone.AddUnique(pieces[i]);
    gone.AddUnique(a.GetTag());
    gone.AddUnique(b.GetTag());
    for (int i = 0; i < gone.GetCount(); ++i) DeleteVolumeBodyIfAny(gone[i]);
    return shared;
}

} // namespace

// The relative share governs larger parts and the floor of 1e-8 takes over for small ones. A part
// of volume 2.0 gets 2e-7; one of 0.05 would get 5e-9 and is raised to 1e-8. The two meet at a
// volume of 0.1.
double McVolumeTolerance(double partVolume) {
    return std::max(1e-8, kMcVolumeContainmentTolerance * std::fabs(partVolume));
}

int BlankContainsPart(int blank, int part) {
    if (blank == 0 || part == 0) return 0;
    const double v = VolumeOfBody(part);
    if (v <= 0.0) return 0;
    const double w = SharedVolume(blank, part);
    if (w < 0.0) return 0;
    const double tol = McVolumeTolerance(v);
    // With a part volume of 2.0 the shared volume must lie strictly within 2e-7 of it. A blank
    // that misses a corner of volume 0.001 shares 1.999 and gives 0.
    return v - tol < w && w < v + tol ? 1 : 0;
}

int RemoveVolumeFromStock(int stock, int volume, int part, int& newStock) {
    newStock = 0;
    if (stock == 0 || volume == 0 || part == 0) return 0;
    QVBody cut = QVBody(stock).Copy();
    QVBody tool = QVBody(volume).Copy();
    if (cut.IsNull() || tool.IsNull()) {
        DeleteVolumeBodyIfAny(cut.GetTag());
        DeleteVolumeBodyIfAny(tool.GetTag());
        return 0;
    }
    QVTagList pieces;
    const int ok = cut.Subtract(tool, pieces);
    DeleteVolumeBodyIfAny(tool.GetTag());
    AQVList<int> all;
    for (int i = 0; i < pieces.GetCount(); ++i) all.AddUnique(pieces[i]);
    if (!ok) {
        all.AddUnique(cut.GetTag());
        for (int i = 0; i < all.GetCount(); ++i) DeleteVolumeBodyIfAny(all[i]);
        return 0;
    }
    // Result 2 differs from a failure: the caller keeps its present stock and still keeps the
    // feature.
    if (all.GetCount() == 0) {
        // Nothing left of the stock's copy: the stock stands.
        DeleteVolumeBodyIfAny(cut.GetTag());
        return 2;
    }
    const double vp = VolumeOfBody(part);
    const double tol = McVolumeTolerance(vp);
    int kept = 0;
    for (int i = 0; i < all.GetCount() && kept == 0; ++i) {
        const double vi = SharedVolume(all[i], part);
        // The test is one-sided, since a piece cannot share more than the whole part. A negative
        // value marks a failed intersection and rules the piece out. The loop ends at the first
        // piece that passes, so later pieces are not measured.
        if (vi >= 0.0 && vp <= vi + tol) kept = all[i];
    }
    // The pieces that do not hold the part are waste: none outlives the step.
    all.AddUnique(cut.GetTag());
    // When no piece passed, kept is 0 and matches no body, so everything made here is deleted.
    for (int i = 0; i < all.GetCount(); ++i)
        if (all[i] != kept) DeleteVolumeBodyIfAny(all[i]);
    newStock = kept;
    return kept ? 1 : 0;
}

CMfgMcVolMapper::CMfgMcVolMapper() {
    (void)aqv_mcpocket_initialize();
    (void)aqv_cfl_initialize();
}

// The modules are shut down in the reverse of the order in which the constructor started them.
CMfgMcVolMapper::~CMfgMcVolMapper() {
    (void)aqv_cfl_terminate();
    (void)aqv_mcpocket_terminate(m_part);
    DeleteRecords();
    m_context = nullptr;
}

int CMfgMcVolMapper::Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) {
    if (!context || !m_automaticProcess) return 0;
    const int body = workBody ? *workBody : 0;
    // Set before the later checks, so the caller gets the part back even when nothing is mapped.
    if (outBody) *outBody = body;
    m_part = body;
    m_context = context;
    if (body == 0) return 0;
    CMfgRecognitionOptions options;
    m_automaticProcess->GetOptions(options);
    m_blank = options.GetBlankBody();
    if (!BlankContainsPart(m_blank, m_part)) return 0;
    const CMfgFaceMap local = context->GetFaceMap();

    McPocketRecognitionSettings settings;
    settings.SetMachiningVolumeMode(1);
    settings.SetMachiningVolumeOption(m_slabMode);
    settings.SetHoleCheck(0);
    double d[3] = {0, 0, 0};
    options.GetSetupDirection(d[0], d[1], d[2]);
    const QVVector setup(d[0], d[1], d[2]);
    // A direction counts only when it has a real length and its switch is 0. The initial (0, 0, 0)
    // has length 0 and leads to the recognizer that takes no machining direction.
    const int useSetup = setup.len() >= QV_RESABS && options.GetSetupDirectionSwitch() == 0;

    aqv_set_continue_flag(1);
    if (ReportVolumeProgress(kVolumeProgressStart, 0.0) == 0) return 0;
    AQVList<QVMcPocketCluster*> clusters;
    if (useSetup) {
        settings.SetMachiningDirection(setup);
        (void)aqv_mcpocket2_recognize_body(m_part, clusters, settings);
    } else {
        (void)aqv_mcpocket_recognize_body(m_part, clusters, &settings);
    }
    (void)ReportVolumeProgress(kVolumeProgressEnd, 100.0);
    // Must run while the clusters are alive, because it reads their pockets. Its return value says
    // nothing about success, so the feature list is tested instead.
    MapVolumes(clusters);
    (void)aqv_mcpocket_delete_clusters(clusters);
    if (m_features.IsEmpty()) return 0;
    context->TranslateFeatureList(local, m_features);
    features.AddTailList(&m_features);
    // The caller's list now holds these pointers; emptying the mapper's list keeps a second Map
    // call from handing them out again.
    m_features.RemoveAll();
    return 1;
}

CMfgMillingFeature* CMfgMcVolMapper::CreateVolumeFeature(CMfgMcPocketInfo* record) {
    if (!record)
        return nullptr;
    // Only the walls on the volume's boundary faces stay walls.
    AQVList<int> ssf;
    for (int i = 0; i < record->m_ssfFaces.GetCount(); ++i)
        if (record->m_ninthFaces.Find(record->m_ssfFaces[i]))
            ssf.Append(record->m_ssfFaces[i]);
    record->m_ssfFaces = ssf;
    CMfgFeatureFactory factory;
    CMfgFeature* made = factory.CreateFeature(7, nullptr);
    auto* feature = dynamic_cast<CMfgMillingFeature*>(made);
    if (!feature) {
        // Reached both when the factory returned null, where the delete does nothing, and when it
        // made a feature of another class.
        delete made;
        return nullptr;
    }
    feature->SetCategory(2);
    feature->SetMaxDepth(record->m_maxDepth);
    feature->SetEndType(record->m_endType);
    feature->SetVolumeType(record->m_volumeType);
    feature->SetOpenSlotWithIslands(record->m_pocketIntD);
    feature->SetMillTurnFlat(record->m_millTurnFlat);
    // The feature holds fillet features of its own, each over a copy of the record's blend.
    CMfgMillingFeatureParameterizer parameterizer;
    CMfgPtrList top, bottom, side;
    parameterizer.CreateBlendFeatures(record->m_topFillets, top);
    parameterizer.CreateBlendFeatures(record->m_bottomFillets, bottom);
    parameterizer.CreateBlendFeatures(record->m_sideFillets, side);
    feature->SetTopFilletFeatures(top);
    feature->SetBottomFilletFeatures(bottom);
    feature->SetSideFilletFeatures(side);
    feature->SetCSFs(record->m_csfFaces);
    feature->SetSSFs(record->m_ssfFaces);
    feature->SetCEFs(record->m_cefFaces);
    feature->SetSEFs(record->m_sefFaces);
    feature->SetVSFs(record->m_vsfFaces);
    feature->SetSFFs(record->m_sffFaces);
    feature->SetTFFs(record->m_tffFaces);
    feature->SetBFFs(record->m_bffFaces);
    feature->SetFaceIds5(record->m_faceIds5);
    feature->SetFaceIds6(record->m_faceIds6);
    feature->SetAxis(record->m_axis);
    // The parameter passes of a mapped pocket: the walls' draft, the machining type and the
    // sub-type (straight extrusion or curved sweep).
    parameterizer.ComputeWallDraft(feature);
    parameterizer.ComputeMachiningType(feature);
    parameterizer.ComputeSweepSubType(feature);
    // MapVolumes calls this method before MakeProfileShapes because the top sheet depends on these
    // values.
    record->m_draftType = feature->GetDraftType();
    record->m_subType = feature->GetSubType();
    record->m_draftAngle = feature->GetDraftAngle();
    return feature;
}

// Deletes the records only. The features serve as keys here and live on in the feature lists.
void CMfgMcVolMapper::DeleteRecords() {
    auto pos = m_records.GetStartPosition();
    while (pos) {
        CMfgFeature* feature = nullptr;
        CMfgMcPocketInfo* record = nullptr;
        m_records.GetNextAssoc(pos, feature, record);
        delete record;
    }
    m_records.RemoveAll();
}

int CMfgMcVolMapper::MapVolumes(AQVList<QVMcPocketCluster*>& clusters) {
    if (clusters.GetCount() == 0) return 1;
    int stock = m_blank;
    for (int c = 0; c < clusters.GetCount(); ++c) {
        if (!clusters[c]) continue;
        AQVList<QVMcPocketFeature*>& pockets = clusters[c]->GetPockets();
        // The order matters: each volume is cut from the stock left by the one before, across
        // clusters too. With a blank of 100 and separate volumes of 10 and 5, the features carry
        // stocks of 90 and 85.
        for (int p = pockets.GetCount() - 1; p >= 0; --p) {
            QVMcPocketFeature* pocket = pockets[p];
            if (!pocket || pocket->GetKind() != 6) continue;
            // The record stays with this pointer until the feature is accepted, so every early
            // continue frees it.
            std::unique_ptr<CMfgMcPocketInfo> record(MakeVolumeRecord(pocket));
            if (!record) continue;
            CMfgMillingFeature* feature = CreateVolumeFeature(record.get());
            if (!feature) continue;
            MakeProfileShapes(record.get(), 1);
            // The feature owns copies of the pocket's sheet; the pocket keeps its own.
            const int own = pocket->GetBodyTagRef();
            if (own != 0 && record->m_bottomBody == own) CMfgMcPocketMapper::CopyBottomSheet(record.get());
            // Catches a copy that left the pocket's own tag in place. The reference is dropped so
            // that the feature never takes over a sheet belonging to the pocket.
            if (own != 0 && record->m_bottomBody == own) record->m_bottomBody = 0;
            HandProfilesToFeature(record.get(), feature);
            const QVBody sheet(feature->GetBottomProfileSheet());
            QVVector axis(record->m_axis[0], record->m_axis[1], record->m_axis[2]);
            QVBody solid;
            // The sweep runs against the axis, from the bottom sheet up to the top level. For an
            // axis of (0, 0, -1) and a depth of 10 the path is (0, 0, 10). If there is no sheet or
            // the sweep fails, the feature is still kept, without a solid, and the stock stays as
            // it was.
            if (!sheet.IsNull() && sheet.SweepWithTaper(-axis * record->m_maxDepth, 0.0, solid) &&
                !solid.IsNull()) {
                feature->SetFeatureSolid(solid.GetTag());
                int next = 0;
                const int removed = RemoveVolumeFromStock(stock, solid.GetTag(), m_part, next);
                if (removed == 0) {
                    // The volume cannot be taken from the stock without cutting the part.
                    DeleteVolumeBodyIfAny(solid.GetTag());
                    delete feature;
                    continue;
                }
                if (removed == 1) {
                    feature->SetWipBody(next);
                    // The previous stock is not deleted here: it is either the blank or the body
                    // already given to an earlier feature.
                    stock = next;
                }
            }
            m_records.SetAt(feature, record.release());
            m_features.AddTail(feature);
        }
    }
    DeleteRecords();
    return 1;
}
