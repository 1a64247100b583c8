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

int ReportVolumeProgress(int code, double percent) {
    CMfgProgressRecord record(code, new CMfgCallBackInfo);
    record.GetInfo()->SetProgress(percent);
    const int answer = aqv_invoke_progress_callback(&record);
    record.DeleteInfo();
    return answer;
}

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
        shared = 0.0;
        for (int i = 0; i < pieces.GetCount(); ++i) shared += VolumeOfBody(pieces[i]);
    }
    AQVList<int> gone;
    for (int i = 0; i < pieces.GetCount(); ++i) gone.AddUnique(pieces[i]);
    gone.AddUnique(a.GetTag());
    gone.AddUnique(b.GetTag());
    for (int i = 0; i < gone.GetCount(); ++i) DeleteVolumeBodyIfAny(gone[i]);
    return shared;
}

} // namespace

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
        if (vi >= 0.0 && vp <= vi + tol) kept = all[i];
    }
    // The pieces that do not hold the part are waste: none outlives the step.
    all.AddUnique(cut.GetTag());
    for (int i = 0; i < all.GetCount(); ++i)
        if (all[i] != kept) DeleteVolumeBodyIfAny(all[i]);
    newStock = kept;
    return kept ? 1 : 0;
}

CMfgMcVolMapper::CMfgMcVolMapper() {
    (void)aqv_mcpocket_initialize();
    (void)aqv_cfl_initialize();
}

CMfgMcVolMapper::~CMfgMcVolMapper() {
    (void)aqv_cfl_terminate();
    (void)aqv_mcpocket_terminate(m_part);
    m_context = nullptr;
}

int CMfgMcVolMapper::Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) {
    if (!context || !m_automaticProcess) return 0;
    const int body = workBody ? *workBody : 0;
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
    MapVolumes(clusters);
    (void)aqv_mcpocket_delete_clusters(clusters);
    if (m_features.IsEmpty()) return 0;
    context->TranslateFeatureList(local, m_features);
    features.AddTailList(&m_features);
    m_features.RemoveAll();
    return 1;
}

CMfgMillingFeature* CMfgMcVolMapper::CreateVolumeFeature(QVMcPocketFeature* pocket) {
    const double depth = pocket->GetDepth();
    if (depth == 0.0) return nullptr;
    CMfgFeatureFactory factory;
    auto* feature = dynamic_cast<CMfgMillingFeature*>(factory.CreateFeature(7, nullptr));
    if (!feature) return nullptr;
    feature->SetCategory(2);
    feature->SetMaxDepth(depth);
    feature->SetEndType(1);
    feature->SetVolumeType(1);
    AQVList<int> sef = pocket->GetFaceList5(), vsf = pocket->GetFaceList2(), ssf;
    for (int i = 0; i < pocket->GetFaceList6().GetCount(); ++i) sef.Append(pocket->GetFaceList6()[i]);
    for (int i = 0; i < pocket->GetFaceList7().GetCount(); ++i) vsf.Append(pocket->GetFaceList7()[i]);
    // Only the walls on the volume's boundary faces stay walls.
    for (int i = 0; i < pocket->GetFaceList3().GetCount(); ++i)
        if (pocket->GetFaceList9().Find(pocket->GetFaceList3()[i])) ssf.Add(pocket->GetFaceList3()[i]);
    feature->SetCSFs(pocket->GetFaceList1());
    feature->SetSSFs(ssf);
    feature->SetCEFs(pocket->GetFaceList4());
    feature->SetSEFs(sef);
    feature->SetVSFs(vsf);
    feature->SetFaceIds5(pocket->GetFaceList4());
    feature->SetFaceIds6(sef);
    QVVector axis = pocket->GetAxis();
    if (axis.len() > 0) axis /= axis.len();
    const double a[3] = {axis.x(), axis.y(), axis.z()};
    feature->SetAxis(a);
    return feature;
}

int CMfgMcVolMapper::MapVolumes(AQVList<QVMcPocketCluster*>& clusters) {
    if (clusters.GetCount() == 0) return 1;
    int stock = m_blank;
    for (int c = 0; c < clusters.GetCount(); ++c) {
        if (!clusters[c]) continue;
        AQVList<QVMcPocketFeature*>& pockets = clusters[c]->GetPockets();
        for (int p = pockets.GetCount() - 1; p >= 0; --p) {
            QVMcPocketFeature* pocket = pockets[p];
            if (!pocket || pocket->GetKind() != 6) continue;
            std::unique_ptr<CMfgMcPocketInfo> record(MakeVolumeRecord(pocket));
            if (!record) continue;
            CMfgMillingFeature* feature = CreateVolumeFeature(pocket);
            if (!feature) continue;
            MakeProfileShapes(record.get(), 1);
            // The feature owns copies of the pocket's sheet; the pocket keeps its own.
            const int own = pocket->GetBodyTagRef();
            if (own != 0 && record->m_bottomBody == own) CMfgMcPocketMapper::CopyBottomSheet(record.get());
            if (own != 0 && record->m_bottomBody == own) record->m_bottomBody = 0;
            HandProfilesToFeature(record.get(), feature);
            const QVBody sheetCopy(feature->GetBottomProfileSheet());
            QVVector axis = pocket->GetAxis();
            if (axis.len() > 0) axis /= axis.len();
            QVBody solid;
            if (!sheetCopy.IsNull() && sheetCopy.SweepWithTaper(-axis * pocket->GetDepth(), 0.0, solid) &&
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
                    stock = next;
                }
            }
            m_features.AddTail(feature);
        }
    }
    return 1;
}
