// A record's first feature, the slot alternatives chained behind a slot, and the two checks the
// create loop runs on a feature chain.
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVUnitVector.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "parameterizers/QVUtilPocketFeature.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "process/CMfgLocalProcess.h"
#include "process/CMfgProcess.h"

// Builds the first feature of a pocket record and judges a feature chain before it is accepted.
// CreateRecordFeature lets CreateMillingFeature fill the caller's pointer, and a feature of type 6
// goes on to AddSlotAlternatives while the record's virtual bottom flag is 0.
// ChooseSlotAlternativeState is a plain decision table that reads only its arguments.
// AcceptFeatureChain reads the recognition options first, then walks the chain and returns 1 at
// the first member that passes its filters.
int CMfgMcPocketMapper::CreateRecordFeature(CMfgMcPocketInfo* record, CMfgFeature*& feature) {
    if (!record)
        return 0;
    CreateMillingFeature(record, &feature);
    if (!feature)
        return 0;
    if (record->m_featureFlag == 1)
        if (auto* milling = dynamic_cast<CMfgMillingFeature*>(feature))
            milling->SetThroughMark(1);
    if (feature->GetType() == 6 && record->m_virtualBottom == 0)
        AddSlotAlternatives(feature, record);
    return 1;
}

// The rules are tried from top to bottom and the first match wins. State 5 overlaps the first
// three rules, so it must stay last: with sides 2, k 1, m 1, n 1, ends present and planarFaces 1
// the result is 3, but concave side blends rule that out and the same slot falls through to 5.
int CMfgMcPocketMapper::ChooseSlotAlternativeState(int sides, int k, int m, int n, int hasEnds,
                                                   int concaveSideBlends, int planarFaces,
                                                   int noPerpendicular) {
    if (sides >= 2 && k == 2 && m == 1 && n == 1)
        return 1;
    if (sides >= 1 && k == 3 && m == 1 && n == 1 && hasEnds)
        return 2;
    if (sides >= 2 && k == 1 && m <= 2 && n == 1 && hasEnds && !concaveSideBlends)
        return 3;
    if (sides >= 2 && k == 2 && m == 2 && n == 2)
        return noPerpendicular == 1 ? 4 : 0;
    if (planarFaces == 1 && m == 1)
        return 5;
    return 0;
}

int CMfgMcPocketMapper::AcceptFeatureChain(CMfgFeature* feature, int wholeChain) {
    if (!feature)
        return 0;
    CMfgRecognitionOptions options;
    // The automatic process takes precedence over the local one. With neither set, the options
    // keep the values they were constructed with.
    if (m_automaticProcess) {
        m_automaticProcess->GetOptions(options);
    } else if (m_localProcess) {
        m_localProcess->GetOptions(options);
    }
    GeneralRecognitionOptions mill;
    options.GetMillOptions(mill);

    CMfgLocalProcess* axisProcess = GetAxisLocalProcess();
    // The side fillets of the chain's head whose sides lie off the slot's sides count as walls.
    CMfgPtrList headFillets;
    if (auto* head = dynamic_cast<CMfgMillingFeature*>(feature))
        head->GetSideFilletFeatures(headFillets);

    CMfgPtrList members;
    members.AddTail(feature);
    if (wholeChain == 1) {
        CMfgFeature* next = nullptr;
        feature->GetNextFeature(next);
        // The guard ends the walk after 1000 followers, so a chain that loops back on itself
        // cannot hang here.
        for (int guard = 0; next && guard < 1000; ++guard) {
            members.AddTail(next);
            CMfgFeature* after = nullptr;
            next->GetNextFeature(after);
            next = after;
        }
    }
    for (auto pos = members.GetHeadPosition(); pos;) {
        auto* m = dynamic_cast<CMfgMillingFeature*>(static_cast<CMfgFeature*>(members.GetNext(pos)));
        // A member that is no milling feature is passed over; it does not reject the chain.
        if (!m)
            continue;
        if (m->IsOpenSlotWithIslands() && mill.GetOpenSlotsWithIslands() == 0)
            continue;
        if (m->IsGenericProtrusion() && mill.GetGenericProtrusions() == 0)
            continue;
        // Under a turning axis a slot that is only a floor around a turned face is no slot.
        if (m->GetType() == 6 && axisProcess) {
            double direction[3] = {0.0, 0.0, 0.0};
            double point[3] = {0.0, 0.0, 0.0};
            axisProcess->GetCAxis(direction, point);
            if (FloorLoopMeetsCoaxialFace(m, QVUnitVector(direction[0], direction[1], direction[2]),
                                          QVPosition(point[0], point[1], point[2])) == 1)
                continue;
        }
        // This test comes before the depth test, so such a member is accepted even with no depth.
        if (m->GetMillTurnFlat() != 0)
            return 1;
        // A depth below 1e-8 counts as none. Open slots with islands and type 8 are exempt from
        // this test.
        if (!m->IsOpenSlotWithIslands() && m->GetType() != 8 && m->GetMaxDepth() < 1e-8)
            continue;
        if (m->GetType() != 6)
            return 1;
        // The wall test of a slot: its curved walls must run along its direction.
        AQVList<int> walls, sides, floorFaces, ends, blends, topBottom;
        m->GetCSFs(walls);
        m->GetSSFs(sides);
        m->GetVSFs(sides);
        m->GetCEFs(floorFaces);
        m->GetSEFs(ends);
        m->GetSFFs(blends);
        m->GetTFFs(topBottom);
        m->GetBFFs(topBottom);
        QVUtilPocketFeature util(walls, sides, floorFaces, ends, blends, topBottom, 0);
        for (auto f = headFillets.GetHeadPosition(); f;) {
            auto* fillet = dynamic_cast<CMfgFilletFeature*>(static_cast<CMfgFeature*>(headFillets.GetNext(f)));
            if (!fillet)
                continue;
            AQVList<int> supports;
            fillet->GetSideOneFaces(supports);
            fillet->GetSideTwoFaces(supports);
            bool onSides = false;
            for (int i = 0; i < supports.GetCount() && !onSides; ++i)
                onSides = sides.Find(supports[i]) != 0;
            // One supporting face among the slot's sides is enough to keep the fillet out of the
            // walls.
            if (!onSides)
                fillet->GetBlendFaces(walls);
        }
        double dir[3] = {0.0, 0.0, 0.0};
        m->GetDirection(dir);
        QVPocketParameterizer parameterizer;
        // A result of 0 only rules out this member; the loop goes on to the next one.
        if (parameterizer.CheckPocketWallAxes(walls, &util, QVUnitVector(dir[0], dir[1], dir[2]), nullptr) !=
            0)
            return 1;
    }
    return 0;
}
