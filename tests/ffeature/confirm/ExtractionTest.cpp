// Extraction end to end on machined blocks: the recognition driver walks the clue chain, each
// extracted volume is taken off the working body, the body stays valid, and the removed volumes add
// up to the change of the body's volume.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ConfirmSupport.h"
#include "ffeature/control/AqvAff.h"
#include "ffeature/control/driver/RecognitionDriver.h"
#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"

namespace {

using cftest::Switches;

int Faults(int body) {
    int n = -1;
    PK_check_fault_t* faults = nullptr;
    EXPECT_EQ(PK_BODY_check(body, nullptr, &n, &faults), PK_ERROR_no_errors);
    PK_MEMORY_free(faults);
    return n;
}

struct ExtractionCase {
    const char* name;
    std::function<int()> make;
    int features;  // the volumes extracted
};

TEST(Extraction, RemovedVolumesAddUpToTheBodysChange) {
    const ExtractionCase cases[] = {
        {"blind pocket", cftest::BlindPocket, 1},
        {"square through hole", cftest::ThroughSquareHole, 1},
        {"round through hole", cftest::ThroughRoundHole, 1},
        {"blind round hole", cftest::BlindRoundHole, 1},
        {"two square holes", cftest::TwoSquareHoles, 2},
        {"counterbore", cftest::Counterbore, 1},
        {"round groove", cftest::RoundGroove, 0},
        {"blind slot", cftest::BlindSlot, 0},
        {"through slot", cftest::ThroughSlot, 0},
    };
    for (const auto& v : cftest::kVariants) {
        for (const ExtractionCase& c : cases) {
            Switches s;
            int body = cftest::MakeVariant(c.make, v);
            const double before = cftest::VolumeOf(body);
            AQV_Lin_List affs;
            int* result = nullptr;
            ASSERT_EQ(aqv_recognize_body(&body, &affs, &result), 1) << c.name << " " << v.name;
            ASSERT_NE(result, nullptr);
            ASSERT_NE(*result, 0);
            EXPECT_EQ(Faults(*result), 0) << c.name << " " << v.name;
            EXPECT_EQ(affs.num_entry(), c.features) << c.name << " " << v.name;
            double removed = 0.0;
            for (int i = 0; i < affs.num_entry(); ++i) {
                auto* aff = static_cast<AQV_AFF*>(affs[i]);
                ASSERT_NE(aff->solid, 0) << c.name << " " << v.name;
                EXPECT_EQ(Faults(aff->solid), 0) << c.name << " " << v.name << ": feature solid";
                const double volume = cftest::VolumeOf(aff->solid);
                removed += aff->sense == 0 ? volume : -volume;
            }
            const double change = cftest::VolumeOf(*result) - before;
            EXPECT_NEAR(removed, change, 1e-9 * before) << c.name << " " << v.name;
            // Every feature of these blocks is a depression: the block is whole again.
            EXPECT_NEAR(cftest::VolumeOf(*result), 40.0 * 40.0 * 20.0, 1e-6 * before) << c.name << " " << v.name;
            for (int i = 0; i < affs.num_entry(); ++i) {
                auto* aff = static_cast<AQV_AFF*>(affs[i]);
                aff->FreeContents();
                delete aff;
            }
            delete result;
        }
    }
}

}  // namespace
