// Kind-7 pockets probed from a wall face along a direction: a rim walk from a start coedge, the
// walls' extent along the direction, the profile at one end, and the pocket made of them. The
// probes come from the ends of the largest fillets along the face's concave edges.
#include <cfloat>
#include <cmath>

#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/QVSketch.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

// Reads the convexity of the coedge's edge. A null coedge gives 8, which lies outside the codes 0
// to 3 that callers compare with, so a missing shared edge matches neither the 0 or 2 test of a
// rim start nor the 1 or 3 test of a concave pair.
int ProbeCode(const QVCoEdge& c) {
    return c.IsNull() ? 8 : McPocketRunCache::GetEdgeConvexity(c.GetEdge());
}

double ProbeDistance(const QVPosition& a, const QVPosition& b) {
    const QVVector d = a - b;
    return std::sqrt(d % d);
}

// Inner loops are left out, so holes do not contribute coedges. A face without an outer loop gives
// an empty list, and the loops of the callers then do nothing.
QVTagList ProbeOuterCoEdges(const QVFace& face) {
    QVTagList coedges;
    const QVLoop loop = face.GetOuterLoop();
    if (!loop.IsNull())
        loop.GetCoEdges(coedges);
    return coedges;
}

// The faces of a chain, in order, each once.
AQVList<int> ProbeChainFaces(const AQVList<int>& chain) {
    AQVList<int> faces;
    for (int i = 0; i < chain.GetCount(); ++i)
        faces.AddUnique(QVCoEdge(chain[i]).GetFace().GetTag());
    return faces;
}

// 1 when two consecutive faces of the chain meet at a concave or smooth concave edge.
int ProbeHasConcaveFacePair(const AQVList<int>& chain) {
    const AQVList<int> faces = ProbeChainFaces(chain);
    // Pairs run over the list of distinct faces, not over the coedges, and do not wrap round: a
    // chain on faces A, A, B, C tests A-B and B-C but not C-A. A chain on a single face has no
    // pair and gives 0.
    for (int i = 0; i + 1 < faces.GetCount(); ++i) {
        const QVCoEdge c = McPocketRunCache::GetCoEdgeBetweenFaces(QVFace(faces[i]), QVFace(faces[i + 1]));
        const int code = ProbeCode(c);
        if (code == 1 || code == 3)
            return 1;
    }
    return 0;
}

// Gives 0.0 for a null feature or one whose geometry is not a constant edge fillet. The sign of
// the stored radius is kept, so callers take the absolute value before they compare.
double ProbeFilletRadius(const CflFeature* feature) {
    const auto* geom = feature ? dynamic_cast<const CflConstEdgeFillet*>(feature->GetGeom()) : nullptr;
    return geom ? geom->GetRadius() : 0.0;
}

CflFeature* ProbeFaceBlend(int face) {
    const McPocketCflFaceAttribute* mark = GetMcPocketCflFaceAttribute(face);
    return mark ? mark->GetFeature() : nullptr;
}

// The boundary point of the face farthest along v.
QVPosition ProbeExtreme(const QVFace& face, const QVUnitVector& v) {
    QVPosition best;
    double bestAlong = -DBL_MAX;
    const QVTagList coedges = ProbeOuterCoEdges(face);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge c(coedges[i]);
        const QVPosition samples[3] = {GetCoEdgeStartPos(c), c.GetMidPos(), GetCoEdgeEndPos(c)};
        for (const QVPosition& p : samples) {
            const double along = (p - QVPosition(0, 0, 0)) % v;
            // A later sample must win by more than the tolerance, so among samples at the same
            // height the first in loop order is kept and rounding noise cannot move the result to
            // another corner.
            if (along > bestAlong + QV_RESABS) {
                bestAlong = along;
                best = p;
            }
        }
    }
    return best;
}

