// Correction of the profile sheet by block profiles, and the body alignment and contact tests it
// uses. The block profile of the given faces (in which a face that is no surface of revolution about
// the axis makes a straight step at its radius) is compared with that of the solid the current
// profile sheet revolves into; material that the first covers beyond the second because of straight
// steps is added to the sheet, and on the face-list road a single area the second covers beyond the
// first is taken away when it meets the profile's closing lines.
#include "MIL/para/MDL/MDLBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "millturn/profile/AAQVMillTurn.h"
#include "millturn/profile/axis/BlockProfileEntries.h"
#include "millturn/profile/TurnAxisRelations.h"
#include "modelutil/TopologyAccessors.h"
#include "MIL/para/MDL/MDLReport.h"

namespace {

// Compares two stepped outlines, one of the given faces and one of the solid revolved from the
// current profile sheet, and edits that sheet where they differ. Both outlines are first turned
// about the axis into the sheet's half-plane, because the planar booleans need them to coincide.
// Edges that come from straight-step faces decide which difference pieces count. The booleans work
// on copies and m_profileBody alone is changed for good; the pieces and temporary bodies are
// deleted at the end.
QVOutcome MakeBlockProfile(int simplified, double minLength, double minHeight, AQVList<int>& faces,
                           const QVUnitVector& axis, const QVPosition& point, int& body,
                           AQVOrderedMap<int, int>& edgeFaces, AQVList<int>* sideOne) {
    int coedge = 0;
    if (simplified)
        return aqv_turn_make_simplified_block_profile(faces, axis.get_coords(), point.get_coords(), minLength,
                                                      minHeight, &body, &coedge, &edgeFaces, nullptr, sideOne, 0);
    return aqv_turn_make_block_profile(faces, axis.get_coords(), point.get_coords(), &body, &coedge, &edgeFaces,
                                       nullptr, sideOne, 0);
}

// The entity check matters because a boolean may already have consumed the body; the handle is
// reset either way, so a second call does nothing.
void DeleteIfBody(QVBody& body) {
    if (!body.IsNull() && MDLIsEntity(body.GetTag())) body.DeleteBody();
    body = QVBody();
}

}  // namespace

void AAQVMillTurn::ApplyBlockProfiles() {
    AQVList<int> given(m_givenFaces);
    AQVOrderedMap<int, int> edgeFaces;
    AQVList<int> K;
    int fTag = 0;
    const QVOutcome first = MakeBlockProfile(m_useGivenTolerances, m_tolerance1, m_tolerance2, given,
                                             s_axisDirection, s_axisPoint, fTag, edgeFaces, &K);
    QVBody F(first.IsOk() ? fTag : 0);
    QVBody R;
    QVBody O;
    // Without straight-step faces in K there is nothing to correct, so the costly revolve and
    // second outline are skipped.
    if (first.IsOk() && K.GetCount() > 0 && RevolveProfileBody(m_profileBody, R)) {
        QVTagList all;
        R.GetAllFaces(all);
        AQVList<int> revolvedFaces;
        for (int i = 0; i < all.GetCount(); ++i) revolvedFaces.Append(all[i]);
        AQVOrderedMap<int, int> secondMap;
        int oTag = 0;
        if (MakeBlockProfile(m_useGivenTolerances, m_tolerance1, m_tolerance2, revolvedFaces, s_axisDirection,
                             s_axisPoint, oTag, secondMap, nullptr)
                .IsOk()) {
            O = QVBody(oTag);
            RotateBodyToReference(O.GetTag());
            RotateBodyToReference(F.GetTag());
            AQVList<int> I;
            // Turns the step faces in K into the edges of F they produced. These tags belong to F,
            // so F must stay alive until the merge has finished.
            CollectKeysOfValues(edgeFaces, K, I);
            MergeBlockProfileDifferences(O.GetTag(), F.GetTag(), I);
        }
    }
    DeleteIfBody(R);
    DeleteIfBody(O);
    DeleteIfBody(F);
}

