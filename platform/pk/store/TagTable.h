// A map from tags to values, shaped like the standard unordered map for the uses the store makes of
// it (find, at, [], try_emplace, erase, walks) and built for what the store does most with a partition's
// records: thousands of them come and go.
//
// Each entry stays where it was put until it is erased, whatever else comes or goes (the session keeps
// pointers to the records' holders). Entries live in blocks of a fixed size that never move, an erased
// entry's place going to the next one that comes, so that an entry costs no allocation of its own. The
// tags are found through pages that each map a run of consecutive tags to entry numbers: the store draws
// its tags increasing from 1, so the tags of a partition fill few pages and a lookup reads one place,
// records made one after the other lying side by side. A page goes when its last tag does; a negative tag
// or one far above the pages' reach is kept in a hash map aside. A walk visits the entries in the order of
// their places, which is no order the store relies on.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kivu::pk::store {

template <class K, class V>
class TagTable {
 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<const K, V>;
  using size_type = std::size_t;

  template <bool Const>
  class Iter {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = TagTable::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const value_type*, value_type*>;
    using reference = std::conditional_t<Const, const value_type&, value_type&>;
    using Table = std::conditional_t<Const, const TagTable, TagTable>;

    Iter() = default;
    Iter(Table* t, std::uint32_t n) : t_(t), n_(n) {}
    template <bool C = Const, class = std::enable_if_t<C>>
    Iter(const Iter<false>& o) : t_(o.t_), n_(o.n_) {}

    reference operator*() const { return *t_->ValueAt(n_); }
    pointer operator->() const { return t_->ValueAt(n_); }
    Iter& operator++() {
      n_ = t_->NextLive(n_ + 1);
      return *this;
    }
    Iter operator++(int) {
      Iter old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const Iter& a, const Iter& b) { return a.n_ == b.n_ && a.t_ == b.t_; }

   private:
    friend class TagTable;
    template <bool>
    friend class Iter;
    Table* t_ = nullptr;
    std::uint32_t n_ = 0;
  };
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;

  TagTable() = default;
  TagTable(const TagTable& o) {
    for (const value_type& kv : o) try_emplace(kv.first, kv.second);
  }
  TagTable(TagTable&& o) noexcept { Swap(o); }
  TagTable& operator=(const TagTable& o) {
    if (this != &o) {
      TagTable copy(o);
      Swap(copy);
    }
    return *this;
  }
  TagTable& operator=(TagTable&& o) noexcept {
    if (this != &o) {
      TagTable gone;
      Swap(o);
      o.Swap(gone);
    }
    return *this;
  }
  ~TagTable() { clear(); }

  size_type size() const { return size_; }
  bool empty() const { return size_ == 0; }

  iterator begin() { return iterator(this, NextLive(0)); }
  iterator end() { return iterator(this, used_); }
  const_iterator begin() const { return const_iterator(this, NextLive(0)); }
  const_iterator end() const { return const_iterator(this, used_); }

  iterator find(const K& k) {
    const std::uint32_t n = EntryOf(k);
    return n == kNone ? end() : iterator(this, n);
  }
  const_iterator find(const K& k) const {
    const std::uint32_t n = EntryOf(k);
    return n == kNone ? end() : const_iterator(this, n);
  }
  size_type count(const K& k) const { return EntryOf(k) == kNone ? 0 : 1; }
  bool contains(const K& k) const { return EntryOf(k) != kNone; }

  V& at(const K& k) {
    const std::uint32_t n = EntryOf(k);
    if (n == kNone) throw std::out_of_range("TagTable::at");
    return ValueAt(n)->second;
  }
  const V& at(const K& k) const {
    const std::uint32_t n = EntryOf(k);
    if (n == kNone) throw std::out_of_range("TagTable::at");
    return ValueAt(n)->second;
  }
  V& operator[](const K& k) { return try_emplace(k).first->second; }

  // Puts k with a value made from args unless k is there; the entry of k and whether it is new.
  template <class... Args>
  std::pair<iterator, bool> try_emplace(const K& k, Args&&... args) {
    if (const std::uint32_t n = EntryOf(k); n != kNone) return {iterator(this, n), false};
    const std::uint32_t n = TakeEntry();
    try {
      ::new (static_cast<void*>(&EntryAt(n).raw)) value_type(std::piecewise_construct, std::forward_as_tuple(k),
                                                             std::forward_as_tuple(std::forward<Args>(args)...));
    } catch (...) {
      GiveBack(n);
      throw;
    }
    try {
      *PlaceFor(k) = n;
    } catch (...) {
      ValueAt(n)->~value_type();
      GiveBack(n);
      throw;
    }
    EntryAt(n).live = true;
    ++size_;
    return {iterator(this, n), true};
  }

  size_type erase(const K& k) {
    if (EntryOf(k) == kNone) return 0;
    Remove(k);
    return 1;
  }
  // Erases the entry at `it`; the entry that a walk reaches next.
  iterator erase(const_iterator it) {
    const std::uint32_t n = it.n_;
    Remove(ValueAt(n)->first);
    return iterator(this, NextLive(n + 1));
  }
  iterator erase(iterator it) { return erase(const_iterator(it)); }

