// A work scope of chamfer and fillet recognition over one body: a caller that asks the recognizer
// about the faces of a body one at a time opens one, and the runs made while it lasts share what
// does not depend on the run.
//
// - The side geometry of a coedge (at its middle, or at a parameter) is kept across the runs while
//   the kernel's shape revision stays the number it was taken at: any change of a topology or a
//   geometry of the session (a face deleted, a heal, a roll-back) drops all of it. So is a coedge's
//   width across its face, measured from the side geometries of the face's boundary: each run
//   measures every coedge of each neighbour it tests, and the neighbours of one face are the
//   neighbours of the next.
// - The working records of the edges live in the scope's table instead of kernel attributes, and
//   the face attributes made are listed there, so that the clean-up at the end of a run removes
//   what the run made and does not walk the whole body. This holds only once a clean-up has walked
//   the body (the attributes some earlier run left are gone then) and while the shape revision has
//   not changed since; until then, and after such a change, the runs keep their data on kernel
//   attributes and the clean-up walks the body, as without a scope.
//
// A run in the scope gives what a run without one gives. Scopes nest: one over the body of the scope
// open adds nothing, one over another body is the active one until it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CflEdgeRecords;
class CflFaceAttrib;
class QVCoEdge;
class QVEdge;
class QVFace;
struct CflSideGeom;

class CflWorkScope {
public:
    // A scope over the body (tag 0: none while it lasts).
    explicit CflWorkScope(int body);
    ~CflWorkScope();
    CflWorkScope(const CflWorkScope&) = delete;
    CflWorkScope& operator=(const CflWorkScope&) = delete;

    // What the active scope did so far, for tests and measurements.
    struct Counts {
        long sideGeomsKept = 0;    // side geometries taken from the scope
        long sideGeomsMade = 0;    // side geometries evaluated and kept
        long widthsKept = 0;       // widths across a face taken from the scope
        long widthsMade = 0;       // widths across a face measured and kept
        long smoothListsKept = 0;  // smooth-coedge lists of a face taken from the scope
        long smoothListsMade = 0;  // smooth-coedge lists of a face found and kept
        long springTestsKept = 0;  // chamfer spring tests answered from the scope
        long springTestsMade = 0;  // chamfer spring tests made and kept
        long revisionChanges = 0;  // shape revision changes seen (each drops the kept data)
        long narrowCleanUps = 0;   // clean-ups that removed only what their run made
        long bodyCleanUps = 0;     // clean-ups that walked the body
    };
    // The counts of the active scope; zero when none is open.
    static Counts GetCounts();

    // The shared data of the active scope, or null (for the functions below).
    struct State;
    static State* ActiveState();

private:
    CflWorkScope* m_previous = nullptr;
    std::unique_ptr<State> m_state;
};

// The recognizer's side of the scope (CflWorkAttribs, CflRecognizer); each answers as if no scope
// were open when none is, or when the scope keeps nothing now.
namespace cfl_work {

// The kept side geometry of the coedge at its middle (t null) or at *t: true when found.
bool FindSideGeom(const QVCoEdge& coedge, const double* t, CflSideGeom& geom);
// Keeps a side geometry evaluated while the shape revision was `revision`.
void KeepSideGeom(const QVCoEdge& coedge, const double* t, const CflSideGeom& geom, std::uint64_t revision);
// The shape revision the side geometry is evaluated at; 0 when no scope keeps it.
std::uint64_t SideGeomRevision();
// The kept width of the coedge across its face: true when found.
bool FindAcrossWidth(int coedge, double& width);
// Keeps a width measured while the shape revision was `revision` (see SideGeomRevision).
void KeepAcrossWidth(int coedge, double width, std::uint64_t revision);
// A chamfer spring test's question: the coedge, whether the partner's width ratio is tested, and
// the parameters the test reads.
struct SpringTestKey {
    int coedge = 0;
    int withRatio = 0;
    double minEdgeAngle = 0.0, maxEdgeAngle = 0.0, flatTolerance = 0.0, maxWidth = 0.0, widthRatio = 0.0;
    bool operator<(const SpringTestKey& other) const;
};
// The kept answer of the spring test and the width it found: true when found.
bool FindSpringTest(const SpringTestKey& key, int& result, double& width);
// Keeps it, found while the shape revision was `revision` (see SideGeomRevision).
void KeepSpringTest(const SpringTestKey& key, int result, double width, std::uint64_t revision);
// The kept tags of the smooth coedges among the face's loops of kind `list`: true when found.
bool FindSmoothCoEdges(int face, int list, std::vector<int>& coedges);
// Keeps them, found while the shape revision was `revision` (see SideGeomRevision).
void KeepSmoothCoEdges(int face, int list, const std::vector<int>& coedges, std::uint64_t revision);

// True when the scope holds the working data of the runs now (then the two below answer).
bool HoldsWorkData();
// The edge's records in the scope, made when missing.
CflEdgeRecords* EdgeRecordsOf(const QVEdge& edge);
// The face's attribute as the scope lists it, found or made (and listed) when missing.
CflFaceAttrib* FaceAttribOf(const QVFace& face);
// The edge's records or the face's attribute go from the scope's lists (the caller removes them).
void ForgetEdge(int edge);
void ForgetFace(int face);

// The clean-up of a run on the body: true when the scope removed what the run made, and nothing
// else is to be done; false when the body is to be walked, after which BodyCleanedUp follows.
bool CleanUpRun(int body);
void BodyCleanedUp(int body);

}  // namespace cfl_work
