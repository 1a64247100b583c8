// Sweeps of a copy of a body along a vector: a sheet becomes a solid, the body itself stays, and
// refused sweeps leave nothing behind.
#include <gtest/gtest.h>

#include <cmath>

#include "MIL/para/MDL/QVBody.h"
#include "MilFixtures.h"
#include "pk/api/pk.h"

namespace {

// A square sheet of side 6 centred on the z axis at height 10, its normal along -z.
int SquareSheet() {
    miltest::StartKernel();
    PK_PLANE_sf_t sf;
    sf.basis_set.location = {{0.0, 0.0, 10.0}};
    sf.basis_set.axis = {{0.0, 0.0, -1.0}};
    sf.basis_set.ref_direction = {{1.0, 0.0, 0.0}};
    PK_PLANE_t plane = PK_ENTITY_null;
    EXPECT_EQ(PK_PLANE_create(&sf, &plane), PK_ERROR_no_errors);
    PK_BODY_t sheet = PK_ENTITY_null;
    EXPECT_EQ(PK_SURF_make_sheet_body(plane, {{-3.0, -3.0, 3.0, 3.0}}, &sheet), PK_ERROR_no_errors);
    return sheet;
}

double Volume(const QVBody& body) {
    double volume = -1.0;
    body.GetMassProperties(nullptr, &volume, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return volume;
}

int PartCount() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    PK_SESSION_ask_parts(&n, &parts);
    PK_MEMORY_free(parts);
    return n;
}

}  // namespace

TEST(SweepWithTaper, SweepsACopyOfTheSheetIntoASolid) {
    const QVBody sheet(SquareSheet());
    struct Case {
        const char* name;
        QVVector path;
        double angle;
        int made;
        double volume;  // checked when made; a negative value asks only for less than the prism
    } cases[] = {
        {"straight down", QVVector(0, 0, -5), 0.0, 1, 180.0},
        {"slanted: the same volume", QVVector(1, 0, -5), 0.0, 1, 180.0},
        {"tapered: the side faces lean in", QVVector(0, 0, -5), 0.1, 1, -1.0},
        {"zero vector", QVVector(0, 0, 0), 0.0, 0, 0.0},
        {"within the sheet's plane", QVVector(5, 0, 0), 0.0, 0, 0.0},
        {"not a number", QVVector(std::nan(""), 0, -5), 0.0, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = PartCount();
        QVBody swept(sheet.GetTag());
        EXPECT_EQ(sheet.SweepWithTaper(c.path, c.angle, swept), c.made);
        EXPECT_EQ(sheet.GetNumFaces(), 1);
        if (!c.made) {
            EXPECT_TRUE(swept.IsNull());
            EXPECT_EQ(PartCount(), before);
            continue;
        }
        ASSERT_FALSE(swept.IsNull());
        EXPECT_NE(swept.GetTag(), sheet.GetTag());
        EXPECT_EQ(swept.GetNumFaces(), 6);
        if (c.volume >= 0.0)
            EXPECT_NEAR(Volume(swept), c.volume, 1e-6);
        else
            EXPECT_LT(Volume(swept), 180.0 - 1.0);
        swept.DeleteBody();
        EXPECT_EQ(PartCount(), before);
    }
    QVBody none(sheet.GetTag());
    EXPECT_EQ(QVBody().SweepWithTaper(QVVector(0, 0, -5), 0.0, none), 0);
    EXPECT_TRUE(none.IsNull());
}
