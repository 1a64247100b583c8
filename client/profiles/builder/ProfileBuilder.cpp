// The builder object, its section-record bookkeeping, the chaining and orientation of profiles and
// the sheets they bound, and the plane measurements of edge loops.
#include "profiles/builder/ProfileBuilder.h"

#include <cmath>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/SimGeomFit.h"
#include "geometry/QVPlanarIntersect.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// Joins of consecutive segments are tested this tightly unless the caller passes a tolerance of
// its own.
constexpr double kChainEps = 1e-8;
// Closure is judged more loosely than joins: a last end 5e-7 from the first start still counts as
// closed, while the same gap inside a chain is no join at the default tolerance.
constexpr double kClosedEps = 1e-6;

// Tries all four end pairings because segments may still run either way here;
// AlignSegmentDirections sorts out the senses after chaining.
bool ChainEndsMeet(const QVProfileSegment* a, const QVProfileSegment* b, double eps) {
    const QVPosition as = SegmentStartPos(a), ae = SegmentEndPos(a);
    const QVPosition bs = SegmentStartPos(b), be = SegmentEndPos(b);
    return as.ArePosSame(bs, eps) || as.ArePosSame(be, eps) || ae.ArePosSame(bs, eps) || ae.ArePosSame(be, eps);
}

// The smallest of the four end-to-end distances, so the running sense of either segment does not
// matter; segments that share an end give 0.
double NearestEndDistance(const QVProfileSegment* a, const QVProfileSegment* b) {
    const QVPosition as = SegmentStartPos(a), ae = SegmentEndPos(a);
    const QVPosition bs = SegmentStartPos(b), be = SegmentEndPos(b);
    return std::fmin(std::fmin(as.distance(bs), as.distance(be)), std::fmin(ae.distance(bs), ae.distance(be)));
}

// The new list shares the chain's segments and owns none of them. The caller empties it with
// RemoveAll before deleting it, and the segments stay with the profile they came from. A pointer
// that occurs twice in the chain is entered once.
QVSegmentList* ChainToProfile(const AQV_Lin_List& chain) {
    QVSegmentList* list = new QVSegmentList;
    for (int i = 0; i < chain.num_entry(); ++i) list->AddUnique(static_cast<QVProfileSegment*>(chain[i]));
    return list;
}

// Newell's normal of the polygon through the segments' starts and intermediate points; a lone
// circle gives its axis. Counter-clockwise about the result.
QVUnitVector ChainPlaneNormal(const QVSegmentList& profile) {
    std::vector<QVPosition> points;
    for (int i = 0; i < profile.GetCount(); ++i) {
        const QVProfileSegment* segment = profile[i];
        if (!segment) continue;
        points.push_back(SegmentStartPos(segment));
        // The intermediate point gives curved segments a say in the polygon: two half circles have
        // only two starts, which span no area, but four points with their intermediates.
        double mid[3];
        segment->GetIntermediatePos(mid);
        points.push_back(QVPosition(mid));
    }
    QVVector sum;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const QVPosition& p = points[i];
        const QVPosition& q = points[(i + 1) % n];
        // Each side adds a term for each coordinate plane, and the sum has twice the polygon's
        // area as its length. The square (0,0), (1,0), (1,1), (0,1) gets its only non-zero term, 1
        // * 2, from the side (1,1) to (0,1), so the sum is (0, 0, 2) and the normal +z.
        sum = sum + QVVector((p.y() - q.y()) * (p.z() + q.z()), (p.z() - q.z()) * (p.x() + q.x()),
                             (p.x() - q.x()) * (p.y() + q.y()));
    }
    if (sum.len() > QV_RESABS * QV_RESABS) return normalise(sum);
    // A lone circle supplies just two points, and the terms from p to q and back from q to p
    // cancel, so the normal has to come from the curve itself.
    if (profile.GetCount() == 1 && profile[0]) {
        QVPosition centre;
        QVVector axis;
        double radius = 0.0;
        if (QVCurve(profile[0]->GetCurve()).GetCircleParams(centre, axis, radius) == 1) return normalise(axis);
    }
    return QVUnitVector();
}

}  // namespace

