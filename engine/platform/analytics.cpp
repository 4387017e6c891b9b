/*
 * Takes events and user properties through static calls on the current world, traces them, and
 * passes them to the backends if consent is given. Consent starts as refused. An event logged
 * without it is kept in a separate list and is not sent when consent comes later. Withdrawing
 * consent also tells the backends to drop what they have queued, while pausing and quitting flush
 * them.
 */
#include "engine/platform/analytics.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "engine/core/trace.h"
#include "engine/log/log.h"
#include "engine/platform/analytics_file_backend.h"
#include "engine/platform/analytics_http_backend.h"

namespace engine {

void Analytics::LogEvent(const std::string& name, const AnalyticsParams& parameters) {
  World::Current().Get<Analytics>().Log(name, parameters);
}

void Analytics::SetUserProperty(const std::string& name, const std::string& value) {
  Analytics& a = World::Current().Get<Analytics>();
  Trace::Emit("analytics", {{"user_property", name}, {"value", value}, {"withheld", !a.consent_}});
  // Unlike an event, a withheld property is not kept anywhere but in the trace.
  if (!a.consent_) return;
  for (auto& b : a.backends_) b->WriteUserProperty(name, value);
}

void Analytics::SetConsent(bool granted) {
  Analytics& a = World::Current().Get<Analytics>();
  if (a.consent_ && !granted) {
    // Withdrawn: nothing more leaves from now on, and nothing already queued goes later.
    for (auto& b : a.backends_) b->Drop();
    Trace::Emit("analytics", {{"consent", false}, {"queued", "dropped"}});
  }
  a.consent_ = granted;
}
bool Analytics::consent() { return World::Current().Get<Analytics>().consent_; }

void Analytics::AddBackend(std::unique_ptr<AnalyticsBackend> backend) {
  backends_.push_back(std::move(backend));
}

const char* Analytics::TypeName(const AnalyticsValue& v) {
  // The cases follow the order of the alternatives in AnalyticsValue. Reordering the variant
  // without changing this switch would mislabel values.
  switch (v.index()) {
    case 0:
      return "double";
    case 1:
      return "float";
    case 2:
      return "int64";
    case 3:
      return "int32";
    case 4:
      return "bool";
    default:
      return "string";
  }
}

nlohmann::json Analytics::ToJson(const AnalyticsParams& parameters) {
  // If a name occurs twice, the later value wins here, although the event's own list keeps both.
  nlohmann::json j = nlohmann::json::object();
  for (const auto& kv : parameters) {
    const std::string& k = kv.first;  // a plain name: lambdas may not capture structured bindings
    std::visit(
        [&](const auto& x) {
          if constexpr (std::is_same_v<std::decay_t<decltype(x)>, float>) {
            // Shortest text that reads back as the same float: 0.1f is written 0.1, not
            // 0.10000000149011612; it stays a JSON floating-point number.
            char buf[32];
            auto r = std::to_chars(buf, buf + sizeof buf, x);
            double d = 0;
            // NaN and infinity have text that JSON cannot hold as a number, so they skip the parse
            // and stay 0.
            if (std::isfinite(x)) std::from_chars(buf, r.ptr, d);
            j[k] = d;
          } else if constexpr (std::is_same_v<std::decay_t<decltype(x)>, double>) {
            j[k] = std::isfinite(x) ? x : 0.0;  // JSON has no NaN or infinity
          } else {
            j[k] = x;
          }
        },
        kv.second);
  }
  return j;
}

// An empty argument skips its backend. With both empty, events are still traced and recorded in
// memory.
void Analytics::AddDefaultBackends(const std::string& dataDir, const std::string& collectorUrl) {
  if (!dataDir.empty())
    AddBackend(std::make_unique<AnalyticsFileBackend>(
        (std::filesystem::path(dataDir) / AnalyticsFileBackend::kFileName).string()));
  if (!collectorUrl.empty()) AddBackend(std::make_unique<AnalyticsHttpBackend>(world_, collectorUrl));
}

void Analytics::Log(const std::string& name, const AnalyticsParams& parameters) {
  AnalyticsEvent e{name, parameters, world_.time().time};
  // JSON does not tell float from double or int32 from int64, so the type names travel beside the
  // values.
  nlohmann::json types = nlohmann::json::object();
  for (auto& [k, v] : parameters) types[k] = TypeName(v);
  nlohmann::json line{{"name", name}, {"parameters", ToJson(parameters)}};
  if (!parameters.empty()) line["types"] = types;
  if (!consent_) line["withheld"] = true;
  Trace::Emit("analytics", line);
  // The default dump throws on invalid UTF-8; replacing the bad bytes keeps a caller's string from
  // breaking the game here.
  Log::Debug("analytics {} {}", name,
             line["parameters"].dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  if (!consent_) {
    withheld_.push_back(std::move(e));
    return;
  }
  // Backends must see the event before the next line moves its contents away.
  for (auto& b : backends_) b->Write(e);
  sent_.push_back(std::move(e));
}

void Analytics::OnApplicationPause(bool paused) {
  if (paused)
    for (auto& b : backends_) b->Flush();
}

void Analytics::OnApplicationQuit() {
  for (auto& b : backends_) b->Flush();
}

}  // namespace engine
