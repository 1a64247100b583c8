// Side, island and depth analysis of a new generic milling feature against the set-up axis, and the
// test that discards a rejected feature.
//
// The analysis applies to picked-face runs with a set-up axis: it sorts the feature's faces into its
// two end sides along its depth (radially about the axis), with the co-edges that bound them, and
// its side faces, decides whether the analysis holds, sets the C-axis kind and measures the depth
// as a difference of radii. It works on a copy, written back only when the analysis holds.
#include "genmill/GenerMillRecognizer.h"

#include <cmath>
#include <vector>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"
#include "genmill/GMBoundaryTools.h"
#include "profiles/QVRegion.h"

namespace {

// Radius and angle comparisons of the analysis use this fixed tolerance.
constexpr double kTol = 1e-8;
// Two pi rounded to 13 decimals; the rounding is far below kTol, with which it is compared.
constexpr double kFullTurn = 6.2831853071796;

// The unit vector from the point's foot on the axis line to the point; null on the axis.
QVUnitVector RadialAt(const QVPosition& point, const QVPosition& axisPoint, const QVUnitVector& axis) {
    // For an axis along z through the origin, the point (3, 4, 7) has its foot at (0, 0, 7) and
    // gives (0.6, 0.8, 0).
    return normalise(point - point.project(axisPoint, axis));
}

// Points along a co-edge: its ends and, on a curve, nine samples between them.
void SampleCoEdge(const QVCoEdge& coedge, std::vector<QVPosition>& points) {
    points.push_back(GetCoEdgeStartPos(coedge));
    const int kind = GetEdgeCurveKind(coedge.GetEdge());
    // Kind 0 is taken as straight and needs only its ends. A curve is sampled at the fractions 0.1
    // to 0.9, and samples that are not valid are left out.
    if (kind != 0) {
        const GeomUtil util;
        for (int i = 1; i < 10; ++i) {
            CoEdgeSurfaceSample sample;
            util.GetCoEdgeSampleAtFraction(coedge, 0.1 * i, sample);
            if (sample.IsValid()) points.push_back(sample.GetPosition());
        }
    }
    points.push_back(GetCoEdgeEndPos(coedge));
}

}  // namespace

// The signed angles between the radial directions of successive sample points of the loop, summed.
double BoundaryAngleAboutAxis(const AQVList<int>& coedges, const QVUnitVector& axis, const QVPosition& axisPoint,
                              int surfaceKind) {
    if ((surfaceKind != 1 && surfaceKind != 3) || coedges.GetCount() < 2) return 0.0;
    std::vector<QVPosition> points;
    for (int i = 0; i < coedges.GetCount(); ++i) SampleCoEdge(QVCoEdge(coedges[i]), points);
    const int n = static_cast<int>(points.size());
    double sum = 0.0;
    // The index wraps round, so the step from the last point to the first closes the loop. Where
    // one co-edge ends and the next starts, the same point occurs twice and adds an angle of 0.
    for (int i = 0; i < n; ++i) {
        const QVUnitVector a = RadialAt(points[i], axisPoint, axis);
        const QVUnitVector b = RadialAt(points[(i + 1) % n], axisPoint, axis);
        if (a == QVVector(0.0, 0.0, 0.0) || b == QVVector(0.0, 0.0, 0.0)) continue;
        // The cross product along the axis and the dot product give a signed angle between -pi and
        // pi, so each step must stay below half a turn to be read rightly. A full circle of two
        // half-circle edges gives twenty steps of about 18 degrees, 360 in all; a path that goes
        // out and back cancels to 0.
        sum += std::atan2((a * b) % axis, a % b);
    }
    // The sign depends only on the direction in which the loop runs, which does not matter to the
    // callers.
    return std::fabs(sum);
}

// Hands the two boundaries of the walls to the two sides. E must hold the co-edges across L1, on
// the faces outside the walls; the matching ones across L2 are fetched here as partners. Order 1
// puts L1 on the second side, any other value on the first.
void GenerMillFeature::AssignBoundarySides(QVBoundary* L1, QVBoundary* L2, const AQVList<int>& E, int order) {
    if (!L1 || !L2) return;
    const AQVList<int> O1 = gmtools::FacesAcross(*L1);
    const AQVList<int> O2 = gmtools::FacesAcross(*L2);
    const AQVList<int> P2 = gmtools::PartnerCoEdges(*L2);
    if (order == 1) {
        SetSecondSideFaces(O1);
        SetFirstSideFaces(O2);
        SetSecondSideEdges(E);
        SetFirstSideEdges(P2);
    } else {
        SetSecondSideFaces(O2);
        SetFirstSideFaces(O1);
        SetSecondSideEdges(P2);
        SetFirstSideEdges(E);
    }
}

