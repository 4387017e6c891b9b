/*
 * Turns parsed JSON into object trees in the World. BuildScene and BuildTemplate each open a
 * LoadContext, walk the objects depth first through BuildObject, and run the queued reference
 * fixups once the whole tree exists. BuildObject goes back through BuildTemplate when an entry
 * names a template. The context carries the file, object path and field that error messages quote,
 * so the steps keep it current as they go. An exception unwinds to the builder, which discards the
 * finished roots and rethrows.
 */
#include "engine/content/scene_builder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/content/json_text.h"
#include "engine/content/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace engine {

using nlohmann::json;

json SceneBuilder::ReadFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    throw ContentError(path + ": cannot open the file (not a file)");
  // The size is checked before reading, so an oversized file costs no memory; exactly 64 MB,
  // 67108864 bytes, still passes.
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileBytes)
    throw ContentError(path + ": cannot read the file" + (ec ? ": " + ec.message() : " (larger than 64 MB)"));
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError(path + ": cannot open the file");
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw ContentError(path + ": cannot read the file");
  return ParseJsonText(ss.str(), path);
}

std::vector<GameObject*> SceneBuilder::BuildScene(const json& scene, const std::string& file) {
  LoadContext ctx;
  ctx.file = file;
  if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array())
    ctx.Fail("expected an object with an \"objects\" array");
  // A scene of nothing is a file emptied by mistake: it would play as a blank screen.
  if (scene["objects"].empty()) ctx.Fail("the \"objects\" array is empty");
  try {
    for (const json& obj : scene["objects"]) ctx.roots.push_back(BuildObject(obj, ctx, nullptr));
    // References wait until here so that a path may name an object later in the file, even under
    // another root.
    RunFixups(ctx);
  } catch (...) {
    Discard(ctx.roots);
    throw;
  }
  return ctx.roots;
}

// Gets its own context, so paths in a template start at the template's root, not in the scene that
// holds it. Fixups capture a pointer to this local context and have to run before it goes out of
// scope.
GameObject* SceneBuilder::BuildTemplate(const json& root, const std::string& file) {
  LoadContext ctx;
  ctx.file = file;
  try {
    ctx.roots.push_back(BuildObject(root, ctx, nullptr));
    RunFixups(ctx);
  } catch (...) {
    Discard(ctx.roots);
    throw;
  }
  return ctx.roots.front();
}

void SceneBuilder::Discard(const std::vector<GameObject*>& roots) {
  for (GameObject* r : roots)
    if (r) world_.DestroyImmediate(r);
}

void SceneBuilder::RunFixups(LoadContext& ctx) {
  // Each fixup first puts back the object path and field it was recorded under, so a failure names
  // the referring field. The first failure stops the rest.
  for (std::size_t i = 0; i < ctx.fixups.size(); ++i) ctx.fixups[i]();
  ctx.fixups.clear();
}

