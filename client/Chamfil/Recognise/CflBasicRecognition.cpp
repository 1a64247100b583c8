#include "Chamfil/Recognise/CflBasicRecognition.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdgeConvexity.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILSurface.h"
#include "MIL/para/MDL/MDLVertex.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "ffeature/control/AqvNotification.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// Fixed zero of along curvatures: a coedge whose along curvature is below it runs straight.
constexpr double kFlatCurvature = 0.0001;
// Work lists grow only by distinct faces of one body; this bounds them all the same.
constexpr int kMaxVisitedFaces = 1000000;

bool IsSmoothCode(int code) {
    return code == EDGE_SMOOTH_CONVEX || code == EDGE_SMOOTH_CONCAVE || code == EDGE_SMOOTH_FLAT;
}

// The point, unit tangent and face normal in the middle of a coedge.
bool CoEdgeMiddle(int coedge, QVPosition& point, QVUnitVector& tangent, QVUnitVector& normal) {
    const MILCoEdge c(coedge);
    const MILResult<double> mid = c.GetMidParam();
    if (mid.GetStatus() != MIL_OK) return false;
    return c.EvalAtParam(mid.GetValue(), &point, &tangent, &normal).GetStatus() == MIL_OK;
}

// The normal curvatures of a face's surface at a point along and across a tangent direction.
bool SurfaceCurvatures(int face, const QVPosition& point, const QVUnitVector& tangent, double& along, double& across) {
    const MILFace f(face);
    const MILResult<QVUnitVector> normal = f.GetNormalAtPoint(point);
    if (normal.GetStatus() != MIL_OK) return false;
    const MILSurface surface = f.GetSurface();
    const QVUnitVector side = (normal.GetValue() * tangent).normalize();
    const MILResult<double> a = surface.GetCurvatureAcross(point, side);
    const MILResult<double> x = surface.GetCurvatureAcross(point, tangent);
    if (a.GetStatus() != MIL_OK || x.GetStatus() != MIL_OK) return false;
    along = std::fabs(a.GetValue());
    across = std::fabs(x.GetValue());
    return true;
}

double Angle(const QVVector& a, const QVVector& b) { return std::atan2((a * b).len(), a % b); }

// Distance of a point from the line through `origin` along the unit `direction`.
double DistanceFromLine(const QVPosition& point, const QVPosition& origin, const QVUnitVector& direction) {
    const QVVector d = point - origin;
    return (d - (d % direction) * direction).len();
}

// The neighbour face across a coedge; 0 when there is none or it is the coedge's own face.
int FaceAcross(int coedge, int face) {
    // The boundary edge of a sheet has no partner coedge, so no face across it.
    const QVCoEdge c(coedge);
    if (c.GetPartner().GetTag() == 0) return 0;
    const int across = c.GetAdjacentFace().GetTag();
    return across == face ? 0 : across;
}

AQVList<int> ListOf(const std::vector<int>& items) {
    AQVList<int> list;
    for (int item : items) list.Append(item);
    return list;
}

// One accepted blend face: its side spring coedges and its cross coedges.
struct BlendSides {
    std::vector<int> side1, side2, cross;
};

// Splits spring coedges into the two sides of the face: a spring whose face normal lies nearer to
// that of the first spring than to that of the spring farthest from it goes to side 1, the others
// to side 2. Springs whose normals all agree make one side only.
void SplitSides(const std::vector<int>& springs, BlendSides& sides) {
    std::vector<int> kept;
    std::vector<QVUnitVector> normals;
    for (int s : springs) {
        QVPosition p;
        QVUnitVector t, n;
        if (!CoEdgeMiddle(s, p, t, n)) continue;
        kept.push_back(s);
        normals.push_back(n);
    }
    if (kept.empty()) return;
    size_t far = 0;
    for (size_t i = 1; i < kept.size(); ++i)
        if (normals[i] % normals[0] < normals[far] % normals[0]) far = i;
    const bool twoSides = normals[far] % normals[0] < 1.0 - QV_RESNOR;
    for (size_t i = 0; i < kept.size(); ++i) {
        const bool nearFirst = !twoSides || normals[i] % normals[0] > normals[i] % normals[far];
        (nearFirst ? sides.side1 : sides.side2).push_back(kept[i]);
    }
}

