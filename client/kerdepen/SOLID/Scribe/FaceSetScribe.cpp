// The scribing of a face set: where to scribe from, the extension of a region face over its
// surface and its imprint on the feature faces.
#include "kerdepen/SOLID/Scribe/FaceSetScribe.h"

#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVSurface.h"
#include "MIL/para/MDL/QVVertex.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/callback/QVFeatureFaceSet.h"

namespace {

// These three helpers turn a co-edge tag of 0 into 0, so they can be chained and the result tested
// once at the end.
int AcrossOf(int coedge) { return coedge ? MILCoEdge(coedge).GetAdjacentFace().GetTag() : 0; }
int PartnerOf(int coedge) { return coedge ? MILCoEdge(coedge).GetPartner().GetTag() : 0; }
int OwnerOf(int coedge) { return coedge ? MILCoEdge(coedge).GetFace().GetTag() : 0; }

// Clears the caller's handle as well, so a second call on the same variable does nothing.
void DeleteIfAlive(QVBody& body) {
    if (body.GetTag() && MDLIsEntity(body.GetTag())) body.DeleteBody();
    body = QVBody();
}

void DeleteEntries(AQVList<QVScribeSet*>& entries) {
    for (int i = 0; i < entries.GetCount(); ++i) delete entries[i];
    entries.RemoveAll();
}

}  // namespace

// Works on the co-edges of the region faces, the partners of the boundary co-edges, because the
// region face is what gets extended. When no scribe co-edge is found it returns before filling
// either list, so there are no fallback entries without a scribe place.
int CollectScribeSets(QVScribeOptions& options, QVFeatureFaceSet* set, AQVList<QVScribeSet*>& primary,
                      AQVList<QVScribeSet*>& fallback) {
    if (!set) return 0;
    AQVList<int> boundary;
    GetFaceSetBoundaryCoEdges(set->GetFaces(), boundary);
    const int n = boundary.GetCount();
    AQVList<int> region(set->GetOtherFaces());
    AQVList<int> scribes;
    if (options.regionTransitions) {
        for (int i = 0; i < n; ++i) {
            const int a = boundary[i], b = boundary[(i + 1) % n];
            const bool ra = region.Find(AcrossOf(a)) != 0, rb = region.Find(AcrossOf(b)) != 0;
            // For boundary co-edges facing R1, R1, X, R2, with X outside the region, the pairs
            // (R1, X) and (X, R2) differ. They add the partners of the second and the fourth
            // co-edge, which lie on R1 and R2; the closing pair (R2, R1) adds nothing.
            if (ra != rb) scribes.AddUnique(PartnerOf(ra ? a : b));
        }
    }
    if (options.tangentJunctions) {
        const ModelQueryCoEdges junctions;
        for (int i = 0; i < n; ++i) {
            const int a = boundary[i], b = boundary[(i + 1) % n];
            // A junction counts where the boundary passes from one face of the set to another.
            // Each co-edge is then classified against its neighbour inside its own face, and the
            // first one wins when both are tangent.
            if (OwnerOf(a) == OwnerOf(b)) continue;
            const int j1 = junctions.ClassifyTangentCoEdgeJunction(QVCoEdge(a), QVCoEdge(MILCoEdge(a).GetNext().GetTag()));
            const int j2 =
                junctions.ClassifyTangentCoEdgeJunction(QVCoEdge(b), QVCoEdge(MILCoEdge(b).GetPrevious().GetTag()));
            if (j1 == 1) {
                scribes.AddUnique(PartnerOf(a));
            } else if (j2 == 1) {
                scribes.AddUnique(PartnerOf(b));
            }
        }
    }
    // A boundary co-edge without a partner has put tag 0 into the list.
    scribes.Remove(0);
    if (scribes.GetCount() == 0) return 0;
    for (int i = 0; i < scribes.GetCount(); ++i) {
        const int f = OwnerOf(scribes[i]);
        if (!f || !region.Find(f)) continue;
        primary.Add(new QVScribeSet{QVFace(f), QVCoEdge(scribes[i])});
        // Taking the face out of the local copy keeps later scribe co-edges and the fallback loop
        // from making a second entry for it.
        region.Remove(f);
    }
    for (int i = 0; i < n; ++i) {
        const int e = PartnerOf(boundary[i]);
        const int f = OwnerOf(e);
        if (!f || !region.Find(f)) continue;
        fallback.Add(new QVScribeSet{QVFace(f), QVCoEdge(e)});
        region.Remove(f);
    }
    return 1;
}

