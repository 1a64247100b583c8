/*
 * Groups faces of a solid by the axis they turn about and measures how far such a group reaches
 * along it. GetFaceRevolutionAxis reads the axis of one face, and AQVRevFaceChain::AddFace
 * compares it with the axis the chain holds before it takes the face and its same-surface
 * neighbours. BuildRevolvedFaceChain stops at the first seed accepted, while
 * CollectRevolvedFaceChains starts a fresh chain for each face not yet covered. The axis belongs
 * to the chain object and is set by the first face accepted, so the order in which faces are
 * offered decides it.
 */
#include "profiles/revolution/RevolvedFaceChains.h"

#include <algorithm>
#include <vector>

#include "MIL/para/MDL/MILFace.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceRadii.h"
#include "modelutil/FaceSurfaceParams.h"
#include "profiles/revolution/RevolutionGeometry.h"
#include "profiles/revolution/RevolvedFaceSets.h"

namespace {

// Opposite directions count as parallel: (0,0,1) and (0,0,-1) give d = -1, which the second range
// accepts. The tolerance applies to the cosine, so the angle let through is about sqrt(2 *
// QV_RESABS), not QV_RESABS.
bool ChainParallel(const QVVector& a, const QVVector& b) {
    const QVUnitVector u = normalise(a), v = normalise(b);
    const double d = std::clamp(u % v, -1.0, 1.0);
    return (d > 1.0 - QV_RESABS && d < 1.0 + QV_RESABS) || (d > -1.0 - QV_RESABS && d < -1.0 + QV_RESABS);
}

void ChainAddAll(const AQVList<int>& from, AQVList<int>& to) {
    to.AddAllUnique(from);
}

} // namespace

int AQVRevFaceChain::AddFace(int face) {
    if (!face)
        return 0;
    // A sphere has no axis direction of its own, so as a first face it would fail the length test
    // below. It gets a fixed direction here and brings in no neighbours, and later faces must then
    // be parallel to (1,0,0).
    if (!m_hasAxis && GetResolvedSurfaceType(face) == 2) {
        m_axisDirection = QVVector(1, 0, 0);
        QVUnitVector ignored;
        GetFaceRevolutionAxis(face, ignored, &m_axisPoint);
        m_hasAxis = true;
        m_faces.AddUnique(face);
        return 1;
    }
    QVUnitVector axis;
    QVPosition point;
    if (!GetFaceRevolutionAxis(face, axis, &point))
        return 0;
    if (!m_hasAxis) {
        // A null direction must not become the chain's axis, since no later face could be found
        // parallel to it.
        if (axis.len() < QV_RESABS)
            return 0;
        m_axisDirection = axis;
        m_axisPoint = point;
        m_hasAxis = true;
    } else if (!ChainParallel(axis, m_axisDirection)) {
        return 0;
    }
    // The seed goes in first because CollectRevolvedFaceChain puts it last in its own list; the
    // unique add then keeps it ahead of its neighbours.
    m_faces.AddUnique(face);
    AQVList<int> same;
    CollectRevolvedFaceChain(face, same);
    m_faces.AddAllUnique(same);
    return 1;
}

// A refusal also drops the faces that earlier calls put in, but the axis stays set.
// CollectRevolvedFaceChains uses a new chain for each seed and so loses nothing by this.
int AQVRevFaceChain::AddFaceChecked(int face) {
    if (AddFace(face))
        return 1;
    m_faces.RemoveAll();
    m_second.RemoveAll();
    m_third.RemoveAll();
    m_fourth.RemoveAll();
    return 0;
}

bool GetFaceRevolutionAxis(int face, QVUnitVector& axisDirection, QVPosition* axisPoint) {
    int kind = 7, approximated = 0;
    QVPosition position;
    QVUnitVector direction;
    double first = 0.0, second = 0.0;
    const MILResult<int> r =
        GetFaceSurfaceParamsEx(MILFace(face), kind, approximated, position, direction, first, second);
    if (r.GetStatus() != MIL_OK || r.GetValue() != 1)
        return false;
    // Kinds 1, 2, 3 and 6 remain. Both outputs are written only after this test, so a refused face
    // leaves them as they were.
    if (kind == 0 || kind == 4 || kind == 5 || kind == 7)
        return false;
    axisDirection = direction;
    if (axisPoint)
        *axisPoint = position;
    return true;
}

