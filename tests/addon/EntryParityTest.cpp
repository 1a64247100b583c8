// The two entries into the recognition library, the add-on and the recognition command, start it the
// same way and find the same features: every sample part is recognized by the command's Recognize and
// by the add-on's automatic run under the test host, and every feature is compared with all its faces,
// directions, relations and parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "addon/CYMDoc.h"
#include "addon/CYMModule.h"
#include "addon/YMResources.h"
#include "featuremodel/CMfgFeatureContainer.h"
#include "featuremodel/CMfgFeatureManager.h"
#include "featuremodel/MillingParameterHooks.h"
#include "library/RecognitionLibrary.h"
#include "pockets/pipeline/McPocketSheetMerger.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMapperRegistry.h"
#include "containers/AQVLinList.h"
#include "turning/callback/AqvTurnCallback.h"
#include "recognize/RecognizeCommand.h"

namespace kivu::test {
namespace {

namespace fs = std::filesystem;
using kivu::recognize::FeatureRecord;

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::max(std::fabs(a), std::fabs(b))); }

template <size_t N>
bool Near(const std::array<double, N>& a, const std::array<double, N>& b) {
    for (size_t i = 0; i < N; ++i)
        if (!Near(a[i], b[i])) return false;
    return true;
}

bool Near(const std::vector<std::pair<std::string, double>>& a, const std::vector<std::pair<std::string, double>>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].first != b[i].first || !Near(a[i].second, b[i].second)) return false;
    return true;
}

std::vector<int> FaceIndices(const FeatureRecord& f) {
    std::vector<int> out;
    for (const auto& face : f.faces) out.push_back(face.index);
    return out;
}

// What differs between the two records of one feature, one item a line; empty when they agree.
// Face and edge tags differ between the two reads, their positions in the body do not.
std::string Differences(const FeatureRecord& a, const FeatureRecord& b) {
    std::ostringstream d;
    auto say = [&d](const char* what) { d << "  " << what << " differ\n"; };
    if (a.type != b.type || a.cls != b.cls || a.display != b.display || a.name != b.name) say("type, class or name");
    if (FaceIndices(a) != FaceIndices(b)) say("faces");
    if (a.direction.has_value() != b.direction.has_value() || (a.direction && !Near(*a.direction, *b.direction)))
        say("directions");
    if (a.axis.has_value() != b.axis.has_value() ||
        (a.axis && (!Near(a.axis->point, b.axis->point) || !Near(a.axis->direction, b.axis->direction))))
        say("axes");
    if (!Near(a.parameters, b.parameters)) say("parameters");
    if (a.parent != b.parent || a.children != b.children || a.members != b.members || a.memberOf != b.memberOf ||
        a.islands != b.islands)
        say("relations");
    if (a.milling.has_value() != b.milling.has_value()) {
        say("milling pages");
    } else if (a.milling) {
        const auto& x = *a.milling;
        const auto& y = *b.milling;
        if (x.featureType != y.featureType || x.slotType != y.slotType || x.volumeType != y.volumeType ||
            x.endType != y.endType || !Near(x.depth, y.depth) || x.shape != y.shape || !Near(x.sizes, y.sizes) ||
            x.draft != y.draft || !Near(x.draftAngles, y.draftAngles))
            say("milling pages");
    }
    if (a.edge.has_value() != b.edge.has_value()) {
        say("edges");
    } else if (a.edge) {
        const auto& x = *a.edge;
        const auto& y = *b.edge;
        bool same = x.index == y.index && x.endTypes == y.endTypes && Near(x.ends[0], y.ends[0]) && Near(x.ends[1], y.ends[1]);
        for (int k = 0; k < 2; ++k)
            same = same && x.setupDirections[k].has_value() == y.setupDirections[k].has_value() &&
                   (!x.setupDirections[k] || Near(*x.setupDirections[k], *y.setupDirections[k]));
        if (!same) say("edges");
    }
    return d.str();
}

