/*
 * Keeps the faces of one feature in three singly linked chains and answers questions about them by
 * walking those chains and comparing type codes. Faces are added first, then FinishFaceInfo
 * derives the per-face flags from the sense and from the edges the faces share in the kernel. The
 * end and sweep getters pick entries by category, kind and position in the chain, so the order of
 * adding matters. The record owns its entries, links and solid until FreeContents; the getters
 * hand out pointers into the chains.
 */
#include "ffeature/control/AqvAff.h"

#include "MIL/para/MDL/MDLBody.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"

namespace {

// The co-edge of face on an edge it shares with other; 0 when none.
int CoEdgeBetweenFaces(int face, int other) {
    if (!face || !other) return 0;
    AqvLinkList<int> coedges;
    MILFace(face).GetCoEdges(coedges);
    // The first match in the face's co-edge order wins, so for two faces that share several edges
    // the callers see only one of them.
    for (int i = 0; i < coedges.GetCount(); ++i)
        if (MILCoEdge(coedges[i]).GetAdjacentFace().GetTag() == other) return coedges[i];
    return 0;
}

// 1 when the co-edge's edge is convex (kernel convexity codes 0, 2 and 5), else 0.
int IsConvexCoEdge(int coedge) {
    const int code = QVCoEdge(coedge).GetConvexity(nullptr);
    return code == 0 || code == 2 || code == 5 ? 1 : 0;
}

// Bound of the walks over entry and link chains.
constexpr int kMaxChain = 10000000;

// Adds at the tail so that the chain keeps the order of the calls, which PairOfType5 and the
// indexed FindType rely on. The chain takes over the entry, and DeleteChain later deletes it.
AQV_AFF_FACE* Append(AQV_AFF_FACE*& head, int& count, AQV_AFF_FACE* entry) {
    if (!head) {
        head = entry;
    } else {
        AQV_AFF_FACE* last = head;
        for (int i = 0; last->next && i < kMaxChain; ++i) last = last->next;
        last->next = entry;
    }
    ++count;
    return entry;
}

// Deletes a singly linked chain of face entries or links and empties its head.
template <typename Entry>
void DeleteChain(Entry*& head) {
    Entry* e = head;
    for (int i = 0; e && i < kMaxChain; ++i) {
        // The successor is read before the delete, since the entry's memory is gone afterwards.
        Entry* next = e->next;
        delete e;
        e = next;
    }
    head = nullptr;
}

int Length(const AQV_AFF_FACE* head) {
    int n = 0;
    for (const AQV_AFF_FACE* e = head; e && n < kMaxChain; e = e->next) ++n;
    return n;
}

// The first entry of the chain whose type passes the test; the index-th such when index > 0.
template <class Test>
AQV_AFF_FACE* FindType(AQV_AFF_FACE* head, Test test, int index = 0) {
    int i = 0;
    for (AQV_AFF_FACE* e = head; e && i < kMaxChain; e = e->next, ++i) {
        // The index drops only on entries that pass the test, because && skips the decrement
        // otherwise. With index 1 and types 1, 3, 1, the first entry lowers it to 0, the second is
        // passed over and the third is returned.
        if (test(e->type) && index-- == 0) return e;
    }
    return nullptr;
}

// The given entry of a second list of exactly two type-5 entries, else null.
AQV_AFF_FACE* PairOfType5(AQV_AFF_FACE* head, int which) {
    // The length test comes first because it guarantees that head and head->next are not null for
    // the type tests after it.
    if (Length(head) != 2 || head->type != 5 || head->next->type != 5) return nullptr;
    return which == 0 ? head : head->next;
}

bool IsPair5(AQV_AFF_FACE* head) { return PairOfType5(head, 0) != nullptr; }

}  // namespace

AQV_AFF_FACE::AQV_AFF_FACE(int face, int type) : AQV_AFF_FACE(face, 0, type) {}

// Each entry allocates its own info and two tag lists and frees them in its destructor; the class
// forbids copying, so no two entries can share them.
AQV_AFF_FACE::AQV_AFF_FACE(int face, int otherFace, int type)
    : face(face), otherFace(otherFace), type(type), info(new AQV_AFF_FACE_INFO), tags1(new AqvLinkList<int>),
      tags2(new AqvLinkList<int>) {}

AQV_AFF_FACE::~AQV_AFF_FACE() {
    delete info;
    delete tags1;
    delete tags2;
}

void AQV_AFF_FACE::SetExcluded() {
    if (info) info->excluded = 1;
}
void AQV_AFF_FACE::SetExtend(int v) {
    if (info) info->extend = v;
}
void AQV_AFF_FACE::SetReverse(int v) {
    if (info) info->reverse = v;
}
void AQV_AFF_FACE::SetEndFace(int v) {
    if (info) info->endFace = v;
}

