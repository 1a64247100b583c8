#include "pk/store/Store.h"

#include <algorithm>
#include <atomic>
#include <type_traits>

#include "pk/store/TagCaches.h"

namespace kivu::pk::store {

int AttribField::Count() const {
  switch (type) {
    case FieldType::Integer:
    case FieldType::Tag: return static_cast<int>(ints.size());
    case FieldType::String: return static_cast<int>(chars.size());
    case FieldType::UString: return static_cast<int>(uchars.size());
    case FieldType::Pointer: return static_cast<int>(keys.size());
    default: {
      const int per = RealsPerValue(type);
      return per > 0 ? static_cast<int>(reals.size()) / per : 0;
    }
  }
}

int OwnerIndexOfClass(PK_CLASS_t cls) {
  switch (cls) {
    case PK_CLASS_assembly: return static_cast<int>(OwnerIndex::Assembly);
    case PK_CLASS_instance: return static_cast<int>(OwnerIndex::Instance);
    case PK_CLASS_body: return static_cast<int>(OwnerIndex::Body);
    case PK_CLASS_shell: return static_cast<int>(OwnerIndex::Shell);
    case PK_CLASS_face: return static_cast<int>(OwnerIndex::Face);
    case PK_CLASS_loop: return static_cast<int>(OwnerIndex::Loop);
    case PK_CLASS_edge: return static_cast<int>(OwnerIndex::Edge);
    case PK_CLASS_vertex: return static_cast<int>(OwnerIndex::Vertex);
    case PK_CLASS_group: return static_cast<int>(OwnerIndex::Group);
    case PK_CLASS_point: return static_cast<int>(OwnerIndex::Point);
    case PK_CLASS_region: return static_cast<int>(OwnerIndex::Region);
    case PK_CLASS_fin: return static_cast<int>(OwnerIndex::Fin);
    default: break;
  }
  if (cls >= PK_CLASS_surf && cls < PK_CLASS_surf + 100) return static_cast<int>(OwnerIndex::Surface);
  if (cls >= PK_CLASS_curve && cls < PK_CLASS_curve + 100) return static_cast<int>(OwnerIndex::Curve);
  return -1;
}

const Header& HeaderOf(const Record& r) {
  return std::visit([](const auto& rec) -> const Header& { return rec; }, r);
}

Header& HeaderOf(Record& r) {
  return std::visit([](auto& rec) -> Header& { return rec; }, r);
}

// ---- Session -------------------------------------------------------------------------------------

namespace {

std::uint64_t NextRevision() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

// Stamps and touch counts come from one counter of the process too: a stamp or count seen again is
// the very record version, or the very state, of the session that drew it.
std::uint64_t NextStamp() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

}  // namespace

Session::Session() : revision_(NextRevision()), shape_revision_(revision_), touches_(NextStamp()) {}

void Session::DrawRevision() const {
  revision_ = NextRevision();
  if (shape_revision_due_) shape_revision_ = revision_;
  revision_due_ = shape_revision_due_ = false;
}

void Session::Touch(bool records) {
  revision_due_ = shape_revision_due_ = true;
  if (records) touches_ = NextStamp();
}

void Session::TouchRecord(bool shape) {
  revision_due_ = true;
  if (shape) shape_revision_due_ = true;
}

// ---- Where the records live ---------------------------------------------------------------------------

namespace {

// The table of slots reaches out to take a tag that lies at most this far beyond either end (or its
// size beyond, when that is more); a tag further away is kept aside.
constexpr std::size_t kSlotReach = std::size_t{1} << 16;

}  // namespace

void Session::ReachSlot(Tag t) const {
  if (t <= 0) return;
  // A tag inside the table has its slot; but a record with the tag just drawn, in a table that holds
  // no record, starts the table again at it as one beyond the table does: the work it begins draws
  // its tags on from there, and would otherwise find the table short of them by the tags below it
  // (the table doubling the first time a run over a part lies across its end).
  if (SlotIndex(t) < slots_.size() && (live_ != far_.size() || t + 1 != next_tag_ || t == slots_base_)) return;
  const std::int64_t tag = t;
  const std::int64_t size = static_cast<std::int64_t>(slots_.size());
  if (live_ == far_.size()) {
    // No record in the table (its slots are all empty, as every slot is emptied when its record
    // goes): it starts again at t, whatever tags came before.
    slots_base_ = t;
    if (slots_.empty()) slots_.resize(1);
  } else {
    std::int64_t lo = slots_base_;
    const std::int64_t reach = size + static_cast<std::int64_t>(kSlotReach);
    if (tag >= lo + size + reach || tag < lo - reach) return;
    if (tag >= lo + size) {
      // The tags below the first record of the table have no record any more (tags are drawn
      // increasing): when they are half the table or more, the table starts at that record, its slots
      // moved down; it grows (doubling) when that leaves no room for t.
      std::size_t first = 0;
      while (!slots_[first].partition) ++first;
      if (2 * static_cast<std::int64_t>(first) < size) {
        // A few records long alive (geometry a caller keeps while parts come and go) would hold the
        // table down at their tags: when the lower half holds no more records than a thousandth of the
        // table's size, they are kept aside in far_ and the table starts above them. The records of
        // a part being worked on are far more than that against the tags its work draws, and stay.
        const std::size_t half = slots_.size() / 2;
        std::size_t low = 0;
        for (std::size_t i = first; i < half; ++i) low += slots_[i].partition != nullptr;
        if (1024 * low <= slots_.size()) {
          for (std::size_t i = first; i < half; ++i)
            if (slots_[i].partition) far_.emplace(static_cast<Tag>(lo + static_cast<std::int64_t>(i)), slots_[i]);
          first = half;
          while (first < slots_.size() && !slots_[first].partition) ++first;
        }
      }
      if (2 * static_cast<std::int64_t>(first) >= size) {
        std::move(slots_.begin() + static_cast<std::ptrdiff_t>(first), slots_.end(), slots_.begin());
        std::fill(slots_.end() - static_cast<std::ptrdiff_t>(first), slots_.end(), Slot{});
        lo += static_cast<std::int64_t>(first);
        slots_base_ = static_cast<Tag>(lo);
      }
      if (tag >= lo + size) slots_.resize(static_cast<std::size_t>(std::max(tag + 1 - lo, 2 * size)));
    } else {
      // A record below the table (brought back by a roll-back, or made with a tag drawn before the
      // table moved up): the table grows down to it, by its size at least, its slots moved up.
      const std::int64_t down = std::min(lo - 1, std::max(lo - tag, size));
      slots_.insert(slots_.begin(), static_cast<std::size_t>(down), Slot{});
      slots_base_ = static_cast<Tag>(lo - down);
    }
  }
  if (far_.empty()) return;
  for (auto it = far_.begin(); it != far_.end();) {
    if (const std::size_t i = SlotIndex(it->first); i < slots_.size()) {
      slots_[i] = std::move(it->second);
      it = far_.erase(it);
    } else {
      ++it;
    }
  }
}

const Session::Slot* Session::FarSlotOf(Tag t) const {
  auto it = far_.find(t);
  return it == far_.end() ? nullptr : &it->second;
}

void Session::ReadClass(const Slot& slot) {
  const Attrib* a = std::get_if<Attrib>(slot.record);
  slot.attdef = a ? a->attdef : 0;
  slot.cls = ClassOf(*slot.record);
}

void Session::SetSlot(Tag t, Partition& p, std::shared_ptr<Record>& holder) const {
  Slot now{&p, &holder, holder.get()};
  now.stamp = NextStamp();
  ReachSlot(t);
  const std::size_t i = SlotIndex(t);
  Slot& slot = i < slots_.size() ? slots_[i] : far_[t];
  if (!slot.partition) ++live_;
  slot = now;
}

void Session::ClearSlot(Tag t) const {
  if (const std::size_t i = SlotIndex(t); i < slots_.size()) {
    Slot& slot = slots_[i];
    if (slot.partition) --live_;
    slot = Slot{};
  } else if (far_.erase(t)) {
    --live_;
  }
}

void Session::Unshare(Tag t, std::shared_ptr<Record>& holder) {
  holder = std::make_shared<Record>(*holder);
  if (Slot* slot = SlotOf(t)) slot->record = holder.get();
}

void Session::RebuildSlots() const {
  slots_stale_ = false;
  std::fill(slots_.begin(), slots_.end(), Slot{});
  far_.clear();
  live_ = 0;
  for (auto& [ptag, part] : const_cast<std::map<Tag, Partition>&>(partitions_))
    for (auto& [tag, rec] : part.state.records) SetSlot(tag, part, rec);
}

// ---- References to geometry -------------------------------------------------------------------------

namespace {

// The geometry a record refers to (with repeats when it refers to one twice).
void GeometryRefs(const Record& r, TagList& out) {
  out.clear();
  std::visit(
      [&](const auto& rec) {
        using T = std::decay_t<decltype(rec)>;
        auto add = [&](Tag g) {
          if (g) out.push_back(g);
        };
        if constexpr (std::is_same_v<T, Face>) add(rec.surface);
        else if constexpr (std::is_same_v<T, Edge>) add(rec.curve);
        else if constexpr (std::is_same_v<T, Fin>) add(rec.curve);
        else if constexpr (std::is_same_v<T, Vertex>) add(rec.point);
        else if constexpr (std::is_same_v<T, Instance>) add(rec.transform);
        else if constexpr (std::is_same_v<T, CurveEnt> || std::is_same_v<T, SurfaceEnt>)
          for (Tag g : rec.depends_on) add(g);
      },
      r);
}

}  // namespace

void Session::MarkStale(Tag t) const {
  if (!refs_valid_) return;
  // With no record listed no mark is set: the marks start again from the lowest record tag.
  if (stale_.empty()) stale_base_ = slots_base_;
  const std::size_t i = StaleIndex(t);
  if (i >= stale_mark_.size() && i < 2 * stale_mark_.size() + kSlotReach)
    stale_mark_.resize(std::max(i + 1, 2 * stale_mark_.size()));
  if (i < stale_mark_.size()) {
    if (stale_mark_[i]) return;
    stale_mark_[i] = true;
  }
  stale_.push_back(t);
}

void Session::ForgetReferences() {
  refs_valid_ = false;
  refs_of_.Clear();
  users_of_.Clear();
  stale_.clear();
  stale_mark_.clear();
  rescan_.clear();
}

void Session::ShortTags::Reserve(std::uint32_t n) {
  if (n <= cap_) return;
  const std::uint32_t cap = std::max(n, 2 * cap_);
  Tag* grown = new Tag[cap];
  std::copy(begin(), end(), grown);
  if (cap_ > kInline) delete[] heap_;
  heap_ = grown;
  cap_ = cap;
}

void Session::ShortTags::push_back(Tag t) {
  Reserve(size_ + 1);
  data()[size_++] = t;
}

void Session::ShortTags::assign(const TagList& l) {
  size_ = 0;
  Reserve(static_cast<std::uint32_t>(l.size()));
  std::copy(l.begin(), l.end(), data());
  size_ = static_cast<std::uint32_t>(l.size());
}

void Session::ShortTags::erase_first(Tag t) {
  Tag* first = data();
  Tag* last = first + size_;
  Tag* at = std::find(first, last, t);
  if (at == last) return;
  std::copy(at + 1, last, at);
  --size_;
}

const Session::ShortTags& Session::TagLists::Of(Tag t) const {
  static const ShortTags kNone{};
  if (t >= 0 && static_cast<std::uint64_t>(t) < kPagedLimit) {
    const std::size_t p = static_cast<std::size_t>(t) >> kPageBits;
    if (p >= pages_.size() || !pages_[p]) return kNone;
    return (*pages_[p])[static_cast<std::size_t>(t) & (kPage - 1)];
  }
  if (far_.empty()) return kNone;
  auto it = far_.find(t);
  return it == far_.end() ? kNone : it->second;
}

Session::ShortTags& Session::TagLists::Set(Tag t) {
  if (t < 0 || static_cast<std::uint64_t>(t) >= kPagedLimit) return far_[t];
  const std::size_t p = static_cast<std::size_t>(t) >> kPageBits;
  if (p >= pages_.size()) pages_.resize(std::max(p + 1, 2 * pages_.size()));
  if (!pages_[p]) pages_[p] = std::make_unique<Page>();
  return (*pages_[p])[static_cast<std::size_t>(t) & (kPage - 1)];
}

void Session::TagLists::Clear() {
  pages_.clear();
  far_.clear();
}

void Session::IndexReferences(Tag t) const {
  const Record* r = Find(t);
  if (!r) return;
  TagList refs;
  GeometryRefs(*r, refs);
  IndexReferences(t, refs);
}

void Session::IndexReferences(Tag t, const TagList& refs) const {
  if (refs.empty()) return;
  for (Tag g : refs) users_of_.Set(g).push_back(t);
  refs_of_.Set(t).assign(refs);
}

void Session::UnindexReferences(Tag t) const {
  if (refs_of_.Of(t).empty()) return;
  ShortTags& refs = refs_of_.Set(t);
  for (Tag g : refs) {
    if (users_of_.Of(g).empty()) continue;
    users_of_.Set(g).erase_first(t);
  }
  refs.clear();
}

void Session::RefreshReferences() const {
  if (!refs_valid_) {
    refs_of_.Clear();
    users_of_.Clear();
    stale_.clear();
    stale_mark_.clear();
    rescan_.clear();
    for (const auto& [ptag, part] : partitions_)
      for (const auto& [tag, rec] : part.state.records) IndexReferences(tag);
    refs_valid_ = true;
    return;
  }
  // A record changed behind the session's back is one of its partition's records now; one removed
  // that way has no slot any more, and a query counts no user without one.
  for (Tag p : rescan_)
    if (auto it = partitions_.find(p); it != partitions_.end())
      for (const auto& [tag, rec] : it->second.state.records) MarkStale(tag);
  rescan_.clear();
  if (stale_.empty()) return;
  // Most changes leave a record's references as they were (a body moved or transformed changes
  // every record of it, and none of its references): such a record keeps its entries, and only
  // one whose references differ from those indexed is taken out of the index and put in again.
  // The order in which the records are looked at changes no answer, only the order of a geometry's
  // users.
  TagList now;
  for (Tag t : stale_) {
    if (const std::size_t i = StaleIndex(t); i < stale_mark_.size()) stale_mark_[i] = false;
    now.clear();
    if (const Record* r = Find(t)) GeometryRefs(*r, now);
    if (refs_of_.Of(t) == now) continue;
    UnindexReferences(t);
    IndexReferences(t, now);
  }
  stale_.clear();
}

bool Session::GeometryInUse(Tag g) const {
  RefreshReferences();
  const ShortTags& users = users_of_.Of(g);
  if (users.empty()) return false;
  const Slot* slot = SlotOf(g);
  if (!slot) return false;
  const Partition* partition = slot->partition;
  for (Tag t : users)
    if (t != g)
      if (const Slot* user = SlotOf(t); user && user->partition == partition) return true;
  return false;
}

void Session::Start() {
  if (started_) return;
  Touch();
  ForgetReferences();
  started_ = true;
  current_ = CreatePartition();
}

void Session::Stop() {
  Touch();
  EndsUnknown();
  ForgetReferences();
  started_ = false;
  next_tag_ = 1;
  current_ = 0;
  partitions_.clear();
  marks_.clear();
  slots_.clear();
  slots_base_ = 1;
  far_.clear();
  live_ = 0;
  slots_stale_ = false;
  attdefs_.clear();
  attdef_pages_.clear();
  attdef_order_.clear();
  attdef_by_name_.clear();
  pointers_.clear();
  next_pointer_key_ = 1;
  check_self_int_ = true;
  // Tags start again from 1: what the caches keyed by tags hold describes entities that are gone.
  ForgetTagCaches();
}

Tag Session::CreatePartition() {
  const Tag t = NewTag();
  Partition& p = partitions_[t];
  p.tag = t;
  return t;
}

bool Session::DeletePartition(Tag t) {
  auto it = partitions_.find(t);
  if (it == partitions_.end()) return false;
  Touch();
  EndsUnknown();
  // The partition's records go: each is taken out of the reference index at the next query.
  for (const auto& [tag, rec] : it->second.state.records) Changed(tag);
  if (!slots_stale_)
    for (const auto& [tag, rec] : it->second.state.records)
      if (const Slot* slot = SlotOf(tag); slot && slot->partition == &it->second) ClearSlot(tag);
  for (Tag m : it->second.pmarks) marks_.erase(m);
  partitions_.erase(it);
  if (current_ == t) current_ = 0;
  if (!slots_stale_ && live_ == 0) ForgetReferences();  // as Erase does
  return true;
}

Partition* Session::FindPartition(Tag t) {
  auto it = partitions_.find(t);
  if (it == partitions_.end()) return nullptr;
  Touch();
  Partition& p = it->second;
  slots_stale_ = true;  // the caller may change the records behind the session's back
  EndsUnknown();
  if (refs_valid_) rescan_.push_back(t);
  // Whatever the caller changes through the partition reaches no write path of the session: the newest
  // mark keeps every record and both lists now, so that a roll-back past it restores them all.
  if (p.newest && !p.newest->complete) {
    for (const auto& [tag, rec] : p.state.records) p.newest->undo.try_emplace(tag, rec);
    KeepParts(p);
    KeepOrphans(p);
    p.newest->complete = true;
  }
  return &p;
}

const Partition* Session::FindPartition(Tag t) const {
  auto it = partitions_.find(t);
  return it == partitions_.end() ? nullptr : &it->second;
}

TagList* Session::PartsOf(Tag t) {
  auto it = partitions_.find(t);
  if (it == partitions_.end()) return nullptr;
  Touch(false);  // the list reaches no record
  KeepParts(it->second);
  return &it->second.state.parts;
}

TagList* Session::OrphansOf(Tag t) {
  auto it = partitions_.find(t);
  if (it == partitions_.end()) return nullptr;
  Touch(false);  // the list reaches no record
  KeepOrphans(it->second);
  return &it->second.state.orphans;
}

Tag Session::PartitionOf(Tag t) const {
  const Slot* slot = SlotOf(t);
  return slot ? slot->partition->tag : 0;
}

void Session::KeepRecord(Partition& p, Tag t, const std::shared_ptr<Record>* slot) {
  if (!p.newest) return;
  auto [it, fresh] = p.newest->undo.try_emplace(t);
  // A mark that holds every record says by a missing entry that the tag had none at the mark.
  if (fresh && slot && !p.newest->complete) it->second = *slot;
}

void Session::KeepParts(Partition& p) {
  if (p.newest && !p.newest->parts) p.newest->parts = p.state.parts;
}

void Session::KeepOrphans(Partition& p) {
  if (p.newest && !p.newest->orphans) p.newest->orphans = p.state.orphans;
}

std::shared_ptr<Record>* Session::RecordSlot(Tag t, Partition** partition) {
  Slot* slot = SlotOf(t);
  if (!slot) return nullptr;
  KeepRecord(*slot->partition, t, slot->holder);
  if (partition) *partition = slot->partition;
  return slot->holder;
}

Record* Session::Edit(Tag t) {
  std::shared_ptr<Record>* slot = RecordSlot(t);
  if (!slot) return nullptr;
  Changed(t);
  // The writes to come may change the record's class: it is read again at the next question.
  Slot* held = SlotOf(t);
  held->cls = kUnreadClass;
  held->stamp = NextStamp();
  // A mark that still holds this record must keep the old contents: copy before writing.
  if (slot->use_count() > 1) Unshare(t, *slot);
  // The fields of an attribute are no part of any shape.
  TouchRecord(!std::holds_alternative<Attrib>(**slot));
  return slot->get();
}

TagList* Session::EditAttribChain(Tag t) {
  std::shared_ptr<Record>* slot = RecordSlot(t);
  if (!slot) return nullptr;
  Changed(t);
  if (slot->use_count() > 1) Unshare(t, *slot);
  TouchRecord(false);
  return &HeaderOf(**slot).attribs;
}

int Session::NewIdent(Tag part) {
  const Record* r = Find(part);
  if (!r || (!std::holds_alternative<Body>(*r) && !std::holds_alternative<Assembly>(*r))) return 0;
  std::shared_ptr<Record>& slot = *RecordSlot(part);
  if (slot.use_count() > 1) Unshare(part, slot);
  TouchRecord(false);
  if (Body* b = std::get_if<Body>(slot.get())) return ++b->highest_ident;
  return ++std::get<Assembly>(*slot).highest_ident;
}

Record& Session::Insert(Tag p, Record rec) {
  return Insert(p, std::make_shared<Record>(std::move(rec)));
}

Record& Session::Insert(Tag p, std::shared_ptr<Record> ptr) {
  Partition& part = partitions_.at(p);
  const Tag t = HeaderOf(*ptr).tag;
  Changed(t);
  Record& out = *ptr;
  // One lookup finds the tag's entry or makes it: the newest mark keeps what the entry held before.
  auto [at, fresh] = part.state.records.try_emplace(t);
  if (part.newest) {
    try {
      KeepRecord(part, t, fresh ? nullptr : &at->second);
    } catch (...) {
      if (fresh) part.state.records.erase(at);  // no empty entry is left behind
      throw;
    }
  }
  std::shared_ptr<Record>& holder = at->second;
  holder = std::move(ptr);
  SetSlot(t, part, holder);
  TouchRecord(!std::holds_alternative<Attrib>(out));
  if (next_tag_ <= t) next_tag_ = t + 1;
  return out;
}

void Session::Erase(Tag t) {
  const Slot* slot = SlotOf(t);
  if (!slot) return;
  Changed(t);
  Partition& p = *slot->partition;
  const bool shape = !std::holds_alternative<Attrib>(*slot->record);
  KeepRecord(p, t, slot->holder);
  ClearSlot(t);
  p.state.records.erase(t);
  Ended(t);
  TouchRecord(shape);
  // With no record left, the reference index describes nothing any more: it goes with the pages it
  // holds for every tag it indexed, and is made again (from the records then) at the next query.
  if (live_ == 0) ForgetReferences();
}

void Session::MoveRecord(Tag t, Tag partition) {
  const Slot* slot = SlotOf(t);
  if (!slot || slot->partition->tag == partition) return;
  Partition& to = partitions_.at(partition);
  Partition& from = *slot->partition;
  auto r = from.state.records.find(t);
  if (r == from.state.records.end()) return;
  KeepRecord(from, t, &r->second);
  KeepRecord(to, t, nullptr);
  std::shared_ptr<Record>& holder = to.state.records[t];
  holder = std::move(r->second);
  from.state.records.erase(r);
  SetSlot(t, to, holder);
  TouchRecord();
}

std::size_t Session::PartitionSize(Tag t) const {
  const Slot* slot = SlotOf(t);
  return slot ? slot->partition->state.records.size() : 0;
}

PK_CLASS_t Session::ClassOfTag(Tag t) const {
  if (t == 0) return PK_CLASS_null;
  if (const Slot* slot = SlotOf(t)) {
    if (slot->cls == kUnreadClass) ReadClass(*slot);
    return slot->cls;
  }
  if (partitions_.count(t)) return PK_CLASS_partition;
  if (marks_.count(t)) return PK_CLASS_pmark;
  if (FindAttDef(t)) return PK_CLASS_attdef;
  return PK_CLASS_null;
}

// ---- Marks ----------------------------------------------------------------------------------------

namespace {

// What `later`, the mark made next after `earlier` on the same partition, keeps goes to `earlier` as the
// mark goes: for a tag both keep, `earlier` holds the older value already.
void HandOver(PMark& later, PMark& earlier) {
  if (earlier.complete) {
    // Every tag that had a record at `earlier` has its entry there: any other came after it.
    for (const auto& [tag, rec] : later.undo) earlier.undo.try_emplace(tag, nullptr);
  } else if (earlier.undo.size() >= later.undo.size()) {
    earlier.undo.merge(later.undo);
  } else {
    for (auto& [tag, rec] : earlier.undo) later.undo.insert_or_assign(tag, std::move(rec));
    earlier.undo.swap(later.undo);
  }
  later.undo.clear();
  if (!earlier.parts) earlier.parts = std::move(later.parts);
  if (!earlier.orphans) earlier.orphans = std::move(later.orphans);
  earlier.complete = earlier.complete || later.complete;
}

}  // namespace

Tag Session::MakeMark(Tag partition) {
  // Marks change no record: the partition is looked up without counting a change, and nothing is
  // copied; the mark keeps the records as they change from now on.
  auto pit = partitions_.find(partition);
  if (pit == partitions_.end()) return 0;
  Partition* p = &pit->second;
  const Tag t = NewTag();
  PMark& m = marks_[t];
  m.tag = t;
  m.partition = partition;
  m.next_tag = next_tag_;
  p->pmarks.push_back(t);
  p->newest = &m;
  return t;
}

PMark* Session::FindMark(Tag m) {
  auto it = marks_.find(m);
  return it == marks_.end() ? nullptr : &it->second;
}

Tag Session::HighestTagFrom(Tag from) const {
  if (next_tag_ <= from) return from - 1;
  // Every live tag lies below the counter: the tags drawn since `from` are tried from the top when
  // they are fewer than the live entities, else every live entity is looked at.
  const auto alive = [&](Tag t) {
    return SlotOf(t) || partitions_.count(t) || marks_.count(t) || attdefs_.count(t);
  };
  if (slots_stale_) RebuildSlots();
  const std::size_t entities = live_ + partitions_.size() + marks_.size() + attdefs_.size();
  if (static_cast<std::size_t>(next_tag_ - from) <= entities) {
    for (Tag t = next_tag_ - 1; t >= from; --t)
      if (alive(t)) return t;
    return from - 1;
  }
  Tag highest = from - 1;
  for (std::size_t i = slots_.size(); i-- > 0;)
    if (slots_[i].partition) {
      highest = std::max(highest, static_cast<Tag>(slots_base_ + static_cast<std::int64_t>(i)));
      break;
    }
  for (const auto& [tag, slot] : far_) highest = std::max(highest, tag);
  for (const auto& [tag, part] : partitions_) highest = std::max(highest, tag);
  for (const auto& [tag, mk] : marks_) highest = std::max(highest, tag);
  for (const auto& [tag, def] : attdefs_) highest = std::max(highest, tag);
  return highest;
}

bool Session::GotoMark(Tag m, GotoReport* report) {
  PMark* mark = FindMark(m);
  if (!mark) return false;
  auto pit = partitions_.find(mark->partition);
  if (pit == partitions_.end()) return false;
  Partition& p = pit->second;
  Touch();

  // Marks made after this one are gone with the state they were made in; what they keep goes to this
  // one first, which then holds the earliest value of every tag changed since it was made.
  if (auto self = std::find(p.pmarks.begin(), p.pmarks.end(), m); self != p.pmarks.end()) {
    for (auto it = self + 1; it != p.pmarks.end(); ++it) {
      HandOver(marks_.at(*it), *mark);
      marks_.erase(*it);
      Ended(*it);
    }
    p.pmarks.erase(self + 1, p.pmarks.end());
  }
  p.newest = mark;
  std::unordered_map<Tag, std::shared_ptr<Record>> undo;
  undo.swap(mark->undo);
  std::optional<TagList> parts = std::move(mark->parts), orphans = std::move(mark->orphans);
  mark->parts.reset();
  mark->orphans.reset();
  auto& records = p.state.records;
  if (mark->complete)
    for (const auto& [tag, rec] : records) undo.try_emplace(tag, nullptr);
  mark->complete = false;

  GotoReport rep;
  for (const auto& [tag, then] : undo) {
    auto now = records.find(tag);
    if (then) {
      if (now == records.end()) rep.created.push_back(tag);
      else if (now->second != then && !(*now->second == *then)) rep.modified.push_back(tag);
    } else if (now != records.end()) {
      rep.deleted.push_back(tag);
    }
  }
  std::sort(rep.created.begin(), rep.created.end());
  std::sort(rep.modified.begin(), rep.modified.end());
  std::sort(rep.deleted.begin(), rep.deleted.end());

  for (Tag t : rep.created) {
    // A record that moved to another partition after the mark comes back here alone.
    const Slot* w = SlotOf(t);
    if (w && w->partition != &p) {
      Partition& other = *w->partition;
      if (auto r = other.state.records.find(t); r != other.state.records.end()) {
        KeepRecord(other, t, &r->second);
        other.state.records.erase(r);
      }
      if (std::find(other.state.parts.begin(), other.state.parts.end(), t) != other.state.parts.end()) {
        KeepParts(other);
        std::erase(other.state.parts, t);
      }
      if (std::find(other.state.orphans.begin(), other.state.orphans.end(), t) != other.state.orphans.end()) {
        KeepOrphans(other);
        std::erase(other.state.orphans, t);
      }
      ClearSlot(t);
    }
  }
  for (auto& [tag, then] : undo) {
    Changed(tag);
    if (then) {
      std::shared_ptr<Record>& holder = records[tag];
      holder = std::move(then);
      SetSlot(tag, p, holder);
    } else if (records.erase(tag)) {
      ClearSlot(tag);
      Ended(tag);
    }
  }
  if (parts) p.state.parts = std::move(*parts);
  if (orphans) p.state.orphans = std::move(*orphans);

  // The tag counter goes back to the mark's unless something still alive (in another partition,
  // a definition, a later partition) holds a tag above it.
  next_tag_ = std::max(mark->next_tag, HighestTagFrom(mark->next_tag) + 1);

  if (report) *report = std::move(rep);
  return true;
}

void Session::Ended(Tag t) {
  if (ends_.empty()) ends_.resize(kEndsKept);
  ends_[static_cast<std::size_t>(ends_count_ % kEndsKept)] = t;
  ++ends_count_;
}

bool Session::EndsSince(std::uint64_t since, TagList* tags) const {
  if (since > ends_count_ || ends_count_ - since > kEndsKept) return false;
  for (std::uint64_t n = since; n < ends_count_; ++n) tags->push_back(ends_[static_cast<std::size_t>(n % kEndsKept)]);
  return true;
}

bool Session::DeleteMark(Tag m) {
  PMark* mark = FindMark(m);
  if (!mark) return false;
  if (auto pit = partitions_.find(mark->partition); pit != partitions_.end()) {
    Partition& p = pit->second;
    auto it = std::find(p.pmarks.begin(), p.pmarks.end(), m);
    if (it != p.pmarks.end()) {
      // The mark before this one now keeps what changed after this one was made, too.
      if (it != p.pmarks.begin()) HandOver(*mark, marks_.at(*(it - 1)));
      p.pmarks.erase(it);
      p.newest = p.pmarks.empty() ? nullptr : &marks_.at(p.pmarks.back());
    }
  }
  marks_.erase(m);
  Ended(m);
  return true;
}

// ---- Attribute definitions --------------------------------------------------------------------------

Tag Session::AddAttDef(AttDef def) {
  if (def.tag == 0) def.tag = NewTag();
  else if (next_tag_ <= def.tag) next_tag_ = def.tag + 1;
  const Tag t = def.tag;
  // The page that is to find the definition comes first, so that a failure leaves nothing half made.
  const AttDef** place = nullptr;
  if (t >= 0 && static_cast<std::uint64_t>(t) < kDefPagedLimit) {
    const std::size_t p = static_cast<std::size_t>(t) >> kDefPageBits;
    if (p >= attdef_pages_.size()) attdef_pages_.resize(p + 1);
    if (!attdef_pages_[p]) attdef_pages_[p] = std::make_unique<std::array<const AttDef*, std::size_t{1} << kDefPageBits>>();
    place = &(*attdef_pages_[p])[static_cast<std::size_t>(t) & ((std::size_t{1} << kDefPageBits) - 1)];
  }
  attdef_by_name_[def.name] = t;
  attdef_order_.push_back(t);
  const AttDef* held = &(attdefs_[t] = std::move(def));
  if (place) *place = held;
  return t;
}

const AttDef* Session::FindAttDef(Tag t) const {
  if (t >= 0 && static_cast<std::uint64_t>(t) < kDefPagedLimit) return PagedAttDef(t);
  auto it = attdefs_.find(t);
  return it == attdefs_.end() ? nullptr : &it->second;
}

const AttDef* Session::FindAttDefByName(const std::string& name) const {
  auto it = attdef_by_name_.find(name);
  return it == attdef_by_name_.end() ? nullptr : FindAttDef(it->second);
}

std::int64_t Session::StorePointer(void* p) {
  const std::int64_t key = next_pointer_key_++;
  pointers_[key] = p;
  return key;
}

void* Session::LookupPointer(std::int64_t key) const {
  auto it = pointers_.find(key);
  return it == pointers_.end() ? nullptr : it->second;
}

}  // namespace kivu::pk::store

namespace kivu::pk::store {

Tag PartOf(const Session& s, Tag t) {
  for (int guard = 0; guard < 8 && t; ++guard) {
    const Record* r = s.Find(t);
    if (!r) return 0;
    Tag next = 0;
    std::visit(
        [&](const auto& rec) {
          using T = std::decay_t<decltype(rec)>;
          if constexpr (std::is_same_v<T, Body> || std::is_same_v<T, Assembly>) {
            next = -1;
          } else if constexpr (std::is_same_v<T, Region> || std::is_same_v<T, Shell> ||
                               std::is_same_v<T, Face> || std::is_same_v<T, Edge> ||
                               std::is_same_v<T, Vertex>) {
            next = rec.body;
          } else if constexpr (std::is_same_v<T, Loop>) {
            next = rec.face;
          } else if constexpr (std::is_same_v<T, Fin>) {
            next = rec.loop ? rec.loop : rec.edge;
          } else if constexpr (std::is_same_v<T, Instance>) {
            next = rec.assembly;
          } else {
            next = rec.owner;  // geometry, attributes, groups, transforms
          }
        },
        *r);
    if (next == -1) return t;
    t = next;
  }
  return 0;
}

}  // namespace kivu::pk::store
