#include "engine/render/gl_backend.h"

#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/sky_settings.h"

namespace engine {

using math::Color;
using math::Matrix4x4;
using math::Vector3;

namespace {

const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aModel0;  // per instance, when uInstanced is 1
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform mat4 uLightVP;
uniform int uInstanced;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vLight;
void main() {
  mat4 model = uModel;
  mat3 normalMat = uNormalMat;
  if (uInstanced == 1) {
    // Instanced scenery is scaled evenly, so the model matrix turns normals as well.
    model = mat4(aModel0, aModel1, aModel2, aModel3);
    normalMat = mat3(model);
  }
  vec4 w = model * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = normalMat * aNormal;
  vColor = aColor;
  vLight = uLightVP * w;
  gl_Position = uViewProj * w;
}
)";

const char* kSkyFunc = R"(
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
vec3 skyColor(vec3 dir) {
  float t = dir.y;
  // sqrt, not pow: every fogged fragment pays for this under software GL.
  if (t >= 0.0) return mix(uSkyHorizon, uSkyTop, sqrt(t));
  return mix(uSkyHorizon, uSkyHorizon * 0.82, min(-t * 3.0, 1.0));
}
)";

// The full sky behind the scene: gradient, sun, clouds, stars and the far silhouette.
const char* kSkyDetail = R"(
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uSunSize;
uniform float uClouds;
uniform vec3 uCloudColor;
uniform int uHorizon;
uniform vec3 uHorizonColor;
uniform float uHorizonHeight;
uniform int uNight;
uniform float uTime;
float hash1(float n) { return fract(sin(n) * 43758.5453); }
float hash2(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise2(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash2(i), hash2(i + vec2(1, 0)), f.x), mix(hash2(i + vec2(0, 1)), hash2(i + vec2(1, 1)), f.x), f.y);
}
float noise1(float x) {
  float i = floor(x), f = fract(x);
  f = f * f * (3.0 - 2.0 * f);
  return mix(hash1(i), hash1(i + 1.0), f);
}
// Height of the far silhouette at azimuth a (radians), in the same units as dir.y.
float silhouette(float a, out float windows) {
  windows = 0.0;
  float h = uHorizonHeight;
  if (uHorizon == 1) return h * (0.45 + 0.35 * noise1(a * 3.0) + 0.2 * noise1(a * 9.0));
  if (uHorizon == 2) {
    float r = 0.5 * noise1(a * 2.5) + 0.3 * noise1(a * 7.0) + 0.2 * noise1(a * 19.0);
    return h * (0.25 + 1.1 * r * r * 1.6);
  }
  if (uHorizon == 3) {
    float cell = floor(a * 40.0);
    float b = hash1(cell);
    windows = cell;
    return h * (0.25 + 0.9 * b * b) * step(0.12, hash1(cell + 7.0));
  }
  if (uHorizon == 4) return h * (0.3 + 0.5 * noise1(a * 1.6) * noise1(a * 1.6 + 3.0) + 0.15 * noise1(a * 5.0));
  if (uHorizon == 5) return h * (0.45 + 0.2 * noise1(a * 6.0) + 0.35 * pow(noise1(a * 60.0), 2.0));
  return -1.0;
}
vec3 skyDetail(vec3 dir) {
  vec3 c = skyColor(dir);
  if (uNight == 1 && dir.y > 0.0) {
    vec2 g = floor(vec2(atan(dir.z, dir.x) * 180.0, dir.y * 300.0));
    float s = hash2(g);
    c += vec3(step(0.995, s) * (0.5 + 0.5 * hash2(g + 3.1))) * smoothstep(0.02, 0.2, dir.y);
  }
  float sd = max(dot(dir, uSunDir), 0.0);
  if (uSunSize > 0.0) {
    float disc = smoothstep(1.0 - 0.00035 * uSunSize, 1.0 - 0.00025 * uSunSize, sd);
    c += uSunColor * (pow(sd, 64.0) * 0.35 + pow(sd, 8.0) * 0.12) + uSunColor * disc * 1.5;
  }
  if (uClouds > 0.0 && dir.y > 0.01) {
    vec2 p = dir.xz / (dir.y + 0.08) * 1.6 + vec2(uTime * 0.01, 0.0);
    float n = noise2(p) * 0.55 + noise2(p * 2.3 + 5.0) * 0.3 + noise2(p * 5.1 + 9.0) * 0.15;
    float cover = smoothstep(1.0 - uClouds, 1.0 - uClouds + 0.25, n) * smoothstep(0.01, 0.12, dir.y);
    vec3 cc = mix(uCloudColor * 0.78, uCloudColor, smoothstep(0.3, 0.9, n)) + uSunColor * pow(sd, 6.0) * 0.25;
    c = mix(c, cc, cover * 0.9);
  }
  if (uHorizon > 0) {
    float a = atan(dir.x, dir.z);
    float w;
    float h = silhouette(a, w);
    if (dir.y < h && dir.y > -0.2) {
      // Nearer the top, the ridge takes more of the haze: distance shows.
      float k = clamp(dir.y / max(h, 0.001), 0.0, 1.0);
      vec3 hc = mix(uHorizonColor, mix(uHorizonColor, uSkyHorizon, 0.45), k);
      if (uHorizon == 3 && uNight == 1) {
        vec2 cellUv = vec2(fract(a * 40.0) * 6.0, dir.y * 260.0);
        float lit = step(0.62, hash2(floor(cellUv) + w * 13.0)) * step(0.2, fract(cellUv.x)) * step(0.3, fract(cellUv.y));
        hc += vec3(1.0, 0.8, 0.45) * lit * 0.8;
      }
      if (uHorizon == 2) hc = mix(hc, vec3(0.95, 0.97, 1.0), smoothstep(0.75, 0.95, k) * step(0.7, h / max(uHorizonHeight, 0.001)));
      c = hc;
    }
  }
  return c;
}
)";