CflFeature* MakeBlend(int type, int face, const BlendSides& sides, CflGeom* geom) {
    AQVList<int> blend;
    blend.Append(face);
    CflFeatureData* data =
        new CflFeatureData(blend, ListOf(sides.side1), ListOf(sides.side2), ListOf(sides.cross), AQVList<int>());
    return new CflFeature(type, 1, data, geom);
}

// Constant-radius edge fillet test of one face.
CflFeature* TestFillet(int face, const CflFilletParams& params) {
    const QVFace f(face);
    const int kind = GetFaceSurfaceKind(f);
    if (kind == 1) {
        QVPosition origin;
        double radius = 0.0, halfAngle = 0.0;
        QVUnitVector axis;
        if (MILFace(face).GetConeParams(origin, radius, halfAngle, axis).GetStatus() != MIL_OK) return nullptr;
        if (std::fabs(halfAngle) > 1e-11) return nullptr;  // a cone blends with a varying radius
    } else if (kind != 3) {
        return nullptr;
    }
    QVTagList coedges;
    GetFaceAllLoopEdges(f, &coedges);
    std::vector<int> springs;
    BlendSides sides;
    double springCurvature = 0.0;
    int springCode = EDGE_UNCLASSIFIED;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const int c = coedges[i];
        const int code = QVCoEdge(c).GetConvexity();
        const int other = FaceAcross(c, face);
        if (!IsSmoothCode(code) || other == 0) continue;
        QVPosition p;
        QVUnitVector t, n;
        double alongF = 0.0, acrossF = 0.0, alongG = 0.0, acrossG = 0.0;
        if (!CoEdgeMiddle(c, p, t, n) || !SurfaceCurvatures(face, p, t, alongF, acrossF) ||
            !SurfaceCurvatures(other, p, t, alongG, acrossG))
            continue;
        // Each side looks like a blend across the edge when it curves across it clearly more than
        // along it, and not less than the smallest fillet curvature.
        auto blendLike = [&](double along, double across) {
            if (across < along + params.curvatureTolerance) return false;
            return std::fabs(across - params.minCurvature) < QV_RESNOR || across >= params.minCurvature;
        };
        const bool own = blendLike(alongF, acrossF);
        const bool neighbour = blendLike(alongG, acrossG);
        bool spring = own && !neighbour;
        if (own && neighbour) spring = acrossF - acrossG >= params.curvatureTolerance;
        if (spring) {
            if (springs.empty()) {
                springCurvature = acrossF;
                springCode = code;
            }
            springs.push_back(c);
        } else if (!own && !neighbour && alongF >= kFlatCurvature) {
            // A smooth edge running round the face's curved direction continues the blend.
            sides.cross.push_back(c);
        }
    }
    SplitSides(springs, sides);
    if (sides.side1.empty() || sides.side2.empty() || springCurvature <= QV_RESNOR) return nullptr;

    QVPosition p1, p2;
    QVUnitVector t1, t2, n1, n2;
    if (!CoEdgeMiddle(sides.side1.front(), p1, t1, n1) || !CoEdgeMiddle(sides.side2.front(), p2, t2, n2)) return nullptr;
    const double angle = Angle(n1, n2);
    const double limit = sides.cross.empty() ? params.maxAngle : params.maxAngleWithCross;
    if (angle > limit + QV_RESABS) return nullptr;

    const double radius = (springCode == EDGE_SMOOTH_CONCAVE ? -1.0 : 1.0) / springCurvature;
    return MakeBlend(1, face, sides, new CflConstEdgeFillet(radius, angle));
}