bool GetRevolvedChainAxialExtent(int face, const QVVector& axisDirection, QVPosition& firstEnd,
                                 QVPosition& secondEnd, double& firstRadius, double& secondRadius) {
    int type = 7, fromCache = 0;
    if (MILFace(face).GetSimplifiedSurfaceType(type, fromCache).GetStatus() != MIL_OK)
        type = 7;
    // A failed type query reads 7 and is let through: the kind of each face in the chain then
    // decides whether anything is measured.
    if (type == 0 || type == 4 || type == 5)
        return false;

    AQVList<int> chain;
    CollectRevolvedFaceChain(face, chain);
    chain.AddUnique(face);
    std::vector<QVPosition> points;
    std::vector<double> radii;
    for (int i = 0; i < chain.GetCount(); ++i) {
        const MILFace f(chain[i]);
        int kind = 7, approximated = 0;
        QVPosition position;
        QVUnitVector direction;
        double a = 0.0, b = 0.0;
        GetFaceSurfaceParamsEx(f, kind, approximated, position, direction, a, b);
        QVPosition p, q;
        double rp = 0.0, rq = 0.0;
        MILResult<int> measured(0);
        switch (kind) {
        case 1:
            measured = GetConicalFaceEndRadii(f, p, q, rp, rq);
            break;
        case 2:
            measured = GetSphericalFaceEndRadii(f, axisDirection, p, q, rp, rq);
            break;
        case 3:
            measured = GetToroidalFaceEndRadii(f, p, q, rp, rq);
            break;
        case 6:
            measured = GetRevolvedFaceEndRadii(f, p, q, rp, rq);
            break;
        default:
            // No end measure for this kind (a face of unknown type among them): it adds no point.
            continue;
        }
        if (measured.GetStatus() != MIL_OK || measured.GetValue() != 1)
            continue;
        // Each measured face adds two entries to both lists in step, so one index finds an end
        // point and its radius.
        points.push_back(p);
        radii.push_back(rp);
        points.push_back(q);
        radii.push_back(rq);
    }
    const int n = static_cast<int>(points.size());
    if (n <= 1)
        return false;
    int bj = 0, bk = 1;
    // Every pair is compared, because the ends of the whole chain may come from different faces.
    // With ends at 0 and 10 on one face and 10 and 25 on the next, pair (0, 3) wins with 25, and
    // the radii at 0 and 25 are returned. The first end is the one measured earlier, not the lower
    // one along the axis.
    double best = points[0].distance(points[1]);
    for (int j = 0; j < n; ++j) {
        for (int k = j + 1; k < n; ++k) {
            const double d = points[j].distance(points[k]);
            if (d > best) {
                best = d;
                bj = j;
                bk = k;
            }
        }
    }
    firstEnd = points[bj];
    secondEnd = points[bk];
    firstRadius = radii[bj];
    secondRadius = radii[bk];
    return true;
}

int BuildRevolvedFaceChain(const AQVList<int>& faces, AQVList<int>& chainFaces, AQVList<int>& second,
                           AQVList<int>& third, AQVList<int>& fourth, QVVector* axisDirection,
                           QVPosition* axisPoint) {
    AQVRevFaceChain chain(0);
    bool accepted = false;
    // A refused face leaves the chain without an axis or faces, so the next one is offered to a
    // chain that is still blank.
    for (int i = 0; i < faces.GetCount() && !accepted; ++i)
        accepted = chain.AddFace(faces[i]) != 0;
    if (chain.GetFaces().GetCount() == 0)
        return 0;
    chainFaces = chain.GetFaces();
    second = chain.GetSecondFaces();
    third = chain.GetThirdFaces();
    fourth = chain.GetFourthFaces();
    if (axisDirection)
        *axisDirection = chain.GetAxisDirection();
    if (axisPoint)
        *axisPoint = chain.GetAxisPoint();
    return accepted ? 1 : 0;
}

int CollectRevolvedFaceChains(const AQVList<int>& faces, AQVList<int>& chainFaces, AQVList<int>& second,
                              AQVList<int>& third, AQVList<int>& fourth, int mode, QVVector* axisDirection,
                              QVPosition* axisPoint) {
    if (mode == 2)
        return 0;
    bool accepted = false;
    QVVector keptDirection;
    QVPosition keptPoint;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int face = faces[i];
        // The output list doubles as the record of what is done. If two halves of one cylinder are
        // listed, the chain of the first brings in the second, which is then skipped. Faces the
        // caller left in the list are skipped as well.
        if (chainFaces.Find(face))
            continue;
        AQVRevFaceChain chain(mode == 0 ? 1 : 0);
        const bool took = chain.AddFaceChecked(face) != 0;
        ChainAddAll(chain.GetFaces(), chainFaces);
        ChainAddAll(chain.GetSecondFaces(), second);
        ChainAddAll(chain.GetThirdFaces(), third);
        ChainAddAll(chain.GetFourthFaces(), fourth);
        // A later refusal must not overwrite the axis kept from an earlier chain.
        if (took) {
            accepted = true;
            keptDirection = chain.GetAxisDirection();
            keptPoint = chain.GetAxisPoint();
        }
    }
    if (axisDirection)
        *axisDirection = keptDirection;
    if (axisPoint)
        *axisPoint = keptPoint;
    return accepted && chainFaces.GetCount() > 0 ? 1 : 0;
}

bool ArePointPairsOnAxisLine(const QVPosition (*records)[4], int count, const QVUnitVector& axisDirection) {
    if (count <= 1 || !records)
        return true;
    const QVPosition& p = records[0][0];
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < 2; ++j) {
            if (i == 0 && j == 0)
                continue;
            const QVPosition& q = records[i][j];
            // The direction between two nearly coincident points means nothing, so such a point
            // passes without the parallel test.
            if ((q - p).len() < QV_RESABS)
                continue;
            // The point may lie on either side of the first: with p at the origin and axis
            // (0,0,1), q at (0,0,-5) gives a cosine of -1 and passes.
            if (!ChainParallel(q - p, axisDirection))
                return false;
        }
    }
    return true;
}