  void clear() {
    for (std::uint32_t n = 0; n < used_; ++n)
      if (EntryAt(n).live) ValueAt(n)->~value_type();
    blocks_.clear();
    pages_.clear();
    far_.clear();
    size_ = 0;
    used_ = 0;
    free_ = kNone;
  }

 private:
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  static constexpr std::uint32_t kBlockBits = 8;
  static constexpr std::uint32_t kBlock = std::uint32_t{1} << kBlockBits;

  struct Entry {
    alignas(value_type) unsigned char raw[sizeof(value_type)];
    std::uint32_t next_free = kNone;  // for an erased entry: the next erased one
    bool live = false;
  };
  // Entry numbers of kPage consecutive tags (kNone where the tag has none) and how many it holds.
  static constexpr std::uint32_t kPageBits = 10;
  static constexpr std::uint32_t kPage = std::uint32_t{1} << kPageBits;
  static constexpr std::uint64_t kPagedLimit = std::uint64_t{1} << 26;
  struct Page {
    std::uint32_t entry[kPage];
    std::uint32_t count = 0;
  };

  Entry& EntryAt(std::uint32_t n) const { return blocks_[n >> kBlockBits][n & (kBlock - 1)]; }
  value_type* ValueAt(std::uint32_t n) const {
    return std::launder(reinterpret_cast<value_type*>(&EntryAt(n).raw));
  }
  std::uint32_t NextLive(std::uint32_t n) const {
    while (n < used_ && !EntryAt(n).live) ++n;
    return n;
  }

  // Whether k lies within the pages' reach.
  static bool Paged(const K& k) { return k >= 0 && static_cast<std::uint64_t>(k) < kPagedLimit; }
  std::uint32_t EntryOf(const K& k) const {
    if (Paged(k)) {
      const std::size_t p = static_cast<std::size_t>(k) >> kPageBits;
      if (p >= pages_.size() || !pages_[p]) return kNone;
      return pages_[p]->entry[static_cast<std::size_t>(k) & (kPage - 1)];
    }
    if (far_.empty()) return kNone;
    auto it = far_.find(k);
    return it == far_.end() ? kNone : it->second;
  }
  // The place that is to hold k's entry number (k has none yet), made when it is missing; counted in
  // its page as taken.
  std::uint32_t* PlaceFor(const K& k) {
    if (!Paged(k)) return &far_.try_emplace(k, kNone).first->second;
    const std::size_t p = static_cast<std::size_t>(k) >> kPageBits;
    if (p >= pages_.size()) pages_.resize(std::max(p + 1, 2 * pages_.size()));
    if (!pages_[p]) {
      pages_[p] = std::make_unique<Page>();
      std::fill(std::begin(pages_[p]->entry), std::end(pages_[p]->entry), kNone);
    }
    ++pages_[p]->count;
    return &pages_[p]->entry[static_cast<std::size_t>(k) & (kPage - 1)];
  }

  std::uint32_t TakeEntry() {
    if (free_ != kNone) {
      const std::uint32_t n = free_;
      free_ = EntryAt(n).next_free;
      return n;
    }
    if (used_ == kNone - 1) throw std::length_error("TagTable: too many entries");
    if ((used_ >> kBlockBits) == blocks_.size()) blocks_.push_back(std::make_unique<Entry[]>(kBlock));
    return used_++;
  }
  void GiveBack(std::uint32_t n) {
    Entry& e = EntryAt(n);
    e.live = false;
    e.next_free = free_;
    free_ = n;
  }

  // Takes out k's entry (k has one).
  void Remove(const K& k) {
    std::uint32_t n;
    if (Paged(k)) {
      const std::size_t p = static_cast<std::size_t>(k) >> kPageBits;
      Page& page = *pages_[p];
      std::uint32_t& place = page.entry[static_cast<std::size_t>(k) & (kPage - 1)];
      n = place;
      place = kNone;
      if (--page.count == 0) pages_[p].reset();
    } else {
      auto it = far_.find(k);
      n = it->second;
      far_.erase(it);
    }
    ValueAt(n)->~value_type();
    GiveBack(n);
    --size_;
  }

  void Swap(TagTable& o) noexcept {
    blocks_.swap(o.blocks_);
    pages_.swap(o.pages_);
    far_.swap(o.far_);
    std::swap(size_, o.size_);
    std::swap(used_, o.used_);
    std::swap(free_, o.free_);
  }

  std::vector<std::unique_ptr<Entry[]>> blocks_;
  std::vector<std::unique_ptr<Page>> pages_;  // by tag / kPage; null where no tag of the table lies
  std::unordered_map<K, std::uint32_t> far_;  // entry numbers of the tags beyond the pages' reach
  std::size_t size_ = 0;
  std::uint32_t used_ = 0;   // entries handed out so far (live or erased): a walk ends here
  std::uint32_t free_ = kNone;  // the last erased entry, head of the erased ones
};

}  // namespace kivu::pk::store