int GenerMillRecognizer::AnalyseFeature(GenerMillFeature* feature) {
    if (!feature || m_localMode == 0 || m_useDirection == 0) return 0;
    // All steps change the copy K, so the caller's feature stays as it was if any of them fails.
    GenerMillFeature K(*feature);
    AQVList<int> cylinders;
    CollectCoaxialCylinders(K.CSFs, cylinders);
    K.GetFirstSideFaces().AddAllUnique(cylinders);
    // Coaxial faces move from the walls to the first side, so that the regions built later from
    // CSFs hold walls only.
    K.CSFs.RemoveList(cylinders);
    K.m_valid = K.GetFirstSideFaces().GetCount() > 0 ? AnalyseFromFloorFaces(K) : AnalyseWithoutFloorFaces(K);
    if (K.m_valid == 0) return 0;
    // The kind must be set before CheckOpenRadialFeature, which acts on kind 5 only. Kind 4 is the
    // island, 6 a feature that has SSFs, and 5 one without.
    K.m_kind = K.IsIsland == 1 ? 4 : (K.SSFs.GetCount() > 0 ? 6 : 5);
    // With a largest radius of 25 on the second side and a smallest of 20 on the first, the depth
    // is 5. For an island the order of the sides does not matter, so the magnitude is taken.
    K.m_depth = GetSideRadius(K, 2) - GetSideRadius(K, 1);
    if (K.IsIsland == 1) K.m_depth = std::fabs(K.m_depth);
    CheckOpenRadialFeature(K);
    // Tested again, because the check just above can still clear m_valid.
    if (K.m_valid == 1) *feature = K;
    return K.m_valid;
}

// Takes the pointer by reference, since a rejected feature is deleted here and the caller's
// pointer becomes null. It reads the kind and side that the analysis sets, so it belongs after
// AnalyseFeature.
void GenerMillRecognizer::DiscardRejectedFeature(GenerMillFeature*& feature) {
    if (!feature) return;
    const int rejected = feature->CSFs.GetCount() == 0 || (feature->m_kind == 4 && feature->m_side == 2) ||
                         IsFullRevolution(feature) == 1;
    if (rejected) {
        delete feature;
        feature = nullptr;
    }
}

// Tells whether the first side, widened to its whole surface, goes once around the axis. It
// applies to side 1 only and needs at least two faces and two boundaries; otherwise the answer is
// 0.
int GenerMillRecognizer::IsFullRevolution(GenerMillFeature* feature) {
    if (!feature) return 0;
    const AQVList<int> first(feature->GetFirstSideFaces());
    if (first.GetCount() == 0 || feature->m_side != 1) return 0;
    AQVList<int> ring;
    for (int i = 0; i < first.GetCount(); ++i) {
        // The face is added by itself because GetSameSurfaceGroup leaves it out of its own group.
        ring.AddUnique(first[i]);
        AQVList<int> group;
        GetSameSurfaceGroup(first[i], group);
        ring.AddAllUnique(group);
    }
    if (ring.GetCount() < 2) return 0;
    gmtools::RegionListGuard guard;
    GroupFacesIntoRegions(ring, guard.regions, 0);
    if (guard.regions.GetCount() == 0 || !guard.regions[0]) return 0;
    AQVList<QVBoundary*>& boundaries = guard.regions[0]->GetBoundaryList();
    if (boundaries.GetCount() < 2) return 0;
    const GenerMillFaceInfo* info = FindFaceInfo(first[0]);
    const int kind = info ? info->m_surfaceKind : GetFaceSurfaceKind(QVFace(first[0]));
    for (int b = 0; b < boundaries.GetCount(); ++b) {
        if (!boundaries[b]) continue;
        const double angle = BoundaryAngleAboutAxis(gmtools::BoundaryCoEdges(*boundaries[b]), m_direction, m_position, kind);
        // One boundary that makes a full turn is enough. A floor that covers half a turn has no
        // such loop: the angles along its two arcs run in opposite directions and cancel.
        if (angle > kFullTurn - kTol && angle < kFullTurn + kTol) return 1;
    }
    return 0;
}