// Of the coedges, the one not along v whose in-face normal leans most along v.
QVCoEdge ProbePickAligned(const AQVList<int>& coedges, const QVUnitVector& v) {
    QVCoEdge best;
    // Starting below zero lets the first coedge that is not parallel to v win even when its lean
    // is 0. The result is null just when the list is empty or holds nothing but coedges parallel
    // to v.
    double lean = -1.0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        const QVUnitVector t = c.GetMidTangent();
        if (parallel(t, v) != 0)
            continue;
        const QVUnitVector n = c.GetFace().GetNormalAtPos(c.GetMidPos());
        // The cross product of face normal and tangent lies in the face and is perpendicular to
        // the edge. The absolute value makes the lean independent of which way the coedge runs.
        const double along = std::fabs(normalise(n * t) % v);
        if (along > lean) {
            lean = along;
            best = c;
        }
    }
    return best;
}

} // namespace

// Returns the first outer coedge, in loop order, that touches the position and has code 0 or 2. At
// a corner where two coedges meet, one coded 1 is passed over and its neighbour coded 0 is
// returned. Null means that no touching coedge qualifies.
QVCoEdge McBlindPocketRecognizer::FindRimStartAt(const QVFace& face, const QVPosition& position) {
    const QVTagList coedges = ProbeOuterCoEdges(face);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge c(coedges[i]);
        // The ends are compared by distance first; the on-edge test is reached for a position that
        // is at neither end.
        const int atEnd = ProbeDistance(GetCoEdgeStartPos(c), position) <= QV_RESABS ||
                          ProbeDistance(GetCoEdgeEndPos(c), position) <= QV_RESABS;
        if (!atEnd && !c.GetEdge().IsOnEdge(position))
            continue;
        const int code = ProbeCode(c);
        if (code == 0 || code == 2)
            return c;
    }
    return QVCoEdge();
}

// Tries one start coedge at the low end of the face along the direction and one at the high end,
// and walks the rim from both. A start counts if its walk succeeds and its chain has a concave
// face pair. The trial chains are dropped, so BuildProbePocket walks again from the coedge
// returned.
QVCoEdge McBlindPocketRecognizer::FindRimStartAlong(const QVFace& face, const QVUnitVector& direction) {
    AQVList<int> low;
    AQVList<int> high;
    CollectExtremeCoEdges(face, direction, ProbeExtreme(face, -direction), low);
    CollectExtremeCoEdges(face, direction, ProbeExtreme(face, direction), high);
    const QVCoEdge c1 = ProbePickAligned(low, direction);
    const QVCoEdge c2 = ProbePickAligned(high, direction);
    AQVList<int> chain1;
    AQVList<int> chain2;
    const int ok1 = !c1.IsNull() && WalkRim(c1, direction, chain1) && ProbeHasConcaveFacePair(chain1);
    const int ok2 = !c2.IsNull() && WalkRim(c2, direction, chain2) && ProbeHasConcaveFacePair(chain2);
    // The start with the longer chain wins: lengths 12 and 8 give c1. Equal lengths give c2.
    if (ok1 && ok2)
        return GetCoEdgeListLength(chain2) < GetCoEdgeListLength(chain1) ? c1 : c2;
    if (ok1)
        return c1;
    if (ok2)
        return c2;
    return QVCoEdge();
}