// How far a support face reaches away from the line of a spring edge.
double SupportWidth(int support, const QVPosition& point, const QVUnitVector& direction) {
    QVTagList vertices;
    GetFaceVertices(QVFace(support), vertices);
    double width = 0.0;
    for (int i = 0; i < vertices.GetCount(); ++i) {
        // A closed edge without vertices stands in the list as the null tag.
        if (vertices[i] == 0) continue;
        const MILResult<QVPosition> v = MDLVertex(vertices[i]).GetPoint();
        if (v.GetStatus() == MIL_OK) width = std::max(width, DistanceFromLine(v.GetValue(), point, direction));
    }
    return width;
}

// Edge chamfer test of one face.
CflFeature* TestChamfer(int face, const CflChamferParams& params) {
    const QVFace f(face);
    if (GetFaceSurfaceKind(f) != 0) return nullptr;
    const QVUnitVector normal = f.GetPlaneNormal();
    if (normal.len() < 0.5) return nullptr;
    QVTagList coedges;
    GetFaceAllLoopEdges(f, &coedges);

    struct Spring {
        int coedge, support;
        QVPosition point;
        QVUnitVector tangent, supportNormal;
        double angle;
    };
    std::vector<Spring> candidates;
    std::vector<int> others;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const int c = coedges[i];
        const int other = FaceAcross(c, face);
        QVPosition p;
        QVUnitVector t, n;
        if (other != 0 && QVCoEdge(c).GetConvexity() == EDGE_CONVEX && CoEdgeMiddle(c, p, t, n)) {
            const MILResult<QVUnitVector> ns = MILFace(other).GetNormalAtPoint(p);
            if (ns.GetStatus() == MIL_OK) {
                const double a = Angle(normal, ns.GetValue());
                if (a >= params.minEdgeAngle && a <= params.maxEdgeAngle) {
                    candidates.push_back({c, other, p, t, ns.GetValue(), a});
                    continue;
                }
            }
        }
        others.push_back(c);
    }

    // The first pair of springs on opposite sides of the face that passes every measure.
    for (size_t i = 0; i < candidates.size(); ++i) {
        for (size_t j = i + 1; j < candidates.size(); ++j) {
            const Spring& a = candidates[i];
            const Spring& b = candidates[j];
            if (a.support == b.support || a.tangent % b.tangent > -QV_RESABS) continue;
            const int straight = GetEdgeCurveKind(QVCoEdge(a.coedge).GetEdge()) == 0 &&
                                 GetEdgeCurveKind(QVCoEdge(b.coedge).GetEdge()) == 0;
            if (params.checkParallelSprings && straight && std::fabs(a.tangent % b.tangent) < 1.0 - QV_RESNOR) continue;
            QVPosition closest;
            if (!GetClosestPointOnEdge(QVCoEdge(b.coedge).GetEdge(), a.point, closest, nullptr)) continue;
            const double width = (closest - a.point).len();
            if (width <= QV_RESABS || width > params.maxWidth + QV_RESABS) continue;
            const double supportAngle = Angle(a.supportNormal, b.supportNormal);
            if (supportAngle < params.minSupportAngle || supportAngle > params.maxSupportAngle) continue;
            const double needed = width * params.widthRatio - QV_RESABS;
            if (SupportWidth(a.support, a.point, a.tangent) < needed ||
                SupportWidth(b.support, b.point, b.tangent) < needed)
                continue;
            BlendSides sides;
            sides.side1.push_back(a.coedge);
            sides.side2.push_back(b.coedge);
            for (const Spring& s : candidates)
                if (s.coedge != a.coedge && s.coedge != b.coedge) sides.cross.push_back(s.coedge);
            sides.cross.insert(sides.cross.end(), others.begin(), others.end());
            return MakeBlend(2, face, sides, new CflEdgeChamfer(a.angle, b.angle, width));
        }
    }
    return nullptr;
}

