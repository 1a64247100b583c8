#include <gtest/gtest.h>

#include "KernelFixtures.h"
#include "featuremodel/PocketIdMarks.h"
#include "ProcessFixtures.h"
#include "RegionFixtures.h"
#include "modelutil/GeometryRecordCaches.h"
#include "process/CMfgModuleMapper.h"
#include "profiles/QVFaceUtil.h"

namespace {

class NoMapper : public CMfgModuleMapper {
public:
    int Map(int*, CMfgPtrList&, int*, CMfgMappingContext*) override { return 0; }
};

TEST(ModuleMapper, DestroyingAMapperEmptiesTheGeometryCaches) {
    const int block = processtest::MakeBlock();
    const int top = processtest::FaceWithNormal(block, 0, 0, 1);
    QVFaceUtil util;
    auto* mapper = new NoMapper;
    // What the mapper's recognizers cached about the body.
    EXPECT_NEAR(util.GetFacePlaneNormalCached(top).z(), 1.0, 1e-12);
    const QVTagList* coedges = nullptr;
    EXPECT_EQ(util.GetFaceCoEdgesCached(top, coedges), 4);
    AQVOrderedMap<int, QVPosition> points;
    points.SetAt(top, QVPosition(0, 0, 10));
    aqv_store_entity_map_cache(points);
    StoreGeometryRecord(top, new GeometryRecord);
    StoreSurfaceGeometryRecord(top, new SurfaceGeometryRecord);
    aqv_set_pocket_id_mark(7, 1);  // a pocket the recognizers built from two others

    delete mapper;
    aqv_copy_entity_map_cache(points);
    EXPECT_EQ(points.GetCount(), 0);
    EXPECT_EQ(GetGeometryRecordCount(), 0);
    EXPECT_EQ(GetSurfaceGeometryRecordCount(), 0);
    EXPECT_EQ(aqv_count_pocket_id_marks(), 0);
    EXPECT_EQ(aqv_get_pocket_id_mark(7), 0);
    EXPECT_NEAR(util.GetFacePlaneNormalCached(top).z(), 1.0, 1e-12);
    EXPECT_EQ(util.GetFaceCoEdgesCached(top, coedges), 4);

    // Between mappers the caches answer only for the body as it is: a deleted face is asked anew.
    regiontest::DeleteBody(block);
    mdltest::FailureRecorder quiet;  // the dead face is reported when asked about
    EXPECT_EQ(util.GetFacePlaneNormalCached(top).len(), 0.0);
    EXPECT_EQ(util.GetFaceCoEdgesCached(top, coedges), 0);
    aqv_clear_face_property_cache();
    aqv_clear_entity_list_cache();
}

}  // namespace
