/*
 * Keeps entries in a list built on first use, so registration can run during static
 * initialisation, and scans it in registration order.
 */
#include "game/kit/kit_service_registry.h"

namespace game {

std::vector<KitServiceRegistry::Entry>& KitServiceRegistry::Entries() {
  static std::vector<Entry> entries;
  return entries;
}

const KitServiceRegistry::Entry* KitServiceRegistry::Find(std::type_index interface) {
  for (const auto& e : Entries())
    if (e.interface == interface) return &e;
  return nullptr;
}

}  // namespace game
