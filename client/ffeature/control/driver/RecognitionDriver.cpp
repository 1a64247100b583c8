/*
 * Runs a recognition on a copy of a body, whole or from picked faces, and prepares its features
 * for use. Both drivers keep one order: optional clean-up and fillet preparation on the input
 * body, working copy, init_dts, optional estimate, clue chain, extraction, then FinishRun.
 * Features gather in the caller's affs list. The linking functions then compare them pair by pair
 * through the faces they share, and the shape functions turn a feature into a face set and a
 * descriptor, moving its solid along. The fillet functions depend on a control and keep their
 * results as attributes on the faces.
 */
#include "ffeature/control/driver/RecognitionDriver.h"

#include <cmath>
#include <cstring>

#include "Chamfil/Recognise/CflFeatureAttribs.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "MIL/para/MDL/MILBody.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "featuremodel/CflRecords.h"
#include "ffeature/control/AqvAff.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/control/AqvNotification.h"
#include "ffeature/control/driver/ExtractionLoops.h"
#include "ffeature/featset/BaseExtrude.h"
#include "ffeature/topology/AqvBody.h"
#include "ffeature/topology/AqvFeatureFaceSet.h"
#include "ffeature/topology/AqvGlobals.h"
#include "ffeature/topology/AqvLBody.h"
#include "ffeature/topology/AqvReport.h"
#include "geometry/QVTolerance.h"
#include "kerdepen/SOLID/LocalFaceSetGrowth.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVOutlineShape.h"
#include "parameterizers/descriptors/AQS.h"

