#include "engine/render/gl_shaders.h"

namespace engine::gl_shaders {

// The mesh program is built per kind of draw with SHADOWS (0 none, 1 the moving casters' map, 2
// the map of everything with one tap, 3 the same with the soft filter) and FOG (0 none, 1 per
// vertex, 2 per pixel) defined after the version line: software GL runs both sides of every
// branch, so what a draw does not need is left out. Plain and instanced draws share it: the model
// and normal matrices are vertex attributes, per instance from the instance buffer or one constant
// value for a plain draw (each compiled program costs the driver about 2 MB). Light and fog are
// worked out per vertex (the faces are flat or gently rounded, and there is no highlight to lose):
// the pixels, many more than the vertices, only add the shadowed sunlight. Faces long against the
// fog's depth (a wide ground plane) take their fog per pixel, since across them it does not change
// evenly.
const char* const kMeshVsHead = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec3 aNormalMat0;
layout(location = 8) in vec3 aNormalMat1;
layout(location = 9) in vec3 aNormalMat2;
uniform mat4 uViewProj;
uniform mat4 uLightVP;
uniform vec4 uMaterial;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 vBase;  // rgb: the light from the sky, fogged; a: opacity
out vec3 vSun;   // the sunlight, faded by the fog; shadows take from it
#if FOG == 2
out vec3 vWorld;
#endif
#if SHADOWS
out vec4 vLight;  // xyz: position in the light's map; w: how squarely the sun meets the face
#endif
)";

const char* const kMeshVsBody = R"(
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  // Instanced scenery is scaled evenly and reads the model matrix's own columns here; a plain draw
  // passes the inverse transpose, as it may be scaled unevenly.
  mat3 normalMat = mat3(aNormalMat0, aNormalMat1, aNormalMat2);
  vec4 w = model * vec4(aPos, 1.0);
  vec3 n = normalize(normalMat * aNormal);
  float ndl = max(dot(n, uToLight), 0.0);
  vec3 base = aColor.rgb * uMaterial.rgb;
  // Sky light from above keeps the undersides from going flat.
  vec3 sky = base * uAmbient * (0.85 + 0.15 * n.y);
  vec3 sun = base * uLightColor * ndl;
#if FOG == 2
  vWorld = w.xyz;
#elif FOG
  vec3 toVertex = w.xyz - uCamPos;
  float d = length(toVertex);
  float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
  f = f * f * (3.0 - 2.0 * f);
  sky = mix(sky, mix(uFogColor, skyColor(toVertex / max(d, 0.0001)), 0.6), f);
  sun *= 1.0 - f;
#endif
  vBase = vec4(sky, aColor.a * uMaterial.a);
  vSun = sun;
#if SHADOWS
  // The light's projection is orthographic: no divide needed.
  vLight = vec4((uLightVP * w).xyz, ndl);
#endif
  gl_Position = uViewProj * w;
}
)";

const char* const kSkyFunc = R"(
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
vec3 skyColor(vec3 dir) {
  float t = dir.y;
  // sqrt, not pow: every fogged fragment pays for this under software GL.
  if (t >= 0.0) return mix(uSkyHorizon, uSkyTop, sqrt(t));
  return mix(uSkyHorizon, uSkyHorizon * 0.82, min(-t * 3.0, 1.0));
}
)";

