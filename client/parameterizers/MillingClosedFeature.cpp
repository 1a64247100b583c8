// Closed milling features (end type 6): the CSF faces along and against the feature's shown axis,
// the taper angle across the along-axis face's inner loop, the machining type, the height between
// the two faces and the profile sketch of the inner loop with its centroid.
#include <cmath>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/QVSketch.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "profiles/QVFaceUtil.h"

namespace {

// Angles are compared in radians against a fixed resolution: they have no unit, so the linear
// tolerance (in degrees it would be 57 times too tight, and it follows the model's unit factor)
// does not apply to them.
constexpr double kBlendAngleResolution = 1e-4;

// The outward normal of a face: its plane normal, or the normal at its cached inner point.
QVUnitVector ClosedFaceNormal(int face) {
    // On a curved face the result holds only at that inner point, so a comparison with an axis or
    // another face rests on one sample and not on the whole face.
    QVFaceUtil util;
    if (util.GetFaceKindCached(face) == 0) return util.GetFacePlaneNormalCached(face);
    return QVFace(face).GetNormalAtPos(util.GetFaceInnerPointCached(face));
}

// Shared search behind the along and against variants: sense 1 asks for a normal pointing the same
// way as the feature's axis, -1 for the opposite way. The first match in list order wins. On
// return 0 the output face is not written, so a caller that needs null on failure clears it first.
// With axis (0, 0, 1), a normal of (0, 0, 1) matches sense 1, (0, 0, -1) matches sense -1 and (1,
// 0, 0) matches neither.
int FindFaceWithNormalSense(CMfgMillingFeature* feature, const AQVList<int>& faces, QVFace& face, int sense) {
    if (!feature || faces.GetCount() == 0) return 0;
    double axis[3] = {0, 0, 0};
    feature->GetTeeGrooveAxis(axis);
    const QVVector a(axis[0], axis[1], axis[2]);
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (parallel(a, ClosedFaceNormal(faces[i])) == sense) {
            face = QVFace(faces[i]);
            return 1;
        }
    }
    return 0;
}

// The null argument skips the outer loop. Callers go on only when exactly one inner loop comes
// back.
QVTagList InnerLoopsOf(int face) {
    QVTagList inner;
    GetFaceOuterInnerLoops(QVFace(face), nullptr, &inner);
    return inner;
}

}  // namespace

int CMfgMillingFeatureParameterizer::FindFaceWithNormalAlong(CMfgMillingFeature* feature, const AQVList<int>& faces,
                                                             QVFace& face) {
    return FindFaceWithNormalSense(feature, faces, face, 1);
}

int CMfgMillingFeatureParameterizer::FindFaceWithNormalAgainst(CMfgMillingFeature* feature,
                                                               const AQVList<int>& faces, QVFace& face) {
    return FindFaceWithNormalSense(feature, faces, face, -1);
}

void CMfgMillingFeatureParameterizer::FindCsfAlongAxis(QVFace& face, CMfgMillingFeature* feature) {
    // Clearing first makes a null feature or a failed search end in a null face, because the
    // search writes its output only on a match.
    face = QVFace();
    if (!feature) return;
    AQVList<int> csfs;
    feature->GetCSFs(csfs);
    FindFaceWithNormalAlong(feature, csfs, face);
}

void CMfgMillingFeatureParameterizer::FindCsfAgainstAxis(QVFace& face, CMfgMillingFeature* feature) {
    face = QVFace();
    if (!feature) return;
    AQVList<int> csfs;
    feature->GetCSFs(csfs);
    FindFaceWithNormalAgainst(feature, csfs, face);
}

void CMfgMillingFeatureParameterizer::SetAlongAxisFace(const QVFace& face) {
    // A null face is ignored rather than stored as 0, so an earlier tag stays. The methods below
    // read tag 0 as "no such face".
    if (!face.IsNull()) m_nAlongAxisFace = face.GetTag();
}

