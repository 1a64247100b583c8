/*
 * Sorts the start, end, side and extra faces of a feature volume into volume and bounding faces
 * and builds an AQV_AFF description from them. classify_faces has to run first: it settles the
 * mode, stamps m_faceType and, in modes 2 and 3, may pick one start or end face for special
 * marking. create_aff then dispatches on the mode, and its variants build on create_aff_basic,
 * reading the lists, types and picks left behind. remap_aff_faces comes last, because it
 * overwrites the tags by which the entries are looked up.
 */
#include "ffeature/update/WQCAffUpdate.h"

#include <cmath>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVSurface.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "ffeature/control/AqvAff.h"
#include "ffeature/topology/AqvBody.h"
#include "ffeature/topology/AqvGlobals.h"
#include "ffeature/topology/AqvReport.h"
#include "ffeature/update/AffUpdateSupport.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"

using namespace affupdate;

namespace {

// Shared by the whole process and null until set; the code here just stores it and hands it out.
AffFaceListSorter g_sorter = nullptr;

// The AFF made so far is freed on a failure of the description steps.
AQV_AFF* Fail(AQV_AFF* aff, int line) {
    Report(line);
    if (aff) {
        aff->FreeContents();
        delete aff;
    }
    // The null result lets a caller report, free and leave in one return statement; aff must not
    // be touched afterwards.
    return nullptr;
}

// The pair of faces for the paired description: with one candidate both are that candidate;
// otherwise the first and the second candidate, in list order, that border a reference face.
void FindBorderingFacePair(AQV_Lin_List& reference, AQV_Lin_List& candidates, AQV_FACE*& first,
                           AQV_FACE*& second) {
    first = second = nullptr;
    // A single candidate is taken without the border test below.
    if (candidates.num_entry() == 1) {
        first = second = At(candidates, 0);
        return;
    }
    // When fewer than two candidates border a reference face, second stays null, which
    // create_aff_paired treats as a failure.
    for (int i = 0; i < candidates.num_entry(); ++i) {
        AQV_FACE* c = At(candidates, i);
        if (!c || !find_coedge_to_any(&reference, c)) continue;
        if (!first) {
            first = c;
        } else {
            second = c;
            return;
        }
    }
}

}  // namespace

void SetAffFaceListSorter(AffFaceListSorter sorter) { g_sorter = sorter; }
AffFaceListSorter GetAffFaceListSorter() { return g_sorter; }

