// The table of a partition's records: it answers as the standard unordered map would through every
// mix of insertions and erasures, and keeps each entry where it was put.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "pk/store/TagTable.h"

namespace kivu::pk::storetest {
namespace {

using Table = store::TagTable<int, std::string>;

// The table holds exactly what the model holds, found one by one and walked.
void ExpectSame(const Table& t, const std::map<int, std::string>& model) {
  ASSERT_EQ(t.size(), model.size());
  EXPECT_EQ(t.empty(), model.empty());
  std::map<int, std::string> walked;
  for (const auto& [k, v] : t) EXPECT_TRUE(walked.emplace(k, v).second) << "tag " << k << " walked twice";
  EXPECT_EQ(walked, model);
  for (const auto& [k, v] : model) {
    auto it = t.find(k);
    ASSERT_NE(it, t.end()) << "tag " << k;
    EXPECT_EQ(it->second, v);
  }
}

// Tags drawn as the session draws them (increasing from 1), tags a page or more apart, negative tags and
// tags beyond the pages' reach; erasures of every kind in between, so that places are handed out again.
TEST(StoreTagTable, AnswersAsAMapThroughInsertionsAndErasures) {
  struct Case {
    const char* name;
    std::vector<int> (*tags)(std::mt19937&);
  };
  const Case cases[] = {
      {"dense tags", [](std::mt19937&) {
         std::vector<int> v;
         for (int t = 1; t <= 3000; ++t) v.push_back(t);
         return v;
       }},
      {"tags far apart, negative and beyond reach", [](std::mt19937&) {
         std::vector<int> v;
         for (int t = 0; t < 400; ++t) v.push_back(t << 20);
         for (int t = 1; t < 400; ++t) v.push_back(-(t << 20));
         return v;
       }},
      {"scattered tags", [](std::mt19937& rng) {
         std::vector<int> v;
         std::uniform_int_distribution<int> any(-2000000000, 2000000000);
         for (int i = 0; i < 2000; ++i) v.push_back(any(rng));
         return v;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(7);
    const std::vector<int> tags = c.tags(rng);
    Table t;
    std::map<int, std::string> model;
    std::map<int, const std::string*> where;  // the address each live entry was put at
    for (int round = 0; round < 6; ++round) {
      for (int k : tags) {
        if (rng() % 3 == 0) continue;
        const std::string v = std::to_string(k) + "/" + std::to_string(round);
        auto [it, fresh] = t.try_emplace(k, v);
        EXPECT_EQ(fresh, model.emplace(k, v).second);
        if (fresh) where[k] = &it->second;
        EXPECT_EQ(&t[k], where[k]) << "an entry moved";
      }
      ExpectSame(t, model);
      // Erasures by tag, by position and during a walk.
      for (int k : tags)
        if (rng() % 2 == 0) {
          EXPECT_EQ(t.erase(k), model.erase(k));
          where.erase(k);
        }
      for (auto it = t.begin(); it != t.end();) {
        if (rng() % 4 == 0) {
          model.erase(it->first);
          where.erase(it->first);
          it = t.erase(it);
        } else {
          ++it;
        }
      }
      ExpectSame(t, model);
      for (const auto& [k, at] : where) EXPECT_EQ(&t.at(k), at) << "an entry moved";
      EXPECT_EQ(t.find(tags.front() ^ 0x5a5a5a5) == t.end(), model.count(tags.front() ^ 0x5a5a5a5) == 0);
    }
    const Table copy = t;
    ExpectSame(copy, model);
    Table moved = std::move(t);
    ExpectSame(moved, model);
    moved.clear();
    ExpectSame(moved, {});
    EXPECT_THROW(moved.at(tags.front()), std::out_of_range);
  }
}

// Tags drawn increasing while the oldest go, as the store's short-lived bodies come and go: pages are
// emptied and dropped behind the run and made ahead of it, and no entry of the run moves meanwhile.
TEST(StoreTagTable, KeepsARunOfTagsThatMovesOn) {
  Table t;
  std::map<int, std::string> model;
  std::map<int, const std::string*> where;
  constexpr int kRun = 1500;
  for (int k = 1; k <= 20000; ++k) {
    where[k] = &t.try_emplace(k, std::to_string(k)).first->second;
    model[k] = std::to_string(k);
    if (k > kRun) {
      EXPECT_EQ(t.erase(k - kRun), 1u);
      model.erase(k - kRun);
      where.erase(k - kRun);
    }
    if (k % 4999 == 0) {
      ExpectSame(t, model);
      for (const auto& [tag, at] : where) ASSERT_EQ(&t.at(tag), at) << "an entry moved";
    }
  }
  EXPECT_EQ(t.count(1), 0u);
  EXPECT_EQ(t.erase(1), 0u);
  EXPECT_EQ(t[1], "");  // a tag whose page went comes back
  model[1] = "";
  ExpectSame(t, model);
}

}  // namespace
}  // namespace kivu::pk::storetest