// Turns one probe into a pocket and returns 1 on success. With a start position the rim begins at
// that point; without one the start is searched along the direction and the opposite rim competes
// as well. A face that already carries a pocket mark is refused, so a caller that probes one face
// several times must remove the mark in between.
int McBlindPocketRecognizer::BuildProbePocket(const QVFace& face, const QVUnitVector& direction,
                                              QVMcPocketFeature*& feature, const QVPosition* start) {
    feature = nullptr;
    if (face.IsNull() || GetMcPocketFeatureFaceAttrib(face.GetTag()) || !IsRimStartFace(face, 1))
        return 0;
    const QVCoEdge c = start ? FindRimStartAt(face, *start) : FindRimStartAlong(face, direction);
    if (c.IsNull())
        return 0;
    AQVList<int> a;
    AQVList<int> b;
    const int walkedA = WalkRim(c, direction, a);
    int smooth = 0;
    QVCoEdge opposite = c;
    // With a given start the opposite rim is not walked, so b stays empty and the chain can come
    // from a alone.
    const int walkedB = start ? 0 : WalkOppositeRim(opposite, direction, b, smooth);
    const int okA = walkedA && ProbeHasConcaveFacePair(a);
    const int okB = walkedB && ProbeHasConcaveFacePair(b);
    const AQVList<int>* chain = nullptr;
    // When both chains qualify, a is taken if it is longer or if smooth is 1, otherwise b. Lengths
    // 30 and 40 give b with smooth 0, but a with smooth 1. Equal lengths give b unless smooth is
    // 1.
    if (walkedA && walkedB) {
        if (okA && okB)
            chain = GetCoEdgeListLength(a) > GetCoEdgeListLength(b) || smooth == 1 ? &a : &b;
        else if (okA)
            chain = &a;
        else if (okB)
            chain = &b;
    } else if (okA) {
        chain = &a;
    } else if (okB) {
        chain = &b;
    }
    if (!chain)
        return 0;
    // The chosen chain passed the concave pair test, so it spans at least two faces and k[0] below
    // is valid.
    const AQVList<int>& k = *chain;

    QVPosition p1;
    QVPosition p2;
    AQVList<int> e1;
    AQVList<int> e2;
    const double extent = MeasureChainExtent(k, direction, p1, p2, e1, e2);
    // Written as a negated comparison so that an extent that is not a number is rejected together
    // with one within tolerance.
    if (!(extent > QV_RESABS))
        return 0;

    const AQVList<int> walls = ProbeChainFaces(k);
    McPocketRecord candidate;
    // Collects the faces that border the walls at one end. An end coedge on a face outside the
    // walls gives that face; one on a wall gives the face across the edge, unless there is none or
    // it is a wall too. With walls 5 and 6, a coedge on 5 whose partner is on 9 adds 9, and one
    // whose partner is on 6 adds nothing.
    const auto endFaces = [&walls](const AQVList<int>& ends, AQVList<int>& out) {
        for (int i = 0; i < ends.GetCount(); ++i) {
            const QVCoEdge e(ends[i]);
            const int own = e.GetFace().GetTag();
            const int across = GetPartnerCoEdge(e).GetFace().GetTag();
            if (!walls.Find(own))
                out.AddUnique(own);
            else if (across != 0 && !walls.Find(across))
                out.AddUnique(across);
        }
    };
    endFaces(e1, candidate.Faces5);
    endFaces(e2, candidate.Faces6);
    // Splits the walls: a face that belongs to a recognised feature contributes the feature, once
    // even if several walls share it, and the others go in as plain wall faces. Faces9 later
    // receives the full, unsplit list.
    for (int i = 0; i < walls.GetCount(); ++i) {
        CflFeature* blend = nullptr;
        if (m_context.GetFaceCflFeature(walls[i], blend) && blend)
            candidate.Blends.AddUnique(blend);
        else
            candidate.WallFaces.AddUnique(walls[i]);
    }

    // Chooses the end at which the profile is taken. The p1 end wins if one of its coedges is in
    // the chain, then the p2 end. If neither has one, endFlag drops to 0, the reference stays p1
    // and BuildBoundarySegments gets 1 as its last argument.
    int endFlag = 1;
    QVPosition reference = p1;
    int inChain = 0;
    for (int i = 0; i < e1.GetCount() && !inChain; ++i)
        inChain = k.Find(e1[i]);
    if (!inChain) {
        for (int i = 0; i < e2.GetCount() && !inChain; ++i)
            inChain = k.Find(e2[i]);
        if (inChain)
            reference = p2;
        else
            endFlag = 0;
    }

    McPocketRecognitionContext profileContext;
    McPocketBoundarySegments segments;
    profileContext.BuildBoundarySegments(k, reference, direction, segments, endFlag == 0 ? 1 : 0);
    QVSketch sketch;
    profileContext.BoundarySegmentsToSketch(segments, sketch);
    // Walls that meet at a concave edge get the profile's sheet.
    QVBody sheet;
    // The loop ends as soon as a sheet exists, so no second one is made that would have to be
    // deleted.
    for (int i = 0; i + 1 < walls.GetCount() && sheet.IsNull(); ++i) {
        const int code =
            ProbeCode(McPocketRunCache::GetCoEdgeBetweenFaces(QVFace(walls[i]), QVFace(walls[i + 1])));
        if (code != 0 && code != 2)
            sheet = MakeProfileSheet(segments, direction);
    }

    // This coedge fixes the sign of the axis. With endFlag 0 the reference is still p1, so the
    // first coedge of e1 is used if there is one, and e2 serves when e1 is empty.
    QVCoEdge g;
    if (endFlag == 1)
        g = QVCoEdge(k[0]);
    else if (ProbeDistance(reference, p1) <= QV_RESABS && e1.GetCount() > 0)
        g = QVCoEdge(e1[0]);
    else if (e2.GetCount() > 0)
        g = QVCoEdge(e2[0]);
    if (g.IsNull())
        g = QVCoEdge(k[0]);
    const QVUnitVector n = g.GetFace().GetNormalAtPos(g.GetMidPos());
    // Flips the direction if it opposes the cross product of normal and tangent. With direction
    // (0,0,1), normal (1,0,0) and tangent (0,1,0) the product is (0,0,1) and the direction stays;
    // with tangent (0,-1,0) it is (0,0,-1) and the axis becomes (0,0,-1).
    const QVUnitVector axis = normalise(n * g.GetMidTangent()) % direction < 0.0 ? -direction : direction;

    candidate.Kind = 7;
    candidate.Axis = axis;
    candidate.HasDepth = 1;
    candidate.Depth = extent;
    candidate.Faces9 = walls;
    candidate.ProfileStart = p1;
    candidate.ProfileEnd = p2;
    int made = 0;
    // On success the feature takes over the sheet by its tag; on failure the sheet has no owner
    // and is deleted below. The edge-face map reads the segments, so it must be built before they
    // are freed.
    if (m_context.BuildPocketFeature(candidate, feature) && feature) {
        if (!sheet.IsNull())
            feature->SetSheetBodyTag(sheet.GetTag());
        profileContext.BuildEdgeFaceMap(feature, segments);
        feature->SetSketch(sketch);
        made = 1;
    }
    if (!made && !sheet.IsNull())
        sheet.DeleteBody();
    profileContext.FreeBoundarySegments(segments);
    free_pocket_recognition_context(&profileContext);
    return made;
}

