// Whole-part runs of the recognition processes on the shared sample parts: the automatic process with
// every family and step switched on (in both branches of each mode switch), the local process on a few
// picked faces in each selection mode and the mill-turn process on a region over the whole body (of
// every region type on turned parts), each through the feature-model manager. Every run must end
// quickly, leave the reference body as it was, hand back features that name only faces of the body,
// free them on release and find as many features when it runs again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureContainer.h"
#include "featuremodel/CMfgFeatureManager.h"
#include "featuremodel/TurnRegions.h"
#include "ffeature/control/AqvNotification.h"
#include "pk/api/pk.h"
#include "pk/api/pk_geom.h"
#include "pk/api/pk_ops.h"
#include "pk/api/pk_part_report.h"
#include "pk/xt/StepImport.h"
#include "holes/mapping/HoleMapperRegistration.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgLocalProcess.h"
#include "turning/CMfgMillTurnProcess.h"

namespace {

namespace fs = std::filesystem;

struct SamplePart {
    std::string label;  // test name: letters, digits and underscores
    fs::path file;
    bool step;
    bool turned;
};

void PrintTo(const SamplePart& part, std::ostream* os) { *os << part.file.string(); }

std::string Label(const std::string& text) {
    std::string out;
    for (char c : text) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}

// The parts: every part file of the XT folder, the STEP parts and a fixed spread of MFCAD parts.
std::vector<SamplePart> SampleParts() {
    std::vector<SamplePart> parts;
    const fs::path data(KIVU_DATA_DIR);
    const std::set<std::string> turned = {"nut", "ring", "LONGBAR", "rci_std"};
    std::error_code ec;
    std::vector<fs::path> xt;
    for (auto it = fs::recursive_directory_iterator(data / "xt", ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && kivu::pk::PartFormatOfName(it->path().string()) != 0) xt.push_back(it->path());
    std::sort(xt.begin(), xt.end());
    for (const fs::path& p : xt) {
        const std::string stem = p.stem().string() == "part" ? p.parent_path().filename().string() : p.stem().string();
        parts.push_back({"xt_" + Label(stem), p, false, turned.count(stem) > 0});
    }
    std::vector<fs::path> step;
    for (auto it = fs::directory_iterator(data / "step", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".step" || it->path().extension() == ".stp") step.push_back(it->path());
    std::sort(step.begin(), step.end());
    for (const fs::path& p : step) parts.push_back({"step_" + Label(p.stem().string()), p, true, false});
    // 3-3-5-5-9-23: its silhouette once gave OCCT's face unifier a pair of coplanar faces it never
    // finished merging.
    std::vector<std::string> mfcad = {"0-0-0-3-4-23",   "0-10-10-10-11-23", "1-2-5-10-19",  "13-13-13-13-19",
                                      "2-2-2-2-3-23",   "3-3-3-3-6-23",     "3-3-5-5-9-23", "4-5-5-5-5-23",
                                      "6-6-6-7-7-23",   "8-8-8-8-8-23",     "9-9-19"};
    // Every MFCAD part when KIVU_ALL_MFCAD is set.
    if (std::getenv("KIVU_ALL_MFCAD")) {
        mfcad.clear();
        for (auto it = fs::directory_iterator(data / "mfcad", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            if (it->path().extension() == ".step") mfcad.push_back(it->path().stem().string());
        std::sort(mfcad.begin(), mfcad.end());
    }
    for (const std::string& name : mfcad)
        parts.push_back({"mfcad_" + Label(name), data / "mfcad" / (name + ".step"), true, false});
    return parts;
}

std::vector<int> SortedFaces(int body) {
    std::vector<int> faces = mdltest::FacesOf(body);
    std::sort(faces.begin(), faces.end());
    return faces;
}

// The number of faults the kernel's check finds (faces against faces only on moderate bodies: that
// test is quadratic); -1 when the check itself fails.
int CheckFaults(int body) {
    PK_BODY_check_o_t o;
    PK_BODY_check_o_m(o);
    if (mdltest::FacesOf(body).size() > 300) o.fa_fa = PK_check_fa_fa_no_c;
    int n = -1;
    PK_check_fault_t* faults = nullptr;
    if (PK_BODY_check(body, &o, &n, &faults) != PK_ERROR_no_errors) return -1;
    PK_MEMORY_free(faults);
    return n;
}

// The turning axis of a part: the axis of its first cylindrical face, else the longest side of its
// box through the box's centre.
void TurningAxis(int body, double direction[3], double point[3]) {
    for (int face : mdltest::FacesOf(body)) {
        PK_SURF_t surf = 0;
        PK_CLASS_t cls = 0;
        if (PK_FACE_ask_surf(face, &surf) != PK_ERROR_no_errors || PK_ENTITY_ask_class(surf, &cls) != PK_ERROR_no_errors ||
            cls != PK_CLASS_cyl)
            continue;
        PK_CYL_sf_t cyl;
        if (PK_CYL_ask(surf, &cyl) != PK_ERROR_no_errors) continue;
        for (int i = 0; i < 3; ++i) {
            direction[i] = cyl.basis_set.axis.coord[i];
            point[i] = cyl.basis_set.location.coord[i];
        }
        return;
    }
    PK_BOX_t box{};
    PK_TOPOL_find_box(body, &box);
    int longest = 0;
    for (int i = 0; i < 3; ++i) {
        point[i] = 0.5 * (box.coord[i] + box.coord[3 + i]);
        if (box.coord[3 + i] - box.coord[i] > box.coord[3 + longest] - box.coord[longest]) longest = i;
    }
    for (int i = 0; i < 3; ++i) direction[i] = i == longest ? 1.0 : 0.0;
}

// The options with every recognition step on that lets the run go on: chamfers, fillets, merging,
// C-axis regrouping, axis and interpretation correction, edge and perimeter features, slot profile
// extension, wall chains, island checks, stepped pockets, corner-island re-recognition in slots, a
// preferred direction and a set-up direction, used as a filter or (`directed`) to direct the picks.
CMfgRecognitionOptions AllStepsOn(bool directed = false) {
    CMfgRecognitionOptions o;
    o.SetRecognizeChamfers(1);
    o.SetRecognizeFillets(1);
    o.SetMergeIntersectingPockets(1);
    o.SetRecognizeCAxisFeatures(1);
    o.SetFeatureAxisCorrection(1);
    o.SetFiringPointCount(3);
    o.SetRecognizeEdgeFeatures(1);
    o.SetRecognizePerimeterFeatures(1);
    o.SetMillingInterpretationCorrection(1);
    o.SetExtendSlotProfile(1);
    o.SetUseWallChainInformation(1);
    o.SetOverhangsAndMultilevelThroughPockets(1);
    o.SetMcCornerThroughPocket(1);
    o.SetSetupDirection(0.0, 0.0, 1.0);
    o.SetSetupDirectionSwitch(directed ? 0 : 1);
    // Every hole step: coaxial groups across layers, grooves, matching pieces, blend information.
    HoleRecognitionOptions hole;
    hole.SetSplitHoles(1);
    hole.SetCoaxialHoleChainsAcrossLayers(1);
    hole.SetInaccessibleHolesAsGrooves(1);
    hole.SetMatchingCoaxialHoles(1);
    hole.SetDisconnectedHoles(1);
    hole.SetAssociateFilletInformation(1);
    hole.SetSphericalHole(1);
    hole.SetPartialHoleWithInteraction(1);
    hole.SetHoleWithProtrusion(1);
    hole.SetMixedTypeHole(1);
    hole.SetSplitInaccessibleHoleChain(1);
    hole.SetCorrectHoleChainAxis(1);
    o.SetHoleOptions(hole);
    GeneralRecognitionOptions mill;
    mill.SetChildParentIslandCheck(1);
    mill.SetSteppedPocketAsIsland(1);
    mill.SetCornerIslandsInSlots(0);
    mill.SetGenericProtrusions(1);
    mill.SetMillTurnFlats(1);
    const double preferred[3] = {0.0, 0.0, 1.0};
    mill.SetPreferredDirections(1, preferred);
    o.SetMillOptions(mill);
    return o;
}

// The other branch of each mode switch: set-up mode (a set-up direction that is not a filter), both
// corner-island switches off, fast recognition and a body whose face orientation is not trusted.
CMfgRecognitionOptions OtherModes() {
    CMfgRecognitionOptions o = AllStepsOn(true);
    GeneralRecognitionOptions mill;
    o.GetMillOptions(mill);
    mill.SetCornerIslandsInPockets(0);
    mill.SetProfileMerging(0);
    o.SetMillOptions(mill);
    o.SetFastRecognition(1);
    BodyOrientationOptions orientation;
    orientation.SetBodySense(0);
    o.SetBodyOrientation(orientation);
    return o;
}

// Every family on, user-defined features included. (A machining-volume family is left off: without
// its mapper a run ends before mapping by design.)
class EveryFamilyProcess : public CMfgAutomaticProcess {
public:
    explicit EveryFamilyProcess(const CMfgRecognitionOptions& options) {
        SetOptions(options);
        SetRecognizeGenericMilling(1);
        SetRecognizeCAxisFeatures(1);
        SetRecognizePatterns(1);
        SetRegroupAfterRun(1);
        recognizeUserFeatures = 1;
    }
};

class SamplePartsRun : public ::testing::TestWithParam<SamplePart> {
protected:
    void SetUp() override {
        mdltest::StartKernel();
        // The hole mapper stands above the processes; the runs reach it through the registry.
        RegisterHoleMappers();
        const SamplePart& part = GetParam();
        if (!fs::exists(part.file)) GTEST_SKIP() << "no sample " << part.file;
        std::string message;
        if (part.step) {
            ASSERT_EQ(kivu::pk::xt::ReceiveStep(part.file.string(), parts, message), PK_ERROR_no_errors)
                << part.file.filename() << " cannot be read: " << message;
        } else {
            const kivu::pk::PartFileStatus st = kivu::pk::ReceivePartFile(part.file.string(), &parts);
            ASSERT_TRUE(st.ok()) << part.file.filename() << " cannot be read: " << st.message;
        }
        for (int body : kivu::pk::BodiesOfParts(parts))
            if (!mdltest::FacesOf(body).empty()) bodies.push_back(body);
        ASSERT_FALSE(bodies.empty()) << part.file.filename() << " holds no body with faces";
    }
    void TearDown() override {
        aqv_register_notifications(nullptr, nullptr);
        if (!parts.empty()) PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
    }

    // Runs the process the maker makes through a manager on the body, twice; checks the
    // body's faces afterwards, the faces of the features and that the second run finds as many.
    void RunTwice(int body, const char* what, const std::function<void(const std::function<void(CMfgProcess&)>&)>& with) {
        SCOPED_TRACE(what);
        const std::vector<int> faces = SortedFaces(body);
        int counts[2] = {-1, -1};
        for (int round = 0; round < 2; ++round) {
            with([&](CMfgProcess& process) {
                CCorvaneManager manager;
                int reference = body;
                ASSERT_EQ(manager.Initialize(&reference), 1);
                manager.Recognize(&process);
                
                CMfgPtrList all;
                counts[round] = manager.GetContainer()->GetAllFeatures(all);
                for (CMfgPtrList::POSITION pos = all.GetHeadPosition(); pos;) {
                    auto* feature = static_cast<CMfgFeature*>(all.GetNext(pos));
                    ASSERT_NE(feature, nullptr);
                    AQVList<int> own;
                    feature->GetFaces(own);
                    for (int i = 0; i < own.GetCount(); ++i)
                        EXPECT_TRUE(std::binary_search(faces.begin(), faces.end(), own[i]))
                            << "feature of type " << feature->GetType() << " names face " << own[i];
                }
                manager.Release();
            });
            EXPECT_EQ(SortedFaces(body), faces);
        }
        EXPECT_EQ(counts[1], counts[0]);
    }

    std::vector<PK_PART_t> parts;
    std::vector<int> bodies;
};

TEST_P(SamplePartsRun, EveryProcessRunsSoundlyOnEveryBody) {
    // The check is the slow part on large parts: once before and once after all the runs.
    std::map<int, int> baseline;
    for (int body : bodies) baseline[body] = CheckFaults(body);
    for (int body : bodies) {
        SCOPED_TRACE("body " + std::to_string(body));
        RunTwice(body, "automatic", [](const auto& run) {
            EveryFamilyProcess process(AllStepsOn());
            run(process);
        });
        RunTwice(body, "automatic, other modes", [](const auto& run) {
            EveryFamilyProcess process(OtherModes());
            run(process);
        });

        const std::vector<int> faces = mdltest::FacesOf(body);
        AQVList<int> picks;
        for (size_t i = 0; i < faces.size() && i < 3; ++i) picks.Append(faces[i]);
        const struct {
            const char* name;
            int mode;
            bool directed;
        } locals[] = {{"local, smart pick", CMfgLocalProcess::SmartFacePick, false},
                      {"local, neighbours", CMfgLocalProcess::IncludeNeighbours, false},
                      {"local, directed", CMfgLocalProcess::FacePick, true},
                      {"local, face", CMfgLocalProcess::FacePick, false},
                      {"local, single", CMfgLocalProcess::SingleLevel, false},
                      {"local, multi", CMfgLocalProcess::MultiLevel, false},
                      {"local, multi directed", CMfgLocalProcess::MultiLevel, true}};
        for (const auto& l : locals) {
            RunTwice(body, l.name, [&](const auto& run) {
                CMfgLocalProcess process;
                process.SetOptions(AllStepsOn(l.directed));
                process.SetRecognizeGenericMilling(1);
                process.SetRecognizeCAxisFeatures(1);
                process.SetSelectionMode(l.mode);
                process.SetSelectedFaces(picks);
                process.SetTurnFaces(picks);
                run(process);
            });
        }

        // One mill-turn region over the whole body: of every type on a turned part, of type
        // "Mill-Turn" on the others (the type whose milled step maps every face to a body copy).
        double axis[3], point[3];
        TurningAxis(body, axis, point);
        AQVList<int> all;
        for (int f : faces) all.Append(f);
        const std::vector<int> types = GetParam().turned ? std::vector<int>{0, 1, 2, 3, 4} : std::vector<int>{2};
        for (int type : types) {
            RunTwice(body, ("mill-turn, region type " + std::to_string(type)).c_str(), [&](const auto& run) {
                auto* region = new TqvRegion(all, 1);
                region->SetAxisDirection(axis);
                region->SetAxisPosition(point);
                auto* record = new TqvRegionInfo;
                record->SetRegion(region);
                record->SetRegionType(type);
                CMfgPtrList records;
                records.AddTail(record);
                CMfgMillTurnProcess process;
                process.SetOptions(AllStepsOn());
                process.AddRegionRecords(records);
                run(process);
                DeleteTurnRegionInfos(records);
            });
        }
    }
    for (int body : bodies) EXPECT_EQ(CheckFaults(body), baseline[body]) << "body " << body;
}

INSTANTIATE_TEST_SUITE_P(Samples, SamplePartsRun, ::testing::ValuesIn(SampleParts()),
                         [](const ::testing::TestParamInfo<SamplePart>& info) { return info.param.label; });

}  // namespace
