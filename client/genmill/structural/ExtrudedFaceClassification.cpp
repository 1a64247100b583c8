// The classification pass of the extruded feature analyzer: lateral edges of the walls, the border
// faces along them, the caps, opposite caps and border faces that touch the walls within the depth,
// the walls and caps that open onto faces outside the feature, and the open caps taken back that are
// no larger than the feature body's end cap.
#include <cmath>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MILEdgeConvexity.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "genmill/structural/QVExtrudedFeatureAnalyzer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/revolution/FaceSetAdjacency.h"

namespace {

// The null vector stands for "no plane normal". Its dot product with any direction is 0, so
// CollectCapFaces treats such a face as neither along nor against the sweep.
QVUnitVector ClassifiedPlanarNormal(int face) {
    const MILResult<QVUnitVector> n = GetPlanarFaceNormal(MILFace(face));
    return n.IsOk() ? n.Value() : QVUnitVector(QVVector(0, 0, 0));
}

} // namespace

// The order matters: the cap search skips faces already known as border, the separation needs
// walls, caps and border together, and the recovery picks from the open caps that the separation
// set aside. A failing step stops the ones after it except the recovery, which runs either way.
// The result is 0 whenever a start face is given.
QVOutcome QVExtrudedFeatureAnalyzer::ClassifyFaces(int startFace, const QVTagList& profile,
                                                   const QVUnitVector& direction) {
    if (startFace == 0) return QVOutcome(IqvErrorCode(kIqvWrongInputs));
    QVOutcome r = CollectBorderFaces(profile, direction);
    if (r.IsOk()) r = CollectCapFaces(startFace, profile, direction);
    if (r.IsOk()) r = SeparateOpenFaces();
    RecoverOpenCapFaces();
    return QVOutcome(0);
}

// Takes the faces on both sides of each lateral edge and then drops the walls. If a lateral edge
// lies between wall 12 and face 30, both are added, 12 is removed again and 30 stays as border.
// Faces already in the border list are kept.
QVOutcome QVExtrudedFeatureAnalyzer::CollectBorderFaces(const QVTagList& profile, const QVUnitVector& direction) {
    if (profile.num_entry() == 0 || direction == QVNullVector) return QVOutcome(IqvErrorCode(kIqvWrongInputs));
    CollectLateralEdges(profile, direction);
    AQVList<int> border = m_faceSet.GetBorderFaces();
    const AQVList<int> lateral = m_faceSet.GetLateralEdges();
    for (int i = 0; i < lateral.GetCount(); ++i) {
        QVFace first, second;
        GetEdgeFaces(QVEdge(lateral[i]), first, second);
        if (!first.IsNull()) border.AddUnique(first.GetTag());
        if (!second.IsNull()) border.AddUnique(second.GetTag());
    }
    const AQVList<int> walls = m_faceSet.GetWallFaces();
    for (int i = 0; i < walls.GetCount(); ++i) border.Remove(walls[i]);
    m_faceSet.SetBorderFaces(border);
    return QVOutcome(0);
}

// A wall edge is lateral when it touches a profile vertex and leaves it at the taper angle to the
// sweep direction. The list found here replaces the earlier one.
QVOutcome QVExtrudedFeatureAnalyzer::CollectLateralEdges(const QVTagList& profile, const QVUnitVector& direction) {
    const AQVList<int> walls = m_faceSet.GetWallFaces();
    QVTagList candidates;
    for (int i = 0; i < walls.GetCount(); ++i) {
        QVTagList edges;
        GetFaceEdges(MILFace(walls[i]), edges);
        candidates.PushAllUnique(edges);
    }
    QVTagList profileVertices;
    for (int i = 0; i < profile.num_entry(); ++i) {
        const QVEdge edge = QVCoEdge(profile[i]).GetEdge();
        profileVertices.PushUnique(edge.GetStartVertex().GetTag());
        profileVertices.PushUnique(edge.GetEndVertex().GetTag());
    }
    // The angle measured below carries no sign, so the taper is compared by its size.
    const double taper = std::fabs(m_faceSet.GetTaperAngle());
    AQVList<int> lateral;
    for (int i = 0; i < candidates.num_entry(); ++i) {
        const QVEdge edge(candidates[i]);
        const int vs = edge.GetStartVertex().GetTag(), ve = edge.GetEndVertex().GetTag();
        QVPosition a, b;
        if (!GetEdgeEndPoints(edge, &a, &b)) continue;
        QVVector w;
        // The vector must lead away from the profile. For a straight wall with taper 0, an edge
        // stored as running towards the profile would otherwise measure half a turn instead of 0
        // and be lost. Tag 0 is not matched, so an edge without vertices cannot pair with another
        // one.
        if (vs != 0 && profileVertices.find(vs)) w = b - a;
        else if (ve != 0 && profileVertices.find(ve)) w = a - b;
        else continue;
        const QVUnitVector u = normalise(w);
        if (u == QVNullVector) continue;
        double alpha = 0.0;
        if (!direction.angle(u, alpha)) continue;
        if (std::fabs(alpha - taper) < QV_RESABS) lateral.AddUnique(edge.GetTag());
    }
    m_faceSet.SetLateralEdges(lateral);
    return QVOutcome(0);
}