void AQV_AFF_FACE::AddAdjacentTag(const int* tag) {
    if (!info || !tag) return;
    if (!info->adjacentTags) info->adjacentTags = new AQV_Lin_List;
    // The tag itself becomes the list item, and HasAdjacentTag has to use the same conversion to
    // find it again.
    info->adjacentTags->add(AqvLinkList<int>::ToItem(*tag));
}

int AQV_AFF_FACE::HasAdjacentTag(int tag) const {
    return info && info->adjacentTags && info->adjacentTags->find(AqvLinkList<int>::ToItem(tag)) ? 1 : 0;
}

int AQV_AFF_FACE::IsAdjacentTo(const AQV_AFF_FACE* other) const {
    if (!other) return 0;
    if (CoEdgeBetweenFaces(face, other->face)) return 1;
    // Both lists are searched because a tag may have been noted on just one of the two entries.
    return HasAdjacentTag(other->face) || other->HasAdjacentTag(face) ? 1 : 0;
}

AQV_AFF* AQV_AFF::Init(int value) {
    *this = AQV_AFF();
    id = value;
    return this;
}

void AQV_AFF::FreeContents() {
    if (solid) {
        MDLBody body(solid);
        body.DeleteBody();
        // Clearing the tag here, as DeleteChain clears the heads, makes a second call do nothing.
        solid = 0;
    }
    DeleteChain(links);
    DeleteChain(firstFaces);
    DeleteChain(secondFaces);
    DeleteChain(blendFaces);
}

AQV_AFF_FACE* AQV_AFF::AddFirstFace(int face, int type) { return Append(firstFaces, firstCount, new AQV_AFF_FACE(face, type)); }
AQV_AFF_FACE* AQV_AFF::AddFirstFace(int face, int otherFace, int type) {
    return Append(firstFaces, firstCount, new AQV_AFF_FACE(face, otherFace, type));
}
AQV_AFF_FACE* AQV_AFF::AddSecondFace(int face, int type) {
    return Append(secondFaces, secondCount, new AQV_AFF_FACE(face, type));
}
AQV_AFF_FACE* AQV_AFF::AddSecondFace(int face, int otherFace, int type) {
    return Append(secondFaces, secondCount, new AQV_AFF_FACE(face, otherFace, type));
}
AQV_AFF_FACE* AQV_AFF::AddBlendFace(int face, int type) { return Append(blendFaces, blendCount, new AQV_AFF_FACE(face, type)); }
AQV_AFF_FACE* AQV_AFF::AddBlendFace(int face, int otherFace, int type) {
    return Append(blendFaces, blendCount, new AQV_AFF_FACE(face, otherFace, type));
}

AQV_AFF_FACE* AQV_AFF::FindFace(int face, int selector) const {
    auto find = [&](AQV_AFF_FACE* head) -> AQV_AFF_FACE* {
        int i = 0;
        for (AQV_AFF_FACE* e = head; e && i < kMaxChain; e = e->next, ++i)
            if (e->face == face) return e;
        return nullptr;
    };
    switch (selector) {
        case 0: {
            // A face present in both lists is reported from the first one. Blend faces are not
            // searched under any selector.
            AQV_AFF_FACE* e = find(firstFaces);
            return e ? e : find(secondFaces);
        }
        case 1: return find(firstFaces);
        case 2: return find(secondFaces);
        default: return nullptr;
    }
}

// Needs the sense and both lists to be complete, since the flags are not updated when a face is
// added later. SetReverse is only ever called with 1 here, so a reverse flag set earlier stays
// set.
void AQV_AFF::FinishFaceInfo() {
    int i = 0;
    for (AQV_AFF_FACE* e = firstFaces; e && i < kMaxChain; e = e->next, ++i) {
        e->SetExtend(0);
        if (sense == 0) e->SetReverse(1);
        e->SetEndFace(1);
    }
    i = 0;
    for (AQV_AFF_FACE* e = secondFaces; e && i < kMaxChain; e = e->next, ++i) {
        int j = 0;
        for (AQV_AFF_FACE* v = firstFaces; v && j < kMaxChain; v = v->next, ++j) {
            const int coedge = CoEdgeBetweenFaces(v->face, e->face);
            if (!coedge) continue;
            // The first volume face that shares an edge decides alone, and the break ends the
            // search. A convexity code of 1 sets the reverse flag, while a code of 2 leaves it as
            // it was. A bounding face that touches no volume face is not reversed here.
            if (IsConvexCoEdge(coedge) == 0) e->SetReverse(1);
            break;
        }
        e->SetExtend(1);
        e->SetEndFace(0);
    }
}