GameObject* SceneBuilder::BuildObject(const json& obj, LoadContext& ctx, GameObject* parent) {
  // The path grows and shrinks in place as the walk goes down and up: no string per object.
  const std::size_t parentLength = ctx.objectPath.size();
  ctx.field.clear();
  if (!obj.is_object()) ctx.Fail("expected an object description");
  static const char* kKeys[] = {"name", "layer",      "active",   "tag",     "transform",
                                "rect", "components", "children", "template"};
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool known = false;
    for (const char* k : kKeys) known = known || it.key() == k;
    if (!known) {
      ctx.field = it.key();
      ctx.Fail("unknown key in an object description");
    }
  }
  std::string name = "GameObject";
  if (obj.contains("name")) {
    ctx.field = "name";
    ReadField(name, obj["name"], ctx);
    ctx.field.clear();
  }
  // Under "Truck" a child "Wheel" makes "Truck/Wheel"; the resize to parentLength, 5 here, cuts it
  // back to "Truck" at the end.
  if (parentLength > 0) ctx.objectPath += '/';
  ctx.objectPath += name;

  GameObject* go = nullptr;
  if (obj.contains("template")) {
    // A template instance placed in this file: its own references resolve inside the copy.
    if (!obj["template"].is_string()) ctx.Fail("\"template\" must be a resource path");
    std::string path = obj["template"].get<std::string>();
    // Counted on the builder because each nested template has a fresh context: sixteen levels pass
    // and the seventeenth throws.
    if (++templateDepth_ > 16) ctx.Fail("templates nest too deep (a template that includes itself?)");
    try {
      go = BuildTemplate(Resources::Get(path), "templates/" + path + ".json");
    } catch (...) {
      --templateDepth_;
      throw;
    }
    --templateDepth_;
    // Renamed only after the template's fixups have run: they look up the root by the name in the
    // template file, so renaming earlier would break its inner paths.
    if (obj.contains("name")) go->name = name;
  } else {
    go = world_.NewObject(name, obj.contains("rect"), true);
  }
  if (parent) go->transform().SetParent(&parent->transform(), false);

  if (obj.contains("layer")) {
    const json& l = obj["layer"];
    // Stays -1 for other JSON types, such as 2.5 or true, so the range check below rejects those
    // too.
    int layer = -1;
    if (l.is_string()) layer = LayerMask::NameToLayer(l.get<std::string>());
    if (l.is_number_integer()) layer = l.get<int>();
    if (layer < 0 || layer >= LayerMask::kCount) {
      ctx.field = "layer";
      ctx.Fail("unknown layer " + l.dump());
    }
    go->SetLayer(layer);
  }
  if (obj.contains("tag")) {
    ctx.field = "tag";
    ReadField(go->tag, obj["tag"], ctx);
  }
  if (obj.contains("active")) {
    if (!obj["active"].is_boolean()) {
      ctx.field = "active";
      ctx.Fail("expected true or false");
    }
    go->activeSelf_ = obj["active"].get<bool>();
  }
  ApplyTransform(*go, obj, ctx);
  // On a template instance these are added to the components the template brought; existing ones
  // are not edited. Children are added in the same way.
  if (obj.contains("components")) AddComponents(*go, obj["components"], ctx);
  if (obj.contains("children")) {
    if (!obj["children"].is_array()) {
      ctx.field = "children";
      ctx.Fail("expected an array");
    }
    for (const json& c : obj["children"]) BuildObject(c, ctx, go);
  }
  ctx.objectPath.resize(parentLength);
  ctx.field.clear();
  return go;
}

