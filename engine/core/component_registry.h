#pragma once
// Component types by name with their JSON fields, for scenes and templates.
//
//   static const auto reg = engine::ComponentType<Rigidbody>("Rigidbody")
//       .Field("mass", &Rigidbody::mass)
//       .Field("target", &Follow::target);   // Ref<T>: a path from the file's root objects
#include <spdlog/fmt/fmt.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math_json.h"

namespace engine {

class GameObject;

// Names a template resource ("Trucks/Truck1" for content/templates/Trucks/Truck1.json).
struct TemplateRef {
  std::string path;
  bool valid() const { return !path.empty(); }
  bool operator==(const TemplateRef&) const = default;
};

// Bad content: names the file, the object path and the field.
class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// State of one file being built: where we are (for errors) and the references to resolve once
// every object exists.
class LoadContext {
 public:
  std::string file;
  std::string objectPath;
  std::string field;
  std::vector<GameObject*> roots;
  std::vector<std::function<void()>> fixups;

  // The object at a '/'-separated path whose first name is one of the roots.
  GameObject* Resolve(const std::string& path) const;
  [[noreturn]] void Fail(const std::string& what) const;
  std::string Where() const;
};

using FieldSetter = std::function<void(Component&, const nlohmann::json&, LoadContext&)>;

struct ComponentTypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::map<std::string, FieldSetter> fields;
  // Reference fields read back as objects, so tools and scripts can name "Class.field".
  std::map<std::string, std::function<GameObject*(Component&)>> refGetters;
};

class ComponentRegistry {
 public:
  static ComponentRegistry& Instance();
  ComponentTypeInfo& Add(const std::string& name, std::function<std::unique_ptr<Component>()> create);
  const ComponentTypeInfo* Find(const std::string& name) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, ComponentTypeInfo> types_;
};

namespace detail {
template <typename X>
struct IsRef : std::false_type {};
template <typename U>
struct IsRef<Ref<U>> : std::true_type {
  using Target = U;
};
template <typename X>
struct IsRefVector : std::false_type {};
template <typename U>
struct IsRefVector<std::vector<Ref<U>>> : std::true_type {
  using Target = U;
};

template <typename U>
U* ResolveAs(const std::string& path, LoadContext& ctx) {
  GameObject* g = ctx.Resolve(path);
  if constexpr (std::is_same_v<U, GameObject>) {
    return g;
  } else {
    U* c = g->GetComponent<U>();
    if (!c) ctx.Fail("the object '" + path + "' has no component of the referenced type");
    return c;
  }
}
}  // namespace detail

void from_json(const nlohmann::json& j, TemplateRef& t);
void to_json(nlohmann::json& j, const TemplateRef& t);