QVPosition SegmentStartPos(const QVProfileSegment* segment) {
    // A null segment yields the origin, which looks like a real position, so callers that may meet
    // null entries test the pointer first.
    double p[3] = {0.0, 0.0, 0.0};
    if (segment) segment->GetStartPos(p);
    return QVPosition(p);
}

QVPosition SegmentEndPos(const QVProfileSegment* segment) {
    double p[3] = {0.0, 0.0, 0.0};
    if (segment) segment->GetEndPos(p);
    return QVPosition(p);
}

// ---- The object -----------------------------------------------------------------------------------

void ProfileBuilderOptions::CopyInto(ProfileBuilder& builder) const { builder.options = *this; }

ProfileBuilder::~ProfileBuilder() {
    if (!body.IsNull()) body.DeleteBody();
}

QVBody ProfileBuilder::GetBody() const { return body.IsNull() ? QVBody() : body.Copy(); }

void ProfileBuilder::SetDirection(double x, double y, double z) { direction = QVUnitVector(QVVector(x, y, z)); }

void ProfileBuilder::SetSheet(const QVBody& sheet) {
    // The old sheet is deleted only when the tag differs; handing the builder the sheet it already
    // holds must not destroy it. The builder owns the new sheet from here on, and a null handle
    // just drops the old one.
    if (!body.IsNull() && body.GetTag() != sheet.GetTag()) body.DeleteBody();
    body = sheet;
}

// Has to run before a segment is deleted, otherwise the face map would keep a key that points to
// freed memory.
void ProfileBuilder::ForgetSegment(QVProfileSegment* segment) { segmentFaces.RemoveKey(segment); }

void ProfileBuilder::RecordSegmentFaces(const QVSegmentList* segments, const AQV_Lin_List& records) {
    // Segments and records are paired by index alone, so lists of different length cannot be
    // matched and nothing is recorded.
    if (!segments || segments->GetCount() != records.num_entry()) return;
    for (int i = 0; i < records.num_entry(); ++i) {
        const ProfileEdgeRecord* record = static_cast<const ProfileEdgeRecord*>(records[i]);
        if (record) segmentFaces.SetAt((*segments)[i], record->GetTag());
    }
}

// ---- Chaining ---------------------------------------------------------------------------------------

void ProfileBuilder::RemoveDegenerateSegments(QVSegmentList* profile) {
    // Two segments are left alone because a closed profile of two arcs has both ends in common,
    // and the duplicate test below would delete one half of it.
    if (!profile || profile->GetCount() <= 2) return;
    for (int i = 0; i < profile->GetCount();) {
        QVProfileSegment* segment = (*profile)[i];
        // Only lines count as degenerate: a full circle also starts and ends at one point but is a
        // real segment.
        if (segment && segment->GetCurveType() == CURVE_TYPE_LINE &&
            POSEQ(SegmentStartPos(segment), SegmentEndPos(segment), kChainEps)) {
            // After a removal the next segment moves into slot i, so the index stays where it is.
            profile->remove(i);
            ForgetSegment(segment);
            delete segment;
            continue;
        }
        ++i;
    }
    for (int i = 0; i < profile->GetCount(); ++i) {
        const QVProfileSegment* a = (*profile)[i];
        if (!a) continue;
        const QVPosition as = SegmentStartPos(a), ae = SegmentEndPos(a);
        for (int j = i + 1; j < profile->GetCount();) {
            QVProfileSegment* b = (*profile)[j];
            if (b) {
                const QVPosition bs = SegmentStartPos(b), be = SegmentEndPos(b);
                // Duplicates are recognised by their ends alone, in the same or the opposite
                // sense; the curves between the ends are not compared. The earlier segment of the
                // pair is kept.
                if ((POSEQ(as, bs, kChainEps) && POSEQ(ae, be, kChainEps)) ||
                    (POSEQ(as, be, kChainEps) && POSEQ(ae, bs, kChainEps))) {
                    profile->remove(j);
                    ForgetSegment(b);
                    delete b;
                    continue;
                }
            }
            ++j;
        }
    }
}