void GenerMillRecognizer::CollectCoaxialCylinders(const AQVList<int>& faces, AQVList<int>& out) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        const GenerMillFaceInfo* info = FindFaceInfo(faces[i]);
        // Surface kind 1 covers cones as well as cylinders, so coaxial cones are collected too. A
        // face without a record is passed over.
        if (info && info->m_isCoaxial == 1 && info->m_surfaceKind == 1) out.AddUnique(faces[i]);
    }
}

// Finds the boundary of one side that faces the walls and adds its co-edges, which lie on the
// side's own faces. If none is found, out is left as it came, and the callers take an empty list
// as failure.
void GenerMillRecognizer::GetSideBoundaryCoEdges(GenerMillFeature& K, AQVList<int>& out, int side) {
    const AQVList<int> faces(side == 1 ? K.GetFirstSideFaces() : K.GetSecondSideFaces());
    gmtools::RegionGuard guard(BuildSingleRegion(faces));
    if (!guard.region) return;
    AQVList<QVBoundary*>& boundaries = guard.region->GetBoundaryList();
    if (boundaries.GetCount() == 1) {
        if (boundaries[0]) out.AddAll(gmtools::BoundaryCoEdges(*boundaries[0]));
        return;
    }
    for (int b = 0; b < boundaries.GetCount(); ++b) {
        if (!boundaries[b]) continue;
        // With several boundaries, the one wanted has all the walls across it; a boundary that
        // meets only some of them does not qualify.
        if (gmtools::FacesAcross(*boundaries[b]).ContainsAll(K.CSFs)) {
            out.AddAll(gmtools::BoundaryCoEdges(*boundaries[b]));
            return;
        }
    }
}

void GenerMillRecognizer::GetCoaxialBoundaryCoEdges(GenerMillFeature& K, AQVList<int>& out, int partners) {
    gmtools::RegionGuard guard(BuildSingleRegion(K.CSFs));
    if (!guard.region) return;
    AQVList<QVBoundary*>& boundaries = guard.region->GetBoundaryList();
    QVBoundary* chosen = nullptr;
    if (boundaries.GetCount() == 1) {
        // A single boundary is taken without asking for a coaxial face across it.
        chosen = boundaries[0];
    } else {
        for (int b = 0; b < boundaries.GetCount() && !chosen; ++b) {
            if (!boundaries[b]) continue;
            const AQVList<int> across = gmtools::FacesAcross(*boundaries[b]);
            for (int f = 0; f < across.GetCount(); ++f) {
                const GenerMillFaceInfo* info = FindFaceInfo(across[f]);
                if (info && info->m_isCoaxial == 1) {
                    chosen = boundaries[b];
                    break;
                }
            }
        }
    }
    if (!chosen) return;
    // Partners lie on the faces outside the walls, the boundary's own co-edges on the walls.
    // AnalyseRadialSides asks for partners, because it sorts the outside faces.
    out.AddAll(partners == 1 ? gmtools::PartnerCoEdges(*chosen) : gmtools::BoundaryCoEdges(*chosen));
}

int GenerMillRecognizer::AnalyseFromFloorFaces(GenerMillFeature& K) {
    K.m_side = 1;
    const AQVList<int> first(K.GetFirstSideFaces());
    for (int i = 0; i < first.GetCount(); ++i) {
        const GenerMillFaceInfo* info = FindFaceInfo(first[i]);
        // Each face of the first side must have a record and be coaxial; a single exception ends
        // the analysis.
        if (!info || info->m_isCoaxial == 0) return 0;
    }
    AQVList<int> E;
    GetSideBoundaryCoEdges(K, E, 1);
    if (E.GetCount() == 0) return 0;
    // The edges must be stored before the walls are split, since SplitWallsAtFloorBoundary and the
    // searches after it read them from K.
    K.SetFirstSideEdges(E);
    // Both sides are already known and nothing is in SSFs, so only the second side's edges are
    // missing and no opening need be searched for.
    if (K.GetSecondSideFaces().GetCount() > 0 && K.SSFs.GetCount() == 0) {
        AQVList<int> E2;
        GetSideBoundaryCoEdges(K, E2, 2);
        if (E2.GetCount() == 0) return 0;
        K.SetSecondSideEdges(E2);
        return 1;
    }
    return SplitWallsAtFloorBoundary(K);
}