// Reads one field value into `member`, deferring references until every object exists.
template <typename F>
void ReadField(F& member, const nlohmann::json& value, LoadContext& ctx) {
  if constexpr (detail::IsRef<F>::value) {
    using U = typename detail::IsRef<F>::Target;
    if (value.is_null()) {
      member.reset();
      return;
    }
    if (!value.is_string()) ctx.Fail("expected an object path (string) or null");
    std::string path = value.get<std::string>();
    LoadContext* c = &ctx;
    std::string where = ctx.objectPath, field = ctx.field;
    F* target = &member;
    ctx.fixups.push_back([c, path, where, field, target] {
      c->objectPath = where;
      c->field = field;
      *target = detail::ResolveAs<U>(path, *c);
    });
  } else if constexpr (detail::IsRefVector<F>::value) {
    using U = typename detail::IsRefVector<F>::Target;
    if (!value.is_array()) ctx.Fail("expected an array of object paths");
    member.assign(value.size(), Ref<U>{});
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i].is_null()) continue;
      if (!value[i].is_string()) ctx.Fail("expected an object path (string) at index " + std::to_string(i));
      std::string path = value[i].get<std::string>();
      LoadContext* c = &ctx;
      std::string where = ctx.objectPath, field = ctx.field;
      F* target = &member;
      ctx.fixups.push_back([c, path, where, field, target, i] {
        c->objectPath = where;
        c->field = field;
        (*target)[i] = detail::ResolveAs<U>(path, *c);
      });
    }
  } else {
    // The JSON library converts any number to any number type, wrapping or overflowing on the way.
    if constexpr (std::is_integral_v<F> && !std::is_same_v<F, bool>) {
      const bool fits =
          value.is_number_unsigned()
              ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<F>::max())
              : value.is_number_integer() && value.get<std::int64_t>() >= std::numeric_limits<F>::min() &&
                    std::cmp_less_equal(value.get<std::int64_t>(), std::numeric_limits<F>::max());
      if (!fits)
        ctx.Fail("expected a whole number from " + std::to_string(std::numeric_limits<F>::min()) + " to " +
                 std::to_string(std::numeric_limits<F>::max()) + ", got " + value.dump());
    } else if constexpr (std::is_floating_point_v<F>) {
      if (!value.is_number() || !std::isfinite(static_cast<F>(value.get<double>())))
        ctx.Fail("expected a finite number, got " + value.dump());
    }
    try {
      value.get_to(member);
    } catch (const nlohmann::json::exception& e) {
      ctx.Fail(e.what());
    }
  }
}

template <typename T>
class ComponentType {
 public:
  explicit ComponentType(const char* name)
      : info_(&ComponentRegistry::Instance().Add(name, [] { return std::make_unique<T>(); })) {}

  // A data member of T or of one of its bases.
  template <typename F, typename C>
  requires std::is_base_of_v<C, T> ComponentType& Field(const char* name, F C::*member) {
    info_->fields[name] = [member](Component& comp, const nlohmann::json& v, LoadContext& ctx) {
      ReadField(static_cast<T&>(comp).*member, v, ctx);
    };
    if constexpr (detail::IsRef<F>::value) {
      info_->refGetters[name] = [member](Component& comp) -> GameObject* {
        auto* p = (static_cast<T&>(comp).*member).get();
        if (!p) return nullptr;
        if constexpr (std::is_same_v<typename detail::IsRef<F>::Target, GameObject>) {
          return p;
        } else {
          return &p->gameObject();
        }
      };
    }
    return *this;
  }
  // A number the game relies on staying within [min, max] (a mass, a width, a count to allocate).
  template <typename F, typename C>
  requires std::is_base_of_v<C, T> && std::is_arithmetic_v<F> ComponentType& Field(const char* name,
                                                                                   F C::*member, F min,
                                                                                   F max) {
    info_->fields[name] = [member, min, max](Component& comp, const nlohmann::json& v, LoadContext& ctx) {
      F value{};
      ReadField(value, v, ctx);
      if (!(value >= min && value <= max))
        // Bounds as written (0.001, not the float's 0.0010000000474974513).
        ctx.Fail(fmt::format("expected a value from {} to {}, got {}", min, max, v.dump()));
      static_cast<T&>(comp).*member = value;
    };
    return *this;
  }
  // A field with its own reader (a property setter, a nested record with references, ...).
  ComponentType& Custom(const char* name, std::function<void(T&, const nlohmann::json&, LoadContext&)> fn) {
    info_->fields[name] = [fn](Component& comp, const nlohmann::json& v, LoadContext& ctx) {
      fn(static_cast<T&>(comp), v, ctx);
    };
    return *this;
  }

 private:
  ComponentTypeInfo* info_;
};

// The type name override every registered component declares, and the per-frame methods it
// overrides (a subclass that does not declare its own gets every phase).
#define TORBAKK_COMPONENT(T)                                                             \
  const char* TypeName() const override { return #T; }                                   \
  Phases OverriddenPhases() const override {                                             \
    return typeid(*this) == typeid(T) ? ::engine::Component::PhasesOf<T>() : kAllPhases; \
  }

}  // namespace engine
