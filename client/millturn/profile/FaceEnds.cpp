// Face end edges by surface kind: for each non-planar face of the turned region, the boundary edges
// (circles about the axis) or the points at the two axial ends of its profile piece; and the list
// operations that choose those coedges.
#include <cmath>

#include "MIL/para/MDL/MILFace.h"
#include "geometry/QVTolerance.h"
#include "holes/recognizer/QVHoleRecognizer.h"
#include "millturn/profile/AAQVMillTurn.h"
#include "millturn/profile/TurnAxisRelations.h"
#include "millturn/profile/TurnedFaceTests.h"
#include "modelutil/FaceRadii.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/geometry/TurnAxisGeometry.h"

// Leaves the ordered coedges of the cone's profile piece in the list. A position is allocated for
// an end only when no coedge marks it; otherwise that pointer stays null. The positions are not
// freed here, so they pass to the caller.
void AAQVMillTurn::GetConicalFaceEnds(const QVFace& face, AQVList<int>& coedges, QVPosition*& first,
                                      QVPosition*& second) {
    first = nullptr;
    second = nullptr;
    QVPosition A;
    QVPosition B;
    double rA = 0.0;
    double rB = 0.0;
    // Measured once per face while the run's face walk or record building holds a memo.
    GetConeFaceEndRadii(face, A, B, rA, rB);
    CollectSectionCoEdges(face, coedges);
    const QVPosition F = FirstAlongAxis(A, B);
    QVTagList outer;
    GetFaceLoopEdges(face, &outer, nullptr);
    QVCoEdge firstEnd;
    QVCoEdge secondEnd;
    // The second, looser pass runs only when the tight one found neither end. In the tight pass a
    // later match replaces an earlier one; in the loose pass the first match stays.
    for (int pass = 0; pass < 2; ++pass) {
        const double tolerance = pass == 0 ? 1e-8 : QV_RESABS;
        for (int i = 0; i < outer.GetCount(); ++i) {
            const QVCoEdge x(outer[i]);
            if (!IsCoaxialEdgeTag(x.GetEdge().GetTag())) continue;
            const QVPosition foot = TurnAxisFoot(x.GetMidPos());
            if (!POSEQ(foot, A, tolerance) && !POSEQ(foot, B, tolerance)) continue;
            const int atF = POSEQ(foot, F, tolerance);
            if (pass == 0) {
                if (atF)
                    firstEnd = x;
                else
                    secondEnd = x;
            } else if (atF && firstEnd.IsNull()) {
                firstEnd = x;
            } else if (!atF && secondEnd.IsNull()) {
                secondEnd = x;
            }
        }
        if (!firstEnd.IsNull() || !secondEnd.IsNull()) break;
    }
    // The radii must follow the ends when F and G are ordered along the axis. With rA 10 and rB 6,
    // F at A gives first radius 10 and second 6; F at B swaps them.
    QVPosition G = A;
    double firstRadius = rB;
    double secondRadius = rA;
    if (POSEQ(F, A, 1e-5)) {
        G = B;
        firstRadius = rA;
        secondRadius = rB;
    }
    // An end without its coedge (a thread or a cross feature cuts the face's end circle) stands at its
    // station on the axis, where a coedge of that end would project.
    const QVPosition firstAt = firstEnd.IsNull() ? F : firstEnd.GetMidPos();
    const QVPosition secondAt = secondEnd.IsNull() ? G : secondEnd.GetMidPos();
    // The two points can be coedge midpoints off the axis, so their difference may be slanted.
    // Only its sense along the axis is kept, replaced by the exact axis direction or its reverse.
    // A difference square to the axis stays as it is.
    QVUnitVector D = normalise(secondAt - firstAt);
    if (QVVector(D) % QVVector(s_axisDirection) > 1e-8)
        D = s_axisDirection;
    else if (QVVector(D) % QVVector(-s_axisDirection) > 1e-8)
        D = -s_axisDirection;
    // Sorting comes first because the trim works inward from both ends of the list and the pairing
    // after it depends on neighbouring order.
    coedges.Sort(CompareCoEdgesAlongAxis, 0, -1);
    QVCoEdge opening;
    QVCoEdge closing;
    // The end coedges are taken out before the pairing, so they cannot open or close a pair, and
    // are put back at the front and back afterwards.
    TrimCoEdgeEnds(coedges, opening, closing, D, F, G);
    KeepOutermostCoEdgePairs(face, coedges, s_axisDirection);
    // The trimmed coedge takes precedence, then the end circle found above unless the list already
    // holds it. Only an end with neither gets a point, set off from the axis by that end's radius.
    if (!opening.IsNull())
        coedges.InsertAt(opening.GetTag(), 0);
    else if (!firstEnd.IsNull() && !coedges.Find(firstEnd.GetTag()))
        coedges.InsertAt(firstEnd.GetTag(), 0);
    else if (firstEnd.IsNull())
        first = new QVPosition(F + firstRadius * QVVector(m_radialDirection));
    // The far end follows the same order of choice, but its coedge goes to the back of the list.
    if (!closing.IsNull())
        coedges.Append(closing.GetTag());
    else if (!secondEnd.IsNull() && !coedges.Find(secondEnd.GetTag()))
        coedges.Append(secondEnd.GetTag());
    else if (secondEnd.IsNull())
        second = new QVPosition(G + secondRadius * QVVector(m_radialDirection));
}

