// Extraction end to end on a spread of MFCAD parts (every 80th by name; all of them when
// KIVU_ALL_MFCAD is set): the body after extraction and every feature solid are valid, and the
// removed volumes add up to the change of the body's volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ConfirmSupport.h"
#include "MIL/para/MDL/MILEntity.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "ffeature/control/AqvAff.h"
#include "ffeature/control/driver/RecognitionDriver.h"
#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"
#include "pk/xt/StepImport.h"

namespace {

namespace fs = std::filesystem;

// Returns an empty list when the data directory is absent, which lets the test skip instead of
// fail.
std::vector<fs::path> MfcadParts() {
    const fs::path dir = fs::path(KIVU_DATA_DIR) / "mfcad";
    std::vector<fs::path> all;
    if (!fs::exists(dir)) return all;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".step") all.push_back(e.path());
    // A directory iterator gives its entries in no specified order, so the list is sorted first;
    // without that the stride below would pick different parts from run to run.
    std::sort(all.begin(), all.end());
    if (std::getenv("KIVU_ALL_MFCAD")) return all;
    std::vector<fs::path> some;
    // Takes indices 0, 80, 160 and so on: 200 files give 3 parts, and a list that isn't empty
    // gives at least one.
    for (size_t i = 0; i < all.size(); i += 80) some.push_back(all[i]);
    return some;
}

TEST(MfcadExtraction, BodiesStayValidAndTheVolumesAddUp) {
    const std::vector<fs::path> files = MfcadParts();
    if (files.empty()) GTEST_SKIP() << "no MFCAD parts";
    mdltest::StartKernel();
    int extracted = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        cftest::Switches s;
        std::vector<PK_PART_t> parts;
        std::string message;
        ASSERT_EQ(kivu::pk::xt::ReceiveStep(file.string(), parts, message), 0) << message;
        for (PK_PART_t part : parts) {
            int body = part;
            // A body that is faulty on import is passed over, since the checks after extraction
            // would say nothing about the extraction itself.
            if (cftest::Faults(body) != 0) continue;
            RegisterRecognitionAttribDefs(MILEntity(body));
            const double before = cftest::VolumeOf(body);
            AQV_Lin_List affs;
            int* result = nullptr;
            ASSERT_EQ(aqv_recognize_body(&body, &affs, &result), 1);
            ASSERT_TRUE(result && *result);
            EXPECT_EQ(cftest::Faults(*result), 0);
            double removed = 0.0;
            for (int i = 0; i < affs.num_entry(); ++i) {
                auto* aff = static_cast<AQV_AFF*>(affs[i]);
                if (!aff->solid) continue;
                EXPECT_EQ(cftest::Faults(aff->solid), 0) << "feature solid " << i;
                const double volume = cftest::VolumeOf(aff->solid);
                // Sense 0 counts as volume gained by the body, any other sense as volume lost. A
                // body of 1000 whose one feature has sense 0 and volume 50 must come out at 1050,
                // so both sides of the comparison below are +50.
                removed += aff->sense == 0 ? volume : -volume;
            }
            // The tolerance scales with the part: a body of volume 32000 may differ by 3.2e-5.
            EXPECT_NEAR(removed, cftest::VolumeOf(*result) - before, 1e-9 * before);
            extracted += affs.num_entry();
            for (int i = 0; i < affs.num_entry(); ++i) {
                auto* aff = static_cast<AQV_AFF*>(affs[i]);
                // FreeContents also deletes the feature's solid, so the records are freed in a
                // second loop, after the volumes have been measured.
                aff->FreeContents();
                delete aff;
            }
            delete result;
        }
    }
    // Keeps the test from passing when each body was skipped or no feature was found.
    EXPECT_GT(extracted, 0);
}

}  // namespace
