#pragma once
// OpenGL 3.3 core drawing of the frame: sky gradient, lit flat-coloured meshes with a directional
// shadow map and distance fog, camera-facing billboards, then the screen overlay. Needs a current
// context (the window player creates it); every GL object is released in the destructor, which
// must run while that context is still current.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/math/matrix4x4.h"
#include "engine/render/anti_alias_pass.h"
#include "engine/render/font_atlas.h"
#include "engine/render/frustum.h"
#include "engine/render/gl_program.h"
#include "engine/render/instance_grouping.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_chunks.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_stats.h"
#include "engine/render/shadow_pass.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/ui_batcher.h"

namespace engine {

class MeshRenderer;

class GlBackend : public RenderBackend {
 public:
  // Compiles and links every shader against the current context. On failure returns null and
  // says in `error` what the driver lacks.
  static std::unique_ptr<GlBackend> Create(const std::string& contentDir, std::string& error);

 private:
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit GlBackend(Key) {}  // only through Create
  ~GlBackend() override;
  GlBackend(const GlBackend&) = delete;
  GlBackend& operator=(const GlBackend&) = delete;

  void Draw(World& world, Renderer& renderer) override;

  // Drawable size in pixels (HiDPI: not the window size).
  void SetViewport(int width, int height);
  // The drawn frame as RGBA, top row first.
  bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const;
  bool SaveScreenshot(const std::string& path) const;
  // Waits until the GPU has finished the frame (for timing).
  void Finish() const;
  // Side of the scenery's shadow map in texels, else of the moving casters' one; 0 when shadows are off.
  int shadowMapSize() const { return shadowsOn_ ? std::max(shadow_.staticSize(), shadow_.movingSize()) : 0; }
  // Whether the last frame drew the scenery's shadow map again.
  bool shadowMapRedrawn() const { return shadowsOn_ && shadow_.redrawn(); }
  // Counts the mesh pixels shaded in the next frame's 3D image (RenderStats::shadedPerPixel), for
  // benchmarks. That frame waits for its count and its mesh programs count samples, so it is not
  // one to time.
  void CountShadedPixelsNextFrame() { countShaded_ = true; }
  // Whether the last frame's 3D image went through the edge-smoothing pass.
  bool antiAliased() const { return antiAliased_; }
  // Whether the window has a depth buffer; without one every 3D image is drawn offscreen.
  bool windowDepth() const { return windowDepth_; }

  const FontAtlas& fonts() const { return fonts_; }
  const SpriteAtlas& sprites() const { return sprites_; }
  const FontAtlas* fontAtlas() const override { return &fonts_; }
  const SpriteAtlas* spriteAtlas() const override { return &sprites_; }

 private:
  struct GpuMesh {
    std::weak_ptr<Mesh> source;
    std::uint64_t revision = 0;
    unsigned vao = 0, vbo = 0, ibo = 0;
    std::uint32_t indexCount = 0;  // uploaded: the mesh may have released its arrays since
    float longestEdge = 0;         // of any triangle, in the mesh's own units
    MeshChunks chunks;             // big meshes: runs of triangles drawn only in view
  };

  // Renderers drawn together in one instanced call.
  struct InstanceGroup {
    std::shared_ptr<Mesh> mesh;
    math::Color color;
    int shadows = 0;        // the mesh program's kind of shadows (see MeshProgramFor)
    bool mirrored = false;  // some member is mirrored, which turns its faces inside out
    std::size_t rank = 0;   // place of its first member in the gathered list
    std::size_t first = 0;  // of its instances in the upload
    const MeshRenderer* const* members = nullptr;
    std::size_t count = 0;
  };

  // Uniform locations of the programs drawn many times a frame, found once at link.
  struct MeshLocations {
    int viewProj, lightVP, toLight, lightColor, ambient, camPos, fogColor, fogRange, skyTop, skyHorizon,
        shadowMap, movingShadowMap, shadowStrength, texel, material, shadowWrap;
  };
  struct MeshProgram {
    GlProgram program;
    MeshLocations loc{};
  };
  struct DepthLocations {
    int lightVP;
  };