namespace {

// Where the edge's end points fall on the axis: at end A, at end B.
void EdgeAxisEnds(const QVEdge& edge, const QVPosition& A, const QVPosition& B, int& atA, int& atB,
                  QVPosition& S) {
    QVPosition start;
    QVPosition end;
    GetEdgeEndPoints(edge, &start, &end);
    S = TurnAxisFoot(start);
    const QVPosition E = TurnAxisFoot(end);
    // One matching end point is enough, so an edge running from A's station to B's sets both
    // flags. S is the foot of the start point only.
    atA = POSEQ(S, A, 1e-8) || POSEQ(E, A, 1e-8);
    atB = POSEQ(S, B, 1e-8) || POSEQ(E, B, 1e-8);
}

}  // namespace

// The two points are always set, from the face's end radii. The edge tags are written only when a
// coaxial edge is found, so the caller's initial values survive as the sign that none was.
void AAQVMillTurn::GetToroidalFaceEnds(const QVFace& face, int& firstEdge, int& secondEdge, QVPosition& first,
                                       QVPosition& second) {
    QVPosition A;
    QVPosition B;
    double rA = 0.0;
    double rB = 0.0;
    GetToroidalFaceEndRadii(MILFace(face.GetTag()), A, B, rA, rB);
    const QVPosition PA = A + rA * QVVector(m_radialDirection);
    const QVPosition PB = B + rB * QVVector(m_radialDirection);
    first = PA;
    second = PB;
    QVTagList groups[2];
    // A face of mixed radial sense has its end coedges split by a separate routine; otherwise the
    // groups are the pair of coedges farthest apart along the axis.
    if (IsMixedRadialSenseFace(face, &s_axisPoint, &s_axisDirection)) {
        SplitFaceEndCoEdges(face, groups[0], groups[1]);
    } else {
        QVTagList outer;
        GetFaceLoopEdges(face, &outer, nullptr);
        QVPosition s1;
        QVPosition s2;
        FindExtremeCoEdgeGroups(outer, s_axisDirection, s_axisPoint, groups[0], groups[1], s1, s2, nullptr, 0);
    }
    int counted = 0;
    int countedGroup = -1;
    for (int g = 0; g < 2 && counted < 2; ++g) {
        for (int i = 0; i < groups[g].GetCount() && counted < 2; ++i) {
            const QVCoEdge x(groups[g][i]);
            const QVEdge edge = x.GetEdge();
            if (!m_coaxialEdges.Find(edge.GetTag())) continue;
            // Each group supplies at most one edge, so a second arc at the same end cannot pass
            // for the other end.
            if (g == countedGroup) continue;
            int atA = 0;
            int atB = 0;
            QVPosition S;
            EdgeAxisEnds(edge, A, B, atA, atB, S);
            // An edge touching both stations does not tell which end it belongs to. The same
            // happens to an edge there when A and B share a station.
            if (atA && atB) continue;
            const double dA = S.distance(A);
            const double dB = S.distance(B);
            // The first edge counted fixes the order of both points. With A at station 0, B at 8
            // and S at 8, dA is 8 and dB is 0, so first becomes PB and second PA. Distances equal
            // within 1e-8 leave the order alone.
            if (counted == 0) {
                firstEdge = edge.GetTag();
                if (dA < dB - 1e-8) {
                    first = PA;
                    second = PB;
                } else if (dB < dA - 1e-8) {
                    first = PB;
                    second = PA;
                }
            } else {
                secondEdge = edge.GetTag();
                if (dA < dB - 1e-8)
                    second = PA;
                else if (dB < dA - 1e-8)
                    second = PB;
            }
            countedGroup = g;
            ++counted;
        }
    }
}