// Probes the faces in list order. Faces reported by a finished pocket are added to covered and
// skipped later, so list order decides which face a pocket is found from. New features are
// appended to features, and the faces that produced them to used.
void McBlindPocketRecognizer::BuildBlendEndPockets(const AQVList<int>& faces, const AQVList<int>& excluded,
                                                   AQVList<int>& used, AQVList<QVMcPocketFeature*>& features) {
    AQVList<int> covered;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int tag = faces[i];
        if (covered.Find(tag) || excluded.Find(tag))
            continue;
        // BuildProbePocket refuses a marked face, so an earlier mark has to go first. Skipped
        // faces have left the loop above and keep theirs.
        RemoveMcPocketFeatureFaceAttrib(tag);
        AQVList<QVUnitVector*> directions;
        AQVList<QVPosition*> positions;
        AQVList<QVMcPocketFeature*> made;
        if (CollectBlendEndProbes(QVFace(tag), directions, positions) && directions.GetCount() > 0 &&
            directions.GetCount() == positions.GetCount()) {
            for (int j = 0; j < directions.GetCount(); ++j) {
                QVMcPocketFeature* feature = nullptr;
                if (!BuildProbePocket(QVFace(tag), *directions[j], feature, positions[j]) || !feature)
                    continue;
                AQVList<int> faceLists;
                feature->CollectFaceLists1And4(faceLists);
                covered.AddAllUnique(faceLists);
                made.AddUnique(feature);
                features.AddUnique(feature);
                used.AddUnique(tag);
                // Clears the probed face again so that its remaining directions are not refused.
                RemoveMcPocketFeatureFaceAttrib(tag);
            }
        }
        // The new pockets are marked after the last probe of the face, because a mark set earlier
        // would block the probes still to come. The probes are freed here too, whether or not
        // collecting them succeeded.
        AttachPocketMarks(made);
        FreeProbes(positions, directions);
    }
}

