// The result of the section-based recognition of a swept cut from picked faces: the feature's
// faces, the removal volume and the piece of its section along the path plane, the planar section
// face of that piece, the path as co-edges of the section face, the profile cap of the volume and
// whether the two rails lie side by side.
//
// The record owns the two bodies it names (the removal volume and the section piece) and deletes
// them with itself; the face and co-edge tags are references into the part's body and into those
// two bodies, which it does not own. Whoever receives a record from the recognizer owns it.
#pragma once

#include "containers/AQVList.h"

class WQCSweepSectionResult {
public:
    // Both lists empty, every tag 0.
    WQCSweepSectionResult() = default;
    WQCSweepSectionResult(const WQCSweepSectionResult&) = delete;
    WQCSweepSectionResult& operator=(const WQCSweepSectionResult&) = delete;
    // Deletes the removal volume and the section piece from the kernel session.
    virtual ~WQCSweepSectionResult();

    // The lists are emptied, then every item of the given list appended.
    void SetFeatureFaces(const AQVList<int>& faces);
    void SetPathCoEdges(const AQVList<int>& coedges);
    void SetVolumeBody(int tag) { volumeBody = tag; }
    void SetProfileFace(int tag) { profileFace = tag; }
    void SetSectionBody(int tag) { sectionBody = tag; }
    void SetSectionFace(int tag) { sectionFace = tag; }
    void SetRailsAligned(int value) { railsAligned = value; }

    // The co-edges of the chosen rail, the sweep path, in rail order.
    const AQVList<int>& GetPathCoEdges() const { return pathCoEdges; }
    // The face of the removal volume on an end face's plane that shows the swept profile.
    int GetProfileFace() const { return profileFace; }
    int GetVolumeBody() const { return volumeBody; }
    // The body of the section that carries the section face.
    int GetSectionBody() const { return sectionBody; }
    // 1 when the end faces are parallel and the rails lie side by side.
    int GetRailsAligned() const { return railsAligned; }
    // The distinct side faces in the order given, then each end face that belongs to the cut.
    const AQVList<int>& GetFeatureFaces() const { return featureFaces; }
    int GetSectionFace() const { return sectionFace; }

private:
    AQVList<int> pathCoEdges;
    int profileFace = 0;
    int volumeBody = 0;
    int sectionBody = 0;
    int railsAligned = 0;
    AQVList<int> featureFaces;
    int sectionFace = 0;
};
