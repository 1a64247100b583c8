// The B-rep store: session state, partitions and the entity records of every class.
//
// The records are shaped like the part-file format (xt-format.md): a body holds its regions, a region
// its shells, a shell the faces it bounds on their back and front sides, a face its loops, a loop a
// ring of fins; an edge holds a ring of the fins that use it and its two vertices (none for a ring
// edge). Records name each other by tag only, never by pointer, so that a record kept aside is a
// complete, independent value (partition marks keep the records changed since they were made). Geometry
// records are immutable and shared (std::shared_ptr<const ...>) between the live state and the marks.
//
// Dummy fins of the file format are not stored: an edge's fin ring holds the real fins only (one for
// a laminar edge, none for a wireframe edge, more than two for a non-manifold one); the edge keeps its
// start and end vertex itself.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <unordered_map>
#include <variant>
#include <vector>

#include "pk/api/pk_types.h"
#include "pk/store/TagTable.h"

namespace kivu::pk::geom {
class Curve;
class Surface;
class Point;
struct Transform;
}  // namespace kivu::pk::geom

namespace kivu::pk::store {

using Tag = PK_ENTITY_t;
using TagList = std::vector<Tag>;

// ---- Attribute field model --------------------------------------------------------------------
// Field types, numbered as the format numbers them (ATTRIB_DEF.fields).
enum class FieldType : int {
  Integer = 1,
  Real = 2,
  String = 3,      // char string
  Coordinate = 4,  // point: 3 reals per value
  Vector = 5,      // 3 reals per value
  Direction = 6,   // unit vector: 3 reals per value
  Axis = 7,        // position and direction: 6 reals per value
  Tag = 8,         // entity tags
  Pointer = 9,     // keys into the session's pointer table; transmitted empty
  UString = 10,    // Unicode string (UTF-16 code units)
};

// Number of reals that one value of a field type occupies (0 for non-real types).
constexpr int RealsPerValue(FieldType t) {
  switch (t) {
    case FieldType::Real: return 1;
    case FieldType::Coordinate:
    case FieldType::Vector:
    case FieldType::Direction: return 3;
    case FieldType::Axis: return 6;
    default: return 0;
  }
}

// One field of an attribute. Only the member that belongs to the field's type is used:
// Integer and Tag -> ints; Real, Coordinate, Vector, Direction, Axis -> reals (flattened);
// String -> chars; UString -> uchars; Pointer -> keys.
struct AttribField {
  FieldType type = FieldType::Integer;
  std::vector<int> ints;
  std::vector<double> reals;
  std::string chars;
  std::u16string uchars;
  std::vector<std::int64_t> keys;