// Looks at the neighbours across the outer loop for fillets of type 1 that meet the face at an
// edge not coded 0 or 2, and makes probes from those with the largest radius. It can return 1 with
// empty lists, for instance when the largest radius is 0, so the caller checks the counts as well.
int McBlindPocketRecognizer::CollectBlendEndProbes(const QVFace& face, AQVList<QVUnitVector*>& directions,
                                                   AQVList<QVPosition*>& positions) {
    if (face.IsNull())
        return 0;
    AQVList<int> blends;
    AQVList<int> seen;
    double largest = 0.0;
    int biggest = 0;
    const QVTagList coedges = ProbeOuterCoEdges(face);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const int r = GetPartnerCoEdge(QVCoEdge(coedges[i])).GetFace().GetTag();
        if (r == 0 || !seen.AddUnique(r))
            continue;
        const CflFeature* blend = ProbeFaceBlend(r);
        if (!blend)
            continue;
        const QVCoEdge k = McPocketRunCache::GetCoEdgeBetweenFaces(face, QVFace(r));
        const int code = ProbeCode(k);
        if (k.IsNull() || code == 0 || code == 2 || blend->GetType() != 1)
            continue;
        blends.AddUnique(r);
        const double radius = std::fabs(ProbeFilletRadius(blend));
        // The small margin lets a later fillet of equal radius replace the earlier one: radii 3,
        // 5, 5 leave the third as biggest. It also admits a first fillet of radius 0.
        if (radius > largest - 1e-8) {
            largest = radius;
            biggest = r;
        }
    }
    if (biggest == 0)
        return 0;
    AQVList<int> equal;
    CollectEqualRadiusBlends(largest, biggest, blends, equal);
    AddEdgeEndProbes(face, equal, positions, directions);
    return 1;
}

// Puts the largest blend first, then the others within 1e-8 of its radius, in their list order.
// With radii 3, 5, 5 on faces 11, 12, 13 and largest 13, the result is 13, 12.
void McBlindPocketRecognizer::CollectEqualRadiusBlends(double radius, int largest, const AQVList<int>& blends,
                                                       AQVList<int>& out) {
    if (largest == 0 || blends.GetCount() == 0 || radius == 0.0)
        return;
    out.Add(largest);
    for (int i = 0; i < blends.GetCount(); ++i) {
        if (blends[i] == largest)
            continue;
        const double r = std::fabs(ProbeFilletRadius(ProbeFaceBlend(blends[i])));
        if (r > radius - 1e-8 && r < radius + 1e-8)
            out.Add(blends[i]);
    }
}

// Adds two probes per blend, one at either end of the shared edge and pointing at the other end.
// Ends (0,0,0) and (0,0,4) give directions (0,0,1) and (0,0,-1). Positions and directions are
// added in step, since the caller pairs them by index. The objects are heap allocated and must be
// released with FreeProbes.
void McBlindPocketRecognizer::AddEdgeEndProbes(const QVFace& face, const AQVList<int>& blends,
                                               AQVList<QVPosition*>& positions, AQVList<QVUnitVector*>& directions) {
    if (face.IsNull() || blends.GetCount() == 0)
        return;
    for (int i = 0; i < blends.GetCount(); ++i) {
        const QVCoEdge c = McPocketRunCache::GetCoEdgeBetweenFaces(face, QVFace(blends[i]));
        if (c.IsNull())
            continue;
        const QVPosition a = GetCoEdgeStartPos(c);
        const QVPosition b = GetCoEdgeEndPos(c);
        positions.Add(new QVPosition(a));
        positions.Add(new QVPosition(b));
        directions.Add(new QVUnitVector(normalise(b - a)));
        directions.Add(new QVUnitVector(normalise(a - b)));
    }
}

// The result is the number of features passed in, not a count of marks that were set.
int McBlindPocketRecognizer::AttachPocketMarks(const AQVList<QVMcPocketFeature*>& features) {
    for (int i = 0; i < features.GetCount(); ++i)
        AttachMcPocketFeatureFaceAttribs(features[i]);
    return features.GetCount();
}

void McBlindPocketRecognizer::FreeProbes(AQVList<QVPosition*>& positions, AQVList<QVUnitVector*>& directions) {
    for (int i = 0; i < positions.GetCount(); ++i)
        delete positions[i];
    for (int i = 0; i < directions.GetCount(); ++i)
        delete directions[i];
    // Emptying the lists after the deletes leaves no dangling pointers behind and makes a second
    // call harmless.
    positions.RemoveAll();
    directions.RemoveAll();
}
