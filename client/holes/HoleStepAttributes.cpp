/*
 * Prepares and clears the attributes that the hole steps put on a body, and turns hole chains into
 * solids of revolution. For a chain, BuildChainProfile lists the corners of a half section and has
 * a sheet made from them; BuildChainVolume thickens that sheet into a slab, revolves one loop of
 * the slab about the chain axis and stores the solid on the chain. The number of corners is worked
 * out ahead of the corners themselves, and the two must agree, so a change to one has to be made
 * to the other.
 */
#include "holes/HoleStepAttributes.h"

#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVUtilEdgeAttrib.h"
#include "featuremodel/QVHoleRecords.h"
#include "ffeature/topology/RecognitionAttributes.h"
#include "modelutil/TopologyAccessors.h"

void CreateHoleAttributeDefinitions() {
    CreateHoleAttributeDef();
    CreateHoleFeatureFaceAttribDef();
}

void DeleteHoleAttributeDefinitions() {
    ReleaseHoleAttributeDef();
    ReleaseHoleFeatureFaceAttribDef();
}

void AttachUtilAttributes(int body) {
    const QVBody handle(body);
    QVTagList edges;
    handle.GetAllEdges(edges);
    for (int i = 0; i < edges.num_entry(); ++i) FindOrCreateUtilEdgeAttrib(QVEdge(edges[i]));
    QVTagList faces;
    handle.GetAllFaces(faces);
    // Faces that carry the attribute already are left alone, as the edges are above, so a second
    // call for the same body adds nothing.
    for (int i = 0; i < faces.num_entry(); ++i)
        if (!FindUtilFaceAttrib(faces[i])) AttachUtilFaceAttrib(faces[i]);
}

void RemoveUtilAttributes(int body) {
    const QVBody handle(body);
    QVTagList edges;
    handle.GetAllEdges(edges);
    // With no definition held the walk is skipped. Otherwise the attributes are taken off before
    // the definition they belong to is released; edges and faces are two independent rounds.
    if (GetUtilEdgeAttribDef())
        for (int i = 0; i < edges.num_entry(); ++i) RemoveUtilEdgeAttrib(QVEdge(edges[i]));
    ReleaseUtilEdgeAttribDef();
    QVTagList faces;
    handle.GetAllFaces(faces);
    if (GetUtilFaceAttribDef())
        for (int i = 0; i < faces.num_entry(); ++i) RemoveUtilFaceAttrib(faces[i]);
    ReleaseUtilFaceAttribDef();
}

// QVHoleChainVolumeBuilder

namespace {

// Radii up to this size count as a section end that lies on the axis, where no closing corner is
// needed.
constexpr double kChainVolumeTiny = 1e-8;
// A segment kind that the sheet maker refuses: no sheet for a hole of unknown shape.
constexpr int kChainVolumeRefusedKind = 2;

// A corner of the half section together with the segment that leaves it towards the next corner.
// The defaults describe a straight segment; radius and centre are filled in for arcs (kind 1).
struct ChainProfileVertex {
    QVPosition point;
    int kind = 0;
    double radius = 0.0;
    QVPosition centre;
};

QVPosition ChainVolumeFoot(const QVPosition& p, const QVPosition& linePoint, const QVVector& direction) {
    return p.project(linePoint, direction);
}

int ChainVolumeHasRecord(const QVHoleFeature* hole) { return hole && hole->param ? 1 : 0; }

}  // namespace

int QVHoleChainVolumeBuilder::BuildChainVolumes(const AQVList<QVHoleChain*>& chains) {
    const int n = chains.GetCount();
    for (int i = 0; i < n; ++i) {
        try {
            BuildChainVolume(chains[i]);
        } catch (...) {
            // The next chain is tried all the same.
        }
    }
    // The number of chains tried, not of volumes made.
    return n;
}

void QVHoleChainVolumeBuilder::BuildChainVolume(QVHoleChain* chain) {
    if (!chain) return;
    const QVVector d(chain->direction[0], chain->direction[1], chain->direction[2]);
    const QVPosition origin = chain->origin;
    QVBody sheet;
    if (!BuildChainProfile(chain, sheet) || sheet.IsNull()) return;
    const QVFace face = sheet.GetFirstFace();
    const QVLoop loop = GetFaceFirstLoop(face);
    const QVPosition inside = GetFaceInteriorPoint(face);
    const QVUnitVector normal = face.GetPlaneNormal();
    QVBody slab;
    QVFace caps[2];
    // The revolution below takes its loop from this thin slab, swept 0.01 along the sheet's
    // normal, and not from the sheet itself.
    QVFace::SweepWithTaper(loop, slab, 0.01 * QVVector(normal), 0.0, caps);
    if (slab.IsNull()) {
        sheet.DeleteBody();
        return;
    }
    QVFace base = caps[1];
    // The caps lie 0.01 apart, so the interior point of the sheet tells which one is still in the
    // plane of the section. The other cap's loop would be revolved beside the plane through the
    // axis.
    if (!IsPointOnFace(base, inside, 0)) base = caps[0];
    const QVLoop baseLoop = GetFaceFirstLoop(base);
    QVBody solid;
    const int check = 1;
    baseLoop.RevolvePlanarLoop(solid, origin, normalise(d), 2 * 3.14159265358979, &check);
    if (!solid.IsNull()) chain->SetVolumeBody(solid.GetTag());
    sheet.DeleteBody();
    slab.DeleteBody();
}