int MakeSurfaceSheet(QVScribeOptions&, const QVFace& face, QVBody& sheet) {
    sheet = QVBody();
    const QVSurface surface = GetSurfaceOfFace(face);
    if (surface.IsNull()) return 0;
    QVParBox range;
    if (!MDLSurface(surface.GetTag()).GetUVRange(range).IsOk()) return 0;
    QVBody made;
    if (!QVModelOps().MakeSheetFromSurface(surface, range, made) || made.IsNull()) return 0;
    if (made.GetNumFaces() != 1) {
        DeleteIfAlive(made);
        return 0;
    }
    sheet = made;
    return 1;
}

// Builds the sheet, cuts it with the block and the neighbouring surfaces, then picks the piece
// that holds a chosen point. The sheet may exist even when 0 is returned, so the caller has to
// delete it in either case.
int ExtendFaceOverSurface(QVScribeOptions& options, const QVFace& face, const AQVList<int>& regionFaces,
                          const AQVList<int>& featureFaces, QVBody& sheet, QVFace& extended) {
    extended = QVFace();
    if (!MakeSurfaceSheet(options, face, sheet)) return 0;
    QVPosition point = GetFaceInnerPoint(face);
    std::vector<QVBody> tools;
    QVBox box = GetBodyOfFace(face).GetBox();
    const QVPosition lo = box.low(), hi = box.high();
    tools.push_back(QVModelOps().CreateBlockBodyFromBox(
        QVUnitVector(0, 0, 1), QVBox(QVPosition(lo.x() - 10, lo.y() - 10, lo.z() - 10),
                                     QVPosition(hi.x() + 10, hi.y() + 10, hi.z() + 10))));
    QVTagList coedges;
    GetFaceAllLoopEdges(face, &coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const int k = coedges[i];
        const int n = MILCoEdge(k).GetNext().GetTag();
        const bool fk = featureFaces.Find(AcrossOf(k)) != 0, fn = featureFaces.Find(AcrossOf(n)) != 0;
        if (fk == fn) continue;
        // Of the two consecutive co-edges, r borders a feature face and s does not. If k faces
        // feature face F and n faces region face G, then r is k, the surface of G becomes a
        // cutter, and the middle of k replaces the inner point, so that the piece picked is one
        // that reaches the feature. The last such place decides the point.
        const int r = fk ? k : n, s = fk ? n : k;
        const int across = AcrossOf(s);
        if (!across || !regionFaces.Find(across)) continue;
        point = QVCoEdge(r).GetMidPos();
        QVBody cutter;
        if (MakeSurfaceSheet(options, QVFace(across), cutter)) tools.push_back(cutter);
    }
    for (QVBody& tool : tools) {
        if (tool.IsNull()) continue;
        QVTagList targets, toolFaces, a, b, c, d;
        // The faces are read again for each tool because the imprints before it may have split the
        // sheet into several.
        sheet.GetAllFaces(targets);
        tool.GetAllFaces(toolFaces);
        QVModelOps().ImprintFacesOnTargets(targets, toolFaces, a, b, c, d);
        // The cutters served only the imprint.
        DeleteIfAlive(tool);
    }
    QVTagList pieces;
    sheet.GetAllFaces(pieces);
    for (int i = 0; i < pieces.num_entry(); ++i) {
        if (IsPointOnFace(QVFace(pieces[i]), point, 1)) {
            extended = QVFace(pieces[i]);
            return 1;
        }
    }
    return 0;
}

