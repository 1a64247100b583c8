// Face-list routines that rest on the blind recognizer's own tests: the extent of a ring of wall
// faces along a direction between its unobstructed extreme points, the equal blend offsets of side
// faces, and the floors recorded for walls in the wall-to-bottom-face registry.
#include <cfloat>
#include <cmath>

#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketRunCache.h"

// Turns lists of face tags into a length, a yes or no answer or a list of other faces. The ring
// measurement pairs neighbouring faces, projects the ends of their shared edges on a line along
// the direction and keeps the lowest and highest that IsPathClear accepts, then narrows both
// caller lists to the faces at those levels. The uniform-face check tests surface kinds before it
// hands over to the offset comparison. The bottom replacement reads the shared registry
// g_secondHalfRecords and edits both of its lists in place.
double MeasureFaceRingExtent(const AQVList<int>& ring, const QVUnitVector& direction, AQVList<int>& farFaces,
                             AQVList<int>& nearFaces) {
    double low = DBL_MAX;
    double high = -DBL_MAX;
    QVPosition nearPoint(low, low, low);
    QVPosition farPoint(high, high, high);
    QVPosition reference(0.0, 0.0, 0.0);
    const int n = ring.GetCount();
    for (int i = 0; i < n; ++i) {
        // The index wraps, so the last face is also paired with the first: a ring of 4 is read as
        // 0-1, 1-2, 2-3 and 3-0.
        const QVTagList shared = McPocketRunCache::GetSharedEdges(QVFace(ring[i]), QVFace(ring[(i + 1) % n]));
        for (int k = 0; k < shared.num_entry(); ++k) {
            const QVCoEdge c(shared[k]);
            if (i == 0)
                reference = c.GetMidPos();
            const QVPosition s = GetCoEdgeStartPos(c).project(reference, direction);
            const QVPosition e = GetCoEdgeEndPos(c).project(reference, direction);
            const double ds = (s - reference) % direction;
            const double de = (e - reference) % direction;
            // The path is tested only for an end that would lower the minimum; an obstructed end
            // leaves both the level and its point as they were.
            if (low > ds && IsPathClear(s, farPoint, c, ring)) {
                low = ds;
                nearPoint = s;
            }
            if (low > de && IsPathClear(e, farPoint, c, ring)) {
                low = de;
                nearPoint = e;
            }
            if (ds > high && IsPathClear(nearPoint, s, c, ring)) {
                high = ds;
                farPoint = s;
            }
            if (de > high && IsPathClear(nearPoint, e, c, ring)) {
                high = de;
                farPoint = e;
            }
        }
    }
    const auto keepAtLevel = [&direction](const QVPosition& p, AQVList<int>& faces) {
        AQVList<int> level;
        AQVList<int> other;
        ClassifyFacesAtLevel(p, direction, faces, level, other);
        // When no face lies at the level the other faces are kept, so a miss does not by itself
        // empty the caller's list.
        faces = level.GetCount() > 0 ? level : other;
    };
    keepAtLevel(farPoint, farFaces);
    keepAtLevel(nearPoint, nearFaces);
    return farPoint.distance(nearPoint);
}

namespace {

// The blend offset of the face's first concave-side outer-loop coedge: 1 and the offset, else 0.
int FirstBlendOffset(const QVFace& face, double& offset) {
    QVTagList concave;
    CollectConcaveOuterCoEdges(face, concave);
    return concave.num_entry() > 0 && GetOppositeEdgeDistance(QVCoEdge(concave[0]), offset) ? 1 : 0;
}

} // namespace

// Each offset is compared with the first face's, not with its neighbour's, to within 1e-8. One
// face without an offset fails the whole list, while a single face that has one passes.
int HaveEqualBlendOffsets(const AQVList<int>& faces) {
    double first = 0.0;
    if (faces.GetCount() == 0 || !FirstBlendOffset(QVFace(faces[0]), first))
        return 0;
    for (int i = 1; i < faces.GetCount(); ++i) {
        double offset = 0.0;
        if (!FirstBlendOffset(QVFace(faces[i]), offset))
            return 0;
        if (!(first < offset + 1e-8 && first > offset - 1e-8))
            return 0;
    }
    return 1;
}

int HaveEqualBlendOffsetsOnUniformFaces(const AQVList<int>& faces) {
    if (faces.GetCount() == 0)
        return 0;
    int planar = 1;
    int conical = 1;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int kind = GetFaceSurfaceKind(QVFace(faces[i]));
        planar = planar && kind == 0;
        conical = conical && kind == 1;
    }
    return planar || conical ? HaveEqualBlendOffsets(faces) : 0;
}

int ReplaceFacesByRecordedBottoms(AQVList<int>& faces, AQVList<int>& bottoms) {
    if (faces.GetCount() == 0)
        return 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        // With records 10 to 40, 10 to 41 and 11 to 0, the faces 10, 11, 12 put 40 and 41 into
        // bottoms and leave 11 and 12, because a zero record is not a bottom.
        const auto range = g_secondHalfRecords.equal_range(faces[i]);
        int recorded = 0;
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == 0)
                continue;
            bottoms.AddUnique(it->second);
            recorded = 1;
        }
        if (recorded) {
            faces.remove(i);
            --i;
        }
    }
    // Bottoms already in the caller's list count too, so 1 does not prove that this call added
    // one.
    return bottoms.GetCount() > 0 ? 1 : 0;
}
