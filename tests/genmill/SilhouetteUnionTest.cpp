// The union of the waiting sheets into the silhouette when some sheet will not unite: the silhouette
// holds the others, the sheet that would not unite is noted as left out, and its projection is no
// longer among those the silhouette is the union of.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "ProjectionFixtures.h"
#include "containers/AQVList.h"
#include "genmill/QVFaceProjector.h"
#include "pk/api/pk.h"

namespace {

using genmill::QVFaceProjection;
using genmill::QVFaceProjector;
using genmill::QVProjectionSet;

// A sheet of the top face (at z = 1) of the block [x0, x1] x [0, 1] x [0, 1].
int TopSheet(double x0, double x1) {
    const int block = gmtest::Block(x0, 0.0, 0.0, x1, 1.0, 1.0);
    const int top = gmtest::PlaneFace(block, 0.0, 0.0, 1.0, 1.0);
    PK_BODY_t sheet = PK_ENTITY_null;
    EXPECT_EQ(PK_FACE_make_sheet_body(1, &top, &sheet), PK_ERROR_no_errors);
    PK_ENTITY_delete(1, &block);
    return sheet;
}

double Area(const QVBody& body) { return body.IsNull() ? 0.0 : gmtest::AreaOf(body.GetTag()); }

}  // namespace

TEST(SilhouetteUnion, ASheetThatWillNotUniteIsLeftOutAndItsProjectionIsNoLongerKept) {
    mdltest::StartKernel();
    // The sheets: [0, 2] and [1, 3] overlap along [1, 2] (a union of area 3); a solid stands for a
    // sheet the union refuses (a sheet and a solid do not unite).
    enum Sheet { kLeft, kRight, kRefused };
    struct Case {
        const char* name;
        bool silhouetteFirst;        // the silhouette is the left sheet before the union
        std::vector<Sheet> waiting;  // the sheets waiting for the union, in order
        double area;                 // the silhouette's area after it
        bool refusedLeftOut;
    };
    const Case cases[] = {
        {"one sheet unites, one does not", true, {kRight, kRefused}, 3.0, true},
        {"the only sheet waiting does not unite", true, {kRefused}, 2.0, true},
        {"the first waiting sheet stands for the silhouette", false, {kLeft, kRefused}, 2.0, true},
        {"the refused sheet before the others", false, {kLeft, kRefused, kRight}, 3.0, true},
        {"every sheet unites", true, {kRight}, 3.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int partsBefore = 0;
        ASSERT_EQ(PK_SESSION_ask_parts(&partsBefore, nullptr), PK_ERROR_no_errors);
        const int left = TopSheet(0.0, 2.0), right = TopSheet(1.0, 3.0);
        const int refused = gmtest::Block(5.0, 0.0, 0.0, 6.0, 1.0, 1.0);
        const int tags[] = {left, right, refused};
        QVProjectionSet set;
        if (c.silhouetteFirst) set.m_silhouette = QVBody(left).Copy();
        set.m_pendingBox = QVBody(left).GetBox();
        std::vector<QVFaceProjection> projections(c.waiting.size());
        AQVList<QVFaceProjection*> kept;
        for (size_t i = 0; i < c.waiting.size(); ++i) {
            projections[i].m_projectedBody = tags[c.waiting[i]];
            set.m_pendingSilhouette.Add(tags[c.waiting[i]]);
            kept.Add(&projections[i]);
        }
        QVFaceProjector projector;
        projector.MakeSilhouetteWhole(set);
        EXPECT_EQ(set.m_pendingSilhouette.GetCount(), 0);
        EXPECT_NEAR(Area(set.m_silhouette), c.area, 1e-9);
        EXPECT_EQ(set.m_leftOut.Find(refused) ? 1 : 0, c.refusedLeftOut ? 1 : 0);
        EXPECT_EQ(set.m_leftOut.GetCount(), c.refusedLeftOut ? 1 : 0);
        // The projections the silhouette is the union of: all but the refused sheet's.
        set.ForgetLeftOut(kept);
        EXPECT_EQ(set.m_leftOut.GetCount(), 0);
        for (size_t i = 0; i < c.waiting.size(); ++i)
            EXPECT_EQ(kept.Find(&projections[i]) ? 1 : 0, c.waiting[i] == kRefused ? 0 : 1) << "sheet " << i;
        // The union used up the copies it took; the sheets are deleted here, not by the projections.
        for (QVFaceProjection& p : projections) p.m_projectedBody = 0;
        for (const int tag : tags) {
            int body = tag;
            PK_ENTITY_delete(1, &body);
        }
        QVBody silhouette = set.m_silhouette;
        if (!silhouette.IsNull()) silhouette.DeleteBody();
        int partsAfter = 0;
        ASSERT_EQ(PK_SESSION_ask_parts(&partsAfter, nullptr), PK_ERROR_no_errors);
        EXPECT_EQ(partsAfter, partsBefore);
    }
}
