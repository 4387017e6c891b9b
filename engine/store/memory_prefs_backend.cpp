/*
 * Applies each write and delete to the map at once and reports success, also when a deleted key
 * was not there.
 */
#include "engine/store/memory_prefs_backend.h"

namespace engine {

bool MemoryPrefsBackend::SetInt(const std::string& key, int value) {
  // Replaces the stored type as well: a key last written as text holds only the int afterwards.
  values_.insert_or_assign(key, value);
  return true;
}

bool MemoryPrefsBackend::SetFloat(const std::string& key, float value) {
  values_.insert_or_assign(key, value);
  return true;
}

bool MemoryPrefsBackend::SetString(const std::string& key, const std::string& value) {
  values_.insert_or_assign(key, value);
  return true;
}

bool MemoryPrefsBackend::DeleteKey(const std::string& key) {
  values_.erase(key);
  return true;
}

bool MemoryPrefsBackend::DeleteAll() {
  values_.clear();
  return true;
}

}  // namespace engine
