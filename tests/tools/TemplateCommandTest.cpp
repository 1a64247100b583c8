// The recognize command's template mode: a feature file made from one slot of a plate with three
// dovetail slots (made with OCCT, also as a B-surface copy) finds all three on the plate's part
// file, with their faces and placements 30 apart in the JSON; a template that cannot be read is a
// failure named on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "UdfFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "recognize/RecognizeCommand.h"
#include "udf/UdfLibrary.h"
#include "udf/UdfTemplate.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(std::FILE* f) {
    std::rewind(f);
    std::string text;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    return text;
}

// The x of every placement origin in the JSON, in order.
std::vector<double> OriginXs(const std::string& json) {
    std::vector<double> xs;
    const std::string key = "\"origin\": [";
    for (size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1))
        xs.push_back(std::stod(json.substr(at + key.size())));
    return xs;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(TemplateCommand, FindsAndPlacesEveryInstanceOfAFeatureFile) {
    ASSERT_TRUE(kivu::pk::EnsureSession().ok());
    const fs::path dir = fs::temp_directory_path() / "kivu-template-command";
    fs::create_directories(dir);
    for (const bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        udf_terminate();
        ASSERT_TRUE(udf_initialize().IsOk());
        udftest::SlotPlate plate = udftest::MakeThreeSlotPlate(nurbs);
        ASSERT_NE(plate.body, 0);
        AQVList<int> faces;
        for (const int f : plate.slots[1]) faces.Append(f);
        UdfFacesetTemplateData selection(plate.body, faces, "Dovetail", nullptr, nullptr);
        UdfFacesetTemplate* made = nullptr;
        ASSERT_TRUE(udf_create_template(&selection, &made).IsOk());
        const fs::path templateFile = dir / "dovetail.udf";
        ASSERT_TRUE(udf_write_feature_file(made, templateFile.string().c_str()).IsOk());
        udf_delete_template(made);
        udf_terminate();
        const fs::path partFile = dir / (nurbs ? "plate_nurbs.x_t" : "plate.x_t");
        ASSERT_TRUE(kivu::pk::TransmitPartFile({plate.body}, partFile.string()).ok());
        PK_ENTITY_delete(1, &plate.body);

        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        ASSERT_EQ(kivu::recognize::RunCommand({"--json", "--template", templateFile.string(), partFile.string()}, out,
                                              err),
                  0)
            << ReadAll(err);
        const std::string json = ReadAll(out);
        EXPECT_NE(json.find("\"name\": \"Dovetail\""), std::string::npos) << json;
        EXPECT_EQ(Count(json, "\"faces\": ["), 3) << json;
        std::vector<double> xs = OriginXs(json);
        ASSERT_EQ(xs.size(), 3u) << json;
        std::sort(xs.begin(), xs.end());
        EXPECT_NEAR(xs[1] - xs[0], 30.0, 1e-9);
        EXPECT_NEAR(xs[2] - xs[1], 30.0, 1e-9);

        // The table: one line per instance.
        std::FILE* table = std::tmpfile();
        ASSERT_EQ(kivu::recognize::RunCommand({"--template", templateFile.string(), partFile.string()}, table, err), 0);
        EXPECT_NE(ReadAll(table).find("3 instances of Dovetail"), std::string::npos);
        std::fclose(table);
        std::fclose(out);
        std::fclose(err);
    }

    // A template file that is not there, and the template mode beside families.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const std::string part = (dir / "plate.x_t").string();
    EXPECT_EQ(kivu::recognize::RunCommand({"--template", (dir / "missing.udf").string(), part}, out, err), 1);
    EXPECT_NE(ReadAll(err).find("the template could not be read"), std::string::npos);
    EXPECT_EQ(kivu::recognize::RunCommand({"--template", (dir / "dovetail.udf").string(), "--families", "holes", part},
                                          out, err),
              2);
    EXPECT_EQ(kivu::recognize::RunCommand({"--template"}, out, err), 2);
    std::fclose(out);
    std::fclose(err);
    fs::remove_all(dir);
}

}  // namespace
