// Hole chains that no compound-hole template took become plain machining hole chains, grooves
// become machining groove features, and the features made from chains are related to one another;
// chains that are not mapped are deleted with their holes.
#include <cmath>
#include <memory>

#include "Chamfil/Recognise/CflChainBuilder.h"
#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgHoleGrooveFeature.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVTolerance.h"
#include "holes/mapping/CMfgHoleMapper.h"
#include "modelutil/TopologyAccessors.h"
#include "process/CMfgMappingContext.h"

namespace {

// The feature the map holds for the chain, or null.
CMfgFeature* MappedChainFeature(CMfgHoleChainFeatureMap& map, QVHoleChain* chain) {
    CMfgFeature* feature = nullptr;
    if (!chain || !map.Lookup(chain, feature)) return nullptr;
    return feature;
}

// The recognizer holes of a chain feature's hole features.
void HolesOfChainFeature(CMfgFeature* feature, AQVList<QVHoleFeature*>& holes) {
    // A feature that is not a CMfgHoleChain adds nothing, which makes ChainsShareEndFaces answer 0
    // for it.
    auto* chain = dynamic_cast<CMfgHoleChain*>(feature);
    if (!chain) return;
    CMfgPtrList members;
    chain->GetHoleFeatures(members);
    for (CMfgPtrList::POSITION pos = members.GetHeadPosition(); pos;) {
        auto* member = dynamic_cast<CMfgHoleFeature*>(static_cast<CMfgFeature*>(members.GetNext(pos)));
        if (member && member->GetHoleFeature()) holes.Add(member->GetHoleFeature());
    }
}

}  // namespace

// Makes one chain feature per chain with one hole feature per hole and enters it in the map, which
// MapHoleGrooves and SetChainRelations read later. The result tells whether m_simpleHoleChains
// holds anything; the list is not emptied here, so entries already in it count too.
int CMfgHoleMapper::MapSimpleHoleChains(AQVList<QVHoleChain*>& chains, CMfgHoleChainFeatureMap& map,
                                        AQVList<QVHoleChain*>& leftovers) {
    CMfgFeatureFactory factory;
    int copyBody = 0;
    AQVOrderedMap<int, int> faceMap;
    if (m_associateFilletInfo == 1) {
        if (chains.GetCount() == 0) return 0;
        AQVList<int> faces;
        // The first face of the first chain decides which body is copied; the other chains are
        // taken to lie on the same body.
        if (chains[0]) chains[0]->GetAllFaces(faces, 0);
        if (faces.GetCount() > 0) {
            QVBody body = GetBodyOfFace(QVFace(faces[0]));
            // AttachBlendInfo removes blends from the body it works on, so it gets a copy and the
            // working body keeps its faces. The map built below translates face tags of the
            // working body into those of the copy.
            QVBody copy = body.Copy();
            copyBody = copy.GetTag();
            if (copyBody != 0) {
                aqv_cfl_initialize();
                int from = body.GetTag(), to = copyBody;
                CMfgMappingContext temporary(from);
                faceMap = temporary.BuildFaceMap(&from, &to);
            }
        }
    }

    for (int i = 0; i < chains.GetCount(); ++i) {
        QVHoleChain* chain = chains[i];
        if (!chain) continue;
        // Chains of type 2 get no feature and are handed over for deletion. AddUnique matters
        // because a chain listed twice would be freed twice.
        if (chain->chainType == 2) {
            leftovers.AddUnique(chain);
            continue;
        }
        // A chain without holes gets neither a feature nor a place among the leftovers, so this
        // method leaves its disposal to others.
        if (chain->GetHoleCount() == 0) continue;
        // The number passed to the factory selects the class: 2 is expected to give a hole chain,
        // 1 a hole and, in MapHoleGrooves, 55 a groove. The cast checks this, and a mismatch skips
        // the item.
        auto* chainFeature = dynamic_cast<CMfgHoleChain*>(factory.CreateFeature(2, nullptr));
        if (!chainFeature) continue;
        chainFeature->SetCategory(0);
        chainFeature->SetHoleChain(chain);
        CMfgPtrList members;
        for (int h = 0; h < chain->holes.GetCount(); ++h) {
            QVHoleFeature* hole = chain->holes[h];
            if (!hole) continue;
            auto* holeFeature = dynamic_cast<CMfgHoleFeature*>(factory.CreateFeature(1, nullptr));
            if (!holeFeature) continue;
            holeFeature->SetCategory(0);
            // Must come before AttachBlendInfo, which reads the recognizer hole back from the
            // feature and does nothing without it.
            holeFeature->SetHoleFeature(hole);
            holeFeature->SetParentChain(chainFeature);
            if (m_associateFilletInfo == 1 && copyBody != 0) AttachBlendInfo(holeFeature, faceMap, copyBody);
            members.AddTail(holeFeature);
        }
        chainFeature->AddHoleFeatures(members);
        map[chain] = chainFeature;
        m_simpleHoleChains.AddTail(chainFeature);
        // Runs after AddHoleFeatures because it reads the members back from the chain feature.
        FlagWiderHoles(chainFeature);
    }

    // The same condition under which the blend library was started and the copy made, so start and
    // stop stay paired. The copy serves all holes and can go only after the last one.
    if (m_associateFilletInfo == 1 && copyBody != 0) {
        aqv_cfl_terminate();
        QVBody(copyBody).DeleteBody();
    }
    return m_simpleHoleChains.GetCount() > 0 ? 1 : 0;
}