void CMfgMillingFeatureParameterizer::SetAgainstAxisFace(const QVFace& face) {
    if (!face.IsNull()) m_nAgainstAxisFace = face.GetTag();
}

// The face beyond the coedge's edge: across a concave chamfer or fillet on the face across, the
// face beyond that blend; else the face across a sharp concave edge whose angle lies in the
// context's angle window. One context per query, freed on every path.
void CMfgMillingFeatureParameterizer::GetAngleAcrossCoEdge(const QVCoEdge& coedge, double& angle) {
    if (coedge.IsNull()) return;
    McPocketRecognitionContext context;
    init_pocket_recognition_context(&context);
    QVCoEdge beyond;
    CflFeature* blend = nullptr;
    int mark = 0;
    const int resolved = context.ResolveBlendedConcaveEdge(coedge, beyond, blend, mark, 0, 1);
    free_pocket_recognition_context(&context);
    // The output is left as the caller set it when nothing is resolved, so callers preset it;
    // GetUniformBlendAngle uses 0.
    if (!resolved || beyond.IsNull()) return;
    const QVUnitVector na = ClosedFaceNormal(coedge.GetFace().GetTag());
    const QVUnitVector nb = ClosedFaceNormal(beyond.GetFace().GetTag());
    // The angle lies between the two face normals and is returned in degrees: normals (0, 0, 1)
    // and (1, 0, 0) give pi/2 and so 90.
    double a = 0.0;
    if (!QVVector(na).angle(nb, a)) return;
    angle = a * QV_RADIAN_TO_DEGREE;
}

// Succeeds only when every coedge gives the same angle as the first one; the output is written on
// success only. Comparing with the first, not with the neighbour, keeps small differences from
// adding up around the loop. An unresolved coedge counts as 0, so it breaks a loop of 30 degree
// edges, while a loop of unresolved coedges alone succeeds with 0.
int CMfgMillingFeatureParameterizer::GetUniformBlendAngle(const AQVList<int>& coedges, double& angle) {
    if (coedges.GetCount() == 0) return 0;
    double r = 0.0;
    GetAngleAcrossCoEdge(QVCoEdge(coedges[0]), r);
    // The angles are in degrees here, so the radian resolution is converted: 1e-4 becomes about
    // 0.0057 degrees.
    const double tolerance = kBlendAngleResolution * QV_RADIAN_TO_DEGREE;
    for (int i = 1; i < coedges.GetCount(); ++i) {
        double x = 0.0;
        GetAngleAcrossCoEdge(QVCoEdge(coedges[i]), x);
        if (!(x > r - tolerance && x < r + tolerance)) return 0;
    }
    angle = r;
    return 1;
}

// The taper is stored even when it cannot be determined: a missing face, a number of inner loops
// other than one or differing angles all give 0. Both face tags must be set before this runs.
void CMfgMillingFeatureParameterizer::ComputeTaperAngle(CMfgMillingFeature* feature) {
    if (!feature) return;
    double t = 0.0;
    if (m_nAlongAxisFace != 0 && m_nAgainstAxisFace != 0) {
        const QVTagList inner = InnerLoopsOf(m_nAlongAxisFace);
        if (inner.num_entry() == 1) {
            QVTagList loopCoEdges;
            QVLoop(inner[0]).GetCoEdges(loopCoEdges);
            AQVList<int> coedges;
            for (int i = 0; i < loopCoEdges.num_entry(); ++i) coedges.Append(loopCoEdges[i]);
            if (!GetUniformBlendAngle(coedges, t)) t = 0.0;
        }
    }
    feature->SetTaperAngle(t);
}

void CMfgMillingFeatureParameterizer::ComputeClosedMachiningType(CMfgMillingFeature* feature) {
    if (!feature) return;
    // Reads the taper back from the feature, so ComputeTaperAngle has to run first. A taper of
    // practically zero gives type 2; any other gives 2 without an against-axis face and 0 with
    // one.
    const double t = feature->GetTaperAngle();
    if (t > -QV_RESABS && t < QV_RESABS)
        feature->SetMachiningType(2);
    else
        feature->SetMachiningType(m_nAgainstAxisFace == 0 ? 2 : 0);
}

