/*
 * Translates the face tags held by recognized features from a working body to a reference body. A
 * face map pairs the two bodies' faces by position; the lists of a feature are read, sent through
 * the map and written back. Milling features then get their through ends split, their wall ring
 * walked or rebuilt and their parameters recomputed, in that order. A tag without a pair drops out
 * of a list, so a feature must pass through only once: a second pass would look up reference tags
 * as if they were working tags. Some translations also record the reverse pairs in m_reverseMap.
 */
#include "process/CMfgMappingContext.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILBody.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/MDLVertex.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "geometry/QVTolerance.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgGenericMillingFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "profiles/QVFaceUtil.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "featuremodel/QVHoleRecords.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/FaceMeasures.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// A null pointer or a zero tag leaves the list as it was, so the callers below get no faces and
// end up with an empty pairing.
void BodyFaces(int* body, QVTagList& faces) {
    if (body && *body) MILBody(*body).GetAllFaces(faces);
}

// A failed query counts as 0, which matches neither the 1 nor the 2 that MapFaceTags tests for, so
// such a face brings in no neighbours.
int CountOuterLoops(int face) {
    const MILResult<int> r = CountFaceOuterLoops(MILFace(face));
    return r.IsOk() ? r.GetValue() : 0;
}

int IsPeriodicKind(int kind) { return kind == 1 || kind == 3; }

}  // namespace

CMfgFaceMap CMfgMappingContext::BuildFaceMap(int* fromBody, int* toBody) {
    QVTagList a, b;
    BodyFaces(fromBody, a);
    BodyFaces(toBody, b);
    // Faces are paired by position, which is right only while both bodies list corresponding faces
    // in the same order. With 5 and 7 faces the first 5 are paired and the last 2 stay unmapped.
    const int n = a.GetCount() < b.GetCount() ? a.GetCount() : b.GetCount();
    CMfgFaceMap map;
    for (int i = 0; i < n; ++i) map.SetAt(a[i], b[i]);
    return map;
}

// Keeps the reference values and exchanges the working keys when the working body is replaced by
// one with the same face order: old face 10 mapped to 70 becomes new face 25 mapped to 70.
void CMfgMappingContext::RekeyFaceMap(CMfgFaceMap& map, int* oldBody, int* newBody) {
    QVTagList a, b;
    BodyFaces(oldBody, a);
    BodyFaces(newBody, b);
    const int n = a.GetCount() < b.GetCount() ? a.GetCount() : b.GetCount();
    // Read every value first, so that a new face that is also an old face is not moved twice.
    std::vector<std::pair<int, int>> moved;
    for (int i = 0; i < n; ++i) {
        int value = 0;
        if (map.Lookup(a[i], value)) moved.emplace_back(b[i], value);
    }
    // All old keys go before the first new one is set. Removing and setting in a single loop could
    // delete a pair just written when a tag occurs in both bodies.
    for (int i = 0; i < n; ++i) map.RemoveKey(a[i]);
    for (const auto& entry : moved) map.SetAt(entry.first, entry.second);
}

// Needs no face map, as it pairs the faces of the two bodies directly. The result follows the face
// order of the body, not that of the input list, and is added to what out already holds.
void CMfgMappingContext::TranslateFaceList(int* fromBody, int* toBody, AQVList<int> faces, AQVList<int>& out) {
    QVTagList a, b;
    BodyFaces(fromBody, a);
    BodyFaces(toBody, b);
    const int n = a.GetCount() < b.GetCount() ? a.GetCount() : b.GetCount();
    for (int i = 0; i < n; ++i) {
        int start = 0;
        if (faces.Find(a[i], &start)) out.AddUnique(b[i]);
    }
}

// Adds the reference face of each mapped input to out and skips unmapped tags. The return value is
// the number of inputs, so it does not tell how many of them had a pair.
int CMfgMappingContext::MapFaceTags(const CMfgFaceMap& map, const AQVList<int>& in, AQVList<int>& out, int record) {
    for (int i = 0; i < in.GetCount(); ++i) {
        const int working = in[i];
        int reference = 0;
        if (!map.Lookup(working, reference)) continue;
        out.AddUnique(reference);
        const QVFace w(working), r(reference);
        const int kind = GetFaceSurfaceKind(r);
        // A working face may be gone (the hole suppression deletes faces before the holes' faces
        // are translated): it is not asked about.
        if (IsPeriodicKind(kind) && MDLIsEntity(working) && GetFaceSurfaceKind(w) == kind && CountOuterLoops(reference) == 1 &&
            CountOuterLoops(working) == 2) {
            // A working face that closes on itself with two outer loops can correspond to a
            // reference surface cut into pieces with one outer loop each. The map names one piece
            // only, so the faces across its loop that lie on the working face's surface are added
            // too: reference face 70 with a neighbour 71 on the same surface gives 70 and 71.
            const MILLoop loop = GetOuterProperLoop(MILFace(reference));
            QVTagList coedges;
            if (!loop.IsNull()) loop.GetCoEdges(coedges);
            for (int c = 0; c < coedges.GetCount(); ++c) {
                const MILFace across = MILCoEdge(coedges[c]).GetPartner().GetFace();
                if (across.IsNull() || across.GetTag() == reference) continue;
                if (AreFacesOnSameSurface(QVFace(across.GetTag()), w)) out.AddUnique(across.GetTag());
            }
        }
        // Only the paired face is recorded; neighbours added above get no entry in the reverse
        // map.
        if (record == 1) m_reverseMap.SetAt(reference, working);
    }
    return in.GetCount();
}

// Replaces the list by its translation. It can come back shorter, because unmapped tags vanish and
// duplicates collapse, or longer, where a divided reference face brought in its neighbours.
void CMfgMappingContext::Translate(const CMfgFaceMap& map, AQVList<int>& list, int record) {
    AQVList<int> out;
    MapFaceTags(map, list, out, record);
    list = out;
}

void CMfgMappingContext::TranslateHoleChains(const CMfgFaceMap& map, AQVList<QVHoleChain*>& chains) {
    for (int i = 0; i < chains.GetCount(); ++i) {
        QVHoleChain* chain = chains[i];
        if (!chain) continue;
        // The copied list holds pointers, so the translation still changes the hole features of
        // the chain itself.
        AQVList<QVHoleFeature*> holes(chain->GetHoles());
        TranslateHoleFeatures(map, holes);
    }
}

