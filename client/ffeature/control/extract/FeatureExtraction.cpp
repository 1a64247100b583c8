#include "ffeature/control/extract/FeatureExtraction.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "MIL/para/MDL/MDLRunDeadline.h"
#include "MIL/para/MDL/QVBody.h"
#include "ffeature/control/AqvAff.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/control/AqvNotification.h"
#include "ffeature/topology/AqvBody.h"
#include "ffeature/topology/AqvGlobals.h"
#include "ffeature/topology/AqvReport.h"
#include "ffeature/update/WQCAffUpdate.h"
#include "kerdepen/SOLID/FeatureSolid.h"
#include "kerdepen/SOLID/FscFaceMatch.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVBox.h"
#include "modelutil/TopologyAccessors.h"

namespace {

const char* const kSource = "..\\..\\..\\..\\..\\Src\\AQV\\ffeature\\control\\ExtrCnt.cpp";

AffChainBreaker g_breaker = nullptr;

void FreeUpdate(WQCAffUpdate** update) {
    delete *update;
    *update = nullptr;
}

void FreeAff(AQV_AFF** aff) {
    aqv_free_aff(*aff);
    *aff = nullptr;
}

void AppendFace(int face, std::vector<double>& key) {
    key.push_back(face);
    key.push_back(PartLinkTag(face));
    const QVBox box = QVFace(face).GetBox();
    const QVPosition lo = box.low(), hi = box.high();
    key.insert(key.end(), {lo.x(), lo.y(), lo.z(), hi.x(), hi.y(), hi.z()});
}

// What the kernel method and the face matching read of a volume: its kind, category and sense, the
// face, role, part link and box of every entry, and the faces around its own faces with their links
// and boxes. A volume whose key is unchanged gets the same answer from the kernel method again.
std::vector<double> SolidAttemptKey(const AQV_AFF* aff) {
    std::vector<double> key = {static_cast<double>(aff->kind), static_cast<double>(aff->category),
                               static_cast<double>(aff->sense), static_cast<double>(aff->chainValue),
                               aff->angleFlag ? aff->angle : -1.0};
    constexpr int kBound = 100000;
    for (const AQV_AFF_FACE* head : {aff->firstFaces, aff->secondFaces}) {
        key.push_back(-1.0);
        int i = 0;
        for (const AQV_AFF_FACE* e = head; e && i < kBound; e = e->next, ++i) {
            key.push_back(e->type);
            key.push_back(e->IsExcluded() * 8 + e->IsExtend() * 4 + e->IsReverse() * 2 + e->IsEndFace());
            AppendFace(e->face, key);
        }
    }
    key.push_back(-2.0);
    int i = 0;
    for (const AQV_AFF_FACE* e = aff->firstFaces; e && i < kBound; e = e->next, ++i) {
        QVTagList around;
        GetAdjacentFacesByLoop(QVFace(e->face), around, nullptr, nullptr);
        for (int k = 0; k < around.GetCount(); ++k) AppendFace(around[k], key);
    }
    return key;
}

// The markers that open the two kinds of key of aqv_globals::m_refusedAlike.
constexpr double kHealingRefusalMarker = -3.0;
constexpr double kBudgetRefusalMarker = -4.0;

bool KnowsKeysOpenedBy(const std::set<std::vector<double>>& refused, double marker) {
    const auto at = refused.lower_bound(std::vector<double>{marker});
    return at != refused.end() && !at->empty() && at->front() == marker;
}

// What the healing that deletes a volume's faces reads besides the volume itself: the faces that meet
// its own faces at a vertex (those across an edge among them), each with its part link and box, and
// the box of the working body (the delete-faces method cuts its piece of the body by it). Opened by
// the marker, then the volume's own key.
std::vector<double> HealingRefusalKey(const AQV_AFF* aff, const std::vector<double>& own) {
    std::vector<double> key = {kHealingRefusalMarker};
    key.insert(key.end(), own.begin(), own.end());
    key.push_back(-2.0);
    constexpr int kBound = 100000;
    std::set<int> meeting;
    int i = 0;
    for (const AQV_AFF_FACE* e = aff->firstFaces; e && i < kBound; e = e->next, ++i) {
        QVTagList vertices;
        GetFaceVertices(QVFace(e->face), vertices);
        for (int v = 0; v < vertices.GetCount(); ++v) {
            QVTagList edges;
            QVVertex(vertices[v]).GetAllEdges(edges);
            for (int k = 0; k < edges.GetCount(); ++k) {
                QVFace first, second;
                GetEdgeFaces(QVEdge(edges[k]), first, second);
                for (const QVFace& f : {first, second})
                    if (!f.IsNull()) meeting.insert(f.GetTag());
            }
        }
    }
    for (int face : meeting) AppendFace(face, key);
    if (aff->firstFaces) {
        const QVBox box = GetBodyOfFace(QVFace(aff->firstFaces->face)).GetBox();
        const QVPosition lo = box.low(), hi = box.high();
        key.insert(key.end(), {lo.x(), lo.y(), lo.z(), hi.x(), hi.y(), hi.z()});
    }
    return key;
}

// The volume's key with the entries of each face list, and the faces around, in one order whatever
// the order the volume lists them in (a volume found from another of its faces lists the same faces
// from another start, or from its other end), with the dispatcher's plan for it. A volume that may not
// be swept is tried by methods that read its first faces only, so its two ends (roles 4 and 5) count
// as one role. Opened by the marker.
std::vector<double> UnorderedKey(const AQV_AFF* aff) {
    const int plan = FeatureSolidPlan(aff);
    const bool endsAlike = plan >= 0 && plan % 2 == 0;
    std::vector<double> key = {kBudgetRefusalMarker,
                               static_cast<double>(plan),
                               static_cast<double>(aff->kind),
                               static_cast<double>(aff->category),
                               static_cast<double>(aff->sense),
                               static_cast<double>(aff->chainValue),
                               aff->angleFlag ? aff->angle : -1.0};
    constexpr int kBound = 100000;
    // An entry: its role, its flags, and the face with its link and box.
    using Entry = std::array<double, 10>;
    auto entry = [](int face, double role, double flags) {
        std::vector<double> described;
        AppendFace(face, described);
        Entry e{role, flags};
        std::copy(described.begin(), described.end(), e.begin() + 2);
        return e;
    };
    auto append = [&key](std::vector<Entry>& entries) {
        std::sort(entries.begin(), entries.end());
        key.push_back(-1.0);
        for (const Entry& e : entries) key.insert(key.end(), e.begin(), e.end());
    };
    std::vector<Entry> around;
    for (const AQV_AFF_FACE* head : {aff->firstFaces, aff->secondFaces}) {
        std::vector<Entry> entries;
        int i = 0;
        for (const AQV_AFF_FACE* e = head; e && i < kBound; e = e->next, ++i) {
            const int role = endsAlike && head == aff->secondFaces && e->type == 5 ? 4 : e->type;
            const int flags = e->IsExcluded() * 8 + e->IsExtend() * 4 + e->IsReverse() * 2 + e->IsEndFace();
            entries.push_back(entry(e->face, role, flags));
            if (head != aff->firstFaces) continue;
            QVTagList faces;
            GetAdjacentFacesByLoop(QVFace(e->face), faces, nullptr, nullptr);
            for (int k = 0; k < faces.GetCount(); ++k) around.push_back(entry(faces[k], 0, 0));
        }
        append(entries);
    }
    append(around);
    return key;
}

// The marker that opens a key of a refusal on the working body as it stands.
constexpr double kBodyRefusalMarker = -5.0;

// What the feature-solid methods read of a volume on the working body as it stands: the count of the
// body's updates tried so far in the run (only an update changes the kernel body during extraction)
// with the body's tag and face count, the volume's own key, and what that key leaves out of the
// volume: each entry's adjacent faces and the blend entries. Met again with this key unchanged, the
// volume meets the same faces of the same body and the same methods, which give it no solid again.
std::vector<double> RefusalOnBodyKey(const AQV_AFF* aff, const std::vector<double>& own, AQV_BODY* body,
                                     long updates) {
    std::vector<double> key = {kBodyRefusalMarker, static_cast<double>(updates), static_cast<double>(body->tag()),
                               static_cast<double>(QVBody(body->tag()).GetNumFaces())};
    key.insert(key.end(), own.begin(), own.end());
    constexpr int kBound = 100000;
    for (const AQV_AFF_FACE* head : {aff->firstFaces, aff->secondFaces, aff->blendFaces}) {
        key.push_back(-1.0);
        int i = 0;
        for (const AQV_AFF_FACE* e = head; e && i < kBound; e = e->next, ++i) {
            key.push_back(e->face);
            key.push_back(e->type);
            const AQV_Lin_List* adjacent = e->info ? e->info->adjacentTags : nullptr;
            const int n = adjacent ? adjacent->num_entry() : 0;
            key.push_back(n);
            for (int k = 0; k < n; ++k) key.push_back(AqvLinkList<int>::FromItem((*adjacent)[k]));
        }
    }
    return key;
}

}  // namespace