// Finds the blends around one hole on the copy body, suppresses them there and stores the first
// usable one in the feature. A hole gets at most one blend record, and none when no blend is
// found.
void CMfgHoleMapper::AttachBlendInfo(CMfgHoleFeature* feature, AQVOrderedMap<int, int>& faceMap, int copyBody) {
    QVHoleFeature* hole = feature ? feature->GetHoleFeature() : nullptr;
    if (!hole) return;
    // The bottom faces at both ends are searched as well as the wall, since a blend may sit
    // between the wall and a bottom.
    AQVList<int> faces(hole->faces);
    faces.AddAllUnique(hole->end1BottomFaces);
    faces.AddAllUnique(hole->end2BottomFaces);
    if (faces.GetCount() == 0) return;

    AQVList<int> copyFaces;
    QVBody copy(copyBody);
    QVTagList bodyTags;
    // The faces are read anew for each hole: suppressions made for earlier holes change the copy,
    // and a translated tag that is no longer on it must not reach the recognizer.
    copy.GetAllFaces(bodyTags);
    AQVList<int> bodyFaces;
    for (int i = 0; i < bodyTags.num_entry(); ++i) bodyFaces.Add(bodyTags[i]);
    for (int i = 0; i < faces.GetCount(); ++i) {
        int translated = 0;
        if (faceMap.Lookup(faces[i], translated) && bodyFaces.Find(translated)) copyFaces.AddUnique(translated);
    }
    // The blends on the kept faces (chamfers too: a chamfered entry is described like a fillet),
    // chained and taken off the copy body, which keeps the suppression for the later holes.
    AQVList<CflFeature*> blends;
    AQVList<CflChain*> chains;
    aqv_cfl_recognize_chamfers_fillets(copyFaces, blends, nullptr, nullptr, nullptr);
    CflChainBuilder().BuildChains(blends, chains);
    aqv_cfl_suppress_chains(copyBody, chains, nullptr);

    bool done = false;
    for (int c = 0; c < chains.GetCount() && !done; ++c) {
        CflChain* chain = chains[c];
        if (!chain) continue;
        const AQVList<CflFeature*> members = chain->GetFeatures();
        for (int b = 0; b < members.GetCount() && !done; ++b) {
            CflFeature* blend = members[b];
            if (!blend) continue;
            CMfgHoleBlendInfo info;
            // A suppressed chain left a sharp edge: its middle and that point on the hole's axis.
            if (chain->IsSuppressed() && blend->GetEdgeFeatures()) {
                const AQVList<CflEdgeFeature*>& created = *blend->GetEdgeFeatures();
                // A missing first edge passes over this blend in favour of the next one. With no
                // created edges at all, the blend is still recorded, but without its two points.
                if (created.GetCount() > 0 && !created[0]) continue;
                if (created.GetCount() > 0) {
                    const QVPosition mid = created[0]->GetMidPosition();
                    QVPosition axisPoint;
                    feature->GetAxisPosition(axisPoint);
                    double dir[3] = {0.0, 0.0, 0.0};
                    feature->GetDirection(dir);
                    const double len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
                    // Projects the edge's middle onto the hole axis. Dividing by the squared
                    // length makes it work for a direction that is not a unit vector: with axis
                    // point (0,0,0), direction (0,0,2) and middle (3,0,8), t is 16 / 4 = 4 and the
                    // axis point found is (0,0,8). A zero direction leaves t at 0, which gives the
                    // axis position itself.
                    double t = 0.0;
                    if (len > 0.0)
                        t = ((mid.x() - axisPoint.x()) * dir[0] + (mid.y() - axisPoint.y()) * dir[1] +
                             (mid.z() - axisPoint.z()) * dir[2]) / (len * len);
                    const double axisAt[3] = {axisPoint.x() + t * dir[0], axisPoint.y() + t * dir[1],
                                              axisPoint.z() + t * dir[2]};
                    const double at[3] = {mid.x(), mid.y(), mid.z()};
                    info.SetBlendPoint(at);
                    info.SetAxisPoint(axisAt);
                }
            }
            // A temporary wrapper, used only to read the blend's kind, geometry and values through
            // the feature interface.
            CMfgFilletFeature fillet;
            fillet.SetCflFeature(blend);
            info.SetSizeSign(fillet.GetAngleType());
            info.SetBlendType(fillet.GetKind());
            info.SetGeomKind(fillet.GetGeometryType());
            // Type 1 stores a radius and type 2 a pair of set-backs. For other types, or when the
            // values cannot be read, the sizes are left as the record was created.
            if (info.GetBlendType() == 1) {
                double radius = 0.0;
                if (GetFilletRadius(&fillet, radius)) info.SetFirstSize(radius);
            } else if (info.GetBlendType() == 2) {
                AQVList<int> sideTwo;
                fillet.GetSideTwoFaces(sideTwo);
                int onSideTwo = 0;
                for (int f = 0; f < faces.GetCount() && !onSideTwo; ++f)
                    if (sideTwo.Find(faces[f])) onSideTwo = 1;
                double first = 0.0, second = 0.0;
                if (GetChamferSetbacks(&fillet, first, second, onSideTwo)) {
                    info.SetFirstSize(first);
                    info.SetSecondSize(second);
                }
            }
            // The blend belongs to `blends`, which frees it below, so the wrapper lets go of it
            // before leaving scope.
            fillet.SetCflFeature(nullptr);
            feature->SetEdgeBlendInfo(info);
            feature->SetHasEdgeBlendInfo(1);
            done = true;
        }
    }
    // The chains point to the blends: they go first.
    chains.DeleteAll();
    blends.DeleteAll();
}

