#pragma once
// A store key read every frame (the tank, the wallet, the level, an unlock flag): the slot keeps the
// value it read and goes back to the store only after the key was written, deleted or cleared, or
// when it is asked of another store. A read through a slot compares two numbers instead of
// looking a string key up, and never allocates.
//
//   static inline engine::PrefSlot<float> coins{"Prefs_Coins"};
//   float c = coins.Get(world.prefs(), 0);
#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/store/prefs.h"

namespace engine {

template <typename T>
class PrefSlot {
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, std::string>,
                "the store holds ints, floats and texts");

 public:
  PrefSlot() = default;
  explicit PrefSlot(std::string key) : key_(std::move(key)) {}
  // Another key: the next read goes to the store.
  void SetKey(std::string key) {
    key_ = std::move(key);
    store_ = 0;
  }
  const std::string& key() const { return key_; }

  // As prefs.GetInt/GetFloat/GetString(key, def).
  const T& Get(const Prefs& prefs, const T& def = T{}) {
    if (!Fresh(prefs) || !(def_ == def)) {
      def_ = def;
      Load(prefs);
    }
    return value_;
  }
  // As prefs.SetInt/SetFloat/SetString(key, value, d); the slot keeps the value written, so a key
  // written every frame (the tank) is not looked up again to be read.
  void Set(Prefs& prefs, const T& value, Durability d = Durability::Durable) {
    if constexpr (std::is_same_v<T, int>) {
      prefs.SetInt(key_, value, d);
    } else if constexpr (std::is_same_v<T, float>) {
      prefs.SetFloat(key_, value, d);
    } else {
      prefs.SetString(key_, value, d);
    }
    if (store_ != prefs.id()) return;  // not watching this store yet: the next read looks it up
    written_ = prefs.WriteCount(watch_);
    has_ = true;
    value_ = value;
  }
  // As prefs.HasKey(key).
  bool Has(const Prefs& prefs) {
    if (!Fresh(prefs)) Load(prefs);
    return has_;
  }

 private:
  // Whether the kept value is still the store's.
  bool Fresh(const Prefs& prefs) {
    if (store_ != prefs.id()) {
      store_ = prefs.id();
      watch_ = prefs.Watch(key_);
      return false;
    }
    return prefs.WriteCount(watch_) == written_;
  }
  void Load(const Prefs& prefs) {
    written_ = prefs.WriteCount(watch_);
    has_ = prefs.HasKey(key_);
    value_ = Read(prefs);
  }
  T Read(const Prefs& prefs) const {
    if constexpr (std::is_same_v<T, int>) {
      return prefs.GetInt(key_, def_);
    } else if constexpr (std::is_same_v<T, float>) {
      return prefs.GetFloat(key_, def_);
    } else {
      return prefs.GetString(key_, def_);
    }
  }

  std::string key_;
  std::uint64_t store_ = 0;  // Prefs::id() of the store read, 0: none yet
  std::size_t watch_ = 0;
  std::uint64_t written_ = 0;  // the key's write count when it was read
  bool has_ = false;
  T def_{};
  T value_{};
};

}  // namespace engine
