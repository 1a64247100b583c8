// Fin loops: one fin per co-edge of a closed loop, linked cyclically to the next and the previous
// fin and held in an ordered list in loop order. A boundary is such a list that owns its fins.
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "containers/AQVList.h"

class QVFin {
public:
    explicit QVFin(const QVCoEdge& coedge) : m_coedge(coedge) {}
    QVFin(const QVFin&) = delete;
    QVFin& operator=(const QVFin&) = delete;

    const QVCoEdge& GetCoEdge() const { return m_coedge; }
    // The neighbouring fins of the same loop; not owned, null until the loop is linked.
    QVFin* GetNext() const { return m_next; }
    QVFin* GetPrevious() const { return m_previous; }
    void SetNext(QVFin* fin) { m_next = fin; }
    void SetPrevious(QVFin* fin) { m_previous = fin; }

private:
    QVCoEdge m_coedge;
    QVFin* m_next = nullptr;
    QVFin* m_previous = nullptr;
};

// Fills the list with one new fin per co-edge tag, in order, and links them cyclically (a single
// fin is its own next and previous). Fins the list held before are deleted first, since the holder
// of a fin list owns its fins. Returns the list.
AQVList<QVFin*>& MakeFinLoop(AQVList<QVFin*>& fins, const AQVList<int>& coedges);
// Deletes every fin of the list (each object once) and empties it.
void DeleteFinLoop(AQVList<QVFin*>& fins);
// Append the edge (co-edge) tag of every non-null fin unless the output already holds it; the
// output is not cleared. Both return the number of fins in the list.
int GetFinEdgeTags(const AQVList<QVFin*>& fins, AQVList<int>& edges);
int GetFinCoEdgeTags(const AQVList<QVFin*>& fins, AQVList<int>& coedges);

// Fills the target (expected empty) with new fins on the source's co-edges, in fin order, each
// co-edge once, linked cyclically. Returns the target.
AQVList<QVFin*>& CopyFinLoop(AQVList<QVFin*>& target, const AQVList<QVFin*>& source);
// For each non-null fin the end vertex and then the start vertex of its edge, each tag once.
// Returns the number of fins.
int GetFinVertexTags(const AQVList<QVFin*>& fins, AQVList<int>& vertices);
// The faces of the loop's co-edges, and the faces across them (their partners' faces), each once.
void GetFinFaceTags(const AQVList<QVFin*>& fins, AQVList<int>& faces);
void GetFinAdjacentFaceTags(const AQVList<QVFin*>& fins, AQVList<int>& faces);
// The partner of each non-null fin's co-edge that has one, each once. Returns the number of fins.
int GetFinPartnerTags(const AQVList<QVFin*>& fins, AQVList<int>& partners);
// 1 when a non-null fin stands on the co-edge.
int FinLoopHasCoEdge(const AQVList<QVFin*>& fins, int coedge);
// The co-edges round each corner of the loop on its outside: from the co-edge before the partner
// of a fin's co-edge, turning from partner to previous co-edge until the partner of the next fin's
// co-edge is reached (or a co-edge without partner). Corners where the two meet directly add
// nothing; a tag can be added more than once. Returns the number of fins.
int GetCornerCoEdges(const AQVList<QVFin*>& fins, AQVList<int>& coedges);

// One closed loop of boundary co-edges of a region, in walking order; it owns its fins.
class QVBoundary : public AQVList<QVFin*> {
public:
    QVBoundary() = default;
    QVBoundary(const QVBoundary&) = delete;
    QVBoundary& operator=(const QVBoundary&) = delete;
    ~QVBoundary() override { DeleteFinLoop(*this); }
};