// Grows a chain from the first segment by adding segments at either end until all are used. The
// chain must come in empty, since its entry 0 is the seed and its length is compared with the
// profile's. Success means that every segment was joined, not that the chain closes; on failure a
// partial chain is left behind. Neither the profile nor its segments are changed.
int ProfileBuilder::ChainProfileSegments(const QVSegmentList* profile, AQV_Lin_List& chain,
                                         const double* tolerance) const {
    if (!profile || profile->GetCount() == 0) return 0;
    const double t = tolerance ? *tolerance : kChainEps;
    std::vector<QVProfileSegment*> pool;
    for (int i = 0; i < profile->GetCount(); ++i) pool.push_back((*profile)[i]);
    const int n = static_cast<int>(pool.size());
    chain.add(pool.front());
    pool.erase(pool.begin());
    if (n == 1) {
        // A single segment has no neighbour to join, so a line with distinct ends fails here,
        // while a curve of another type passes without a look at its ends.
        const QVProfileSegment* only = static_cast<QVProfileSegment*>(chain[0]);
        if (only && only->GetCurveType() == CURVE_TYPE_LINE &&
            !SegmentStartPos(only).ArePosSame(SegmentEndPos(only), kChainEps))
            return 0;
        return 1;
    }
    // One sweep over the unused segments. For a square s0 to s3 seeded with s0, the first sweep
    // appends s1 and puts s3 in front; the second finds s2 at the head s3, giving s2, s3, s0, s1.
    auto pass = [&](double eps) {
        int added = 0, headMatched = 0, tailMatched = 0;
        const int startCount = chain.num_entry();
        const QVProfileSegment* head = static_cast<QVProfileSegment*>(chain[0]);
        const QVProfileSegment* tail = static_cast<QVProfileSegment*>(chain[startCount - 1]);
        for (size_t i = 0; i < pool.size(); ++i) {
            QVProfileSegment* candidate = pool[i];
            if (!candidate || !head || !tail) continue;
            if (ChainEndsMeet(head, candidate, eps)) {
                // The first partner of the seed goes behind it; a further one that meets the seed
                // then goes in front, so the seed ends up between its two neighbours.
                if (chain.num_entry() == 1) {
                    chain.add(candidate);
                } else {
                    chain.ins(candidate, 0);
                }
                // The entry that slides into slot i is passed over in this sweep and gets its turn
                // in the next one.
                pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
                // With a single starting entry, head and tail are the same segment, so the tail
                // test below is left out.
                added = headMatched = 1;
            } else if (startCount > 1 && ChainEndsMeet(tail, candidate, eps)) {
                chain.add(candidate);
                pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
                added = tailMatched = 1;
            }
            if (headMatched && tailMatched) break;
        }
        return added;
    };
    int added = 1;
    while (chain.num_entry() < n && added) {
        added = pass(kChainEps);
        // The caller's tolerance is used only after a tight sweep has found nothing, and the next
        // round starts tight again, so exact joins win over loose ones. A tolerance of 1e-8 itself
        // would repeat the same sweep and is skipped.
        if (!added && tolerance && std::fabs(t - kChainEps) > kChainEps) added = pass(t);
    }
    return added && chain.num_entry() == n ? 1 : 0;
}