double CoreHealingBudgetSeconds(int faces) {
    return kCoreHealingBaseSeconds + kCoreHealingSecondsPerFace * (faces > 0 ? faces : 0);
}

void SetAffChainBreaker(AffChainBreaker breaker) { g_breaker = breaker; }

void aqv_free_aff(AQV_AFF* aff) {
    if (!aff) return;
    aff->FreeContents();
    delete aff;
}

int extract_feature_volume(AQV_FACE* seed, AQV_BODY* body, WQCAffUpdate** update, AQV_AFF** aff) {
    // The face deletions of the feature solid and of the body's update heal one feature's faces each.
    const MDLHealingBudget healing(body ? CoreHealingBudgetSeconds(body->face_count()) : 0.0);
    AQV_AFF* local = nullptr;
    if (!aff) aff = &local;
    *aff = nullptr;
    int r = 0;
    if (!update || !*update) return EXTR_NO_UPDATE;
    if (!body) {
        FreeUpdate(update);
        return r | EXTR_NO_RECORD;
    }

    // 1. The description.
    (*update)->classify_faces();
    *aff = (*update)->create_aff();
    if (!*aff) {
        FreeUpdate(update);
        return r | EXTR_NO_RECORD;
    }

    // 2. A local run asks the local body whether the feature stays near the picked faces.
    if (aqv_local_run) {
        if (!body->accept_feature_faces(*aff, r)) {
            FreeAff(aff);
            FreeUpdate(update);
            return r;
        }
        if (body->is_extract_only()) {
            FreeUpdate(update);
            if (body->is_clear_of_excluded(*aff)) {
                body->consume_feature_faces(*aff);
                return r | EXTR_DONE;
            }
            FreeAff(aff);
            return r | EXTR_NO_RECORD;
        }
    }

    // 3. The feature solid. The extraction loop offers a volume again after every extraction near
    // it; one whose answer came from the kernel method alone (it closes the volume's own faces, and
    // the face matching refused its solid), met again unchanged, is refused at once. The other
    // methods work on the body around the volume, which later extractions change. A volume that got
    // no solid while a kernel budget fired is refused at once too when met again unchanged: its
    // methods meet the same faces, and a healing that outran its budget once (the side walls of thin
    // lettering, say) outruns it again, each time costing the budget and a call left running; so does
    // the same volume listed from another of its faces or from its other end, which hands the methods
    // the same faces. A volume the kernel method refused first and whose faces the delete-faces
    // method's healing then refused to delete is refused at once too while its faces and the faces
    // meeting them are unchanged: the healing grows the faces round the opening in their own surfaces,
    // whatever was closed elsewhere in them since (the walls of lettering on a plate, asked again after
    // every extraction on the plate). Whatever refused it, a volume that got no solid is refused at
    // once too when met again unchanged before the working body changed: every method then reads the
    // same faces of the same body (a through slot's volume whose subtractions the kernel refused, on the
    // piece and on the whole body, offered again from each of its walls).
    int solid = 0;
    std::set<std::vector<double>>* refused = aqv_glob_ptr ? &aqv_glob_ptr->m_refusedSolids : nullptr;
    std::set<std::vector<double>>* alike = aqv_glob_ptr ? &aqv_glob_ptr->m_refusedAlike : nullptr;
    const std::vector<double> key = refused ? SolidAttemptKey(*aff) : std::vector<double>();
    std::vector<double> unordered, healingKey;
    bool known = refused && refused->count(key);
    if (alike && !known && KnowsKeysOpenedBy(*alike, kBudgetRefusalMarker)) {
        unordered = UnorderedKey(*aff);
        known = alike->count(unordered) != 0;
    }
    if (alike && !known && KnowsKeysOpenedBy(*alike, kHealingRefusalMarker)) {
        healingKey = HealingRefusalKey(*aff, key);
        known = alike->count(healingKey) != 0;
    }
    std::set<std::vector<double>>* onBodyRefused = aqv_glob_ptr ? &aqv_glob_ptr->m_refusedOnBody : nullptr;
    std::vector<double> onBody;
    if (onBodyRefused && !known) {
        onBody = RefusalOnBodyKey(*aff, key, body, aqv_glob_ptr->m_bodyUpdates);
        known = onBodyRefused->count(onBody) != 0;
    }
    const long firedBefore = MDLKernelBudgetsFired();
    if (!known) CreateFeatureSolid(&solid, *aff);
    const bool budgetFired = MDLKernelBudgetsFired() != firedBefore;
    (*update)->solid_method = (*aff)->solidMethod;
    if (solid == 0 && !known && refused && refused->size() < aqv_globals::kRefusedSolidsBound &&
        (budgetFired || ((*aff)->solidMethod == FSC_KERNEL_METHOD && KernelMethodComesFirst(*aff))))
        refused->insert(key);
    constexpr int kKernelThenDelete = 1 << FSC_KERNEL_METHOD | 1 << FSC_DELFS_METHOD;
    if (solid == 0 && !known && alike && alike->size() < aqv_globals::kRefusedSolidsBound) {
        if (budgetFired) alike->insert(unordered.empty() ? UnorderedKey(*aff) : std::move(unordered));
        else if ((*aff)->deletionRefused && (*aff)->solidMethodsTried == kKernelThenDelete &&
                 KernelMethodComesFirst(*aff))
            alike->insert(healingKey.empty() ? HealingRefusalKey(*aff, key) : std::move(healingKey));
    }
    // Whatever refused it, the volume gets no solid while the body stays as it is.
    if (solid == 0 && !known && onBodyRefused && onBodyRefused->size() < aqv_globals::kRefusedSolidsBound)
        onBodyRefused->insert(std::move(onBody));
    if (solid == 0) {
        FreeAff(aff);
        FreeUpdate(update);
        return r | EXTR_NO_SOLID;
    }
    (*aff)->SetSolid(&solid);
    if (!(*update)->remap_aff_faces(*aff)) {
        FreeAff(aff);
        FreeUpdate(update);
        return r | EXTR_UPDATE_FAILED;
    }
    if (aqv_notify_application(aqv_event_code("PRESUPPRESS_ATOMIC_FORM_FEATURE"), *aff) == 0) {
        // The application refused this one feature: the record stays with the caller.
        FreeAff(aff);
        return r;
    }

    // 4. The tool: a copy of the solid, or for a periodic hole with partial interaction the
    // solid of the fallback method.
    int tool = 0;
    if ((*update)->partial_interaction != 0 && (*update)->wall_loops != 0) {
        aqv_report("PERIODIC HOLE WITH PARTIAL INTERACTION\n", kSource, 661);
        CreateFeatureSolidFallback(&tool, *aff);
    }
    if (tool == 0) tool = QVBody((*aff)->solid).Copy().GetTag();

    if (tool != 0 && aqv_glob_ptr) ++aqv_glob_ptr->m_bodyUpdates;
    const int updated = tool != 0 && (*update)->update_body(tool, body);
    if (tool != 0) QVBody(tool).DeleteBody();
    if (updated) {
        (*update)->refresh_after_update(body, aqv_current_clue, seed);
        if (aqv_controls::getChamfilAttribMigration() != 1)
            aqv_report("CHAMFIL_ATTRIB_MIGRATION_CTRL[OFF] : Chamfil Attribute Migration Not Attempted\n", kSource,
                       714);
    }
    FreeUpdate(update);

    int solidTag = (*aff)->solid;
    if (updated) {
        const int answer = aqv_notify_application(aqv_common_code("POST_ONE_FEATURE_EXTRACT"), &solidTag);
        return r | EXTR_DONE | (answer == 0 ? EXTR_STOPPED : 0);
    }
    // The body refused the volume's solid: offered again unchanged, the volume meets the same faces
    // and the same boolean, so it is refused at once.
    if (refused && refused->size() < aqv_globals::kRefusedSolidsBound) refused->insert(key);
    const int answer = aqv_notify_application(aqv_event_code("AQV_UPDATION_FAILURE"), &solidTag);
    char text[200];
    std::snprintf(text, sizeof text, "Update failed! Solid was created using method #%d", (*aff)->solidMethod);
    aqv_report(text, kSource, 730);
    if (answer == 0) {
        FreeAff(aff);
        return r | EXTR_FAILED_AND_STOPPED;
    }
    return r | EXTR_UPDATE_FAILED;
}