void CMfgMillingFeatureParameterizer::ComputeHeight(CMfgMillingFeature* feature) {
    // With either face missing, the height already held by the feature stays unchanged.
    if (!feature || m_nAlongAxisFace == 0 || m_nAgainstAxisFace == 0) return;
    QVFaceUtil util;
    const QVPosition pA = util.GetFaceInnerPointCached(m_nAlongAxisFace);
    const QVUnitVector nA = util.GetFaceKindCached(m_nAlongAxisFace) == 0
                                ? util.GetFacePlaneNormalCached(m_nAlongAxisFace)
                                : QVFace(m_nAlongAxisFace).GetNormalAtPos(pA);
    const QVPosition pB = util.GetFaceInnerPointCached(m_nAgainstAxisFace);
    // Projecting pA onto the plane through pB with normal nA removes the sideways offset between
    // the two inner points. For pA (0, 0, 10), pB (5, 3, 0) and nA (0, 0, 1) the projection is (0,
    // 0, 0) and the height 10, not the longer point-to-point distance.
    feature->SetTeeHeight(pA.distance(pA.project_on_plane(pB, nA)));
}

void CMfgMillingFeatureParameterizer::ComputeProfileSketchAndCentroid(CMfgMillingFeature* feature) {
    if (!feature || m_nAlongAxisFace == 0) return;
    const QVTagList inner = InnerLoopsOf(m_nAlongAxisFace);
    if (inner.num_entry() != 1) return;
    QVTagList coedges;
    QVLoop(inner[0]).GetCoEdges(coedges);
    if (coedges.num_entry() == 0) return;
    QVSketch sketch;
    AQVList<int> edges;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge c(coedges[i]);
        // Curves go in loop order with the coedge's own start and end, so the sketch follows the
        // direction of the loop.
        sketch.AddCurve(c.GetCurve(), c.GetStartPos().GetValue(), c.GetEndPos().GetValue(), c.GetMidPos(), &c);
        edges.AddUnique(c.GetEdge().GetTag());
    }
    feature->SetProfileCurve(sketch);
    sketch.Clear();
    const QVUnitVector d = QVFaceUtil().GetFacePlaneNormalCached(m_nAlongAxisFace);
    double centroid[3] = {0, 0, 0};
    if (ComputeProfileCurveCentroid(feature, edges, d, centroid)) feature->SetProfileCurveCentroid(centroid);
}

int CMfgMillingFeatureParameterizer::ComputeProfileCurveCentroid(CMfgMillingFeature* feature,
                                                                 const AQVList<int>& edges,
                                                                 const QVVector& direction, double centroid[3]) {
    // The centroid is defined only for end type 6, and the sheet needs a real direction. On return
    // 0 the output array is untouched.
    if (!feature || edges.GetCount() == 0 || direction == QVNullVector || feature->GetEndType() != 6) return 0;
    QVTagList tags;
    for (int i = 0; i < edges.GetCount(); ++i) tags.push(edges[i]);
    QVBody sheet = QVModelOps().MakeSheetFromEdges(tags, nullptr, 0, QVUnitVector(direction), 0);
    if (sheet.IsNull()) return 0;
    const QVFace first = sheet.GetFirstFace();
    QVPosition centre;
    // The mass centre must be taken while the temporary sheet exists, since the face belongs to
    // it. The sheet is then deleted before the result is tested, so a failed query leaves no body
    // behind.
    const int ok = !first.IsNull() && GetFaceMassCentre(first, centre, -1.0);
    sheet.DeleteBody();
    if (!ok) return 0;
    centroid[0] = centre.x();
    centroid[1] = centre.y();
    centroid[2] = centre.z();
    return 1;
}