// Sorts the faces across the floor edges anew: those across a concave edge (codes 1 and 3) are
// walls and go to CSFs, those across codes 0 and 2 go to SSFs. The number of concave edges then
// decides how the opening is looked for.
int GenerMillRecognizer::SplitWallsAtFloorBoundary(GenerMillFeature& K) {
    K.m_side = 1;
    K.SSFs.RemoveAll();
    const AQVList<int> edges(K.GetFirstSideEdges());
    int concave = 0;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVCoEdge c(edges[i]);
        const int face = c.GetAdjacentFace().GetTag();
        if (face == 0) continue;
        const int code = c.GetConvexity();
        if (code == 0 || code == 2) {
            K.CSFs.Remove(face);
            K.SSFs.AddUnique(face);
        } else if (code == 1 || code == 3) {
            ++concave;
            K.CSFs.AddUnique(face);
        }
    }
    // If all four edges of a floor are concave, walls surround it and the opening lies opposite.
    // With three of four, or with an edge that has no face across it, the search follows the
    // boundary that walls and floor share.
    return concave == edges.GetCount() ? FindOpeningOppositeFloor(K) : FindOpeningAcrossBoundary(K);
}

int GenerMillRecognizer::FindOpeningAcrossBoundary(GenerMillFeature& K) {
    AQVList<int> faces(K.CSFs);
    // With the floor added to the walls, concave floor edges become inner edges of the region. The
    // floor edges still on a boundary are those where no wall stands, and they mark the boundary
    // to follow.
    faces.AddAll(K.GetFirstSideFaces());
    gmtools::RegionGuard guard(BuildSingleRegion(faces));
    if (!guard.region) return 0;
    AQVList<QVBoundary*>& boundaries = guard.region->GetBoundaryList();
    QVBoundary* chosen = nullptr;
    if (boundaries.GetCount() == 1) {
        chosen = boundaries[0];
    } else {
        const AQVList<int> firstEdges(K.GetFirstSideEdges());
        for (int b = 0; b < boundaries.GetCount() && !chosen; ++b) {
            if (!boundaries[b]) continue;
            const AQVList<int> coedges = gmtools::BoundaryCoEdges(*boundaries[b]);
            for (int i = 0; i < coedges.GetCount(); ++i)
                if (firstEdges.Find(coedges[i])) {
                    chosen = boundaries[b];
                    break;
                }
        }
    }
    if (!chosen) return 0;
    const AQVList<int> partners = gmtools::PartnerCoEdges(*chosen);
    for (int i = 0; i < partners.GetCount(); ++i) {
        const int face = QVCoEdge(partners[i]).GetFace().GetTag();
        const GenerMillFaceInfo* info = FindFaceInfo(face);
        // A coaxial face across the boundary closes the feature on its second side; the others go
        // to SSFs.
        if (info && info->m_isCoaxial == 1) {
            K.GetSecondSideFaces().AddUnique(face);
            K.GetSecondSideEdges().AddUnique(partners[i]);
        } else {
            K.SSFs.AddUnique(face);
        }
    }
    return 1;
}

int GenerMillRecognizer::FindOpeningOppositeFloor(GenerMillFeature& K) {
    QVRegion* held = BuildSingleRegion(K.CSFs);
    // No region is taken to mean that the walls are not connected. They are then cut down to the
    // group that touches the floor, and the build is tried once more.
    if (!held) {
        KeepRegionTouchingFloor(K);
        held = BuildSingleRegion(K.CSFs);
    }
    gmtools::RegionGuard guard(held);
    if (!guard.region) return 0;
    AQVList<QVBoundary*>& boundaries = guard.region->GetBoundaryList();
    // Walls around a floor need one boundary at the floor and another at the opening.
    if (boundaries.GetCount() <= 1) return 0;
    const AQVList<int> firstEdges(K.GetFirstSideEdges());
    const GeomUtil util;
    for (int i = 0; i < firstEdges.GetCount(); ++i) {
        // The partner lies on the wall, so the co-edge opposite to it is looked for on the wall as
        // well.
        const QVCoEdge partner = GetPartnerCoEdge(QVCoEdge(firstEdges[i]));
        if (partner.GetTag() == 0) continue;
        QVTagList opposite;
        util.FindOppositeCoEdges(partner, &opposite, 1, 0, 0);
        if (opposite.GetCount() == 0) continue;
        const int b = opposite[0];
        for (int k = 0; k < boundaries.GetCount(); ++k) {
            // The boundary that holds the opposite co-edge is the opening, and all that lies
            // across it becomes the second side. The first floor edge that leads to such a
            // boundary decides.
            if (!boundaries[k] || !FinLoopHasCoEdge(*boundaries[k], b)) continue;
            K.GetSecondSideEdges().AddAllUnique(gmtools::PartnerCoEdges(*boundaries[k]));
            K.GetSecondSideFaces().AddAllUnique(gmtools::FacesAcross(*boundaries[k]));
            return 1;
        }
    }
    return 0;
}

