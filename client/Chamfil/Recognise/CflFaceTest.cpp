/*
 * Finds the faces of a body that act as chamfers or fillets and attaches a parameter set to them.
 * RunCflFaceTests drives a CflFaceTester through steps whose order matters: collect candidate
 * faces, classify them, clean up, gather the sets. The verdict on a face is kept as the kind (0
 * chamfer, 1 fillet, 2 neither) and stage of its CflTestFace. The set itself hangs on the model
 * face, where tests of adjoining faces read it through SetOf. Most tests measure at two spring
 * coedges, the opposite sides along which the face meets its supports.
 */
#include "Chamfil/Recognise/CflFaceTest.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Chamfil/Recognise/CflDebugMarks.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/ChamfilAttrib.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/MILSurface.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kDegree = kPi / 180.0;
// One absolute tolerance serves lengths, dot products and curvatures alike, so a change here
// shifts thresholds throughout the recognition tests.
const double kEps = QV_RESABS;
const char* const kSourcePath = "..\\..\\..\\..\\..\\Src\\AQV\\Chamfil\\Recognise\\AqvCflTestFace";

void Report(const char* message, int line) {
    std::vector<char> buffer(2000);
    // A message too long for the buffer is cut and still null-terminated, so an over-long text
    // loses its tail.
    std::snprintf(buffer.data(), buffer.size(), "AQV : %s\n\t[ File <%s>  Line <%d> ]\n", message,
                  kSourcePath, line);
    aqv_notify_application(CodeOf(COMMON_EVENT_CATEGORY, "AQV_CALLBACK_MESSAGE"), buffer.data());
}

// Surface kind 0 plane, 1 cylinder or cone, 2 sphere, 3 torus, 4 other; a free-form face is typed
// by its analytic fit.
int SurfaceKindOf(int face) {
    const int kind = GetFaceSurfaceKind(QVFace(face));
    // Negative or larger values fall to 4, so callers can compare kinds without a separate check
    // for failure.
    return kind >= 0 && kind <= 3 ? kind : 4;
}

std::vector<int> ProperLoops(int face) {
    std::vector<int> loops;
    for (MILLoop l = MILFace(face).GetFirstLoop(); !l.IsNull(); l = l.GetNext()) {
        // The loop is skipped only if the query succeeds and says yes. A failed query keeps the
        // loop, which then counts in the one-loop or two-loop decision of IsCandidateFace.
        const MILResult<int> vertexLoop = l.IsIgnorableVertexLoop();
        if (vertexLoop.GetStatus() == MIL_OK && vertexLoop.GetValue())
            continue;
        loops.push_back(l.GetTag());
    }
    return loops;
}

std::vector<int> LoopCoEdges(int loop) {
    AqvLinkList<int> list;
    MILLoop(loop).GetCoEdges(list);
    std::vector<int> coedges;
    for (int i = 0; i < list.GetCount(); ++i)
        coedges.push_back(list[i]);
    return coedges;
}

// A face without proper loops gives an empty list, so compare the size before indexing the result.
std::vector<int> FirstLoopCoEdges(int face) {
    const std::vector<int> loops = ProperLoops(face);
    return loops.empty() ? std::vector<int>{} : LoopCoEdges(loops[0]);
}

double LengthOf(int coedge) {
    return QVCoEdge(coedge).GetLength();
}
int NextOf(int coedge) {
    return MILCoEdge(coedge).GetNext().GetTag();
}
int NeighbourAcross(int coedge) {
    return MILCoEdge(coedge).GetPartner().GetFace().GetTag();
}
QVPosition MidPos(int coedge) {
    return MILCoEdge(coedge).GetMidPos().GetValue();
}
QVVector MidTangent(int coedge) {
    return MILCoEdge(coedge).GetMidTangent().GetValue();
}
QVVector NormalAt(int face, const QVPosition& p) {
    return MILFace(face).GetNormalAtPoint(p).GetValue();
}

// Curve kind 0 line, 1 circle, 2 ellipse, 8 other; kinds that are free-form or undetermined are
// replaced by the simplified kind.
int CurveKindOf(int coedge) {
    int type = 8;
    // A failed query counts as 8, so the straight-edge checks, which look for 0, do not accept
    // such an edge.
    if (MILCoEdge(coedge).GetEdge().GetCurveType(type, 1).GetStatus() != MIL_OK)
        type = 8;
    if (type == 3 || type == 5 || type == 7)
        type = QVCoEdge(coedge).GetSimpleCurveKind(nullptr, nullptr);
    return type;
}

struct Principal {
    QVVector d1, d2;
    double k1 = 0.0, k2 = 0.0;
    bool ok = false;
};

Principal PrincipalAt(int face, const QVPosition& p) {
    Principal r;
    QVUnitVector n;
    // Face 0 stops the evaluation before it starts. On failure both curvatures are 0, so a caller
    // that does not look at `ok` sees a flat surface.
    r.ok = face && MILFace(face).GetSurface().EvalAtPoint(p, r.d1, r.k1, r.d2, r.k2, n).GetStatus() == MIL_OK;
    if (!r.ok)
        r.k1 = r.k2 = 0.0;
    return r;
}

// The face's curvature across the coedge at its middle; `aligned` is false when the tangent is
// parallel to neither principal direction.
double CrossCurvatureAt(int face, int coedge, bool& aligned) {
    const Principal p = PrincipalAt(face, MidPos(coedge));
    const QVVector t = MidTangent(coedge);
    aligned = true;
    // k1 is the bend along d1 and k2 the bend along d2, so a coedge running along d1 is crossed by
    // k2. With the coedge along the axis of a cylinder of radius 5, the result has magnitude 0.2.
    if (parallel(t, p.d1))
        return p.k2;
    if (parallel(t, p.d2))
        return p.k1;
    aligned = false;
    return 0.0;
}

// Cosine falls as the angle grows, so the smaller angle a gives the upper bound. For a window of
// 30 to 60 degrees, d must lie between 0.5 and 0.866, widened by kEps: unit vectors 45 degrees
// apart give 0.707 and pass, 20 degrees apart give 0.940 and fail.
bool WithinWindow(const QVVector& u, const QVVector& v, double a, double b) {
    const double d = u % v;
    return std::cos(a * kDegree) + kEps > d && d > std::cos(b * kDegree) - kEps;
}