AQV_AFF_FACE* AQV_AFF::GetFirstEnd() const {
    switch (category) {
        case 0:
        case 1:
            // For kinds 6 and 7 the end comes from the bounding faces instead of the volume faces;
            // null when no entry has type 9.
            if (kind == 6 || kind == 7) return FindType(secondFaces, [](int t) { return t == 9; });
            return FindType(firstFaces, [](int t) { return t == 1; });
        case 2:
            if (IsPair5(secondFaces)) return PairOfType5(secondFaces, 0);
            return FindType(secondFaces, [](int t) { return t == 4; });
        default: return nullptr;
    }
}

AQV_AFF_FACE* AQV_AFF::GetSecondEnd() const {
    switch (category) {
        case 0:
        case 2:
            // In a bounding list of exactly two type-5 faces the types cannot tell the ends apart,
            // so position does: GetFirstEnd takes the first entry and this the second.
            if (IsPair5(secondFaces)) return PairOfType5(secondFaces, 1);
            return FindType(secondFaces, [](int t) { return t == 5 || t == 7; });
        // Index 1 asks for the second type-1 volume face, so a feature with only one gives null.
        case 1: return FindType(firstFaces, [](int t) { return t == 1; }, 1);
        default: return nullptr;
    }
}

AQV_AFF_FACE* AQV_AFF::GetSweepStart() const {
    switch (category) {
        case 0:
        // Unlike GetFirstEnd, this makes no exception for kinds 6 and 7 and stays with the volume
        // faces.
        case 1: return FindType(firstFaces, [](int t) { return t == 1; });
        case 2: return GetFirstEnd();
        default: return nullptr;
    }
}

AQV_AFF_FACE* AQV_AFF::GetSweepEnd() const {
    switch (category) {
        case 0:
        case 2: {
            if (IsPair5(secondFaces)) return PairOfType5(secondFaces, 1);
            // One type is accepted per kind, where GetSecondEnd takes whichever of 5 and 7 comes
            // first. With kind 6 and bounding types 5, 7 this returns the second entry,
            // GetSecondEnd the first.
            const int wanted = kind == 5 || kind == 6 || kind == 7 ? 7 : 5;
            return FindType(secondFaces, [wanted](int t) { return t == wanted; });
        }
        case 1: return FindType(firstFaces, [](int t) { return t == 1; }, 1);
        default: return nullptr;
    }
}

// Returns 0 at the first entry that breaks a rule: a type 6, 7 or 8, a fourth entry of type 4 or
// of type 5, or either of these two types at all when the kind is 4. An empty bounding list
// passes.
int AQV_AFF::CheckSideTypes() const {
    int fours = 0, fives = 0, i = 0;
    for (const AQV_AFF_FACE* e = secondFaces; e && i < kMaxChain; e = e->next, ++i) {
        if (e->type == 6 || e->type == 7 || e->type == 8) return 0;
        if (e->type == 4) ++fours;
        if (e->type == 5) ++fives;
        if (fours > 3 || fives > 3) return 0;
        if ((e->type == 4 || e->type == 5) && kind == 4) return 0;
    }
    return 1;
}

void AQV_AFF::CollectSideTypes3And8(AQV_Lin_List* out) const {
    if (!out) return;
    int i = 0;
    for (AQV_AFF_FACE* e = secondFaces; e && i < kMaxChain; e = e->next, ++i)
        if (e->type == 3 || e->type == 8) out->push(e);
}

QVBox AQV_AFF::GetBox(int withSecond) const {
    QVBox box;
    int i = 0;
    // The box grows from its default state by each face's box; blend faces are never included.
    for (AQV_AFF_FACE* e = firstFaces; e && i < kMaxChain; e = e->next, ++i) box |= QVFace(e->face).GetBox();
    if (withSecond) {
        i = 0;
        for (AQV_AFF_FACE* e = secondFaces; e && i < kMaxChain; e = e->next, ++i) box |= QVFace(e->face).GetBox();
    }
    return box;
}

int AQV_AFF::AddLink(AQV_AFF_LINK* link) {
    if (!link) return 0;
    // A link already in the chain is not put in again: that would close the chain into a ring
    // and FreeContents would delete the link twice.
    int i = 0;
    for (const AQV_AFF_LINK* l = links; l && i < kMaxChain; l = l->next, ++i)
        if (l == link) return 0;
    // From here the record owns the link and FreeContents deletes it, so it must come from new.
    // Its next pointer is overwritten, so it must not be in another feature's chain at the time.
    link->next = links;
    links = link;
    return 1;
}

QVBox aqv_aff_box(const AQV_AFF* aff, int withSecond) { return aff ? aff->GetBox(withSecond) : QVBox(); }
