// The tests that stop or undo a profile build, and the measures the mapper takes of a profile: a
// profile sheet lying on an end face, a wall neighbour at the start face that opposes the floor,
// the widest span of a face list along an axis, and the first arc of a face's outer loop after a
// line.
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "profiles/QVFaceUtil.h"

namespace {

// One interior point of the sheet's first face decides the answer; other faces of the sheet are
// not looked at. Zero tags in the list are passed over. The callers check the sheet tag for zero
// beforehand.
int SheetFaceOnAnyFace(int sheet, const AQVList<int>& faces) {
    const QVFace first = QVBody(sheet).GetFirstFace();
    if (first.IsNull())
        return 0;
    const QVPosition inside = GetFaceInteriorPoint(first);
    for (int i = 0; i < faces.GetCount(); ++i)
        if (faces[i] != 0 && IsPointOnFace(QVFace(faces[i]), inside, 1) == 1)
            return 1;
    return 0;
}

int ProfilePlanar(int face) { return face != 0 && QVFaceUtil().GetFaceKindCached(face) == 0 ? 1 : 0; }

QVVector ProfileNormal(int face) { return QVVector(QVFaceUtil().GetFacePlaneNormalCached(face)); }

} // namespace

// Without a bottom sheet the answer is 0 even when a top sheet exists; the top one is tested only
// after the bottom one was found on none of the faces.
int CMfgMcPocketInfo::ProfileSheetTouchesSefs() const {
    if (m_bottomBody == 0)
        return 0;
    if (SheetFaceOnAnyFace(m_bottomBody, m_sefFaces) == 1)
        return 1;
    return m_topBody != 0 ? SheetFaceOnAnyFace(m_topBody, m_sefFaces) : 0;
}

int CMfgMcPocketMapper::CsfNeighbourOpposesCef(const CMfgMcPocketInfo* record) {
    if (!record || (record->m_axisClass != 1 && record->m_axisClass != 2) || record->m_draftType == 1)
        return 0;
    if (record->m_cefFaces.GetCount() == 0 || record->m_sefFaces.GetCount() == 0)
        return 0;
    // The first face of each list stands for the whole floor and the whole start face; further
    // entries have no influence on the result.
    const int floor = record->m_cefFaces[0];
    const int start = record->m_sefFaces[0];
    if (!ProfilePlanar(floor) || !ProfilePlanar(start))
        return 0;
    const QVVector nf = ProfileNormal(floor);
    if (parallel(nf, ProfileNormal(start)) != 0)
        return 0;
    for (int i = 0; i < record->m_csfFaces.GetCount(); ++i) {
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(record->m_csfFaces[i]), &coedges);
        for (int c = 0; c < coedges.GetCount(); ++c) {
            const QVCoEdge coedge(coedges[c]);
            const int code = coedge.GetConvexity();
            if (code != 1 && code != 3)
                continue;
            // The neighbour across the wall's edge counts only if it also shares an edge with the
            // start face and is planar, because the comparison below needs a plane normal.
            const int r = coedge.GetAdjacentFace().GetTag();
            if (r == 0 || GetCoEdgeBetweenFaces(QVFace(r), QVFace(start), nullptr).IsNull() || !ProfilePlanar(r))
                continue;
            // With a floor normal of (0,0,1), a neighbour with normal (0,0.6,-0.8) gives -0.8 and
            // is a hit. A neighbour square to the floor gives 0 and is not; the tolerance keeps
            // rounding noise round 0 from counting.
            if (nf % ProfileNormal(r) < -QV_RESABS)
                return 1;
        }
    }
    return 0;
}

// Returns 1 when some face has a span above zero, and only then are upper and lower written, so a
// caller must look at the result before reading them. The axis may have any length above the
// tolerance, as it is normalised here.
int CMfgMcPocketMapper::FindWidestExtent(const QVPosition& position, const QVVector& axis, const AQVList<int>& faces,
                                         QVPosition& upper, QVPosition& lower, int* failed) {
    if (failed)
        *failed = 0;
    // No span lies along no direction: the section of a face square to the axis asks with the
    // null vector, which the kernel's extreme query refuses.
    if (axis.len() < QV_RESABS)
        return 0;
    const QVUnitVector a = normalise(axis);
    const QVVector p(position.x(), position.y(), position.z());
    const QVVector s1 = QVVector(normalise(QVVector(a) * p));
    const QVVector s2 = QVVector(normalise(QVVector(a) * s1));
    const QVVector along(a);
    double best = 0.0;
    int found = 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVPosition high, low;
        if (FindFaceExtremePos(QVFace(faces[i]), along, s1, s2, high) != 1 ||
            FindFaceExtremePos(QVFace(faces[i]), -1.0 * along, s1, s2, low) != 1) {
            if (failed)
                *failed = 1;
            // One failed query ends the search, but the widest span of the faces before it stays
            // in upper and lower; failed tells this partial answer from a full one.
            return found;
        }
        // Both extremes are dropped onto the line through the position, so sideways offsets do not
        // lengthen the span. From the origin along (0,0,1), extremes (4,3,7) and (1,1,2) become
        // heights 7 and 2, a span of 5.
        const QVPosition u = position + ((high - position) % along) * along;
        const QVPosition l = position + ((low - position) % along) * along;
        const double span = (u - l).len();
        // Of equal spans the first face wins, and a face lying square to the axis, with span 0, is
        // never taken. The negated form also skips a span that is not a number.
        if (!(span > best + 1e-8))
            continue;
        best = span;
        found = 1;
        if (parallel(u - position, along) == 1) {
            upper = u;
            lower = l;
        } else {
            upper = l;
            lower = u;
        }
    }
    return found;
}

QVCoEdge CMfgMcPocketMapper::FindFirstArcAfterLine(const AQVList<int>& faces, int face, int& count) {
    if (faces.GetCount() == 0 || face == 0)
        return QVCoEdge();
    QVTagList outer;
    GetFaceOuterInnerLoops(QVFace(face), &outer, nullptr);
    if (outer.GetCount() == 0)
        return QVCoEdge();
    const QVLoop loop(outer[0]);
    count = loop.GetNumCoEdges();
    QVCoEdge c;
    if (count == 1 && outer.GetCount() > 1) {
        for (int i = 0; i < faces.GetCount() && c.IsNull(); ++i)
            if (faces[i] != face)
                c = GetCoEdgeBetweenFaces(QVFace(face), QVFace(faces[i]), nullptr);
    }
    if (c.IsNull()) {
        c = loop.GetFirstCoEdge();
        // The walk stops on a line whose successor is not a line, and the return below steps on to
        // that successor. For line, line, arc, line it stops at the second coedge and yields the
        // third. The step limit ends the walk on a loop without such a pair.
        for (int step = 0; step < count && !c.IsNull(); ++step) {
            const QVCoEdge next = c.GetNext();
            if (c.GetSimpleCurveKind(nullptr, nullptr) == 0 && !next.IsNull() &&
                next.GetSimpleCurveKind(nullptr, nullptr) != 0)
                break;
            c = next;
        }
    }
    return c.IsNull() ? QVCoEdge() : c.GetNext();
}
