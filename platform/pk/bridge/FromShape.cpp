// OCCT shape -> body of the store.
//
// The shape is first read into a small intermediate topology (vertices, edges, fins, loops, faces,
// shells, lumps) in which OCCT's artefacts are undone: seam edges are dropped and the wire segments
// between them joined into the store's loops, degenerate edges become apex loops or vanish, faces on
// one OCCT surface are merged, and vertices that only split one smooth curve are merged away. Tags are
// then claimed from the old map and the history, all geometry is converted, and only then is the store
// changed, so that a failure leaves it as it was. A body rebuilt in place has its records made in
// memory first and only those that change written (WritePlanned).
#include "pk/bridge/FromShapeSteps.h"

#include <algorithm>

#include <Standard_Failure.hxx>

namespace kivu::pk::bridge {

template <class T>
using Handle = opencascade::handle<T>;

Tag ShapeMap::TagOf(const TopoDS_Shape& s) const {
  if (s.IsNull()) return 0;
  const int* t = tags.Seek(s);
  return t ? *t : 0;
}

std::vector<std::pair<TopoDS_Shape, Tag>> ShapeMap::TagsInOrder() const {
  // The entries are sorted as (tag, place in the map) pairs, which orders those of one tag as the
  // map has them, and only then copied.
  std::vector<const TopoDS_Shape*> shapes;
  std::vector<std::pair<Tag, size_t>> keys;
  shapes.reserve(static_cast<size_t>(tags.Extent()));
  keys.reserve(static_cast<size_t>(tags.Extent()));
  for (TopTools_DataMapOfShapeInteger::Iterator it(tags); it.More(); it.Next()) {
    keys.emplace_back(it.Value(), shapes.size());
    shapes.push_back(&it.Key());
  }
  std::sort(keys.begin(), keys.end());
  std::vector<std::pair<TopoDS_Shape, Tag>> out;
  out.reserve(keys.size());
  for (const auto& [tag, i] : keys) out.emplace_back(*shapes[i], tag);
  return out;
}

TopoDS_Shape ShapeMap::ShapeOf(Tag t) const {
  if (auto it = shapes.find(t); it != shapes.end()) return it->second;
  if (auto it = edges.find(t); it != edges.end() && !it->second.empty()) return it->second.front();
  return TopoDS_Shape();
}

Tag NameAttDef(store::Session& s) {
  if (const store::AttDef* d = s.FindAttDefByName("SDL/TYSA_NAME")) return d->tag;
  store::AttDef def;
  def.name = "SDL/TYSA_NAME";
  def.type_id = 8017;
  def.actions.fill(static_cast<int>(store::AttAction::DoNothing));
  for (store::OwnerIndex o :
       {store::OwnerIndex::Assembly, store::OwnerIndex::Instance, store::OwnerIndex::Body, store::OwnerIndex::Shell,
        store::OwnerIndex::Face, store::OwnerIndex::Loop, store::OwnerIndex::Edge, store::OwnerIndex::Vertex,
        store::OwnerIndex::Group, store::OwnerIndex::Surface, store::OwnerIndex::Curve, store::OwnerIndex::Point,
        store::OwnerIndex::Region, store::OwnerIndex::Extra14})
    def.legal_owners[static_cast<int>(o)] = true;
  def.field_types = {store::FieldType::String};
  return s.AddAttDef(std::move(def));
}

namespace from_shape {

Status Importer::Run(const TopoDS_Shape& shape, Tag& body, ShapeMap* map) {
  if (shape.IsNull()) return Status::Error(PK_ERROR_bad_value, "the shape is empty");
  if (o_.replace) {
    if (!s_.Get<store::Body>(o_.replace))
      return Status::Error(PK_ERROR_wrong_entity, "the entity to replace is not a body");
    for (Tag t : store::PartRecords(s_, o_.replace)) old_.emplace(t, s_.Share(t));
  }
  Status st = Classify(shape);
  if (!st.ok()) return st;
  if (faces_.empty() && type_ != store::BodyType::Wire)
    return Status::Error(PK_ERROR_bad_value, "the shape has no faces");
  ClaimTags();
  if (o_.merge_faces) MergeFaces();
  if (o_.merge_edges) MergeEdges();
  st = ConvertGeometry();
  if (!st.ok()) return st;
  ClaimLoopsAndFins(faces_, loops_, fins_, edges_, vertices_, old_, taken_);
  WriteStore(body);
  if (map) FillMap(body, *map);
  // The shape's p-curves hold for the records made from (or kept with) its curves and surfaces: the
  // next conversion of the body takes them instead of projecting again.
  KeepShapePCurves();
  return Status{};
}

}  // namespace from_shape

using from_shape::Importer;

Status ShapeToBody(store::Session& session, const TopoDS_Shape& shape, const FromShapeOptions& options, Tag& body,
                   ShapeMap* map) {
  const ConversionTimer timer(AddFromShapeConversion);
  try {
    Importer imp(session, options);
    return imp.Run(shape, body, map);
  } catch (const store::BuildError& e) {
    return Status::Error(PK_ERROR_internal_error, std::string("the body could not be built: ") + e.what());
  } catch (const Standard_Failure& f) {
    return Status::Error(PK_ERROR_bad_geometry,
                         std::string("OCCT failed while reading the shape: ") + f.GetMessageString());
  } catch (const std::bad_alloc&) {
    return Status::Error(PK_ERROR_memory_full, "out of memory while reading the shape");
  } catch (const std::exception& e) {
    return Status::Error(PK_ERROR_internal_error, std::string("the body could not be built: ") + e.what());
  }
}

}  // namespace kivu::pk::bridge