void CMfgMappingContext::TranslateHoleFeatures(const CMfgFaceMap& map, AQVList<QVHoleFeature*>& holes) {
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* hole = holes[i];
        if (!hole) continue;
        // Hole lists are translated with record 1, so that a reference face can later be led back
        // to its working face through m_reverseMap.
        Translate(map, hole->end1BottomFaces, 1);
        Translate(map, hole->end2BottomFaces, 1);
        Translate(map, hole->faces, 1);
        // The combined end list is made afresh from the two end lists before they are translated.
        hole->endFaces = hole->end1Faces;
        hole->endFaces.AddAllUnique(hole->end2Faces);
        // Once end1Faces and end2Faces hold reference tags, a union made from them would be looked
        // up again under the wrong kind of tag and lose its faces.
        Translate(map, hole->endFaces, 1);
        Translate(map, hole->end1Faces, 1);
        Translate(map, hole->end2Faces, 1);
    }
}

void CMfgMappingContext::TranslateHoleGrooves(const CMfgFaceMap& map, AQVList<QVHoleGrooveFeature*>& grooves) {
    for (int i = 0; i < grooves.GetCount(); ++i) {
        QVHoleGrooveFeature* groove = grooves[i];
        if (!groove) continue;
        Translate(map, groove->allFaces, 1);
        Translate(map, groove->floorFaces, 1);
        Translate(map, groove->mainFaces, 1);
    }
}

// Features of another class fall out at the cast, so callers can pass a feature without checking
// its type.
void CMfgMappingContext::TranslateTurnLists(const CMfgFaceMap& map, CMfgFeature* feature) {
    auto* turn = dynamic_cast<CMfgTurnFeature*>(feature);
    if (!turn) return;
    TranslateThrough(map, turn, &CMfgTurnFeature::GetOwnFaces, &CMfgTurnFeature::SetOwnFaces);
    TranslateThrough(map, turn, &CMfgTurnFeature::GetOtherFaces, &CMfgTurnFeature::SetOtherFaces);
    TranslateThrough(map, turn, &CMfgTurnFeature::GetPrimaryFaces, &CMfgTurnFeature::SetPrimaryFaces);
    TranslateThrough(map, turn, &CMfgTurnFeature::GetElementFaces, &CMfgTurnFeature::SetElementFaces);
}

// One list takes the output of four getters, which relies on each call adding to the list and not
// clearing it.
void CMfgMappingContext::TranslateGrooveFillets(const CMfgFaceMap& map, CMfgFeature* feature) {
    auto* groove = dynamic_cast<CMfgGrooveFeature*>(feature);
    if (!groove) return;
    CMfgPtrList fillets;
    groove->GetTopFilletFeatures(fillets);
    groove->GetBottomFilletFeatures(fillets);
    groove->GetSideFilletFeaturesA(fillets);
    groove->GetSideFilletFeaturesB(fillets);
    TranslateFilletFaces(map, fillets);
}

// Works in two passes: the first translates the listed features and gathers the members of the
// aggregates, the second translates those members that are not listed themselves. Translating a
// member on the spot could do it twice, and the second lookup would drop its faces.
void CMfgMappingContext::TranslateTurnFeatures(const CMfgFaceMap& map, CMfgPtrList& features) {
    CMfgPtrList members;
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!feature) continue;
        const int type = feature->GetType();
        TranslateTurnLists(map, feature);
        // None of the type tests below applies to types 19 and 20, so they are finished once their
        // turn lists are translated.
        if (type == 19 || type == 20) continue;
        CMfgPtrList own;
        if (type == 22 || type == 23 || (type >= 25 && type <= 27)) feature->CollectAggregateMembers(own);
        if (type >= 25 && type <= 27) {
            if (auto* profile = dynamic_cast<CMfgGrooveProfileFeature*>(feature)) {
                AQVOrderedMap<QVProfileSegment*, int> segments;
                profile->GetSegmentFaces(segments);
                // Copies first: the feature frees its own segments when it takes the new map.
                std::vector<std::unique_ptr<QVProfileSegment>> copies;
                AQVOrderedMap<QVProfileSegment*, int> translated;
                QVProfileSegment* segment = nullptr;
                int face = 0;
                for (auto p = segments.GetStartPosition(); p;) {
                    segments.GetNextAssoc(p, segment, face);
                    if (!segment) continue;
                    int mapped = 0;
                    // A segment whose face has no pair stays in the map with face 0. The profile
                    // thus keeps its segment, unlike the face lists, where an unmapped entry
                    // disappears.
                    if (!map.Lookup(face, mapped)) mapped = 0;
                    copies.emplace_back(new QVProfileSegment(*segment));
                    translated.SetAt(copies.back().get(), mapped);
                }
                // The copies are freed at the end of this block, so the feature must not hold on
                // to the pointers passed here.
                profile->SetSegmentFaces(translated);
            }
        }
        TranslateGrooveFaces(map, feature);
        for (CMfgPtrList::POSITION m = own.GetHeadPosition(); m;) {
            void* member = own.GetNext(m);
            // Two aggregates may share a member; the check lists it once, so that the second pass
            // translates it once.
            if (member && !members.Find(member)) members.AddTail(member);
        }
        if (type == 24) TranslateGrooveFillets(map, feature);
    }
    for (CMfgPtrList::POSITION pos = members.GetHeadPosition(); pos;) {
        auto* member = static_cast<CMfgFeature*>(members.GetNext(pos));
        // A member that also stands in the feature list had its turn in the first pass.
        if (!member || features.Find(member)) continue;
        TranslateTurnLists(map, member);
        if (member->GetType() == 24) {
            TranslateGrooveFillets(map, member);
            TranslateGrooveFaces(map, member);
        }
    }
}

