// The sweep mapper: turns the shell faces the user picked (and the end face, when one was picked)
// into one swept cut or swept boss feature. The interactive process gets it from the mapper
// registry (RegisterSweepMappers), gives it the picked faces and end face and calls its local
// entry; the whole-body entry recognizes nothing.
#pragma once

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"
#include "process/CMfgMappingContext.h"
#include "process/CMfgModuleMapper.h"

class QVProfileSegment;

class SweepRecognizerSettings;
class WQCSweepFeature;

class CMfgSweepMapper : public CMfgModuleMapper {
public:
    CMfgSweepMapper() = default;
    // Empties the recognizers' face-property, entity-list, entity-map, record, array and pocket-id
    // caches.
    ~CMfgSweepMapper() override;

    // Does nothing: 0.
    int Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) override;
    // Recognizes one sweep from the faces (of the working body) and appends the new sweep feature,
    // whose faces name the user's body. The out body is the working body. 1 when a feature was
    // made and for a null working body; 0 without a context, when no sweep is recognized, when
    // the user stops at the start and when no feature could be made of the sweep.
    int MapLocal(AQVList<int>& faces, int* workBody, CMfgPtrList& features, int* outBody,
                 CMfgMappingContext* context) override;

    // A copy of the faces.
    void SetPickedFaces(const AQVList<int>& faces) { pickedFaces = faces; }
    void GetPickedFaces(AQVList<int>& faces) const { faces = pickedFaces; }
    // A face of the working body; 0 for none.
    void SetEndFace(int face) { endFace = face; }
    int GetEndFace() const { return endFace; }

    // The single picked face taken as the floor of a cut channel: its convex neighbours seed a
    // face set that grows ring by ring while the start profile grows. 1 with the best sweep.
    int RecognizeFromBottomFace(const AQVList<int>& faces, WQCSweepFeature** sweep,
                                const SweepRecognizerSettings& settings);
    // The faces across the outer loops that meet the face along a convex or smooth convex edge.
    static AQVList<int> FindConvexNeighbours(int face);
    // Makes the sweep feature of the recognized sweep; null when the factory makes none.
    CMfgFeature* CreateSweepFeature(const CMfgFaceMap& context, WQCSweepFeature* sweep, int volumeType);
    // The n + 1 path nodes and the n curve tags of the segments; 0 (both null) when a segment does
    // not start where the previous one ended. The caller frees both with delete[].
    static int BuildPathArrays(const AQVList<QVProfileSegment*>& segments, double*& points, int*& curves);

private:
    int Recognize(const AQVList<int>& faces, WQCSweepFeature** sweep, const SweepRecognizerSettings& settings);
    int GrowSweepFaceSet(AQVList<int>& current, AQVList<int>& left, AQVList<int>& right, const AQVList<int>& seeds,
                         WQCSweepFeature** best, const SweepRecognizerSettings& settings);
    static void ExpandSideFaces(const AQVList<int>& current, AQVList<int>& left, AQVList<int>& right,
                                const AQVList<int>& seeds);
    CMfgProcess* OwningProcess() const;

    AQVList<int> pickedFaces;
    int endFace = 0;
};