// Works as the toroidal case does, but matches each outer edge to an end by both station and
// radius. With no match the points stay in the order A, B and the edge tags are untouched.
void AAQVMillTurn::GetSphericalFaceEnds(const QVFace& face, int& firstEdge, int& secondEdge, QVPosition& first,
                                        QVPosition& second) {
    QVPosition A;
    QVPosition B;
    double rA = 0.0;
    double rB = 0.0;
    GetSphericalFaceEndRadii(MILFace(face.GetTag()), s_axisDirection, A, B, rA, rB);
    const QVPosition PA = A + rA * QVVector(m_radialDirection);
    const QVPosition PB = B + rB * QVVector(m_radialDirection);
    first = PA;
    second = PB;
    QVTagList outer;
    GetFaceLoopEdges(face, &outer, nullptr);
    int counted = 0;
    for (int i = 0; i < outer.GetCount() && counted < 2; ++i) {
        const QVCoEdge x(outer[i]);
        const QVEdge edge = x.GetEdge();
        if (!m_coaxialEdges.Find(edge.GetTag())) continue;
        QVPosition centre;
        QVVector axis;
        double radius = 0.0;
        if (!edge.GetCircleParams(centre, axis, radius)) continue;
        const double dot = QVVector(normalise(axis)) % QVVector(s_axisDirection);
        // The absolute value accepts a circle axis pointing either way along the turn axis, since
        // the sense of an edge's circle does not matter here.
        if (std::fabs(std::fabs(dot) - 1.0) > 1e-8) continue;
        const QVPosition start = GetEdgeStartPos(edge);
        const QVPosition foot = TurnAxisFoot(start);
        const double r = start.distance(foot);
        QVPosition point;
        QVPosition other;
        // Station alone is not enough: at A with rA 5, a circle of radius 4 belongs to neither end
        // and is skipped.
        if (POSEQ(foot, A, 1e-8) && std::fabs(r - rA) <= 1e-8) {
            point = PA;
            other = PB;
        } else if (POSEQ(foot, B, 1e-8) && std::fabs(r - rB) <= 1e-8) {
            point = PB;
            other = PA;
        } else {
            continue;
        }
        if (counted == 0) {
            firstEdge = edge.GetTag();
            first = point;
            second = other;
        } else {
            // Another arc of the end already taken is passed over without being counted, so the
            // search goes on to the opposite end.
            if (POSEQ(point, first, 1e-8)) continue;
            secondEdge = edge.GetTag();
            second = point;
        }
        ++counted;
    }
}

// Takes the first coedge of each group without looking in m_coaxialEdges, unlike the toroidal and
// spherical cases. The points keep the order A, B whichever edges are found, and an empty group
// leaves its tag unchanged.
void AAQVMillTurn::GetRevolvedFaceEnds(const QVFace& face, int& firstEdge, int& secondEdge, QVPosition& first,
                                       QVPosition& second) {
    QVPosition A;
    QVPosition B;
    double rA = 0.0;
    double rB = 0.0;
    GetRevolvedFaceEndRadii(MILFace(face.GetTag()), A, B, rA, rB);
    first = A + rA * QVVector(m_radialDirection);
    second = B + rB * QVVector(m_radialDirection);
    QVTagList groups[2];
    if (IsMixedRadialSenseFace(face, nullptr, nullptr)) {
        SplitFaceEndCoEdges(face, groups[0], groups[1]);
    } else {
        QVTagList outer;
        GetFaceLoopEdges(face, &outer, nullptr);
        QVPosition s1;
        QVPosition s2;
        FindExtremeCoEdgeGroups(outer, s_axisDirection, s_axisPoint, groups[0], groups[1], s1, s2, nullptr, 0);
    }
    if (groups[0].GetCount() > 0) firstEdge = QVCoEdge(groups[0][0]).GetEdge().GetTag();
    if (groups[1].GetCount() > 0) secondEdge = QVCoEdge(groups[1][0]).GetEdge().GetTag();
}