// The full sky behind the scene: gradient, sun, clouds, stars and the far silhouette. Built once
// per kind of sky with HORIZON (0 none, 1..5 the silhouette's kind), NIGHT, CLOUDS and SUN
// defined: software GL runs both sides of every branch, so only what the world shows is compiled.
const char* const kSkyDetail = R"(
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uSunSize;
uniform float uClouds;
uniform vec3 uCloudColor;
uniform vec3 uHorizonColor;
uniform float uHorizonHeight;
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
#if HORIZON > 0
// Height of the far silhouette at azimuth a (radians), in the same units as dir.y.
float silhouette(float a) {
  float h = uHorizonHeight;
#if HORIZON == 1
  return h * (0.45 + 0.35 * noise1(a * 3.0) + 0.2 * noise1(a * 9.0));
#elif HORIZON == 2
  float r = 0.5 * noise1(a * 2.5) + 0.3 * noise1(a * 7.0) + 0.2 * noise1(a * 19.0);
  return h * (0.25 + 1.1 * r * r * 1.6);
#elif HORIZON == 3
  float cell = floor(a * 40.0);
  float b = hash1(cell);
  return h * (0.25 + 0.9 * b * b) * step(0.12, hash1(cell + 7.0));
#elif HORIZON == 4
  return h * (0.3 + 0.5 * noise1(a * 1.6) * noise1(a * 1.6 + 3.0) + 0.15 * noise1(a * 5.0));
#else
  return h * (0.45 + 0.2 * noise1(a * 6.0) + 0.35 * pow(noise1(a * 60.0), 2.0));
#endif
}
#endif
vec3 skyDetail(vec3 dir) {
  vec3 c = skyColor(dir);
#if NIGHT
  if (dir.y > 0.0) {
    vec2 g = floor(vec2(atan(dir.z, dir.x) * 180.0, dir.y * 300.0));
    float s = hash2(g);
    c += vec3(step(0.995, s) * (0.5 + 0.5 * hash2(g + 3.1))) * smoothstep(0.02, 0.2, dir.y);
  }
#endif
  float sd = max(dot(dir, uSunDir), 0.0);
#if SUN
  float disc = smoothstep(1.0 - 0.00035 * uSunSize, 1.0 - 0.00025 * uSunSize, sd);
  c += uSunColor * (pow(sd, 64.0) * 0.35 + pow(sd, 8.0) * 0.12) + uSunColor * disc * 1.5;
#endif
#if CLOUDS
  if (dir.y > 0.01) {
    vec2 p = dir.xz / (dir.y + 0.08) * 1.6 + vec2(uTime * 0.01, 0.0);
    float n = noise2(p) * 0.55 + noise2(p * 2.3 + 5.0) * 0.3 + noise2(p * 5.1 + 9.0) * 0.15;
    float cover = smoothstep(1.0 - uClouds, 1.0 - uClouds + 0.25, n) * smoothstep(0.01, 0.12, dir.y);
    vec3 cc = mix(uCloudColor * 0.78, uCloudColor, smoothstep(0.3, 0.9, n)) + uSunColor * pow(sd, 6.0) * 0.25;
    c = mix(c, cc, cover * 0.9);
  }
#endif
#if HORIZON > 0
  float a = atan(dir.x, dir.z);
  float h = silhouette(a);
  if (dir.y < h && dir.y > -0.2) {
    // Nearer the top, the ridge takes more of the haze: distance shows.
    float k = clamp(dir.y / max(h, 0.001), 0.0, 1.0);
    vec3 hc = mix(uHorizonColor, mix(uHorizonColor, uSkyHorizon, 0.45), k);
#if HORIZON == 3 && NIGHT
    vec2 cellUv = vec2(fract(a * 40.0) * 6.0, dir.y * 260.0);
    float lit = step(0.62, hash2(floor(cellUv) + floor(a * 40.0) * 13.0)) * step(0.2, fract(cellUv.x)) * step(0.3, fract(cellUv.y));
    hc += vec3(1.0, 0.8, 0.45) * lit * 0.8;
#endif
#if HORIZON == 2
    hc = mix(hc, vec3(0.95, 0.97, 1.0), smoothstep(0.75, 0.95, k) * step(0.7, h / max(uHorizonHeight, 0.001)));
#endif
    c = hc;
  }
#endif
  return c;
}
)";

