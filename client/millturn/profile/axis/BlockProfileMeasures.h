// The measures of a block-profile run kept for a later run on a body of the very same shape.
//
// A turning run builds the block profile of the part's faces more than once: for its regions on the
// part, then for a region again on the working copy of the part. When the region holds every face,
// the second run measures the same faces of a body of the same shape, in the same place about the
// same axis, again: the candidate faces and each face's axial interval and radius come out as
// before. The measures depend on the working body's shape, on the faces asked, on the run's
// settings and on the tolerances alone, so they are kept by the record of the working body (the
// part's copy in the axis frame) with the places of the faces in its lists, and a run whose
// working body has a record equal to the last digit, under the same settings, takes them instead
// of measuring. The meridian curves of faces of revolution are kernel curves of the run: they are
// always made anew.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "containers/AQVList.h"
#include "millturn/profile/axis/AaqvBlockProfileBuilder.h"

class BlockProfileMeasures {
public:
    // The measures of a run on the working faces (of one body) under the settings: those of an
    // earlier run of the same shape when one is kept, else an empty set that the run fills in.
    // Faces of no body, or of several, keep nothing.
    BlockProfileMeasures(const AQVList<int>& workFaces, const std::vector<double>& settings);
    ~BlockProfileMeasures();
    BlockProfileMeasures(const BlockProfileMeasures&) = delete;
    BlockProfileMeasures& operator=(const BlockProfileMeasures&) = delete;

    // 1 when the candidates of a kept run are known; candidates receives them, in their order.
    int KeptCandidates(AQVList<int>& candidates) const;
    void KeepCandidates(const AQVList<int>& candidates);
    // 1 when the span measure of the face is known: made tells whether the face gave a span, span
    // receives it (with the face itself).
    int KeptFaceSpan(const QVFace& face, int& made, AaqvBpFaceSpan& span) const;
    void KeepFaceSpan(const QVFace& face, int made, const AaqvBpFaceSpan& span);
    // Keeps the measures of a run that measured them (a run answered from kept measures keeps
    // nothing new).
    void Commit();

    struct Kept;

private:
    int PlaceOf(int face) const;

    std::unique_ptr<Kept> m_fresh;       // the measures this run makes, kept at Commit
    std::shared_ptr<const Kept> m_kept;  // the measures of an earlier run of the same shape
    std::vector<int> m_faces;               // the working body's faces in its order
    std::unordered_map<int, int> m_places;  // their places in that list
};

// The block-profile runs that chose their candidate faces themselves (not from a kept run) since
// the process started, for tests.
int BlockProfileMeasuredRunCount();
// Drops every kept measure.
void ForgetBlockProfileMeasures();