void AAQVMillTurn::MergeBlockProfileDifferences(int outline, int faces, const AQVList<int>& stepEdges) {
    const QVBody O(outline);
    const QVBody F(faces);
    QVTagList P1;
    QVTagList P2;
    {
        QVBody a = F.Copy();
        QVBody b = O.Copy();
        // P1 receives what the given faces cover beyond the revolved outline; P2, below, what that
        // outline covers beyond the current sheet. When no pieces come back, the copy is deleted
        // here if it still exists.
        if (!a.IsNull() && !b.IsNull()) a.Subtract(b, P1);
        DeleteIfBody(b);
        if (P1.GetCount() == 0) DeleteIfBody(a);
    }
    {
        QVBody a = O.Copy();
        QVBody b = m_profileBody.Copy();
        if (!a.IsNull() && !b.IsNull()) a.Subtract(b, P2);
        DeleteIfBody(b);
        if (P2.GetCount() == 0) DeleteIfBody(a);
    }
    QVUnitVector rP;
    QVUnitVector nP;
    GetBodyRadialAndNormal(m_profileBody.GetTag(), rP, nP);
    QVTagList used;
    for (int i = 0; i < P1.GetCount(); ++i) {
        QVBody X(P1[i]);
        // A piece away from the straight-step edges is a difference from some other cause and must
        // not enlarge the profile.
        if (!BodyTouchesEdges(X, stepEdges)) {
            X.DeleteBody();
            used.push(P1[i]);
            continue;
        }
        QVBody Y = FindBodyOnEdgeMidPoints(X, P2);
        // The P2 piece fills the strip between the sheet and the new material. If the sheet
        // reaches radius 9.5, the revolved outline 10 and X spans 10 to 12, uniting X with the 9.5
        // to 10 strip lets it join the sheet.
        if (!Y.IsNull()) X.Unite(Y);
        QVUnitVector rX;
        QVUnitVector nX;
        GetBodyRadialAndNormal(X.GetTag(), rX, nX);
        // RotateBodyToReference aligns only the radial directions, so the sheet normal can still
        // be opposite; it is flipped to agree with the profile sheet before uniting.
        if (!(QVVector(nX) == QVVector(nP))) X.ReverseSheet();
        m_profileBody.Unite(X);
        used.push(P1[i]);
    }
    QVTagList P4;
    if (m_useFaceList == 1) {
        QVBody a = O.Copy();
        QVBody b = F.Copy();
        if (!a.IsNull() && !b.IsNull()) a.Subtract(b, P4);
        DeleteIfBody(b);
        if (P4.GetCount() == 0) DeleteIfBody(a);
        // Material is removed only when the excess is one single piece; with several, the sheet is
        // left as it is.
        if (P4.GetCount() == 1) {
            const QVBody Z(P4[0]);
            if (BodyTouchesEdges(Z, stepEdges) && BodyMeetsClosingChords(Z)) {
                QVTagList trial;
                QVBody profileCopy = m_profileBody.Copy();
                QVBody zCopy = Z.Copy();
                // The cut is tried on copies first. An empty result means that nothing usable
                // would remain, and m_profileBody is then not touched.
                if (!profileCopy.IsNull() && !zCopy.IsNull()) profileCopy.Subtract(zCopy, trial);
                DeleteIfBody(zCopy);
                if (trial.GetCount() == 0) DeleteIfBody(profileCopy);
                if (trial.GetCount() > 0) {
                    QVBody tool = Z.Copy();
                    if (!tool.IsNull()) m_profileBody.TrySubtract(tool);
                    if (!tool.IsNull() && MDLIsEntity(tool.GetTag())) tool.DeleteBody();
                }
                DeleteBodies(trial);
            }
        }
    }
    QVTagList leftovers;
    for (int i = 0; i < P2.GetCount(); ++i)
        if (MDLIsEntity(P2[i])) leftovers.push(P2[i]);
    for (int i = 0; i < P1.GetCount(); ++i)
        if (!used.find(P1[i]) && MDLIsEntity(P1[i])) leftovers.push(P1[i]);
    for (int i = 0; i < P4.GetCount(); ++i)
        if (MDLIsEntity(P4[i])) leftovers.push(P4[i]);
    DeleteBodies(leftovers);
}

// The radial direction runs from the axis to the mass centre of the first face. For the Z axis and
// a centre at (3,4,7), the axial part is 7, the foot is (0,0,7) and the radial is (0.6,0.8,0). The
// first face must be planar and its centre off the axis.
void AAQVMillTurn::GetBodyRadialAndNormal(int body, QVUnitVector& radial, QVUnitVector& normal) const {
    const QVFace face = QVBody(body).GetFirstFace();
    QVPosition c;
    GetFaceMassCentre(face, c, -1);
    const double a = (c - s_axisPoint) % QVVector(s_axisDirection);
    radial = normalise(c - (s_axisPoint + a * QVVector(s_axisDirection)));
    QVPosition point;
    GetPlanarFaceParams(face, point, normal);
}