// Type 24 has a boundary list and two side lists, types 25 to 27 a single profile list; other
// types are left unchanged. The class is still checked after the type number, because the setters
// need the derived type.
void CMfgMappingContext::TranslateGrooveFaces(const CMfgFaceMap& map, CMfgFeature* feature) {
    if (!feature) return;
    const int type = feature->GetType();
    if (type == 24) {
        auto* groove = dynamic_cast<CMfgGrooveFeature*>(feature);
        if (!groove) return;
        TranslateThrough(map, groove, &CMfgGrooveFeature::GetBoundaryFaces, &CMfgGrooveFeature::SetBoundaryFaces);
        TranslateThrough(map, groove, &CMfgGrooveFeature::GetSideFacesA, &CMfgGrooveFeature::SetSideFacesA);
        TranslateThrough(map, groove, &CMfgGrooveFeature::GetSideFacesB, &CMfgGrooveFeature::SetSideFacesB);
    } else if (type >= 25 && type <= 27) {
        auto* profile = dynamic_cast<CMfgGrooveProfileFeature*>(feature);
        if (!profile) return;
        AQVList<int> faces;
        profile->GetProfileFaceList(faces);
        Translate(map, faces, 0);
        profile->SetProfileFaceList(faces);
    }
}

void CMfgMappingContext::TranslateFilletFaces(const CMfgFaceMap& map, CMfgPtrList& fillets) {
    for (CMfgPtrList::POSITION pos = fillets.GetHeadPosition(); pos;) {
        // The list stores untyped pointers, so each one is first read as a CMfgFeature, the type
        // it has to be stored as, and only then tested for being a fillet.
        auto* fillet = dynamic_cast<CMfgFilletFeature*>(static_cast<CMfgFeature*>(fillets.GetNext(pos)));
        if (!fillet) continue;
        TranslateThrough(map, fillet, &CMfgFilletFeature::GetBlendFaces, &CMfgFilletFeature::SetBlendFaces);
        TranslateThrough(map, fillet, &CMfgFilletFeature::GetSideOneFaces, &CMfgFilletFeature::SetSideOneFaces);
        TranslateThrough(map, fillet, &CMfgFilletFeature::GetSideTwoFaces, &CMfgFilletFeature::SetSideTwoFaces);
        TranslateThrough(map, fillet, &CMfgFilletFeature::GetFourthFaces, &CMfgFilletFeature::SetFourthFaces);
    }
}

namespace {

// A chain is followed at most this far, so that a link back into it cannot hang the walk.
constexpr int kMaxChainLength = 100000;

// The result starts as null, so a feature that supplies no successor ends the chain.
CMfgFeature* NextInterpretation(CMfgFeature* feature) {
    CMfgFeature* next = nullptr;
    feature->GetNextFeature(next);
    return next;
}

}  // namespace

// Begins behind first, which the caller has already translated. In a ring A, B, C and back to A,
// only B and C are handled here; the step limit catches a link that returns to B or C instead.
void CMfgMappingContext::TranslateChain(const CMfgFaceMap& map, CMfgFeature* first) {
    int steps = 0;
    for (CMfgFeature* f = first ? NextInterpretation(first) : nullptr; f && f != first && steps < kMaxChainLength;
         f = NextInterpretation(f), ++steps)
        TranslateMillingFeature(map, f);
}

// Translates each listed feature, then the chain of alternatives linked to it, then its islands
// with their own chains.
void CMfgMappingContext::TranslateFeatureList(const CMfgFaceMap& map, CMfgPtrList& features) {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!feature) continue;
        TranslateMillingFeature(map, feature);
        const int type = feature->GetType();
        // For types 48 to 54 only the feature's own lists are translated; neither chain nor
        // islands are followed.
        if (type >= 48 && type <= 54) continue;
        TranslateChain(map, feature);
        auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
        if (!milling) continue;
        CMfgPtrList islands;
        milling->GetIslands(islands);
        for (CMfgPtrList::POSITION i = islands.GetHeadPosition(); i;) {
            auto* island = static_cast<CMfgFeature*>(islands.GetNext(i));
            if (!island) continue;
            CMfgPtrList parents;
            island->GetParentFeatures(parents);
            // An island with several parents is met once under each of them but may be translated
            // only once. Parents of types 4, 6 and 8 are the ones counted as owners.
            int owners = 0;
            for (CMfgPtrList::POSITION p = parents.GetHeadPosition(); p;) {
                const int t = static_cast<CMfgFeature*>(parents.GetNext(p))->GetType();
                if (t == 4 || t == 6 || t == 8) ++owners;
            }
            if (owners > 1) {
                // Translated through an earlier parent when its first face is already a
                // reference face of the map.
                AQVList<int> faces;
                island->GetFaces(faces);
                int done = 0;
                // The map is keyed by working face, so its values have to be searched one by one.
                // With a pair 10 to 70, an island whose first face is 70 is done and one whose
                // first face is 10 is not. This holds as long as working and reference tags do not
                // overlap.
                if (faces.GetCount() > 0)
                    for (auto m = map.GetStartPosition(); m && !done;) {
                        int key = 0, value = 0;
                        map.GetNextAssoc(m, key, value);
                        if (value == faces[0]) done = 1;
                    }
                if (done) continue;
            }
            TranslateMillingFeature(map, island);
            TranslateChain(map, island);
        }
    }
}

// On entry ids leads from a profile edge to a working wall face, on return to the reference face.
// The map is replaced as a whole, so edges without an id or without a pair are gone afterwards.
void CMfgMappingContext::TranslateProfileMap(const CMfgFaceMap& map, int profileBody, AQVOrderedMap<int, int>& ids,
                                             AQVList<int>* walls) {
    if (profileBody == 0) return;
    QVTagList edges;
    MILBody(profileBody).GetAllEdges(edges);
    AQVOrderedMap<int, int> translated;
    for (int e = 0; e < edges.GetCount(); ++e) {
        int working = 0, reference = 0;
        if (!ids.Lookup(edges[e], working) || !map.Lookup(working, reference)) continue;
        translated.SetAt(edges[e], reference);
        // Neighbouring edges on the same wall add it once, yet a wall that returns later is added
        // again: edges on 70, 70, 71, 70 give the walls 70, 71, 70. RebuildProfileWalls relies on
        // seeing such returns.
        if (walls && (walls->GetCount() == 0 || (*walls)[walls->GetCount() - 1] != reference))
            walls->Append(reference);
    }
    ids = translated;
}

// Returns 0 and leaves ids untouched when there is no profile sheet or no feature. With rebuild
// set, the walls found on the way become the feature's wall ring; if none is found, the ring is
// stored empty.
int CMfgMappingContext::TranslateProfile(int profileBody, const CMfgFaceMap& map, CMfgFeature* feature,
                                         AQVOrderedMap<int, int>& ids, int rebuild) {
    if (!profileBody || !feature) return 0;
    AQVList<int> walls;
    TranslateProfileMap(map, profileBody, ids, rebuild ? &walls : nullptr);
    if (rebuild) RebuildProfileWalls(feature, walls);
    return 1;
}