// Answers only for geometry type 1 with one to eight values; otherwise it returns 0 and leaves
// `radius` as it was.
int CMfgHoleMapper::GetFilletRadius(CMfgFilletFeature* fillet, double& radius) {
    if (!fillet || fillet->GetGeometryType() != 1 || fillet->GetValueCount() < 1) return 0;
    double values[8] = {0};
    // GetValues fills the fixed array without being told its size, so the count has to be checked
    // before the call.
    if (fillet->GetValueCount() > 8) return 0;
    fillet->GetValues(values);
    radius = values[0];
    return 1;
}

// Solves the triangle formed by the chamfer, of width p[0], and the two set-backs. The angles a
// and b lie at the chamfer's ends and g is the one opposite it; d is sin² g, and the expressions
// reduce to width * sin(a) / sin(g) and width * sin(b) / sin(g). On 0 the outputs are unchanged.
int CMfgHoleMapper::GetChamferSetbacks(CMfgFilletFeature* fillet, double& first, double& second, int sideTwo) {
    if (!fillet || fillet->GetGeometryType() != 4 || fillet->GetValueCount() < 3 || fillet->GetValueCount() > 8) return 0;
    double p[8] = {0};
    fillet->GetValues(p);
    // The flag swaps the two angles and so the two results. With width 2, p[1] = 30 degrees and
    // p[2] = 60 degrees (held in radians), g is 90 degrees: flag 0 gives about 1.732 and 1, flag 1
    // gives 1 and about 1.732.
    const double a = sideTwo ? p[1] : p[2];
    const double b = sideTwo ? p[2] : p[1];
    const double g = 3.14159265358979 - std::fabs(a) - std::fabs(b);
    const double d = 1.0 - std::cos(g) * std::cos(g);
    // Two faces meeting at a straight angle leave no set-backs to tell.
    if (std::fabs(d) < 1e-12) return 0;
    first = p[0] * (std::cos(b) + std::cos(g) * std::cos(a)) / d;
    second = p[0] * (std::cos(a) + std::cos(g) * std::cos(b)) / d;
    return 1;
}