// The chamfer angle: the face's normal and the neighbour's lie within [a, b] degrees.
bool ChamferAngle(int face, int coedge, double a, double b, QVVector* neighbourNormal, QVVector* side) {
    const QVPosition p = MidPos(coedge);
    const QVVector n = NormalAt(face, p), m = NormalAt(NeighbourAcross(coedge), p);
    if (neighbourNormal)
        *neighbourNormal = m;
    if (side)
        *side = normalise(MidTangent(coedge) * m);
    return WithinWindow(n, m, a, b);
}

// Tangency between the face and its neighbour across the coedge; the second form skips the
// opposite-normal check.
bool Tangent(int face, int coedge, double degrees, bool checkOpposite, QVVector* side) {
    const QVPosition p = MidPos(coedge);
    const QVVector n = NormalAt(face, p), m = NormalAt(NeighbourAcross(coedge), p);
    // The cross product of tangent and neighbour normal lies in the neighbour's tangent plane at
    // right angles to the coedge. FirstFilletTest compares the two side vectors to find the angle
    // between the supports.
    if (side)
        *side = normalise(MidTangent(coedge) * m);
    // The comparison below uses the absolute dot product, so a neighbour with the exactly opposite
    // normal would pass as tangent without this check.
    if (checkOpposite && parallel(n, m) == -1)
        return false;
    // For 10 degrees the bound is 0.985: normals 5 degrees apart give 0.996 and count as tangent,
    // 15 degrees apart give 0.966 and do not.
    return std::fabs(n % m) > std::cos(degrees * kDegree) + kEps;
}

// The window is tested on |x|, so an angle and its supplement are treated alike, while theta
// receives the full angle from 0 to pi. For unit vectors 120 degrees apart, x is -0.5 and the
// window sees 60 degrees, but theta becomes pi - atan2(0.866, 0.5), which is 120 degrees.
bool PairAngle(const QVVector& u, const QVVector& v, double a, double b, double* theta) {
    const double x = u % v;
    const double cross = (u * v).len();
    if (theta)
        *theta = x > -kEps ? std::atan2(cross, x) : kPi - std::atan2(cross, -x);
    return std::cos(a * kDegree) + kEps > std::fabs(x) && std::fabs(x) > std::cos(b * kDegree) - kEps;
}

// Null means face 0 or a face that carries no set. The answer is read from the model at each call,
// so a set attached or detached for one face affects the tests of its neighbours from then on.
AqvChamfil* SetOf(int face) {
    if (!face)
        return nullptr;
    ATTRIB_FILLET* attrib = GetFaceChamfil(QVFace(face));
    return attrib ? attrib->GetRecord() : nullptr;
}

double AreaOf(int face) {
    return face ? QVFace(face).GetArea() : 0.0;
}

bool SharesEdge(int a, int b) {
    return a && b && GetSharedEdges(QVFace(a), QVFace(b)).GetCount() > 0;
}