  // Number of values held (a string counts its characters).
  int Count() const;
  bool operator==(const AttribField&) const = default;
};

// What happens to an attribute on an event, indexed as the format indexes ATTRIB_DEF.actions.
enum class AttEvent : int { Rotate = 0, Scale = 1, Translate = 2, Reflect = 3, Split = 4, Merge = 5,
                            Transfer = 6, Change = 7 };
enum class AttAction : int { DoNothing = 0, Delete = 1, Transform = 2, Propagate = 3,
                             KeepSubDominant = 4, KeepIfEqual = 5, Combine = 6 };

// Owner class indices of ATTRIB_DEF.legal_owners.
enum class OwnerIndex : int { Assembly = 0, Instance = 1, Body = 2, Shell = 3, Face = 4, Loop = 5,
                              Edge = 6, Vertex = 7, Group = 8, Surface = 9, Curve = 10, Point = 11,
                              Region = 12, Fin = 13, Extra14 = 14, Extra15 = 15 };
// The owner index of an entity class (-1 when the class cannot own attributes).
int OwnerIndexOfClass(PK_CLASS_t cls);

// ---- Records -------------------------------------------------------------------------------------
// Members common to every record.
struct Header {
  Tag tag = 0;
  int ident = 0;        // node identifier within the part (0 = none)
  TagList attribs;      // the owner's attribute and group-membership chain, in order (attribute tags)
  bool operator==(const Header&) const = default;
};

// body_type values as the format writes them.
enum class BodyType : int { Solid = 1, Wire = 2, Sheet = 3, General = 6, Acorn = 7, Minimum = 8,
                            Empty = 9 };

struct Body : Header {
  static constexpr PK_CLASS_t kClass = PK_CLASS_body;
  BodyType body_type = BodyType::Solid;
  TagList regions;          // first = the infinite void region
  TagList faces;            // every face of the body, in store order
  TagList edges;            // the body's edge chain (edges that bound faces, then wireframe edges)
  TagList vertices;         // the body's vertex chain
  TagList surfaces;         // boundary surfaces (used by faces, directly or as dependents)
  TagList curves;           // boundary curves
  TagList points;           // boundary points
  TagList construction;     // construction geometry (surfaces, curves, points) in order
  TagList ref_instances;    // instances that reference this body
  TagList groups;           // groups of the part
  int highest_ident = 0;    // highest node identifier used in the part
  double res_size = 1000.0;
  double res_linear = 1e-8;
  bool operator==(const Body&) const = default;
};

struct Region : Header {
  static constexpr PK_CLASS_t kClass = PK_CLASS_region;
  Tag body = 0;
  bool solid = false;       // 'S' solid, else 'V' void
  TagList shells;
  bool operator==(const Region&) const = default;
};

struct Shell : Header {
  static constexpr PK_CLASS_t kClass = PK_CLASS_shell;
  Tag body = 0;
  Tag region = 0;
  TagList back_faces;       // faces whose back side bounds this shell's region
  TagList front_faces;      // faces whose front side bounds this shell's region
  TagList wire_edges;       // wireframe edges
  Tag acorn_vertex = 0;
  bool operator==(const Shell&) const = default;
};

struct Face : Header {
  static constexpr PK_CLASS_t kClass = PK_CLASS_face;
  Tag body = 0;
  Tag back_shell = 0;
  Tag front_shell = 0;
  TagList loops;            // in store order; the first loop is not necessarily the outer one
  Tag surface = 0;
  bool positive = true;     // face normal along the surface's oriented normal ('+')
  double tolerance = 0.0;   // 0 = none
  bool operator==(const Face&) const = default;
};

struct Loop : Header {
  static constexpr PK_CLASS_t kClass = PK_CLASS_loop;
  Tag face = 0;
  Tag first_fin = 0;        // any fin of the ring; lists of fins start here
  bool operator==(const Loop&) const = default;
};

struct Fin : Header {
  static constexpr PK_CLASS_t kClass = PK_CLASS_fin;
  Tag loop = 0;
  Tag forward = 0;          // next fin round the loop
  Tag backward = 0;         // previous fin round the loop
  Tag other = 0;            // next fin round the edge (ring of the edge's real fins)
  Tag edge = 0;             // 0 for the fin of an isolated (vertex) loop
  Tag vertex = 0;           // only for the fin of an isolated loop: its vertex
  Tag curve = 0;            // the fin's own curve (tolerant edges), else 0
  bool positive = true;     // fin direction along the edge direction
  bool operator==(const Fin&) const = default;
};

struct Edge : Header {
  static constexpr PK_CLASS_t kClass = PK_CLASS_edge;
  Tag body = 0;
  Tag shell = 0;            // the owning shell of a wireframe edge, else 0
  Tag first_fin = 0;        // head of the fin ring (the '+' fin when there is one)
  Tag start = 0;            // start vertex, 0 for a ring edge
  Tag end = 0;              // end vertex, 0 for a ring edge
  Tag curve = 0;            // 0 for a tolerant edge or an edge without a curve (cone apex)
  double tolerance = 0.0;   // 0 = accurate
  bool operator==(const Edge&) const = default;
};

struct Vertex : Header {
  static constexpr PK_CLASS_t kClass = PK_CLASS_vertex;
  Tag body = 0;
  Tag shell = 0;            // the acorn shell of an acorn vertex, else 0
  Tag point = 0;
  double tolerance = 0.0;   // 0 = accurate
  bool operator==(const Vertex&) const = default;
};

// Geometry entities. `owner` is the part whose chains hold the geometry, 0 for orphan geometry of
// the partition. `depends_on` lists the geometry this one is defined from (basis of a trimmed
// curve, surfaces of an intersection curve, surface of an SP-curve...), in the record's field order.
struct PointEnt : Header {
  static constexpr PK_CLASS_t kClass = PK_CLASS_point;
  Tag owner = 0;
  std::shared_ptr<const geom::Point> geom;
  bool operator==(const PointEnt&) const = default;
};

struct CurveEnt : Header {
  PK_CLASS_t cls = PK_CLASS_line;  // the concrete curve class
  Tag owner = 0;
  TagList depends_on;
  // True when `depends_on` was copied with this curve (a copied trimmed curve's basis): the
  // dependencies then go with it when it is deleted and nothing else refers to them.
  bool owns_depends = false;
  std::shared_ptr<const geom::Curve> geom;
  bool operator==(const CurveEnt&) const = default;
};

struct SurfaceEnt : Header {
  PK_CLASS_t cls = PK_CLASS_plane;  // the concrete surface class
  Tag owner = 0;
  TagList depends_on;
  std::shared_ptr<const geom::Surface> geom;
  bool operator==(const SurfaceEnt&) const = default;
};

struct TransformEnt : Header {
  static constexpr PK_CLASS_t kClass = PK_CLASS_transf;
  Tag owner = 0;            // the instance using it, or 0
  std::shared_ptr<const geom::Transform> geom;
  bool operator==(const TransformEnt&) const = default;
};

struct Assembly : Header {
  static constexpr PK_CLASS_t kClass = PK_CLASS_assembly;
  TagList sub_instances;    // instances inside this assembly, in order
  TagList ref_instances;    // instances that reference this assembly
  TagList construction;     // construction geometry
  TagList groups;
  int highest_ident = 0;
  bool operator==(const Assembly&) const = default;
};

struct Instance : Header {
  static constexpr PK_CLASS_t kClass = PK_CLASS_instance;
  Tag assembly = 0;         // the containing assembly
  Tag part = 0;             // the instanced body or assembly
  Tag transform = 0;        // 0 = identity
  bool positive = true;     // type 1 positive, 2 negative
  bool operator==(const Instance&) const = default;
};

struct Attrib : Header {
  static constexpr PK_CLASS_t kClass = PK_CLASS_attrib;
  Tag attdef = 0;
  Tag owner = 0;
  std::vector<AttribField> fields;  // one per field of the definition, in its order
  bool operator==(const Attrib&) const = default;
};

struct Group : Header {
  static constexpr PK_CLASS_t kClass = PK_CLASS_group;
  Tag owner = 0;            // the part
  int type = 9;             // group type as the format numbers it (9 = mixed)
  TagList members;
  bool operator==(const Group&) const = default;
};

using Record = std::variant<Body, Region, Shell, Face, Loop, Fin, Edge, Vertex, PointEnt, CurveEnt,
                            SurfaceEnt, TransformEnt, Assembly, Instance, Attrib, Group>;

namespace detail {
// The class of each record type, by its index in Record (0 for the curve and surface records, whose
// class is a field of theirs).
template <class T>
constexpr PK_CLASS_t FixedClassOf() {
  if constexpr (std::is_same_v<T, CurveEnt> || std::is_same_v<T, SurfaceEnt>) return 0;
  else return T::kClass;
}
template <std::size_t... I>
constexpr std::array<PK_CLASS_t, sizeof...(I)> FixedClasses(std::index_sequence<I...>) {
  return {FixedClassOf<std::variant_alternative_t<I, Record>>()...};
}
inline constexpr auto kFixedClasses = FixedClasses(std::make_index_sequence<std::variant_size_v<Record>>{});
}  // namespace detail

// The concrete class of a record.
inline PK_CLASS_t ClassOf(const Record& r) {
  if (const CurveEnt* c = std::get_if<CurveEnt>(&r)) return c->cls;
  if (const SurfaceEnt* s = std::get_if<SurfaceEnt>(&r)) return s->cls;
  const std::size_t i = r.index();
  return i < detail::kFixedClasses.size() ? detail::kFixedClasses[i] : PK_CLASS_t{0};
}
const Header& HeaderOf(const Record& r);
Header& HeaderOf(Record& r);

// Attribute definitions live in the session, not in partitions (roll-back does not touch them).
struct AttDef {
  Tag tag = 0;
  std::string name;                       // e.g. "SDL/TYSA_COLOUR"
  int type_id = 9000;                     // the format's type_id (system definitions 8001...)
  int attdef_class = 0;                   // the interface's class token (0 when received)
  std::array<int, 8> actions{};           // AttAction per AttEvent
  std::array<bool, 16> legal_owners{};    // per OwnerIndex
  std::vector<FieldType> field_types;
  std::vector<std::string> field_names;   // empty, or one per field
  bool operator==(const AttDef&) const = default;
};

// ---- Partitions and marks ------------------------------------------------------------------------
// Everything a partition mark must bring back.
struct PartitionState {
  TagTable<Tag, std::shared_ptr<Record>> records;  // copy-on-write: see Session::Edit
  TagList parts;            // bodies and assemblies of the partition, in creation order
  TagList orphans;          // geometry owned by no part
};

struct PMark;

struct Partition {
  Tag tag = 0;
  PartitionState state;
  TagList pmarks;           // live marks of the partition, oldest first
  PMark* newest = nullptr;  // the last of pmarks, which keeps what changes now; null without marks
};

// A mark keeps what its partition was, for what changed after it was made and before the next mark of
// the partition was: the records as they were (null for a tag that had no record in the partition) and
// the lists of parts and orphans. Going back to a mark restores what it keeps and what every later mark
// keeps, the earliest value of a tag winning; deleting a mark hands what it keeps to the mark before it.
struct PMark {
  Tag tag = 0;
  Tag partition = 0;
  Tag next_tag = 0;         // the session's tag counter when the mark was made
  std::unordered_map<Tag, std::shared_ptr<Record>> undo;  // each changed tag's record at the mark
  std::optional<TagList> parts;    // the partition's parts at the mark, when they changed since
  std::optional<TagList> orphans;  // the partition's orphans at the mark, when they changed since
  // Set when the partition was handed out mutably after the mark: `undo` then holds every record the
  // partition had, so a record without an entry came after the mark.
  bool complete = false;
};

// ---- Session -------------------------------------------------------------------------------------
class Session {
 public:
  Session();