// Measures each hole against the end 2 radius of the chain's first hole. With 5 there, a hole with
// radii 3 and 8 is flagged and one with 5 and 4 is not. The first hole is tested too, so one
// narrowing from 6 to 5 flags itself.
void CMfgHoleMapper::FlagWiderHoles(CMfgHoleChain* chain) {
    if (!chain) return;
    CMfgPtrList members;
    chain->GetHoleFeatures(members);
    if (members.IsEmpty()) return;
    CMfgPtrList::POSITION head = members.GetHeadPosition();
    auto* first = dynamic_cast<CMfgHoleFeature*>(static_cast<CMfgFeature*>(members.GetNext(head)));
    if (!first) return;
    const double r = first->GetEnd2Radius();
    for (CMfgPtrList::POSITION pos = members.GetHeadPosition(); pos;) {
        auto* member = dynamic_cast<CMfgHoleFeature*>(static_cast<CMfgFeature*>(members.GetNext(pos)));
        if (!member) continue;
        member->SetWiderFlag(member->GetEnd1Radius() > r + QV_RESABS || member->GetEnd2Radius() > r + QV_RESABS ? 1 : 0);
    }
}

// Needs the map filled by the chain mapping beforehand, because a chain without an entry is passed
// over and the groove simply lacks that relation. Returns 0 only for an empty list, not when no
// feature could be made.
int CMfgHoleMapper::MapHoleGrooves(AQVList<QVHoleGrooveFeature*>& grooves, CMfgHoleChainFeatureMap& map,
                                   CMfgPtrList& out) {
    if (grooves.GetCount() == 0) return 0;
    CMfgFeatureFactory factory;
    for (int i = 0; i < grooves.GetCount(); ++i) {
        QVHoleGrooveFeature* groove = grooves[i];
        if (!groove) continue;
        auto* feature = dynamic_cast<CMfgHoleGrooveFeature*>(factory.CreateFeature(55, nullptr));
        if (!feature) continue;
        feature->SetCategory(0);
        feature->SetHoleGroove(groove);
        // The chains that hold the groove become its parents, and the chains in endingChains
        // become its children. Each link is entered on both features so that it can be followed
        // either way.
        for (int c = 0; c < groove->holdingChains.GetCount(); ++c) {
            CMfgFeature* holder = MappedChainFeature(map, groove->holdingChains[c]);
            if (!holder) continue;
            holder->AddChildFeature(feature);
            feature->AddParentFeature(holder, 0);
        }
        for (int c = 0; c < groove->endingChains.GetCount(); ++c) {
            CMfgFeature* ending = MappedChainFeature(map, groove->endingChains[c]);
            if (!ending) continue;
            feature->AddChildFeature(ending);
            ending->AddParentFeature(feature, 0);
        }
        out.AddTail(feature);
    }
    return 1;
}

