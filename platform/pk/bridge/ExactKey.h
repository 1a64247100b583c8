// Keys made of the exact bits of what an answer is worked out from, for memos whose kept answer must
// be the one the work would give again: every double is kept bit for bit, so two keys are equal only
// when their inputs are the very same numbers.
// Internal to the kernel layer: includes OCCT headers.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <gp_Pnt.hxx>
#include <gp_XYZ.hxx>

namespace kivu::pk::bridge {

inline void Put(std::vector<std::uint64_t>& w, double d) { w.push_back(std::bit_cast<std::uint64_t>(d)); }
inline void PutInt(std::vector<std::uint64_t>& w, long long i) { w.push_back(static_cast<std::uint64_t>(i)); }
inline void Put(std::vector<std::uint64_t>& w, const gp_XYZ& p) {
  Put(w, p.X());
  Put(w, p.Y());
  Put(w, p.Z());
}
inline void Put(std::vector<std::uint64_t>& w, const gp_Pnt& p) { Put(w, p.XYZ()); }

// One word mixed into a hash.
inline std::size_t MixWord(std::size_t h, std::uint64_t x) {
  return h ^ (std::hash<std::uint64_t>()(x) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

// The words of a key with their hash (made by Seal once the words are in).
struct ExactKey {
  std::vector<std::uint64_t> words;
  std::size_t hash = 0;
  void Seal() {
    hash = words.size();
    for (const std::uint64_t x : words) hash = MixWord(hash, x);
  }
  bool operator==(const ExactKey& o) const { return hash == o.hash && words == o.words; }
};

struct ExactKeyHash {
  std::size_t operator()(const ExactKey& k) const { return k.hash; }
};

}  // namespace kivu::pk::bridge