// The steps build on each other: the lists must be stored as reference faces before the end split,
// the wall walk and the inner side faces read them back, and the parameters come after these
// because they are computed from the finished lists.
void CMfgMappingContext::TranslateMillingFeature(const CMfgFaceMap& map, CMfgFeature* feature) {
    if (!feature) return;
    // Generic milling features have only these six lists translated; the profile, fillet,
    // parameter and taper steps further down are not run for them.
    if (auto* generic = dynamic_cast<CMfgGenericMillingFeature*>(feature)) {
        AQVList<int> csfs, top, split, bottom, ssfs, sffs;
        generic->GetFaces(csfs);
        generic->GetTopFaces(top);
        generic->GetSplitFaces(split);
        generic->GetBottomFaces(bottom);
        generic->GetSSFs(ssfs);
        generic->GetSFFs(sffs);
        for (AQVList<int>* list : {&csfs, &top, &split, &bottom, &ssfs, &sffs}) Translate(map, *list, 0);
        generic->SetCSFs(csfs);
        generic->SetTopFaces(top);
        generic->SetSplitFaces(split);
        generic->SetBottomFaces(bottom);
        generic->SetSSFs(ssfs);
        generic->SetSFFs(sffs);
        return;
    }
    auto* m = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!m) return;
    // Only category 2 features add their pairs to m_reverseMap; this flag is passed on for their
    // fillets as well.
    const int record = m->GetCategory() == 2 ? 1 : 0;
    AQVList<int> cefs, csfs, sefs, ssfs, bffs, tffs, sffs, five, six, vsfs, tool, end, sheet;
    m->GetCEFs(cefs);
    m->GetCSFs(csfs);
    m->GetSEFs(sefs);
    m->GetSSFs(ssfs);
    m->GetBFFs(bffs);
    m->GetTFFs(tffs);
    m->GetSFFs(sffs);
    m->GetFaceIds5(five);
    m->GetFaceIds6(six);
    m->GetVSFs(vsfs);
    m->GetToolFFs(tool);
    m->GetEndFFs(end);
    m->GetProfileSheetFaces(sheet);
    for (AQVList<int>* list : {&cefs, &csfs, &sefs, &ssfs, &bffs, &tffs, &sffs, &five, &six, &vsfs, &tool, &end})
        Translate(map, *list, record);
    // This is a starting value: a successful wall walk or a rebuild below overwrites it. It
    // remains when neither happens, as for a feature without a top profile sheet whose bottom walk
    // fails.
    Translate(map, sheet, 0);
    m->SetCEFs(cefs);
    m->SetCSFs(csfs);
    m->SetSEFs(sefs);
    m->SetSSFs(ssfs);
    m->SetBFFs(bffs);
    m->SetTFFs(tffs);
    m->SetSFFs(sffs);
    m->SetFaceIds5(five);
    m->SetFaceIds6(six);
    m->SetVSFs(vsfs);
    m->SetToolFFs(tool);
    m->SetEndFFs(end);
    m->SetProfileSheetFaces(sheet);
    // Has to follow the setters, because SplitThroughEndFaces reads the end lists back from the
    // feature. Type 5 keeps its lists as translated.
    if (m->GetEndType() == 3 && m->GetType() != 5) SplitThroughEndFaces(m);

    AQVOrderedMap<int, int> topIds, bottomIds;
    m->GetTopProfile(topIds);
    m->GetBottomProfile(bottomIds);
    // A blind pocket's wall ring is read off the reference body where the walk succeeds; else it
    // is rebuilt from the top profile's walls.
    int walked = FindProfileWalls(m->GetBottomProfileSheet(), map, m, bottomIds, 0);
    if (!walked) walked = FindProfileWalls(m->GetTopProfileSheet(), map, m, topIds, 1);
    // Both walks must come before this, since they send the ids through the map themselves and
    // need them as working faces; TranslateProfile overwrites them with reference faces.
    TranslateProfile(m->GetTopProfileSheet(), map, m, topIds, walked ? 0 : 1);
    TranslateProfile(m->GetBottomProfileSheet(), map, m, bottomIds, 0);
    // Without a profile sheet TranslateProfile has returned early and the ids still name working
    // faces, so they are not written back.
    if (m->GetTopProfileSheet()) m->SetTopEdgeFaceMap(topIds);
    if (m->GetBottomProfileSheet()) m->SetBottomEdgeFaceMap(bottomIds);

    CMfgPtrList fillets;
    m->GetTopFilletFeatures(fillets);
    m->GetBottomFilletFeatures(fillets);
    m->GetSideFilletFeatures(fillets);
    m->GetToolFilletFeatures(fillets);
    m->GetEndFilletFeatures(fillets);
    // These fillets are handled in place because they need the feature's record flag, which
    // TranslateFilletFaces has no argument for.
    for (CMfgPtrList::POSITION pos = fillets.GetHeadPosition(); pos;) {
        auto* fillet = dynamic_cast<CMfgFilletFeature*>(static_cast<CMfgFeature*>(fillets.GetNext(pos)));
        if (!fillet) continue;
        AQVList<int> faces, one, two, four;
        fillet->GetBlendFaces(faces);
        fillet->GetSideOneFaces(one);
        fillet->GetSideTwoFaces(two);
        fillet->GetFourthFaces(four);
        for (AQVList<int>* list : {&faces, &one, &two, &four}) Translate(map, *list, record);
        fillet->SetBlendFaces(faces);
        fillet->SetSideOneFaces(one);
        fillet->SetSideTwoFaces(two);
        fillet->SetFourthFaces(four);
    }
    // Needs the reference lists already stored, and comes before the recomputation so that the
    // parameters see the final CSFs and VSFs. The depth it compares with is therefore the one the
    // feature held up to now.
    if (m->GetCategory() == 2) MoveInnerSideFaces(m);

    // The parameters follow the reference faces: top end first, then bottom.
    CMfgMillingFeatureParameterizer parameterizer;
    parameterizer.SetOptions(m_options);
    parameterizer.Recompute(m, 1);
    parameterizer.Recompute(m, 0);

    CMfgPtrList tapers;
    m->GetDraftEntries(tapers);
    for (CMfgPtrList::POSITION pos = tapers.GetHeadPosition(); pos;) {
        auto* taper = static_cast<CMfgDraftEntry*>(tapers.GetNext(pos));
        if (!taper) continue;
        int reference = 0;
        // A taper whose face has no pair stays in the feature with face 0; it is not removed.
        taper->face = map.Lookup(taper->face, reference) ? reference : 0;
    }
}