// Absent keys leave the current value alone, so a template instance overrides just what it lists.
// With both blocks present, "rect" is applied second and wins on rotation and scale.
void SceneBuilder::ApplyTransform(GameObject& go, const json& obj, LoadContext& ctx) {
  auto read = [&](const json& t, const char* key, auto& out) {
    if (!t.contains(key)) return false;
    // Assigned in place: the error context is kept up for every field, and a new string per field
    // would allocate thousands of times per scene.
    ctx.field.assign(obj.contains("rect") ? "rect." : "transform.").append(key);
    ReadField(out, t[key], ctx);
    return true;
  };
  if (obj.contains("transform")) {
    const json& t = obj["transform"];
    if (!t.is_object()) ctx.Fail("\"transform\" must be an object");
    for (auto it = t.begin(); it != t.end(); ++it) {
      if (it.key() != "position" && it.key() != "rotation" && it.key() != "scale") {
        ctx.field = "transform." + it.key();
        ctx.Fail("unknown transform key");
      }
    }
    math::Vector3 v;
    if (read(t, "position", v)) go.transform().SetLocalPosition(v);
    if (read(t, "rotation", v)) go.transform().SetLocalRotation(math::Quaternion::Euler(v));
    if (read(t, "scale", v)) go.transform().SetLocalScale(v);
  }
  if (obj.contains("rect")) {
    const json& r = obj["rect"];
    auto* rt = dynamic_cast<RectTransform*>(&go.transform());
    if (!rt) ctx.Fail("\"rect\" on an object that is not a UI object (a template root without \"rect\"?)");
    if (!r.is_object()) ctx.Fail("\"rect\" must be an object");
    static const char* kRectKeys[] = {"anchorMin", "anchorMax", "anchors", "pivot", "anchoredPosition",
                                      "sizeDelta", "rotation",  "scale",   "z"};
    for (auto it = r.begin(); it != r.end(); ++it) {
      bool known = false;
      for (const char* k : kRectKeys) known = known || it.key() == k;
      if (!known) {
        ctx.field = "rect." + it.key();
        ctx.Fail("unknown rect key");
      }
    }
    math::Vector2 v2;
    math::Vector3 v3;
    // Applied before anchorMin and anchorMax, so those win: [0, 0, 1, 1] with an anchorMin of
    // (0.5, 0) ends with minimum (0.5, 0) and maximum (1, 1).
    if (r.contains("anchors")) {
      // [minX, minY, maxX, maxY]
      std::vector<float> a;
      read(r, "anchors", a);
      if (a.size() != 4) ctx.Fail("\"anchors\" needs four numbers: minX, minY, maxX, maxY");
      rt->SetAnchorMin({a[0], a[1]});
      rt->SetAnchorMax({a[2], a[3]});
    }
    if (read(r, "anchorMin", v2)) rt->SetAnchorMin(v2);
    if (read(r, "anchorMax", v2)) rt->SetAnchorMax(v2);
    if (read(r, "pivot", v2)) rt->SetPivot(v2);
    if (read(r, "anchoredPosition", v2)) rt->SetAnchoredPosition(v2);
    if (read(r, "sizeDelta", v2)) rt->SetSizeDelta(v2);
    if (read(r, "rotation", v3)) rt->SetLocalRotation(math::Quaternion::Euler(v3));
    if (read(r, "scale", v3)) rt->SetLocalScale(v3);
    float z = 0;
    if (read(r, "z", z)) {
      // Read back after the setters above, so x and y keep what those produced and z alone
      // changes.
      math::Vector3 lp = rt->localPosition();
      lp.z = z;
      rt->SetLocalPosition(lp);
    }
  }
  ctx.field.clear();
}

void SceneBuilder::AddComponents(GameObject& go, const json& list, LoadContext& ctx) {
  if (!list.is_array()) {
    ctx.field = "components";
    ctx.Fail("expected an array");
  }
  for (const json& c : list) {
    ctx.field.clear();
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      ctx.Fail("a component needs a \"type\" name");
    const std::string& type = c["type"].get_ref<const std::string&>();
    const ComponentTypeInfo* info = ComponentRegistry::Instance().Find(type);
    if (!info) ctx.Fail("unknown component type '" + type + "'");
    std::unique_ptr<Component> comp = info->create();
    Component* raw = comp.get();
    // Attached before its fields are set, because a setter may go through the owning object:
    // SetEnabled reaches the World that way. Ownership moves here, hence the raw pointer.
    go.AttachComponent(std::move(comp));
    // nlohmann::json keeps object keys sorted, so setters run in alphabetical order, not in the
    // order written in the file.
    for (auto it = c.begin(); it != c.end(); ++it) {
      const std::string& key = it.key();
      if (key == "type") continue;
      ctx.field.assign(type).append(".").append(key);
      if (key == "enabled") {
        if (!it->is_boolean()) ctx.Fail("expected true or false");
        // Nothing is awake yet, so this changes the flag without calling OnEnable or OnDisable.
        raw->SetEnabled(it->get<bool>());
        continue;
      }
      auto f = info->fields.find(key);
      if (f == info->fields.end()) ctx.Fail("unknown field of " + type);
      // Stores the value at once or, for a Ref, queues a fixup holding the member's address; the
      // component must therefore stay alive until RunFixups.
      f->second(*raw, *it, ctx);
    }
  }
  ctx.field.clear();
}

}  // namespace engine
