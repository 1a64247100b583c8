// The trace of the healing's runs: with its folder set, a run writes the shape it is handed and the
// faces it takes out in one file, so that the faces read back are the shape's own, and the shape it
// gives back; without it nothing is written.
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "pk/ops/DeleteSupport.h"

namespace kivu::pk::healingtracetest {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path());
  return out;
}

// Sets the trace's folder for the life of the object, and puts back what was there.
class TraceFolder {
 public:
  explicit TraceFolder(const char* value) {
    if (const char* old = std::getenv("KIVU_TRACE_HEALING")) old_ = old, had_ = true;
    if (value) setenv("KIVU_TRACE_HEALING", value, 1);
    else unsetenv("KIVU_TRACE_HEALING");
  }
  ~TraceFolder() {
    if (had_) setenv("KIVU_TRACE_HEALING", old_.c_str(), 1);
    else unsetenv("KIVU_TRACE_HEALING");
  }

 private:
  std::string old_;
  bool had_ = false;
};

TEST(DeleteHealingTrace, ARunWritesItsSiteWithTheShapesOwnFacesAndItsResult) {
  const fs::path folder = fs::temp_directory_path() / ("kivu-healing-trace-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(box, TopAbs_FACE, faces);
  TopTools_ListOfShape remove;
  remove.Append(faces(2));
  remove.Append(faces(5));
  {
    TraceFolder set(folder.c_str());
    ops::deleting::HealingTrace trace(box, remove);
    trace.Healed(box);
  }
  std::vector<fs::path> files = FilesIn(folder);
  ASSERT_EQ(files.size(), 2u);
  fs::path site, healed;
  for (const fs::path& f : files) (f.string().ends_with(".site.brep") ? site : healed) = f;
  ASSERT_FALSE(site.empty());
  ASSERT_TRUE(healed.string().ends_with(".healed.brep"));
  EXPECT_EQ(site.stem().stem(), healed.stem().stem());

  BRep_Builder builder;
  TopoDS_Shape both;
  ASSERT_TRUE(BRepTools::Read(both, site.c_str(), builder));
  std::vector<TopoDS_Shape> parts;
  for (TopoDS_Iterator it(both); it.More(); it.Next()) parts.push_back(it.Value());
  ASSERT_EQ(parts.size(), 2u);
  TopTools_IndexedMapOfShape shape_faces, site_faces;
  TopExp::MapShapes(parts[0], TopAbs_FACE, shape_faces);
  TopExp::MapShapes(parts[1], TopAbs_FACE, site_faces);
  EXPECT_EQ(shape_faces.Extent(), 6);
  ASSERT_EQ(site_faces.Extent(), 2);
  // The faces taken out are faces of the shape read back, not copies of them.
  for (int i = 1; i <= site_faces.Extent(); ++i) EXPECT_TRUE(shape_faces.Contains(site_faces(i)));

  TopoDS_Shape result;
  ASSERT_TRUE(BRepTools::Read(result, healed.c_str(), builder));
  TopTools_IndexedMapOfShape result_faces;
  TopExp::MapShapes(result, TopAbs_FACE, result_faces);
  EXPECT_EQ(result_faces.Extent(), 6);

  // A run that fails writes its site only; without the folder set nothing is written.
  {
    TraceFolder set(folder.c_str());
    ops::deleting::HealingTrace trace(box, remove);
    trace.Failed("refused");
  }
  EXPECT_EQ(FilesIn(folder).size(), 3u);
  {
    TraceFolder unset(nullptr);
    ops::deleting::HealingTrace trace(box, remove);
    trace.Healed(box);
  }
  EXPECT_EQ(FilesIn(folder).size(), 3u);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kivu::pk::healingtracetest