namespace {

std::vector<int> ToVector(const AQVList<int>& list) {
    std::vector<int> items;
    for (int i = 0; i < list.GetCount(); ++i) items.push_back(list[i]);
    return items;
}

void Assign(AQVList<int>& list, const std::vector<int>& items) {
    list.RemoveAll();
    for (int item : items) list.Append(item);
}

// Only the existence of a shared edge counts here; its convexity is asked for because the call
// returns it.
int MeetAtEdge(int face, int other) {
    int convex = 0;
    return GetSharedEdgeConvexity(QVFace(face), QVFace(other), convex) ? 1 : 0;
}

// A chain grows by bridging faces only; this many steps cover any real chain and stop a pass that
// keeps finding new faces.
constexpr int kMaxChainSteps = 100000;

}  // namespace

// Orders the faces so that each shares an edge with the next and the last with the first. For each
// face the search starts at its successor, and a match further on is moved directly behind it: A,
// C, B, D with A meeting B and D, and C meeting B and D, becomes A, B, C, D. The first match is
// taken without going back on it, so a ring can exist and still not be found.
int CMfgMappingContext::OrderFaceChain(AQVList<int>& faces) {
    std::vector<int> items = ToVector(faces);
    const int n = static_cast<int>(items.size());
    std::vector<int> result;
    for (int i = 0; i < n; ++i) {
        const int face = items[i];
        int found = 0;
        for (int j = 0; j < n - i; ++j) {
            const int index = (i + j + 1) % n;
            const int candidate = items[index];
            if (!MeetAtEdge(face, candidate)) continue;
            result.push_back(face);
            if (j > 0) {
                items.erase(items.begin() + index);
                const int at = (i + 1) % static_cast<int>(items.size());
                items.insert(items.begin() + at, candidate);
            }
            found = 1;
            break;
        }
        if (!found) {
            // On failure the list is left in its partly rearranged order, not in the order it came
            // in.
            Assign(faces, items);
            return 0;
        }
    }
    Assign(faces, result);
    return 1;
}

// Collects the faces around a vertex common to both faces that lie on the surface of either one.
// The two faces themselves are part of the result, so callers must skip what they already have. If
// several vertices are shared the last one found is used; if none is, nothing is added.
void CMfgMappingContext::FindBridgingFaces(int face, int other, AQVList<int>& faces) {
    QVTagList first, second;
    GetFaceVertices(QVFace(face), first);
    GetFaceVertices(QVFace(other), second);
    int common = 0;
    for (int i = 0; i < first.num_entry(); ++i)
        for (int j = 0; j < second.num_entry(); ++j)
            if (first[i] == second[j]) common = first[i];
    if (!common) return;
    QVTagList edges;
    MDLVertex(common).GetAllEdges(edges);
    for (int i = 0; i < edges.num_entry(); ++i) {
        QVTagList around;
        CollectEdgeFinFaces(QVEdge(edges[i]), around);
        for (int k = 0; k < around.num_entry(); ++k) {
            const int candidate = around[k];
            if (candidate == face || candidate == other ||
                AreFacesOnSameSurface(QVFace(candidate), QVFace(face)) ||
                AreFacesOnSameSurface(QVFace(candidate), QVFace(other)))
                faces.AddUnique(candidate);
        }
    }
}

// Reads the list as a ring and, where two neighbours do not touch, inserts the faces that
// FindBridgingFaces offers. Faces inserted are also reported in added, on top of what that list
// already holds.
void CMfgMappingContext::FillFaceChainGaps(AQVList<int>& faces, AQVList<int>& added) {
    std::vector<int> items = ToVector(faces);
    auto inChain = [&items](int f) { return std::find(items.begin(), items.end(), f) != items.end(); };
    int n = static_cast<int>(items.size());
    for (int i = 0, steps = 0; i < n && steps < kMaxChainSteps; ++steps) {
        const int face = items[i];
        // The indices wrap around, so the first and last faces are neighbours. In a list of one
        // face both neighbours are the face itself, and no bridge is looked for.
        const int next = items[(i + 1) % n];
        const int previous = items[(i + n - 1) % n];
        const int meetsPrevious = AreFacesAdjacent(MILFace(face), MILFace(previous));
        const int meetsNext = AreFacesAdjacent(MILFace(face), MILFace(next));
        if (meetsPrevious && meetsNext) {
            ++i;
            continue;
        }
        // While bridges go in front, k stays on the current face: from position 2, two insertions
        // move it to 4. Bridges behind it then start at 5, and k moves on to the last one
        // inserted, so the loop resumes after them.
        int k = i;
        // Bridging faces already in the chain (the two neighbours among them) are not inserted
        // again: the chain names each face once.
        if (!meetsPrevious && face != previous) {
            AQVList<int> bridges;
            FindBridgingFaces(face, previous, bridges);
            for (int b = 0; b < bridges.GetCount(); ++b) {
                if (inChain(bridges[b])) continue;
                items.insert(items.begin() + k, bridges[b]);
                added.AddUnique(bridges[b]);
                ++k;
            }
        }
        if (!meetsNext && face != next) {
            AQVList<int> bridges;
            FindBridgingFaces(next, face, bridges);
            for (int b = 0; b < bridges.GetCount(); ++b) {
                if (inChain(bridges[b])) continue;
                items.insert(items.begin() + k + 1, bridges[b]);
                added.AddUnique(bridges[b]);
                ++k;
            }
        }
        i = k + 1;
        // The neighbour indices wrap at n, so it has to follow the insertions.
        n = static_cast<int>(items.size());
    }
    Assign(faces, items);
}

namespace {

// The feature's direction as a unit vector; the zero vector when it has none.
QVVector UnitDirection(CMfgFeature* feature) {
    double d[3] = {0.0, 0.0, 0.0};
    feature->GetDirection(d);
    return QVVector(d[0], d[1], d[2]).normalize();
}

}  // namespace

