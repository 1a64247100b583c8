// Parts and a test mapper for the grouper's passes that measure or re-map faces.
#pragma once

#include <functional>
#include <vector>

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"
#include "grouping/CMfgGroupingMapper.h"

namespace groupingtest {

// A pocket cut radially into a solid cylinder of radius 10 and height 10 about z: everything of
// the cylinder between the half-planes at -20 and +20 degrees about z and outside radius 7 is
// removed, so its floor is the cylinder of radius 7 and its two walls lie in planes through the
// axis. With offsetWalls the cut is the band |y| < 2 on the +x side instead: walls parallel to the
// axis but off it.
struct CylinderPocket {
    int body = 0;
    int floor = 0;
    std::vector<int> walls;
};
CylinderPocket MakeCylinderPocket(int offsetWalls);

// A 10 x 10 x 10 block with a pocket 4 x 4 x 3 cut into its top: a planar floor and four walls.
struct BlockPocket {
    int body = 0;
    int floor = 0;
    std::vector<int> walls;
};
BlockPocket MakeBlockPocket();

// The block pocket with its floor cut by two lines across it into three strips, left to right
// along x.
struct StripFloorPocket {
    int body = 0;
    std::vector<int> strips;
    std::vector<int> walls;
};
StripFloorPocket MakeStripFloorPocket();

// A planar rectangular sheet [x0, x1] x [y0, y1] at height z (normal +z), and the top face of a
// block with that outline and its top at z (a planar face with normal +z).
int RectSheet(double x0, double x1, double y0, double y1, double z);
int RectTopFace(double x0, double x1, double y0, double y1, double z);

// The tags in a face list.
AQVList<int> ListOf(const std::vector<int>& tags);

// The surface radius of a cylindrical face, -1 for another face.
double CylinderRadius(int face);

// A mapper whose answers the test decides: each call is recorded and the maker fills the list.
class TestMapper : public CMfgGroupingMapper {
public:
    std::function<int(const AQVList<int>&, CMfgPtrList&, int through)> maker;
    std::vector<std::vector<int>> calls;
    std::vector<int> throughFlags;

    int MapFaces(const AQVList<int>& faces, int body, CMfgPtrList& out, const CMfgRecognitionOptions*) override;
    int MapFaceList(const AQVList<int>& faces, int body, CMfgPtrList& out, const CMfgRecognitionOptions*,
                    int through) override;
    int MakeFilletFeatures(const AQVList<int>& faces, CMfgPtrList& out) override;
};

}  // namespace groupingtest
