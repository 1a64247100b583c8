// Machining type, extrusion flag and the wall-kind sub-type of milling features.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "geometry/QVParBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"
#include "modelutil/paramplane/ParamSpace.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "profiles/QVFaceUtil.h"

namespace {

constexpr double kMachiningPi = 3.14159265358979;

QVUnitVector MillingDirectionOf(CMfgMillingFeature* feature) {
    double d[3] = {0, 0, 0};
    feature->GetDirection(d);
    return QVUnitVector(QVVector(d[0], d[1], d[2]));
}

// A wall normal undercuts the tool direction when it leans past a right angle to it.
int NormalUndercutsTool(const QVUnitVector& tool, const QVVector& normal) {
    // When no angle can be formed the normal counts as not undercutting.
    double a = 0.0;
    if (!QVVector(tool).angle(normal, a)) return 0;
    // A wall at exactly a right angle passes. At 100 degrees the difference is about -0.17
    // radians, which is below the tolerance and gives 1.
    return kMachiningPi / 2 - a < -QV_RESABS ? 1 : 0;
}

// At least one element is returned, so a caller may read the first value of a fillet that has none
// and gets 0.
std::vector<double> FilletValues(CMfgFilletFeature* fillet) {
    const int n = fillet->GetValueCount();
    std::vector<double> values(static_cast<size_t>(n > 0 ? n : 1), 0.0);
    if (n > 0) fillet->GetValues(values.data());
    return values;
}

}  // namespace

// Samples the face on a grid of five by five parameters and stops at the first undercutting
// normal. A result of 0 says that no usable sample on the face undercuts, or that the face has no
// surface.
int CMfgMillingFeatureParameterizer::HasUndercutNormalOnFace(const QVUnitVector& tool, const QVFace& face) {
    if (face.IsNull()) return 0;
    const MILSurface surface = face.GetSurface();
    if (surface.IsNull()) return 0;
    // The samples are spread over the face's own parameter box: the surface's box of an analytic
    // surface (a whole turn of a cylinder, a plane's or cone's unbounded range) holds the face
    // somewhere within it, and a grid over it may have no sample on the face at all.
    QVParBox box = GetFaceParBox(face);
    double uv[4] = {0.0, 0.0, 0.0, 0.0};
    // The bounds come as low u, high u, low v, high v, so the corners pair entries 0 with 2 and 1
    // with 3. If they are unavailable or out of order, the box from GetFaceParBox stays in use.
    if (face.GetUVBounds(uv).GetStatus() == MIL_OK && uv[0] <= uv[1] && uv[2] <= uv[3])
        box = QVParBox(QVParPosition(uv[0], uv[2]), QVParPosition(uv[1], uv[3]));
    const QVInterval u = box.u_range(), v = box.v_range();
    for (int j = 0; j < 5; ++j) {
        // The limits themselves are sampled: a range of 0 to 8 gives 0, 2, 4, 6 and 8.
        const double pv = v.low() + j * (v.high() - v.low()) / 4.0;
        for (int i = 0; i < 5; ++i) {
            const double pu = u.low() + i * (u.high() - u.low()) / 4.0;
            QVPosition point;
            // A parameter pair that cannot be evaluated is left out and does not end the search.
            if (surface.EvaluateDerivatives(pu, pv, 0, 0, point, nullptr, nullptr).GetStatus() != MIL_OK) continue;
            // The normal is tested first: it is cheap beside the point-on-face test, which only
            // decides for a point whose normal undercuts the tool.
            const QVUnitVector n = face.GetNormalAtPos(point);
            if (n == QVNullVector || !NormalUndercutsTool(tool, n)) continue;
            if (IsPointOnFace(face, point, 0)) return 1;
        }
    }
    return 0;
}

// Checks the CSFs and VSFs against the tool direction and returns 1 at the first undercut. Volume
// type 1 is checked against the reversed direction.
int CMfgMillingFeatureParameterizer::HasUndercutWall(CMfgMillingFeature* feature) {
    if (!feature) return 0;
    QVUnitVector tool = MillingDirectionOf(feature);
    if (feature->GetVolumeType() == 1) tool = -tool;
    AQVList<int> faces;
    feature->GetCSFs(faces);
    feature->GetVSFs(faces);
    QVFaceUtil util;
    for (int i = 0; i < faces.GetCount(); ++i) {
        // Kind 0 has one normal for the whole face, so a single test replaces the grid. Other
        // kinds are sampled.
        if (util.GetFaceKindCached(faces[i]) == 0) {
            if (NormalUndercutsTool(tool, util.GetFacePlaneNormalCached(faces[i]))) return 1;
        } else if (HasUndercutNormalOnFace(tool, QVFace(faces[i]))) {
            return 1;
        }
    }
    return 0;
}

// Volume type 4 is settled without looking at the walls. An undercut wall clears the extrusion
// flag and gives machining type 2, and otherwise the flag is set.
void CMfgMillingFeatureParameterizer::SetExtrusionFromWalls(CMfgMillingFeature* feature) {
    if (!feature) return;
    if (feature->GetVolumeType() == 4) {
        feature->SetExtrusion(1);
        feature->SetMachiningType(0);
        return;
    }
    if (HasUndercutWall(feature)) {
        feature->SetExtrusion(0);
        feature->SetMachiningType(2);
        return;
    }
    feature->SetExtrusion(1);
    // With a nonzero draft type the machining type is left at the value it had before the call.
    if (feature->GetDraftType() == 0) feature->SetMachiningType(1);
}

