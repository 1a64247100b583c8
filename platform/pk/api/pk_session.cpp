// Session, frustrum and delta registration, entities, partitions and marks, assemblies and instances,
// transforms.
#include "pk/api/pk_session.h"
#include "pk/api/pk_revision.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>

#include "pk/api/pk_internal.h"
#include "pk/geometry/Transform.h"
#include "pk/store/PartOps.h"
#include "pk/store/TagCaches.h"

using namespace kivu::pk;
using store::Tag;
using store::TagList;

namespace {

// Short name for the one session that all the functions below work on.
store::Session& S() { return store::TheSession(); }

// Copy of the caller's table, meaningful only while g_frustrum_registered is true. Stopping the
// session clears neither, so it can be started again without a new registration.
PK_SESSION_frustrum_t g_frustrum{};
bool g_frustrum_registered = false;
PK_DELTA_frustrum_t g_delta{};

// ---- The layer's own frustrum services ------------------------------------------------------------

std::map<int, std::FILE*>& Streams() {
  // Maps the stream numbers given to the kernel to the open files. An entry exists from a
  // successful open until FruClose.
  static std::map<int, std::FILE*> streams;
  return streams;
}
// Starts at 1 because OpenStream returns 0 for a failed open. Numbers are not reused, so a closed
// stream's number does not come to mean another file.
int g_next_stream = 1;

// Serves as the start, abort and stop entries of the default table, where there is nothing to do
// but report success.
void FruNoop(int* ifail) { *ifail = 0; }

// Asks for at least one byte, because malloc(0) may return null, which would be reported as
// running out of memory.
void FruMalloc(int* nbytes, char** memory, int* ifail) {
  *memory = static_cast<char*>(std::malloc(*nbytes > 0 ? static_cast<std::size_t>(*nbytes) : 1));
  *ifail = *memory ? 0 : 1;
}

// The size is not needed by std::free, hence the unnamed parameter. The caller's pointer is set to
// null so that it does not dangle.
void FruFree(int*, char** memory, int* ifail) {
  std::free(*memory);
  *memory = nullptr;
  *ifail = 0;
}

// Shared by the read and write openers. The name comes with a length and need not be terminated,
// so it is copied into a string before fopen sees it. A number is drawn only after the file has
// opened, and 0 means failure.
int OpenStream(const char* name, const int* namlen, const char* mode) {
  if (!name || !namlen || *namlen <= 0) return 0;
  const std::string path(name, static_cast<std::size_t>(*namlen));
  std::FILE* f = std::fopen(path.c_str(), mode);
  if (!f) return 0;
  const int id = g_next_stream++;
  Streams()[id] = f;
  return id;
}

// Opens in binary mode for text files as well, so that line ends are not translated and the
// positions used by FruSeek and FruTell are plain byte offsets.
void FruOpenRead(const int*, const int*, const char* name, const int* namlen, const int*, int* strid,
                 int* ifail) {
  *strid = OpenStream(name, namlen, "rb");
  *ifail = *strid ? 0 : 1;
}

// Mode "wb" creates the file or empties an existing one, so whatever it held before is gone once
// the open succeeds.
void FruOpenWrite(const int*, const int*, const char* name, const int* namlen, const char* header,
                  const int* hdrlen, int* strid, int* ifail) {
  *strid = OpenStream(name, namlen, "wb");
  *ifail = *strid ? 0 : 1;
  // The header goes in ahead of anything FruWrite adds. A null or zero-length header leaves the
  // new file empty.
  if (*strid && header && hdrlen && *hdrlen > 0)
    std::fwrite(header, 1, static_cast<std::size_t>(*hdrlen), Streams()[*strid]);
}

// An unknown number is an error, and so is closing the same stream twice, since the first close
// removes its entry.
void FruClose(const int*, const int* strid, const int*, int* ifail) {
  auto it = Streams().find(*strid);
  if (it == Streams().end()) {
    *ifail = 1;
    return;
  }
  std::fclose(it->second);
  Streams().erase(it);
  *ifail = 0;
}

// A short read succeeds and tells its size in *nactual; reading nothing when something was asked
// for is a failure, which is how the end of the file shows. With 30 bytes left and *nmax 100, the
// first call gives 30 with *ifail 0 and the next gives 0 with *ifail 1.
void FruRead(const int*, const int* strid, const int* nmax, char* buffer, int* nactual, int* ifail) {
  auto it = Streams().find(*strid);
  if (it == Streams().end() || *nmax < 0) {
    *ifail = 1;
    return;
  }
  *nactual = static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(*nmax), it->second));
  *ifail = (*nactual == 0 && *nmax > 0) ? 1 : 0;
}

// All or nothing for the caller: writing fewer bytes than asked counts as a failure.
void FruWrite(const int*, const int* strid, const int* nchars, const char* buffer, int* ifail) {
  auto it = Streams().find(*strid);
  if (it == Streams().end() || *nchars < 0) {
    *ifail = 1;
    return;
  }
  // The conversion relies on the sign test above; a negative count would turn into a huge size.
  const std::size_t n = static_cast<std::size_t>(*nchars);
  *ifail = std::fwrite(buffer, 1, n, it->second) == n ? 0 : 1;
}

// The position counts from the start of the file. The test for an unknown stream stands first, so
// the iterator is not used when nothing was found.
void FruSeek(const int*, const int* strid, const int* position, int* ifail) {
  auto it = Streams().find(*strid);
  *ifail = (it == Streams().end() || std::fseek(it->second, *position, SEEK_SET) != 0) ? 1 : 0;
}

// Reports the byte offset that FruSeek accepts to come back to the same place.
void FruTell(const int*, const int* strid, int* position, int* ifail) {
  auto it = Streams().find(*strid);
  if (it == Streams().end()) {
    *ifail = 1;
    return;
  }
  *position = static_cast<int>(std::ftell(it->second));
  *ifail = 0;
}

// ---- In-memory delta store ------------------------------------------------------------------------

struct DeltaStore {
  bool running = false;
  // Keeps counting when the store is stopped, so an identifier from before a stop does not name a
  // later delta.
  PK_DELTA_t next = 1;
  // The bytes of each delta. An entry appears in DeltaOpenWrite and stays until DeltaDelete or
  // PK_DELTA_store_stop; closing does not remove it.
  std::map<PK_DELTA_t, std::string> data;
  // The offset of the next byte to read, per delta; DeltaClose drops it.
  std::map<PK_DELTA_t, std::size_t> read_pos;
};
DeltaStore& Deltas() {
  static DeltaStore store;
  return store;
}

