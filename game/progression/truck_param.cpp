/*
 * Reads one truck record from JSON in two steps: the keys are checked against the known names,
 * then each field is read by a helper that adds its key to ctx.field, so that a failure can name
 * its place.
 */
#include "game/progression/truck_param.h"

namespace game {

namespace {

template <typename F>
void Read(const nlohmann::json& j, const char* key, F& out, engine::LoadContext& ctx) {
  auto it = j.find(key);
  if (it == j.end()) return;  // missing fields keep the defaults
  std::string field = ctx.field;
  ctx.field = field + "." + key;
  engine::ReadField(out, *it, ctx);
  // Puts the caller's path back; otherwise the following field would be reported as nested in this
  // one, as in ".id.engine".
  ctx.field = field;
}

}  // namespace

TruckParam TruckParam::FromJson(const nlohmann::json& j, engine::LoadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected a truck record (object)");
  static const char* const kFields[] = {"id", "engine", "fuel", "moreCoins", "challange", "vehicle", "icons"};
  // Read silently skips an absent field, so without this check a misspelled key would just leave
  // the default in place.
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (const char* f : kFields) known = known || key == f;
    if (!known) ctx.Fail("unknown truck record field '" + key + "'");
  }
  TruckParam p;
  Read(j, "id", p.id, ctx);
  Read(j, "engine", p.engine, ctx);
  Read(j, "fuel", p.fuel, ctx);
  Read(j, "moreCoins", p.moreCoins, ctx);
  Read(j, "challange", p.challange, ctx);
  Read(j, "vehicle", p.vehicle, ctx);
  Read(j, "icons", p.icons, ctx);
  return p;
}

}  // namespace game