void AAQVMillTurn::RotateBodyToReference(int body) const {
    if (body == 0) return;
    QVUnitVector r0;
    QVUnitVector r1;
    QVUnitVector n;
    GetBodyRadialAndNormal(m_profileBody.GetTag(), r0, n);
    GetBodyRadialAndNormal(body, r1, n);
    double theta = 0.0;
    QVVector(r1).angle(QVVector(r0), theta);
    if (theta > -QV_RESABS && theta < QV_RESABS) return;
    // Both radials are perpendicular to the turn axis, so their cross product lies along it and
    // its sign gives the direction of turn: from X to Y it is +Z, from Y to X it is -Z. Opposite
    // radials give a zero product, and the turn axis itself then serves for the half turn.
    QVUnitVector a = normalise(QVVector(r1) * QVVector(r0));
    if (a.len() < 0.5) a = s_axisDirection;
    MDLBody(body).Transform(GetRotateTransf(theta, s_axisPoint, a));
}

int AAQVMillTurn::BodyTouchesEdges(const QVBody& body, const AQVList<int>& edges) const {
    QVTagList own;
    body.GetAllEdges(own);
    for (int i = 0; i < own.GetCount(); ++i) {
        // Testing the middle of each edge keeps a body that merely meets a step edge at a corner
        // from counting as touching it.
        const QVPosition mid = QVEdge(own[i]).GetMidPos();
        for (int k = 0; k < edges.GetCount(); ++k)
            if (QVEdge(edges[k]).IsOnEdge(mid)) return 1;
    }
    return 0;
}

// Returns a copy, which the caller owns, and leaves the listed bodies intact. When several bodies
// match, the last one wins and the earlier copy is deleted.
QVBody AAQVMillTurn::FindBodyOnEdgeMidPoints(const QVBody& body, const QVTagList& bodies) const {
    QVBody result;
    QVTagList own;
    body.GetAllEdges(own);
    for (int b = 0; b < bodies.GetCount(); ++b) {
        const QVBody B(bodies[b]);
        if (!MDLIsEntity(B.GetTag())) continue;
        for (int i = 0; i < own.GetCount(); ++i) {
            if (own[i] == 0) continue;
            const QVPosition M = QVEdge(own[i]).GetMidPos();
            QVPosition N;
            QVFace face;
            B.GetNearestFace(N, M, face);
            if (N == M) {
                if (!result.IsNull()) result.DeleteBody();
                result = B.Copy();
                break;
            }
        }
    }
    return result;
}

int AAQVMillTurn::BodyMeetsClosingChords(const QVBody& body) const {
    QVTagList edges;
    body.GetAllEdges(edges);
    if (m_closingSegments.GetCount() == 0 || edges.GetCount() == 0) return 0;
    const int n = m_closingSegments.GetCount();
    QVPosition* c = new QVPosition[n];
    double* d = new double[n];
    for (int i = 0; i < n; ++i) {
        double s[3];
        double e[3];
        m_closingSegments[i]->GetStartPos(s);
        m_closingSegments[i]->GetEndPos(e);
        const QVPosition S(s);
        const QVPosition E(e);
        const QVPosition middle = S + (E.distance(S) / 2) * QVVector(normalise(E - S));
        // Each chord is reduced to the axial foot and radius of its middle, which do not depend on
        // its angle about the axis. A chord from (10,0,0) to (10,0,8) about Z gives foot (0,0,4)
        // and radius 10.
        c[i] = TurnAxisFoot(middle);
        d[i] = middle.distance(c[i]);
    }
    int meets = 0;
    for (int k = 0; k < edges.GetCount() && !meets; ++k) {
        const QVEdge edge(edges[k]);
        if (GetEdgeCurveKind(edge) != 0) continue;
        const QVPosition M = edge.GetMidPos();
        const QVUnitVector u = normalise(M - TurnAxisFoot(M));
        // The chord middle is rebuilt in the half-plane of this edge. For an edge with its middle
        // at (0,10,3), the chord above becomes the point (0,10,4), which is then tested against
        // the edge.
        for (int i = 0; i < n && !meets; ++i)
            if (edge.IsOnEdge(c[i] + d[i] * QVVector(u))) meets = 1;
    }
    delete[] c;
    delete[] d;
    return meets;
}

// Inverts the map for the wanted values: with 101 to 7, 102 to 9 and 103 to 7, the value 7 yields
// keys 101 and 103. Existing entries in keys are kept.
void AAQVMillTurn::CollectKeysOfValues(AQVOrderedMap<int, int> map, const AQVList<int>& values,
                                       AQVList<int>& keys) const {
    auto pos = map.GetStartPosition();
    while (pos) {
        int key = 0;
        int value = 0;
        map.GetNextAssoc(pos, key, value);
        if (values.Find(value)) keys.AddUnique(key);
    }
}

void AAQVMillTurn::DeleteBodies(const QVTagList& bodies) const {
    // Zero tags and bodies already consumed by a boolean are passed over.
    for (int i = 0; i < bodies.GetCount(); ++i)
        if (bodies[i] && MDLIsEntity(bodies[i])) QVBody(bodies[i]).DeleteBody();
}