// The mark is not used: a delta is identified by its number alone. The number is returned through
// *delta and is what the other callbacks expect.
PK_ERROR_code_t DeltaOpenWrite(PK_PMARK_t, PK_DELTA_t* delta) {
  DeltaStore& d = Deltas();
  *delta = d.next++;
  // Indexing the map creates the empty entry, and without it DeltaWrite would refuse the delta as
  // unknown.
  d.data[*delta].clear();
  return PK_ERROR_no_errors;
}
// Reading starts from the first byte each time a delta is opened. An unknown delta is reported as
// a bad value.
PK_ERROR_code_t DeltaOpenRead(PK_DELTA_t delta) {
  Deltas().read_pos[delta] = 0;
  return Deltas().data.count(delta) ? PK_ERROR_no_errors : PK_ERROR_bad_value;
}
// Ends reading or writing but keeps the bytes, so the delta can be opened for reading later.
PK_ERROR_code_t DeltaClose(PK_DELTA_t delta) {
  Deltas().read_pos.erase(delta);
  return PK_ERROR_no_errors;
}
// Successive writes are joined end to end; the sizes of the single writes are not recorded, so a
// reader has to know how much to ask for.
PK_ERROR_code_t DeltaWrite(PK_DELTA_t delta, unsigned n, const char* bytes) {
  auto it = Deltas().data.find(delta);
  if (it == Deltas().data.end()) return PK_ERROR_bad_value;
  it->second.append(bytes, n);
  return PK_ERROR_no_errors;
}
// Reads exactly n bytes or none. With 10 bytes stored and the position at 8, asking for 4 fails
// and leaves the position alone, while asking for 2 succeeds and moves it to 10.
PK_ERROR_code_t DeltaRead(PK_DELTA_t delta, unsigned n, char* bytes) {
  auto it = Deltas().data.find(delta);
  if (it == Deltas().data.end()) return PK_ERROR_bad_value;
  std::size_t& pos = Deltas().read_pos[delta];
  if (pos + n > it->second.size()) return PK_ERROR_bad_value;
  std::copy_n(it->second.data() + pos, n, bytes);
  pos += n;
  return PK_ERROR_no_errors;
}
// Deleting an unknown delta succeeds as well, since erasing an absent key does nothing.
PK_ERROR_code_t DeltaDelete(PK_DELTA_t delta) {
  Deltas().data.erase(delta);
  Deltas().read_pos.erase(delta);
  return PK_ERROR_no_errors;
}

// ---- Shared steps -------------------------------------------------------------------------------------

bool IsGeometryClass(PK_CLASS_t c) { return IsKindOf(c, PK_CLASS_geom); }

// True when some record of the geometry's partition refers to it as its surface, curve, point,
// transform or defining geometry. The store keeps an index of these references: deleting geometry
// does not walk the partition.
bool GeometryInUse(const store::Session& s, Tag g) { return s.GeometryInUse(g); }

// Removes one piece of geometry with its attributes and every list entry that names it. It does
// not test whether something still refers to the geometry: PK_ENTITY_delete and DropDependent do
// that before they get here.
void EraseGeometry(store::Session& s, Tag g) {
  const store::Record* r = s.Find(g);
  if (!r) return;
  // Stays 0 for record types other than the four named below; 0 also marks an orphan.
  Tag owner = 0;
  std::visit(
      [&](const auto& rec) {
        using T = std::decay_t<decltype(rec)>;
        if constexpr (std::is_same_v<T, store::PointEnt> || std::is_same_v<T, store::CurveEnt> ||
                      std::is_same_v<T, store::SurfaceEnt> || std::is_same_v<T, store::TransformEnt>)
          owner = rec.owner;
      },
      *r);
  // A copy, because the list belongs to a record in the store and the loop erases records from
  // that store.
  const TagList attribs = store::HeaderOf(*r).attribs;
  for (Tag a : attribs) s.Erase(a);
  // The owner's tag does not tell its kind, so it is tried as a body and then as an assembly.
  // Erasing from a list that does not hold g does nothing, so the kind of geometry need not be
  // looked at.
  if (store::Body* b = s.Mut<store::Body>(owner)) {
    std::erase(b->surfaces, g);
    std::erase(b->curves, g);
    std::erase(b->points, g);
    std::erase(b->construction, g);
  } else if (store::Assembly* a = s.Mut<store::Assembly>(owner)) {
    std::erase(a->construction, g);
  }
  // Asked while g still has its record, so that its partition can be found; the record itself goes
  // last.
  if (store::TagList* orphans = s.OrphansOf(s.PartitionOf(g))) std::erase(*orphans, g);
  s.Erase(g);
}

// The orphan geometry `g` depends on and whether `g` is an orphan itself.
bool OrphanWithDependents(const store::Session& s, Tag g, TagList& deps) {
  // Only curves and surfaces carry a list of what they are defined from. For other records the
  // answer is false and deps is left untouched. For curves and surfaces deps is filled even when
  // they have an owner.
  const store::Record* r = s.Find(g);
  if (const auto* c = r ? std::get_if<store::CurveEnt>(r) : nullptr) {
    deps = c->depends_on;
    return c->owner == 0;
  }
  if (const auto* su = r ? std::get_if<store::SurfaceEnt>(r) : nullptr) {
    deps = su->depends_on;
    return su->owner == 0;
  }
  return false;
}

// Geometry a deleted orphan surface was defined from: erased when it is an orphan nothing refers to
// any more, and then what it was defined from in turn.
void DropDependent(store::Session& s, Tag d) {
  // Must run after the geometry that was defined from d has been erased; until then d counts as in
  // use and is kept. A dependent that is neither a curve nor a surface stays too.
  TagList deps;
  if (!OrphanWithDependents(s, d, deps) || GeometryInUse(s, d)) return;
  EraseGeometry(s, d);
  // deps was filled before the erase, so the chain can be followed after d is gone: an orphan
  // offset of an offset takes both bases with it, one after the other.
  for (Tag e : deps) DropDependent(s, e);
}

// An orphan surface is defined from copies made with it (a swept surface's section, an offset
// surface's base, and what those were defined from): they go with it when nothing else refers to
// them. A curve may be defined from the caller's own geometry (an isoparametric curve from its
// surface), so deleting a curve deletes nothing more, except the basis a copied trimmed curve was
// given a copy of.
void DeleteGeometry(store::Session& s, Tag g) {
  // Everything the cascade needs is read before the erase: deps is a copy, and the curve pointer
  // is used for the decision only, since it refers to the record about to go.
  TagList deps;
  const store::CurveEnt* curve = s.Get<store::CurveEnt>(g);
  const bool cascade = OrphanWithDependents(s, g, deps) && (s.Get<store::SurfaceEnt>(g) != nullptr ||
                                                            (curve && curve->owns_depends));
  EraseGeometry(s, g);
  if (cascade)
    for (Tag d : deps) DropDependent(s, d);
}

// Removes the group's attributes, its entry in the owner's list and its record. Nothing here
// deletes the entities that the group gathers.
void DeleteGroup(store::Session& s, Tag g) {
  const store::Group* grp = s.Get<store::Group>(g);
  if (!grp) return;
  // Owner and attributes are copied out first, because the erasures that follow change the store
  // that grp points into.
  const Tag owner = grp->owner;
  const TagList attribs = grp->attribs;
  for (Tag a : attribs) s.Erase(a);
  if (store::Body* b = s.Mut<store::Body>(owner)) std::erase(b->groups, g);
  else if (store::Assembly* a = s.Mut<store::Assembly>(owner)) std::erase(a->groups, g);
  s.Erase(g);
}