// Walks the ordered list pair by pair and reverses segments in place until each end meets the next
// start. The segments are shared with the caller's profile, so the reversal shows there too. A
// pair with no ends in common within the tolerance is left as it is.
int ProfileBuilder::AlignSegmentDirections(QVSegmentList* profile, double tolerance) const {
    if (!profile || profile->GetCount() == 0) return 0;
    const double eps = tolerance == 0.0 ? kChainEps : tolerance;
    for (int i = 0; i + 1 < profile->GetCount(); ++i) {
        QVProfileSegment* a = (*profile)[i];
        QVProfileSegment* b = (*profile)[i + 1];
        if (!a || !b) continue;
        const QVPosition as = SegmentStartPos(a), ae = SegmentEndPos(a);
        const QVPosition bs = SegmentStartPos(b), be = SegmentEndPos(b);
        if (ae.ArePosSame(bs, eps)) continue;
        // Starts meet: with a from (1,0) to (0,0) and b from (1,0) to (1,1), a is reversed and
        // then runs into b. When the far ends meet as well, the two form a closed loop and turning
        // b is enough.
        if (as.ArePosSame(bs, eps)) {
            if (ae.ArePosSame(be, eps)) {
                b->ReverseProfileCurve(0);
            } else {
                a->ReverseProfileCurve(0);
            }
        } else if (ae.ArePosSame(be, eps)) {
            b->ReverseProfileCurve(0);
        } else if (be.ArePosSame(as, eps)) {
            a->ReverseProfileCurve(0);
            b->ReverseProfileCurve(0);
        }
    }
    const QVProfileSegment* first = (*profile)[0];
    const QVProfileSegment* last = (*profile)[profile->GetCount() - 1];
    if (!first || !last) return 0;
    return SegmentStartPos(first).distance(SegmentEndPos(last)) < kClosedEps ? 1 : 0;
}

// Equal distances keep the earlier segment. The result is 1 even if no candidate was found, in
// which case nearest is untouched, so callers set it to null beforehand.
int ProfileBuilder::FindNearestSegment(const QVProfileSegment* segment, const QVSegmentList* profile,
                                       QVProfileSegment*& nearest) const {
    if (!segment || !profile) return 0;
    double best = 0.0;
    for (int i = 0; i < profile->GetCount(); ++i) {
        QVProfileSegment* candidate = (*profile)[i];
        if (!candidate) continue;
        const double d = NearestEndDistance(segment, candidate);
        if (i == 0 || d < best) {
            best = d;
            nearest = candidate;
        }
    }
    return 1;
}

// Unlike ChainProfileSegments this sets no limit on the gaps: each step takes whichever remaining
// segment is nearest to the last one, and the chain grows at its tail only.
int ProfileBuilder::OrderSegmentsByNearestEnd(const QVSegmentList* profile, AQV_Lin_List& chain) const {
    if (!profile || profile->GetCount() == 0) return 0;
    // Segments are taken out of a copy, so the caller's list keeps its order and contents.
    QVSegmentList pool(*profile);
    chain.add(pool[0]);
    pool.remove(0);
    if (profile->GetCount() == 1) return 1;
    // The seed and the final leftover need no search: of four segments, two are searched for here
    // and the last one is appended below.
    for (int k = 0; k < profile->GetCount() - 2; ++k) {
        const QVProfileSegment* last = static_cast<QVProfileSegment*>(chain[chain.num_entry() - 1]);
        QVProfileSegment* nearest = nullptr;
        FindNearestSegment(last, &pool, nearest);
        if (!nearest) break;
        chain.add(nearest);
        pool.Remove(nearest);
    }
    if (pool.GetCount() == 0) return 0;
    chain.add(pool[0]);
    return 1;
}

// Writes one start vertex and one curve tag per side, the form in which MakeSheetFromCurves is
// given them. The segments must already be ordered and aligned. An open profile A-B-C gives the
// vertices A, B, C and three curves, the third being a new line from C to A.
int ProfileBuilder::CollectProfileVertices(const QVSegmentList* profile, double*& points, int*& curves,
                                           int closed) const {
    points = nullptr;
    curves = nullptr;
    if (!profile || profile->GetCount() == 0) return 0;
    const int count = profile->GetCount();
    const int n = count + (closed ? 0 : 1);
    points = new double[static_cast<size_t>(3 * n + 3)];
    curves = new int[static_cast<size_t>(n + 1)];
    QVPosition vertex = SegmentStartPos((*profile)[0]);
    for (int i = 0; i < n; ++i) {
        QVPosition next;
        if (closed || i < n - 1) {
            const QVProfileSegment* segment = (*profile)[i];
            // A null segment, or one that does not start where the previous one ended, fails the
            // whole call; both arrays are released and nulled so that the caller's delete[] stays
            // harmless.
            if (!segment || !(vertex == SegmentStartPos(segment))) {
                delete[] points;
                delete[] curves;
                points = nullptr;
                curves = nullptr;
                return 0;
            }
            // These tags still belong to the segments; only the closing line made below becomes
            // the caller's to delete.
            curves[i] = segment->GetCurve();
            next = SegmentEndPos(segment);
        } else {
            const QVPosition from = SegmentEndPos((*profile)[count - 1]);
            const QVPosition to = SegmentStartPos((*profile)[0]);
            QVCurve line = TheModelOps().CreateLine(from, to);
            QVCurve copy = line.IsNull() ? QVCurve() : line.Copy();
            if (!line.IsNull()) DeleteCurveEntity(line);
            curves[i] = copy.GetTag();
            next = to;
        }
        points[3 * i] = vertex.x();
        points[3 * i + 1] = vertex.y();
        points[3 * i + 2] = vertex.z();
        vertex = next;
    }
    return 1;
}