// The loop co-edges are collected before the imprint because they are used afterwards to find the
// pieces of the split faces. The set is updated when the imprint succeeds and otherwise keeps its
// face list.
int ScribeFromSet(QVScribeOptions& options, QVFeatureFaceSet* set, const QVScribeSet* entry, AQVList<int>& edges) {
    if (!set || !entry) return 0;
    const AQVList<int> region(set->GetOtherFaces());
    AQVList<int> faces(set->GetFaces());
    AQVList<int> loopCoEdges;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList outer, inner;
        GetFaceLoopEdges(QVFace(faces[i]), &outer, &inner);
        for (int j = 0; j < outer.num_entry(); ++j) loopCoEdges.AddUnique(outer[j]);
        for (int j = 0; j < inner.num_entry(); ++j) loopCoEdges.AddUnique(inner[j]);
    }
    QVBody sheet;
    QVFace extended;
    if (!ExtendFaceOverSurface(options, entry->face, region, faces, sheet, extended)) {
        DeleteIfAlive(sheet);
        return 0;
    }
    QVTagList targets, tools, targetEdges, scribed, targetFaces, toolFaces;
    targets.push(extended.GetTag());
    for (int i = 0; i < faces.GetCount(); ++i) tools.push(faces[i]);
    const int imprinted = QVModelOps().ImprintFaces(targets, tools, targetEdges, scribed, targetFaces, toolFaces);
    DeleteIfAlive(sheet);
    AQVList<int> vertices;
    for (int i = 0; i < scribed.num_entry(); ++i) {
        const MILEdge edge(scribed[i]);
        vertices.AddUnique(edge.GetStartVertex().GetTag());
        vertices.AddUnique(edge.GetEndVertex().GetTag());
        edges.AddUnique(scribed[i]);
    }
    vertices.Remove(0);
    // A scribe line that crosses an existing edge goes on across it.
    for (int i = 0; i < vertices.GetCount(); ++i) {
        QVTagList around;
        QVVertex(vertices[i]).GetAllEdges(around);
        // With four edges at a vertex and three of them listed, the fourth is added too, so the
        // closure check will accept it as a border. With two listed nothing is added.
        if (around.num_entry() != 4) continue;
        int listed = 0;
        for (int j = 0; j < 4; ++j) listed += edges.Find(around[j]) ? 1 : 0;
        if (listed == 3)
            for (int j = 0; j < 4; ++j) edges.AddUnique(around[j]);
    }
    if (!imprinted) return 0;
    // When a scribe line splits face F into F and F2, some of the old co-edges now belong to F2.
    // Asking each one for its face brings F2 into the set, while F is already there.
    for (int i = 0; i < loopCoEdges.GetCount(); ++i) {
        const int owner = OwnerOf(loopCoEdges[i]);
        if (owner) faces.AddUnique(owner);
    }
    set->SetFaces(faces);
    return 1;
}

int ScribeFaceSet(QVScribeOptions& options, QVFeatureFaceSet* set, const int flags[2]) {
    if (!set) return 0;
    // The flags are written into the caller's options and stay there; null leaves the options as
    // they are.
    if (flags) {
        options.regionTransitions = flags[0];
        options.tangentJunctions = flags[1];
    }
    AQVList<QVScribeSet*> primary, fallback;
    CollectScribeSets(options, set, primary, fallback);
    if (primary.GetCount() == 0) {
        DeleteEntries(fallback);
        return 1;
    }
    AQVList<int> scribeEdges;
    // A failed entry does not stop the others, since the pruning that follows decides whether the
    // edges gained are enough.
    for (int i = 0; i < primary.GetCount(); ++i) ScribeFromSet(options, set, primary[i], scribeEdges);
    int closed = PruneUnclosedFaces(options, set, scribeEdges);
    // A pruning that returns 0 has not touched the set, so the fallback entries still work on the
    // full list of split faces. The second pruning accepts the edges of both rounds.
    if (closed == 0) {
        for (int i = 0; i < fallback.GetCount(); ++i) {
            // A fresh list for each entry means that the rule of three listed edges out of four
            // counts the edges of this entry alone, unlike in the primary round, where the list is
            // shared.
            AQVList<int> more;
            ScribeFromSet(options, set, fallback[i], more);
            scribeEdges.AddAllUnique(more);
        }
        closed = PruneUnclosedFaces(options, set, scribeEdges);
    }
    DeleteEntries(primary);
    DeleteEntries(fallback);
    return closed;
}