// The sample parts both entries read: the bundled part and the one-body part files of the sample data
// (the add-on makes one part document per body).
std::vector<fs::path> SampleParts() {
    std::vector<fs::path> parts = {fs::path(KIVU_SOURCE_DIR) / "tests" / "data" / "pk" / "block_holes.x_t"};
    for (const char* name : {"rci_std.x_t", "nut.x_t", "ring.x_t",
                             "asme97-han-part1/part.xmt_txt", "asme97-han-part2/part.xmt_txt"})
        parts.push_back(fs::path(KIVU_DATA_DIR) / "xt" / name);
    return parts;
}

// The add-on's fixture starts the library as KivuClientInit does.
using EntryParity = AddOnModule;

TEST_F(EntryParity, TheCommandAndTheAddOnFindTheSameFeaturesOnEverySamplePart) {
    int compared = 0;
    for (const fs::path& file : SampleParts()) {
        SCOPED_TRACE(file.string());
        ASSERT_TRUE(fs::exists(file)) << "the sample part is missing: " << file;
        kivu::recognize::Request request;
        request.file = file.string();
        const kivu::recognize::Outcome command = kivu::recognize::Recognize(request);
        ASSERT_EQ(command.status, 0) << command.message;
        ASSERT_EQ(command.parts.size(), 1u);

        // The add-on opens part files by their extension: a text part under another name is read
        // from a copy named .x_t outside the repository.
        fs::path opened = file;
        if (file.extension() != ".x_t") {
            opened = fs::temp_directory_path() / ("kivu-entry-parity-" + file.parent_path().filename().string() + ".x_t");
            fs::copy_file(file, opened, fs::copy_options::overwrite_existing);
        }
        ASSERT_NE(host.OpenFile(opened.string().c_str()), nullptr);
        if (opened != file) fs::remove(opened);
        CYMDoc* part = GetActivePart();
        ASSERT_NE(part, nullptr);
        ASSERT_TRUE(host.SendCommand(ym::ID_RECOGNIZE_AUTOMATIC));
        CMfgFeatureContainer* container = part->GetModule()->GetManager()->GetContainer();
        ASSERT_NE(container, nullptr);
        const std::vector<FeatureRecord> addOn = kivu::recognize::DescribeFeatures(*container, part->GetBodyTag());
        const std::vector<FeatureRecord>& ours = command.parts[0].features;

        ASSERT_EQ(addOn.size(), ours.size());
        for (size_t i = 0; i < ours.size(); ++i)
            EXPECT_EQ(Differences(ours[i], addOn[i]), "") << "feature " << ours[i].id << " (" << ours[i].cls << ")";
        compared += static_cast<int>(ours.size());
        ASSERT_TRUE(host.CloseActive(true));
    }
    // The parts have features to compare: an empty pair of results would prove nothing.
    EXPECT_GT(compared, 20);
}

// The one start routine registers every family the processes plan, and the parameter hooks.
TEST(RecognitionLibrary, StartRegistersEveryPlannedFamilyAndTheParameterHooks) {
    StartRecognitionLibrary();
    for (CMfgMapperKind kind : {CMfgMapperKind::Hole, CMfgMapperKind::StructuralFeature, CMfgMapperKind::McVolume,
                                CMfgMapperKind::CorePocket, CMfgMapperKind::McPocket, CMfgMapperKind::GenericMilling,
                                CMfgMapperKind::Pattern, CMfgMapperKind::Sweep})
        EXPECT_NE(FindMapperFactory(kind), nullptr) << static_cast<int>(kind);
    EXPECT_NE(GetMillingParameterHooks().edgeContour, nullptr);
    EXPECT_NE(GetMillingParameterHooks().minSideFilletRadius, nullptr);
    EXPECT_TRUE(HasMcPocketSheetSolver());
    // The turn callback answers the groove template requests with groove recognition's library:
    // the basic templates appended, and released again by request 4.
    AQV_Lin_List templates;
    EXPECT_EQ(aqv_get_groove_templates(0, &templates), 1);
    EXPECT_EQ(templates.num_entry(), 24);
    EXPECT_EQ(aqv_get_groove_templates(4, &templates), 1);
    EXPECT_EQ(templates.num_entry(), 0);
}

} // namespace
} // namespace kivu::test