  // Starting and stopping. Start makes the first partition and makes it current.
  bool started() const { return started_; }
  void Start();
  void Stop();  // forgets everything; tags start again from 1 after the next Start

  // Tags: allocated increasing, never reused except through roll-back.
  Tag NewTag() { return next_tag_++; }
  Tag PeekNextTag() const { return next_tag_; }

  // Partitions.
  Tag current_partition() const { return current_; }
  void set_current_partition(Tag p) { current_ = p; }
  Tag CreatePartition();
  bool DeletePartition(Tag p);  // false when p is not a partition
  // Mutable access: counts as a change (see revision()). The partition's newest mark keeps every record
  // of the partition first (a walk of its records, once per mark), as it cannot know what will change.
  Partition* FindPartition(Tag p);
  const Partition* FindPartition(Tag p) const;
  // Mutable access to a partition's list of parts and to its list of orphan geometry (null when p is
  // not a partition). A change of the lists reaches no record: it counts as a change (see revision()
  // and shape_revision()) but leaves the records found so far.
  TagList* PartsOf(Tag p);
  TagList* OrphansOf(Tag p);
  const std::map<Tag, Partition>& partitions() const { return partitions_; }

  // Entity records. Find looks in every partition; Get<T> also checks the record's type.
  const Record* Find(Tag t) const {
    if (const Slot* slot = SlotOf(t)) return slot->record;
    return nullptr;
  }
  // The record of t as the session holds it, shared (null when t is not a record): it stays as it is
  // now, as a later write through Edit copies a record that is shared before changing it.
  std::shared_ptr<const Record> Share(Tag t) const {
    if (const Slot* slot = SlotOf(t)) return *slot->holder;
    return nullptr;
  }
  Tag PartitionOf(Tag t) const;  // 0 when t is not a record
  template <class T>
  const T* Get(Tag t) const {
    const Record* r = Find(t);
    return r ? std::get_if<T>(r) : nullptr;
  }
  // Mutable access; copies the record first when a mark still shares it. Every mutable access counts
  // as a change of the records (see revision()): writes through the pointer belong to that change, so
  // they are made before anything reads the store again, not kept for later.
  Record* Edit(Tag t);
  template <class T>
  T* Mut(Tag t) {
    Record* r = Edit(t);
    return r ? std::get_if<T>(r) : nullptr;
  }
  // Adds a record under its header's tag (which must be new) to partition p; returns it.
  Record& Insert(Tag p, Record rec);
  // The same for a record made by the caller: the store holds it from now on (rec must be set and
  // shared with no one).
  Record& Insert(Tag p, std::shared_ptr<Record> rec);
  // Mutable access to t's attribute chain alone (null when t is not a record): a change that counts
  // for revision() but not for shape_revision().
  TagList* EditAttribChain(Tag t);
  // Draws the next node identifier of a part (a body or an assembly; 0 for anything else). The part's
  // counter of identifiers changes, its shape does not: counted like EditAttribChain.
  int NewIdent(Tag part);
  template <class T>
  T& Add(Tag p, T rec) {
    return std::get<T>(Insert(p, std::make_shared<Record>(std::in_place_type<T>, std::move(rec))));
  }
  void Erase(Tag t);
  // Moves a record into another partition (the marks of both partitions keep what it was).
  void MoveRecord(Tag t, Tag partition);
  // Number of records of the partition that holds t (a bound for walks over rings); 0 if none.
  std::size_t PartitionSize(Tag t) const;
  // The class of any entity of the session (records, partitions, marks, definitions); 0 if none.
  PK_CLASS_t ClassOfTag(Tag t) const;
  // Whether t is an attribute record; its definition then goes to *attdef. Answered from where t lives,
  // without loading the record once it was read: the owners' chains are walked by this at every
  // lookup of an attribute.
  bool AttribDefOf(Tag t, Tag* attdef) const {
    const Slot* slot = SlotOf(t);
    if (!slot) return false;
    if (slot->cls == kUnreadClass) ReadClass(*slot);
    if (slot->cls != PK_CLASS_attrib) return false;
    *attdef = slot->attdef;
    return true;
  }