// 4x4 matrices of transforms.
using Mat4 = std::array<std::array<double, 4>, 4>;

// The rotation is stored row by row in nine numbers, the translation goes into the last column,
// and the bottom right entry is the inverse of the scale. TransformOf undoes exactly this
// arrangement.
Mat4 MatrixOf(const kivu::pk::geom::Transform& t) {
  Mat4 m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = t.rotation[3 * i + j];
  m[0][3] = t.translation.x;
  m[1][3] = t.translation.y;
  m[2][3] = t.translation.z;
  // A scale of 2 gives 0.5 here, and dividing by it doubles the point. A stored scale of 0 is read
  // as no scaling, which also avoids dividing by zero.
  m[3][3] = t.scale != 0.0 ? 1.0 / t.scale : 1.0;
  return m;
}

// Plain matrix product for column vectors: the result applies b first and then a. The order
// matters to both callers.
Mat4 Multiply(const Mat4& a, const Mat4& b) {
  Mat4 c{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

Mat4 Identity() {
  Mat4 m{};
  for (int i = 0; i < 4; ++i) m[i][i] = 1.0;
  return m;
}

// The transform record of a valid matrix (bottom row (0, 0, 0, h), h > 0).
std::shared_ptr<const kivu::pk::geom::Transform> TransformOf(const Mat4& m) {
  // The matrix must have passed ValidMatrix or be a product of such matrices, because its bottom
  // right entry is divided by below.
  auto t = std::make_shared<kivu::pk::geom::Transform>();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t->rotation[3 * i + j] = m[i][j];
  t->translation = {m[0][3], m[1][3], m[2][3]};
  t->scale = 1.0 / m[3][3];
  // Flag bits of the format: 1 translation, 2 rotation, 4 scaling, 8 reflection, 16 general affine.
  int flag = 0;
  // Compared exactly with 0, so even a tiny offset sets the translation bit.
  if (m[0][3] != 0.0 || m[1][3] != 0.0 || m[2][3] != 0.0) flag |= 1;
  // R^T R holds the dot products of the columns: equal values on the diagonal and zeros elsewhere
  // mean that the columns are perpendicular and equally long.
  double rtr[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) rtr[i][j] = m[0][i] * m[0][j] + m[1][i] * m[1][j] + m[2][i] * m[2][j];
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  // R^T R = k^2 I exactly when R is a rotation (or reflection) times a uniform scale k.
  const double k2 = rtr[0][0];
  // A first column of zeros gives k2 = 0 and can be no similarity, so the division by k further
  // down is not reached.
  bool similarity = k2 > 0.0;
  for (int i = 0; i < 3 && similarity; ++i)
    for (int j = 0; j < 3; ++j)
      if (std::abs(rtr[i][j] - (i == j ? k2 : 0.0)) > 1e-12 * std::max(1.0, k2)) similarity = false;
  if (!similarity) {
    // A general affine matrix gets this bit and perhaps the translation bit; rotation, scaling and
    // reflection are not told apart for it.
    flag |= 16;
  } else {
    // The uniform scale factor. The matrix diag(2, 2, 2) gives k2 = 4 and k = 2, every q on the
    // diagonal is 1, and the flag ends up as 4, scaling alone.
    const double k = std::sqrt(k2);
    // A rotation when R / k is not the identity; a mirror in coordinate planes alone is no rotation.
    bool diagonal = true, identity = true;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const double q = m[i][j] / k;
        if (i != j && std::abs(q) > 1e-12) diagonal = identity = false;
        if (i == j && std::abs(q - 1.0) > 1e-12) identity = false;
      }
    // A mirror is never the identity, so it is judged by being diagonal. diag(-1, 1, 1) has a
    // negative determinant and is diagonal, which gives flag 8 alone; diag(-1, -1, 1) has a
    // positive one and is a half turn, which gives flag 2.
    const bool turns = det > 0.0 ? !identity : !diagonal;
    if (turns) flag |= 2;
    // Scaling can sit in the 3x3 part (k) or in the bottom right entry, so either one sets the
    // bit.
    if (std::abs(k - 1.0) > 1e-12 || m[3][3] != 1.0) flag |= 4;
    if (det < 0.0) flag |= 8;
  }
  t->flag = flag;
  return t;
}

// Accepts finite numbers with a bottom row of exactly (0, 0, 0, h), h > 0. That excludes
// perspective and ensures that TransformOf can divide by h.
bool ValidMatrix(const double m[4][4]) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (!std::isfinite(m[i][j])) return false;
  return m[3][0] == 0.0 && m[3][1] == 0.0 && m[3][2] == 0.0 && m[3][3] > 0.0;
}

// True when `part` is `assembly` or instances it somewhere below.
bool Contains(const store::Session& s, Tag part, Tag assembly, int depth = 0) {
  // Also catches an assembly about to be instanced in itself.
  if (part == assembly) return true;
  // Past this depth the answer is "contains", so PK_INSTANCE_create refuses the instance rather
  // than accepting something it could not follow to the end.
  if (depth > 1000) return true;
  const store::Assembly* a = s.Get<store::Assembly>(part);
  if (!a) return false;
  for (Tag in : a->sub_instances)
    if (const store::Instance* inst = s.Get<store::Instance>(in))
      if (Contains(s, inst->part, assembly, depth + 1)) return true;
  return false;
}

}  // namespace

// Points at the live table, not at a copy, so a later registration shows through a pointer
// obtained earlier. Null until a table has been registered.
const PK_SESSION_frustrum_t* kivu::pk::RegisteredFrustrum() { return g_frustrum_registered ? &g_frustrum : nullptr; }

namespace {

// Whether a partition of the session still holds a body or an assembly.
bool AnyPart(const store::Session& s) {
  // Looks at every partition, not just the current one. Orphan geometry does not count, since it
  // is not in the list of parts.
  for (const auto& [tag, partition] : s.partitions())
    if (!partition.state.parts.empty()) return true;
  return false;
}

}  // namespace