// Reduces K.CSFs to the first group of walls that has a first-side face across its border. If
// there is just one group, or none touches the floor, the list is left unchanged.
void GenerMillRecognizer::KeepRegionTouchingFloor(GenerMillFeature& K) {
    gmtools::RegionListGuard guard;
    GroupFacesIntoRegions(K.CSFs, guard.regions, 1);
    if (guard.regions.GetCount() == 1) return;
    const AQVList<int> first(K.GetFirstSideFaces());
    for (int r = 0; r < guard.regions.GetCount(); ++r) {
        QVRegion* region = guard.regions[r];
        if (!region) continue;
        AQVList<int> outside;
        AQVList<QVBoundary*>& boundaries = region->GetBoundaryList();
        for (int b = 0; b < boundaries.GetCount(); ++b)
            if (boundaries[b]) outside.AddAllUnique(gmtools::FacesAcross(*boundaries[b]));
        if (outside.Intersection(first).GetCount() > 0) {
            K.CSFs = region->GetFaceList();
            return;
        }
    }
}

int GenerMillRecognizer::AnalyseWithoutFloorFaces(GenerMillFeature& K) {
    K.m_side = 2;
    const int r = K.GetSecondSideFaces().GetCount() == 0 ? 0 : AnalyseBetweenTwoBoundaries(K);
    // The result between two boundaries stands only when no SSFs are present. Otherwise the radial
    // sorting runs, and after a successful first step it starts from the sides already assigned.
    if (r == 1 && K.SSFs.GetCount() == 0) return 1;
    return AnalyseRadialSides(K);
}

int GenerMillRecognizer::AnalyseBetweenTwoBoundaries(GenerMillFeature& K) {
    K.m_side = 2;
    AQVList<int> E;
    GetSideBoundaryCoEdges(K, E, 2);
    if (E.GetCount() == 0) return 0;
    QVRegion region(K.CSFs, 1);
    AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
    if (boundaries.GetCount() != 2) return 0;
    // E lies on the second side, so the partner of its first co-edge lies on the walls and shows
    // which of the two boundaries meets that side. The other one is the far end.
    const int partner = GetPartnerCoEdge(QVCoEdge(E[0])).GetTag();
    QVBoundary* one = nullptr;
    QVBoundary* two = nullptr;
    for (int b = 0; b < 2; ++b)
        if (boundaries[b] && FinLoopHasCoEdge(*boundaries[b], partner)) {
            one = boundaries[b];
            two = boundaries[1 - b];
            break;
        }
    if (!one || !two) return 0;
    int order = 1;
    const int ok = CheckOppositeSenses(K, one, two, order);
    if (ok) {
        K.AssignBoundarySides(one, two, E, order);
        // Faces now assigned to a side must not remain among the walls; this is done only on
        // success, so a failed attempt leaves the face lists alone.
        K.CSFs.RemoveList(K.GetSecondSideFaces());
        K.CSFs.RemoveList(K.GetFirstSideFaces());
    }
    return ok;
}