// Walks the coedges of the walls and sorts the faces across them by height, normal and convexity.
// The profile body and depth must already be in the face set, so the feature body is made before
// this pass.
QVOutcome QVExtrudedFeatureAnalyzer::CollectCapFaces(int startFace, const QVTagList& profile,
                                                     const QVUnitVector& direction) {
    const int profileBody = m_faceSet.GetProfileBody();
    if (startFace == 0 || profileBody == 0 || profile.num_entry() == 0)
        return QVOutcome(IqvErrorCode(kIqvWrongInputs));
    const QVBox box = QVBody(profileBody).GetFirstFace().GetBox();
    const QVCoEdge reference(profile[0]);
    const double depth = m_faceSet.GetDepth();
    const double taper = m_faceSet.GetTaperAngle();
    const int negate = m_mode == 1 ? 1 : 0;
    AQVList<int> caps = m_faceSet.GetCapFaces();
    AQVList<int> opposite = m_faceSet.GetOppositeCapFaces();
    const AQVList<int> walls = m_faceSet.GetWallFaces();
    AQVList<int> border = m_faceSet.GetBorderFaces();
    for (int i = 0; i < walls.GetCount(); ++i) {
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(walls[i]), &coedges);
        for (int j = 0; j < coedges.num_entry(); ++j) {
            const QVCoEdge c(coedges[j]);
            const int across = c.GetAdjacentFace().GetTag();
            // The border list grows inside this loop, so a face put there through one coedge is
            // skipped at the later ones.
            if (across == 0 || across == startFace || walls.Find(across) || border.Find(across)) continue;
            double e1 = 0.0;
            if (!MeasureCoEdgeHeight(box, taper, reference, c, e1, direction, 1, negate) || e1 > depth + QV_RESABS)
                continue;
            double cosine = ClassifiedPlanarNormal(across) % direction;
            // Rounding can push the dot product of two unit vectors slightly past 1 or -1; the
            // clamp brings it back into range.
            cosine = std::fmax(-1.0, std::fmin(1.0, cosine));
            const bool same = 1.0 - QV_RESABS < cosine && cosine < 1.0 + QV_RESABS;
            const bool against = -1.0 - QV_RESABS < cosine && cosine < QV_RESABS - 1.0;
            const int code = c.GetConvexity();
            const bool convex = code == EDGE_CONVEX || code == EDGE_SMOOTH_CONVEX;
            bool cap = false;
            // A face that is not square to the sweep becomes border at a convex coedge in mode 1
            // or a non-convex one in mode 0. Otherwise it goes on with cap unset and can only end
            // among the opposite caps.
            if (!same && !against) {
                if ((m_mode == 1 && convex) || (m_mode == 0 && !convex)) {
                    border.AddUnique(across);
                    continue;
                }
            } else {
                // In mode 1 a cap needs a normal along the sweep and a convex coedge; in mode 0 it
                // needs a normal against the sweep and a coedge that is not convex. In other modes
                // each face square to the sweep is a cap.
                cap = !((against && m_mode == 1) || (same && m_mode == 0) || (m_mode == 1 && !convex) ||
                        (m_mode == 0 && convex));
            }
            // A coedge that lies right at the depth needs a second measurement, which must succeed
            // and stay within the depth too. With depth 10, a height of 4 is accepted at once,
            // while a height of 10 is measured again.
            if (std::fabs(e1 - depth) < QV_RESABS) {
                double e0 = 0.0;
                if (!MeasureCoEdgeHeight(box, taper, reference, c, e0, direction, 0, negate) ||
                    e0 > depth + QV_RESABS)
                    continue;
            }
            if (cap) caps.AddUnique(across);
            else opposite.AddUnique(across);
        }
    }
    m_faceSet.SetCapFaces(caps);
    m_faceSet.SetOppositeCapFaces(opposite);
    m_faceSet.SetBorderFaces(border);
    return QVOutcome(0);
}