// Runs the whole path from loose segments to a sheet: clean, chain, align, collect vertices,
// build. The profile's list keeps its order, but degenerate segments are deleted from it and
// others may be reversed. The sheet goes into the owner's body, and the unnamed parameter is
// ignored.
int ProfileBuilder::OrientClosedProfile(QVSegmentList* profile, const QVUnitVector& normal, ProfileBuilder* owner,
                                        int allowOpen, int, double alignTolerance, double chainTolerance) {
    if (!profile || profile->GetCount() == 0 || !owner) return 0;
    RemoveDegenerateSegments(profile);
    if (profile->GetCount() == 0) return 0;
    AQV_Lin_List chain;
    int chained = ChainProfileSegments(profile, chain, nullptr);
    // The loose attempt is made only when the tight one fails, and a chainTolerance of 0 rules it
    // out.
    if (!chained && chainTolerance != 0.0) {
        // The failed attempt leaves its partial chain behind, which would otherwise supply the
        // seed and be counted again.
        chain.clear();
        chained = ChainProfileSegments(profile, chain, &chainTolerance);
    }
    if (!chained) return 0;
    QVSegmentList* ordered = ChainToProfile(chain);
    const int closed = AlignSegmentDirections(ordered, alignTolerance);
    int result = 0;
    double* points = nullptr;
    int* curves = nullptr;
    if ((allowOpen || closed) && CollectProfileVertices(ordered, points, curves, closed)) {
        const int n = ordered->GetCount() + (closed ? 0 : 1);
        QVUnitVector side = normal;
        // Two vertices span no area, so such a profile takes the given normal as it stands.
        if (n > 2) {
            std::vector<QVPosition> corners;
            for (int i = 0; i < n; ++i) corners.emplace_back(points + 3 * i);
            // The normal is turned to suit the corners' running sense: (0,0), (0,1), (1,1), (1,0)
            // run clockwise about +z, the area is negative, and the sheet is made about -z.
            if (GetSignedAreaOfPolygon(n, corners.data(), normal) < -QV_RESABS) side = -normal;
        }
        // The result is stored even when it is null, so a failed build also removes the sheet the
        // owner held before.
        owner->SetSheet(TheModelOps().MakeSheetFromCurves(n, curves, points, side, nullptr, alignTolerance));
        // Only an open profile carries a curve made for this call, the closing line in the last
        // slot. In a closed one that slot holds a segment's own curve, which must survive.
        if (!closed && curves[n - 1] != 0) {
            QVCurve closing(curves[n - 1]);
            DeleteCurveEntity(closing);
        }
        result = owner->body.IsNull() ? 0 : 1;
    }
    delete[] points;
    delete[] curves;
    // The list is emptied before it is deleted because its segments still belong to the caller's
    // profile.
    ordered->RemoveAll();
    delete ordered;
    return result;
}