namespace {

const char* const kDriverSource = "..\\..\\..\\..\\..\\Src\\AQV\\ffeature\\control\\AQVRecog.cpp";
// Bounds each walk along the next links of a face chain, so a chain that closes on itself still
// ends.
constexpr int kDriverMaxChain = 1000000;

// The face's inner loops.
int InnerLoopCount(int face) {
    QVTagList outer, inner;
    GetFaceOuterInnerLoops(QVFace(face), &outer, &inner);
    return inner.GetCount();
}

// One hook for the whole process: it stays set for later runs until it is replaced, and null means
// no call.
AqvPostRecognitionHook g_postRecognition = nullptr;

// The tail of a run: the post-recognition notice, the base feature, the part links off the result
// body, the chain freed.
void FinishRun(int* cell, AQV_Lin_List* affs, feature_clue** chain) {
    (void)aqv_notify_application(aqv_common_code("POST_RECOGNITION"), cell);
    // The notice and the hook get the cell itself, not a copy of the tag. The steps below read
    // *cell again, so a tag written there is the one they work on.
    if (g_postRecognition) (void)g_postRecognition(cell);
    if (aqv_controls::getRecogniseBaseFeature() != 0) {
        // The base extrude is looked for on a second copy, which keeps that work off the result
        // body. A tag of 0 means there is no copy, and the step is skipped.
        int copy = QVBody(*cell).Copy().GetTag();
        if (copy != 0) {
            if (AQV_AFF* base = aqv_extract_base_extrude(&copy)) affs->push(base);
        }
    }
    // Comes after the hook and the base feature, so both still find the links in place.
    UnlinkBodyFaces(QVBody(*cell));
    aqv_delete_clue_chain(chain);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Drivers
// ---------------------------------------------------------------------------------------------

void SetAqvPostRecognitionHook(AqvPostRecognitionHook hook) { g_postRecognition = hook; }

// An estimate: half the faces of type 1 or 5, rounded down, plus the largest inner loop count
// found on one face of type 2 or 4. Five faces of the first sort and two of the second with 1 and
// 3 inner loops give 3 + 5 / 2 = 5. A null body gives 0.
int aqv_potential_feature_count(AQV_BODY* body) {
    int n = 0, m = 0;
    for (int i = 0; body && i < body->face_count(); ++i) {
        AQV_FACE* f = body->face(i);
        if (!f) continue;
        if (f->m_faceType == 1 || f->m_faceType == 5) ++n;
        if (f->m_faceType == 2 || f->m_faceType == 4) {
            const int inner = InnerLoopCount(f->m_tag);
            if (inner > m) m = inner;
        }
    }
    return m + n / 2;
}

// Counts the four face types alike, looks at no loops and rounds the half up: five faces give 2 +
// 1 = 3, and a single face gives 1.
int aqv_potential_local_feature_count(AQV_LBODY* body) {
    int n = 0;
    for (int i = 0; body && i < body->m_localFaces.num_entry(); ++i) {
        auto* f = static_cast<AQV_FACE*>(body->m_localFaces[i]);
        if (f && (f->m_faceType == 1 || f->m_faceType == 2 || f->m_faceType == 4 || f->m_faceType == 5)) ++n;
    }
    return n / 2 + (n % 2);
}

// The tag of the working copy lives in a heap cell. With resultBody the caller receives the cell
// and owns it, also when 0 is returned; without it the cell is deleted on each return path. A
// result of 1 means the run reached its end, not that a feature was found.
int aqv_recognize_body(int* body, AQV_Lin_List* affs, int** resultBody) {
    int* cell = new int(0);
    if (resultBody) *resultBody = cell;
    if (!body || *body == 0 || !affs) {
        aqv_report("Body input to AQV is NULL. Terminating recognition!!", kDriverSource, 103);
        if (!resultBody) delete cell;
        return 0;
    }
    // Done before the copy is made, so the input and the working copy have the same simplified
    // topology.
    if (aqv_controls::getAllowRemoveRedundantTopology() == 1) (void)RemoveBodyRedundantTopology(QVBody(*body));
    aqv_prepare_filleted_body(body);
    QVBody copy;
    CopyBodyWithFaceLinks(copy, QVBody(*body));
    *cell = copy.GetTag();

    // Declared before the recognition body and so destroyed after it; both outlive the extraction
    // and FinishRun.
    aqv_globals globals;
    AQV_BODY recognition(*cell);
    // On this path FinishRun is not reached: no post-recognition notice is sent and the hook is
    // not called. A caller that passed resultBody still receives the tag of the copy.
    if (recognition.init_dts() != 1) {
        aqv_report("DTS initialization failed! Terminating recognition!!", kDriverSource, 171);
        if (!resultBody) delete cell;
        return 0;
    }
    if (aqv_controls::getEstimateFeatures() == 1) {
        int count = aqv_potential_feature_count(&recognition);
        (void)aqv_notify_application(aqv_event_code("AFF_POTENTIAL_FEAT_COUNT"), &count);
    }
    feature_clue* chain = nullptr;
    aqv_create_clue_chain(&chain);
    (void)aqv_extract_features(&chain, &recognition, affs);
    FinishRun(cell, affs, &chain);
    if (!resultBody) delete cell;
    return 1;
}

int aqv_recognize_local(int* body, AQV_Lin_List* faces, int localMode, int extensionKind, AQV_Lin_List* affs,
                        int** resultBody) {
    int* cell = new int(0);
    if (resultBody) *resultBody = cell;
    if (!body || !affs) {
        if (!resultBody) delete cell;
        return 0;
    }
    if (aqv_controls::getAllowRemoveRedundantTopology() == 1) (void)RemoveBodyRedundantTopology(QVBody(*body));
    // The picked faces and their neighbours across all loops, each once, in the order met.
    AQVList<int> extended;
    AqvLinkList<int> picked;
    for (int i = 0; faces && i < faces->num_entry(); ++i) {
        const int tag = AqvLinkList<int>::FromItem((*faces)[i]);
        // A face picked twice is entered twice here, but once in extended.
        picked.push(tag);
        extended.AddUnique(tag);
    }
    // Runs over picked and not over extended, which grows meanwhile. This keeps the growth to one
    // ring of neighbours; a loop over extended could spread across the whole body.
    for (int i = 0; i < picked.GetCount(); ++i) {
        QVTagList around;
        GetAdjacentFacesByLoop(QVFace(picked[i]), around, nullptr, nullptr);
        for (int k = 0; k < around.GetCount(); ++k)
            extended.AddUnique(around[k]);
    }
    // The widened set serves the fillet preparation alone; the recognition body below is built
    // from the picked faces.
    aqv_prepare_filleted_faces(&extended);
    QVBody copy;
    CopyBodyWithFaceLinks(copy, QVBody(*body));
    *cell = copy.GetTag();

    aqv_globals globals;
    AQV_LBODY recognition(*cell, picked, 0);
    // Mode, extension kind and growth function are set as fields after construction, so they have
    // to be in place before init_dts, the first call on the object.
    recognition.m_localMode = localMode;
    recognition.m_extensionKind = extensionKind;
    recognition.m_extendFaceSet = &ExtendLocalFaceSet;
    if (recognition.init_dts() != 1) {
        aqv_report("DTS initialization failed! Terminating recognition!!", kDriverSource, 413);
        if (!resultBody) delete cell;
        return 0;
    }
    if (aqv_controls::getEstimateFeatures() == 1) {
        int count = aqv_potential_local_feature_count(&recognition);
        (void)aqv_notify_application(aqv_event_code("AFF_POTENTIAL_FEAT_COUNT"), &count);
    }
    feature_clue* chain = nullptr;
    aqv_create_clue_chain(&chain);
    (void)aqv_extract_local_features(&chain, &recognition, localMode, extensionKind, affs);
    FinishRun(cell, affs, &chain);
    if (!resultBody) delete cell;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Link graph
// ---------------------------------------------------------------------------------------------

int aqv_entry_relation(int a, int b, int* codeA, int* codeB) {
    // 8 means no relation. In every matched case the two codes differ by 4 and describe the same
    // contact from either side: types 0 and 3 give 6 and 2, and the swapped types 3 and 0 give 2
    // and 6.
    int ca = 8, cb = 8;
    const bool bEnd = b == 4 || b == 5;
    if (a == 0 && bEnd) ca = 4, cb = 0;
    else if (a == 0 && b == 3) ca = 6, cb = 2;
    else if (a == 1 && bEnd) ca = 5, cb = 1;
    else if (a == 1 && b == 3) ca = 7, cb = 3;
    else if (a == 3 && b == 1) ca = 3, cb = 7;
    else if (a == 3 && b == 0) ca = 2, cb = 6;
    else if (a >= 4 && a <= 7 && b == 1) ca = 1, cb = 5;
    else if (a >= 4 && a <= 7 && b == 0) ca = 0, cb = 4;
    if (codeA) *codeA = ca;
    if (codeB) *codeB = cb;
    return ca != 8 ? 1 : 0;
}

namespace {

// Both codes of a pair, such as 3 and 7, have the same rank. The choice made for one feature in
// aqv_relate_affs therefore falls the same way for its partner, and the two codes stay a pair.
// Unknown codes rank below 8.
int Rank(int code) {
    switch (code) {
    case 1:
    case 5:
        return 3;
    case 0:
    case 3:
    case 4:
    case 7:
        return 2;
    case 2:
    case 6:
        return 1;
    case 8:
        return 0;
    default:
        return -1;
    }
}

}  // namespace

// On equal rank the candidate wins: candidate 3 replaces current 4, while candidate 4 does not
// replace current 1.
int aqv_prefer_relation(int candidate, int current) { return Rank(current) > Rank(candidate) ? current : candidate; }

// Matches by face tag, not by entry address, so an entry of one feature can be looked up in
// another. The first chain is searched before the second and the first match counts; blend faces
// are not searched. On 0, type and found are left unwritten.
int aqv_find_aff_entry(AQV_AFF* aff, AQV_AFF_FACE* entry, int* type, AQV_AFF_FACE** found) {
    if (!aff || !entry) return 0;
    for (AQV_AFF_FACE* list : {aff->firstFaces, aff->secondFaces}) {
        int i = 0;
        for (AQV_AFF_FACE* e = list; e && i < kDriverMaxChain; e = e->next, ++i) {
            if (e->face != entry->face) continue;
            if (type) *type = e->type;
            if (found) *found = e;
            return 1;
        }
    }
    return 0;
}

namespace {

// The start of the first co-edge of the face's first loop.
int FirstLoopStart(int face, QVPosition& start) {
    const QVLoop loop = GetFaceFirstLoop(QVFace(face));
    // Without a loop or a co-edge there is no start point, and start is left unset; TouchesAt then
    // answers 0.
    if (loop.IsNull()) return 0;
    const QVCoEdge first = loop.GetFirstCoEdge();
    if (first.IsNull()) return 0;
    start = MILCoEdge(first.GetTag()).GetStartPos().GetValue();
    return 1;
}

// Tests a single point: the start lies on the other face when the closest point there is the start
// itself. The answer depends on the direction, so aqv_faces_touch asks both ways round.
int TouchesAt(int from, int onto) {
    QVPosition start;
    if (!FirstLoopStart(from, start)) return 0;
    const MILResult<QVPosition> closest = MILFace(onto).GetClosestPointOn(start);
    // IsOk is tested first, so Value is not read from a failed query.
    return closest.IsOk() && closest.Value() == start ? 1 : 0;
}

}  // namespace

int aqv_faces_touch(AQV_AFF_FACE* e, AQV_AFF_FACE* f) {
    if (!e || !f) return 0;
    return TouchesAt(e->face, f->face) || TouchesAt(f->face, e->face) ? 1 : 0;
}

// Walks the first and second chains of a, looks up each face in b and gathers the matching entries
// in shared. The return value depends on whether shared has entries at the end, so pass an empty
// list. Both codes are 8 until a contact is found, also on the early return.
int aqv_relate_affs(AQV_AFF* a, AQV_AFF* b, AQV_Lin_List* shared, int* codeA, int* codeB) {
    if (codeA) *codeA = 8;
    if (codeB) *codeB = 8;
    if (!a || !b || !shared) return 0;
    int ca = 8, cb = 8;
    for (AQV_AFF_FACE* list : {a->firstFaces, a->secondFaces}) {
        int i = 0;
        for (AQV_AFF_FACE* e = list; e && i < kDriverMaxChain; e = e->next, ++i) {
            AQV_AFF_FACE* f = nullptr;
            int type = 0;
            if (!aqv_find_aff_entry(b, e, &type, &f)) continue;
            int x = 8, y = 8;
            aqv_entry_relation(e->type, type, &x, &y);
            if (x == 8 || !aqv_faces_touch(e, f)) continue;
            shared->push(e);
            // If either feature has a chainId above 0, the last contact found sets the codes;
            // otherwise the highest-ranked contact does.
            if (a->chainId > 0 || b->chainId > 0) {
                ca = x;
                cb = y;
            } else {
                ca = aqv_prefer_relation(x, ca);
                cb = aqv_prefer_relation(y, cb);
            }
        }
    }
    if (codeA) *codeA = ca;
    if (codeB) *codeB = cb;
    return shared->num_entry() > 0 ? 1 : 0;
}

void aqv_link_affs(AQV_Lin_List* affs) {
    if (!affs) return;
    const int n = affs->num_entry();
    for (int i = 0; i < n; ++i) {
        auto* a = static_cast<AQV_AFF*>((*affs)[i]);
        if (!a) continue;
        // Starting at i + 1 visits each pair once and never relates a feature to itself; the
        // partner gets its link in the same step.
        for (int j = i + 1; j < n; ++j) {
            auto* b = static_cast<AQV_AFF*>((*affs)[j]);
            if (!b) continue;
            AQV_Lin_List shared;
            int ca = 8, cb = 8;
            if (!aqv_relate_affs(a, b, &shared, &ca, &cb)) continue;
            auto* la = new AQV_AFF_LINK;
            la->partner = b;
            la->code = ca;
            la->shared = shared;
            // A link that AddLink does not accept has no other holder, so it is deleted here.
            if (!a->AddLink(la)) delete la;
            auto* lb = new AQV_AFF_LINK;
            lb->partner = a;
            lb->code = cb;
            // These are entries of a's chains in b's link as well, so b's link depends on a's
            // entries staying alive.
            lb->shared = shared;
            if (!b->AddLink(lb)) delete lb;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------------------------

void aqv_find_end_outlines(AQV_AFF* aff, QVOutlineShape** first, QVOutlineShape** second) {
    if (first) *first = nullptr;
    if (second) *second = nullptr;
    if (!aff) return;
    AQV_AFF_FACE* ends[2] = {aff->GetFirstEnd(), aff->GetSecondEnd()};
    QVOutlineShape** out[2] = {first, second};
    for (int k = 0; k < 2; ++k) {
        // The outline is taken from the face recorded as otherFace of the end entry, not from the
        // entry's own face. Without an end or such a face the output stays null.
        const int tag = ends[k] ? ends[k]->otherFace : 0;
        if (tag == 0 || !out[k]) continue;
        ClassifyFaceOutline(&tag, *out[k]);
    }
}

// Each outline present must bear the name. One missing outline is passed over, so the other
// decides alone, but two missing ones give 0, as does a null name.
int aqv_outlines_named(QVOutlineShape* first, QVOutlineShape* second, const char* name) {
    if (!first && !second) return 0;
    for (QVOutlineShape* o : {first, second}) {
        if (!o) continue;
        const char* own = o->GetName();
        if (!own || !name || std::strcmp(own, name) != 0) return 0;
    }
    return 1;
}

AQVFeatureFaceSet* aqv_face_set_of_aff(AQV_AFF* aff) {
    if (!aff) return nullptr;
    auto* set = new AQVFeatureFaceSet;
    int i = 0;
    for (AQV_AFF_FACE* e = aff->firstFaces; e && i < kDriverMaxChain; e = e->next, ++i)
        set->FirstChain().Append(e->face, e->otherFace, e->type);
    i = 0;
    for (AQV_AFF_FACE* e = aff->secondFaces; e && i < kDriverMaxChain; e = e->next, ++i)
        set->SecondChain().Append(e->face, e->otherFace, e->type);
    i = 0;
    for (AQV_AFF_FACE* e = aff->blendFaces; e && i < kDriverMaxChain; e = e->next, ++i)
        set->BlendChain().Append(e->face, e->otherFace, e->type);
    set->SetKind(aff->kind);
    set->SetEndCode(aff->category);
    set->SetMaterialFlag(aff->sense);
    set->SetId(aff->id);
    set->SetParentId(aff->chainId);
    set->SetVolumeBody(aff->solid);
    // The solid moves to the face set, so that one object holds it. A second face set made from
    // the same feature would get 0.
    aff->solid = 0;
    return set;
}

AQS* aqv_create_shape(AQV_AFF* aff, QVOutlineShape* first, QVOutlineShape* second) {
    AQVFeatureFaceSet* set = aqv_face_set_of_aff(aff);
    if (!set) {
        // The outlines belong to this function from the call on: they are deleted here when there
        // is no face set, and otherwise go to the descriptor together with the set. The caller
        // must not use them afterwards.
        delete first;
        delete second;
        return nullptr;
    }
    return CreateShapeDescriptor(set, first, second);
}

// ---------------------------------------------------------------------------------------------
// Filleted features
// ---------------------------------------------------------------------------------------------

namespace {

const double kPi = std::acos(-1.0);

// The recognizers' own defaults, in both blocks.
void DefaultBlendParams(CflFilletParams& fillet, CflChamferParams& chamfer) {
    init_cfl_fillet_params(&fillet);
    init_cfl_chamfer_params(&chamfer);
}

// Starts from 0, so the features count as off if the control cannot be read.
int Filleted() {
    int on = 0;
    aqv_get_control_state(AQV_CTRL_FilletedFeature, on);
    return on != 0 ? 1 : 0;
}

}  // namespace

int aqv_prepare_filleted_body(int* body) {
    if (!Filleted()) return 1;
    (void)kPi;
    CflFilletParams fillet;
    CflChamferParams chamfer;
    DefaultBlendParams(fillet, chamfer);
    AQVList<CflFeature*> found;
    try {
        (void)aqv_cfl_recognize_body_chamfers_fillets(body ? *body : 0, found, &fillet, &chamfer);
    } catch (...) {
        // Both drivers ignore this result, so after an exception the recognition goes on without
        // fillet attributes.
        return 0;
    }
    // The features have to be attached before the list is emptied, because the list holds the
    // pointers until then. Later they are reached through the faces.
    AttachFeatureFaceAttribs(found);
    // From now on the attributes hold the features.
    found.RemoveAll();
    return 1;
}

int aqv_prepare_filleted_faces(AQVList<int>* faces) {
    // The switch is tested before the pointer, so a null list gives 1 while the control is off and
    // 0 while it is on.
    if (!Filleted()) return 1;
    if (!faces) return 0;
    CflFilletParams fillet;
    CflChamferParams chamfer;
    DefaultBlendParams(fillet, chamfer);
    AQVList<CflFeature*> found;
    try {
        (void)aqv_cfl_recognize_chamfers_fillets(*faces, found, &fillet, &chamfer, nullptr);
    } catch (...) {
        return 0;
    }
    AttachFeatureFaceAttribs(found);
    found.RemoveAll();
    return 1;
}

// Deletes the features themselves, found through the attributes of the given faces. Faces without
// an attribute or a feature are passed over.
void aqv_release_filleted_faces(AQVList<int>* faces) {
    if (!Filleted() || !faces) return;
    for (int i = 0; i < faces->GetCount(); ++i) {
        CflFeatureFaceAttrib* attrib = FindFeatureFaceAttrib(QVFace((*faces)[i]));
        CflFeature* feature = attrib ? attrib->GetFeature() : nullptr;
        if (!feature) continue;
        AQVList<CflFeature*> one;
        one.Add(feature);
        // Has to come before the delete: an attribute leads to its feature by pointer, and a later
        // face in the list may belong to the same feature.
        RemoveFeatureFaceAttribs(one);
        delete feature;
    }
}

// Takes the attribute off each given face and deletes no feature itself, unlike
// aqv_release_filleted_faces.
void aqv_detach_filleted_faces(AQVList<int>* faces) {
    if (!Filleted() || !faces) return;
    for (int i = 0; i < faces->GetCount(); ++i) RemoveFeatureFaceAttrib(QVFace((*faces)[i]));
}

// ---------------------------------------------------------------------------------------------
// Blend query
// ---------------------------------------------------------------------------------------------

AQV_Lin_List* aqv_blend_faces_between(AQV_Lin_List* out, AQV_FACE* face, AQV_FACE* other) {
    // The result is the caller's own list, emptied first, so earlier contents are lost. A null
    // list comes back as null and a null face gives an empty list.
    if (!out) return out;
    out->clear();
    if (!face) return out;
    AQV_Lin_List around;
    face->collect_adjacent_faces(&around, 0, 0, nullptr, nullptr);
    for (int i = 0; i < around.num_entry(); ++i) {
        auto* g = static_cast<AQV_FACE*>(around[i]);
        if (!g || !g->is_blend()) continue;
        AQV_Lin_List beyond;
        g->other_side_faces(face, beyond);
        // Keeps a neighbour of face that is a blend and has other among the faces on its far side,
        // which means the blend lies between the two.
        if (beyond.find(other)) out->add(g);
    }
    return out;
}