// Moves walls and caps reported as open into lists of their own. What remains of both becomes the
// feature faces, replacing the list set before, so the later recovery has to add its faces there
// again.
QVOutcome QVExtrudedFeatureAnalyzer::SeparateOpenFaces() {
    AQVList<int> walls = m_faceSet.GetWallFaces();
    AQVList<int> caps = m_faceSet.GetCapFaces();
    AQVList<int> all;
    for (int i = 0; i < walls.GetCount(); ++i) all.Add(walls[i]);
    for (int i = 0; i < caps.GetCount(); ++i) all.Add(caps[i]);
    // Opposite caps and border faces are passed as the known surroundings of the set, not as
    // members of it.
    AQVList<int> around = m_faceSet.GetOppositeCapFaces();
    const AQVList<int> border = m_faceSet.GetBorderFaces();
    for (int i = 0; i < border.GetCount(); ++i) around.AddUnique(border[i]);
    AQVList<int> open;
    const AQVList<int> noEdges;
    IsFaceSetEnclosed(all, around, noEdges, &open);
    AQVList<int> openWalls, openCaps;
    for (int i = 0; i < open.GetCount(); ++i) {
        const int e = open[i];
        if (walls.Find(e)) {
            openWalls.AddUnique(e);
            walls.Remove(e);
            all.Remove(e);
        }
        if (caps.Find(e)) {
            openCaps.AddUnique(e);
            caps.Remove(e);
            all.Remove(e);
        }
    }
    m_faceSet.SetCapFaces(caps);
    m_faceSet.SetWallFaces(walls);
    m_faceSet.SetOpenCapFaces(openCaps);
    m_faceSet.SetOpenWallFaces(openWalls);
    m_faceSet.SetFeatureFaces(all);
    return QVOutcome(0);
}

// Uses the feature body's end cap as a yardstick: the first planar face whose normal points along
// the sweep. Without a feature body or such a face the lists stay as they are.
void QVExtrudedFeatureAnalyzer::RecoverOpenCapFaces() {
    const QVUnitVector d = normalise(m_faceSet.GetSweepVector());
    const int featureBody = m_faceSet.GetFeatureBody();
    if (featureBody == 0) return;
    QVTagList bodyFaces;
    QVBody(featureBody).GetAllFaces(bodyFaces);
    int endCap = 0;
    for (int i = 0; i < bodyFaces.num_entry() && endCap == 0; ++i) {
        if (IsPlanarFace(MILFace(bodyFaces[i])).GetValue() != 1) continue;
        if (parallel(ClassifiedPlanarNormal(bodyFaces[i]), d) == 1) endCap = bodyFaces[i];
    }
    if (endCap == 0) return;
    const double area = QVFace(endCap).GetArea();
    AQVList<int> openCaps = m_faceSet.GetOpenCapFaces();
    AQVList<int> caps = m_faceSet.GetCapFaces();
    AQVList<int> featureFaces = m_faceSet.GetFeatureFaces();
    AQVList<int> taken;
    for (int i = 0; i < openCaps.GetCount(); ++i) {
        const int f = openCaps[i];
        if (IsPlanarFace(MILFace(f)).GetValue() != 1) continue;
        const int agrees = parallel(ClassifiedPlanarNormal(f), d);
        // Same rule for the normal as in CollectCapFaces: along the sweep in mode 1, against it in
        // mode 0.
        if ((m_mode == 1 && agrees != 1) || (m_mode == 0 && agrees != -1)) continue;
        // The small allowance lets a cap of equal area pass despite rounding. With an end cap of
        // area 20, open caps of 12 and 20 are taken back and one of 35 stays open.
        if (QVFace(f).GetArea() <= area + 1e-11) taken.AddUnique(f);
    }
    // The moves wait until the search is over, because removing entries from openCaps while it is
    // being walked would skip some.
    for (int i = 0; i < taken.GetCount(); ++i) {
        openCaps.Remove(taken[i]);
        caps.AddUnique(taken[i]);
        featureFaces.AddUnique(taken[i]);
    }
    m_faceSet.SetFeatureFaces(featureFaces);
    m_faceSet.SetCapFaces(caps);
    m_faceSet.SetOpenCapFaces(openCaps);
}