int aqv_hand_over_aff(AQV_AFF* aff, AQV_Lin_List* list) {
    if (!aff) return EXTR_DONE;
    if (!list) {
        aqv_free_aff(aff);
        return EXTR_DONE;
    }
    const int control = aqv_controls::getBreakChain();
    if (control == 1 && aff->kind == 1 && aff->chainValue != 0) {
        AQV_Lin_List pieces;
        if (!g_breaker || !g_breaker(aff, &pieces)) {
            aqv_report("BREAKCHAIN Failed", kSource, 909);
            aff->chainId = -1;
            list->push(aff);
            return EXTR_DONE;
        }
        int result = EXTR_DONE;
        for (int i = 0; i < pieces.num_entry(); ++i) {
            auto* piece = static_cast<AQV_AFF*>(pieces[i]);
            if (!(result & EXTR_STOPPED) && piece) {
                int solid = piece->solid;
                if (aqv_notify_application(aqv_common_code("POST_ONE_FEATURE_EXTRACT"), &solid) == 0)
                    result |= EXTR_STOPPED;
            }
            if (piece) list->push(piece);
        }
        return result;
    }
    if (control == 0) aqv_report("BREAKCHAIN_CTRL[OFF] : Break Chain Not Attempted\n", kSource, 924);
    list->push(aff);
    return EXTR_DONE;
}

int aqv_check_extraction_loop(int* body, int* lastCount, int* newCount, int* repeats) {
    if (!body || !lastCount || !newCount || !repeats) return 0;
    *newCount = QVBody(*body).GetNumFaces();
    if (*newCount == *lastCount) {
        ++*repeats;
        if (*repeats > 5) {
            aqv_report("Loop detected during extraction", kSource, 116);
            return 1;
        }
        return 0;
    }
    *lastCount = *newCount;
    return 0;
}
