/*
 * Turns the text or JSON of a script into a list of checked steps, stopping at the first error.
 * The text form checks the size and the syntax, then hands the parsed array to the JSON form. That
 * one collects a step's keys in any order, then checks how they combine, and last checks the
 * action's value. Steps are appended to out as they pass, so after an error out still holds the
 * steps before the bad one.
 */
#include "app/sim/sim_script.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "engine/content/json_text.h"
#include "engine/core/component_registry.h"

namespace app {

// The last character is the unit and the rest is the number, so "1.5h" gives 1.5 * 3600 = 5400.
std::optional<double> ParseClockOffset(const std::string& text) {
  // A number and a unit need two characters; this also keeps back() and size() - 1 valid for empty
  // text.
  if (text.size() < 2) return std::nullopt;
  std::string num = text.substr(0, text.size() - 1);
  if (!num.empty() && num[0] == '+') num.erase(0, 1);
  // "+h" ends up here. Without this test strtod would read the empty text as 0 and the offset
  // would pass.
  if (num.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(num.c_str(), &end);
  // Text left after the number, as in "2x0h", is an error. The comparison is negated so that NaN
  // fails too, which v < 0 would let through.
  if (*end != '\0' || !(v >= 0)) return std::nullopt;
  switch (text.back()) {
    case 's':
      return v;
    case 'm':
      return v * 60;
    case 'h':
      return v * 3600;
    case 'd':
      return v * 86400;
    default:
      return std::nullopt;
  }
}

std::optional<std::string> ParseSimScriptText(const std::string& text, std::vector<SimStep>& out) {
  // Checked before parsing, so oversized text never reaches the parser. Exactly kMaxScriptBytes
  // still passes.
  if (text.size() > kMaxScriptBytes)
    return "the script is " + std::to_string(text.size()) + " bytes, at most " +
           std::to_string(kMaxScriptBytes) + " are allowed";
  nlohmann::json script;
  try {
    script = engine::ParseJsonText(text, "the script");
  } catch (const engine::ContentError& e) {
    // The exception becomes a returned message, so callers handle syntax errors and bad steps in
    // the same way.
    return std::string(e.what());
  }
  return ParseSimScript(script, out);
}

std::optional<std::string> ParseSimScript(const nlohmann::json& script, std::vector<SimStep>& out) {
  using nlohmann::json;
  if (!script.is_array()) return std::string("the script must be a JSON array of steps");
  if (script.size() > kMaxScriptSteps)
    return "the script has " + std::to_string(script.size()) + " steps, at most " +
           std::to_string(kMaxScriptSteps) + " are allowed";
  static const std::set<std::string> actions{"hold",   "click", "pause", "quit", "ad",  "clock",
                                             "remote", "pref",  "read",  "stop", "back"};
  int index = 0;
  for (const json& s : script) {
    std::string where = "step " + std::to_string(index);
    if (!s.is_object()) return where + ": expected an object";
    SimStep step;
    step.index = index;
    // Counted rather than flagged: a second action key overwrites the first in step, and the count
    // of 2 is what gets the step rejected below.
    int actionCount = 0;
    for (auto it = s.begin(); it != s.end(); ++it) {
      const std::string& key = it.key();
      if (key == "at") {
        if (!it->is_number() || it->get<double>() < 0)
          return where + ": \"at\" must be a number of seconds >= 0";
        step.at = it->get<double>();
      } else if (key == "when") {
        if (!it->is_string()) return where + ": \"when\" must be \"panel NAME\" or \"state FLAG\"";
        std::string w = it->get<std::string>();
        auto sp = w.find(' ');
        // The split is at the first space: "state GameWin" gives the kind "state" and the name
        // "GameWin", and later spaces stay in the name. With no space this is the whole text,
        // which the next test rejects, as it does "panel " with nothing after it.
        std::string kind = w.substr(0, sp);
        if (sp == std::string::npos || (kind != "panel" && kind != "state") || sp + 1 >= w.size())
          return where + ": \"when\" must be \"panel NAME\" or \"state FLAG\", got \"" + w + "\"";
        step.whenKind = kind;
        step.whenName = w.substr(sp + 1);
      } else if (key == "delay") {
        if (!it->is_number() || it->get<double>() < 0)
          return where + ": \"delay\" must be a number of seconds >= 0";
        step.delay = it->get<double>();
      } else if (actions.count(key)) {
        ++actionCount;
        step.action = key;
        step.value = *it;
      } else {
        return where + ": unknown key \"" + key + "\"";
      }
    }
    // These checks wait for the end of the key loop because they depend on pairs of keys, which
    // may come in any order.
    if (step.at && !step.whenKind.empty()) return where + ": use either \"at\" or \"when\", not both";
    if (!step.at && step.whenKind.empty()) return where + ": needs \"at\" or \"when\"";
    // Asks the JSON and not step.delay, whose default of 0 looks the same as a written 0.
    if (step.at && s.contains("delay")) return where + ": \"delay\" goes with \"when\"";
    if (actionCount != 1)
      return where +
             ": needs exactly one action (hold, click, pause, quit, ad, clock, remote, pref, read, stop)";
    const json& v = step.value;
    const std::string& a = step.action;
    bool ok = true;
    std::string expect;
    if (a == "hold" || a == "pause") {
      ok = v.is_boolean();
      expect = "true or false";
    } else if (a == "quit" || a == "stop" || a == "back") {
      // false is refused, since these actions have no "off" form.
      ok = v.is_boolean() && v.get<bool>();
      expect = "true";
    } else if (a == "click" || a == "read") {
      ok = v.is_string() && !v.get<std::string>().empty();
      expect = "an object path";
    } else if (a == "ad") {
      ok = v.is_string() && (v == "success" || v == "fail" || v == "cancel");
      expect = "\"success\", \"fail\" or \"cancel\"";
    } else if (a == "clock") {
      // The parsed seconds are dropped: step.value keeps the text, so whoever performs the step
      // has to convert it again.
      ok = v.is_string() && ParseClockOffset(v.get<std::string>()).has_value();
      expect = "an offset like \"+20h\" (units s, m, h, d)";
    } else if (a == "remote") {
      ok = v.is_object();
      expect = "an object of KEY: VALUE";
      if (ok)
        for (auto it = v.begin(); it != v.end(); ++it)
          ok = ok && (it->is_string() || it->is_number() || it->is_boolean());
    } else if (a == "pref") {
      // The store keeps 32-bit integers and floats: anything wider would be stored as another number.
      ok = v.is_object();
      expect = "an object of KEY: VALUE (text, true/false, an integer of 32 bits or a float)";
      if (ok)
        for (auto it = v.begin(); it != v.end(); ++it) {
          // JSON integers that are not negative count as both unsigned and integer, hence the
          // separate arms. 2147483647 and -2147483648 fit, 2147483648 does not. A float must stay
          // finite once narrowed, so 1e39 is refused.
          const bool fits = it->is_string() || it->is_boolean() ||
                            (it->is_number_unsigned() && it->get<std::uint64_t>() <= INT32_MAX) ||
                            (it->is_number_integer() && !it->is_number_unsigned() &&
                             it->get<std::int64_t>() >= INT32_MIN && it->get<std::int64_t>() <= INT32_MAX) ||
                            (it->is_number_float() && std::isfinite(static_cast<float>(it->get<double>())));
          if (!fits) {
            ok = false;
            // Names the first value that does not fit, then stops looking.
            expect += "; \"" + it.key() + "\" is " + it->dump();
            break;
          }
        }
    }
    if (!ok) return where + ": \"" + a + "\" expects " + expect;
    // v and a refer into step, so neither may be read after this move.
    out.push_back(std::move(step));
    ++index;
  }
  return std::nullopt;
}

}  // namespace app