// Returns 1 as soon as one sampled point lies above the top of the feature or deeper than its
// maximum depth. Sampling the start and the middle of each co-edge is enough to cover the corners,
// as one co-edge ends where the next starts. Without a milling feature, a face or a reference for
// the top, the answer is 0.
int CMfgMappingContext::IsFaceOutsideDepthBand(int face, CMfgFeature* feature) {
    auto* m = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!m || !face) return 0;
    QVPosition top;
    if (m->GetTopProfileSheet()) {
        m->GetTopProfilePosition(top);
    } else {
        AQVList<int> cefs;
        m->GetCEFs(cefs);
        if (cefs.GetCount() == 0) return 0;
        // Without a top profile sheet, a point inside the first CEF stands for the top; if there
        // is no CEF either, no height can be measured.
        top = GetFaceInteriorPoint(QVFace(cefs[0]));
    }
    const QVVector d = UnitDirection(m);
    QVTagList coedges;
    GetFaceAllLoopEdges(QVFace(face), &coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        for (const QVPosition& p : {GetCoEdgeStartPos(coedge), coedge.GetMidPos()}) {
            // Measured on the line through the top point along the direction: the signed height
            // above the top and the distance from it.
            const double height = (p - top) % d;
            // The direction points from the bottom towards the top, so points within the feature
            // have a height of zero or less. With a depth of 10, heights from 0 to -10 are inside,
            // while 0.5 and -10.5 are outside.
            if (height > QV_RESABS || std::fabs(height) > m->GetMaxDepth() + QV_RESABS) return 1;
        }
    }
    return 0;
}

// Turns those VSFs that lie within the depth band into CSFs; the others stay VSFs.
void CMfgMappingContext::MoveInnerSideFaces(CMfgFeature* feature) {
    auto* m = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!m) return;
    AQVList<int> vsfs, csfs;
    m->GetVSFs(vsfs);
    m->GetCSFs(csfs);
    for (int i = 0; i < vsfs.GetCount(); ++i)
        if (!IsFaceOutsideDepthBand(vsfs[i], m)) csfs.AddUnique(vsfs[i]);
    // Removing the whole CSF list, not just the faces moved, also clears a face that stood in both
    // lists before.
    vsfs.RemoveList(csfs);
    m->SetCSFs(csfs);
    m->SetVSFs(vsfs);
}

// Reduces the end faces of a through feature to the two outermost along its direction. The bottom
// profile sheet then decides which of them goes to list 5 and which to list 6.
void CMfgMappingContext::SplitThroughEndFaces(CMfgFeature* feature) {
    auto* m = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!m) return;
    AQVList<int> sefs, five, six;
    m->GetSEFs(sefs);
    m->GetFaceIds5(five);
    m->GetFaceIds6(six);
    // Two end faces with one face in each list mean that the split is already done.
    if (sefs.GetCount() == 2 && five.GetCount() == 1 && six.GetCount() == 1) return;
    if (sefs.GetCount() == 0) return;
    const QVVector d = UnitDirection(m);
    // The end faces are faces of the part, and the through features along one direction share
    // them: their inner points come from the face caches, asked once per face.
    QVFaceUtil util;
    const QVPosition origin = util.GetFaceInnerPointCached(sefs[0]);
    auto along = [&](const QVPosition& p) { return (p - origin) % d; };

    // Positions are measured from the first end face, which is why end A starts at 0. End B stays
    // 0 as a tag until a face at another level turns up.
    int endA = sefs[0], endB = 0;
    double a = 0.0, b = 0.0;
    for (int i = 1; i < sefs.GetCount(); ++i) {
        const double c = along(util.GetFaceInnerPointCached(sefs[i]));
        if (std::fabs(c - a) < QV_RESABS) continue;
        if (!endB) {
            endB = sefs[i];
            b = c;
            continue;
        }
        if (std::fabs(c - b) < QV_RESABS) continue;
        // Takes ends at 0 and 10. A face at 6 gives -6 * 4, which is negative, and is skipped. One
        // at 15 gives a positive product and lies 15 and 5 away, so it replaces the nearer end B;
        // one at -4 lies 4 and 14 away and replaces end A.
        if ((a - c) * (b - c) <= 0.0) continue;  // between the two ends
        if (std::fabs(a - c) > std::fabs(b - c) + 1e-8) {
            endB = sefs[i];
            b = c;
        } else {
            endA = sefs[i];
            a = c;
        }
    }

    if (const int bottom = m->GetBottomProfileSheet()) {
        QVTagList sheetFaces;
        QVBody(bottom).GetAllFaces(sheetFaces);
        if (sheetFaces.num_entry() > 0) {
            // The end level with the bottom sheet goes to list 5 and the opposite one to list 6,
            // which is empty if all end faces share one level. A sheet at neither end leaves both
            // lists as translated.
            const double s = along(GetFaceInteriorPoint(QVFace(sheetFaces[0])));
            AQVList<int> first, second;
            if (std::fabs(s - a) < QV_RESABS) {
                first.Append(endA);
                if (endB) second.Append(endB);
                m->SetFaceIds5(first);
                m->SetFaceIds6(second);
            } else if (endB && std::fabs(s - b) < QV_RESABS) {
                second.Append(endA);
                first.Append(endB);
                m->SetFaceIds5(first);
                m->SetFaceIds6(second);
            }
        }
    }
    // Inner end faces and further ones at the same level are dropped here. With only one level
    // there is no second end, and the SEFs stay complete.
    if (endA && endB) {
        AQVList<int> ends;
        ends.Append(endA);
        ends.Append(endB);
        m->SetSEFs(ends);
    }
}

// Works on a copy because OrderFaceChain rearranges its argument even when it fails; the caller's
// list changes only on success.
int CMfgMappingContext::ReorderFaceRing(AQVList<int>& faces) {
    AQVList<int> copy(faces);
    if (!OrderFaceChain(copy)) return 0;
    faces = copy;
    return 1;
}