// The faces across the two boundaries must have opposite radial senses. The caller sets order to 1
// beforehand, because it is only changed when L1 turns out to be the inward one.
int GenerMillRecognizer::CheckOppositeSenses(GenerMillFeature&, QVBoundary* L1, QVBoundary* L2, int& order) {
    if (!L1 || !L2) return 0;
    // The radial sense of the first coaxial cylinder or cone across the boundary; found is 0 when
    // there is none.
    auto senseAcross = [&](const QVBoundary& boundary, int& found) {
        found = 0;
        const AQVList<int> across = gmtools::FacesAcross(boundary);
        for (int i = 0; i < across.GetCount(); ++i) {
            const GenerMillFaceInfo* info = FindFaceInfo(across[i]);
            if (info && info->m_isCoaxial == 1 && info->m_surfaceKind == 1) {
                found = 1;
                return GetRadialSense(across[i]);
            }
        }
        return 0;
    };
    int found = 0;
    const int s1 = senseAcross(*L1, found);
    if (found && s1 == 0) return 0;
    const int s2 = senseAcross(*L2, found);
    // Senses 1 and -1 cancel and pass, while 1 and 1 give 2 and fail. If neither boundary has such
    // a face, 0 + 0 passes too and the order stays as the caller set it.
    if (s1 + s2 != 0) return 0;
    if (s1 == -1) order = 0;
    return 1;
}

int GenerMillRecognizer::AnalyseRadialSides(GenerMillFeature& K) {
    AQVList<int> E;
    GetCoaxialBoundaryCoEdges(K, E, 1);
    // Needed before the sorting: the walls must meet one another along radial edges only.
    if (AreInnerEdgesRadial(K) == 0) return 0;
    for (int i = 0; i < E.GetCount(); ++i) {
        const int face = QVCoEdge(E[i]).GetFace().GetTag();
        const GenerMillFaceInfo* info = FindFaceInfo(face);
        // A face that is not coaxial, or is a torus, gets sense 0 and is taken in as a wall.
        const int sense = info && info->m_isCoaxial == 1 ? GetRadialSense(face) : 0;
        if (sense == 1) {
            K.GetSecondSideFaces().AddUnique(face);
            K.GetSecondSideEdges().AddUnique(E[i]);
            K.CSFs.Remove(face);
        } else if (sense == -1) {
            K.GetFirstSideFaces().AddUnique(face);
            K.GetFirstSideEdges().AddUnique(E[i]);
            K.CSFs.Remove(face);
        } else {
            K.CSFs.AddUnique(face);
        }
    }
    // Depth is a difference of two radii, so both sides must have a face.
    return K.GetFirstSideFaces().GetCount() > 0 && K.GetSecondSideFaces().GetCount() > 0 ? 1 : 0;
}

// Checks the direction at the middle of each edge shared by two walls. An edge parallel to the
// axis is square to the radial direction and fails; walls without common edges pass.
int GenerMillRecognizer::AreInnerEdgesRadial(GenerMillFeature& K) {
    QVTagList common;
    QVFaceUtil().CollectCommonEdgesInList(K.CSFs, common);
    for (int i = 0; i < common.GetCount(); ++i) {
        const QVCoEdge c(common[i]);
        const QVPosition mid = c.GetMidPos();
        const QVUnitVector radial = RadialAt(mid, m_position, m_direction);
        if (parallel(radial, c.GetMidTangent()) == 0) return 0;
    }
    return 1;
}

void GenerMillRecognizer::CheckOpenRadialFeature(GenerMillFeature& K) {
    if (K.m_kind != 5 || K.m_side != 2) return;
    gmtools::RegionGuard guard(BuildSingleRegion(K.CSFs));
    if (!guard.region) {
        // The depth is already set by now, but clearing m_valid keeps the whole copy from being
        // written back.
        K.m_valid = 0;
        return;
    }
    int outward = 0, inward = 0;
    AQVList<QVBoundary*>& boundaries = guard.region->GetBoundaryList();
    for (int b = 0; b < boundaries.GetCount(); ++b) {
        if (!boundaries[b]) continue;
        const AQVList<int> across = gmtools::FacesAcross(*boundaries[b]);
        for (int i = 0; i < across.GetCount(); ++i) {
            // Each boundary counts once, by the first face across it that has a sense; faces with
            // sense 0 are passed over.
            const int sense = GetRadialSense(across[i]);
            if (sense == 0) continue;
            if (sense == 1) ++outward;
            else ++inward;
            break;
        }
    }
    // One boundary must be outward and one inward. Two outward ones give 2 and 0 and the feature
    // is refused, while a further boundary with no cylinder or cone across it changes nothing.
    if (outward != 1 || inward != 1) K.m_valid = 0;
}

