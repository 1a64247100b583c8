// The sweep mapper: turns the shell faces the user picked (and the end face, when one was picked)
// into one swept cut or swept boss feature. Only the interactive process creates it and calls its
// local entry; the whole-body entry recognizes nothing.
//
// The sweep recognizer itself is not part of this build: the local entry reports its progress
// events, lets the user stop, and then finds no sweep (answer 0, no feature).
#pragma once

#include "containers/AQVList.h"
#include "process/CMfgModuleMapper.h"

class CMfgSweepMapper : public CMfgModuleMapper {
public:
    CMfgSweepMapper() = default;
    // Empties the recognizers' face-property, entity-list, entity-map, record and array caches.
    ~CMfgSweepMapper() override;

    // Does nothing: 0.
    int Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) override;
    // The out body is the working body. 1 for a null working body and when the user stops at the
    // start; 0 without a context and when no sweep is recognized.
    int MapLocal(AQVList<int>& faces, int* workBody, CMfgPtrList& features, int* outBody,
                 CMfgMappingContext* context) override;

    // A copy of the faces.
    void SetPickedFaces(const AQVList<int>& faces) { pickedFaces = faces; }
    void GetPickedFaces(AQVList<int>& faces) const { faces = pickedFaces; }
    // A face of the working body; 0 for none.
    void SetEndFace(int face) { endFace = face; }
    int GetEndFace() const { return endFace; }

private:
    AQVList<int> pickedFaces;
    int endFace = 0;
};