// Walks the faces, growing the work list by the input kind, and appends the accepted blends.
// Faces in `skip` are not examined.
template <class Test>
void RecognizeOnFaces(const AQVList<int>& faces, int inputKind, const AQVList<int>& skip, Test test,
                      AQVList<CflFeature*>& out) {
    if (inputKind < 0 || inputKind > 4) return;
    AQVList<int> work;
    for (int i = 0; i < faces.GetCount(); ++i)
        if (faces[i] != 0) work.AddUnique(faces[i]);
    for (int i = 0; i < work.GetCount() && i < kMaxVisitedFaces; ++i) {
        const int face = work[i];
        if (skip.Find(face)) continue;
        CflFeature* blend = test(face);
        if (!blend) continue;
        out.Append(blend);
        if (inputKind == 1 || inputKind == 2) {
            const AQVList<int>& across = blend->GetData()->GetFourthIdListFaces();
            for (int k = 0; k < across.GetCount(); ++k) work.AddUnique(across[k]);
        } else if (inputKind >= 3) {
            QVTagList all;
            GetAdjacentFacesByLoop(QVFace(face), all, nullptr, nullptr);
            for (int k = 0; k < all.GetCount(); ++k)
                if (all[k] != 0) work.AddUnique(all[k]);
        }
    }
}

QVOutcome ExceptionOutcome() {
    int zero = 0;
    aqv_notify_application(CodeOf(COMMON_EVENT_CATEGORY, "AQV_EXCEPTION"), &zero);
    return QVOutcome(CodeOf(CFL_SUPPRESSION_ERROR_CATEGORY, "CFL_ERROR_exception"));
}

void AppendMissing(AQVList<CflFeature*>& out, const AQVList<CflFeature*>& more) {
    for (int i = 0; i < more.GetCount(); ++i)
        if (!out.Find(more[i])) out.Append(more[i]);
}

int FirstBlendFace(const CflFeature* blend) {
    CflFeatureData* data = blend ? blend->GetData() : nullptr;
    return data ? data->GetBlendFaces().FirstOrZero() : 0;
}

}  // namespace

QVOutcome aqv_cfl_basic_recognize_fillets(const AQVList<int>& faces, AQVList<CflFeature*>& out,
                                    const CflFilletParams* params, const CflRecognitionFlag* kind) {
    const CflFilletParams p = params ? *params : CflFilletParams();
    const int inputKind = kind ? *kind : 1;
    out.DeleteAll();
    try {
        RecognizeOnFaces(faces, inputKind, AQVList<int>(), [&](int face) { return TestFillet(face, p); }, out);
    } catch (...) {
        return ExceptionOutcome();
    }
    return QVOutcome();
}

QVOutcome aqv_cfl_basic_recognize_chamfers(const AQVList<int>& faces, AQVList<CflFeature*>& out,
                                     const CflChamferParams* params, const CflRecognitionFlag* kind) {
    const CflChamferParams p = params ? *params : CflChamferParams();
    const int inputKind = kind ? *kind : 1;
    out.DeleteAll();
    try {
        RecognizeOnFaces(faces, inputKind, AQVList<int>(), [&](int face) { return TestChamfer(face, p); }, out);
    } catch (...) {
        return ExceptionOutcome();
    }
    return QVOutcome();
}

QVOutcome aqv_cfl_basic_recognize_chamfers_fillets(const AQVList<int>& faces, AQVList<CflFeature*>& out,
                                             const CflFilletParams* filletParams,
                                             const CflChamferParams* chamferParams, const CflRecognitionFlag* kind) {
    const CflFilletParams fp = filletParams ? *filletParams : CflFilletParams();
    const CflChamferParams cp = chamferParams ? *chamferParams : CflChamferParams();
    const int inputKind = kind ? *kind : 1;
    out.DeleteAll();
    AQVList<CflFeature*> chamfers, fillets;
    try {
        RecognizeOnFaces(faces, inputKind, AQVList<int>(), [&](int face) { return TestChamfer(face, cp); }, chamfers);
        AQVList<int> taken;
        for (int i = 0; i < chamfers.GetCount(); ++i) taken.AddUnique(FirstBlendFace(chamfers[i]));
        RecognizeOnFaces(faces, inputKind, taken, [&](int face) { return TestFillet(face, fp); }, fillets);
    } catch (...) {
        AppendMissing(out, chamfers);
        AppendMissing(out, fillets);
        return ExceptionOutcome();
    }
    AppendMissing(out, chamfers);
    AppendMissing(out, fillets);
    return QVOutcome();
}