// The greater curvature belongs to the smaller radius: curvatures 0.5 and 0.1 give 0.5, which
// callers invert to radius 2, not 10.
double LargerRadiusCurvature(const CflTestFace& t) {
    return std::max(t.crossCurvature, t.alongCurvature);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Test faces
// ---------------------------------------------------------------------------------------------

CflTestFace::CflTestFace(int f) : face(f), area(DBL_MAX) {}

// A face with two loops qualifies if both are external and not degenerate and at least one is a
// single coedge, as on a cylindrical band between two circles. A face with one loop needs at least
// three coedges. Other loop counts are refused.
int CflTestFace::IsCandidateFace() {
    candidate = 0;
    const std::vector<int> proper = ProperLoops(face);
    loops = static_cast<int>(proper.size());
    if (loops == 2) {
        int b = 0, c = 0;
        bool ok = true;
        for (int i = 0; i < 2; ++i) {
            const MILLoop l(proper[static_cast<size_t>(i)]);
            const MILResult<int> outer = l.IsExternal(), degenerate = l.IsDegenerate();
            if (outer.GetStatus() != MIL_OK || !outer.GetValue())
                ok = false;
            if (degenerate.GetStatus() == MIL_OK && degenerate.GetValue())
                ok = false;
            (i == 0 ? b : c) = static_cast<int>(LoopCoEdges(proper[static_cast<size_t>(i)]).size());
        }
        candidate = ok && ((b == 1 && c >= 1) || (b > 1 && c == 1)) ? 1 : 0;
    } else if (loops == 1) {
        candidate = LoopCoEdges(proper[0]).size() > 2 ? 1 : 0;
    }
    if (candidate) {
        surfaceKind = SurfaceKindOf(face);
        // Planes get their real area. Curved faces get 0, which keeps them below a positive area
        // limit, and a refused face keeps the DBL_MAX set by the constructor.
        area = surfaceKind == 0 ? AreaOf(face) : 0.0;
    }
    return candidate;
}

// Joins consecutive coedges into one run while the end tangent of one has the same direction as
// the start tangent of the next. Five coedges with one smooth join, between the second and third,
// give four runs, so a side split into pieces still counts as one side.
void CflTestFace::BuildEdgeRuns() {
    runs.clear();
    const std::vector<int> coedges = FirstLoopCoEdges(face);
    const size_t n = coedges.size();
    size_t i = 0;
    while (i < n) {
        CflEdgeRun run;
        run.coedges.push_back(coedges[i]);
        run.length = LengthOf(coedges[i]);
        size_t j = i + 1;
        while (j < n && parallel(MILCoEdge(coedges[j - 1]).GetEndTangent().GetValue(),
                                 MILCoEdge(coedges[j]).GetStartTangent().GetValue()) == 1) {
            run.coedges.push_back(coedges[j]);
            run.length += LengthOf(coedges[j]);
            ++j;
        }
        run.count = static_cast<int>(run.coedges.size());
        runs.push_back(run);
        i = j;
    }
}

// Serves curved four-sided faces whose straight sides can be shorter than the curved ones, where a
// choice by length would take the curved sides. Four runs and four coedges together mean that each
// run is a single coedge, so i and i + 2 are opposite sides.
int CflTestFace::FindOppositeStraightPair() {
    if (surfaceKind == 0 || loops != 1 || runs.size() != 4)
        return 0;
    const std::vector<int> coedges = FirstLoopCoEdges(face);
    if (coedges.size() != 4)
        return 0;
    int kinds[4], curved = 0;
    for (int k = 0; k < 4; ++k) {
        kinds[k] = CurveKindOf(coedges[static_cast<size_t>(k)]);
        if (kinds[k] != 0)
            ++curved;
    }
    if (curved != 2)
        return 0;
    // i can be only 0 or 1 here, so i + 2 stays inside the array. Requiring a line at i + 2 rules
    // out two straight sides that touch.
    const int i = kinds[0] == 0 ? 0 : (kinds[1] == 0 ? 1 : -1);
    if (i < 0 || kinds[i + 2] != 0)
        return 0;
    const int s1 = coedges[static_cast<size_t>(i)], s2 = coedges[static_cast<size_t>(i + 2)];
    // One straight side shorter than the side after it is enough to go on. If neither is shorter,
    // the choice by length in FindSpringCoedges decides.
    if (!(LengthOf(s1) < LengthOf(NextOf(s1))) && !(LengthOf(s2) < LengthOf(NextOf(s2))))
        return 0;
    if (!parallel(MidTangent(s1), MidTangent(s2)))
        return 0;
    spring1 = s1;
    spring2 = s2;
    // The runs must follow the chosen springs, because PickSpringRunsAlong looks them up when it
    // steps to the other pair of sides.
    for (const CflEdgeRun& r : runs)
        for (int c : r.coedges) {
            if (c == s1)
                run1 = r;
            if (c == s2)
                run2 = r;
        }
    oppositePair = 1;
    return 1;
}

// With two loops, each loop supplies its longest coedge. With one loop, at least four runs are
// needed; a three-sided face therefore ends with both springs 0 and can be recognised only by the
// corner tests.
int CflTestFace::FindSpringCoedges() {
    spring1 = spring2 = 0;
    oppositePair = 0;
    if (!candidate)
        return 0;
    if (loops == 2) {
        const std::vector<int> proper = ProperLoops(face);
        for (int i = 0; i < 2; ++i) {
            int best = 0;
            double bestLength = -1.0;
            for (int c : LoopCoEdges(proper[static_cast<size_t>(i)])) {
                const double l = LengthOf(c);
                if (l > bestLength)
                    bestLength = l, best = c;
            }
            (i == 0 ? spring1 : spring2) = best;
        }
    } else {
        BuildEdgeRuns();
        if (runs.size() > 3 && !FindOppositeStraightPair()) {
            // Starting from the smallest positive normal double means that a run of zero length is
            // not chosen.
            double b = DBL_MIN, c = DBL_MIN;
            int r1 = -1, r2 = -1;
            const int n = static_cast<int>(runs.size());
            for (int k = 0; k < n; ++k) {
                const double l = runs[static_cast<size_t>(k)].length;
                if (l > b) {
                    // A new longest run that touches the old one does not push it into second
                    // place, since springs should face each other; runs 0 and n - 1 count as
                    // touching because the loop is closed. For lengths 10, 2, 9, 2, run 0 leads,
                    // run 1 is second for a moment, then run 2 replaces it, so runs 0 and 2 are
                    // taken.
                    const bool successors =
                        r1 >= 0 && (r1 + 1 == k || k + 1 == r1 || (r1 == 0 && k == n - 1));
                    if (!successors) {
                        r2 = r1;
                        c = b;
                    }
                    r1 = k;
                    b = l;
                } else if (l > c) {
                    r2 = k;
                    c = l;
                }
            }
            if (r1 >= 0)
                run1 = runs[static_cast<size_t>(r1)], spring1 = run1.coedges[0];
            if (r2 >= 0)
                run2 = runs[static_cast<size_t>(r2)], spring2 = run2.coedges[0];
        }
    }
    if (loops == 2 || runs.size() > 3) {
        if (spring1 && spring2 && (NextOf(spring1) == spring2 || NextOf(spring2) == spring1)) {
            if (runs.empty())
                BuildEdgeRuns();
            if (runs.empty()) {
                spring1 = spring2 = 0;
                return 0;
            }
            size_t best = 0;
            for (size_t k = 1; k < runs.size(); ++k)
                if (runs[k].length > runs[best].length)
                    best = k;
            // Springs that directly follow one another are replaced by the longest run and the run
            // two places on. With four runs and the longest at index 1, the springs come from runs
            // 1 and 3.
            if (best + 2 < runs.size()) {
                run1 = runs[best];
                run2 = runs[best + 2];
                spring1 = run1.coedges[0];
                spring2 = run2.coedges[0];
            }
        }
        return MeasureSpringCurvatures();
    }
    spring1 = spring2 = 0;
    return 0;
}

// Gives the fillet tests another pair of springs when neither present spring follows the blend
// axis. With four runs both springs step to the next side, so runs 0 and 2 become 1 and 3 and
// `direction` is not consulted. Otherwise the first two runs within 10 degrees of `direction` are
// taken.
int CflTestFace::PickSpringRunsAlong(const QVVector& direction) {
    spring1 = spring2 = 0;
    oppositePair = 0;
    if (!candidate || loops != 1)
        return 0;
    if (runs.empty())
        BuildEdgeRuns();
    const size_t n = runs.size();
    if (n == 0)
        return 0;
    auto indexOf = [&](const CflEdgeRun& r) {
        for (size_t k = 0; k < n; ++k)
            if (!r.coedges.empty() && runs[k].coedges == r.coedges)
                return k;
        return n;
    };
    if (n == 4) {
        const size_t i1 = indexOf(run1), i2 = indexOf(run2);
        run1 = runs[i1 + 1 < n ? i1 + 1 : 0];
        run2 = runs[i2 + 1 < n ? i2 + 1 : 0];
        spring1 = run1.coedges[0];
        spring2 = run2.coedges[0];
    } else {
        int found = 0;
        double limit = 10.0 * kDegree - kEps;
        for (size_t k = 0; k < n && found < 2; ++k) {
            double a = kPi;
            if (!MidTangent(runs[k].coedges[0]).angle(direction, a))
                continue;
            // A coedge may run against the direction, so an angle of 175 degrees counts as 5.
            if (a < limit || kPi - a < limit) {
                (found == 0 ? run1 : run2) = runs[k];
                ++found;
            }
        }
        if (found < 2)
            return 0;
        spring1 = run1.coedges[0];
        spring2 = run2.coedges[0];
        // Two coedges in direct succession are not opposite sides of the face, so the pair is
        // refused.
        if (NextOf(spring1) == spring2) {
            spring1 = spring2 = 0;
            return 0;
        }
    }
    return MeasureSpringCurvatures();
}

int CflTestFace::MeasureSpringCurvatures() {
    if (!spring1 || !spring2)
        return 0;
    const QVPosition p = MidPos(spring1);
    const QVVector t1 = MidTangent(spring1);
    QVPosition closest;
    double param = 0.0;
    MILCoEdge s2(spring2);
    // The parameter comes from the edge but is used on the coedge, so the position check confirms
    // that both describe the same point. If they disagree, the middle of spring2 stands in and the
    // mismatch is reported.
    MILEdge(s2.GetEdge().GetTag()).GetClosestPointOn(p, closest, param);
    const MILResult<QVPosition> at = s2.GetPosAtParam(param);
    if (!(at.GetStatus() == MIL_OK && at.GetValue().distance(closest) < kEps)) {
        param = s2.GetMidParam().GetValue();
        Report("Parameter mismatch between Coedge and Edge", 1291);
    }
    const QVVector t2 = s2.GetTangentAtParam(param).GetValue();
    const double m = t1 % t2;
    const Principal pr = PrincipalAt(face, p);
    // The spring is first taken to run along d2, so that k1 bends across it; the swap serves a
    // spring along d1. On a cylinder of radius 5 with d1 and the spring along the axis, k1 is 0
    // and k2 is 0.2 in magnitude, and the swap makes crossCurvature 0.2.
    crossCurvature = std::fabs(pr.k1);
    alongCurvature = std::fabs(pr.k2);
    if (parallel(t1, pr.d1) == 1)
        std::swap(crossCurvature, alongCurvature);
    else if (!(std::fabs(m) < kEps))
        Report("Parametric Mesh non-aligned with edge", 1332);
    return 1;
}

// Kind and stage must be settled before the call, as both go into the set. Stage 1 becomes origin
// 0, stage 2 becomes origin 1, and the stage 0 of corners becomes origin 2, which neighbouring
// tests use to leave corner sets out. Kind 2 attaches nothing.
void CflTestFace::AttachParameterSet() {
    const int origin = stage == 1 ? 0 : (stage == 2 ? 1 : 2);
    AqvChamfil* set = nullptr;
    if (kind == 0)
        set = new AqvChamfer(face, spring1, spring2, origin);
    else if (kind == 1)
        set = new AqvFillet(face, spring1, spring2, origin);
    if (!set)
        return;
    AttachFaceChamfil(QVFace(face), set);
    set->ComputeConvexity();
}

// The set leaves the model face at once, so faces handled later in the same clean-up pass no
// longer see it.
void CflTestFace::Reject() {
    DetachFaceChamfil(QVFace(face));
    kind = 2;
    stage = 3;
}

// ---------------------------------------------------------------------------------------------
// Tester
// ---------------------------------------------------------------------------------------------

CflFaceTester::CflFaceTester(const AQVList<int>& faces, double areaLimit, double boxSide)
    : m_faces(faces), m_boxSide(boxSide) {
    // The examine limit decides which planes are looked at, the chamfer limit which faces may pass
    // the area-bound chamfer tests. With an areaLimit of 200 and a factor of 0.5, the limit is
    // 100.
    m_examineLimit = m_params.examineAreaFactor * areaLimit;
    m_chamferLimit = m_params.chamferAreaFactor * areaLimit;
}

void CflFaceTester::BuildTestFaces() {
    for (int i = 0; i < m_faces.GetCount(); ++i) {
        const int face = m_faces[i];
        NotifyIfDebugMarked(face);
        auto t = std::make_unique<CflTestFace>(face);
        // Faces that are refused are dropped here, so the later steps can rely on loops,
        // surfaceKind and area having been filled in.
        if (t->IsCandidateFace())
            m_testFaces.push_back(std::move(t));
    }
}

namespace {

// Flat across springs: the face does not bend across either spring coedge.
bool FlatAcrossSprings(const CflTestFace& t) {
    for (int c : {t.spring1, t.spring2}) {
        bool aligned = true;
        const double k = CrossCurvatureAt(t.face, c, aligned);
        // A spring that follows neither principal direction gives no usable curvature and is not
        // held against the face.
        if (aligned && !(std::fabs(k) < kEps))
            return false;
    }
    return true;
}

// The axis direction at a coedge: the principal direction of the smaller |curvature|.
bool AxisAlong(int face, int coedge, QVVector& axis) {
    const Principal p = PrincipalAt(face, MidPos(coedge));
    // Along a straight fillet of radius 2 the curvatures are 0.5 and 0, and the direction
    // belonging to 0 is the axis. It is written even if the angle check below then fails.
    axis = std::fabs(p.k1) > std::fabs(p.k2) ? p.d2 : p.d1;
    double a = 0.0;
    if (!MidTangent(coedge).angle(axis, a))
        return false;
    const double limit = 20.0 * kDegree - kEps;
    return a < limit || std::fabs(kPi - a) < limit || std::fabs(2 * kPi - a) < limit;
}

// If both springs fail, `axis` still holds the direction found at spring1, and the fillet tests
// pass it on to PickSpringRunsAlong.
bool BlendAxis(const CflTestFace& t, QVVector& axis) {
    if (AxisAlong(t.face, t.spring1, axis))
        return true;
    QVVector other;
    if (AxisAlong(t.face, t.spring2, other)) {
        axis = other;
        return true;
    }
    return false;
}

// True when the normal turns right-handed about the tangent of spring1 on its way to spring2,
// which tells one sense of bending from the other. Parallel normals give 0 and fail.
bool NormalTurn(const CflTestFace& t) {
    const QVVector n1 = NormalAt(t.face, MidPos(t.spring1)), n2 = NormalAt(t.face, MidPos(t.spring2));
    return (n1 * n2) % MidTangent(t.spring1) > kEps;
}

bool ThinQuadrilateral(const CflTestFace& t) {
    if (t.surfaceKind != 0 || t.loops != 1)
        return false;
    const std::vector<int> coedges = FirstLoopCoEdges(t.face);
    if (coedges.size() != 4)
        return false;
    for (int c : coedges)
        if (CurveKindOf(c) != 0)
            return false;
    return LengthOf(NextOf(t.spring1)) < LengthOf(t.spring1) &&
           LengthOf(NextOf(t.spring2)) < LengthOf(t.spring2);
}

// Equal curvature at one spring is enough to fail, because the face then bends there just as its
// neighbour does. A cylinder of radius 5 beside a plane compares 0.2 with 0 in magnitude and
// differs. A spring that is not aligned ends the test with true, as no comparison is possible.
bool CurvatureDiffersFromNeighbours(const CflTestFace& t) {
    for (int c : {t.spring1, t.spring2}) {
        bool ownAligned = true, neighbourAligned = true;
        const int partner = MILCoEdge(c).GetPartner().GetTag();
        const int neighbour = NeighbourAcross(c);
        if (!partner || !neighbour)
            continue;
        const double own = CrossCurvatureAt(t.face, c, ownAligned);
        double other = CrossCurvatureAt(neighbour, partner, neighbourAligned);
        // Curvature signs follow the surface's own sense, so a reversed neighbour is flipped
        // before the comparison.
        if (!MILFace(neighbour).GetSurface().IsSenseForward())
            other = -other;
        if (!ownAligned || !neighbourAligned)
            return true;
        if (std::fabs(own - other) < kEps)
            return false;
    }
    return true;
}

// Replaces the spring by the first coedge of the run at which the face is tangent to its neighbour.
bool TangentInRun(int face, const CflEdgeRun& run, double degrees, int& spring) {
    for (int c : run.coedges)
        if (Tangent(face, c, degrees, true, nullptr)) {
            spring = c;
            return true;
        }
    return false;
}

} // namespace

bool CflFaceTester::FirstChamferTest(CflTestFace& t) const {
    const CflFaceTestParams& p = m_params;
    if (FlatAcrossSprings(t) && std::fabs(t.crossCurvature) < kEps && t.area < m_chamferLimit) {
        QVVector m1, m2;
        if (ChamferAngle(t.face, t.spring1, p.chamferMinAngle, p.chamferMaxAngle, &m1, nullptr) &&
            ChamferAngle(t.face, t.spring2, p.chamferMinAngle, p.chamferMaxAngle, &m2, nullptr) &&
            PairAngle(m1, m2, p.chamferPairMinAngle, p.chamferPairMaxAngle, nullptr))
            return true;
    }
    // The second route tries the short sides of a flat four-sided face as springs. The chamfer
    // area limit is not applied on this route.
    if (!ThinQuadrilateral(t))
        return false;
    const int x1 = NextOf(t.spring1), x2 = NextOf(t.spring2);
    QVVector m1, m2;
    if (!ChamferAngle(t.face, x1, p.chamferMinAngle, p.chamferMaxAngle, &m1, nullptr) ||
        !ChamferAngle(t.face, x2, p.chamferMinAngle, p.chamferMaxAngle, &m2, nullptr) ||
        !PairAngle(m1, m2, p.chamferPairMinAngle, p.chamferPairMaxAngle, nullptr))
        return false;
    // The supports on either side of a shared corner must themselves meet in an edge. The springs
    // in `t` change only after this last check, so a refusal leaves them as they were for the
    // following tests.
    if (!SharesEdge(NeighbourAcross(t.spring1), NeighbourAcross(x1)) ||
        !SharesEdge(NeighbourAcross(t.spring2), NeighbourAcross(x2)))
        return false;
    t.spring1 = x1;
    t.spring2 = x2;
    return true;
}

bool CflFaceTester::SecondChamferTest(CflTestFace& t) const {
    const CflFaceTestParams& p = m_params;
    if (!p.secondChamferTest)
        return false;
    if (!FlatAcrossSprings(t) || !(std::fabs(t.crossCurvature) < kEps) || !(t.area < m_chamferLimit))
        return false;
    QVVector m1, m2;
    // The last condition is what sets this apart from the first route of FirstChamferTest: the
    // neighbours' normals have to be parallel, in the same or opposite directions, instead of
    // falling inside the pair window.
    return ChamferAngle(t.face, t.spring1, p.chamferMinAngle, p.chamferMaxAngle, &m1, nullptr) &&
           ChamferAngle(t.face, t.spring2, p.chamferMinAngle, p.chamferMaxAngle, &m2, nullptr) &&
           parallel(m1, m2) != 0;
}

bool CflFaceTester::FirstFilletTest(CflTestFace& t) const {
    const CflFaceTestParams& p = m_params;
    const double k = LargerRadiusCurvature(t);
    const double r = k > 0.0 ? 1.0 / k : 0.0;
    // Radius 0 stands for a face without curvature. The upper bound grows with the box side, so a
    // side of 0 makes this test and the second fillet test refuse.
    if (r == 0.0 || !(r < m_boxSide * p.boxRadiusFactor - kEps))
        return false;
    QVVector axis;
    if (!BlendAxis(t, axis) && !t.PickSpringRunsAlong(axis))
        return false;
    QVVector u, v;
    if (t.loops == 2 || t.oppositePair) {
        if (!Tangent(t.face, t.spring1, p.tangencyAngle, true, &u) ||
            !Tangent(t.face, t.spring2, p.tangencyAngle, true, &v))
            return false;
    } else {
        // A side made of several coedges may be tangent at just some of them, so the first tangent
        // coedge in each run becomes the spring. Tangent is then called once more to obtain the
        // side vectors.
        int s1 = 0, s2 = 0;
        if (!TangentInRun(t.face, t.run1, p.tangencyAngle, s1) ||
            !TangentInRun(t.face, t.run2, p.tangencyAngle, s2))
            return false;
        t.spring1 = s1;
        t.spring2 = s2;
        Tangent(t.face, s1, p.tangencyAngle, true, &u);
        Tangent(t.face, s2, p.tangencyAngle, true, &v);
    }
    double theta = 0.0;
    if (!PairAngle(u, v, p.filletPairMinAngle, 90.0, &theta))
        return false;
    // The radius cancels out, which leaves s >= 1 / filletAngleRatio. With a ratio of 2, theta
    // must be at least 60 degrees; supports at 90 degrees give s = 0.707 and r / s = 1.414 r,
    // which passes.
    const double s = std::sin(theta / 2.0);
    if (!(s > 0.0) || !(p.filletAngleRatio * r >= r / s))
        return false;
    return CurvatureDiffersFromNeighbours(t);
}

bool CflFaceTester::SecondFilletTest(CflTestFace& t) const {
    const CflFaceTestParams& p = m_params;
    if (!p.secondFilletTest)
        return false;
    QVVector axis;
    if (!BlendAxis(t, axis) && !t.PickSpringRunsAlong(axis))
        return false;
    const double k = LargerRadiusCurvature(t);
    const double r = k > 0.0 ? 1.0 / k : 0.0;
    if (r == 0.0 || !(r < m_boxSide * p.boxRadiusFactor - kEps))
        return false;
    if (!NormalTurn(t) || !(r < p.secondFilletMaxRadius))
        return false;
    const bool t1 = Tangent(t.face, t.spring1, p.tangencyAngle, true, nullptr);
    const bool t2 = Tangent(t.face, t.spring2, p.tangencyAngle, true, nullptr);
    // Exactly one spring has to be tangent to its neighbour. The other one must then meet its
    // neighbour at an angle inside the second fillet window.
    if (t1 == t2)
        return false;
    return ChamferAngle(t.face, t1 ? t.spring2 : t.spring1, p.secondFilletMinAngle, p.secondFilletMaxAngle,
                        nullptr, nullptr);
}

bool CflFaceTester::CornerChamferTest(const CflTestFace& t) const {
    if (t.loops != 1 || t.surfaceKind != 0 || !(t.area < m_chamferLimit))
        return false;
    const std::vector<int> coedges = FirstLoopCoEdges(t.face);
    if (coedges.size() != 3 && coedges.size() != 4)
        return false;
    int count = 0;
    for (int c : coedges) {
        const int n = NeighbourAcross(c);
        const AqvChamfil* set = SetOf(n);
        // Origin 2 marks corners, which do not count as chamfers running into this one. The
        // neighbour must also be larger than the corner face itself.
        if (set && set->GetType() == 2 && set->GetOrigin() != 2 && AreaOf(n) > t.area)
            ++count;
    }
    return count == 3;
}

bool CflFaceTester::CornerFilletTest(const CflTestFace& t) const {
    if (t.loops != 1 || t.surfaceKind < 1 || t.surfaceKind > 4)
        return false;
    const std::vector<int> coedges = FirstLoopCoEdges(t.face);
    if (coedges.size() <= 2)
        return false;
    // n counts tangent sides, i those tangent sides whose neighbour has a type 1 set of origin 1,
    // nn the neighbours with a set that is not a corner, and s those among them that have a spring
    // on this face.
    int n = 0, i = 0, nn = 0, s = 0;
    for (int c : coedges) {
        const AqvChamfil* set = SetOf(NeighbourAcross(c));
        if (Tangent(t.face, c, m_params.tangencyAngle, true, nullptr)) {
            ++n;
            if (set && set->GetType() == 1 && set->GetOrigin() == 1)
                ++i;
        }
        if (set && set->GetOrigin() != 2) {
            ++nn;
            const int a = MILCoEdge(set->GetSpring1()).GetPartner().GetFace().GetTag();
            const int b = MILCoEdge(set->GetSpring2()).GetPartner().GetFace().GetTag();
            // A neighbour with a spring on this face rests on it as a support instead of running
            // into it, so the conditions below allow at most one when all sides are tangent.
            if (a == t.face || b == t.face)
                ++s;
        }
    }
    const int count = static_cast<int>(coedges.size());
    const bool allTangent = n == count;
    if (t.surfaceKind == 3)
        return (allTangent && s <= 1) || (count == n + 1 && i > 1);
    // A three-sided spherical patch between three tangent fillets gives n = 3, nn = 3 and s = 0
    // and passes. With one side not tangent, at least two sides must count in i.
    return (allTangent && nn >= 2 && s <= 1) || (count == n + 1 && i > 1);
}

// The first loop decides faces by their own springs; the second must wait for it, because corners
// are recognised by the sets on their neighbours. Corner sets get origin 2, which both corner
// tests leave out of their counts, so the order of faces in the second loop does not change its
// result.
int CflFaceTester::ClassifyTestFaces() {
    std::vector<CflTestFace*> examined;
    for (auto& t : m_testFaces) {
        NotifyIfDebugMarked(t->face);
        if (t->surfaceKind != 0 || t->area <= m_examineLimit) {
            t->FindSpringCoedges();
            examined.push_back(t.get());
        }
    }
    int decided = 0;
    for (CflTestFace* t : examined) {
        if (!t->spring1 || !t->spring2)
            continue;
        // The first test that succeeds wins, so chamfers take precedence over fillets.
        if (FirstChamferTest(*t))
            t->kind = 0, t->stage = 1;
        else if (SecondChamferTest(*t))
            t->kind = 0, t->stage = 2;
        else if (FirstFilletTest(*t))
            t->kind = 1, t->stage = 1;
        else if (SecondFilletTest(*t))
            t->kind = 1, t->stage = 2;
        if (t->kind != 2) {
            t->AttachParameterSet();
            ++decided;
        }
    }
    for (CflTestFace* t : examined) {
        if (t->kind != 2)
            continue;
        if (CornerChamferTest(*t))
            t->kind = 0;
        else if (CornerFilletTest(*t))
            t->kind = 1;
        else
            continue;
        // Set before attaching, because AttachParameterSet derives the corner origin from the
        // stage.
        t->stage = 0;
        t->AttachParameterSet();
        ++decided;
    }
    return decided;
}

namespace {

// The neighbour continues the face's surface across the spring coedge.
bool ContinuesSurface(const CflTestFace& t, int spring) {
    const int n = NeighbourAcross(spring);
    if (!n || SurfaceKindOf(n) != t.surfaceKind)
        return false;
    const MILFace a(t.face), b(n);
    if (t.surfaceKind == 1) {
        QVPosition pa, pb;
        double ra = 0, rb = 0, ha = 0, hb = 0;
        QVUnitVector xa, xb;
        if (a.GetConeParams(pa, ra, ha, xa).GetStatus() != MIL_OK ||
            b.GetConeParams(pb, rb, hb, xb).GetStatus() != MIL_OK)
            return false;
        if (!(std::fabs(ra - rb) < kEps) || !(std::fabs(ha - hb) < kEps))
            return false;
        const QVPosition mid = MidPos(spring);
        // qa and qb are the points on the two axes level with the middle of the spring. Equal
        // radii and cone angles are not enough: if the axes lie on opposite sides, the directions
        // give -1, the faces form an S-bend and neither continues the other.
        const QVPosition qa = pa + xa * ((mid - pa) % xa), qb = pb + xb * ((mid - pb) % xb);
        return normalise(qa - mid) % normalise(qb - mid) > kEps;
    }
    if (t.surfaceKind == 2) {
        QVPosition ca, cb;
        double ra = 0, rb = 0;
        if (a.GetSphereParams(ca, ra).GetStatus() != MIL_OK ||
            b.GetSphereParams(cb, rb).GetStatus() != MIL_OK)
            return false;
        return std::fabs(ra - rb) < kEps && ca.distance(cb) < kEps;
    }
    if (t.surfaceKind == 3) {
        QVPosition ca, cb;
        double ma = 0, mb = 0, na = 0, nb = 0;
        QVUnitVector xa, xb;
        if (a.GetTorusParams(ca, ma, na, xa).GetStatus() != MIL_OK ||
            b.GetTorusParams(cb, mb, nb, xb).GetStatus() != MIL_OK)
            return false;
        return std::fabs(ma - mb) < kEps && std::fabs(na - nb) < kEps;
    }
    // Planes count as continuing by kind alone, while kind 4 has no parameters to compare and
    // counts as not continuing.
    return t.surfaceKind == 0;
}

double MeanRadius(const AqvChamfil* set) {
    return (set->GetParameterValue(0) + set->GetParameterValue(1)) / 2.0;
}

bool IsSpring(const CflTestFace& t, int coedge) {
    return coedge == t.spring1 || coedge == t.spring2;
}

} // namespace

void CflFaceTester::CleanUpTestFaces() {
    // Prune.
    std::vector<std::unique_ptr<CflTestFace>> kept;
    // This pass finishes before the next one starts, so the radius and corner checks below no
    // longer meet the sets removed here.
    for (auto& owned : m_testFaces) {
        CflTestFace& t = *owned;
        NotifyIfDebugMarked(t.face);
        bool drop = false;
        if (t.stage == 1) {
            bool allCarry = true;
            for (int c : FirstLoopCoEdges(t.face))
                if (!SetOf(NeighbourAcross(c)))
                    allCarry = false;
            if (allCarry) {
                const double own = LargerRadiusCurvature(t);
                if (t.runs.empty())
                    t.BuildEdgeRuns();
                for (const CflEdgeRun& r : t.runs) {
                    const int c = r.coedges[0];
                    if (IsSpring(t, c))
                        continue;
                    const Principal p = PrincipalAt(NeighbourAcross(c), MidPos(c));
                    // A stage 1 face surrounded by recognised faces gives way when a neighbour at
                    // a non-spring run bends over 5 percent more sharply. With an own curvature of
                    // 0.5 (radius 2), a neighbour above 0.525 (radius below about 1.905) causes
                    // the drop.
                    if (std::max(std::fabs(p.k1), std::fabs(p.k2)) > 1.05 * own + kEps) {
                        drop = true;
                        break;
                    }
                }
                if (drop)
                    DetachFaceChamfil(QVFace(t.face));
            }
        }
        if (!drop && t.kind == 2)
            drop = true;
        if (!drop && t.kind == 0 && (t.stage == 1 || t.stage == 2)) {
            const double a = AreaOf(t.face);
            const int n1 = NeighbourAcross(t.spring1), n2 = NeighbourAcross(t.spring2);
            const double a1 = AreaOf(n1), a2 = AreaOf(n2);
            // A chamfer should be smaller than what it joins. With an area of 10 between
            // neighbours of 8 and 50 it stays, unless the neighbour of 8 carries a set itself;
            // neighbours of 8 and 9 reject it in either case.
            if ((SetOf(n1) && a1 <= a) || (SetOf(n2) && a2 <= a) || (a1 < a && a2 < a)) {
                t.Reject();
                drop = true;
            }
        }
        if (!drop)
            kept.push_back(std::move(owned));
    }
    m_testFaces = std::move(kept);

    for (auto& owned : m_testFaces) {
        CflTestFace& t = *owned;
        const AqvChamfil* own = SetOf(t.face);
        if (own && own->GetType() == 1 && own->GetOrigin() != 2) {
            double sum = 0.0;
            int count = 0;
            for (int c : FirstLoopCoEdges(t.face)) {
                const AqvChamfil* set = SetOf(NeighbourAcross(c));
                if (set && set->GetType() == 1 && set->GetOrigin() != 2)
                    sum += MeanRadius(set), ++count;
            }
            // Compares the fillet with the average of the adjoining fillets, corners excluded.
            // With a factor of 3 and neighbours of radius 1 and 3, the average is 2 and an own
            // mean radius above 6 is rejected. Without such neighbours the check is skipped, which
            // also avoids dividing by zero.
            if (count > 0 && MeanRadius(own) > m_params.radiusOutlierFactor * (sum / count) + kEps) {
                t.Reject();
                continue;
            }
        }
        if (t.kind == 0 && (t.stage == 1 || t.stage == 2)) {
            const AqvChamfil* s1 = SetOf(NeighbourAcross(t.spring1));
            const AqvChamfil* s2 = SetOf(NeighbourAcross(t.spring2));
            // A face whose two supports are both sets of type 2 and not corners lies between them
            // and does not join two base faces, so it is given up.
            if (s1 && s2 && s1->GetType() == 2 && s2->GetType() == 2 && s1->GetOrigin() != 2 &&
                s2->GetOrigin() != 2) {
                t.Reject();
                continue;
            }
        }
        if (t.kind == 2)
            continue;
        if (t.kind == 0 && t.surfaceKind == 1 && t.loops == 2 && !m_params.keepTwoLoopConicalChamfers) {
            t.Reject();
            continue;
        }
        if (t.kind == 1) {
            if (t.stage == 0)
                continue;
            // A face that merely carries on the surface beyond its spring is part of that surface
            // and does not blend into it.
            if (ContinuesSurface(t, t.spring1) || ContinuesSurface(t, t.spring2)) {
                t.Reject();
                continue;
            }
        }
        if (t.stage != 0 && t.loops == 1 && FirstLoopCoEdges(t.face).size() > 2)
            CornerStep(t);
    }
}

// Takes a second look at a decided four-sided face now that neighbouring sets exist, and either
// keeps it, rejects it or turns it into a corner of the same kind.
void CflFaceTester::CornerStep(CflTestFace& t) const {
    if (t.kind == 2)
        return;
    if (t.kind == 1 && t.surfaceKind != 1 && t.surfaceKind != 3 && t.surfaceKind != 4)
        return;
    if (t.runs.empty())
        t.BuildEdgeRuns();
    if (t.runs.size() != 4)
        return;
    const std::vector<int> coedges = FirstLoopCoEdges(t.face);
    int j = 0, k = 0;
    for (size_t i = 0; i < coedges.size() && i < 4; ++i) {
        const AqvChamfil* set = SetOf(NeighbourAcross(coedges[i]));
        if (!set)
            continue;
        if (set->GetType() == 2)
            ++j;
        if (set->GetOrigin() != 2)
            ++k;
    }
    // The old set has to come off first, since the new one records origin 2 in place of the
    // earlier origin. Pointers to the old set should not be used after this.
    auto makeCorner = [&]() {
        DetachFaceChamfil(QVFace(t.face));
        t.stage = 0;
        t.AttachParameterSet();
    };
    if (t.kind == 0) {
        // Three neighbours of type 2 mean that three chamfers run into this face, which makes it
        // their corner.
        if (j == 3)
            makeCorner();
        return;
    }
    if (k <= 1)
        return;
    bool allTangent = true;
    for (int c : coedges)
        if (!Tangent(t.face, c, 10.0, false, nullptr))
            allTangent = false;
    const AqvChamfil* s1 = SetOf(NeighbourAcross(t.spring1));
    const AqvChamfil* s2 = SetOf(NeighbourAcross(t.spring2));
    const double curvature = LargerRadiusCurvature(t);
    const double radius = curvature > 0.0 ? 1.0 / curvature : 0.0;
    // A fillet resting on two recognised faces is rejected if it is not tangent all round and its
    // radius exceeds parameter 1 of both, so a larger radius than just one of them does not remove
    // it.
    if (s1 && s2 && !allTangent && radius > s1->GetParameterValue(1) + kEps &&
        radius > s2->GetParameterValue(1) + kEps) {
        t.Reject();
        return;
    }
    if (!s1 && !s2)
        return;
    int same = 0;
    for (int c : coedges) {
        if (IsSpring(t, c))
            continue;
        const int n = NeighbourAcross(c);
        const AqvChamfil* set = SetOf(n);
        if (!set || set->GetType() != 1)
            continue;
        // Returns the curvature along the coedge, accepting a principal direction within 20
        // degrees either way. Real results are absolute values, so -1 can only mean that neither
        // direction fits.
        auto along = [&](int face) {
            const Principal p = PrincipalAt(face, MidPos(c));
            const QVVector tangent = MidTangent(c);
            double a = 0.0;
            const double limit = 20.0 * kDegree - kEps;
            if (tangent.angle(p.d1, a) && (a < limit || kPi - a < limit))
                return std::fabs(p.k1);
            if (tangent.angle(p.d2, a) && (a < limit || kPi - a < limit))
                return std::fabs(p.k2);
            return -1.0;
        };
        if (std::fabs(along(t.face) - along(n)) < kEps)
            ++same;
    }
    // Two matching ends mean that the fillet passes on into further fillets of the same
    // cross-section, so it is a link in a chain and keeps its set. Without them, a face tangent on
    // all sides becomes a corner.
    const bool c = same > 1;
    AqvChamfil* own = SetOf(t.face);
    if (allTangent && own)
        own->SetTangentEverywhere(1);
    if (!c && allTangent)
        makeCorner();
}

// Appends to whatever the list already holds, and the returned count includes those earlier
// entries. The pointers are the ones held by the face attributes, not copies.
int CflFaceTester::CollectParameterSets(AQVList<AqvChamfil*>& result) const {
    for (const auto& t : m_testFaces) {
        NotifyIfDebugMarked(t->face);
        if (AqvChamfil* set = SetOf(t->face))
            result.Append(set);
    }
    return result.GetCount();
}

// An empty `faces` list means the whole body, and a body of 0 then leaves nothing to examine.
void RunCflFaceTests(int body, const AQVList<int>& faces, double areaLimit, AQVList<AqvChamfil*>& result) {
    const QVBody b(body);
    AQVList<int> examined;
    if (faces.GetCount() > 0) {
        examined = faces;
    } else {
        QVTagList all;
        if (body)
            b.GetAllFaces(all);
        for (int i = 0; i < all.GetCount(); ++i)
            examined.Append(all[i]);
    }
    int count = examined.GetCount();
    aqv_notify_application(CodeOf(AQV_EVENT_CATEGORY, "CHAMFIL_FACES_TO_PROCESS"), &count);
    double limit = areaLimit;
    // For a whole body the caller's areaLimit is replaced by the area of its largest plane. A body
    // without planes gets limit 0, and the area-bound chamfer tests then refuse even curved faces,
    // whose stored area is 0.
    if (faces.GetCount() == 0) {
        limit = 0.0;
        for (int i = 0; i < examined.GetCount(); ++i)
            if (SurfaceKindOf(examined[i]) == 0)
                limit = std::max(limit, AreaOf(examined[i]));
    }
    // The longest box dimension scales the largest fillet radius. It stays 0 without a body or
    // with an empty box, and the two spring-based fillet tests then find nothing.
    double side = 0.0;
    if (body) {
        const QVBox box = b.GetBox();
        if (!box.empty()) {
            const QVVector d = box.high() - box.low();
            side = std::max({std::fabs(d.x()), std::fabs(d.y()), std::fabs(d.z())});
        }
    }
    CflFaceTester tester(examined, limit, side);
    tester.BuildTestFaces();
    tester.ClassifyTestFaces();
    tester.CleanUpTestFaces();
    tester.CollectParameterSets(result);
}