// Compares the face normal at an interior point with the direction away from the axis: -1 when it
// points towards the axis, 1 otherwise, and 0 for surfaces other than cylinder or cone. It does
// not test whether the face is coaxial; callers that need this check the record first.
int GenerMillRecognizer::GetRadialSense(int face) {
    if (face == 0) return 0;
    const GenerMillFaceInfo* info = FindFaceInfo(face);
    const int kind = info ? info->m_surfaceKind : GetFaceSurfaceKind(QVFace(face));
    if (kind != 1) return 0;
    const QVFace f(face);
    const QVPosition p = GetFaceInteriorPoint(f);
    const QVUnitVector radial = RadialAt(p, m_position, m_direction);
    return radial % f.GetNormalAtPos(p) < -QV_RESABS ? -1 : 1;
}

// Gives the largest radius for side 2 and the smallest for side 1. Cylinders supply their exact
// radius; for the remaining faces the radius is measured along their edges. A side without faces
// gives 0.
double GenerMillRecognizer::GetSideRadius(GenerMillFeature& K, int side) {
    const AQVList<int> faces(side == 1 ? K.GetFirstSideFaces() : K.GetSecondSideFaces());
    if (faces.GetCount() == 0) return 0.0;
    AQVList<int> accepted;
    double v = GetCylinderRadiusExtreme(faces, side, accepted);
    if (accepted.GetCount() == faces.GetCount()) return v;
    const AQVList<int> edges(side == 1 ? K.GetFirstSideEdges() : K.GetSecondSideEdges());
    AQVList<int> rest;
    for (int i = 0; i < edges.GetCount(); ++i)
        if (!accepted.Find(QVCoEdge(edges[i]).GetFace().GetTag())) rest.Add(edges[i]);
    const double d = GetCoEdgeRadiusExtreme(rest, side);
    // The measured radius replaces v when no cylinder gave one or when it is more extreme. With v
    // = 20 and d = 18, side 1 takes 18 and side 2 keeps 20. A d of 0, as from an empty edge list,
    // is ignored.
    if (d > kTol && (std::fabs(v) < kTol || (side == 2 && d > v + kTol) || (side == 1 && d < v - kTol))) v = d;
    return v;
}

// Returns the extreme radius and lists in accepted the faces it came from, so that GetSideRadius
// knows which ones it must still measure by their edges.
double GenerMillRecognizer::GetCylinderRadiusExtreme(const AQVList<int>& faces, int side, AQVList<int>& accepted) {
    double result = 0.0;
    int any = 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const GenerMillFaceInfo* info = FindFaceInfo(faces[i]);
        const int kind = info ? info->m_surfaceKind : GetFaceSurfaceKind(QVFace(faces[i]));
        if (kind != 1) continue;
        QVPosition point;
        double radius = 0.0, halfAngle = 0.0;
        QVUnitVector axis;
        if (MILFace(faces[i]).GetConeParams(point, radius, halfAngle, axis).GetStatus() != MIL_OK) continue;
        if (!(axis == m_direction) && !(axis == -m_direction)) continue;
        // A cone has no single radius, so it is not accepted and is measured along its edges
        // instead.
        if (std::fabs(halfAngle) >= kTol) continue;
        accepted.AddUnique(faces[i]);
        // The first radius is taken as it is; compared with the initial 0.0, no radius could ever
        // become the smallest for side 1.
        if (!any) {
            result = radius;
            any = 1;
        } else if ((side == 2 && radius > result + kTol) || (side == 1 && radius < result - kTol)) {
            result = radius;
        }
    }
    return result;
}

double GenerMillRecognizer::GetCoEdgeRadiusExtreme(const AQVList<int>& coedges, int side) {
    double result = 0.0;
    int any = 0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        std::vector<QVPosition> points;
        SampleCoEdge(QVCoEdge(coedges[i]), points);
        for (int k = 0; k < static_cast<int>(points.size()); ++k) {
            // The radius of a point is its distance to its own foot on the axis line. Curves are
            // judged at their sample points, so an extreme between two samples is met only
            // approximately.
            const double d = points[k].distance(points[k].project(m_position, m_direction));
            if (!any) {
                result = d;
                any = 1;
            } else if ((side == 2 && d > result + kTol) || (side == 1 && d < result - kTol)) {
                result = d;
            }
        }
    }
    return result;
}