extern "C" {

// ---- Frustrum -------------------------------------------------------------------------------------

void PK_SESSION_frustrum_clear(PK_SESSION_frustrum_t* frustrum) {
  // Value initialisation sets every entry to null. A null argument is ignored, as this function
  // has no code to return.
  if (frustrum) *frustrum = PK_SESSION_frustrum_t{};
}

void PK_SESSION_frustrum_fill_default(PK_SESSION_frustrum_t* f) {
  if (!f) return;
  *f = PK_SESSION_frustrum_t{};
  // Entries not assigned in this list stay null from the initialisation above.
  f->fstart = FruNoop;
  f->fabort = FruNoop;
  f->fstop = FruNoop;
  f->fmallo = FruMalloc;
  f->fmfree = FruFree;
  f->ffoprd = FruOpenRead;
  f->ffopwr = FruOpenWrite;
  f->ffclos = FruClose;
  f->ffread = FruRead;
  f->ffwrit = FruWrite;
  // The same opener as for ffoprd, which already opens in binary mode.
  f->ffoprb = FruOpenRead;
  f->ffseek = FruSeek;
  f->fftell = FruTell;
}

// The table is copied, so the caller's structure need not outlive the call; the functions it
// points to must.
PK_ERROR_code_t PK_SESSION_register_frustrum(const PK_SESSION_frustrum_t* frustrum) {
  if (!frustrum) return Fail("PK_SESSION_register_frustrum", PK_ERROR_null_arg_address);
  // The table cannot be exchanged under a running session, so that files and memory obtained
  // through one set of functions are not handled by another.
  if (S().started()) return Fail("PK_SESSION_register_frustrum", PK_ERROR_already_started);
  g_frustrum = *frustrum;
  g_frustrum_registered = true;
  return PK_ERROR_no_errors;
}

// Second spelling of the same entry. Errors are reported under the name of the function it
// forwards to.
PK_ERROR_code_t PK_SESSION_register_frustum(const PK_SESSION_frustrum_t* frustrum) {
  return PK_SESSION_register_frustrum(frustrum);
}

PK_ERROR_code_t PK_SESSION_ask_frustrum(PK_SESSION_frustrum_t* frustrum) {
  if (!frustrum) return Fail("PK_SESSION_ask_frustrum", PK_ERROR_null_arg_address);
  // An error rather than an empty table, so callers can tell "none registered" from a table with
  // null entries.
  if (!g_frustrum_registered) return Fail("PK_SESSION_ask_frustrum", PK_ERROR_frustrum_not_registered);
  *frustrum = g_frustrum;
  return PK_ERROR_no_errors;
}

// ---- Delta -----------------------------------------------------------------------------------------

PK_ERROR_code_t PK_DELTA_register_callbacks(PK_DELTA_frustrum_t callbacks) {
  // Stored as given, without looking at the entries; PK_DELTA_ask_callbacks returns the same set.
  g_delta = callbacks;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_DELTA_ask_callbacks(PK_DELTA_frustrum_t* callbacks) {
  if (!callbacks) return Fail("PK_DELTA_ask_callbacks", PK_ERROR_null_arg_address);
  *callbacks = g_delta;
  return PK_ERROR_no_errors;
}

// Starting the store does not install it. The caller fills a table with PK_DELTA_store_fill and
// passes it to PK_DELTA_register_callbacks.
int PK_DELTA_store_start(void) {
  Deltas().running = true;
  return 1;
}

// Sets the six callbacks of the in-memory store in the caller's table; a null table is ignored.
void PK_DELTA_store_fill(PK_DELTA_frustrum_t* c) {
  if (!c) return;
  c->open_for_write_fn = DeltaOpenWrite;
  c->open_for_read_fn = DeltaOpenRead;
  c->close_fn = DeltaClose;
  c->write_fn = DeltaWrite;
  c->read_fn = DeltaRead;
  c->delete_fn = DeltaDelete;
}

// Throws away the bytes of every delta, so identifiers still held by a caller can no longer be
// read.
int PK_DELTA_store_stop(void) {
  DeltaStore& d = Deltas();
  d.running = false;
  d.data.clear();
  d.read_pos.clear();
  return 1;
}

// ---- Session -----------------------------------------------------------------------------------------

PK_ERROR_code_t PK_SESSION_start(const PK_SESSION_start_o_t* options) {
  const char* fn = "PK_SESSION_start";
  // Options may be left out; when given, they must carry the one version known here.
  if (options && options->o_t_version != 1) return Fail(fn, PK_ERROR_bad_option_data);
  if (S().started()) return Fail(fn, PK_ERROR_already_started);
  // A frustrum is not required for starting. If there is one, its start entry runs before the
  // store starts, so a failure there leaves the session stopped.
  if (g_frustrum_registered && g_frustrum.fstart) {
    int ifail = 0;
    g_frustrum.fstart(&ifail);
    if (ifail != 0) return Fail(fn, PK_ERROR_frustrum_not_registered, 0, "the frustrum's start entry failed");
  }
  return Guard(fn, [&] {
    S().Start();
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_SESSION_stop(void) {
  if (!S().started()) return Fail("PK_SESSION_stop", PK_ERROR_not_started);
  // The store stops first and the frustrum's stop entry runs after it, the reverse of the order in
  // PK_SESSION_start.
  S().Stop();
  if (g_frustrum_registered && g_frustrum.fstop) {
    int ifail = 0;
    g_frustrum.fstop(&ifail);
  }
  return PK_ERROR_no_errors;
}

// Works without a running session and reports that as false, which lets EnsureSession ask before
// starting one.
PK_ERROR_code_t PK_SESSION_is_running(PK_LOGICAL_t* running) {
  if (!running) return Fail("PK_SESSION_is_running", PK_ERROR_null_arg_address);
  *running = S().started() ? PK_LOGICAL_true : PK_LOGICAL_false;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_SESSION_ask_parts(int* n_parts, PK_PART_t** parts) {
  const char* fn = "PK_SESSION_ask_parts";
  if (!n_parts) return Fail(fn, PK_ERROR_null_arg_address);
  if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
  return Guard(fn, [&] {
    // Joins the parts of all partitions, one partition after another, and includes parts that are
    // instanced by assemblies.
    TagList all;
    for (const auto& [tag, p] : S().partitions())
      all.insert(all.end(), p.state.parts.begin(), p.state.parts.end());
    HandOut(all, n_parts, parts);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_SESSION_ask_precision(double* precision) {
  if (!precision) return Fail("PK_SESSION_ask_precision", PK_ERROR_null_arg_address);
  *precision = S().precision();
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_SESSION_ask_angle_precision(double* precision) {
  if (!precision) return Fail("PK_SESSION_ask_angle_precision", PK_ERROR_null_arg_address);
  *precision = S().angle_precision();
  return PK_ERROR_no_errors;
}

// The answer is fixed: it depends neither on the registered delta callbacks nor on the session
// having been started.
PK_ERROR_code_t PK_SESSION_is_rollback_on(PK_LOGICAL_t* is_on) {
  if (!is_on) return Fail("PK_SESSION_is_rollback_on", PK_ERROR_null_arg_address);
  *is_on = PK_LOGICAL_true;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_SESSION_ask_curr_partition(PK_PARTITION_t* partition) {
  const char* fn = "PK_SESSION_ask_curr_partition";
  if (!partition) return Fail(fn, PK_ERROR_null_arg_address);
  if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
  *partition = S().current_partition();
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_SESSION_set_check_self_int(PK_LOGICAL_t check_self_int) {
  S().set_check_self_int(check_self_int != PK_LOGICAL_false);
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_SESSION_ask_check_self_int(PK_LOGICAL_t* check_self_int) {
  if (!check_self_int) return Fail("PK_SESSION_ask_check_self_int", PK_ERROR_null_arg_address);
  *check_self_int = S().check_self_int() ? PK_LOGICAL_true : PK_LOGICAL_false;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_SESSION_ask_kernel_version(PK_SESSION_kernel_version_t* version) {
  if (!version) return Fail("PK_SESSION_ask_kernel_version", PK_ERROR_null_arg_address);
  // Fixed numbers, version 0.1 build 1, available before the session starts.
  version->major_version = 0;
  version->minor_version = 1;
  version->build = 1;
  return PK_ERROR_no_errors;
}

// Lets a caller that keeps answers by tag catch up: it passes the count from its last call as
// since, gets the entities that ended after it, and keeps *now for the next call. *now is set even
// when the list cannot be given.
PK_ERROR_code_t PK_SESSION_ask_ends(unsigned long long since, unsigned long long* now, int* n_ends,
                                    PK_ENTITY_t** ends) {
  if (!now || !n_ends) return Fail("PK_SESSION_ask_ends", PK_ERROR_null_arg_address);
  const store::Session& s = S();
  *now = s.ends_count();
  TagList went;
  // A count of -1 says that no list can be given for this starting point. It must not be read as
  // 0, which means that nothing ended.
  if (!s.EndsSince(since, &went)) {
    *n_ends = -1;
    if (ends) *ends = nullptr;
    return PK_ERROR_no_errors;
  }
  HandOut(went, n_ends, ends);
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_SESSION_ask_shape_revision(unsigned long long* revision) {
  if (!revision) return Fail("PK_SESSION_ask_shape_revision", PK_ERROR_null_arg_address);
  *revision = S().shape_revision();
  return PK_ERROR_no_errors;
}

// ---- Entities ----------------------------------------------------------------------------------------

PK_ERROR_code_t PK_ENTITY_is(PK_ENTITY_t entity, PK_LOGICAL_t* is_entity) {
  if (!is_entity) return Fail("PK_ENTITY_is", PK_ERROR_null_arg_address);
  *is_entity = S().ClassOfTag(entity) != PK_CLASS_null ? PK_LOGICAL_true : PK_LOGICAL_false;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_ENTITY_ask_class(PK_ENTITY_t entity, PK_CLASS_t* entity_class) {
  const char* fn = "PK_ENTITY_ask_class";
  if (!entity_class) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
  // Filled through a local, so the caller's variable is left alone when the check fails.
  PK_CLASS_t cls = PK_CLASS_null;
  if (PK_ERROR_code_t e = CheckEntity(fn, entity, PK_CLASS_entity, &cls)) return e;
  *entity_class = cls;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_ENTITY_is_of_class(PK_ENTITY_t entity, PK_CLASS_t entity_class, PK_LOGICAL_t* is) {
  // A tag that names nothing is not reported as an error here, unlike in PK_ENTITY_ask_class.
  if (!is) return Fail("PK_ENTITY_is_of_class", PK_ERROR_null_arg_address);
  *is = IsKindOf(S().ClassOfTag(entity), entity_class) ? PK_LOGICAL_true : PK_LOGICAL_false;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_ENTITY_ask_identifier(PK_ENTITY_t entity, int* identifier) {
  const char* fn = "PK_ENTITY_ask_identifier";
  if (!identifier) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
  PK_CLASS_t cls = PK_CLASS_null;
  if (PK_ERROR_code_t e = CheckEntity(fn, entity, PK_CLASS_entity, &cls)) return e;
  const store::Record* r = S().Find(entity);
  // Bodies, assemblies and fins are refused, and so is an entity that the store has no record for.
  if (!r || cls == PK_CLASS_body || cls == PK_CLASS_assembly || cls == PK_CLASS_fin)
    return Fail(fn, PK_ERROR_wrong_entity, entity, "the entity has no identifier");
  *identifier = store::HeaderOf(*r).ident;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_ENTITY_ask_partition(PK_ENTITY_t entity, PK_PARTITION_t* partition) {
  const char* fn = "PK_ENTITY_ask_partition";
  if (!partition) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
  PK_CLASS_t cls = PK_CLASS_null;
  if (PK_ERROR_code_t e = CheckEntity(fn, entity, PK_CLASS_entity, &cls)) return e;
  // A mark's partition is noted in the mark itself; for other entities the session looks it up by
  // tag.
  if (cls == PK_CLASS_pmark) *partition = S().FindMark(entity)->partition;
  else *partition = S().PartitionOf(entity);
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_ENTITY_copy(PK_ENTITY_t entity, PK_ENTITY_t* copy) {
  const char* fn = "PK_ENTITY_copy";
  if (!copy) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
  PK_CLASS_t cls = PK_CLASS_null;
  if (PK_ERROR_code_t e = CheckEntity(fn, entity, PK_CLASS_entity, &cls)) return e;
  // Faces, edges and other topology cannot be copied on their own, and neither can attributes,
  // groups or instances.
  if (cls != PK_CLASS_body && cls != PK_CLASS_assembly && !IsGeometryClass(cls))
    return Fail(fn, PK_ERROR_wrong_entity, entity, "only parts and geometry can be copied");
  return Guard(fn, [&] {
    // Parts and geometry take different routes in the store; the check above leaves no third case.
    const Tag c = (cls == PK_CLASS_body || cls == PK_CLASS_assembly) ? store::CopyPart(S(), entity)
                                                                      : store::CopyGeometry(S(), entity);
    if (!c) return Fail(fn, PK_ERROR_internal_error, entity);
    *copy = c;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_ENTITY_delete(int n_entities, const PK_ENTITY_t entities[]) {
  const char* fn = "PK_ENTITY_delete";
  if (n_entities < 0) return Fail(fn, PK_ERROR_bad_value, 0, nullptr, 1);
  if (n_entities > 0 && !entities) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
  // Check everything before changing anything, so that a failure leaves the session as it was. A
  // short list (most calls delete one entity) is searched for repeats as it stands, a long one
  // through a set.
  constexpr int kShortList = 16;
  // Stays empty for lists of up to 16 entries, which are searched directly.
  std::unordered_set<Tag> seen;
  for (int i = 0; i < n_entities; ++i) {
    const Tag t = entities[i];
    PK_CLASS_t cls = PK_CLASS_null;
    if (PK_ERROR_code_t e = CheckEntity(fn, t, PK_CLASS_entity, &cls, 2)) return e;
    // For {5, 7, 5} the third entry finds 5 among the two before it and is refused. In a long list
    // the same follows from insert reporting that the tag was already there.
    const bool repeated = n_entities <= kShortList ? std::find(entities, entities + i, t) != entities + i
                                                   : !seen.insert(t).second;
    if (repeated) return Fail(fn, PK_ERROR_duplicate_tags, t, nullptr, 2);
    const bool deletable = cls == PK_CLASS_body || cls == PK_CLASS_assembly || cls == PK_CLASS_instance ||
                           cls == PK_CLASS_attrib || cls == PK_CLASS_group || cls == PK_CLASS_pmark ||
                           IsGeometryClass(cls);
    if (!deletable)
      return Fail(fn, PK_ERROR_wrong_entity, t, "entities of this class are not deleted on their own", 2);
    // Judged by the state before any deletion, so geometry that is referred to is refused even
    // when what refers to it stands in the same list.
    if (IsGeometryClass(cls) && GeometryInUse(S(), t))
      return Fail(fn, PK_ERROR_in_use, t, "the geometry is attached to topology or other geometry", 2);
  }
  // Worked out beforehand, because a deleted entity no longer has a class to ask for.
  bool deletesPart = false;
  for (int i = 0; i < n_entities; ++i) {
    const PK_CLASS_t cls = S().ClassOfTag(entities[i]);
    deletesPart = deletesPart || cls == PK_CLASS_body || cls == PK_CLASS_assembly;
  }
  return Guard(fn, [&] {
    for (int i = 0; i < n_entities; ++i) {
      const Tag t = entities[i];
      const PK_CLASS_t cls = S().ClassOfTag(t);  // an earlier deletion may have taken it already
      // Deleting a body, for example, takes its attributes along; if one of them is listed after
      // it, its tag now names nothing and is skipped instead of failing.
      if (cls == PK_CLASS_null) continue;
      if (cls == PK_CLASS_body || cls == PK_CLASS_assembly) store::DeletePart(S(), t);
      else if (cls == PK_CLASS_instance) {
        const store::Instance* in = S().Get<store::Instance>(t);
        // Copied out of the record before the lists and records around it are changed, since in
        // points into the store.
        const Tag assembly = in->assembly, part = in->part, tr = in->transform;
        const TagList attribs = in->attribs;
        // An instance is listed at both ends, in its assembly's sub_instances and in its part's
        // ref_instances. Both entries must go, or one of them would name a dead tag.
        if (store::Assembly* a = S().Mut<store::Assembly>(assembly)) std::erase(a->sub_instances, t);
        if (store::Body* b = S().Mut<store::Body>(part)) std::erase(b->ref_instances, t);
        else if (store::Assembly* a = S().Mut<store::Assembly>(part)) std::erase(a->ref_instances, t);
        for (Tag a : attribs) S().Erase(a);
        // The transform goes along only when this instance owns it.
        if (const store::TransformEnt* te = S().Get<store::TransformEnt>(tr); te && te->owner == t) S().Erase(tr);
        S().Erase(t);
      } else if (cls == PK_CLASS_attrib) store::DeleteAttrib(S(), t);
      else if (cls == PK_CLASS_group) DeleteGroup(S(), t);
      else if (cls == PK_CLASS_pmark) S().DeleteMark(t);
      else DeleteGeometry(S(), t);
    }
    // Caches kept by tag are dropped once the last part of the session is gone. The walk over the
    // partitions is made only if this call deleted a part.
    if (deletesPart && !AnyPart(S())) store::ForgetTagCaches();
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_PART_find_entity_by_ident(PK_PART_t part, PK_CLASS_t entity_class, int identifier,
                                             PK_ENTITY_t* entity) {
  const char* fn = "PK_PART_find_entity_by_ident";
  if (!entity) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 4);
  if (PK_ERROR_code_t e = CheckEntity(fn, part, PK_CLASS_part)) return e;
  return Guard(fn, [&] {
    // Finding nothing is no error: *entity is then 0.
    Tag found = 0;
    for (Tag t : store::PartRecords(S(), part)) {
      const store::Record* r = S().Find(t);
      // The class is needed besides the identifier, and it may be a general one such as
      // PK_CLASS_geom, because IsKindOf accepts its subclasses. The part itself is passed over,
      // and the first match in record order wins.
      if (t != part && store::HeaderOf(*r).ident == identifier && IsKindOf(store::ClassOf(*r), entity_class)) {
        found = t;
        break;
      }
    }
    *entity = found;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_PART_ask_partition(PK_PART_t part, PK_PARTITION_t* partition) {
  const char* fn = "PK_PART_ask_partition";
  if (!partition) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
  if (PK_ERROR_code_t e = CheckEntity(fn, part, PK_CLASS_part)) return e;
  *partition = S().PartitionOf(part);
  return PK_ERROR_no_errors;
}

// ---- Partitions and marks ----------------------------------------------------------------------------

PK_ERROR_code_t PK_PARTITION_create_empty(PK_PARTITION_t* partition) {
  const char* fn = "PK_PARTITION_create_empty";
  if (!partition) return Fail(fn, PK_ERROR_null_arg_address);
  if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
  return Guard(fn, [&] {
    *partition = S().CreatePartition();
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_PARTITION_delete(PK_PARTITION_t partition, const PK_PARTITION_delete_o_t* options) {
  const char* fn = "PK_PARTITION_delete";
  if (options && options->o_t_version != 1) return Fail(fn, PK_ERROR_bad_option_data, 0, nullptr, 2);
  if (PK_ERROR_code_t e = CheckEntity(fn, partition, PK_CLASS_partition)) return e;
  // Another partition has to be made current before this one can go.
  if (partition == S().current_partition()) return Fail(fn, PK_ERROR_cant_delete_current, partition);
  const store::Partition* p = std::as_const(S()).FindPartition(partition);
  // Counts records of every kind, so a partition without parts that still holds orphan geometry is
  // not empty.
  const bool empty = p->state.records.empty();
  // Leaving out the options means the same as not allowing a partition with content to be deleted.
  if (!empty && !(options && options->delete_non_empty))
    return Fail(fn, PK_ERROR_partition_not_empty, partition);
  S().DeletePartition(partition);
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_PARTITION_is(PK_ENTITY_t entity, PK_LOGICAL_t* is_partition) {
  if (!is_partition) return Fail("PK_PARTITION_is", PK_ERROR_null_arg_address, 0, nullptr, 2);
  *is_partition = S().ClassOfTag(entity) == PK_CLASS_partition ? PK_LOGICAL_true : PK_LOGICAL_false;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_PARTITION_set_current(PK_PARTITION_t partition) {
  if (PK_ERROR_code_t e = CheckEntity("PK_PARTITION_set_current", partition, PK_CLASS_partition)) return e;
  S().set_current_partition(partition);
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_PARTITION_ask_parts(PK_PARTITION_t partition, int* n_parts, PK_PART_t** parts) {
  const char* fn = "PK_PARTITION_ask_parts";
  if (!n_parts) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
  if (PK_ERROR_code_t e = CheckEntity(fn, partition, PK_CLASS_partition)) return e;
  return Guard(fn, [&] {
    // std::as_const picks the read-only lookup, as this call changes nothing.
    HandOut(std::as_const(S()).FindPartition(partition)->state.parts, n_parts, parts);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_PARTITION_ask_pmarks(PK_PARTITION_t partition, int* n_pmarks, PK_PMARK_t** pmarks) {
  const char* fn = "PK_PARTITION_ask_pmarks";
  if (!n_pmarks) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
  if (PK_ERROR_code_t e = CheckEntity(fn, partition, PK_CLASS_partition)) return e;
  return Guard(fn, [&] {
    HandOut(std::as_const(S()).FindPartition(partition)->pmarks, n_pmarks, pmarks);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_PARTITION_make_pmark(PK_PARTITION_t partition, PK_PMARK_t* pmark) {
  const char* fn = "PK_PARTITION_make_pmark";
  if (!pmark) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
  if (PK_ERROR_code_t e = CheckEntity(fn, partition, PK_CLASS_partition)) return e;
  return Guard(fn, [&] {
    *pmark = S().MakeMark(partition);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_BODY_change_partition(PK_BODY_t body, PK_PARTITION_t partition) {
  const char* fn = "PK_BODY_change_partition";
  if (PK_ERROR_code_t e = CheckEntity(fn, body, PK_CLASS_body)) return e;
  // Checked as argument 2, so an error points at the partition and not at the body.
  if (PK_ERROR_code_t e = CheckEntity(fn, partition, PK_CLASS_partition, nullptr, 2)) return e;
  return Guard(fn, [&] {
    store::MovePart(S(), body, partition);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_PMARK_goto(PK_PMARK_t pmark, int* n_new, PK_ENTITY_t** new_entities, int* n_mod,
                              PK_ENTITY_t** mod_entities, int* n_del, PK_ENTITY_t** del_entities) {
  const char* fn = "PK_PMARK_goto";
  if (PK_ERROR_code_t e = CheckEntity(fn, pmark, PK_CLASS_pmark)) return e;
  return Guard(fn, [&] {
    store::Session::GotoReport report;
    // On failure the function returns before any of the six outputs is written.
    if (!S().GotoMark(pmark, &report)) return Fail(fn, PK_ERROR_bad_pmark, pmark);
    // The three lists tell a caller that keeps data by tag what to add, refresh and drop after the
    // jump.
    HandOut(report.created, n_new, new_entities);
    HandOut(report.modified, n_mod, mod_entities);
    HandOut(report.deleted, n_del, del_entities);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_PMARK_delete(int n_pmarks, const PK_PMARK_t pmarks[], int* n_deleted, PK_PMARK_t** deleted) {
  const char* fn = "PK_PMARK_delete";
  if (n_pmarks < 0) return Fail(fn, PK_ERROR_bad_value, 0, nullptr, 1);
  if (n_pmarks > 0 && !pmarks) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
  // All marks are checked before the first is deleted, so an invalid tag in the list leaves every
  // mark in place.
  for (int i = 0; i < n_pmarks; ++i)
    if (PK_ERROR_code_t e = CheckEntity(fn, pmarks[i], PK_CLASS_pmark, nullptr, 2)) return e;
  return Guard(fn, [&] {
    // Collects the marks for which DeleteMark reports success, so the count returned can be lower
    // than n_pmarks.
    TagList gone;
    for (int i = 0; i < n_pmarks; ++i)
      if (S().DeleteMark(pmarks[i])) gone.push_back(pmarks[i]);
    HandOut(gone, n_deleted, deleted);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_PMARK_is(PK_ENTITY_t entity, PK_LOGICAL_t* is_pmark) {
  if (!is_pmark) return Fail("PK_PMARK_is", PK_ERROR_null_arg_address, 0, nullptr, 2);
  *is_pmark = S().ClassOfTag(entity) == PK_CLASS_pmark ? PK_LOGICAL_true : PK_LOGICAL_false;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_PMARK_ask_partition(PK_PMARK_t pmark, PK_PARTITION_t* partition) {
  const char* fn = "PK_PMARK_ask_partition";
  if (!partition) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
  if (PK_ERROR_code_t e = CheckEntity(fn, pmark, PK_CLASS_pmark)) return e;
  *partition = S().FindMark(pmark)->partition;
  return PK_ERROR_no_errors;
}

// ---- Assemblies and instances --------------------------------------------------------------------------

PK_ERROR_code_t PK_ASSEMBLY_create_empty(PK_ASSEMBLY_t* assembly) {
  const char* fn = "PK_ASSEMBLY_create_empty";
  if (!assembly) return Fail(fn, PK_ERROR_null_arg_address);
  if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
  return Guard(fn, [&] {
    *assembly = store::Builder(S()).Assembly();
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_ASSEMBLY_ask_parts(PK_ASSEMBLY_t assembly, int* n_parts, PK_PART_t** parts) {
  const char* fn = "PK_ASSEMBLY_ask_parts";
  if (!n_parts) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
  PK_ERROR_code_t err = 0;
  const store::Assembly* a = Lookup<store::Assembly>(fn, assembly, &err);
  if (!a) return err;
  return Guard(fn, [&] {
    TagList out;
    // Looks one level down and reports each part once, at its first instance: instances of 10, 12
    // and 10 give 10, 12.
    std::unordered_set<Tag> seen;
    for (Tag in : a->sub_instances)
      if (const store::Instance* inst = S().Get<store::Instance>(in))
        if (inst->part && seen.insert(inst->part).second) out.push_back(inst->part);
    HandOut(out, n_parts, parts);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_ASSEMBLY_ask_instances(PK_ASSEMBLY_t assembly, int* n_instances, PK_INSTANCE_t** instances) {
  const char* fn = "PK_ASSEMBLY_ask_instances";
  if (!n_instances) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
  PK_ERROR_code_t err = 0;
  const store::Assembly* a = Lookup<store::Assembly>(fn, assembly, &err);
  if (!a) return err;
  return Guard(fn, [&] {
    // Direct instances only, in stored order; callers that need the whole tree, such as
    // CollectBodies, repeat the call for each assembly below.
    HandOut(a->sub_instances, n_instances, instances);
    return PK_ERROR_no_errors;
  });
}

// Flattens a tree of assemblies: the new assembly has one instance per path that leads to a body,
// placed by the product of the transforms along that path. A body reached by two paths gets two
// instances. The original assembly is not changed.
PK_ERROR_code_t PK_ASSEMBLY_make_level_assembly(PK_ASSEMBLY_t assembly, PK_ASSEMBLY_t* level_assembly) {
  const char* fn = "PK_ASSEMBLY_make_level_assembly";
  if (!level_assembly) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
  PK_ERROR_code_t err = 0;
  if (!Lookup<store::Assembly>(fn, assembly, &err)) return err;
  return Guard(fn, [&] {
    store::Session& s = S();
    // Every body below the assembly with the transform of its path, in depth-first instance order.
    std::vector<std::pair<Tag, Mat4>> leaves;
    // A std::function rather than a plain lambda, because the walk calls itself for nested
    // assemblies.
    std::function<void(Tag, const Mat4&, int)> walk = [&](Tag a, const Mat4& above, int depth) {
      // Stops runaway nesting; what lies deeper than 1000 levels is left out.
      if (depth > 1000) return;
      const store::Assembly* asmb = s.Get<store::Assembly>(a);
      if (!asmb) return;
      for (Tag in : asmb->sub_instances) {
        const store::Instance* inst = s.Get<store::Instance>(in);
        if (!inst) continue;
        // A fresh copy for each instance, so one instance's transform does not carry over to the
        // next.
        Mat4 m = above;
        // The instance's own transform applies first and the ones above after it. A body moved by
        // (1, 0, 0) in a subassembly moved by (0, 5, 0) ends up at (1, 5, 0). An instance without
        // a transform takes over the matrix from above.
        if (const store::TransformEnt* te = s.Get<store::TransformEnt>(inst->transform); te && te->geom)
          m = Multiply(above, MatrixOf(*te->geom));
        if (s.Get<store::Body>(inst->part)) leaves.emplace_back(inst->part, m);
        else walk(inst->part, m, depth + 1);
      }
    };
    // The whole tree is read before anything is built, so the store does not grow while the walk
    // iterates over its lists.
    walk(assembly, Identity(), 0);
    // The result goes into the partition of the original, since an instance and its part must
    // share one.
    const Tag partition = s.PartitionOf(assembly);
    store::Builder b(s, partition);
    const Tag level = b.Assembly();
    const Mat4 id = Identity();
    for (const auto& [body, m] : leaves) {
      Tag tr = 0;
      // An exact comparison: a path without any displacement gets an instance without a transform,
      // shown by the tag 0.
      if (m != id) tr = b.Transform(0, TransformOf(m));
      // The transform was made without an owner and so was listed as an orphan. The instance takes
      // it over next; left in the list, it would look like unowned geometry to DeleteOrphansFrom.
      if (tr) std::erase(*s.OrphansOf(partition), tr);
      b.Instance(level, body, tr);
    }
    *level_assembly = level;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_INSTANCE_create(const PK_INSTANCE_sf_t* sf, PK_INSTANCE_t* instance) {
  const char* fn = "PK_INSTANCE_create";
  if (!sf || !instance) return Fail(fn, PK_ERROR_null_arg_address);
  if (PK_ERROR_code_t e = CheckEntity(fn, sf->assembly, PK_CLASS_assembly)) return e;
  if (PK_ERROR_code_t e = CheckEntity(fn, sf->part, PK_CLASS_part)) return e;
  // A transform is optional, and 0 means that the part is placed as it stands.
  if (sf->transf)
    if (PK_ERROR_code_t e = CheckEntity(fn, sf->transf, PK_CLASS_transf)) return e;
  // Parts are not instanced across partitions.
  if (S().PartitionOf(sf->part) != S().PartitionOf(sf->assembly))
    return Fail(fn, PK_ERROR_mixed_partitions, sf->part);
  // Asks whether the part already holds the assembly somewhere below; if so, the new instance
  // would close a loop that tree walks could not leave.
  if (Contains(S(), sf->part, sf->assembly))
    return Fail(fn, PK_ERROR_cyclic_assembly, sf->part, "the assembly would contain itself");
  return Guard(fn, [&] {
    store::Session& s = S();
    const Tag partition = s.PartitionOf(sf->assembly);
    store::Builder b(s, partition);
    Tag tr = sf->transf;
    if (tr) {
      const store::TransformEnt* te = s.Get<store::TransformEnt>(tr);
      // A free transform of the same partition is taken over as it is. One that already has an
      // owner, or lives elsewhere, is replaced by a new record with the same geometry. Using one
      // transform for two instances therefore gives the second its own record.
      if (te->owner != 0 || s.PartitionOf(tr) != partition) {
        tr = b.Transform(0, te->geom);  // each instance owns its transform
      }
      // Applies to both cases, since the caller's free transform and the new record are each
      // listed as orphans until an instance has them.
      std::erase(*s.OrphansOf(s.PartitionOf(tr)), tr);
    }
    *instance = b.Instance(sf->assembly, sf->part, tr);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_INSTANCE_ask(PK_INSTANCE_t instance, PK_INSTANCE_sf_t* sf) {
  const char* fn = "PK_INSTANCE_ask";
  if (!sf) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
  PK_ERROR_code_t err = 0;
  const store::Instance* in = Lookup<store::Instance>(fn, instance, &err);
  if (!in) return err;
  sf->assembly = in->assembly;
  // May differ from the tag passed to PK_INSTANCE_create, which can put a new record in its place.
  sf->transf = in->transform;
  sf->part = in->part;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_PART_ask_ref_instances(PK_PART_t part, int* n_instances, PK_INSTANCE_t** instances) {
  const char* fn = "PK_PART_ask_ref_instances";
  if (!n_instances) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
  if (PK_ERROR_code_t e = CheckEntity(fn, part, PK_CLASS_part)) return e;
  return Guard(fn, [&] {
    // The check above admits only parts, so what is not a body here is an assembly.
    if (const store::Body* b = S().Get<store::Body>(part)) HandOut(b->ref_instances, n_instances, instances);
    else HandOut(S().Get<store::Assembly>(part)->ref_instances, n_instances, instances);
    return PK_ERROR_no_errors;
  });
}

// ---- Transforms ---------------------------------------------------------------------------------------

PK_ERROR_code_t PK_TRANSF_create(const PK_TRANSF_sf_t* transf_sf, PK_TRANSF_t* transf) {
  const char* fn = "PK_TRANSF_create";
  if (!transf_sf || !transf) return Fail(fn, PK_ERROR_null_arg_address);
  if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
  // Rejected before anything is created, because TransformOf expects a valid matrix.
  if (!ValidMatrix(transf_sf->matrix))
    return Fail(fn, PK_ERROR_bad_value, 0, "the matrix is not an affine transform", 1);
  return Guard(fn, [&] {
    Mat4 m;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) m[i][j] = transf_sf->matrix[i][j];
    *transf = store::Builder(S()).Transform(0, TransformOf(m));
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_TRANSF_ask(PK_TRANSF_t transf, PK_TRANSF_sf_t* transf_sf) {
  const char* fn = "PK_TRANSF_ask";
  if (!transf_sf) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
  PK_ERROR_code_t err = 0;
  const store::TransformEnt* te = Lookup<store::TransformEnt>(fn, transf, &err);
  if (!te) return err;
  // Rebuilt from the stored record: a bottom right entry of 0.5 was stored as scale 2 and comes
  // back as 0.5. A record without geometry reads as the identity.
  const Mat4 m = te->geom ? MatrixOf(*te->geom) : Identity();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) transf_sf->matrix[i][j] = m[i][j];
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_TRANSF_transform(PK_TRANSF_t transf, PK_TRANSF_t transf_2, PK_TRANSF_t* result) {
  const char* fn = "PK_TRANSF_transform";
  if (!result) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 3);
  PK_ERROR_code_t err = 0;
  // The last argument names the position of the transform at fault, so an error tells which of the
  // two was bad.
  const store::TransformEnt* a = Lookup<store::TransformEnt>(fn, transf, &err, 1);
  if (!a) return err;
  const store::TransformEnt* b = Lookup<store::TransformEnt>(fn, transf_2, &err, 2);
  if (!b) return err;
  return Guard(fn, [&] {
    // The product below is mb times ma, so transf acts first and transf_2 second. A shift by (1,
    // 0, 0) followed by diag(2, 2, 2) shifts by (2, 0, 0); the other order would leave (1, 0, 0).
    // The result is a new transform, and both inputs stay as they were.
    const Mat4 ma = a->geom ? MatrixOf(*a->geom) : Identity();
    const Mat4 mb = b->geom ? MatrixOf(*b->geom) : Identity();
    *result = store::Builder(S()).Transform(0, TransformOf(Multiply(mb, ma)));
    return PK_ERROR_no_errors;
  });
}

}  // extern "C"
