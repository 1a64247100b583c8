// The application of a feature solid to the working body and the resynchronisation of the
// recognition faces with the changed kernel body.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/control/AqvNotification.h"
#include "ffeature/topology/AqvBody.h"
#include "ffeature/topology/AqvGlobals.h"
#include "ffeature/topology/AqvReport.h"
#include "ffeature/update/AffUpdateSupport.h"
#include "ffeature/update/WQCAffUpdate.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

using namespace affupdate;

namespace {

int Filleted() { return aqv_controls::getFilletedFeature() ? 1 : 0; }

// Measures the bounding box, not the solid, so a slanted or hollow body counts for more than its
// material.
double BoxVolume(int body) {
    const QVBox box = QVBody(body).GetBox();
    return box.x_range().length() * box.y_range().length() * box.z_range().length();
}

// The tags of the faces of a list.
QVTagList TagsOf(const AQV_Lin_List& faces) {
    QVTagList tags;
    for (int i = 0; i < faces.num_entry(); ++i)
        if (AQV_FACE* f = At(faces, i)) tags.push(f->m_tag);
    return tags;
}

// The boolean of the update on the body: subtraction for a sense other than 0 (kept only when the
// body stays one piece), union for a depression. 1 when it gave a body.
int Boolean(QVBody& body, QVBody& tool, int sense) { return sense != 0 ? body.TrySubtract(tool) : body.Unite(tool); }

// Switches global mode 0 off while the faces are deleted from the body (with healing).
int DeleteFacesModeOff(QVBody& body, const QVTagList& faces) {
    // The earlier mode is put back whether or not the deletion succeeds. If it could not be read,
    // the mode is left alone, as there would be nothing to restore.
    int previous = 0;
    const int had = GetQVGlobalMode(0, &previous);
    if (had) SetQVGlobalMode(0, 0);
    const int ok = body.DeleteFaces(faces);
    if (had) SetQVGlobalMode(0, previous);
    return ok;
}

void DeleteIfAny(QVBody& body) {
    if (!body.IsNull()) body.DeleteBody();
}

// Replaces each face object that init replaced (by position in the list given to it) in the lists.
void FollowReplacements(const AQV_Lin_List& before, const AQV_Lin_List& after, std::initializer_list<AQV_Lin_List*> lists) {
    // Entries are paired by position, so the result is right only while init keeps the order of
    // its list; a surplus in the longer list is ignored. With {A, B, C} before and {A, X, C}
    // after, B becomes X wherever the lists hold it. The old pointers are compared and not
    // followed, so they may already be dead.
    const int n = before.num_entry() < after.num_entry() ? before.num_entry() : after.num_entry();
    for (int i = 0; i < n; ++i) {
        void* was = before[i];
        void* now = after[i];
        if (was == now) continue;
        for (AQV_Lin_List* list : lists) {
            for (int k = 0; k < list->num_entry(); ++k)
                if ((*list)[k] == was) list->SetAt(now, k);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Applying the tool
// ---------------------------------------------------------------------------------------------

int WQCAffUpdate::update_body(int& tool, AQV_BODY* body) {
    if (!body) {
        Report(__LINE__);
        return 0;
    }
    // The order from here on matters: the checks that can refuse come first, while body, links and
    // lists are still unchanged; then the part links are read and cut, the face lists prepared,
    // the volume applied, and the recognition faces brought into line with the result. When one of
    // the two checks refuses, tool keeps its tag and the body stays with the caller.
    int bodyTag = body->tag();
    if (kind != 1 && sense == 1 && exceeds_half_part(bodyTag, tool)) return 0;
    if (aqv_controls::getAqvVolumeIntrusionTest() == 1 && report_intrusion(bodyTag, tool)) return 0;

    // Read before drop_part_links cuts them. A missing face is entered as 0, which also stands for
    // a face without a link.
    std::vector<int> savedLinks;
    for (int i = 0; i < volume_faces.num_entry(); ++i) {
        AQV_FACE* f = At(volume_faces, i);
        savedLinks.push_back(f ? GetPartLinkOfFace(QVFace(f->m_tag)).GetTag() : 0);
    }
    drop_part_links();

    // Only modes 0 and 1 let apply_volume fall back on deleting the volume faces when the boolean
    // fails.
    int allowFallback = 0;
    switch (mode) {
    case 0:
    case 1:
        allowFallback = 1;
        record_blend_points();
        break;
    case 2:
        // Has to come before record_blend_points, which goes over bounding_faces, the list that
        // the moved walls join.
        move_inner_walls();
        record_blend_points();
        break;
    default:
        record_blend_points();
        break;
    }

    // apply_volume writes the resulting tag to bodyTag, so both the notification and the
    // resynchronisation work with the changed body.
    if (apply_volume(bodyTag, tool, allowFallback)) {
        (void)aqv_notify_application(aqv_common_code("POST_SUPPRESSION"), &bodyTag);
        return resync_body(bodyTag, body);
    }
    for (int i = 0; i < volume_faces.num_entry() && i < static_cast<int>(savedLinks.size()); ++i) {
        AQV_FACE* f = At(volume_faces, i);
        if (f && savedLinks[i] != 0) LinkFace(QVFace(f->m_tag), QVFace(savedLinks[i]));
    }
    return 0;
}

// Compares bounding boxes. A 10 x 10 x 10 part gives a half of 500, so a 10 x 10 x 6 tool (600) is
// refused, while a 10 x 10 x 5 tool (500) passes.
int WQCAffUpdate::exceeds_half_part(int body, int tool) {
    double vt = BoxVolume(tool);
    double half = BoxVolume(body) * 0.5;
    // Near a tie both values are scaled by 1000, so an excess of more than a thousandth of
    // QV_RESABS is enough to refuse. Unscaled, such an excess would be lost in the tolerance.
    if (std::fabs(vt - half) < QV_RESABS) {
        vt *= 1000.0;
        half *= 1000.0;
    }
    if (vt > half + QV_RESABS) {
        ReportText("GENERIC BLIND FEATURE : feature volume exceeds 50 p.c. of part volume\n", __LINE__);
        return 1;
    }
    return 0;
}

// The check does not decide by itself: its verdict goes to the application, and an answer of 0
// refuses the update. When the volumes cannot be compared, the verdict passed on is 1, the same as
// for volumes that agree.
int WQCAffUpdate::report_intrusion(int body, int tool) {
    int verdict = 0;
    if (!volume_intrusion_check(body, tool, verdict, 1)) verdict = 1;
    return aqv_notify_application(aqv_event_code("AQV_VOLUME_INTRUSION_TEST"), &verdict) == 0 ? 1 : 0;
}

int WQCAffUpdate::volume_intrusion_check(int& body, int& tool, int& verdict, int allowFallback) {
    verdict = 0;
    // Works on copies, so the real body and tool survive whatever the boolean does. The boolean
    // gets a tool copy of its own, t2, which is deleted here only when it fails; the volumes of b
    // and t are taken beforehand, because the boolean changes b.
    QVBody b = QVBody(body).Copy();
    QVBody t = QVBody(tool).Copy();
    double vb = 0.0, vt = 0.0, vr = 0.0;
    const int okB = b.GetVolume(vb);
    const int okT = t.GetVolume(vt);
    QVBody t2 = QVBody(tool).Copy();
    if (!Boolean(b, t2, sense)) {
        DeleteIfAny(t2);
        if (!allowFallback || category != 0 || (solid_method != 1 && kind != 8)) {
            DeleteIfAny(b);
            DeleteIfAny(t);
            return 0;
        }
        // The volume faces deleted from a fresh copy of the body stand in for the boolean.
        for (int i = 0; i < volume_faces.num_entry(); ++i)
            if (AQV_FACE* f = At(volume_faces, i)) MarkFaceForDeletion(QVFace(f->m_tag));
        // The marks have to be set before this second copy is made: its faces have tags of their
        // own, so the tags in volume_faces cannot pick them out, but the marks come along with the
        // copy. The first copy is dropped because it has been through the failed boolean.
        DeleteIfAny(b);
        b = QVBody(body).Copy();
        // The originals lose their marks as soon as the copy is made, so a trial leaves nothing
        // behind on the real body.
        for (int i = 0; i < volume_faces.num_entry(); ++i)
            if (AQV_FACE* f = At(volume_faces, i)) ClearFaceDeletionMark(QVFace(f->m_tag));
        QVTagList faces, marked;
        b.GetAllFaces(faces);
        for (int i = 0; i < faces.GetCount(); ++i)
            if (IsFaceMarkedForDeletion(QVFace(faces[i]))) marked.push(faces[i]);
        ClearBodyDeletionMarks(b);
        const int deleted = !b.IsNull() && marked.GetCount() > 0 && DeleteFacesModeOff(b, marked);
        ReportText(deleted ? "volume_intrusion_check : boolean failed, delfas attempt successful"
                           : "volume_intrusion_check : boolean failed, delfas attempt failed",
                   __LINE__);
        if (!deleted) {
            DeleteIfAny(b);
            DeleteIfAny(t);
            return 0;
        }
    }
    const int okR = b.GetVolume(vr);
    DeleteIfAny(b);
    DeleteIfAny(t);
    if (!okB || !okT || !okR) return 0;
    // h is the body volume that the result implies. With vb 100 and vt 10, a union of 110 gives h
    // = 100 and a difference of 0; if the tool overlaps the body by 4, the union is 106, h is 96
    // and the difference 4. Likewise a subtraction that leaves 90 gives 100, but one that leaves
    // 95, because half the tool lay outside, gives 105.
    const double h = sense == 0 ? vr - vt : (sense == 1 ? vr + vt : 0.0);
    const double smaller = vb < vt ? vb : vt;
    // The tolerance scales with the smaller solid: with a factor of 0.01 the volumes 100 and 10
    // allow a difference below 0.1. A verdict of 1 means that the volumes agree.
    verdict = smaller * aqv_controls::getVolToleranceFactor() > std::fabs(vb - h) ? 1 : 0;
    return 1;
}

void WQCAffUpdate::drop_part_links() {
    for (int i = 0; i < volume_faces.num_entry(); ++i) {
        AQV_FACE* f = At(volume_faces, i);
        if (!f) return Report(__LINE__);
        UnlinkFace(QVFace(f->m_tag));
    }
}

void WQCAffUpdate::move_inner_walls() {
    for (int i = 0; i < side_faces.num_entry(); ++i) {
        AQV_FACE* f = At(side_faces, i);
        if (!f) return Report(__LINE__);
        // A wall stays in the volume only if m_dts6 is not positive and it is adjacent to both the
        // start and the end face. A null start or end face drops its test.
        if (f->m_dts6 > 0 || (start_face && !faces_adjacent(f, start_face)) ||
            (end_face && !faces_adjacent(f, end_face))) {
            // Shrinking volume_faces does not disturb the loop, which runs over side_faces.
            volume_faces.remove(f);
            bounding_faces.add(f);
        }
    }
}

// Must run before the boolean, while the face tags are still valid. map_vanished_blends later uses
// these points to find which face now covers the place of one that went.
void WQCAffUpdate::record_blend_points() {
    if (!Filleted()) return;
    for (int i = 0; i < bounding_faces.num_entry(); ++i) {
        AQV_FACE* f = At(bounding_faces, i);
        if (f) blend_points[f] = GetFaceInteriorPoint(QVFace(f->m_tag));
    }
}

// On success body receives the resulting tag and tool becomes 0, which tells the caller that the
// tool body is no longer there to delete.
int WQCAffUpdate::apply_volume(int& body, int& tool, int allowFallback) {
    QVBody part(body);
    QVBody toolBody(tool);
    if (kind == 8 && category == 0) {
        // A trial on copies: the boolean must take off exactly the volume faces.
        QVBody b = part.Copy();
        QVBody t = toolBody.Copy();
        QVTagList before, after;
        const int cBefore = b.GetAllFaces(before);
        if (!Boolean(b, t, sense)) DeleteIfAny(t);
        const int cAfter = b.GetAllFaces(after);
        DeleteIfAny(b);
        // With 12 faces before and 3 volume faces, exactly 9 must remain. Otherwise the update is
        // refused before the real bodies are touched, and tool keeps its tag.
        if (cBefore - cAfter != volume_faces.num_entry()) return 0;
    }
    int ok = 0;
    if (sense != 0) {
        double before = 0.0, after = 0.0;
        const int okBefore = part.GetVolume(before);
        ok = part.TrySubtract(toolBody);
        const int okAfter = part.GetVolume(after);
        // A subtraction that reports success but leaves the volume as it was, say 100 before and
        // after, has removed nothing and counts as failed. The test is skipped when either volume
        // could not be measured.
        if (ok && okBefore && okAfter && !(before > after)) ok = 0;
    } else {
        ok = part.Unite(toolBody);
    }
    if (ok) {
        body = part.GetTag();
        tool = 0;
        return 1;
    }
    // The kernel is asked to delete the volume faces and close the gap by itself, under the same
    // conditions on category, solid_method and kind as in volume_intrusion_check.
    if (allowFallback && category == 0 && (solid_method == 1 || kind == 8)) {
        const int deleted = DeleteFacesModeOff(part, TagsOf(volume_faces));
        ReportText(deleted ? "WQCAffUpdate : boolean failed, delfas attempt successful"
                           : "WQCAffUpdate : boolean failed, delfas attempt failed",
                   __LINE__);
        if (deleted) {
            body = part.GetTag();
            // Deleting faces does not use up the tool as the boolean does, so it has to be deleted
            // here.
            DeleteIfAny(toolBody);
            tool = 0;
            return 1;
        }
    }
    if (tool != 0) {
        QVBody(tool).DeleteBody();
        tool = 0;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Resynchronising the recognition faces
// ---------------------------------------------------------------------------------------------

int WQCAffUpdate::resync_body(int bodyTag, AQV_BODY* body) {
    // There are two ways to catch up with the kernel. In mode 0, if the body lost just the volume
    // faces, the loops of the bounding faces are edited in place: 20 known faces, 4 of them in the
    // volume, against 16 in the kernel. Otherwise faces are compared by tag, objects are made and
    // removed to match, and the bounding faces are initialised again.
    const int kernelFaces = QVBody(bodyTag).GetNumFaces();
    if (mode == 0 && body->face_count() == volume_faces.num_entry() + kernelFaces) {
        // The boolean took off exactly the volume faces: the bounding faces are patched in place.
        map_vanished_blends(volume_faces);
        remap_blend_data(body, volume_faces);
        resolve_wall_loops(body, 1);
        for (int i = 0; i < bounding_faces.num_entry(); ++i) {
            AQV_FACE* f = At(bounding_faces, i);
            if (!f) {
                Report(__LINE__);
                return 0;
            }
            AQV_LOOP* changed = nullptr;
            for (int j = 0; j < volume_faces.num_entry(); ++j) {
                AQV_FACE* v = At(volume_faces, j);
                AQV_COEDGE* c = nullptr;
                AQV_LOOP* loop = nullptr;
                find_coedge_to(f, v, c, loop);
                if (!c || !loop || !loop->m_ring) continue;
                // The coedges are collected before any is removed, since removal would change the
                // ring under the walk. The walk begins after the ring's start, so the start is
                // tested separately, and kMaxSteps ends it should the ring not close.
                std::vector<AQV_COEDGE*> gone;
                int steps = 0;
                for (AQV_COEDGE* x = loop->m_ring->m_next; x && x != loop->m_ring && steps < kMaxSteps;
                     x = x->m_next, ++steps)
                    if (x->raw_adjacent_face() == v) gone.push_back(x);
                if (loop->m_ring->raw_adjacent_face() == v) gone.push_back(loop->m_ring);
                for (auto it = gone.rbegin(); it != gone.rend(); ++it) loop->remove_coedge(*it);
                changed = loop;
            }
            if (!changed) continue;
            // A loop that keeps some coedges needs only its number recomputed. One that is empty
            // goes altogether: a plate face with a single hole loses its inner loop with the
            // hole's wall, and m_dts3 drops by one.
            if (changed->ring_size() > 0) {
                f->compute_dts1();
            } else {
                f->remove_loop(changed);
                f->compute_dts1();
                f->m_dts3 -= 1;
                f->compute_dfs0();
            }
        }
        touched_faces.clear();
        // Done from the back, after the bounding faces have given up their coedges to the volume
        // faces. Only then are the neighbours gathered, so touched_faces describes the changed
        // body.
        for (int j = volume_faces.num_entry() - 1; j >= 0; --j) body->remove_face(At(volume_faces, j));
        for (int i = bounding_faces.num_entry() - 1; i >= 0; --i)
            if (AQV_FACE* f = At(bounding_faces, i)) f->collect_adjacent_faces(&touched_faces, 1, 0, nullptr, nullptr);
        return 1;
    }

    if (mode == 1 || mode == 3) resolve_wall_loops(body, 0);
    AQV_Lin_List vanished;
    AqvLinkList<int> newTags;
    split_faces(body, vanished, newTags);
    // Kernel faces without an object get one and join bounding_faces before map_vanished_blends
    // runs, so a vanished face can be matched to a new one.
    for (int i = newTags.GetCount() - 1; i >= 0; --i) {
        AQV_FACE* made = make_face(newTags[i]);
        if (!made) continue;
        body->add_face(made);
        bounding_faces.push(made);
    }
    touched_faces.clear();
    map_vanished_blends(vanished);
    const int filleted = Filleted();
    if (filleted) {
        // split_faces left these in the list because map_vanished_blends considers only vanished
        // faces that are still in bounding_faces. They can go now that the mapping is done.
        for (int i = 0; i < vanished.num_entry(); ++i) bounding_faces.remove(vanished[i]);
    }
    // Reads the blend lists of the vanished faces, so it has to come before the loop that removes
    // them from the body.
    remap_blend_data(body, vanished);
    for (int i = vanished.num_entry() - 1; i >= 0; --i) {
        AQV_FACE* v = At(vanished, i);
        if (!v) continue;
        // A face that vanished without belonging to the volume was changed by the update as well,
        // so its surviving neighbours become bounding faces. They must be gathered while the face
        // is still connected.
        if (filleted && !volume_faces.find(v)) {
            AQV_Lin_List around;
            v->collect_adjacent_faces(&around, 1, 0, nullptr, nullptr);
            for (int k = 0; k < around.num_entry(); ++k) {
                void* a = around[k];
                if (a && !volume_faces.find(a) && !vanished.find(a)) bounding_faces.add(a);
            }
        }
        // The face objects of the lists must not outlive the face.
        bounding_faces.remove(v);
        body->remove_face(v);
    }

    AQV_Lin_List work(bounding_faces);
    if (refresh_neighbours) {
        for (int i = 0; i < bounding_faces.num_entry(); ++i)
            if (AQV_FACE* f = At(bounding_faces, i)) f->collect_adjacent_faces(&work, 1, 0, nullptr, nullptr);
    }
    // init may put new objects into work, and this copy of the old order is what lets
    // FollowReplacements correct bounding_faces. The neighbours for touched_faces are gathered
    // after that, from the current objects.
    const AQV_Lin_List before(work);
    body->init(&work, 0);
    FollowReplacements(before, work, {&bounding_faces});
    for (int i = bounding_faces.num_entry() - 1; i >= 0; --i)
        if (AQV_FACE* f = At(bounding_faces, i)) f->collect_adjacent_faces(&touched_faces, 1, 0, nullptr, nullptr);
    return 1;
}

// newTags starts with the kernel's whole set of face tags, and the tags of known faces are struck
// out. With kernel faces 11, 12 and 15 and objects on 11, 12 and 13, tag 15 is left as new and the
// object on 13 is reported as vanished. Objects with tag 0 are passed over.
void WQCAffUpdate::split_faces(AQV_BODY* body, AQV_Lin_List& vanished, AqvLinkList<int>& newTags) {
    QVTagList all;
    QVBody(body->tag()).GetAllFaces(all);
    for (int i = 0; i < all.GetCount(); ++i) newTags.PushUnique(all[i]);
    const int filleted = Filleted();
    // The bounding faces have to be looked at before the loop below strikes out the known tags;
    // afterwards a living face would look vanished.
    for (int i = 0; i < bounding_faces.num_entry();) {
        AQV_FACE* f = At(bounding_faces, i);
        if (f && f->m_tag != 0 && !newTags.find(f->m_tag)) {
            vanished.add(f);
            if (!filleted) {
                // The next face slides into position i, so the index must not advance.
                bounding_faces.remove(i);
                continue;
            }
        }
        ++i;
    }
    AQV_Lin_List& faces = body->faces();
    for (int i = 0; i < faces.num_entry(); ++i) {
        AQV_FACE* f = At(faces, i);
        if (!f || f->m_tag == 0) continue;
        if (newTags.find(f->m_tag)) newTags.remove(f->m_tag);
        else vanished.add(f);
    }
}

// Matches a vanished bounding face to the first surviving one that passes within 1e-6 of its
// recorded interior point. The pair goes into blend_map and the old face is marked, so that
// remap_blend_data can tell it from faces that have no successor.
void WQCAffUpdate::map_vanished_blends(AQV_Lin_List& vanished) {
    if (!Filleted()) return;
    AQV_Lin_List gone;
    for (int i = 0; i < vanished.num_entry(); ++i)
        if (bounding_faces.find(vanished[i])) gone.push(vanished[i]);
    for (int i = 0; i < gone.num_entry(); ++i) {
        AQV_FACE* f = At(gone, i);
        QVPosition point;
        if (!blend_points.Lookup(f, point)) return;
        for (int k = 0; k < bounding_faces.num_entry(); ++k) {
            AQV_FACE* g = At(bounding_faces, k);
            // Another vanished face may lie at the same place but cannot take over the data.
            if (!g || gone.find(g)) continue;
            const MILResult<QVPosition> closest = MILFace(g->m_tag).GetClosestPointOn(point);
            if (!closest.IsOk() || closest.Value().distance(point) > 1e-6) continue;
            blend_map[f] = g;
            f->set_update_mark(1);
            break;
        }
    }
}

// Carries blend relations from vanished faces to their successors, then removes references to
// faces that are about to go. It needs blend_map filled and the old objects alive.
void WQCAffUpdate::remap_blend_data(AQV_BODY* body, AQV_Lin_List& vanished) {
    if (!Filleted()) return;
    // 1. The blend faces next to the mapped faces.
    AQV_Lin_List candidates;
    auto pos = blend_map.GetStartPosition();
    while (pos) {
        AQV_FACE* f = nullptr;
        AQV_FACE* g = nullptr;
        blend_map.GetNextAssoc(pos, f, g);
        AQV_Lin_List around;
        f->collect_adjacent_faces(&around, 1, 1, nullptr, nullptr);
        for (int i = 0; i < around.num_entry(); ++i) {
            AQV_FACE* a = At(around, i);
            if (a && a->is_blend() && !blend_map.Contains(a) && !volume_faces.find(a)) candidates.add(a);
        }
    }
    // 2. Their lists name the surviving faces in place of the mapped ones.
    for (int i = 0; i < candidates.num_entry(); ++i) {
        AQV_FACE* c = At(candidates, i);
        for (int which = 1; which <= 3; ++which) {
            AQV_Lin_List items;
            // Works from a copy, because removing and adding below changes the list being
            // replaced.
            c->blend_copy(which, items);
            for (int k = 0; k < items.num_entry(); ++k) {
                AQV_FACE* item = At(items, k);
                AQV_FACE* mapped = nullptr;
                if (!blend_map.Lookup(item, mapped)) continue;
                c->blend_remove(which, item);
                c->blend_add(which, mapped);
            }
        }
    }
    // 3. A surviving blend face takes over the data of the face it replaces.
    pos = blend_map.GetStartPosition();
    while (pos) {
        AQV_FACE* f = nullptr;
        AQV_FACE* g = nullptr;
        blend_map.GetNextAssoc(pos, f, g);
        if (!g || !g->is_blend()) continue;
        AQV_Lin_List s[3], o1, o2;
        for (int which = 1; which <= 3; ++which) {
            AQV_Lin_List items;
            f->blend_copy(which, items);
            // Marked items are left out: they are faces replaced by others, and their names must
            // not spread to the successor.
            for (int k = 0; k < items.num_entry(); ++k)
                if (AQV_FACE* item = At(items, k); item && !item->update_mark()) s[which - 1].push(item);
        }
        // The successor's own sides win over those it inherits. If its lists are 1 {A} and 2 {B},
        // and the old face brings 1 {B, C} and 2 {A, D}, the merged lists are {A, B, C} and {B, A,
        // D}. Removing the old 2 from 1 and the old 1 from 2 leaves {A, C} and {B, D}. Both copies
        // must therefore be taken before anything is added.
        g->blend_copy(1, o1);
        g->blend_copy(2, o2);
        for (int which = 1; which <= 3; ++which) g->blend_add_all(which, s[which - 1]);
        g->blend_remove_all(1, o2);
        g->blend_remove_all(2, o1);
    }
    // 4. and 5. No blend data names a face that went.
    auto strip = [](AQV_FACE* f, const AQV_Lin_List& faces) {
        if (!f || !f->is_blend()) return;
        for (int which = 1; which <= 3; ++which) f->blend_remove_all(which, faces);
    };
    for (int i = 0; i < bounding_faces.num_entry(); ++i) strip(At(bounding_faces, i), volume_faces);
    for (int i = 0; i < volume_faces.num_entry(); ++i) strip(At(volume_faces, i), volume_faces);
    AQV_Lin_List& faces = body->faces();
    for (int i = 0; i < faces.num_entry(); ++i) strip(At(faces, i), vanished);
    // Both maps are keyed by face objects, some of which resync_body removes next, so nothing may
    // stay in them for a later update.
    blend_points.RemoveAll();
    blend_map.RemoveAll();
}

// Finds the faces that meet the side walls along extra loops and puts them in bounding_faces,
// since they border the change even though they are not at its rim. With patch 1 it also edits the
// loops for the in-place path; with patch 0 a one-coedge inner loop is left in place on both
// faces.
void WQCAffUpdate::resolve_wall_loops(AQV_BODY* body, int patch) {
    if (wall_loops != 1 && wall_rings != 1) return;
    if (wall_loops == 1) {
        for (int i = 0; i < side_faces.num_entry(); ++i) {
            AQV_FACE* f = At(side_faces, i);
            if (!f || f->m_dts3 == 0) continue;
            AQV_LOOP* l = f->loop_at(2);
            if (!l || !l->m_ring) return Report(__LINE__);
            AQV_COEDGE* r = l->m_ring;
            if (l->ring_size() == 1) {
                AQV_FACE* g = r->raw_adjacent_face();
                if (!g) return Report(__LINE__);
                AQV_COEDGE* c = nullptr;
                AQV_LOOP* l2 = nullptr;
                find_coedge_to(g, f, c, l2);
                if (!c || !l2) return;
                // The single shared edge is the whole outline of the neighbour, as with a disc
                // closing a bore, so that face goes as a whole. Otherwise the edge bounds a hole
                // in a larger face, which stays and counts one loop less.
                if (l2->m_outer) {
                    bounding_faces.remove(g);
                    body->remove_face(g);
                    f->remove_loop(l);
                } else {
                    if (patch == 1) {
                        g->remove_loop(l2);
                        f->remove_loop(l);
                    }
                    g->compute_dts1();
                    g->m_dts3 -= 1;
                    bounding_faces.add(g);
                }
            } else {
                int steps = 0;
                AQV_COEDGE* c = r;
                // A loop of several coedges can border several faces, so the ring is walked once
                // around and its neighbours are added. The step limit ends the walk if the ring
                // does not close.
                do {
                    if (AQV_FACE* g = c->raw_adjacent_face()) bounding_faces.add(g);
                    c = c->m_next;
                } while (c && c != r && ++steps < kMaxSteps);
            }
        }
    }
    if (wall_rings == 1) {
        for (int i = 0; i < side_faces.num_entry(); ++i) {
            AQV_FACE* f = At(side_faces, i);
            if (!f) continue;
            for (int which = 0; which < 2; ++which) {
                AQV_LOOP* l = f->loop_at(which);
                if (!l) return Report(__LINE__);
                int steps = 0;
                AQV_COEDGE* c = l->m_ring;
                while (c && steps++ < kMaxSteps) {
                    AQV_FACE* g = c->raw_adjacent_face();
                    if (!g) return Report(__LINE__);
                    // Neighbouring walls and start faces are part of the feature, so only faces
                    // outside it are taken as bounding.
                    if (!side_faces.find(g) && !start_faces.find(g)) bounding_faces.add(g);
                    c = c->m_next;
                    if (c == l->m_ring) break;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Re-queueing the faces around the change
// ---------------------------------------------------------------------------------------------

namespace {

int IndexOf(const AQV_Lin_List& list, void* item) {
    for (int i = 0; i < list.num_entry(); ++i)
        if (list[i] == item) return i;
    return -1;
}

// Re-initialises the faces through the body and follows the objects it replaced in the lists.
void InitFollowing(AQV_BODY* body, AQV_Lin_List& faces, std::initializer_list<AQV_Lin_List*> lists) {
    // init rewrites the list it is given, so the old order has to be copied first.
    const AQV_Lin_List before(faces);
    body->init(&faces, 0);
    FollowReplacements(before, faces, lists);
}

}  // namespace

// Brings the recognition state up to date after a change: orders the two face lists around the
// seed, recomputes the faces' numbers, classifies them, queues those that a clue accepts, and
// finally has init rebuild faces whose recorded kind no longer fits.
void WQCAffUpdate::refresh_after_update(AQV_BODY* body, feature_clue* firstClue, AQV_FACE* seed) {
    if (!body) return Report(__LINE__);
    if (AffFaceListSorter sorter = GetAffFaceListSorter()) sorter(touched_faces, firstClue);

    // The seed moves back over the touched faces before it that the chain accepts.
    const int s = seed ? IndexOf(touched_faces, seed) : -1;
    if (s > 0) {
        // j ends on the nearest earlier face that the chain rejects, or at -1 if there is none.
        // With the seed at 3 and the faces at 2 and 1 accepted but not the one at 0, j is 0.
        int j = s - 1;
        while (j >= 0 && aff_chain_accepts(firstClue, At(touched_faces, j))) --j;
        touched_faces.remove(s);
        touched_faces.ins(seed, j < 0 ? 0 : j);
    }
    for (int i = touched_faces.num_entry() - 1; i >= 0; --i) {
        if (AQV_FACE* f = At(touched_faces, i)) {
            f->compute_dfs0();
            f->compute_dfs1();
            f->compute_dfs3();
        }
    }
    // The seed face may have gone with the volume: it is looked at only while the body holds it.
    const bool seedAlive = seed && body->faces().find(seed);
    if (category == 2 && seedAlive && seed->m_faceType == 4) bounding_faces.reverse();

    // The seed moves forward over the bounding faces after it that the chain accepts.
    const int b = seed ? IndexOf(bounding_faces, seed) : -1;
    const int n = bounding_faces.num_entry();
    if (b >= 0 && b < n - 1) {
        int j = b + 1;
        while (j < n && aff_chain_accepts(firstClue, At(bounding_faces, j))) ++j;
        // After the removal later entries sit one lower, hence j - 1; the list then has n - 1
        // entries, so n - 2 is its last index. With n = 5, the seed at 1 and the faces at 2 and 3
        // accepted, j is 4 and the index 3.
        bounding_faces.remove(b);
        bounding_faces.ins(seed, j == n ? n - 2 : j - 1);
    }

    // The queue belongs to the global recognition state. Without one the update stops here, with
    // the lists already reordered.
    AQV_Lin_List* queue = aqv_glob_ptr ? aqv_glob_ptr->queue() : nullptr;
    if (!queue) return Report(__LINE__);
    for (int i = 0; i < bounding_faces.num_entry(); ++i) {
        AQV_FACE* f = At(bounding_faces, i);
        if (!f) continue;
        f->classify();
        if (aff_chain_accepts(firstClue, f)) queue->add(f);
    }
    for (int i = touched_faces.num_entry() - 1; i >= 0; --i) {
        AQV_FACE* f = At(touched_faces, i);
        if (!f) continue;
        f->compute_dfs1();
        f->classify();
        if (aff_chain_accepts(firstClue, f)) queue->add(f);
    }

    // The faces whose numbers the change may have altered: the bounding faces and, where they
    // changed shape, their neighbours.
    const bool wide = (kind == 5 && sense == 1) || category == 2;
    AQV_Lin_List r;
    for (int i = 0; i < bounding_faces.num_entry(); ++i) {
        AQV_FACE* f = At(bounding_faces, i);
        if (!f) continue;
        f->compute_dts4();
        f->compute_dts5();
        const int vertexCheck = f->loop_vertex_check();
        if (vertexCheck == 0) {
            f->compute_dts6();
            f->compute_dfs0();
        }
        if (f->m_dfs0 == 1 || wide || vertexCheck == 1) {
            AQV_Lin_List gathered;
            f->collect_adjacent_faces(&gathered, 1, 1, nullptr, nullptr);
            f->collect_partner_faces(&gathered, 1, 1, nullptr);
            if (wide) {
                // The count is fixed before the loop, because gathered grows inside it. Without
                // that the walk would go on from neighbour to neighbour across the body instead of
                // stopping after one more ring.
                const int first = gathered.num_entry();
                for (int k = 0; k < first; ++k)
                    if (AQV_FACE* g = At(gathered, k)) g->collect_adjacent_faces(&gathered, 1, 1, nullptr, nullptr);
            }
            for (int k = gathered.num_entry() - 1; k >= 0; --k) {
                AQV_FACE* g = At(gathered, k);
                // Bounding faces are skipped here because they have their own turn in the outer
                // loop, and those already in r have been recomputed.
                if (!g || r.find(g) || bounding_faces.find(g)) continue;
                r.push(g);
                g->compute_dts4();
                g->compute_dts5();
                g->compute_dfs0();
            }
        }
        r.add(f);
    }
    AQV_Lin_List errors, refit;
    for (int i = 0; i < r.num_entry();) {
        AQV_FACE* f = At(r, i);
        if (!f || f->m_faceType == 11 || f->m_tag == 0) {
            ++i;
            continue;
        }
        // A face can land in both errors and refit, which is why later replacements are followed
        // in both lists.
        if (f->m_dfs3Error) errors.add(f);
        bool misfit = false;
        if (f->m_surfaceKind != 0) {
            const int outer = GetFaceNumOuterLoops(QVFace(f->m_tag));
            // The recorded kind is held against the kernel's loops: kind 1 does not fit more than
            // one outer loop, and outside mode 0 kind 2 does not fit exactly one.
            misfit = (f->face_kind() == 1 && outer > 1) || (f->face_kind() == 2 && outer == 1 && mode != 0);
        } else {
            misfit = f->face_kind() == 2 && mode != 0;
        }
        if (misfit) {
            refit.add(f);
            // Taken out of r for now; the rebuilt object is put back after init. The index stays,
            // as the next face moves into this place.
            r.remove(i);
            continue;
        }
        ++i;
    }
    if (wide) {
        AQV_Lin_List all(bounding_faces);
        all.add(r);
        InitFollowing(body, all, {&r, &bounding_faces, &errors, &refit});
    }
    // refit is among the lists followed, since a face replaced here may still be waiting there for
    // its own initialisation.
    if (errors.num_entry() > 0) InitFollowing(body, errors, {&r, &bounding_faces, &refit});
    if (refit.num_entry() > 0) {
        // Replaced objects: the old ones are deleted, so they are followed by their tags.
        std::vector<std::pair<void*, int>> old;
        // The tags must be noted now, because the old objects cannot be read after init.
        for (int i = 0; i < refit.num_entry(); ++i)
            if (AQV_FACE* f = At(refit, i)) old.emplace_back(f, f->m_tag);
        body->init(&refit, 1);
        for (const auto& [was, tag] : old) {
            AQV_FACE* now = nullptr;
            for (int i = 0; i < refit.num_entry() && !now; ++i)
                if (At(refit, i) && At(refit, i)->m_tag == tag) now = At(refit, i);
            // Where no new object has the old tag, the entry is removed so that bounding_faces
            // keeps no dead pointer. Going from the back keeps the remaining indices valid.
            for (int k = bounding_faces.num_entry() - 1; k >= 0; --k) {
                if (bounding_faces[k] != was) continue;
                if (now) bounding_faces.SetAt(now, k);
                else bounding_faces.remove(k);
            }
            // Repeats until no copy of the old pointer is left in r.
            while (r.remove(was)) {
            }
        }
        for (int i = 0; i < refit.num_entry(); ++i) r.push(refit[i]);
    }
    // A last pass over the settled objects, bounding faces and gathered neighbours alike. Here the
    // current clue decides what is queued, whereas the two earlier passes asked the chain that
    // starts at firstClue.
    for (int i = 0; i < r.num_entry(); ++i) {
        AQV_FACE* f = At(r, i);
        if (!f) continue;
        f->compute_dfs1();
        f->compute_dfs3();
        f->classify();
        if (aqv_current_clue_accepts(f)) queue->add(f);
    }
}

