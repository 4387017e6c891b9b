/*
 * Binds the scene's JSON fields to the component and copies the component's values into the
 * current World's settings. Loading only fills the component; nothing reaches the settings until
 * Apply runs, which Awake and OnEnable both call. Apply overwrites the whole set, so with several
 * of these components the last one applied wins.
 */
#include "engine/render/render_environment.h"

namespace engine {

// The initialiser runs the registration at start-up. The sky values use Custom because they sit
// inside the nested sky member, which a plain pointer to a member of the component cannot name.
static const auto kReg =
    ComponentType<RenderEnvironment>("RenderEnvironment")
        .Field("ambientLight", &RenderEnvironment::ambientLight)
        .Field("fog", &RenderEnvironment::fog)
        .Field("fogColor", &RenderEnvironment::fogColor)
        .Field("fogStartDistance", &RenderEnvironment::fogStartDistance)
        .Field("fogEndDistance", &RenderEnvironment::fogEndDistance)
        .Field("skyTopColor", &RenderEnvironment::skyTopColor)
        .Field("skyHorizonColor", &RenderEnvironment::skyHorizonColor)
        .Custom("lightTint", [](RenderEnvironment& e, const nlohmann::json& v,
                                LoadContext& ctx) { ReadField(e.sky.lightTint, v, ctx); })
        .Custom("sunSize", [](RenderEnvironment& e, const nlohmann::json& v,
                              LoadContext& ctx) { ReadField(e.sky.sunSize, v, ctx); })
        .Custom("clouds", [](RenderEnvironment& e, const nlohmann::json& v,
                             LoadContext& ctx) { ReadField(e.sky.clouds, v, ctx); })
        .Custom("cloudColor", [](RenderEnvironment& e, const nlohmann::json& v,
                                 LoadContext& ctx) { ReadField(e.sky.cloudColor, v, ctx); })
        .Custom("horizon",
                [](RenderEnvironment& e, const nlohmann::json& v, LoadContext& ctx) {
                  // The position in this list is cast straight to HorizonStyle, so the order must
                  // match the enum: "dunes" gives 4. A new style also needs the loop bound and the
                  // error text below extended.
                  static const char* kNames[] = {"none", "hills", "mountains", "skyline", "dunes", "forest"};
                  // A value that is not a string matches no name and ends in the same error as an
                  // unknown one, leaving the horizon as it was.
                  std::string s = v.is_string() ? v.get<std::string>() : "";
                  for (int i = 0; i < 6; ++i)
                    if (s == kNames[i]) {
                      e.sky.horizon = static_cast<HorizonStyle>(i);
                      return;
                    }
                  ctx.Fail("expected none, hills, mountains, skyline, dunes or forest");
                })
        .Custom("horizonColor", [](RenderEnvironment& e, const nlohmann::json& v,
                                   LoadContext& ctx) { ReadField(e.sky.horizonColor, v, ctx); })
        .Custom("horizonHeight", [](RenderEnvironment& e, const nlohmann::json& v,
                                    LoadContext& ctx) { ReadField(e.sky.horizonHeight, v, ctx); })
        .Custom("night", [](RenderEnvironment& e, const nlohmann::json& v, LoadContext& ctx) {
          ReadField(e.sky.night, v, ctx);
        });

void RenderEnvironment::Apply() const {
  RenderSettings::Current().ambientLight = ambientLight;
  RenderSettings::Current().fog = fog;
  RenderSettings::Current().fogColor = fogColor;
  RenderSettings::Current().fogStartDistance = fogStartDistance;
  RenderSettings::Current().fogEndDistance = fogEndDistance;
  RenderSettings::Current().skyTopColor = skyTopColor;
  RenderSettings::Current().skyHorizonColor = skyHorizonColor;
  // The sky is replaced as a whole, so values the scene left out are written too, as the component
  // holds them.
  SkySettings::edit() = sky;
}

}  // namespace engine