  // A number that changes with every change that may reach the records: Edit (and Mut), Insert (and
  // Add), Erase, MoveRecord, mutable access to a partition, GotoMark, DeletePartition, Start and Stop.
  // Numbers are drawn from one counter of the process, so two sessions never share one and a number
  // seen again means the very same records: a cache made from the records is valid while it holds.
  std::uint64_t revision() const {
    if (revision_due_) DrawRevision();
    return revision_;
  }
  // Like revision(), but left alone by the changes that reach attributes only: attribute records come,
  // change or go, an owner's attribute chain changes (EditAttribChain), a node identifier is drawn
  // (NewIdent). What is made from the records other than the attributes (topology and geometry) holds
  // while it holds.
  std::uint64_t shape_revision() const {
    if (shape_revision_due_) DrawRevision();
    return shape_revision_;
  }
  // The stamp of t's record: a number drawn (increasing, from one counter of the process) whenever the
  // record comes, is handed out for writing (Edit, Mut) or moves, and 0 when t has no record. Changes of the attribute chain alone
  // (EditAttribChain) and new node identifiers (NewIdent) leave it. A record whose stamp is the one
  // seen before is the very record seen then, unchanged but for those, as long as touches() is too.
  std::uint64_t StampOf(Tag t) const {
    const Slot* slot = SlotOf(t);
    return slot ? slot->stamp : 0;
  }
  // A number drawn anew (from the same counter) at every change that reaches records without going
  // through them one by one (a partition handed out mutably, deleted or rolled back, the session
  // started or stopped): the stamps hold while it does.
  std::uint64_t touches() const { return touches_; }

