// The turned chamfers and fillets of a region's turn body: with "Suppress Fillets And Chamfers"
// they are taken off the turn body before its profile is recognized, so that the grooves and
// elements are found on the profile without its blends.
#include <cmath>
#include <numbers>

#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflParams.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "Chamfil/Recognise/CflSuppressor.h"
#include "MIL/para/MDL/QVBody.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/TurnRegions.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "turning/CMfgTurnFeatureMapper.h"

int CMfgTurnFeatureMapper::IsCoaxialFace(int face) const {
    int kind = 7, approximated = 0;
    QVPosition point;
    QVUnitVector direction;
    double first = 0.0, second = 0.0;
    GetFaceSurfaceParamsEx(MILFace(face), kind, approximated, point, direction, first, second);
    if (kind != 1 && kind != 2 && kind != 3 && kind != 6) return 0;
    const QVVector axis(axisDirection[0], axisDirection[1], axisDirection[2]);
    if (parallel(QVVector(direction), axis) == 0) return 0;
    const QVVector toAxis = point - QVPosition(axisPoint);
    return toAxis.len() < QV_RESABS || parallel(toAxis, axis) != 0 ? 1 : 0;
}

void CMfgTurnFeatureMapper::TakeTurnedBlends(int body, TqvRegion* region) {
    if (!region) return;
    aqv_cfl_initialize();
    CflFilletParams filletParams;
    CflChamferParams chamferParams;
    init_cfl_fillet_params(&filletParams);
    init_cfl_chamfer_params(&chamferParams);
    AQVList<CflFeature*> all, accepted, rejected;
    aqv_cfl_recognize_body_chamfers_fillets(body, all, &filletParams, &chamferParams);
    if (all.GetCount() == 0) {
        aqv_cfl_terminate();
        return;
    }
    AQVList<int> faces;
    region->GetFaces(faces);
    // 45 degrees within a thousandth of a degree, both bounds open.
    const double low = (45.0 - 0.001) * std::numbers::pi / 180.0, high = (45.0 + 0.001) * std::numbers::pi / 180.0;
    for (int i = 0; i < all.GetCount(); ++i) {
        CflFeature* feature = all[i];
        const int face = feature && feature->GetData() && feature->GetData()->GetBlendFaces().GetCount() > 0
                             ? feature->GetData()->GetBlendFaces()[0]
                             : 0;
        int accept = 0;
        if (face && faces.Find(face) && IsCoaxialFace(face)) {
            if (feature->GetType() == 2) {
                int kind = 7, approximated = 0;
                QVPosition point;
                QVUnitVector direction;
                double radius = 0.0, angle = 0.0;
                GetFaceSurfaceParamsEx(MILFace(face), kind, approximated, point, direction, radius, angle);
                accept = kind == 1 && std::fabs(angle) > low && std::fabs(angle) < high;
            } else {
                accept = 1;
            }
        }
        if (accept) {
            accepted.AddUnique(feature);
            faces.Remove(face);
        } else {
            rejected.AddUnique(feature);
        }
    }
    CflChainOptions chainOptions;
    init_cfl_chain_options(&chainOptions);
    AQVList<CflChain*> chains;
    aqv_cfl_build_chains(accepted, chains, &chainOptions);
    if (chains.GetCount() > 0) {
        CflSuppressorParams suppressorParams;
        init_cfl_suppressor_params(&suppressorParams);
        aqv_cfl_suppress_chains(body, chains, &suppressorParams);
    }
    // A blend that is still on the body (no chain took it, or the suppressor could not take it
    // off) stays a face of the region and of its profile; only the blends taken off are kept.
    QVTagList left;
    QVBody(body).GetAllFaces(left);
    AQVList<int> onBody;
    for (int i = 0; i < left.GetCount(); ++i) onBody.Append(left[i]);
    AQVList<CflFeature*> taken, stayed;
    for (int i = 0; i < accepted.GetCount(); ++i) {
        const int face = accepted[i]->GetData()->GetBlendFaces()[0];
        if (chains.GetCount() > 0 && !onBody.Find(face)) {
            taken.Append(accepted[i]);
        } else {
            stayed.Append(accepted[i]);
            faces.AddUnique(face);
        }
    }
    region->SetFaces(faces);
    if (chains.GetCount() > 0) {
        for (int i = 0; i < turnedBlends.GetCount(); ++i)
            if (!taken.Find(turnedBlends[i])) delete turnedBlends[i];
        turnedBlends = taken;
    }
    // The chains go before the blends they point to.
    chains.DeleteAll();
    for (int i = 0; i < stayed.GetCount(); ++i) delete stayed[i];
    for (int i = 0; i < rejected.GetCount(); ++i) delete rejected[i];
    aqv_cfl_terminate();
}
