// The profile records of the region's faces: each face reduced to the piece of its section in the
// half-plane, bounded at each end by a circle edge about the axis or by a position.
#include "MIL/para/MDL/QVEdge.h"
#include "featuremodel/ProfileEdgeRecord.h"
#include "millturn/profile/AAQVMillTurn.h"
#include "millturn/profile/TurnedFaceTests.h"
#include "turning/callback/AqvTurnCallback.h"

namespace {

// Records name edges, not coedges, so two faces that meet at an edge give the same tag there.
int EdgeOf(int coedge) { return QVCoEdge(coedge).GetEdge().GetTag(); }

}  // namespace

// Appends heap-allocated records that DeleteProfileRecords later frees. A zero answer to request
// 19 ends the walk, and the records made up to then stay in the list. Planar and conical faces may
// give several records or none.
void AAQVMillTurn::BuildFaceProfileRecords(AQV_Lin_List& records, const AQVList<int>& faces, const AQVList<int>&) {
    for (int f = 0; f < faces.GetCount(); ++f) {
        const QVFace F(faces[f]);
        // The face's tag travels in the callback's argument slot.
        if (aqv_call_turn_callback(19, reinterpret_cast<void*>(static_cast<intptr_t>(F.GetTag()))) == 0) break;
        const int kind = RecognizerSurfaceKind(F);
        if (kind == 0) {
            AQVList<int> coedges;
            SelectPlanarFaceCoEdges(F, coedges);
            PairPlanarFaceCoEdges(F, coedges, records);
            continue;
        }
        if (kind == 1) {
            AQVList<int> coedges;
            QVPosition* start = nullptr;
            QVPosition* end = nullptr;
            GetConicalFaceEnds(F, coedges, start, end);
            PairConicalFaceCoEdges(F, start, end, coedges, records);
            delete start;
            delete end;
            continue;
        }
        int type = 7;
        if (kind == 4 || kind == 5) {
            type = SimplifiedSurfaceType(F);
            // Type 7 has no end finder below, so such a face is passed over.
            if (type == 7) continue;
        } else {
            type = SimplifiedSurfaceType(F);
        }
        int startEdge = 0;
        int endEdge = 0;
        QVPosition startPoint;
        QVPosition endPoint;
        if (kind == 3)
            GetToroidalFaceEnds(F, startEdge, endEdge, startPoint, endPoint);
        else if (kind == 2)
            GetSphericalFaceEnds(F, startEdge, endEdge, startPoint, endPoint);
        else if (type == 6)
            GetRevolvedFaceEnds(F, startEdge, endEdge, startPoint, endPoint);
        else if (type == 5)
            GetExtrudedFaceEnds(F, startEdge, endEdge);
        ProfileEdgeRecord* record = nullptr;
        // A nonzero edge tag wins over the position at the same end: startEdge 0 with endEdge 52
        // gives a record from startPoint to edge 52.
        if (startEdge && endEdge)
            record = new ProfileEdgeRecord(F.GetTag(), startEdge, endEdge);
        else if (startEdge)
            record = new ProfileEdgeRecord(F.GetTag(), startEdge, endPoint);
        else if (endEdge)
            record = new ProfileEdgeRecord(F.GetTag(), startPoint, endEdge);
        else
            record = new ProfileEdgeRecord(F.GetTag(), startPoint, endPoint);
        records.push(record);
    }
}

// Joins coedges in list order; a null position means the face has no such end. An even count pairs
// up completely and ignores both positions, so an empty list adds nothing.
void AAQVMillTurn::PairConicalFaceCoEdges(const QVFace& face, const QVPosition* start, const QVPosition* end,
                                          const AQVList<int>& coedges, AQV_Lin_List& records) const {
    const int n = coedges.GetCount();
    const int f = face.GetTag();
    if (n % 2 == 0) {
        for (int i = 0; i + 1 < n; i += 2) records.push(new ProfileEdgeRecord(f, EdgeOf(coedges[i]), EdgeOf(coedges[i + 1])));
        return;
    }
    if (!start && end) {
        // Three coedges c0, c1, c2 give c0 with c1 here, then c2 with the end position.
        for (int i = 0; i + 1 < n - 1; i += 2)
            records.push(new ProfileEdgeRecord(f, EdgeOf(coedges[i]), EdgeOf(coedges[i + 1])));
        records.push(new ProfileEdgeRecord(f, EdgeOf(coedges[n - 1]), *end));
        return;
    }
    if (start && !end) {
        // Here the first coedge is the odd one: three give start with c0, then c1 with c2.
        records.push(new ProfileEdgeRecord(f, *start, EdgeOf(coedges[0])));
        for (int i = 1; i + 1 < n; i += 2)
            records.push(new ProfileEdgeRecord(f, EdgeOf(coedges[i]), EdgeOf(coedges[i + 1])));
        return;
    }
    // With both positions or neither, neighbours are chained: three coedges give c0 with c1 and c1
    // with c2, and a single one gives nothing.
    if (n > 1)
        for (int i = 0; i + 1 < n; ++i)
            records.push(new ProfileEdgeRecord(f, EdgeOf(coedges[i]), EdgeOf(coedges[i + 1])));
}

void AAQVMillTurn::PairPlanarFaceCoEdges(const QVFace& face, AQVList<int>& coedges, AQV_Lin_List& records) const {
    const int n = coedges.GetCount();
    // Taken before the reversal: a, b, c becomes c, b, a, so c pairs with b and a, once first, is
    // left over.
    const int first = n > 0 ? coedges[0] : 0;
    coedges.Reverse();
    const int f = face.GetTag();
    for (int i = 0; i + 1 < n; i += 2)
        records.push(new ProfileEdgeRecord(f, EdgeOf(coedges[i]), EdgeOf(coedges[i + 1])));
    if (n % 2 == 1) {
        const QVEdge edge = QVCoEdge(first).GetEdge();
        // The leftover edge has no partner, so its section runs in to the foot of its midpoint on
        // the axis.
        const QVPosition P = edge.GetMidPos().project(s_axisPoint, s_axisDirection);
        records.push(new ProfileEdgeRecord(f, edge.GetTag(), P));
    }
}

// Every entry must be a ProfileEdgeRecord, since the list is untyped. The deleted pointers stay in
// the list and must not be read again.
int AAQVMillTurn::DeleteProfileRecords(AQV_Lin_List& records) {
    const int n = records.num_entry();
    for (int i = 0; i < n; ++i) delete static_cast<ProfileEdgeRecord*>(records[i]);
    return n;
}

// Leaves the pointers in the list too; a segment that another owner will delete must not be in it.
int AAQVMillTurn::DeleteProfileSegments(MillTurnSegmentList& segments) {
    const int n = segments.GetCount();
    for (int i = 0; i < n; ++i) delete segments[i];
    return n;
}