const char* const kMeshFsHead = R"(
in vec4 vBase;
in vec3 vSun;
#if SHADOWS
in vec4 vLight;
#endif
#if FOG == 2
in vec3 vWorld;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
#endif
out vec4 fragColor;
uniform sampler2DShadow uShadowMap;        // everything: the scenery kept, the moving casters redrawn
uniform sampler2DShadow uMovingShadowMap;  // below the top quality: the moving casters alone
uniform float uShadowStrength;
uniform float uTexel;
uniform vec4 uShadowWrap;  // the kept map wraps around: where in it the look-ups' square lies
#if SHADOWS
float shadowFactor(float ndl) {
  vec3 p = vLight.xyz * 0.5 + 0.5;
  if (p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
  float bias = mix(0.0025, 0.0006, ndl);
  vec3 q = vec3(SHADOWS == 1 ? p.xy : uShadowWrap.xy + p.xy * uShadowWrap.zw, p.z - bias);
#if SHADOWS == 1
  // Moving casters: one hardware-filtered tap of their coarser map is already soft.
  float s = textureLod(uMovingShadowMap, q, 0.0);
#elif SHADOWS == 3
  // Two hardware-filtered taps (each blends 2x2 texels) set apart off the diagonal: nearly the
  // softness of a 2x2 grid of such taps at half its cost.
  vec2 o = vec2(0.75, 0.35) * uTexel;
  float s = 0.5 * (textureLod(uShadowMap, vec3(q.xy + o, q.z), 0.0) + textureLod(uShadowMap, vec3(q.xy - o, q.z), 0.0));
#else
  float s = textureLod(uShadowMap, q, 0.0);
#endif
  // Fade out toward the edge of the shadowed area instead of a hard border.
  vec2 e = min(p.xy, 1.0 - p.xy);
  float edge = clamp(min(e.x, e.y) * 12.0, 0.0, 1.0);
  return mix(1.0, s, edge);
}
#endif
)";

const char* const kMeshFsBody = R"(
void main() {
  float lit = 1.0;
#if SHADOWS
  if (vLight.w > 0.0) lit = mix(1.0, shadowFactor(vLight.w), uShadowStrength);
#endif
  vec3 c = vBase.rgb + vSun * lit;
#if FOG == 2
  vec3 toFrag = vWorld - uCamPos;
  float d = length(toFrag);
  float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
  c = mix(c, mix(uFogColor, skyColor(toFrag / max(d, 0.0001)), 0.6), f * f * (3.0 - 2.0 * f));
#endif
  fragColor = vec4(c, vBase.a);
}
)";

const char* const kDepthVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uLightVP;
void main() {
  // Per instance, or one constant value for a plain draw.
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  gl_Position = uLightVP * model * vec4(aPos, 1.0);
}
)";

const char* const kDepthFs = R"(#version 330 core
void main() {}
)";

const char* const kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: only pixels no mesh covers are shaded
}
)";

// Follows the version line and the sky's defines.
const char* const kSkyFsHead = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
)";

const char* const kSkyFsBody = R"(
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  fragColor = vec4(skyDetail(dir), 1.0);
}
)";

const char* const kQuadVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 4) in float aGrey;
uniform mat4 uMvp;
out vec2 vUv;
out vec4 vColor;
out float vGrey;
void main() {
  vUv = aUv;
  vColor = aColor;
  vGrey = aGrey;
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

// Follows the version line and KIND (a UiBatcher texture kind: 0 plain colour, 1 sprite, 2 glyph
// coverage, 3 soft puff): each batch samples one kind, and software GL would run every read of a
// shader that chose among them for every pixel.
const char* const kQuadFsBody = R"(
in vec2 vUv;
in vec4 vColor;
in float vGrey;
out vec4 fragColor;
uniform sampler2D uSprites;
uniform sampler2D uGlyphs;
void main() {
  vec4 c = vColor;
#if KIND == 3
  // Soft round puff for particles: smooth falloff from the centre.
  float r = length(vUv * 2.0 - 1.0);
  c.a *= pow(clamp(1.0 - r, 0.0, 1.0), 1.4);
#elif KIND == 2
  c.a *= texture(uGlyphs, vUv).r;
#elif KIND == 1
  c *= texture(uSprites, vUv);
#endif
  if (vGrey > 0.5) c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));
  if (c.a <= 0.002) discard;
  fragColor = c;
}
)";

}  // namespace engine::gl_shaders
