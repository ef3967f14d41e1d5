// The keyed collection template.

#include <gtest/gtest.h>

#include "ferrydesk/foundation/index_def.h"
#include "ferrydesk/foundation/keyed_collection.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "ferrydesk/testsupport/scripted_desktop.h"

namespace ferrydesk {
namespace {

using testing::ErrorNumberOf;

struct Thing {
  std::string name;
  int value = 0;
};
struct ThingKey {
  std::string operator()(const Thing& t) const { return t.name; }
};
using Things = KeyedCollection<Thing, ThingKey, true>;

std::shared_ptr<Thing> Make(const std::string& name, int value = 0) {
  return std::make_shared<Thing>(Thing{name, value});
}

// The keys in position order.
std::string Keys(const Things& things) {
  std::string keys;
  for (const auto& t : things.Elements()) keys += (keys.empty() ? "" : ",") + t->name;
  return keys;
}

TEST(KeyedCollection, AddGrowsByTenAndKeysIgnoreCase) {
  Things things;
  EXPECT_EQ(things.Capacity(), 10);
  for (int i = 1; i <= 10; ++i) EXPECT_TRUE(things.Add(Make("k" + std::to_string(i), i), "k" + std::to_string(i)));
  EXPECT_EQ(things.Capacity(), 10);
  EXPECT_TRUE(things.Add(Make("k11", 11), "k11"));
  EXPECT_EQ(things.Capacity(), 20);
  for (int i = 1; i <= 11; ++i) {
    EXPECT_EQ(things.Item(i)->value, i);
    EXPECT_EQ(things.Item("K" + std::to_string(i))->value, i);
  }
  Things abc;
  auto first = Make("ABC", 1);
  EXPECT_TRUE(abc.Add(first, "ABC"));
  EXPECT_FALSE(abc.Add(Make("abc", 2), "abc"));
  EXPECT_TRUE(abc.Exists("Abc"));
  EXPECT_EQ(abc.Item("aBC"), first);
  EXPECT_EQ(abc.Count(), 1);
}

TEST(KeyedCollection, ItemAndRemoveByVariant) {
  Things things;
  for (const char* key : {"a", "b", "c"}) things.Add(Make(key), key);
  struct Case {
    vb::Variant index;
    const char* name;  // nullptr: no element
  } items[] = {
      {vb::Variant(int32_t{2}), "b"},     {vb::Variant(int16_t{2}), "b"},
      {vb::Variant(2.0), nullptr},        {vb::Variant("C"), "c"},
      {vb::Variant(), nullptr},           {vb::Variant(int32_t{0}), nullptr},
      {vb::Variant(int32_t{4}), nullptr}, {vb::Variant(vb::Date{2}), nullptr},
  };
  for (const auto& c : items) {
    auto item = things.Item(c.index);
    if (c.name) {
      ASSERT_TRUE(item) << c.index;
      EXPECT_EQ(item->name, c.name);
    } else {
      EXPECT_FALSE(item) << c.index;
    }
  }
  EXPECT_EQ(ErrorNumberOf([&] { things.Item(vb::Variant("zz")); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { things.Item(vb::Variant(int32_t{-1})); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { things.Item(vb::Variant(int32_t{11})); }), 9);

  EXPECT_FALSE(things.Remove(vb::Variant("zz")));
  EXPECT_FALSE(things.Remove(vb::Variant(int32_t{4})));
  EXPECT_EQ(ErrorNumberOf([&] { things.Remove(vb::Variant(int32_t{0})); }), 9);
  EXPECT_EQ(Keys(things), "a,b,c");

  EXPECT_TRUE(things.Remove(vb::Variant(int32_t{2})));
  EXPECT_EQ(things.Count(), 2);
  EXPECT_EQ(things.Item("c"), things.Item(2));
  EXPECT_FALSE(things.Item(3));
  EXPECT_TRUE(things.Remove(vb::Variant("A")));
  EXPECT_EQ(Keys(things), "c");
  EXPECT_EQ(things.Item("C"), things.Item(1));
}

TEST(KeyedCollection, ReplaceKeepsMovesOrRefuses) {
  Things things;
  for (const char* key : {"a", "b", "c"}) things.Add(Make(key), key);
  auto newA = Make("A", 9);
  EXPECT_TRUE(things.Replace(newA, "A", "a"));
  EXPECT_EQ(things.Item(1), newA);
  EXPECT_EQ(things.Item("a"), newA);

  EXPECT_TRUE(things.Replace(Make("d"), "d", "b"));
  EXPECT_EQ(Keys(things), "A,c,d");
  EXPECT_FALSE(things.Exists("b"));

  // Onto a key another element holds: refused, nothing lost.
  auto intruder = Make("c", 5);
  EXPECT_FALSE(things.Replace(intruder, "c", "A"));
  EXPECT_EQ(Keys(things), "A,c,d");
  EXPECT_EQ(things.Item("A"), newA);
  EXPECT_NE(things.Item("c"), intruder);

  // An old key that is not there: an add.
  EXPECT_TRUE(things.Replace(Make("e"), "e", "nothing"));
  EXPECT_EQ(Keys(things), "A,c,d,e");
}

TEST(KeyedCollection, ClearStartsAfresh) {
  Things things;
  for (int i = 0; i < 12; ++i) things.Add(Make("k" + std::to_string(i)), "k" + std::to_string(i));
  auto kept = things.Item(1);
  things.Clear();
  EXPECT_EQ(things.Count(), 0);
  EXPECT_EQ(things.Capacity(), 10);
  EXPECT_EQ(kept.use_count(), 1);  // the collection let go of its elements
  EXPECT_TRUE(things.Add(Make("new"), "new"));
  EXPECT_EQ(things.Item(1)->name, "new");
  EXPECT_FALSE(things.Exists("k0"));
}

TEST(KeyedCollection, DumpShowsKeysAndPositions) {
  auto desktop = std::make_shared<testing::ScriptedDesktop>();
  SetDesktop(desktop);
  Things things;
  things.Dump();
  for (const char* key : {"A", "b", "C"}) things.Add(Make(key), key);
  things.Dump();
  EXPECT_EQ(desktop->Prompts(), (std::vector<std::string>{"0 items: \r\n", "3 items: A 1, b 2, C 3\r\n"}));
  SetDesktop(nullptr);
}

TEST(KeyedCollection, IndexFieldKeysAreTheirNamesAsText) {
  IndexDef index;
  index.Init("ix");
  auto field = std::make_shared<IndexField>();
  field->Init(vb::Variant(int32_t{42}), true);
  auto other = std::make_shared<IndexField>();
  other->Init(vb::Variant("b"), false);
  EXPECT_TRUE(index.columns.Add(field, "42"));
  EXPECT_TRUE(index.columns.Add(other, "B"));
  EXPECT_TRUE(index.columns.Remove(vb::Variant(int32_t{1})));
  EXPECT_EQ(index.columns.Item("b"), other);
  EXPECT_EQ(index.columns.Item(1), other);
}

}  // namespace
}  // namespace ferrydesk