  // The ends of entities: every tag that stops naming an entity (a record erased or rolled back, a
  // mark deleted) is counted, and the most recent kEndsKept of them are kept in the order they went.
  // A caller that holds many tags learns from them which of its tags may have gone since it last
  // looked, without asking each. EndsSince(since, tags) appends to *tags those that went after the
  // count was `since` (a value ends_count() gave) and answers true; false when some of them are no
  // longer kept, or when a change the count does not follow came since (a partition deleted or handed
  // out mutably, the session stopped): the caller then asks its tags one by one.
  static constexpr std::size_t kEndsKept = std::size_t{1} << 14;
  std::uint64_t ends_count() const { return ends_count_; }
  bool EndsSince(std::uint64_t since, TagList* tags) const;

  // Whether a record of g's partition other than g refers to g as its surface, curve, point, transform
  // or defining geometry. Answered from an index of the references that follows the records' changes
  // lazily: each query brings up to date only the records changed since the last one.
  bool GeometryInUse(Tag g) const;

  // The lowest tag of the session's table of records: the records alive have their tags from here on,
  // but for a few far from the others. A table of the caller's indexed by tag from here on holds the
  // tags of the records densely, whatever the tags the session drew before.
  Tag DenseTagsFrom() const { return slots_base_; }

  // Partition marks.
  Tag MakeMark(Tag partition);
  PMark* FindMark(Tag m);
  struct GotoReport {
    TagList created, modified, deleted;  // brought back, changed back, removed by the roll-back
  };
  bool GotoMark(Tag m, GotoReport* report);
  bool DeleteMark(Tag m);

