// What the game may rely on from any store, checked on the memory and the file backend alike.
#include "engine/store/prefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/store/pref_slot.h"
#include "tests/engine/store/store_test_support.h"

namespace engine {
namespace {

// The parameter picks the backend, true for the file and false for memory, so each TEST_P below
// runs once on either.
class PrefsSemantics : public test::StoreFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    prefs_ = GetParam() ? Prefs::OpenFile(path_) : Prefs::OpenMemory();
    // A memory store has an empty path. A file store that quietly came back as a memory store
    // would be caught here.
    ASSERT_EQ(prefs_->Path().empty(), !GetParam());
  }
  void TearDown() override {
    // The store is closed before errors_ is looked at, so errors raised while closing count as
    // well.
    prefs_.reset();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    StoreFixture::TearDown();
  }
  std::unique_ptr<Prefs> prefs_;
};

TEST_P(PrefsSemantics, ValuesAreTypedAndOtherTypesReadTheDefault) {
  // The last three fields are the expected reads, given the defaults -1, -1.5 and "def". Nothing
  // is converted: the string "12" read as an int gives -1, and the float 3.0 does too.
  struct Case {
    const char* what;
    void (*set)(Prefs&);
    int asInt;
    float asFloat;
    const char* asString;
  };
  const Case cases[] = {
      {"int", [](Prefs& p) { p.SetInt("k", 7); }, 7, -1.5f, "def"},
      {"float", [](Prefs& p) { p.SetFloat("k", 2.25f); }, -1, 2.25f, "def"},
      {"whole float", [](Prefs& p) { p.SetFloat("k", 3.0f); }, -1, 3.0f, "def"},
      {"string", [](Prefs& p) { p.SetString("k", "12"); }, -1, -1.5f, "12"},
      {"empty string", [](Prefs& p) { p.SetString("k", ""); }, -1, -1.5f, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case overwrites the previous one's value of another type.
    c.set(*prefs_);
    EXPECT_TRUE(prefs_->HasKey("k"));
    EXPECT_EQ(prefs_->GetInt("k", -1), c.asInt);
    EXPECT_EQ(prefs_->GetFloat("k", -1.5f), c.asFloat);
    EXPECT_EQ(prefs_->GetString("k", "def"), c.asString);
  }
  EXPECT_FALSE(prefs_->HasKey("missing"));
  EXPECT_EQ(prefs_->GetInt("missing"), 0);
  EXPECT_EQ(prefs_->GetFloat("missing"), 0.0f);
  EXPECT_EQ(prefs_->GetString("missing"), "");
}

TEST_P(PrefsSemantics, DeleteKeyAndDeleteAll) {
  prefs_->SetInt("a", 5);
  prefs_->SetString("b", "x");
  prefs_->SetFloat("c", 1.0f);
  prefs_->DeleteKey("a");
  // Deleting an unknown key does nothing.
  prefs_->DeleteKey("never there");
  EXPECT_FALSE(prefs_->HasKey("a"));
  EXPECT_EQ(prefs_->GetInt("a", 9), 9);
  EXPECT_TRUE(prefs_->HasKey("b"));

  prefs_->DeleteAll();
  EXPECT_FALSE(prefs_->HasKey("b"));
  EXPECT_FALSE(prefs_->HasKey("c"));
  prefs_->SetInt("a", 6);  // the store stays usable
  EXPECT_EQ(prefs_->GetInt("a"), 6);
}

// The last write to a key wins inside a frame: "gone" is deleted and then set as a string, "kept"
// is only deleted. The same reads are repeated after EndFrame, since ending the frame must not
// change an answer.
TEST_P(PrefsSemantics, WritesInAFrameAreReadBackAtOnce) {
  prefs_->SetInt("kept", 1);
  prefs_->SetInt("gone", 1);
  prefs_->BeginFrame();
  prefs_->SetInt("coins", 10);
  prefs_->SetInt("coins", 11);
  prefs_->DeleteKey("gone");
  prefs_->SetString("gone", "back");
  prefs_->DeleteKey("kept");
  EXPECT_EQ(prefs_->GetInt("coins"), 11);
  EXPECT_EQ(prefs_->GetString("gone"), "back");
  EXPECT_FALSE(prefs_->HasKey("kept"));
  prefs_->EndFrame();
  EXPECT_EQ(prefs_->GetInt("coins"), 11);
  EXPECT_EQ(prefs_->GetString("gone"), "back");
  EXPECT_FALSE(prefs_->HasKey("kept"));
}

TEST_P(PrefsSemantics, ObserverSeesEveryWriteInOrder) {
  std::vector<std::pair<std::string, PrefValue>> seen;
  prefs_->SetWriteObserver([&](const std::string& key, const PrefValue& v) { seen.emplace_back(key, v); });
  prefs_->BeginFrame();
  prefs_->SetInt("i", 3);
  prefs_->SetFloat("f", 0.5f);
  prefs_->EndFrame();
  prefs_->SetString("s", "t");
  prefs_->DeleteKey("i");
  prefs_->DeleteAll();
  // Deletions arrive as values too. DeleteAll is reported once with an empty key, not once for
  // each key it removes.
  const std::vector<std::pair<std::string, PrefValue>> expected = {
      {"i", 3}, {"f", 0.5f}, {"s", std::string("t")}, {"i", PrefDeleted{}}, {"", PrefAllDeleted{}}};
  EXPECT_EQ(seen, expected);
}

// A slot reads what the store would answer after any sequence of writes, on either backend.
TEST_P(PrefsSemantics, SlotsFollowEveryWriteToTheirKey) {
  PrefSlot<int> level("Level");
  PrefSlot<float> coins("Coins");
  PrefSlot<std::string> moment("Moment");
  // Reads through the slots at each stage and compares with the store. The slots have then
  // answered before the next write, so a remembered value that was not refreshed shows up as a
  // difference.
  auto same = [&](const char* when) {
    EXPECT_EQ(level.Get(*prefs_, 7), prefs_->GetInt("Level", 7)) << when;
    EXPECT_EQ(coins.Get(*prefs_, 1.5f), prefs_->GetFloat("Coins", 1.5f)) << when;
    EXPECT_EQ(moment.Get(*prefs_, "none"), prefs_->GetString("Moment", "none")) << when;
    EXPECT_EQ(moment.Has(*prefs_), prefs_->HasKey("Moment")) << when;
  };
  same("empty");
  prefs_->SetInt("Level", 3);
  prefs_->SetFloat("Coins", 250);
  prefs_->SetString("Moment", "5251024801454783643");  // longer than a short string's room
  same("written");
  prefs_->SetInt("Other", 9);
  same("another key written");
  prefs_->SetFloat("Level", 2.5f);  // another type: an int read gives the default
  prefs_->SetFloat("Coins", 300, Durability::Periodic);
  same("rewritten");
  // Level holds a float here, so an int read returns its default. The slot was just asked with 7
  // and must not repeat that.
  EXPECT_EQ(level.Get(*prefs_, 4), 4);  // another default is answered too
  prefs_->BeginFrame();
  prefs_->SetInt("Level", 5);
  same("inside a frame");
  prefs_->EndFrame();
  prefs_->DeleteKey("Moment");
  same("deleted");
  prefs_->SetString("Moment", "x");
  prefs_->DeleteAll();
  same("all deleted");
  coins.Set(*prefs_, 42, Durability::Periodic);  // written through the slot
  moment.Set(*prefs_, "later");
  same("written through slots");
  prefs_->SetFloat("Coins", 43);
  same("written past the slot");

  // A slot asked of another store reads that one, even one made where the last one was.
  prefs_->SetInt("Level", 11);
  // Makes the slot answer 11 from the old store just before that store goes away.
  EXPECT_EQ(level.Get(*prefs_, 0), 11);
  // Freed first, so the new store may land at the same address; comparing addresses is not enough
  // to tell the two apart. An 11 below would be the old store's value.
  prefs_.reset();
  prefs_ = Prefs::OpenMemory();
  EXPECT_EQ(level.Get(*prefs_, 0), 0);
}

// The name function makes the runs end in /Memory and /File instead of an index.
INSTANTIATE_TEST_SUITE_P(Backends, PrefsSemantics, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST(PrefsDefaults, DataDirFollowsXdgThenHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copied before setenv, which may invalidate the strings that getenv returned.
  const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
  setenv("HOME", "/home/driver", 1);
  setenv("XDG_DATA_HOME", "/data/xdg", 1);
  EXPECT_EQ(Prefs::DefaultDataDir(), "/data/xdg/torbakk");
  // A relative XDG_DATA_HOME counts as unset, so the path is built from HOME.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(Prefs::DefaultDataDir(), "/home/driver/.local/share/torbakk");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(Prefs::DefaultDataDir(), "/home/driver/.local/share/torbakk");
  EXPECT_EQ(Prefs::DefaultFileIn("/d/torbakk"), "/d/torbakk/prefs.sqlite3");
  // A variable that was not set is unset again rather than left empty, because later tests in this
  // process see the same environment.
  oldXdg ? setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
  oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
}  // namespace engine
