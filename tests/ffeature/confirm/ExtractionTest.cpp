// Extraction end to end on machined blocks: the recognition driver walks the clue chain, each
// extracted volume is taken off the working body, the body stays valid, and the removed volumes add
// up to the change of the body's volume.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ConfirmSupport.h"
#include "ffeature/control/AqvAff.h"
#include "MIL/para/MDL/MILEntity.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "ffeature/control/driver/RecognitionDriver.h"
#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"

namespace {

using cftest::Switches;

struct ExtractionCase {
    const char* name;
    std::function<int()> make;
    int features[2];  // the volumes extracted from the analytic block and from its B-surface copy
    double whole = 40.0 * 40.0 * 20.0;  // the volume of the part with its features filled
};

// A recognition run on a fixture with the recognition attributes the recognition library defines
// before a run: the working body's faces then carry their part links, as in a run of the command.
struct RecognitionRun {
    explicit RecognitionRun(int part) : body(part) {
        RegisterRecognitionAttribDefs(MILEntity(part));
        ok = aqv_recognize_body(&body, &affs, &result);
    }
    ~RecognitionRun() {
        for (int i = 0; i < affs.num_entry(); ++i) {
            auto* aff = static_cast<AQV_AFF*>(affs[i]);
            aff->FreeContents();
            delete aff;
        }
        delete result;
    }
    AQV_AFF* Feature(int i) { return static_cast<AQV_AFF*>(affs[i]); }