// Takes the list as it stands, with no chaining, reversing or closure test, so the segments must
// already follow one another around the loop and suit the normal.
int ProfileBuilder::MakeSheetFromProfile(const QVSegmentList* profile, const QVUnitVector& normal,
                                         ProfileBuilder* owner, double tolerance) const {
    if (!profile || profile->GetCount() == 0 || !owner) return 0;
    const int n = profile->GetCount();
    std::vector<double> points(static_cast<size_t>(3 * n));
    std::vector<int> curves(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const QVPosition start = SegmentStartPos((*profile)[i]);
        for (int k = 0; k < 3; ++k) points[static_cast<size_t>(3 * i + k)] = start[k];
        curves[static_cast<size_t>(i)] = (*profile)[i] ? (*profile)[i]->GetCurve() : 0;
    }
    owner->SetSheet(TheModelOps().MakeSheetFromCurves(n, curves.data(), points.data(), normal, nullptr, tolerance));
    return owner->body.IsNull() ? 0 : 1;
}

int ProfileBuilder::MakeProfileSheetFromChain(QVSegmentList* profile, double tolerance,
                                              ProfileBuilder* owner) const {
    if (!profile || profile->GetCount() == 0 || !owner) return 0;
    AQV_Lin_List chain;
    int chained = ChainProfileSegments(profile, chain, nullptr);
    if (!chained && tolerance != 0.0) {
        chain.clear();
        chained = ChainProfileSegments(profile, chain, &tolerance);
    }
    if (chained) {
        QVSegmentList* ordered = ChainToProfile(chain);
        double* points = nullptr;
        int* curves = nullptr;
        const QVUnitVector normal = ChainPlaneNormal(*ordered);
        // Only a chain that closes goes on. A normalised normal has length 1, so the 0.5 limit
        // lets it through and stops one of zero length.
        if (AlignSegmentDirections(ordered, tolerance) && normal.len() > 0.5 &&
            CollectProfileVertices(ordered, points, curves, 1)) {
            const QVBody sheet =
                TheModelOps().MakeSheetFromCurves(ordered->GetCount(), curves, points, normal, nullptr, tolerance);
            // A null sheet is not handed over, so a failed build leaves the owner's earlier sheet
            // in place, unlike in OrientClosedProfile.
            if (!sheet.IsNull()) owner->SetSheet(sheet);
        }
        delete[] points;
        delete[] curves;
        ordered->RemoveAll();
        delete ordered;
    }
    return owner->body.IsNull() ? 0 : 1;
}

// Looks for the first segment of the profile only and returns its edge's index in the order of
// GetAllEdges, or -1 when no edge matches or the segment's ends have no parameters on its curve.
int ProfileBuilder::FindEdgeOfSegment(const QVSegmentList* profile, const QVBody& sheet) const {
    if (sheet.IsNull() || !profile || profile->GetCount() == 0 || !(*profile)[0]) return -1;
    const QVProfileSegment* first = (*profile)[0];
    const QVPosition start = SegmentStartPos(first), end = SegmentEndPos(first);
    const QVCurve curve(first->GetCurve());
    double t0 = 0.0, t1 = 0.0;
    if (!GetCurveParamAt(curve, start, &t0) || !GetCurveParamAt(curve, end, &t1)) return -1;
    // Ends alone cannot tell apart two arcs between the same points, so the middle of the segment
    // is compared as well.
    const QVPosition middle = EvalCurveAt(curve, (t0 + t1) / 2.0);
    QVTagList edges;
    sheet.GetAllEdges(edges);
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVEdge edge(edges[i]);
        QVPosition es, ee;
        if (!GetEdgeEndPoints(edge, &es, &ee)) continue;
        if (!(edge.GetMidPos() == middle)) continue;
        // An edge of the sheet may run against the segment, so both pairings of the ends are
        // accepted.
        if ((es == start && ee == end) || (es == end && ee == start)) return i;
    }
    return -1;
}

QVSegmentList* ProfileBuilder::CopyProfile(const QVSegmentList* profile) const {
    if (!profile) return nullptr;
    QVSegmentList* copy = new QVSegmentList;
    for (int i = 0; i < profile->GetCount(); ++i) {
        const QVProfileSegment* segment = (*profile)[i];
        // Null entries are dropped, so the copy can be shorter than the original and indices need
        // not agree.
        if (segment) copy->Add(new QVProfileSegment(*segment));
    }
    return copy;
}

void ProfileBuilder::FreeProfileSegmentList(QVSegmentList*& profile) { DeleteQVProfile(profile); }