namespace {

int IsOneOf(int face, const AQVList<int>& list) { return list.Find(face, nullptr) ? 1 : 0; }

int CommonBusyVertex(int face, int other, QVPosition& where, QVTagList& edges) {
    QVTagList first, second;
    GetFaceVertices(QVFace(face), first);
    GetFaceVertices(QVFace(other), second);
    for (int i = 0; i < first.num_entry(); ++i) {
        // A ring edge without vertices (a full circle) lists a null vertex on both faces.
        if (first[i] == 0 || !second.find(first[i])) continue;
        QVTagList at;
        MDLVertex vertex(first[i]);
        vertex.GetAllEdges(at);
        // At a corner of three edges each pair of faces already shares an edge. Two faces that
        // touch only in a point need at least a fourth edge there, so smaller corners are passed
        // over.
        if (at.num_entry() <= 3) continue;
        where = vertex.GetPoint().GetValue();
        edges = at;
        return first[i];
    }
    return 0;
}

}  // namespace

// Finds the face that fills the gap between two walls touching at a vertex. It takes the one that
// is a side face, follows its two edges at that vertex and chooses between the faces across them.
// The result is written only when 1 is returned.
int CMfgMappingContext::FindConnectingFace(int face, int other, CMfgFeature* feature, AQVList<int> /*walls*/,
                                           int& connecting) {
    auto* m = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!m || !face || !other) return 0;
    QVPosition where;
    QVTagList vertexEdges;
    if (!CommonBusyVertex(face, other, where, vertexEdges)) return 0;

    AQVList<int> sides;
    m->GetCSFs(sides);
    m->GetSFFs(sides);
    m->GetVSFs(sides);
    const int side = IsOneOf(face, sides) ? face : IsOneOf(other, sides) ? other : 0;
    if (!side) return 0;

    QVTagList coedges;
    GetFaceAllLoopEdges(QVFace(side), &coedges);
    int found[2] = {0, 0};
    QVUnitVector tangents[2];
    int n = 0;
    for (int i = 0; i < coedges.num_entry() && n < 2; ++i) {
        const QVCoEdge coedge(coedges[i]);
        if (!vertexEdges.find(coedge.GetEdge().GetTag())) continue;
        const int startsHere = (GetCoEdgeStartPos(coedge) - where).len() < QV_RESABS;
        // The tangents are compared at the shared vertex, which is the start of one co-edge and
        // may be the end of the other.
        tangents[n] = startsHere ? coedge.GetStartTangent() : coedge.GetEndTangent();
        found[n++] = coedges[i];
    }
    if (n < 2) return 0;
    const int parallelTangents = parallel(tangents[0], tangents[1]) != 0;

    AQVList<int> classified;
    m->GetAllFaces(classified);
    int across[2];
    for (int k = 0; k < 2; ++k) across[k] = GetPartnerCoEdge(QVCoEdge(found[k])).GetFace().GetTag();
    // If both faces across are already in the feature, no face is missing. If just one is, the
    // other is the face looked for.
    const int in0 = IsOneOf(across[0], classified), in1 = IsOneOf(across[1], classified);
    int chosen = 0;
    if (in0 && in1) return 0;
    if (!in0 && in1) {
        chosen = across[0];
    } else if (in0 && !in1) {
        chosen = across[1];
    } else {
        const QVVector d = UnitDirection(m);
        // With neither face classified, the edge closer to the feature's direction decides,
        // whichever way it runs. Dot products of 0.2 and -0.98 give angles of about 1.37 and 0.20,
        // so the second face is taken; a tie goes to the first. The limit of 1 keeps rounding from
        // pushing the argument out of the range of acos.
        const double angle0 = std::acos(std::min(1.0, std::fabs(tangents[0] % d)));
        const double angle1 = std::acos(std::min(1.0, std::fabs(tangents[1] % d)));
        chosen = angle1 < angle0 ? across[1] : across[0];
    }
    if (!chosen) return 0;
    // Where the two edges run straight on through the vertex, the chosen face counts only if it
    // continues the surface of one of the two walls.
    if (parallelTangents && !AreFacesOnSameSurface(QVFace(chosen), QVFace(face)) &&
        !AreFacesOnSameSurface(QVFace(chosen), QVFace(other)))
        return 0;
    connecting = chosen;
    return 1;
}

// Repairs the wall ring read off the profile: it drops or inserts walls until neighbours meet as
// far as possible, orders the ring and stores it with the feature.
void CMfgMappingContext::RebuildProfileWalls(CMfgFeature* feature, AQVList<int> walls) {
    auto* m = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!m) return;
    const AQVList<int> original(walls);
    AQVList<int> connecting;
    // Each step inserts at most two faces; this bound stops a ring whose repairs never settle.
    const int maxSteps = 4 * walls.GetCount() + 16;
    for (int i = 0, steps = 0; i < walls.GetCount() && steps < maxSteps; ++i, ++steps) {
        const int count = walls.GetCount();
        const int p = walls[i], r = walls[(i + count - 1) % count], q = walls[(i + 1) % count];
        // A kind 1 wall between two visits to the same kind 0 wall is dropped: 70, 71, 70, 72
        // becomes 70, 70, 72. Equal neighbours like these start no repair, because the tests below
        // ask for two different faces.
        if (r == q && p != q && count > 2 && GetFaceSurfaceKind(QVFace(r)) == 0 &&
            GetFaceSurfaceKind(QVFace(p)) == 1) {
            walls.remove(i);
            continue;
        }
        const int meetsPrevious = AreFacesAdjacent(MILFace(p), MILFace(r));
        const int meetsNext = AreFacesAdjacent(MILFace(p), MILFace(q));
        if (meetsPrevious == 1 && meetsNext == 1) continue;
        int insertedBefore = 0, face = 0;
        if (meetsPrevious == 0 && p != r && FindConnectingFace(r, p, m, original, face)) {
            walls.InsertAt(face, i);
            connecting.AddUnique(face);
            insertedBefore = 1;
        }
        face = 0;
        if (meetsNext == 0 && p != q && FindConnectingFace(p, q, m, original, face)) {
            // An insertion in front has moved p from i to i + 1, so the place behind it is then i
            // + 2.
            walls.InsertAt(face, insertedBefore ? i + 2 : i + 1);
            connecting.AddUnique(face);
        }
    }
    AQVList<int> ring(walls);
    // If no closed order is found, the walls are stored in the order the loop left them.
    if (ReorderFaceRing(ring)) walls = ring;
    m->SetProfileSheetFaces(walls);
    AQVList<int> ssfs;
    m->GetSSFs(ssfs);
    // A connecting face is by its choice in none of the feature's lists. Adding it to the SSFs
    // makes it part of the feature, and doing so after the loop keeps the classification steady
    // while gaps are filled.
    ssfs.AddAllUnique(connecting);
    m->SetSSFs(ssfs);
}

