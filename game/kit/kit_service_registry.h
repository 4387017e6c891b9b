#pragma once
// Service types by the interface they implement, registered next to each implementation, so the
// facade can find "the first concrete type assignable to T" without knowing the types.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace game {

class KitService {
 public:
  virtual ~KitService() = default;
};

class KitServiceRegistry {
 public:
  struct Entry {
    std::type_index interface;
    std::string name;
    std::function<std::unique_ptr<KitService>()> create;
  };

  // Returns a dummy value so it can initialise a namespace-scope constant in the type's .cpp.
  template <typename Interface, typename Impl>
  requires std::is_base_of_v<Interface, Impl> && std::is_base_of_v<KitService, Interface> &&
      (!std::is_abstract_v<Impl>)static bool Register(const char* name) {
    Entries().push_back({std::type_index(typeid(Interface)), name, [] { return std::make_unique<Impl>(); }});
    return true;
  }
  // The first registered type for the interface, or null.
  static const Entry* Find(std::type_index interface);

 private:
  static std::vector<Entry>& Entries();
};

}  // namespace game
