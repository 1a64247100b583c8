/*
 * Turns the face adjacency of sheets into below/above relations and sorts the sheets so that lower
 * ones come first. A map from visible face to owning sheet is filled first, since both linking
 * passes look neighbours up in it. The first pass links the clear one-sided cases, the list is
 * sorted, and the second pass links what is left in that sorted order. The final ordering then
 * counts down the lower sheets of each sheet.
 */
#include "pockets/profiler/McPocketSequencer2.h"

#include "pockets/model/McPocketOrdering.h"
#include "pockets/model/McPocketSheetRecords.h"

int McPocketSequencer2::Sequence(AQVList<McPocketSheetFeature*>& sheets) {
    m_working = sheets;
    if (m_working.GetCount() <= 1)
        return 1;
    m_faceOwners.RemoveAll();
    for (int i = 0; i < m_working.GetCount(); ++i) {
        McPocketSheetFeature* sheet = m_working[i];
        if (!sheet)
            continue;
        // A face held by two sheets ends up with the later one in the list, as SetAt replaces the
        // earlier entry.
        for (int f = 0; f < sheet->m_faces.GetCount(); ++f)
            m_faceOwners.SetAt(sheet->m_faces[f], sheet);
    }
    LinkSheets();
    // The sort has to come before the second pass: where two sheets border each other mutually,
    // the one met first there becomes the lower one.
    m_working.Sort(CompareSheetFeatures);
    RelinkSheets();
    OrderBottomUp();
    sheets = m_working;
    return 1;
}

AQVList<McPocketSheetFeature*> McPocketSequencer2::OuterFaceOwners(McPocketSheetFeature* sheet) const {
    AQVList<McPocketSheetFeature*> owners;
    if (!sheet)
        return owners;
    for (int f = 0; f < sheet->m_neighbourFaces.GetCount(); ++f) {
        McPocketSheetFeature* owner = nullptr;
        if (m_faceOwners.Lookup(sheet->m_neighbourFaces[f], owner) && owner)
            owners.AddUnique(owner);
    }
    return owners;
}

void McPocketSequencer2::LinkBelow(McPocketSheetFeature* a, McPocketSheetFeature* b) {
    if (!a || !b)
        return;
    a->m_successors.AddUnique(b);
    b->m_predecessors.AddUnique(a);
}

int McPocketSequencer2::IsOneSidedNeighbour(McPocketSheetFeature* a, McPocketSheetFeature* b) {
    if (!a || !b || b->m_kind == 2)
        return 0;
    int reaches = 0;
    for (int f = 0; f < a->m_neighbourFaces.GetCount() && !reaches; ++f)
        reaches = b->m_faces.Find(a->m_neighbourFaces[f]);
    if (!reaches)
        return 0;
    for (int f = 0; f < b->m_neighbourFaces.GetCount(); ++f)
        if (a->m_faces.Find(b->m_neighbourFaces[f]))
            return 0;
    return 1;
}

void McPocketSequencer2::LinkSheets() {
    for (int i = 0; i < m_working.GetCount(); ++i) {
        McPocketSheetFeature* a = m_working[i];
        const AQVList<McPocketSheetFeature*> owners = OuterFaceOwners(a);
        for (int k = 0; k < owners.GetCount(); ++k)
            if (IsOneSidedNeighbour(a, owners[k]))
                LinkBelow(a, owners[k]);
    }
}

void McPocketSequencer2::RelinkSheets() {
    for (int i = 0; i < m_working.GetCount(); ++i) {
        McPocketSheetFeature* a = m_working[i];
        if (!a)
            continue;
        // Skipping owners already below this sheet keeps a pair from being linked both ways. If A
        // and B each hold an outer face of the other, the first pass links neither; here A, sorted
        // first, goes below B, and at B's turn A is found in this list and left alone.
        const AQVList<McPocketSheetFeature*> below(a->m_predecessors);
        const AQVList<McPocketSheetFeature*> owners = OuterFaceOwners(a);
        for (int k = 0; k < owners.GetCount(); ++k)
            if (!below.Find(owners[k]))
                LinkBelow(a, owners[k]);
    }
}

void McPocketSequencer2::OrderBottomUp() {
    m_lowerCounts.RemoveAll();
    for (int i = 0; i < m_working.GetCount(); ++i)
        if (McPocketSheetFeature* sheet = m_working[i])
            m_lowerCounts.SetAt(sheet, sheet->m_predecessors.GetCount());
    AQVList<McPocketSheetFeature*> remaining(m_working);
    AQVList<McPocketSheetFeature*> result;
    // Each round places the sheets whose count is zero and lowers the counts of the sheets above
    // them. With A below B below C and the list C, A, B, the first round keeps C, places A and
    // then B, and the second places C.
    while (remaining.GetCount() > 0) {
        AQVList<McPocketSheetFeature*> next;
        for (int i = 0; i < remaining.GetCount(); ++i) {
            McPocketSheetFeature* sheet = remaining[i];
            int count = 0;
            if (sheet)
                m_lowerCounts.Lookup(sheet, count);
            if (count != 0) {
                next.Append(sheet);
                continue;
            }
            result.Append(sheet);
            if (!sheet)
                continue;
            for (int u = 0; u < sheet->m_successors.GetCount(); ++u) {
                McPocketSheetFeature* upper = sheet->m_successors[u];
                int c = 0;
                if (upper && m_lowerCounts.Lookup(upper, c))
                    m_lowerCounts.SetAt(upper, c - 1);
            }
        }
        // A round that placed nothing would repeat forever. What remains is in a cycle or waits
        // above one.
        if (next.GetCount() == remaining.GetCount()) {
            result.AddAll(remaining);
            break;
        }
        remaining = next;
    }
    m_working = result;
}