int aff_chain_accepts(feature_clue* clue, AQV_FACE* face) {
    if (!face) return 0;
    int guard = 0;
    // The first clue that accepts the face ends the walk; the guard ends it too if the fallback
    // chain loops back on itself.
    for (feature_clue* c = clue; c && guard < kMaxSteps; c = c->fallback_clue, ++guard)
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

// ---------------------------------------------------------------------------------------------
// Face classification
// ---------------------------------------------------------------------------------------------

void WQCAffUpdate::choose_mode() {
    // Kinds 1 and 2 that miss their inner condition keep mode 5 and fall through to the face count
    // at the end. Modes 3 and 4 are not chosen here, so they must be set beforehand.
    if (kind == 1) {
        if (start_faces.num_entry() == 1 && end_faces.num_entry() == 1) mode = 0;
    } else if (kind == 2) {
        if (category == 1) mode = 0;
    } else if (((kind == 4 && start_faces.num_entry() > 0) || (kind >= 5 && kind <= 7)) &&
               end_faces.num_entry() > 0) {
        mode = 2;
    }
    if (mode != 5) return;
    const int extras = extra_faces.num_entry();
    // The extra faces are counted once with the start faces and once with the end faces. Two extra
    // and two start faces make 4, which gives mode 2; two extra, one start and one end face make 3
    // on both sides, which gives mode 1.
    mode = extras + start_faces.num_entry() > 3 || extras + end_faces.num_entry() > 3 ? 2 : 1;
}

// Volume faces become the first faces of the AFF and bounding faces its second faces. The lists
// are filled without being emptied, so this is meant to run once per object. A null face stops the
// work and leaves the lists partly filled.
void WQCAffUpdate::classify_faces() {
    if (mode == 5) choose_mode();
    for (int i = 0; i < start_faces.num_entry(); ++i) {
        AQV_FACE* f = At(start_faces, i);
        if (!f) return Report(__LINE__);
        // Type 9 is kept here, as are type 11 on end faces of kind 5 and type 10 on extra faces
        // further down; the other branches mostly overwrite the type.
        if ((kind == 6 || kind == 7) && f->m_faceType == 9) {
            bounding_faces.add(f);
        } else if (category == 2) {
            bounding_faces.add(f);
            f->m_faceType = 4;
        } else {
            volume_faces.push(f);
            f->m_faceType = 1;
        }
    }
    for (int i = 0; i < end_faces.num_entry(); ++i) {
        AQV_FACE* f = At(end_faces, i);
        if (!f) return Report(__LINE__);
        // These end faces go into the volume and keep the type they came with;
        // create_aff_marked_ends later tests for type 11.
        if ((kind == 5 && f->m_faceType == 11) || category == 1) {
            volume_faces.push(f);
        } else {
            bounding_faces.add(f);
            f->m_faceType = 5;
        }
    }
    for (int i = 0; i < side_faces.num_entry(); ++i) {
        AQV_FACE* f = At(side_faces, i);
        if (!f) return Report(__LINE__);
        volume_faces.push(f);
        f->m_faceType = 0;
    }
    for (int i = 0; i < extra_faces.num_entry(); ++i) {
        AQV_FACE* f = At(extra_faces, i);
        if (!f) return Report(__LINE__);
        bounding_faces.add(f);
        if (f->m_faceType != 10) f->m_faceType = 3;
    }
    // The picks follow the loops because they replace the types set there with 6 or 7 and may take
    // faces out of the lists again.
    if (mode == 3) pick_parallel_end_face();
    else if (mode == 2) pick_start_and_end_faces();
}

int WQCAffUpdate::base_direction(AQV_FACE* face, QVUnitVector& direction) {
    if (!face) {
        Report(__LINE__);
        return 0;
    }
    if (!IsPlaneSurface(face)) {
        // A curved face has no single normal, so the default vector is returned and still counts
        // as success.
        direction = QVUnitVector();
        return 1;
    }
    // The co-edge shared with a side face supplies both the point for the normal and the convexity
    // that decides its sign.
    AQV_COEDGE* c = find_coedge_to_any(&side_faces, face);
    if (!c) {
        Report(__LINE__);
        return 0;
    }
    const QVPosition at = MILCoEdge(c->m_tag).GetStartPos().GetValue();
    const QVUnitVector normal = MILFace(face->m_tag).GetNormalAtPoint(at).GetValue();
    direction = c->convexity() == 1 ? -normal : normal;
    return 1;
}

// Takes the first plane end face, in list order, that lies within 10 degrees of parallel to the
// base direction. With fewer than two end faces nothing is picked, and create_aff_marked_ends then
// skips its end face marking.
void WQCAffUpdate::pick_parallel_end_face() {
    start_face = end_face = nullptr;
    if (end_faces.num_entry() < 2) return;
    QVUnitVector direction;
    base_direction(start_faces.num_entry() > 0 ? At(start_faces, 0) : nullptr, direction);
    const double limit = std::cos(0.17453292519943334);
    for (int i = 0; i < end_faces.num_entry(); ++i) {
        AQV_FACE* e = At(end_faces, i);
        if (!e) return Report(__LINE__);
        if (!IsPlaneSurface(e)) continue;
        const QVUnitVector n = GetPlanarFaceNormal(MILFace(e->m_tag)).GetValue();
        // Both vectors have unit length, so the product is the cosine of their angle and the limit
        // is about 0.985. The absolute value accepts opposite normals: 175 degrees gives 0.996 and
        // passes, 80 degrees gives 0.174 and does not.
        if (std::fabs(n % direction) > limit) {
            end_face = e;
            e->m_faceType = 7;
            return;
        }
    }
}

namespace {

// The number of side faces that border the candidate through a co-edge that is not smooth-marked.
int SharpSideCount(AQV_Lin_List& sides, AQV_FACE* candidate) {
    int score = 0;
    for (int i = 0; i < sides.num_entry(); ++i) {
        AQV_FACE* side = At(sides, i);
        if (!side) continue;
        bool counts = false;
        // Answering true stops the ring walk at the first sharp co-edge, so a side face adds at
        // most 1 however many edges it shares with the candidate.
        ForEachRingCoEdge(side, [&](AQV_COEDGE* c) {
            if (c->raw_adjacent_face() == candidate && !is_smooth_marked(c)) counts = true;
            return counts;
        });
        if (counts) ++score;
    }
    return score;
}

}  // namespace

void WQCAffUpdate::pick_start_and_end_faces() {
    start_face = end_face = nullptr;
    if (category == 2 && start_faces.num_entry() >= 2) {
        // Starting at -1 lets a face with score 0 win when no better one exists. The strict
        // comparison keeps the earlier face on a tie: scores 2, 3, 3 choose the second.
        int best = -1;
        for (int i = 0; i < start_faces.num_entry(); ++i) {
            AQV_FACE* s = At(start_faces, i);
            if (!s) return Report(__LINE__);
            const int score = SharpSideCount(side_faces, s);
            if (score > best) {
                best = score;
                start_face = s;
            }
        }
        if (start_face) start_face->m_faceType = 6;
    }
    const bool endKind = kind >= 5 && kind <= 7;
    // Outside kinds 5 to 7, a lone end face needs no choice, so end_face stays null and
    // create_aff_marked_ends marks no end.
    if (end_faces.num_entry() <= 1 && !endKind) return;
    end_face = pick_far_end_face();
    if (!end_face) return Report(__LINE__);
    end_face->m_faceType = 7;
    if (end_faces.num_entry() <= 1 || !endKind) return;

    // Only the end faces on the chosen face's surface stay end faces.
    AQV_Lin_List coplanar;
    // The index moves on only when the face is kept, because a removal brings the next entry to
    // the same index. The removed face leaves bounding_faces too, so that it does not become a
    // second face of the AFF.
    for (int i = 0; i < end_faces.num_entry();) {
        AQV_FACE* e = At(end_faces, i);
        if (e && (e == end_face || AreFacesOnSameSurface(QVFace(e->m_tag), QVFace(end_face->m_tag)))) {
            coplanar.add(e);
            ++i;
            continue;
        }
        end_faces.remove(i);
        bounding_faces.remove(e);
    }
    // Side faces away from the chosen end face are stray faces unless they border a co-planar one.
    AQV_Lin_List stray;
    for (int i = 0; i < side_faces.num_entry(); ++i) {
        AQV_FACE* s = At(side_faces, i);
        if (!s) return Report(__LINE__);
        if (!faces_adjacent(s, end_face)) {
            stray.push(s);
        } else if (category == 2 && convexity_between(s, end_face) != 1) {
            bounding_faces.clear();
            volume_faces.clear();
            side_faces.clear();
            extra_faces.clear();
            start_face = end_face = nullptr;
            return;
        }
    }
    // Strays are gathered first and moved only now, since removing them during the walk over
    // side_faces would shift its indices.
    for (int i = 0; i < stray.num_entry(); ++i) {
        AQV_FACE* s = At(stray, i);
        bool borders = false;
        for (int j = 0; j < coplanar.num_entry() && !borders; ++j) borders = faces_adjacent(s, At(coplanar, j)) != 0;
        if (borders) continue;
        side_faces.remove(s);
        if (s->m_faceType != 10) s->m_faceType = 3;
        extra_faces.add(s);
    }
}

// Despite the name, this favours the nearest plane parallel to the reference face. The reference
// is the picked start face or else the first start face; if it is not a plane, the first end face
// is the answer.
AQV_FACE* WQCAffUpdate::pick_far_end_face() {
    if (end_faces.num_entry() == 1) return At(end_faces, 0);
    AQV_FACE* reference = start_face ? start_face : (start_faces.num_entry() > 0 ? At(start_faces, 0) : nullptr);
    if (!reference) {
        Report(__LINE__);
        return nullptr;
    }
    if (end_faces.num_entry() == 0) return nullptr;
    if (!IsPlaneSurface(reference)) return At(end_faces, 0);
    const QVUnitVector n = GetPlanarFaceNormal(MILFace(reference->m_tag)).GetValue();
    const QVPosition p0 = GetPlaneOrigin(GetSurfaceOfFace(QVFace(reference->m_tag)));
    AQV_FACE* choice = nullptr;
    double best = 0.0;
    for (int i = 0; i < end_faces.num_entry(); ++i) {
        AQV_FACE* e = At(end_faces, i);
        if (!e) {
            Report(__LINE__);
            return nullptr;
        }
        if (!IsPlaneSurface(e)) continue;
        const QVUnitVector m = GetPlanarFaceNormal(MILFace(e->m_tag)).GetValue();
        if (!parallel(m, n)) continue;
        const QVPosition p1 = GetPlaneOrigin(GetSurfaceOfFace(QVFace(e->m_tag)));
        // Distance between the two planes along the reference normal; the absolute value makes the
        // side irrelevant.
        const double d = std::fabs((p1 - p0) % n);
        if (!choice) {
            choice = e;
            // The first parallel plane is taken whatever its distance. Later ones must be nearer
            // and not lie in the reference plane: distances 5, 0 and 3 choose the face at 3, as 0
            // is passed over and 3 is below 5.
            best = d;
        } else if (!(std::fabs(d) < QV_RESABS) && d < best) {
            choice = e;
            best = d;
        }
    }
    // Without a parallel plane the first end face stands in, so a non-empty list still yields an
    // answer.
    return choice ? choice : At(end_faces, 0);
}

// ---------------------------------------------------------------------------------------------
// The AFF description
// ---------------------------------------------------------------------------------------------

AQV_AFF* WQCAffUpdate::create_aff() {
    switch (mode) {
    case 2:
        return create_aff_marked_ends();
    case 3:
        return create_aff_chained();
    case 4:
        return create_aff_paired();
    // Modes 0 and 1 share the basic description.
    default:
        return create_aff_basic();
    }
}

AQV_AFF* WQCAffUpdate::create_aff_basic() {
    if (!aqv_glob_ptr) return Fail(nullptr, __LINE__);
    auto* aff = new (std::nothrow) AQV_AFF;
    if (!aff) return Fail(nullptr, __LINE__);
    aff->Init(aqv_glob_ptr->aqv_get_fea_id());
    aff->SetKind(kind);
    aff->SetCategory(category);
    aff->SetSense(sense);
    // The chain value is passed on only for a kind 1 feature without wall loops or rings.
    if (kind == 1 && wall_loops == 0 && wall_rings == 0) aff->SetChainValue(chain_value);
    double angle = 0.0;
    const int flag = constant_angle(angle);
    aff->SetAngle(flag, angle);
    for (int i = 0; i < bounding_faces.num_entry(); ++i) {
        AQV_FACE* f = At(bounding_faces, i);
        if (!f) return Fail(aff, __LINE__);
        aff->AddSecondFace(f->m_tag, f->m_faceType);
        // A blend face is entered twice, here and in the blend list, which is why remap_aff_faces
        // walks the blend list separately.
        if (f->is_blend()) aff->AddBlendFace(f->m_tag, f->m_faceType);
    }
    for (int i = 0; i < volume_faces.num_entry(); ++i) {
        AQV_FACE* f = At(volume_faces, i);
        if (!f) return Fail(aff, __LINE__);
        aff->AddFirstFace(f->m_tag, f->m_faceType);
        if (f->is_blend()) aff->AddBlendFace(f->m_tag, f->m_faceType);
    }
    aff->FinishFaceInfo();
    for (int i = 0; i < side_faces.num_entry(); ++i) {
        AQV_FACE* f = At(side_faces, i);
        if (!f) return Fail(aff, __LINE__);
        if (f->m_dts3 <= 0) continue;
        // Side faces were entered as first faces through volume_faces, so a missing entry means
        // the lists no longer agree and the description is given up.
        AQV_AFF_FACE* entry = aff->FindFace(f->m_tag, 1);
        if (!entry) return Fail(aff, __LINE__);
        entry->SetExtend(1);
        entry->SetEndFace(0);
    }
    return aff;
}

// Returns 1 only if each test below passes: an even angle along the start loop, a suitable wall, a
// parallel end plane and a wall that links start to end. It reads m_faceType, so classify_faces
// must have run.
int WQCAffUpdate::constant_angle(double& angle) {
    angle = 0.0;
    AQV_FACE* s = start_faces.num_entry() > 0 ? At(start_faces, 0) : nullptr;
    if (!s) return 0;
    AQV_FACE* w = side_faces.num_entry() > 0 ? At(side_faces, 0) : nullptr;
    const bool wIsSide = w != nullptr;
    // Kinds 5 to 7 may have no side faces; an extra face then serves as the wall, and the
    // neighbour test further down is skipped.
    if (!w && kind >= 5 && kind <= 7 && extra_faces.num_entry() > 0) w = At(extra_faces, 0);
    if (!w) {
        Report(__LINE__);
        return 0;
    }

    // The angle along the start face's loop towards the wall is constant, or flips by pi.
    double a0 = 0.0;
    AQV_COEDGE* towards = nullptr;
    AQV_LOOP* loop = nullptr;
    find_coedge_to(s, w, towards, loop);
    if (loop && loop->m_ring) {
        loop->m_ring->convexity(&a0);
        int steps = 0;
        for (AQV_COEDGE* c = loop->m_ring->m_next; c != loop->m_ring && steps < kMaxSteps; c = c->m_next, ++steps) {
            if (!c) {
                Report(__LINE__);
                return 0;
            }
            double a = 0.0;
            c->convexity(&a);
            // With a0 = 1.2, an angle of 1.2 passes, and so does 4.3415926535898, which is pi
            // further on; 1.5 differs by 0.3 and ends the test.
            if (std::fabs(a - a0) > QV_RESABS && std::fabs(std::fabs(a0 - a) - 3.1415926535898) > QV_RESABS)
                return 0;
        }
    }
    // Later rejections return 0 but leave this value in angle, and create_aff_basic hands both to
    // SetAngle.
    angle = a0;

    // The wall: a plane, cylinder or cone, or another surface only as an extrusion.
    int k = 5, approximated = 0, simplified = 7;
    const int ok = GetFaceSurfaceKindAndApprox(QVFace(w->m_tag), k, approximated);
    if (k >= 2 && k <= 4) {
        int fromCache = 0;
        MILFace(w->m_tag).GetSimplifiedSurfaceType(simplified, fromCache);
    }
    // Kinds 2 to 4 pass only when they simplify to 5. The start value 7 makes a failed query that
    // leaves the kind at 5 a rejection; other kinds pass when the query succeeds.
    if ((!ok || (k >= 2 && k <= 4)) && simplified != 5) return 0;

    if (end_faces.num_entry() == 1) {
        AQV_FACE* e = At(end_faces, 0);
        if (!e) {
            Report(__LINE__);
            return 0;
        }
        int ek = 5;
        if (!GetFaceSurfaceKindAndApprox(QVFace(e->m_tag), ek, approximated) || ek != 0) return 0;
        QVUnitVector sAxis, eAxis;
        if (!SurfaceDirection(s, sAxis) || !SurfaceDirection(e, eAxis)) return 0;
        // The length of the cross product is zero for parallel directions and for opposite ones,
        // so the sense of the two axes does not matter.
        if (!(std::fabs((sAxis * eAxis).len()) < QV_RESABS)) return 0;
    }
    if (kind == 1 && category == 0 && end_faces.num_entry() > 1) {
        // Compares each end face with the next one in list order, not every pair.
        for (int i = 0; i + 1 < end_faces.num_entry(); ++i)
            if (faces_adjacent(At(end_faces, i), At(end_faces, i + 1))) return 0;
    }
    if (wIsSide) {
        AQV_Lin_List around;
        s->collect_adjacent_faces(&around, 1, 1, nullptr, nullptr);
        AQV_FACE* e = end_faces.num_entry() > 0 ? At(end_faces, 0) : nullptr;
        if (!e) return 0;
        // Some neighbour of the start face must also share a co-edge with the first end face,
        // which shows that a wall spans the whole way. Kinds 5 to 7 accept a neighbour of any
        // type, the others only type 0, the side faces. Having no end face fails the test.
        const bool all = kind >= 5 && kind <= 7;
        bool shares = false;
        for (int i = 0; i < around.num_entry() && !shares; ++i) {
            AQV_FACE* f = At(around, i);
            if (!f || (!all && f->m_faceType != 0)) continue;
            shares = !GetCoEdgeBetweenFaces(QVFace(f->m_tag), QVFace(e->m_tag), nullptr).IsNull();
        }
        if (!shares) return 0;
    }
    if (kind == 1 && category == 2 && end_faces.num_entry() >= 2 && sense == 0) return 0;
    return 1;
}

// Also asked about the start face. Only side faces with m_dts6 equal to 0 are consulted, and a
// face that borders none of them gives 0.
int WQCAffUpdate::end_face_is_concave(AQV_FACE* face) {
    AQV_Lin_List smooth;
    for (int i = 0; i < side_faces.num_entry(); ++i) {
        AQV_FACE* s = At(side_faces, i);
        if (!s) {
            Report(__LINE__);
            return 0;
        }
        if (s->m_dts6 == 0) smooth.push(s);
    }
    AQV_COEDGE* c = find_coedge_to_any(&smooth, face);
    return c && c->convexity() == 0 ? 1 : 0;
}

AQV_AFF* WQCAffUpdate::create_aff_marked_ends() {
    AQV_AFF* aff = create_aff_basic();
    // The inner builder has already freed its AFF on failure, so null is passed to avoid a second
    // delete. The chained and paired variants do the same.
    if (!aff) return Fail(nullptr, __LINE__);
    for (int i = 0; i < side_faces.num_entry(); ++i) {
        AQV_FACE* f = At(side_faces, i);
        if (!f) return Fail(aff, __LINE__);
        AQV_AFF_FACE* e = aff->FindFace(f->m_tag, 1);
        if (!e) return Fail(aff, __LINE__);
        // A side face counts as off only against a face that was actually picked. In mode 4, where
        // classify_faces picks none, just the faces that are not simple get extended.
        const bool offStart = start_face && !faces_adjacent(f, start_face);
        const bool offEnd = end_face && !faces_adjacent(f, end_face);
        if (!f->is_simple_face() || offStart || offEnd) {
            e->SetExtend(1);
            e->SetEndFace(0);
            // The entry records which picked face the side face fails to reach; it can record
            // both.
            if (offStart) e->AddAdjacentTag(&start_face->m_tag);
            if (offEnd) e->AddAdjacentTag(&end_face->m_tag);
        }
    }
    if (start_face) {
        for (int i = 0; i < start_faces.num_entry(); ++i) {
            AQV_FACE* f = At(start_faces, i);
            if (!f) return Fail(aff, __LINE__);
            // All start faces but the picked one are excluded, so that a single one remains to
            // bound the volume.
            if (f == start_face) continue;
            if (AQV_AFF_FACE* e = aff->FindFace(f->m_tag, 2)) e->SetExcluded();
        }
        AQV_AFF_FACE* own = aff->FindFace(start_face->m_tag, 2);
        // A start face is picked only for category 2, whose start faces all went into
        // bounding_faces, so its second-face entry is expected to exist.
        if (!own) return Fail(aff, __LINE__);
        own->SetReverse(end_face_is_concave(start_face));
    }
    if (end_face) {
        for (int i = 0; i < end_faces.num_entry(); ++i) {
            AQV_FACE* f = At(end_faces, i);
            if (!f) return Fail(aff, __LINE__);
            // Type 11 faces of kind 5 were sorted into the volume, so they are not rival end faces
            // and stay included.
            if (f == end_face || (f->m_faceType == 11 && aff->GetKind() == 5)) continue;
            // End faces may have been sorted into either list; one without an entry is simply
            // passed over.
            if (AQV_AFF_FACE* e = aff->FindFace(f->m_tag, 0)) e->SetExcluded();
        }
        AQV_AFF_FACE* own = aff->FindFace(end_face->m_tag, 2);
        if (!own) return Fail(aff, __LINE__);
        own->SetReverse(end_face_is_concave(end_face));
    }
    return aff;
}

AQV_AFF* WQCAffUpdate::create_aff_chained() {
    AQV_AFF* aff = create_aff_marked_ends();
    if (!aff) return Fail(nullptr, __LINE__);
    if (end_face) {
        AQV_COEDGE* c = find_coedge_to_any(&side_faces, end_face);
        AQV_AFF_FACE* e = aff->FindFace(end_face->m_tag, 2);
        if (!c || !e) return Fail(aff, __LINE__);
        // Replaces the reverse flag set by create_aff_marked_ends. It is 0 only when the convexity
        // is 1 and sense is 0; in the other cases it is 1.
        e->SetReverse(c->convexity() != 1 || sense != 0 ? 1 : 0);
    }
    if (wall_rings != 1) return aff;
    AQV_Lin_List chained;
    for (int i = 0; i < side_faces.num_entry(); ++i) {
        AQV_FACE* f = At(side_faces, i);
        if (!f) return Fail(aff, __LINE__);
        AQV_AFF_FACE* e = aff->FindFace(f->m_tag, 1);
        if (!e) return Fail(aff, __LINE__);
        // This face was absorbed by an earlier run, so it is excluded and starts no run of its
        // own.
        if (chained.find(f)) {
            e->SetExcluded();
            continue;
        }
        int touched = 0;
        // Joins the side faces that directly follow f in the list and touch it at a vertex. For
        // sides A, B, C, D where B and C touch A but D does not, A is extended and records D, B
        // and C are excluded on their turn, and D starts anew. A run that reaches the end of the
        // list records no closing face.
        for (int j = i + 1; j < side_faces.num_entry(); ++j) {
            AQV_FACE* g = At(side_faces, j);
            if (g && faces_touch_at_vertex(f, g)) {
                e->SetExtend(1);
                chained.push(g);
                ++touched;
                continue;
            }
            if (touched && g) e->AddAdjacentTag(&g->m_tag);
            break;
        }
    }
    return aff;
}

AQV_AFF* WQCAffUpdate::create_aff_paired() {
    AQV_AFF* aff = create_aff_marked_ends();
    if (!aff) return Fail(nullptr, __LINE__);
    // The pairing needs two extra faces; with fewer, the marked-ends description is already the
    // result.
    if (extra_faces.num_entry() < 2) return aff;
    AQV_FACE* p = At(extra_faces, 0);
    AQV_FACE* q = At(extra_faces, 1);
    if (!p || !q) return aff;
    if (kind != 2) {
        AQV_AFF_FACE* e = aff->FindFace(q->m_tag, 2);
        if (!e) return Fail(aff, __LINE__);
        // Outside kind 2 both extra faces stay, and the second one only records the first as
        // adjacent.
        e->AddAdjacentTag(&p->m_tag);
        return aff;
    }
    AQV_AFF_FACE* qe = aff->FindFace(q->m_tag, 2);
    if (!qe) return Fail(aff, __LINE__);
    // For kind 2 the second extra face drops out, and the first takes over by recording the second
    // side face that borders an extra face. With a single side face, that one is recorded.
    qe->SetExcluded();
    AQV_FACE* first = nullptr;
    AQV_FACE* second = nullptr;
    FindBorderingFacePair(extra_faces, side_faces, first, second);
    AQV_AFF_FACE* pe = aff->FindFace(p->m_tag, 2);
    if (!first || !second || !pe || !pe->info) return Fail(aff, __LINE__);
    pe->AddAdjacentTag(&second->m_tag);
    return aff;
}

// ---------------------------------------------------------------------------------------------
// Remapping to the part's faces
// ---------------------------------------------------------------------------------------------

void WQCAffUpdate::remap_aff_face(int& out, AQV_AFF_FACE* entry, const int& given) {
    if (!entry) {
        ReportText("NULL Pointer Access", __LINE__);
        out = 0;
        return;
    }
    // A given tag takes precedence over the part link. Without either, the entry's face becomes 0,
    // and out tells the caller so.
    const int tag = given != 0 ? given : GetPartLinkOfFace(QVFace(entry->face)).GetTag();
    entry->face = tag;
    out = tag;
}

// Entries hold part tags afterwards, so this must not run twice on one AFF. A result of 0 can
// leave it half remapped: earlier first faces are changed, while the second and blend lists are
// untouched.
int WQCAffUpdate::remap_aff_faces(AQV_AFF* aff) {
    if (!aff) {
        Report(__LINE__);
        return 0;
    }
    int steps = 0;
    for (AQV_AFF_FACE* e = aff->firstFaces; e && steps < kMaxSteps; e = e->next, ++steps) {
        // The old tag is saved because remap_aff_face overwrites it, and the search for a
        // substitute still needs it.
        const int before = e->face;
        int out = 0;
        remap_aff_face(out, e, 0);
        // Only kind 1, category 0, sense 1 insists on a face; for other features an entry without
        // a link keeps 0 and the walk goes on.
        if (out != 0 || aff->kind != 1 || aff->category != 0 || aff->sense != 1) continue;
        // A protrusion face without a link: a face of the part beside the link of a neighbour that
        // lies on the same surface stands in for it.
        int substitute = 0;
        QVTagList around;
        GetAdjacentFacesByLoop(QVFace(before), around, nullptr, nullptr);
        for (int i = 0; i < around.GetCount(); ++i) {
            const QVFace link = GetPartLinkOfFace(QVFace(around[i]));
            if (link.IsNull()) continue;
            QVTagList beyond;
            GetAdjacentFacesByLoop(link, beyond, nullptr, nullptr);
            // The search does not stop at a hit, so the last matching face wins.
            for (int j = 0; j < beyond.GetCount(); ++j)
                if (AreFacesOnSameSurface(QVFace(beyond[j]), QVFace(before))) substitute = beyond[j];
        }
        if (substitute == 0) return 0;
        remap_aff_face(out, e, substitute);
    }
    for (AQV_AFF_FACE* list : {aff->secondFaces, aff->blendFaces}) {
        steps = 0;
        for (AQV_AFF_FACE* e = list; e && steps < kMaxSteps; e = e->next, ++steps) {
            int out = 0;
            // A missing link is tolerated in these two lists: the entry keeps 0 and out is not
            // examined.
            remap_aff_face(out, e, 0);
        }
    }
    return 1;
}