namespace {

// Walks are bounded by the co-edges a body can have; this covers any real profile.
constexpr int kMaxWalkSteps = 100000;

// A failed query counts as not on the face, so the walk below takes another branch or gives up.
int IsOnFace(const QVFace& face, const QVPosition& point, double tolerance) {
    const MILResult<QVPosition> closest = MILFace(face.GetTag()).GetClosestPointOn(point);
    return closest.IsOk() && (closest.GetValue() - point).len() < tolerance ? 1 : 0;
}

}  // namespace

// Reads the wall ring off the reference body by walking from wall to wall along the profile; side
// 0 is the bottom profile, 1 the top. It returns 1 only when the walk gets back to its start.
// Until then the feature is not changed, so after a 0 the caller can try the other profile or
// rebuild. The ids must still name working faces.
int CMfgMappingContext::FindProfileWalls(int profileBody, const CMfgFaceMap& map, CMfgFeature* feature,
                                         const AQVOrderedMap<int, int>& ids, int side) {
    auto* m = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!profileBody || !m || feature->GetType() != 4 || m->GetEndType() != 1) return 0;
    AQVList<int> fillets;
    if (side == 0)
        m->GetBFFs(fillets);
    else
        m->GetTFFs(fillets);
    // The walk depends on walls whose edges lie on the profile face, so it is not tried when that
    // end has fillet faces.
    if (fillets.GetCount() > 0) return 0;

    // 1-2: the first wall the profile names among the CSFs and its co-edge on the profile face.
    AQVList<int> csfs;
    m->GetCSFs(csfs);
    QVTagList edges, sheetFaces;
    MILBody(profileBody).GetAllEdges(edges);
    MILBody(profileBody).GetAllFaces(sheetFaces);
    if (sheetFaces.GetCount() == 0) return 0;
    const QVFace profile(sheetFaces[0]);
    int start = 0;
    for (int e = 0; e < edges.GetCount() && !start; ++e) {
        int working = 0, reference = 0;
        // The feature's CSFs are already reference faces, so the working id has to go through the
        // map before the two can be compared.
        if (ids.Lookup(edges[e], working) && map.Lookup(working, reference) && csfs.Find(reference)) start = reference;
    }
    if (!start) return 0;
    QVTagList coedges;
    GetFaceAllLoopEdges(QVFace(start), &coedges);
    int first = 0;
    // The midpoint decides whether a co-edge lies on the profile face. The co-edge found here is
    // also the mark by which the walk knows that it has come full circle.
    for (int i = 0; i < coedges.GetCount() && !first; ++i)
        if (IsOnFace(profile, QVCoEdge(coedges[i]).GetMidPos(), QV_RESABS)) first = coedges[i];
    if (!first) return 0;

    // 3: along the profile face on each wall, across to the next wall over the edge that runs
    // along the direction (against it for the top profile).
    const QVVector d = UnitDirection(m);
    const QVVector along = side == 0 ? d : QVVector(-d.x(), -d.y(), -d.z());
    AQVList<int> walls;
    walls.Append(start);
    QVCoEdge p(first);
    int closed = 0;
    for (int steps = 0; steps < kMaxWalkSteps && !closed; ++steps) {
        QVCoEdge n = p.GetNext();
        if (n.IsNull()) return 0;
        if (n.GetTag() == first) {
            closed = 1;
            break;
        }
        // One wall can have several co-edges in a row on the profile; they are passed without
        // adding a wall.
        if (IsOnFace(profile, n.GetMidPos(), QV_RESABS)) {
            p = n;
            continue;
        }
        const QVCoEdge e = GetPartnerCoEdge(n);
        // The edge between two walls must run along the direction in the expected sense; a slanted
        // edge or a missing partner ends the walk.
        if (e.IsNull() || (QVVector(e.GetMidTangent()) - along).len() >= QV_RESNOR) return 0;
        // The partner belongs to the neighbouring wall, so its successor is the first co-edge to
        // examine there.
        n = e.GetNext();
        if (n.IsNull()) return 0;
        if (n.GetTag() == first) {
            closed = 1;
            break;
        }
        const int face = n.GetFace().GetTag();
        int found = 0;
        const QVPosition mid = n.GetMidPos();
        const QVCoEdge nearest = GetNearestCoEdgeOfFace(profile, mid);
        QVPosition closest;
        // Compares with the nearest edge of the profile face, at ten times the tolerance used by
        // the tests on the face itself.
        if (!nearest.IsNull() && GetClosestPointOnEdge(nearest.GetEdge(), mid, closest, nullptr) &&
            (closest - mid).len() < 10 * QV_RESABS) {
            // Back on the first wall the walk goes on along it to the co-edge it started from.
            if (walls.Find(face) && face != start) return 0;
            if (face != start) walls.Append(face);
            found = 1;
        } else if (side == 1) {
            // On the top side the co-edge after the crossing need not lie on the profile. The loop
            // of the new wall is followed until a co-edge ends on the profile face, and the walk
            // goes on from there; coming back to e or meeting a known wall means failure.
            int guard = 0;
            for (QVCoEdge q = n; !q.IsNull() && q.GetTag() != e.GetTag() && guard < kMaxWalkSteps;
                 q = q.GetNext(), ++guard) {
                if (!IsOnFace(profile, GetCoEdgeEndPos(q), QV_RESABS)) continue;
                const int wall = q.GetFace().GetTag();
                if (walls.Find(wall)) break;
                walls.Append(wall);
                n = q;
                found = 1;
                break;
            }
        }
        if (!found) return 0;
        p = n;
        if (p.GetTag() == first) closed = 1;
    }
    // Running into the step limit leaves the ring open and counts as failure.
    if (!closed) return 0;
    // In a wall's loop the bottom and top edges run in opposite senses, so the bottom walk meets
    // the walls in reverse. Turning 70, 71, 72 into 72, 71, 70 gives both sides the same order.
    if (side == 0) {
        AQVList<int> reversed;
        for (int i = walls.GetCount() - 1; i >= 0; --i) reversed.Append(walls[i]);
        walls = reversed;
    }
    m->SetProfileSheetFaces(walls);
    return 1;
}