int QVHoleChainVolumeBuilder::BuildChainProfile(QVHoleChain* chain, QVBody& body) {
    // Cleared first, so that the caller finds a null body after each early return.
    body = QVBody();
    if (!chain) return 0;
    AQVList<QVHoleFeature*>& holes = chain->GetHoles();
    const int count = holes.GetCount();
    if (count == 0) return 0;
    QVHoleFeature* first = holes[0];
    QVHoleFeature* last = holes[count - 1];
    if (!ChainVolumeHasRecord(first) || !ChainVolumeHasRecord(last)) return 0;
    const QVVector d(chain->direction[0], chain->direction[1], chain->direction[2]);
    const QVPosition a = first->param->axisPoint;
    // r points from the axis to the rim and d runs along the axis, so the two span the section
    // plane and their cross product n is its normal. Rim corners are an axis point plus a radius
    // times r, which puts them in that plane.
    const QVVector r = normalise(first->param->end1Extreme - first->param->end1AxisPoint);
    const QVUnitVector n = normalise(r * d);

    // One corner per hole for its end 2, one more for each inner end with bottom faces, one axis
    // point for each outer end that has a radius, and one for end 1 of the last hole. A single
    // cylinder of radius 5 gives 1 + 1 + 1 + 1 = 4, a rectangle against the axis; a single cone
    // closing to radius 0 at end 1 gives 1 + 1 + 0 + 1 = 3, a triangle.
    int expected = count;
    for (int i = 0; i < count; ++i) {
        const QVHoleFeature* h = holes[i];
        if (!h) continue;
        if (i < count - 1 && h->end1BottomFaces.GetCount() > 0) ++expected;
        if (i > 0 && h->end2BottomFaces.GetCount() > 0) ++expected;
    }
    if (std::fabs(first->param->end2Radius) > kChainVolumeTiny) ++expected;
    if (std::fabs(last->param->end1Radius) > kChainVolumeTiny) ++expected;
    ++expected;

    std::vector<ChainProfileVertex> vertices;
    auto add = [&](const QVPosition& p) {
        ChainProfileVertex v;
        v.point = p;
        vertices.push_back(v);
    };
    QVPosition prev(0, 0, 0);
    for (int i = 0; i < count; ++i) {
        QVHoleFeature* h = holes[i];
        if (!ChainVolumeHasRecord(h)) continue;
        const QVHoleParam* p = h->param;
        const QVPosition p2 = p->end2AxisPoint + p->end2Radius * r;
        const QVPosition p1 = p->end1AxisPoint + p->end1Radius * r;
        ChainProfileVertex segment;
        segment.point = p2;
        const auto* torus = dynamic_cast<const QVHoleTorusParam*>(p);
        if (h->shape >= 1 && h->shape <= 4) {
            segment.kind = 0;
        } else if ((h->shape == 5 || h->shape == 6) && torus) {
            QVPosition centre;
            torus->GetProfileCentre(centre);
            segment.kind = 1;
            segment.radius = torus->GetMinorRadius();
            // Just the height of the profile centre along the axis is used: it is dropped onto the
            // axis and moved out by the hole's radius along r, so the arc centre lands in the
            // section plane wherever around the axis it was given.
            segment.centre = ChainVolumeFoot(centre, a, d) + p->radius * r;
        } else if ((h->shape == 7 || h->shape == 8) && torus) {
            QVPosition centre;
            torus->GetProfileCentre(centre);
            segment.kind = 1;
            segment.radius = torus->GetMinorRadius();
            segment.centre = centre;
        } else {
            // Shapes 5 to 8 end here as well when the record is not a torus record, since the arc
            // needs its minor radius and centre.
            segment.kind = kChainVolumeRefusedKind;
        }
        if (i == 0 && std::fabs(p->end2Radius) > kChainVolumeTiny) add(ChainVolumeFoot(p2, a, d));
        // Bottom faces at end 2 call for a straight step between the holes, so end 1 of the
        // previous hole becomes a corner of its own. With radii 3 and 5 the section runs from 3
        // out to 5 before it follows this hole.
        if (i > 0 && h->end2BottomFaces.GetCount() > 0) add(prev);
        prev = p1;
        vertices.push_back(segment);
        // Keeps end 1 of the last hole from being entered twice when its bottom faces have added
        // it already.
        bool addedP1 = false;
        if (h->end1BottomFaces.GetCount() > 0) {
            add(p1);
            addedP1 = true;
        }
        if (i == count - 1) {
            if (std::fabs(p->end1Radius) > kChainVolumeTiny) {
                if (!addedP1) add(p1);
                add(ChainVolumeFoot(p1, a, d));
            } else if (!addedP1) {
                add(p1);
            }
        }
    }
    // A hole without a record in the middle of the chain was counted above but gave no corner, so
    // the numbers differ and no sheet is made across the gap.
    if (static_cast<int>(vertices.size()) != expected) return 0;
    // The arrays run in step: entry i holds corner i and the kind, radius and centre of the
    // segment that starts there.
    std::vector<QVPosition> points, centres;
    std::vector<int> kinds;
    std::vector<double> radii;
    for (const ChainProfileVertex& v : vertices) {
        points.push_back(v.point);
        kinds.push_back(v.kind);
        radii.push_back(v.radius);
        centres.push_back(v.centre);
    }
    QVModelOps ops;
    body = ops.MakeSheetFromProfile(expected, points.data(), n, kinds.data(), radii.data(), centres.data());
    return body.IsNull() ? 0 : 1;
}