const char* kMeshFsHead = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vLight;
out vec4 fragColor;
uniform vec4 uMaterial;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform sampler2DShadow uShadowMap;
uniform int uShadows;
uniform float uShadowStrength;
uniform float uTexel;
uniform int uSoftShadows;
)";

const char* kMeshFsBody = R"(
float shadowFactor(float ndl) {
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
  float bias = mix(0.0025, 0.0006, ndl);
  float s;
  if (uSoftShadows == 1) {
    // Four hardware-filtered taps half a texel apart: soft edges at a third of a 3x3 filter's cost.
    s = 0.0;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        s += textureLod(uShadowMap, vec3(p.xy + (vec2(x, y) - 0.5) * uTexel * 1.5, p.z - bias), 0.0);
    s *= 0.25;
  } else {
    s = textureLod(uShadowMap, vec3(p.xy, p.z - bias), 0.0);
  }
  // Fade out toward the edge of the shadowed area instead of a hard border.
  vec2 e = min(p.xy, 1.0 - p.xy);
  float edge = clamp(min(e.x, e.y) * 12.0, 0.0, 1.0);
  return mix(1.0, s, edge);
}
void main() {
  vec3 n = normalize(vNormal);
  float ndl = max(dot(n, uToLight), 0.0);
  float lit = 1.0;
  if (uShadows == 1 && ndl > 0.0) lit = mix(1.0, shadowFactor(ndl), uShadowStrength);
  vec3 base = vColor.rgb * uMaterial.rgb;
  // Sky light from above keeps the undersides from going flat.
  float hemi = 0.85 + 0.15 * n.y;
  vec3 c = base * (uAmbient * hemi + uLightColor * ndl * lit);
  if (uFog == 1) {
    vec3 toFrag = vWorld - uCamPos;
    float d = length(toFrag);
    float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    vec3 target = mix(uFogColor, skyColor(toFrag / max(d, 0.0001)), 0.6);
    c = mix(c, target, f * f * (3.0 - 2.0 * f));
  }
  fragColor = vec4(c, vColor.a * uMaterial.a);
}
)";