// The floors are judged first and the walls after them. Each failing check returns at once,
// because SetExtrusionFromWalls writes the same two values and could replace the result.
void CMfgMillingFeatureParameterizer::ComputeMachiningType(CMfgMillingFeature* feature) {
    if (!feature) return;
    const QVUnitVector d = MillingDirectionOf(feature);
    if (feature->GetEndType() == 1) {
        AQVList<int> floors;
        feature->GetCEFs(floors);
        for (int i = 0; i < floors.GetCount(); ++i) {
            const MILFace floor(floors[i]);
            const MILResult<int> planar = IsPlanarFace(floor);
            int ok = planar.GetStatus() == MIL_OK && planar.GetValue() == 1;
            if (ok) {
                const MILResult<QVUnitVector> n = GetPlanarFaceNormal(floor);
                // A normal along the direction and one against it are both accepted. A curved
                // floor, a tilted one or a failed query all lead to type 2, while an empty floor
                // list passes.
                ok = n.GetStatus() == MIL_OK && parallel(n.GetValue(), d) != 0;
            }
            if (!ok) {
                feature->SetExtrusion(0);
                feature->SetMachiningType(2);
                return;
            }
        }
        // For volume type 1 a draft of type 1 with a positive angle is decided from the stored
        // angle, without testing any wall normal.
        if (feature->GetVolumeType() == 1 && feature->GetDraftType() == 1 && feature->GetDraftAngle() > QV_RESABS) {
            feature->SetExtrusion(0);
            feature->SetMachiningType(2);
            return;
        }
    }
    SetExtrusionFromWalls(feature);
}

// Compares the size of each fillet's first value with that of the first fillet, within QV_RESABS.
// No fillets at all count as one shared radius.
int CMfgMillingFeatureParameterizer::BottomFilletsShareOneRadius(CMfgMillingFeature* feature) {
    if (!feature) return 0;
    CMfgPtrList fillets;
    feature->GetBottomFilletFeatures(fillets);
    if (fillets.IsEmpty()) return 1;
    double reference = 0.0;
    int first = 1;
    for (CMfgPtrList::POSITION pos = fillets.GetHeadPosition(); pos;) {
        auto* fillet = dynamic_cast<CMfgFilletFeature*>(static_cast<CMfgFeature*>(fillets.GetNext(pos)));
        if (!fillet) {
            first = 0;
            continue;
        }
        // For geometry type 2 the first value is not a single radius of the whole blend, so such a
        // fillet ends the test with 0.
        if (fillet->GetGeometryType() == 2) return 0;
        const double value = std::fabs(FilletValues(fillet)[0]);
        if (first) {
            reference = value;
            first = 0;
        } else if (!(value > reference - QV_RESABS && value < reference + QV_RESABS)) {
            return 0;
        }
    }
    return 1;
}

// Applies to type 4; other types, and features without bottom fillets, pass with 1. Otherwise each
// blend face needs at least two different neighbours that are bottom blend faces too.
int CMfgMillingFeatureParameterizer::BottomFilletFacesFormRing(CMfgMillingFeature* feature) {
    if (!feature) return 0;
    if (feature->GetType() != 4) return 1;
    CMfgPtrList fillets;
    feature->GetBottomFilletFeatures(fillets);
    if (fillets.IsEmpty()) return 1;
    AQVList<int> ringFaces;
    std::vector<CMfgFilletFeature*> blends;
    for (CMfgPtrList::POSITION pos = fillets.GetHeadPosition(); pos;) {
        auto* fillet = dynamic_cast<CMfgFilletFeature*>(static_cast<CMfgFeature*>(fillets.GetNext(pos)));
        if (!fillet) continue;
        // The faces of all the fillets are gathered before any neighbour is tested, because the
        // next face of the ring may belong to a fillet later in the list.
        fillet->GetBlendFaces(ringFaces);
        blends.push_back(fillet);
    }
    for (CMfgFilletFeature* fillet : blends) {
        AQVList<int> own;
        fillet->GetBlendFaces(own);
        for (int i = 0; i < own.GetCount(); ++i) {
            QVTagList neighbours;
            GetAdjacentFaces(MILFace(own[i]), neighbours);
            int count = 0;
            AQVList<int> seen;
            // A neighbour reached over several edges is counted once. In a closed ring of four
            // faces each one counts 2, while the end face of an open chain counts 1 and fails.
            for (int k = 0; k < neighbours.num_entry(); ++k)
                if (seen.AddUnique(neighbours[k]) && ringFaces.Find(neighbours[k])) ++count;
            if (count <= 1) return 0;
        }
    }
    return 1;
}

// The ring is examined once the radii are known to agree, so both conditions must hold for a
// result of 1.
int CMfgMillingFeatureParameterizer::HasUniformBottomBlend(CMfgMillingFeature* feature) {
    return BottomFilletsShareOneRadius(feature) ? BottomFilletFacesFormRing(feature) : 0;
}