// Run this after all chains have their features: a relation is set only when both chains are in
// the map.
int CMfgHoleMapper::SetChainRelations(AQVList<QVHoleChain*>& chains, CMfgHoleChainFeatureMap& map) {
    for (int i = 0; i < chains.GetCount(); ++i) {
        QVHoleChain* chain = chains[i];
        CMfgFeature* f = MappedChainFeature(map, chain);
        if (!f) continue;
        // GetEndsOnChains and GetAdjacentChains hand over a list that the caller must free, and
        // may give null, hence the owning pointers and the null tests in the loops. A null chain
        // never gets this far, since it has no mapped feature.
        std::unique_ptr<AQVList<QVHoleChain*>> endsOn(chain->GetEndsOnChains());
        for (int k = 0; endsOn && k < endsOn->GetCount(); ++k) {
            CMfgFeature* g = MappedChainFeature(map, (*endsOn)[k]);
            if (!g || g == f) continue;
            // The chain ended on becomes the parent. The link is marked 2 when the two features
            // share a face in the sense of ChainsShareEndFaces, else 1.
            f->AddParentFeature(g, ChainsShareEndFaces(f, g) ? 2 : 1);
            g->AddChildFeature(f);
        }
        std::unique_ptr<AQVList<QVHoleChain*>> adjacent(chain->GetAdjacentChains());
        for (int k = 0; adjacent && k < adjacent->GetCount(); ++k) {
            CMfgFeature* h = MappedChainFeature(map, (*adjacent)[k]);
            if (!h || h == f) continue;
            f->AddInteractingFeature(h);
            h->AddInteractingFeature(f);
        }
    }
    return 1;
}

// The order of the arguments matters: bottom faces are taken from g and end faces from f, so
// swapping them can change the answer. SetChainRelations passes the chain that ends on the other
// as f.
int CMfgHoleMapper::ChainsShareEndFaces(CMfgFeature* f, CMfgFeature* g) {
    if (!f || !g) return 0;
    AQVList<QVHoleFeature*> gHoles, fHoles;
    HolesOfChainFeature(g, gHoles);
    HolesOfChainFeature(f, fHoles);
    AQVList<int> bottoms, ends;
    for (int i = 0; i < gHoles.GetCount(); ++i) {
        bottoms.AddAllUnique(gHoles[i]->end1BottomFaces);
        bottoms.AddAllUnique(gHoles[i]->end2BottomFaces);
    }
    for (int i = 0; i < fHoles.GetCount(); ++i) {
        ends.AddAllUnique(fHoles[i]->end1Faces);
        ends.AddAllUnique(fHoles[i]->end2Faces);
    }
    for (int i = 0; i < bottoms.GetCount(); ++i)
        if (ends.Find(bottoms[i])) return 1;
    return 0;
}

// The holes go before their chain because they are found through it. The list must not name a
// chain twice, as the second visit would read a deleted one.
void CMfgHoleMapper::DeleteChainsAndHoles(AQVList<QVHoleChain*>& chains) {
    for (int i = 0; i < chains.GetCount(); ++i) {
        QVHoleChain* chain = chains[i];
        if (!chain) continue;
        AQVList<QVHoleFeature*> holes(chain->holes);
        aqv_delete_hole_features(&holes);
        AQVList<QVHoleChain*> one;
        one.Add(chain);
        aqv_delete_hole_chains(&one);
    }
    // Emptied so that the caller is not left with pointers to deleted chains.
    chains.RemoveAll();
}