// Gives edges only, with no profile points. When all outer coedges stand at one station, the
// second group is empty and secondEdge keeps the caller's value.
void AAQVMillTurn::GetExtrudedFaceEnds(const QVFace& face, int& firstEdge, int& secondEdge) {
    QVTagList outer;
    GetFaceLoopEdges(face, &outer, nullptr);
    QVTagList groups[2];
    QVPosition s1;
    QVPosition s2;
    FindExtremeCoEdgeGroups(outer, s_axisDirection, s_axisPoint, groups[0], groups[1], s1, s2, nullptr, 0);
    if (groups[0].GetCount() > 0) firstEdge = QVCoEdge(groups[0][0]).GetEdge().GetTag();
    if (groups[1].GetCount() > 0) secondEdge = QVCoEdge(groups[1][0]).GetEdge().GetTag();
}

// ---- Boundary coedge selection ------------------------------------------------------------------------

void AAQVMillTurn::KeepOutermostCoEdgePairs(const QVFace&, AQVList<int>& coedges, const QVUnitVector& direction) {
    // Treats the coedges like nested brackets, read from the back of the list, and keeps just the
    // outermost pairs. The list must already be sorted along the axis, or the nesting means
    // nothing.
    AQVList<int> reversed;
    for (int i = coedges.GetCount() - 1; i >= 0; --i) reversed.Append(coedges[i]);
    AQVList<int> kept;
    int depth = 0;
    int reference = 0;
    for (int i = 0; i < reversed.GetCount(); ++i) {
        const QVCoEdge x(reversed[i]);
        const int s = NormalSideOf(x.GetAdjacentFace(), direction);
        if (depth == 0) {
            reference = s;
            depth = 1;
            kept.Append(reversed[i]);
            continue;
        }
        // Sides 1, 1, 2, 2 give depths 1, 2, 1, 0, so the first and fourth are kept and the inner
        // pair goes. A run that never returns to 0 keeps only its opening coedge.
        depth += s == reference ? 1 : -1;
        if (depth == 0) kept.Append(reversed[i]);
    }
    coedges.RemoveAll();
    // The kept coedges were gathered from the back, so they are written in reverse to restore the
    // order along the axis.
    for (int i = kept.GetCount() - 1; i >= 0; --i) coedges.Append(kept[i]);
}

// Remembers the side per face tag and exact direction components, so a reversed direction has its
// own entry. An entry is never recomputed here: if a face changed under the same tag, the old side
// would still be returned.
int AAQVMillTurn::NormalSideOf(const QVFace& face, const QVUnitVector& direction) {
    const auto key = std::make_tuple(face.GetTag(), direction.x(), direction.y(), direction.z());
    const auto known = m_normalSides.find(key);
    if (known != m_normalSides.end()) return known->second;
    const int side = GetFaceNormalSide(face, direction);
    m_normalSides.emplace(key, side);
    return side;
}

// Strips the coedges at both ends of the sorted list and hands back the last one taken from each
// end. Side 0 is discarded on the way. An end with nothing to take leaves its output as passed in.
void AAQVMillTurn::TrimCoEdgeEnds(AQVList<int>& coedges, QVCoEdge& firstEnd, QVCoEdge& lastEnd,
                                  const QVUnitVector& direction, const QVPosition& lower, const QVPosition& upper) {
    for (int i = 0; i < coedges.GetCount();) {
        const QVCoEdge x(coedges[i]);
        const QVPosition M = TurnAxisFoot(x.GetMidPos());
        const int s = NormalSideOf(x.GetAdjacentFace(), s_axisDirection);
        // After a removal the next coedge slides into place i, so i stays put. Sides 1, 1, 2 lose
        // the first two, firstEnd is the second, and side 2 stops the scan. A side 1 coedge at
        // upper is stepped over and stays.
        if (s == 1 && M != upper) {
            firstEnd = x;
            coedges.Remove(coedges[i]);
        } else if (s == 0) {
            coedges.Remove(coedges[i]);
        } else if (s == 2) {
            break;
        } else {
            ++i;
        }
    }
    // The scan from the back mirrors this with sides 1 and 2 exchanged and lower as the protected
    // station.
    for (int i = coedges.GetCount() - 1; i >= 0;) {
        const QVCoEdge x(coedges[i]);
        const QVPosition M = TurnAxisFoot(x.GetMidPos());
        const int s = NormalSideOf(x.GetAdjacentFace(), direction);
        if (s == 2 && M != lower) {
            lastEnd = x;
            coedges.Remove(coedges[i]);
            --i;
        } else if (s == 0) {
            coedges.Remove(coedges[i]);
            --i;
        } else if (s == 1) {
            break;
        } else {
            --i;
        }
    }
}