const char* kDepthVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uModel;
uniform mat4 uLightVP;
uniform int uInstanced;
void main() {
  mat4 model = uInstanced == 1 ? mat4(aModel0, aModel1, aModel2, aModel3) : uModel;
  gl_Position = uLightVP * model * vec4(aPos, 1.0);
}
)";

const char* kDepthFs = R"(#version 330 core
void main() {}
)";

const char* kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: only pixels no mesh covers are shaded
}
)";

const char* kSkyFsHead = R"(#version 330 core
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
)";

const char* kSkyFsBody = R"(
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  fragColor = vec4(skyDetail(dir), 1.0);
}
)";

const char* kQuadVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aTexture;
layout(location = 4) in float aGrey;
uniform mat4 uMvp;
out vec2 vUv;
out vec4 vColor;
out float vTexture;
out float vGrey;
void main() {
  vUv = aUv;
  vColor = aColor;
  vTexture = aTexture;
  vGrey = aGrey;
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

const char* kQuadFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vTexture;
in float vGrey;
out vec4 fragColor;
uniform sampler2D uSprites;
uniform sampler2D uGlyphs;
void main() {
  vec4 c = vColor;
  if (vTexture > 2.5) {
    // Soft round puff for particles: smooth falloff from the centre.
    float r = length(vUv * 2.0 - 1.0);
    c.a *= pow(clamp(1.0 - r, 0.0, 1.0), 1.4);
  } else if (vTexture > 1.5) c.a *= texture(uGlyphs, vUv).r;
  else if (vTexture > 0.5) c *= texture(uSprites, vUv);
  if (vGrey > 0.5) c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));
  if (c.a <= 0.002) discard;
  fragColor = c;
}
)";

void Mat3FromModel(const Matrix4x4& model, float out[9]) {
  Matrix4x4 n = model.inverse().transpose();
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = n.at(r, c);
}

unsigned MakeTexture(int w, int h, unsigned format, const void* data, bool mipmaps) {
  unsigned t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  unsigned internal = format == GL_RED ? GL_R8 : GL_RGBA8;
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<int>(internal), w, h, 0, format, GL_UNSIGNED_BYTE, data);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  return t;
}

}  // namespace

std::unique_ptr<GlBackend> GlBackend::Create(const std::string& contentDir, std::string& error) {
  auto b = std::make_unique<GlBackend>(Key{});
  if (!b->Init(contentDir, error)) return nullptr;
  return b;
}

