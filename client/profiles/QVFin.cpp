/*
 * Builds, links, copies and frees cyclic lists of fins and answers topology questions about them.
 * Co-edge tags are the common form: loops are built from tags, and copying and the face queries
 * first turn fins back into a tag list. The queries append to the caller's list without clearing
 * it, so results of several loops can be gathered in one list. The walks here follow list order,
 * not the next and previous links.
 */
#include "profiles/QVFin.h"

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"

AQVList<QVFin*>& MakeFinLoop(AQVList<QVFin*>& fins, const AQVList<int>& coedges) {
    DeleteFinLoop(fins);
    const int n = coedges.GetCount();
    // Each new fin is a distinct pointer, so AddUnique drops none of them: a co-edge tag given
    // twice yields two fins.
    for (int i = 0; i < n; ++i) fins.AddUnique(new QVFin(QVCoEdge(coedges[i])));
    const int count = fins.GetCount();
    for (int j = 0; j < count; ++j) {
        QVFin* a = fins[j];
        // The modulo closes the ring: three fins link 0 to 1, 1 to 2 and 2 to 0. With an empty
        // list the body does not run, so there is no division by zero.
        QVFin* b = fins[(j + 1) % count];
        a->SetNext(b);
        b->SetPrevious(a);
    }
    return fins;
}

void DeleteFinLoop(AQVList<QVFin*>& fins) { fins.DeleteAll(); }

int GetFinEdgeTags(const AQVList<QVFin*>& fins, AQVList<int>& edges) {
    const int n = fins.GetCount();
    for (int i = 0; i < n; ++i) {
        if (fins[i]) edges.AddUnique(fins[i]->GetCoEdge().GetEdge().GetTag());
    }
    // This is the fin count, null entries included, not the number of tags added: four fins, two
    // of them on the same edge, add at most three tags and return 4.
    return n;
}

int GetFinCoEdgeTags(const AQVList<QVFin*>& fins, AQVList<int>& coedges) {
    const int n = fins.GetCount();
    for (int i = 0; i < n; ++i) {
        if (fins[i]) coedges.AddUnique(fins[i]->GetCoEdge().GetTag());
    }
    return n;
}

namespace {

// Links items 0 to count - 1 cyclically; a null item is skipped on either side of a link.
void LinkFinLoop(AQVList<QVFin*>& fins, int count) {
    for (int j = 0; j < count; ++j) {
        QVFin* a = fins[j];
        QVFin* b = fins[(j + 1) % count];
        if (a) a->SetNext(b);
        if (b) b->SetPrevious(a);
    }
}

}  // namespace

AQVList<QVFin*>& CopyFinLoop(AQVList<QVFin*>& target, const AQVList<QVFin*>& source) {
    AQVList<int> coedges;
    GetFinCoEdgeTags(source, coedges);
    // Counts distinct co-edges, not source fins, since null fins and repeated co-edges are already
    // gone. The first n items of the target get linked, which is why it has to start empty.
    const int n = coedges.GetCount();
    for (int i = 0; i < n; ++i) target.AddUnique(new QVFin(QVCoEdge(coedges[i])));
    LinkFinLoop(target, n);
    return target;
}

int GetFinVertexTags(const AQVList<QVFin*>& fins, AQVList<int>& vertices) {
    const int n = fins.GetCount();
    for (int i = 0; i < n; ++i) {
        if (!fins[i]) continue;
        const QVEdge edge = fins[i]->GetCoEdge().GetEdge();
        // The order follows each edge's own direction, not the walk: edges 1 to 2, 2 to 3 and 3 to
        // 1 give vertices 2, 1, 3.
        vertices.AddUnique(edge.GetEndVertex().GetTag());
        vertices.AddUnique(edge.GetStartVertex().GetTag());
    }
    return n;
}

void GetFinFaceTags(const AQVList<QVFin*>& fins, AQVList<int>& faces) {
    AQVList<int> coedges;
    GetFinCoEdgeTags(fins, coedges);
    for (int i = 0; i < coedges.GetCount(); ++i) faces.AddUnique(QVCoEdge(coedges[i]).GetFace().GetTag());
}

void GetFinAdjacentFaceTags(const AQVList<QVFin*>& fins, AQVList<int>& faces) {
    AQVList<int> coedges;
    GetFinCoEdgeTags(fins, coedges);
    for (int i = 0; i < coedges.GetCount(); ++i)
        faces.AddUnique(QVCoEdge(coedges[i]).GetPartner().GetFace().GetTag());
}

int GetFinPartnerTags(const AQVList<QVFin*>& fins, AQVList<int>& partners) {
    const int n = fins.GetCount();
    for (int i = 0; i < n; ++i) {
        if (!fins[i]) continue;
        const int partner = fins[i]->GetCoEdge().GetPartner().GetTag();
        if (partner != 0) partners.AddUnique(partner);
    }
    return n;
}

int FinLoopHasCoEdge(const AQVList<QVFin*>& fins, int coedge) {
    // Compares co-edges, not edges, so the partner of a fin's co-edge does not match.
    for (int i = 0; i < fins.GetCount(); ++i)
        if (fins[i] && fins[i]->GetCoEdge().GetTag() == coedge) return 1;
    return 0;
}

int GetCornerCoEdges(const AQVList<QVFin*>& fins, AQVList<int>& coedges) {
    const int n = fins.GetCount();
    for (int i = 0; i < n; ++i) {
        const QVFin* s = fins[i];
        const QVFin* r = fins[(i + 1) % n];
        if (!s || !r) continue;
        const int next = r->GetCoEdge().GetTag();
        // Starts on the face across s. Where three faces meet at the corner, this co-edge is
        // appended, and the next turn reaches the partner of r's co-edge, which ends the walk and
        // is not appended itself.
        MILCoEdge e = s->GetCoEdge().GetPartner().GetPrevious();
        if (e.GetPartner().GetTag() == next) continue;
        // Each turn moves to the next co-edge round the corner's vertex. A walk that never meets
        // the next fin's partner (fins that are not consecutive in the body) would go round the
        // vertex for ever: it ends where it would append a co-edge a second time.
        AQVList<int> seen;
        while (e.GetTag() != 0 && seen.AddUnique(e.GetTag())) {
            coedges.Append(e.GetTag());
            const MILCoEdge h = e.GetPartner();
            if (h.GetTag() == 0) break;
            e = h.GetPrevious();
            if (e.GetPartner().GetTag() == next) break;
        }
    }
    return n;
}
