// Feature volumes (AQV_AFF records) made by hand on the fixture parts: a working copy of the part
// whose faces link to the part's faces, the feature's faces in the first list and the faces
// around them in the second, with the roles a volume set-up gives them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SolidFixtures.h"
#include "ffeature/control/AqvAff.h"
#include "geometry/QVVector.h"

namespace solidtest {

struct VolumeDesc {
    int kind = 1;
    int category = 0;             // 0 blind, 1 double blind, 2 through
    int sense = 0;                // 0 depression, 1 protrusion
    QVVector axis{0.0, 0.0, 1.0};  // the direction of the feature's ends
    double angle = 1.5707963267949;
};

struct FeatureVolume {
    FeatureVolume() = default;
    ~FeatureVolume();
    FeatureVolume(const FeatureVolume&) = delete;
    FeatureVolume& operator=(const FeatureVolume&) = delete;

    FeaturePart part;
    int working = 0;      // the copy whose faces the record names
    AQV_AFF aff;
    double removed = 0.0;  // the volume between the part and the part without the feature
};

// Roles: a planar feature face square to the axis is an end (1), any other feature face a wall
// (0); a planar neighbour square to the axis is a cap (5), or for a through volume the first such
// along the axis the start (4) and the other the far end (5, or 7 for the virtual
// kinds 5 to 7); other neighbours are sides (3).
std::unique_ptr<FeatureVolume> MakeFeatureVolume(Feature feature, bool bsurface, const VolumeDesc& desc);
// The same for a part made otherwise; the volume takes the part over.
std::unique_ptr<FeatureVolume> MakeFeatureVolumeOf(FeaturePart part, const VolumeDesc& desc);

// The number of parts in the session.
int PartCount();

}  // namespace solidtest