  // Attribute definitions.
  Tag AddAttDef(AttDef def);  // def.tag is set when 0
  const AttDef* FindAttDef(Tag t) const;
  const AttDef* FindAttDefByName(const std::string& name) const;
  const TagList& attdef_order() const { return attdef_order_; }

  // The session's pointer table: the values of pointer fields of attributes are keys into it.
  std::int64_t StorePointer(void* p);
  void* LookupPointer(std::int64_t key) const;

  // The sizes of the session's tables indexed by tag (for tests and diagnostics): the records alive,
  // the places of the table of records, the pages of the reference index (both directions), the places
  // of the marks of changed records. They follow the records alive, not the tags drawn so far.
  struct TagTableSizes {
    std::size_t records = 0;
    std::size_t record_places = 0;
    std::size_t reference_pages = 0;
    std::size_t change_marks = 0;
  };
  TagTableSizes TableSizes() const {
    if (slots_stale_) RebuildSlots();
    return {live_, slots_.size(), refs_of_.PageCount() + users_of_.PageCount(), stale_mark_.size()};
  }

  // Settings.
  double precision() const { return precision_; }
  double angle_precision() const { return angle_precision_; }
  bool check_self_int() const { return check_self_int_; }
  void set_check_self_int(bool on) { check_self_int_ = on; }

 private:
  // The slot that holds the record of t in its partition, or null: the write paths copy the record
  // through it when a mark still shares it. Keeps the record's value in the partition's newest mark
  // first, when the mark keeps none for t yet; `partition` (when given) is set to t's partition.
  std::shared_ptr<Record>* RecordSlot(Tag t, Partition** partition = nullptr);
  // What the newest mark of p must keep before t's record (slot, null when p has none) or p's lists
  // change.
  static void KeepRecord(Partition& p, Tag t, const std::shared_ptr<Record>* slot);
  static void KeepParts(Partition& p);
  static void KeepOrphans(Partition& p);
  // The highest tag alive in the session (records, partitions, marks, definitions) at or above `from`,
  // or from - 1 when there is none.
  Tag HighestTagFrom(Tag from) const;

  bool started_ = false;
  Tag next_tag_ = 1;
  Tag current_ = 0;
  std::map<Tag, Partition> partitions_;
  std::map<Tag, PMark> marks_;
  std::unordered_map<Tag, AttDef> attdefs_;  // the definitions, which stay where they are until Stop
  // The definitions by tag, found at every check of a definition argument: pages of consecutive tags,
  // made when a definition of theirs comes (null where none lies); a tag beyond their reach is only
  // in attdefs_.
  static constexpr std::uint32_t kDefPageBits = 10;
  static constexpr std::uint64_t kDefPagedLimit = std::uint64_t{1} << 28;
  std::vector<std::unique_ptr<std::array<const AttDef*, std::size_t{1} << kDefPageBits>>> attdef_pages_;
  const AttDef* PagedAttDef(Tag t) const {
    const std::size_t p = static_cast<std::size_t>(t) >> kDefPageBits;
    if (p >= attdef_pages_.size() || !attdef_pages_[p]) return nullptr;
    return (*attdef_pages_[p])[static_cast<std::size_t>(t) & ((std::size_t{1} << kDefPageBits) - 1)];
  }
  TagList attdef_order_;
  std::unordered_map<std::string, Tag> attdef_by_name_;
  std::unordered_map<std::int64_t, void*> pointers_;
  std::int64_t next_pointer_key_ = 1;
  double precision_ = 1e-8;
  double angle_precision_ = 1e-11;
  bool check_self_int_ = true;
  // The revisions are drawn when they are asked for after a change, not at every change: a run of
  // changes that nobody looks at in between costs one number. A shape revision due implies a
  // revision due, and both then take the same number.
  mutable std::uint64_t revision_ = 0;
  mutable std::uint64_t shape_revision_ = 0;
  mutable bool revision_due_ = false;
  mutable bool shape_revision_due_ = false;
  void DrawRevision() const;
  std::uint64_t touches_ = 0;  // see touches()

