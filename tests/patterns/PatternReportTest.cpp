// The text reports of pattern input data and results, written only on request of the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestPaths.h"
#include "patterns/QVPattern.h"

namespace {

// Has a linear data set and a circular pattern write their reports into the process's temporary
// directory and compares the text. The switch is an environment variable shared by the whole
// process, so it is set before the writes and unset at the end. The lists take the addresses of
// points on the stack, which outlive the objects using them.
class ReportPoint : public QVPatternInstanceTrait {
public:
    ReportPoint(double x, double y, double z) : pos{x, y, z} {}
    const double* GetPosition() override { return pos; }
    QVFeatureParameter* GetParameter() override { return nullptr; }
    double pos[3];
};

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    // A file that cannot be opened gives an empty string, so a missing report shows up as a failed
    // text comparison.
    s << in.rdbuf();
    return s.str();
}

std::string ReportPath(const char* name) { return (std::filesystem::path(kivu::test::ProcessTempDir()) / name).string(); }

TEST(PatternReports, WrittenOnlyWhenAskedFor) {
    ReportPoint a(1, 0, 0), b(11, 0, 3e-9);
    QVLinearPatternData data;
    QVTraitList list;
    list.Append(&a);
    list.Append(&b);
    data.SetFeatures(list);
    data.SetSeed(&a);
    data.SetPitch(10);
    const double axis[3] = {1, 0, 0};
    data.SetAxis(axis);
    const std::string path = ReportPath("linear_data.txt");
    // Only the exact value 1 counts. These near misses still return 1, so the absence of the file
    // is the real check, and it has to come before the first successful write.
    for (const char* value : {"1 ", "true"}) {
        setenv("DUMP_PATTERN_RESULTS", value, 1);
        EXPECT_EQ(data.WriteReport(path.c_str()), 1);
        EXPECT_FALSE(std::filesystem::exists(path)) << value;
    }
    setenv("DUMP_PATTERN_RESULTS", "1", 1);
    EXPECT_EQ(data.WriteReport(path.c_str()), 1);
    // The second point's z of 3e-9 is printed as 0.
    EXPECT_EQ(Read(path),
              "1 0 0\n11 0 0\n\n\nNumber of Features : 2\n\nPitch Tolerance : 0.0001Origin : 1  0  0\nPitch : 10\n"
              "Axis : 1  0  0\nMax Skip : -1\nNumber of Features : -1\n");

    // Results append; input data starts the file afresh.
    const std::string results = ReportPath("results.txt");
    QVTraitList members;
    members.Append(&a);
    // A null member is written as a missing instance and left out of the count, so two entries
    // report one feature.
    members.Append(nullptr);
    const double centre[3] = {0, 0, 0};
    QVCircPattern circle(members, &a, centre, 1, 0.0, QVVector(0, 0, 1), 1);
    circle.WriteReport(results.c_str());
    circle.WriteReport(results.c_str());
    const std::string once =
        "1 0 0\nMissing Instance \n\n\nNumber of Features : 1\nOrigin : 1  0  0\nCentre : 0  0  0\nRadius : 1\n"
        "Axis   : 0  0  1\n\n";
    EXPECT_EQ(Read(results), once + once);
    data.WriteReport(results.c_str());
    // Both reports begin with the same point; the second line shows that the old results are gone.
    EXPECT_EQ(Read(results).rfind("1 0 0\n11 0 0\n", 0), 0u);
    unsetenv("DUMP_PATTERN_RESULTS");
}

}  // namespace
