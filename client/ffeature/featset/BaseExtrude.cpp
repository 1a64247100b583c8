/*
 * Finds the two opposite planar ends of an extruded body and describes the body as one atomic form
 * feature over its faces. The search first collects the planar faces with a single outer loop and
 * no inner ones, then compares them in pairs by edge count, bordering faces and normals. The
 * feature is filled with the face tags of the working body, so remapping them to the part has to
 * come last, and a failure there gives up the whole result.
 */
#include "ffeature/featset/BaseExtrude.h"

#include <algorithm>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "ffeature/control/AqvAff.h"
#include "ffeature/topology/AqvReport.h"
#include "ffeature/update/WQCAffUpdate.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

namespace {

const char* const kSource = "..\\..\\..\\..\\..\\Src\\AQV\\ffeature\\featset\\AQVAff.cpp";

struct CapCandidate {
    int face = 0;
    int edges = 0;
    QVUnitVector normal;
    std::vector<int> neighbours;  // sorted, each once
};

// A planar face without inner loops, with its edge count, normal and neighbours; 0 otherwise.
int DescribeCap(int face, CapCandidate& out) {
    const QVFace f(face);
    QVTagList outer, inner;
    GetFaceOuterInnerLoops(f, &outer, &inner);
    if (inner.GetCount() != 0 || outer.GetCount() != 1) return 0;
    QVPosition point;
    if (!GetPlanarFaceParams(f, point, out.normal)) return 0;
    out.face = face;
    out.edges = GetFaceNumEdges(f);
    QVTagList around;
    GetAdjacentFacesByLoop(f, around, nullptr, nullptr);
    for (int i = 0; i < around.GetCount(); ++i) out.neighbours.push_back(around[i]);
    std::sort(out.neighbours.begin(), out.neighbours.end());
    out.neighbours.erase(std::unique(out.neighbours.begin(), out.neighbours.end()), out.neighbours.end());
    return 1;
}

}  // namespace

int FindBaseExtrudeCaps(int body, int& first, int& second) {
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    std::vector<CapCandidate> caps;
    for (int i = 0; i < faces.GetCount(); ++i) {
        CapCandidate c;
        if (DescribeCap(faces[i], c)) caps.push_back(c);
    }
    double best = -1.0;
    for (size_t i = 0; i < caps.size(); ++i) {
        const CapCandidate& a = caps[i];
        // The body must consist of two ends and one side per edge of an end: a box end has 4
        // edges, and 4 + 2 = 6 faces.
        if (faces.GetCount() != a.edges + 2) continue;
        for (size_t j = i + 1; j < caps.size(); ++j) {
            const CapCandidate& b = caps[j];
            // Both lists are sorted and free of repeats, so comparing the vectors compares the
            // sets of bordering faces.
            if (b.edges != a.edges || a.neighbours != b.neighbours) continue;
            // Opposite unit normals have the dot product -1; the margin admits a deviation of
            // about 0.00014 radians.
            if (!((a.normal % b.normal) < -1.0 + 1e-8)) continue;
            const double area = QVFace(a.face).GetArea();
            // Only an area larger by more than the tolerance replaces the best pair, so on a cube,
            // with three equal pairs, the first one found stays.
            if (best < 0.0 || area > best + QV_RESABS) {
                best = area;
                first = a.face;
                second = b.face;
            }
            break;
        }
    }
    return best < 0.0 ? 0 : 1;
}

AQV_AFF* aqv_extract_base_extrude(int* body) {
    if (!body || *body == 0) return nullptr;
    int first = 0, second = 0;
    const int extrusion = FindBaseExtrudeCaps(*body, first, second);
    auto* aff = new AQV_AFF;
    aff->Init(0);
    aff->kind = 0;
    aff->sense = 1;
    aff->angleFlag = 0;
    aff->angle = 0.0;
    aff->category = 3;
    aff->solid = *body;
    QVTagList faces;
    QVBody(*body).GetAllFaces(faces);
    if (extrusion) {
        aqv_report("\t ********* BASE EXTRUDE CASE ********* \n", kSource, 1810);
        aff->category = 1;
        aff->AddFirstFace(first, first, 1);
        aff->AddFirstFace(second, second, 1);
    }
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (extrusion && (faces[i] == first || faces[i] == second)) continue;
        aff->AddFirstFace(faces[i], faces[i], 0);
    }
    // The entries name the working body's faces until they are traced to the part.
    AQV_Lin_List none;
    WQCAffUpdate remap(none, none, none, none, SolidTypeRecord(), 0);
    if (remap.remap_aff_faces(aff)) return aff;
    aff->FreeContents();
    delete aff;
    return nullptr;
}