  bool Init(const std::string& contentDir, std::string& error);
  // Splits `list` into instance groups and renderers drawn one by one; those whose faces are longer
  // than `longFace` in the world are always drawn one by one. The main view draws each renderer's
  // drawn mesh (the far variant in the fog), the shadow maps the far variant where there is one.
  // The groups land in groups_, the rest in grouping_.singles().
  void Gather(const std::vector<MeshRenderer*>& list, float longFace, bool mainView);
  static const std::shared_ptr<Mesh>& MeshOf(const MeshRenderer& r, bool mainView);
  // The kind of shadows `r` takes this frame: none unless it takes shadows and lies at least partly
  // in the shadow maps; the moving casters' look-up only where their shadows can reach it.
  int ShadowsFor(const MeshRenderer& r) const;
  int ShadowsFor(const Aabb& worldBox) const;
  // The kind `kind` less the moving casters' look-up.
  static int WithoutMoving(int kind);
  static bool HasLongFaces(const GpuMesh& g, const math::Matrix4x4& model, float longFace);
  void UploadInstances(std::vector<InstanceGroup>& groups);
  // Points the bound vertex array's per-instance matrices at instance `first` of the upload.
  void BindInstances(std::size_t first);
  void UnbindInstances();
  // Gives a plain draw its model matrix (and the normal matrix, where the program lights) as the
  // constant value of the per-instance attributes.
  static void SetModel(const math::Matrix4x4& model, bool normals);
  // Draws one uploaded instance group with the bound program and its uniforms.
  void DrawGroup(const InstanceGroup& grp, RenderStats& stats);
  // Draws the gathered renderers with the bound depth-only program; returns how many.
  int DrawDepthOnly(RenderStats& stats, const Frustum& view);
  // Draws indices [start, start + count) of the bound mesh, only its runs in `view`.
  // With `keep`, only the runs whose world boxes it accepts.
  void DrawInView(const GpuMesh& g, std::uint32_t start, std::uint32_t count, const math::Matrix4x4& model,
                  const Frustum& view, RenderStats& stats, const std::function<bool(const Aabb&)>& keep = {});
  GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);
  void DrawSky(const math::Matrix4x4& invViewProj, const class Camera& cam, const math::Vector3& toSun,
               const math::Color& sunColor, float time);
  void DrawBatches(const UiBatcher& batcher, const math::Matrix4x4& mvp, bool useClip);
  void PurgeMeshes();
  // Flushes the driver's queue once kFlushTriangles more triangles were drawn since the last time.
  void MaybeFlush(const RenderStats& stats);

  int width_ = 1, height_ = 1;
  // The sky's program for this kind of sky (built on first use); null when it does not build.
  GlProgram* SkyProgram(int horizon, bool night, bool clouds, bool sun);

  // The mesh program for one kind of draw, plain or instanced (shadows: 0 none, 1 the moving
  // casters' map, 2 the map of everything, 3 the same soft; fog: 0 none, 1 per vertex, 2 per
  // pixel), built on first use; null when it does not build (said in `error`, else in the log).
  MeshProgram* MeshProgramFor(int shadows, int fog, std::string* error = nullptr);

  GlProgram depth_;
  GlProgram quads_[4];  // the overlay's and billboards' programs, one per UiBatcher texture kind
  std::map<int, MeshProgram> meshPrograms_;
  std::map<int, GlProgram> skies_;
  AntiAliasPass antiAlias_;
  bool antiAliased_ = false;
  bool windowDepth_ = true;
  bool offscreen_ = false;  // this frame's 3D image is drawn into the smoothing pass's target
  unsigned emptyVao_ = 0;
  unsigned quadVao_ = 0, quadVbo_ = 0;
  std::size_t quadCapacity_ = 0;
  unsigned spriteTex_ = 0, glyphTex_ = 0;
  DepthLocations depthLoc_{};
  ShadowPass shadow_;
  bool shadowsOn_ = false;
  std::map<const Mesh*, GpuMesh> meshes_;
  unsigned instanceVbo_ = 0;
  std::vector<float> instanceData_;
  InstanceGrouping grouping_;
  std::vector<InstanceGroup> groups_;
  std::vector<MeshRenderer*> longSingles_;
  std::vector<MeshChunks::Range> ranges_;
  int frame_ = 0;
  std::optional<Frustum> shadowArea_;  // the light's view of this frame's maps, when shadows are on
  int frameShadows_ = 0;               // this frame's richest kind of shadows
  bool countShaded_ = false;
  unsigned shadedQuery_ = 0;
  static constexpr int kFlushTriangles = 12000;
  // Faces longer than this share of the fog's depth (end minus start) take their fog per pixel.
  static constexpr float kLongFaceShare = 0.125f;
  static constexpr float kNoLongFaces = 1e30f;
  int flushedAt_ = 0;  // this frame's triangle count at the last flush
  FontAtlas fonts_;
  SpriteAtlas sprites_;
  std::unique_ptr<UiBatcher> batcher_;
};

}  // namespace engine