// Frees the records but leaves their pointers in the list, so the caller must clear it before
// using it again. Returns the number of entries, null ones included.
int ProfileBuilder::DeleteSectionRecords(AQV_Lin_List& records) {
    for (int i = 0; i < records.num_entry(); ++i) delete static_cast<ProfileEdgeRecord*>(records[i]);
    return records.num_entry();
}

// ---- Planes of edge loops -------------------------------------------------------------------------

int ProfileBuilder::MakePlaneOfEdges(const QVTagList& edges, QVSurface& plane) const {
    const int n = edges.num_entry();
    if (n == 0) return 0;
    std::vector<QVPosition> points;
    const QVEdge first(edges[0]);
    // A lone edge has to supply all three points itself: its start, its middle and the one at 0.75
    // added below.
    if (n == 1) {
        if (GetEdgeCurveKind(first) == 0) return 0;
        points.push_back(GetEdgeStartPos(first));
        points.push_back(first.GetMidPos());
    } else {
        for (int i = 0; i < n; ++i)
            points.push_back(QVEdge(edges[i]).GetMidPos());
    }
    // The extra point matters with two edges too, whose middles alone are one point short of the
    // three that a plane needs.
    points.push_back(CoEdgePositionAtParam(GetEdgeFirstCoEdge(first), 0.75));
    QVPosition point;
    QVUnitVector normal;
    if (!FitPlaneToPoints(points.data(), static_cast<int>(points.size()), point, normal)) return 0;
    return TheModelOps().CreatePlane(point, normal, plane);
}

int ProfileBuilder::DistanceToPlaneSurface(const QVPosition& p, const QVSurface& surface, double& distance) const {
    if (surface.GetType() != 0) return 0;
    QVPosition point;
    QVUnitVector normal;
    if (!GetPlaneSurfaceParams(surface, point, normal)) return 0;
    // The offset is projected on the unit normal and its sign dropped: for a plane through (0,0,2)
    // with normal +z, the point (5,1,-1) gives -3 and so a distance of 3.
    distance = std::fabs((p - point) % normal);
    return 1;
}

int ProfileBuilder::DistanceBetweenParallelPlanes(const QVSurface& a, const QVSurface& b, double& distance) const {
    QVPosition pa, pb;
    QVUnitVector na, nb;
    if (a.GetType() != 0 || b.GetType() != 0) return 0;
    if (!GetPlaneSurfaceParams(a, pa, na) || !GetPlaneSurfaceParams(b, pb, nb)) return 0;
    if (parallel(na, nb) == 0) return 0;
    // All points of a plane have the same distance from a parallel one, so the single point that
    // defines the first plane is enough.
    return DistanceToPlaneSurface(pa, b, distance);
}

int ProfileBuilder::EdgeDistanceRangeFromPlane(const QVTagList& edges, const QVSurface& plane, double& minimum,
                                               double& maximum) const {
    QVPosition point;
    QVUnitVector normal;
    if (plane.GetType() != 0 || !GetPlaneSurfaceParams(plane, point, normal)) return 0;
    // An empty edge list still succeeds, with maximum 0 and minimum left as the caller had it.
    maximum = 0.0;
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVEdge edge(edges[i]);
        QVPosition high, low;
        GetCoEdgeExtremesAlongDir(GetEdgeFirstCoEdge(edge), normal, high, low);
        const double far = std::fabs((high - point) % normal);
        const double near = std::fabs((low - point) % normal);
        if (far > maximum) maximum = far;
        // The first edge sets minimum whatever it held before, so callers need not initialise it.
        if (i == 0 || near < minimum) minimum = near;
    }
    return 1;
}

ProfileEdgeRecord* FindRecordOfFace(const QVFace& face, const AQV_Lin_List& records) {
    if (face.IsNull()) return nullptr;
    for (int i = 0; i < records.num_entry(); ++i) {
        ProfileEdgeRecord* record = static_cast<ProfileEdgeRecord*>(records[i]);
        if (record && record->GetTag() == face.GetTag()) return record;
    }
    return nullptr;
}