  // The ends of entities (see EndsSince): a ring of the last kEndsKept tags that went, the count of
  // all that went so far. An end the ring cannot name pushes the count past every earlier value's
  // reach.
  std::vector<Tag> ends_;
  std::uint64_t ends_count_ = 0;
  // Kept out of line: the write paths that call it stay as small as they were.
  [[gnu::noinline]] void Ended(Tag t);
  void EndsUnknown() { ends_count_ += kEndsKept + 1; }

  // The reference index behind GeometryInUse: the geometry each indexed record refers to, the records
  // that refer to each geometry, and the records changed since (their entries are stale). When not
  // valid (the session started or stopped) it is built from every record at the next query; from then
  // on it follows the changes: a deleted partition's records count as changed (they are gone), a
  // partition handed out mutably has all its records looked at again.
  // A short list of tags that keeps up to two in itself: most records refer to one geometry, most
  // geometry has one or two users, so the index mostly needs no memory of its own per entry.
  class ShortTags {
   public:
    ShortTags() = default;
    ShortTags(ShortTags&& o) noexcept { Take(o); }
    ShortTags& operator=(ShortTags&& o) noexcept {
      if (this != &o) {
        Free();
        Take(o);
      }
      return *this;
    }
    ShortTags(const ShortTags&) = delete;
    ShortTags& operator=(const ShortTags&) = delete;
    ~ShortTags() { Free(); }

    const Tag* begin() const { return cap_ > kInline ? heap_ : inline_; }
    const Tag* end() const { return begin() + size_; }
    bool empty() const { return size_ == 0; }
    bool operator==(const TagList& l) const { return std::equal(begin(), end(), l.begin(), l.end()); }
    void push_back(Tag t);
    void assign(const TagList& l);
    void erase_first(Tag t);  // the first t of the list, when there is one
    void clear() { size_ = 0; }

   private:
    static constexpr std::uint32_t kInline = 2;
    Tag* data() { return cap_ > kInline ? heap_ : inline_; }
    void Reserve(std::uint32_t n);
    void Free() {
      if (cap_ > kInline) delete[] heap_;
      cap_ = kInline;
      size_ = 0;
    }
    void Take(ShortTags& o) {
      size_ = o.size_;
      cap_ = o.cap_;
      if (cap_ > kInline) heap_ = o.heap_;
      else std::copy(o.inline_, o.inline_ + kInline, inline_);
      o.cap_ = kInline;
      o.size_ = 0;
    }
    union {
      Tag inline_[kInline] = {};
      Tag* heap_;
    };
    std::uint32_t size_ = 0;
    std::uint32_t cap_ = kInline;
  };
  // A list of tags per tag, empty unless set: held in pages of consecutive tags, made when a tag of
  // theirs is first set and never moved (the tags of a long session reach high, and a table grown by
  // copying would move every list each time it doubles); a negative tag or one beyond the pages'
  // reach in a hash map.
  class TagLists {
   public:
    const ShortTags& Of(Tag t) const;
    ShortTags& Set(Tag t);
    void Clear();
    std::size_t PageCount() const {
      return static_cast<std::size_t>(
          std::count_if(pages_.begin(), pages_.end(), [](const auto& p) { return p != nullptr; }));
    }

   private:
    static constexpr std::uint32_t kPageBits = 10;
    static constexpr std::size_t kPage = std::size_t{1} << kPageBits;
    static constexpr std::uint64_t kPagedLimit = std::uint64_t{1} << 28;
    using Page = std::array<ShortTags, kPage>;
    std::vector<std::unique_ptr<Page>> pages_;  // by tag / kPage; null where no tag was set
    std::unordered_map<Tag, ShortTags> far_;
  };
  mutable TagLists refs_of_;
  mutable TagLists users_of_;
  // The records changed since the last query, each once: `stale_mark_` (indexed by tag) tells which
  // are listed; a tag beyond its reach may be listed twice, which costs a second look and no more.
  mutable std::vector<Tag> stale_;
  mutable std::vector<bool> stale_mark_;  // from stale_base_ on, which moves when nothing is listed
  mutable Tag stale_base_ = 1;
  std::size_t StaleIndex(Tag t) const {
    return static_cast<std::size_t>(static_cast<std::int64_t>(t) - stale_base_);
  }
  // Partitions handed out mutably since the last query: every record of theirs is looked at again,
  // as it may have changed behind the session's back.
  mutable std::vector<Tag> rescan_;
  mutable bool refs_valid_ = false;

