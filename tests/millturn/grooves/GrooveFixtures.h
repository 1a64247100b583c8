// Grooved turned parts laid out in the profile plane of the groove code: the half profile in the
// XY plane (y >= 0, turning axis X, lengths in metres) revolved a quarter turn about X toward -Z
// with OCCT, so that the profile itself is a planar face of the solid with normal +Z whose
// neighbours across its edges are the part's turned faces. Also the groove record of a run of the
// profile's chain, built as the groove recognizer builds it for a template match.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"

namespace groovetest {

// One corner of a half profile; the segment to it from the previous corner is a line, or an arc
// through (midX, midY) when arc is set.
struct ProfileCorner {
    double x, y;
    bool arc = false;
    double midX = 0.0, midY = 0.0;
};

// The solid of the profile revolved a quarter turn, with bsurface on B-surfaces and B-curves only;
// 0 when OCCT or the bridge fails.
int MakeProfileSolid(const std::vector<ProfileCorner>& corners, bool bsurface = false);
// The solid of the profile revolved a full turn about X: the turned part itself.
int MakeTurnedSolid(const std::vector<ProfileCorner>& corners, bool bsurface = false);
// The solid's face in z = 0 (the profile); null when there is none.
QVFace ProfileFaceOf(int body);

// A solid with its profile chain, classified.
struct ProfilePart {
    int body = 0;
    std::unique_ptr<AaqvProfile> profile;
    ~ProfilePart();
};
std::unique_ptr<ProfilePart> MakeProfilePart(const std::vector<ProfileCorner>& corners, bool bsurface = false);

// The vertex of the chain at (x, y); null when none.
AaqvVertex* VertexAt(const AaqvProfile& profile, double x, double y);
// The chain's text from a vertex for count entities: "V1 E1G V0 ...".
std::string ChainText(const AaqvEntity* from, int count);
// Whether the named template of the library holds from the vertex on (relaxed constraints by
// their alternatives).
bool TemplateHoldsAt(const char* name, const AaqvVertex* from);

// The record of the run of 2 n + 1 entities from the vertex, as a template match gives it: named,
// class 0, wall roles assigned, opening direction and closing point computed (which measures it).
// virtualSide is the index of the edge standing for a missing side (-1 none).
std::unique_ptr<AaqvFeature> MakeGrooveRecord(const char* name, AaqvVertex* from, int edges, int virtualSide = -1);

// The fixtures of the tests, in metres.
std::vector<ProfileCorner> ORingGrooveShaft();
std::vector<ProfileCorner> RetainingRingGrooveShaft();
std::vector<ProfileCorner> UndercutShaft();
std::vector<ProfileCorner> FaceGrooveShaft();
std::vector<ProfileCorner> ChamferedGrooveShaft();
// O-ring grooves whose bottom corners are filleted (radius 0.5 mm, and 0.2 mm for the fine one).
std::vector<ProfileCorner> FilletedGrooveShaft();
std::vector<ProfileCorner> FinelyFilletedGrooveShaft();
std::vector<ProfileCorner> BoreGrooveBushing();

}  // namespace groovetest