    int body;
    AQV_Lin_List affs;
    int* result = nullptr;
    int ok = 0;
};

TEST(Extraction, RemovedVolumesAddUpToTheBodysChange) {
    const ExtractionCase cases[] = {
        {"blind pocket", cftest::BlindPocket, {1, 1}},
        {"square through hole", cftest::ThroughSquareHole, {1, 1}},
        {"round through hole", cftest::ThroughRoundHole, {1, 1}},
        {"blind round hole", cftest::BlindRoundHole, {1, 1}},
        {"two square holes", cftest::TwoSquareHoles, {2, 2}},
        {"blind slot", cftest::BlindSlot, {1, 1}},
        {"corner slot", cftest::CornerSlot, {1, 1}},
        // On the B-surface copy the counterbore's floor, made anew when the hole under it is filled,
        // is left for a later run.
        {"counterbore", cftest::Counterbore, {2, 1}},
        // Slots and grooves across the part: one through volume each, closed by the faces around
        // it (the ends it runs out through and the top it opens in).
        {"through slot", cftest::ThroughSlot, {1, 1}},
        {"round groove", cftest::RoundGroove, {1, 1}},
        {"T slot", cftest::TSlot, {1, 1}},
        {"dovetail slot", cftest::DovetailSlot, {1, 1}},
        {"slot at an angle", cftest::AngledSlot, {1, 1}},
        // A full-turn groove in a face: the core round the groove's inner wall is taken off as a
        // boss standing in a round pocket, and then the pocket.
        {"groove in a shaft's end face", cftest::ShaftEndGroove, {2, 2}, 3.14159265358979 * 20 * 20 * 40},
        {"full-turn groove in a plate", cftest::PlateRingGroove, {2, 2}},
        {"blind slot along an arc", [] { return cftest::ArcSlot(15); }, {1, 1}},
        {"slot along an arc right through", [] { return cftest::ArcSlot(-1); }, {1, 1}},
    };
    for (const ExtractionCase& c : cases) {
        for (const auto& v : cftest::kVariants) {
            SCOPED_TRACE(std::string(c.name) + ", " + v.name);
            Switches s;
            const int part = cftest::MakeVariant(c.make, v);
            const double before = cftest::PreciseVolumeOf(part);
            RecognitionRun run(part);
            ASSERT_EQ(run.ok, 1);
            ASSERT_NE(run.result, nullptr);
            ASSERT_NE(*run.result, 0);
            EXPECT_EQ(cftest::Faults(*run.result), 0);
            const int expected = c.features[v.nurbs ? 1 : 0];
            EXPECT_EQ(run.affs.num_entry(), expected);
            double removed = 0.0;
            for (int i = 0; i < run.affs.num_entry(); ++i) {
                AQV_AFF* aff = run.Feature(i);
                ASSERT_NE(aff->solid, 0);
                EXPECT_EQ(cftest::Faults(aff->solid), 0) << "feature solid " << i;
                const double volume = cftest::PreciseVolumeOf(aff->solid);
                EXPECT_GT(volume, 0.0) << "feature solid " << i;
                removed += aff->sense == 0 ? volume : -volume;
            }
            const double change = cftest::PreciseVolumeOf(*run.result) - before;
            // On the analytic part the solids make up the change to 1e-9 of it; on the B-surface copy
            // the integration of curved B-surface faces wanders by about that much of each volume, and
            // the sum is held to 1e-9 of the part.
            EXPECT_NEAR(removed, change, 1e-9 * (v.nurbs ? before : std::fabs(change)));
            // With all its features extracted (the core standing in a full-turn groove taken off as
            // a boss first) the part is whole again.
            if (expected == c.features[0] && expected > 0) {
                EXPECT_NEAR(cftest::VolumeOf(*run.result), c.whole, 1e-6 * before);
            }
            if (expected == 0) {
                EXPECT_NEAR(cftest::VolumeOf(*run.result), before, 1e-9 * before);
            }
        }
    }
}

// Plates of the sizes real parts come in (a plate 6 mm thick, and one of 0.6 mm as engraved panels
// carry, in a kernel of metres): every pocket is taken off, on the B-surface copy as on the analytic
// plate, with the same faces and the same solid, and the plate is whole again.
TEST(Extraction, PocketPlatesAreFilledOnBSurfacesAsOnPlanes) {
    struct PlateCase {
        int blind;
        bool through;
        double mm;
    };
    const PlateCase cases[] = {{1, false, 1e-3}, {3, false, 1e-3}, {1, true, 1e-3}, {3, false, 1e-4}};
    for (const PlateCase& c : cases) {
        std::vector<std::pair<int, double>> found[2];  // per variant: each feature's face count and volume
        for (const auto& v : cftest::kVariants) {
            SCOPED_TRACE(std::to_string(c.blind) + (c.through ? " blind and a through pocket, " : " blind, ") +
                         std::to_string(c.mm) + " m a millimetre, " + v.name);
            Switches s;
            int body = cftest::MakeVariant([&] { return cftest::PocketPlate(c.blind, c.through, c.mm); }, v);
            ASSERT_NE(body, 0);
            RegisterRecognitionAttribDefs(MILEntity(body));
            AQV_Lin_List affs;
            int* result = nullptr;
            ASSERT_EQ(aqv_recognize_body(&body, &affs, &result), 1);
            ASSERT_NE(result, nullptr);
            ASSERT_NE(*result, 0);
            EXPECT_EQ(cftest::Faults(*result), 0);
            const int cells = c.blind + (c.through ? 1 : 0);
            const double whole = cells * 30 * 20 * 6 * c.mm * c.mm * c.mm;
            EXPECT_NEAR(cftest::VolumeOf(*result), whole, 1e-9 * whole);
            for (int i = 0; i < affs.num_entry(); ++i) {
                auto* aff = static_cast<AQV_AFF*>(affs[i]);
                ASSERT_NE(aff->solid, 0);
                EXPECT_EQ(cftest::Faults(aff->solid), 0) << "feature solid " << i;
                int faces = 0;
                for (const AQV_AFF_FACE* e = aff->firstFaces; e && faces < 1000; e = e->next) ++faces;
                found[v.nurbs ? 1 : 0].emplace_back(faces, cftest::VolumeOf(aff->solid));
                aff->FreeContents();
                delete aff;
            }
            delete result;
            EXPECT_EQ(static_cast<int>(found[v.nurbs ? 1 : 0].size()), cells);
        }
        ASSERT_EQ(found[0].size(), found[1].size());
        std::sort(found[0].begin(), found[0].end());
        std::sort(found[1].begin(), found[1].end());
        for (size_t i = 0; i < found[0].size(); ++i) {
            EXPECT_EQ(found[0][i].first, found[1][i].first);
            EXPECT_NEAR(found[0][i].second, found[1][i].second, 1e-9 * found[0][i].second);
        }
    }
}

}  // namespace