  // Where each record lives, by tag: its partition, the partition's slot that holds it, the record
  // itself and its class, so that the class questions need not load the record. Tags are drawn
  // increasing, and the records alive at any time mostly have the tags of the last parts made or read,
  // so a table indexed by tag from `slots_base_` on holds them densely: when a tag comes above its end,
  // the table first moves its start up past the tags that have no record any more (all of them between
  // two parts, when the last one went) and grows only when that leaves too little room, so that its size
  // follows the tags alive, not every tag the session ever drew. A tag far outside the table (one a
  // caller chose) is kept aside in `far_`. The table follows every change of the records made through
  // the session; after a partition was handed out mutably (its records may have changed behind the
  // session's back) it is made again from the partitions at the next lookup.
  struct Slot {
    Partition* partition = nullptr;        // null: no record
    std::shared_ptr<Record>* holder = nullptr;
    Record* record = nullptr;
    // The record's class, read from the record at the first class question after the record came or
    // was handed out for writing (kUnreadClass until then): a write may change it (a curve's class, a
    // record replaced whole), and writes are made before the store is read again.
    mutable PK_CLASS_t cls = kUnreadClass;
    // The definition of an attribute record, read with the class (and so as fresh as it is).
    mutable Tag attdef = 0;
    std::uint64_t stamp = 0;  // see StampOf
  };
  static constexpr PK_CLASS_t kUnreadClass = -1;
  mutable std::vector<Slot> slots_;
  mutable Tag slots_base_ = 1;      // the tag of slots_[0]; at least 1
  mutable std::unordered_map<Tag, Slot> far_;
  mutable std::size_t live_ = 0;    // records in the table and in far_
  mutable bool slots_stale_ = false;
  // The place of t in slots_: slots_.size() or more when t lies outside the table.
  std::size_t SlotIndex(Tag t) const {
    return static_cast<std::size_t>(static_cast<std::int64_t>(t) - slots_base_);
  }
  // The slot of t when t has a record, else null.
  const Slot* SlotOf(Tag t) const {
    if (slots_stale_) RebuildSlots();
    if (const std::size_t i = SlotIndex(t); i < slots_.size()) {
      const Slot& s = slots_[i];
      return s.partition ? &s : nullptr;
    }
    return far_.empty() ? nullptr : FarSlotOf(t);
  }
  // Makes the table take t when t lies within reach of it: moves its start past the tags below its
  // first record, or grows it, and takes in the tags of far_ it reaches then.
  void ReachSlot(Tag t) const;
  Slot* SlotOf(Tag t) { return const_cast<Slot*>(std::as_const(*this).SlotOf(t)); }
  const Slot* FarSlotOf(Tag t) const;
  // Reads the class (and an attribute's definition) of the slot's record into the slot.
  static void ReadClass(const Slot& slot);
  // Records t as held in partition p by holder (a slot of p's records).
  void SetSlot(Tag t, Partition& p, std::shared_ptr<Record>& holder) const;
  void ClearSlot(Tag t) const;
  // Gives t's record, still shared with a mark, a copy of its own in holder (t's slot).
  void Unshare(Tag t, std::shared_ptr<Record>& holder);
  void RebuildSlots() const;

  void Touch(bool records = true);  // draws new revisions; counts a touch of the records unless not `records`
  // Draws new revisions (the shape's too unless `shape` is false) for a change of one record.
  void TouchRecord(bool shape = true);
  void Changed(Tag t) { MarkStale(t); }  // t's record changed, came or went: its references are stale
  void MarkStale(Tag t) const;
  void ForgetReferences();      // the index is built again at the next query
  // Brings the index up to date with the records changed since the last query.
  void RefreshReferences() const;
  void IndexReferences(Tag t) const;
  // Indexes `refs` as the geometry references of record t.
  void IndexReferences(Tag t, const TagList& refs) const;
  void UnindexReferences(Tag t) const;
};

// The part (body or assembly) that an entity belongs to: the body of topology, the owner of
// geometry, the assembly of an instance, the part of an attribute's owner; 0 when it has none.
Tag PartOf(const Session& s, Tag t);

// The process's session.
inline Session& TheSession() {
  static Session session;
  return session;
}

}  // namespace kivu::pk::store