// Distances are measured between projections on the line, so offsets across it do not count. Ties
// keep the earlier coedge. With no coedge other than the reference, the result is null and the
// distance is -1.
QVCoEdge AAQVMillTurn::FindFarthestCoEdgeAlongLine(const QVCoEdge& reference, const QVTagList& coedges,
                                                   const QVVector& direction, const QVPosition& point,
                                                   double* distance, QVPosition* midPoint) const {
    const QVPosition R = reference.GetMidPos().project(point, direction);
    double best = -1.0;
    QVCoEdge bestCoEdge;
    QVPosition bestMid;
    int taken = 0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        if (coedges[i] == reference.GetTag()) continue;
        const QVCoEdge x(coedges[i]);
        const QVPosition mid = x.GetMidPos();
        const double d = R.distance(mid.project(point, direction));
        // The taken flag lets the first candidate in at any distance. Without it, the starting
        // value -1 would act as 1, and a first candidate 0.5 away would be refused.
        if (!taken || d > std::fabs(best)) {
            taken = 1;
            best = d;
            bestCoEdge = x;
            bestMid = mid;
        }
    }
    if (distance) *distance = best;
    if (midPoint) *midPoint = bestMid;
    return bestCoEdge;
}

// Pairs each coedge with its farthest partner and keeps the widest pair. Which end becomes first
// depends on list order, not on direction. The return value is 1 in every case, so callers must
// look at the groups.
int AAQVMillTurn::FindExtremeCoEdgeGroups(const QVTagList& coedges, const QVVector& direction,
                                          const QVPosition& point, QVTagList& first, QVTagList& second,
                                          QVPosition& firstStation, QVPosition& secondStation, double* distance,
                                          int mergeTies) const {
    // A lone coedge goes into first, and the stations and distance are left unwritten.
    if (coedges.GetCount() == 1) {
        first.push(coedges[0]);
        return 1;
    }
    double best = 0.0;
    int paired = 0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge x(coedges[i]);
        double d = 0.0;
        const QVCoEdge y = FindFarthestCoEdgeAlongLine(x, coedges, direction, point, &d, nullptr);
        // For stations 5, 0, 8 the first pair is 5 and 0 at distance 5; then 0 finds 8 at distance
        // 8 and replaces it. When 8 finds 0 again, the distance is no larger, so the pair is not
        // reversed.
        if (d > best + 1e-8) {
            paired = 1;
            first.clear();
            second.clear();
            best = d;
            first.push(x.GetTag());
            if (!y.IsNull()) second.push(y.GetTag());
            firstStation = x.GetEdge().GetMidPos().project(point, direction);
            secondStation = y.GetEdge().GetMidPos().project(point, direction);
        } else if (mergeTies == 1 && std::fabs(d - best) < 1e-8) {
            // Ties are sorted by station, not by their role as x or y, because the same pair comes
            // up again with its roles exchanged.
            if (paired) {
                const QVCoEdge both[2] = {x, y};
                for (const QVCoEdge& c : both) {
                    if (c.IsNull()) continue;
                    const QVPosition p = c.GetMidPos().project(point, direction);
                    if (POSEQ(p, firstStation, 1e-8))
                        first.PushUnique(c.GetTag());
                    else if (POSEQ(p, secondStation, 1e-8))
                        second.PushUnique(c.GetTag());
                }
            } else if (std::fabs(d) < 1e-8) {
                // A zero distance to the farthest coedge means they all stand at one station, so
                // both groups fill from the same place.
                first.PushUnique(x.GetTag());
                if (!y.IsNull()) second.PushUnique(y.GetTag());
            }
        }
    }
    // Reached with coedges when no pair was separated and ties were not merged. If all midpoints
    // share a station, the whole list goes into first and second stays empty.
    if (first.GetCount() == 0 && second.GetCount() == 0 && coedges.GetCount() > 0) {
        const QVPosition p0 = QVCoEdge(coedges[0]).GetMidPos().project(point, direction);
        int same = 1;
        for (int i = 1; i < coedges.GetCount() && same; ++i)
            if (!POSEQ(QVCoEdge(coedges[i]).GetMidPos().project(point, direction), p0, 1e-8)) same = 0;
        if (same)
            for (int i = 0; i < coedges.GetCount(); ++i) first.push(coedges[i]);
    }
    if (distance) *distance = best;
    return 1;
}