bool GlBackend::Init(const std::string& contentDir, std::string& error) {
  int version = epoxy_gl_version();
  if (version < 33) {
    error = "OpenGL 3.3 core profile is required, the driver offers " + std::to_string(version / 10) + "." +
            std::to_string(version % 10);
    return false;
  }
  const std::string skyFunc = kSkyFunc;
  if (!mesh_.Link(kMeshVs, std::string(kMeshFsHead) + skyFunc + kMeshFsBody, "mesh", error)) return false;
  if (!depth_.Link(kDepthVs, kDepthFs, "shadow depth", error)) return false;
  if (!sky_.Link(kSkyVs, std::string(kSkyFsHead) + skyFunc + kSkyDetail + kSkyFsBody, "sky", error))
    return false;
  if (!quad_.Link(kQuadVs, kQuadFs, "overlay", error)) return false;
  if (!antiAlias_.Init(error)) return false;

  glGenVertexArrays(1, &emptyVao_);
  glGenBuffers(1, &instanceVbo_);
  glGenVertexArrays(1, &quadVao_);
  glGenBuffers(1, &quadVbo_);
  glBindVertexArray(quadVao_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  const auto stride = static_cast<int>(sizeof(UiBatcher::Vertex));
  auto off = [](std::size_t o) { return reinterpret_cast<const void*>(o); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, off(offsetof(UiBatcher::Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, off(offsetof(UiBatcher::Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, off(offsetof(UiBatcher::Vertex, r)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, off(offsetof(UiBatcher::Vertex, texture)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, off(offsetof(UiBatcher::Vertex, grey)));
  glBindVertexArray(0);

  if (!fonts_.Load()) Log::Error("render: no font; texts will not show");
  if (fonts_.loaded())
    glyphTex_ = MakeTexture(fonts_.width(), fonts_.height(), GL_RED, fonts_.pixels().data(), false);
  if (sprites_.Load(contentDir))
    spriteTex_ = MakeTexture(sprites_.width(), sprites_.height(), GL_RGBA, sprites_.pixels().data(), true);
  else {
    const std::uint8_t white[4] = {255, 255, 255, 255};
    spriteTex_ = MakeTexture(1, 1, GL_RGBA, white, false);
  }
  if (!glyphTex_) {
    const std::uint8_t none = 0;
    glyphTex_ = MakeTexture(1, 1, GL_RED, &none, false);
  }
  batcher_ = std::make_unique<UiBatcher>(&fonts_, &sprites_);

  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    error = "OpenGL error " + std::to_string(err) + " while setting up buffers and textures";
    return false;
  }
  Log::Info("render: {} / {} / GL {}", reinterpret_cast<const char*>(glGetString(GL_VENDOR)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return true;
}

GlBackend::~GlBackend() {
  for (auto& [k, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (GlProgram* p : {&mesh_, &depth_, &sky_, &quad_}) p->Release();
  antiAlias_.Release();
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  if (quadVao_) glDeleteVertexArrays(1, &quadVao_);
  if (quadVbo_) glDeleteBuffers(1, &quadVbo_);
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
  if (spriteTex_) glDeleteTextures(1, &spriteTex_);
  if (glyphTex_) glDeleteTextures(1, &glyphTex_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
}

void GlBackend::SetViewport(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

GlBackend::GpuMesh* GlBackend::Upload(const std::shared_ptr<Mesh>& mesh) {
  auto& e = meshes_[mesh.get()];
  if (e.vao && e.revision == mesh->revision() && !e.source.expired()) return &e;
  if (!e.vao) {
    glGenVertexArrays(1, &e.vao);
    glGenBuffers(1, &e.vbo);
    glGenBuffers(1, &e.ibo);
  }
  e.source = mesh;
  e.revision = mesh->revision();
  const std::size_t n = mesh->positions.size();
  std::vector<float> data(n * 10);
  for (std::size_t i = 0; i < n; ++i) {
    float* d = &data[i * 10];
    const Vector3& p = mesh->positions[i];
    Vector3 nn = i < mesh->normals.size() ? mesh->normals[i] : Vector3::up();
    Color c = i < mesh->colors.size() ? mesh->colors[i] : Color::white();
    d[0] = p.x, d[1] = p.y, d[2] = p.z, d[3] = nn.x, d[4] = nn.y, d[5] = nn.z;
    d[6] = c.r, d[7] = c.g, d[8] = c.b, d[9] = c.a;
  }
  glBindVertexArray(e.vao);
  glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<long>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<long>(mesh->indices.size() * sizeof(std::uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
  auto off = [](std::size_t o) { return reinterpret_cast<const void*>(o * sizeof(float)); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 40, off(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 40, off(3));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 40, off(6));
  glBindVertexArray(0);
  return &e;
}

void GlBackend::Gather(const std::vector<MeshRenderer*>& list, std::vector<MeshRenderer*>& single,
                       std::vector<InstanceGroup>& groups) {
  single.clear();
  groups.clear();
  // Renderers sharing a one-part mesh and its colour are drawn together; the rest one by one.
  std::map<std::tuple<const Mesh*, float, float, float, float, bool>, std::size_t> index;
  for (MeshRenderer* r : list) {
    const auto& mesh = r->GetComponent<MeshFilter>()->sharedMesh();
    if (mesh->subMeshCount() != 1 || r->materials.size() > 1) {
      single.push_back(r);
      continue;
    }
    const Color c = r->MaterialColor(0);
    auto key = std::make_tuple(mesh.get(), c.r, c.g, c.b, c.a, r->receiveShadows);
    auto [it, fresh] = index.emplace(key, groups.size());
    if (fresh) groups.push_back({mesh, c, r->receiveShadows, {}});
    groups[it->second].members.push_back(r);
  }
  // A group of one is cheaper as a plain draw.
  for (auto it = groups.begin(); it != groups.end();) {
    if (it->members.size() < 2) {
      single.push_back(it->members.front());
      it = groups.erase(it);
    } else {
      ++it;
    }
  }
}

void GlBackend::UploadInstances(const std::vector<InstanceGroup>& groups) {
  instanceData_.clear();
  for (const InstanceGroup& g : groups)
    for (MeshRenderer* r : g.members) {
      const Matrix4x4 m = r->transform().localToWorldMatrix();
      instanceData_.insert(instanceData_.end(), m.m, m.m + 16);
    }
  if (instanceData_.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<long>(instanceData_.size() * sizeof(float)), instanceData_.data(),
               GL_STREAM_DRAW);
}

void GlBackend::BindInstances(std::size_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  for (unsigned i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(3 + i);
    glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, 64,
                          reinterpret_cast<const void*>(first * 64 + static_cast<std::size_t>(i) * 16));
    glVertexAttribDivisor(3 + i, 1);
  }
}

void GlBackend::UnbindInstances() {
  // Plain draws of this vertex array must not read per-instance data.
  for (unsigned i = 0; i < 4; ++i) glDisableVertexAttribArray(3 + i);
}

void GlBackend::PurgeMeshes() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

void GlBackend::EnsureShadowMap(int size) {
  if (size == shadowSize_) return;
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  shadowTex_ = shadowFbo_ = 0;
  shadowSize_ = size;
  if (size == 0) return;
  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("render: the {0}x{0} shadow map framebuffer is incomplete; shadows off", size);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteTextures(1, &shadowTex_);
    glDeleteFramebuffers(1, &shadowFbo_);
    shadowTex_ = shadowFbo_ = 0;
    shadowSize_ = -1;  // do not retry every frame
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

int GlBackend::DrawGroups(RenderStats& stats, const std::function<void(const InstanceGroup&)>& perGroup) {
  int drawn = 0;
  std::size_t first = 0;
  for (const InstanceGroup& grp : groups_) {
    GpuMesh* g = Upload(grp.mesh);
    glBindVertexArray(g->vao);
    BindInstances(first);
    if (perGroup) perGroup(grp);
    const auto n = static_cast<int>(grp.members.size());
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<int>(grp.mesh->indices.size()), GL_UNSIGNED_INT,
                            nullptr, n);
    UnbindInstances();
    first += grp.members.size();
    ++stats.drawCalls;
    drawn += n;
    stats.triangles += static_cast<int>(grp.mesh->indices.size() / 3) * n;
  }
  return drawn;
}

int GlBackend::DrawDepthOnly(RenderStats& stats) {
  glUniform1i(depth_.U("uInstanced"), 1);
  int drawn = DrawGroups(stats, nullptr);
  glUniform1i(depth_.U("uInstanced"), 0);
  for (MeshRenderer* r : single_) {
    const auto& mesh = r->GetComponent<MeshFilter>()->sharedMesh();
    GpuMesh* g = Upload(mesh);
    const Matrix4x4 model = r->transform().localToWorldMatrix();
    glUniformMatrix4fv(depth_.U("uModel"), 1, GL_FALSE, model.m);
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, static_cast<int>(mesh->indices.size()), GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    ++drawn;
    stats.triangles += static_cast<int>(mesh->indices.size() / 3);
  }
  return drawn;
}

void GlBackend::DrawSky(const Matrix4x4& invViewProj, const Camera& cam, const Vector3& toSun,
                        const Color& sunColor, float time) {
  glUseProgram(sky_.id);
  glUniformMatrix4fv(sky_.U("uInvViewProj"), 1, GL_FALSE, invViewProj.m);
  const Color top = cam.SkyTop(), horizon = cam.SkyHorizon();
  glUniform3f(sky_.U("uSkyTop"), top.r, top.g, top.b);
  glUniform3f(sky_.U("uSkyHorizon"), horizon.r, horizon.g, horizon.b);
  const SkySettings::Values& sky = SkySettings::values();
  glUniform3f(sky_.U("uSunDir"), toSun.x, toSun.y, toSun.z);
  glUniform3f(sky_.U("uSunColor"), sunColor.r, sunColor.g, sunColor.b);
  glUniform1f(sky_.U("uSunSize"), sky.sunSize);
  glUniform1f(sky_.U("uClouds"), std::clamp(sky.clouds, 0.0f, 1.0f));
  glUniform3f(sky_.U("uCloudColor"), sky.cloudColor.r, sky.cloudColor.g, sky.cloudColor.b);
  glUniform1i(sky_.U("uHorizon"), static_cast<int>(sky.horizon));
  glUniform3f(sky_.U("uHorizonColor"), sky.horizonColor.r, sky.horizonColor.g, sky.horizonColor.b);
  glUniform1f(sky_.U("uHorizonHeight"), sky.horizonHeight);
  glUniform1i(sky_.U("uNight"), sky.night ? 1 : 0);
  glUniform1f(sky_.U("uTime"), time);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GlBackend::DrawBatches(const UiBatcher& batcher, const Matrix4x4& mvp, bool useClip) {
  if (batcher.vertices().empty()) return;
  glUseProgram(quad_.id);
  glUniformMatrix4fv(quad_.U("uMvp"), 1, GL_FALSE, mvp.m);
  glUniform1i(quad_.U("uSprites"), 0);
  glUniform1i(quad_.U("uGlyphs"), 1);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, spriteTex_);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, glyphTex_);
  glBindVertexArray(quadVao_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  const std::size_t bytes = batcher.vertices().size() * sizeof(UiBatcher::Vertex);
  if (bytes > quadCapacity_) {
    quadCapacity_ = std::max(bytes, quadCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<long>(quadCapacity_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<long>(bytes), batcher.vertices().data());
  for (const auto& b : batcher.batches()) {
    if (b.count == 0) continue;
    if (useClip && b.clipped) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(static_cast<int>(std::floor(b.clip.x)), static_cast<int>(std::floor(b.clip.y)),
                static_cast<int>(std::ceil(b.clip.width)), static_cast<int>(std::ceil(b.clip.height)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glDrawArrays(GL_TRIANGLES, static_cast<int>(b.first), static_cast<int>(b.count));
  }
  glDisable(GL_SCISSOR_TEST);
  glActiveTexture(GL_TEXTURE0);
}

void GlBackend::Draw(World& world, Renderer& renderer) {
  RenderStats& stats = renderer.stats();
  stats.drawCalls = stats.triangles = stats.shadowCasters = stats.shadowTriangles = stats.instanced = 0;
  if (++frame_ % 120 == 0) PurgeMeshes();

  Camera* cam = renderer.camera();
  // The 3D image goes through the edge-smoothing pass when the level asks for it.
  antiAliased_ = cam && world.quality().antiAliasing && antiAlias_.Begin(width_, height_);
  const unsigned target = antiAliased_ ? antiAlias_.framebuffer() : 0;  // 0: the window
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, width_, height_);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  if (!cam) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    const Matrix4x4 viewProj = cam->viewProjectionMatrix();
    const Vector3 camPos = cam->transform().position();
    const Vector3 camFwd = cam->transform().forward();

    // --- shadow map ---
    const QualitySettings& q = world.quality();
    Light* sun = Light::sun();
    const bool wantShadows = sun && sun->shadows && q.shadows && q.shadowDistance > 0;
    EnsureShadowMap(wantShadows ? (512 << std::clamp(q.shadowResolution, 0, 3)) : 0);
    const bool shadows = wantShadows && shadowSize_ > 0;
    Matrix4x4 lightVP;
    Vector3 lightDir = sun ? sun->transform().forward().normalized() : Vector3{0.3f, -1, 0.4f}.normalized();
    if (shadows) {
      const float r = q.shadowDistance * 0.5f;
      const Vector3 centre = camPos + camFwd * r;
      Vector3 up = std::fabs(lightDir.y) > 0.99f ? Vector3::forward() : Vector3::up();
      Matrix4x4 view = Matrix4x4::LookAt(Vector3::zero(), lightDir, up);
      Vector3 lc = view.MultiplyPoint3x4(centre);
      // Snap to whole texels so the shadows do not shimmer as the camera moves.
      const float texel = 2 * r / static_cast<float>(shadowSize_);
      lc.x = std::floor(lc.x / texel) * texel;
      lc.y = std::floor(lc.y / texel) * texel;
      lightVP =
          Matrix4x4::Ortho(lc.x - r, lc.x + r, lc.y - r, lc.y + r, lc.z - r * 4, lc.z + r * 1.5f) * view;

      glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
      glViewport(0, 0, shadowSize_, shadowSize_);
      glClear(GL_DEPTH_BUFFER_BIT);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LESS);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1.5f, 2.0f);
      glUseProgram(depth_.id);
      glUniformMatrix4fv(depth_.U("uLightVP"), 1, GL_FALSE, lightVP.m);
      Frustum lightFrustum(lightVP);
      casters_.clear();
      for (MeshRenderer* r : renderer.active()) {
        if (!r->castShadows) continue;
        if (q.shadowCasters == ShadowCasters::Moving && !r->hasMoved()) continue;
        Aabb b;
        if (!r->WorldBounds(b) || !lightFrustum.Intersects(b)) continue;
        casters_.push_back(r);
      }
      Gather(casters_, single_, groups_);
      UploadInstances(groups_);
      stats.shadowCasters = DrawDepthOnly(stats);
      stats.shadowTriangles = stats.triangles;
      glDisable(GL_POLYGON_OFFSET_FILL);
      glBindFramebuffer(GL_FRAMEBUFFER, target);
      glViewport(0, 0, width_, height_);
    }

    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    {
      const Color& bg = cam->backgroundColor;
      glClearColor(bg.r, bg.g, bg.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // --- meshes ---
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glUseProgram(mesh_.id);
    glUniformMatrix4fv(mesh_.U("uViewProj"), 1, GL_FALSE, viewProj.m);
    glUniformMatrix4fv(mesh_.U("uLightVP"), 1, GL_FALSE, lightVP.m);
    const Color lc = sun ? sun->color * SkySettings::values().lightTint * sun->intensity : Color{0, 0, 0, 1};
    glUniform3f(mesh_.U("uToLight"), -lightDir.x, -lightDir.y, -lightDir.z);
    glUniform3f(mesh_.U("uLightColor"), lc.r, lc.g, lc.b);
    const Color& amb = RenderSettings::Current().ambientLight;
    glUniform3f(mesh_.U("uAmbient"), amb.r, amb.g, amb.b);
    glUniform3f(mesh_.U("uCamPos"), camPos.x, camPos.y, camPos.z);
    glUniform1i(mesh_.U("uFog"), RenderSettings::Current().fog ? 1 : 0);
    const Color& fc = RenderSettings::Current().fogColor;
    glUniform3f(mesh_.U("uFogColor"), fc.r, fc.g, fc.b);
    // Fog never starts beyond the far plane, so nothing pops out at the clip distance.
    float fogEnd = std::min(RenderSettings::Current().fogEndDistance, cam->farClipPlane);
    float fogStart = std::min(RenderSettings::Current().fogStartDistance, fogEnd * 0.9f);
    glUniform2f(mesh_.U("uFogRange"), fogStart, fogEnd);
    const Color skyTop = cam->SkyTop(), skyHorizon = cam->SkyHorizon();
    glUniform3f(mesh_.U("uSkyTop"), skyTop.r, skyTop.g, skyTop.b);
    glUniform3f(mesh_.U("uSkyHorizon"), skyHorizon.r, skyHorizon.g, skyHorizon.b);
    glUniform1i(mesh_.U("uShadowMap"), 2);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowTex_ : 0);
    glActiveTexture(GL_TEXTURE0);
    glUniform1f(mesh_.U("uTexel"), shadows ? 1.0f / static_cast<float>(shadowSize_) : 0.0f);
    glUniform1i(mesh_.U("uSoftShadows"), q.softShadows ? 1 : 0);
    glUniform1f(mesh_.U("uShadowStrength"), sun ? std::clamp(sun->shadowStrength, 0.0f, 1.0f) : 0.0f);
    Gather(renderer.visible(), single_, groups_);
    UploadInstances(groups_);
    glUniform1i(mesh_.U("uInstanced"), 1);
    stats.instanced += DrawGroups(stats, [&](const InstanceGroup& grp) {
      glUniform1i(mesh_.U("uShadows"), shadows && grp.receiveShadows ? 1 : 0);
      glUniform4f(mesh_.U("uMaterial"), grp.color.r, grp.color.g, grp.color.b, grp.color.a);
    });
    glUniform1i(mesh_.U("uInstanced"), 0);
    for (MeshRenderer* r : single_) {
      const auto& mesh = r->GetComponent<MeshFilter>()->sharedMesh();
      GpuMesh* g = Upload(mesh);
      Matrix4x4 model = r->transform().localToWorldMatrix();
      float nm[9];
      Mat3FromModel(model, nm);
      glUniformMatrix4fv(mesh_.U("uModel"), 1, GL_FALSE, model.m);
      glUniformMatrix3fv(mesh_.U("uNormalMat"), 1, GL_FALSE, nm);
      glUniform1i(mesh_.U("uShadows"), shadows && r->receiveShadows ? 1 : 0);
      glBindVertexArray(g->vao);
      for (std::size_t s = 0; s < mesh->subMeshCount(); ++s) {
        Mesh::SubMesh sm = mesh->subMesh(s);
        if (sm.count == 0) continue;
        Color mc = r->MaterialColor(s);
        glUniform4f(mesh_.U("uMaterial"), mc.r, mc.g, mc.b, mc.a);
        glDrawElements(
            GL_TRIANGLES, static_cast<int>(sm.count), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<std::size_t>(sm.start) * sizeof(std::uint32_t)));
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(sm.count / 3);
      }
    }

    // --- sky, after the meshes: its clouds and far silhouette cost only where it shows ---
    if (cam->clearWithSky) {
      glDepthMask(GL_FALSE);
      const Color sunC = sun ? sun->color * SkySettings::values().lightTint : Color::white();
      DrawSky(viewProj.inverse(), *cam, lightDir * -1.0f, sunC, static_cast<float>(world.time().time));
      glDepthMask(GL_TRUE);
      ++stats.drawCalls;
      ++stats.triangles;
    }

    // --- billboards (camera-facing, depth tested, not written) ---
    if (!renderer.billboards().billboards().empty() || !renderer.billboards().texts().empty()) {
      batcher_->BuildBillboards(renderer.billboards(), cam->transform().right(), cam->transform().up());
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      DrawBatches(*batcher_, viewProj, false);
      stats.drawCalls += static_cast<int>(batcher_->batches().size());
      stats.triangles += static_cast<int>(batcher_->triangleCount());
      glDepthMask(GL_TRUE);
    }
    if (antiAliased_) {
      antiAlias_.Resolve(0);
      ++stats.drawCalls;
      ++stats.triangles;
    }
  }

  // --- screen overlay, sharp: drawn after the smoothing ---
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  batcher_->Build(renderer.ui());
  Matrix4x4 ortho = Matrix4x4::Ortho(0, static_cast<float>(width_), 0, static_cast<float>(height_), -1, 1);
  DrawBatches(*batcher_, ortho, true);
  for (const auto& b : batcher_->batches())
    if (b.count) ++stats.drawCalls;
  stats.triangles += static_cast<int>(batcher_->triangleCount());
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

bool GlBackend::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const {
  width = width_;
  height = height_;
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  if (glGetError() != GL_NO_ERROR) return false;
  rgba.resize(raw.size());
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  for (int y = 0; y < height_; ++y)
    std::memcpy(&rgba[static_cast<std::size_t>(y) * row],
                &raw[static_cast<std::size_t>(height_ - 1 - y) * row], row);
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

void GlBackend::Finish() const { glFinish(); }

bool GlBackend::SaveScreenshot(const std::string& path) const {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadPixels(rgba, w, h)) return false;
  return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

}  // namespace engine
