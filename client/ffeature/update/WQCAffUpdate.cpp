#include "ffeature/update/WQCAffUpdate.h"

#include "ffeature/control/AqvAff.h"
#include "ffeature/topology/AqvBody.h"
#include "ffeature/topology/AqvGlobals.h"

namespace {
AffFaceListSorter g_sorter = nullptr;
}  // namespace

void SetAffFaceListSorter(AffFaceListSorter sorter) { g_sorter = sorter; }
AffFaceListSorter GetAffFaceListSorter() { return g_sorter; }

int aff_chain_accepts(feature_clue* clue, AQV_FACE* face) {
    if (!face) return 0;
    int guard = 0;
    for (feature_clue* c = clue; c && guard < 1000; c = c->fallback_clue, ++guard)
        if (c->accepts(face, nullptr)) return 1;
    return 0;
}

WQCAffUpdate::WQCAffUpdate(AQV_Lin_List& start, AQV_Lin_List& end, AQV_Lin_List& side, AQV_Lin_List& extra,
                           const SolidTypeRecord& type, int refreshNeighbours)
    : refresh_neighbours(refreshNeighbours),
      kind(type.kind),
      category(type.category),
      sense(type.sense),
      wall_loops(type.wall_loops),
      wall_rings(type.wall_rings),
      chain_value(type.chain_value),
      partial_interaction(type.partial_interaction),
      solid_method(type.solid_method) {
    start_faces = start;
    end_faces = end;
    side_faces = side;
    extra_faces = extra;
}

WQCAffUpdate::~WQCAffUpdate() {
    start_face = nullptr;
    end_face = nullptr;
    blend_points.RemoveAll();
    blend_map.RemoveAll();
}

void WQCAffUpdate::classify_faces() {}
AQV_AFF* WQCAffUpdate::create_aff() { return nullptr; }
int WQCAffUpdate::update_body(int&, AQV_BODY*) { return 0; }
void WQCAffUpdate::refresh_after_update(AQV_BODY*, feature_clue*, AQV_FACE*) {}
AQV_FACE* WQCAffUpdate::pick_far_end_face() { return nullptr; }
int WQCAffUpdate::remap_aff_faces(AQV_AFF*) { return 0; }
void WQCAffUpdate::remap_aff_face(int& out, AQV_AFF_FACE*, const int&) { out = 0; }
int WQCAffUpdate::volume_intrusion_check(int&, int&, int& verdict, int) {
    verdict = 0;
    return 0;
}
