/*
 * Draws a frame with OpenGL: shadow maps, meshes from near to far, sky, billboards, optional edge
 * smoothing, then the screen overlay. Create must succeed first, since Init builds the vertex
 * arrays, programs and atlases Draw uses, and a GL context must be current throughout. Gather
 * splits renderers into instanced groups and singles, UploadInstances sends the groups' matrices,
 * and Upload keeps a GPU copy per mesh. The grouping and instance data are shared scratch,
 * refilled for shadow casters and again for the main view, so nothing may hold on to them across a
 * Gather. Shader variants are built on first use and cached.
 */
#include "engine/render/gl_backend.h"

#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <tuple>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/aabb.h"
#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/gl_texture.h"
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

// Three flags fill the low three bits and the horizon sits above them, so no two variants share a
// key: horizon 2 with clouds alone gives 18.
int SkyKey(int horizon, bool night, bool clouds, bool sun) {
  return horizon * 8 + (night ? 4 : 0) + (clouds ? 2 : 0) + (sun ? 1 : 0);
}

// The #version line has to come first in a shader, so it and the switches go in front of the
// shared source. The arguments must be the ones given to SkyKey, or a cached program would be
// found under the wrong variant.
std::string SkySource(int horizon, bool night, bool clouds, bool sun) {
  std::string src = "#version 330 core\n#define HORIZON " + std::to_string(horizon) + "\n#define NIGHT " +
                    (night ? "1" : "0") + "\n#define CLOUDS " + (clouds ? "1" : "0") + "\n#define SUN " +
                    (sun ? "1" : "0") + "\n";
  return src + gl_shaders::kSkyFsHead + gl_shaders::kSkyFunc + gl_shaders::kSkyDetail +
         gl_shaders::kSkyFsBody;
}

// A negative scale flips the winding, so the back of such a mesh faces the camera.
bool Mirrored(const Matrix4x4& m) {
  // The matrix's columns are the model's axes, and their triple product has the sign of the
  // determinant. Scale (-1, 1, 1) gives -1 and is mirrored; two negative axes cancel out.
  const Vector3 x{m.at(0, 0), m.at(1, 0), m.at(2, 0)}, y{m.at(0, 1), m.at(1, 1), m.at(2, 1)},
      z{m.at(0, 2), m.at(1, 2), m.at(2, 2)};
  return Vector3::Dot(Vector3::Cross(x, y), z) < 0;
}

// The inverse transpose keeps normals perpendicular to their faces under uneven scale: a scale of
// 2 along x halves a normal's x part. The result is stored column by column, as SetModel hands it
// over.
void Mat3FromModel(const Matrix4x4& model, float out[9]) {
  Matrix4x4 n = model.inverse().transpose();
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = n.at(r, c);
}

unsigned MakeTexture(int w, int h, unsigned format, const void* data, bool mipmaps) {
  // GL_RED keeps one byte per texel, for glyph coverage; other formats are stored as four-channel
  // colour.
  const unsigned internal = format == GL_RED ? GL_R8 : GL_RGBA8;
  return GlTexture::Create(w, h, internal, format, GL_UNSIGNED_BYTE, data,
                           mipmaps ? GlTexture::Filter::LinearMipmaps : GlTexture::Filter::Linear);
}

}  // namespace

std::unique_ptr<GlBackend> GlBackend::Create(const std::string& contentDir, std::string& error) {
  auto b = std::make_unique<GlBackend>(Key{});
  // On failure the half-built object is destroyed here, so the destructor has to cope with ids
  // that were never made.
  if (!b->Init(contentDir, error)) return nullptr;
  return b;
}

bool GlBackend::Init(const std::string& contentDir, std::string& error) {
  int version = epoxy_gl_version();
  // The version is ten times the major number plus the minor, so 3.2 reads as 32 and is refused
  // while 4.1 reads as 41.
  if (version < 33) {
    error = "OpenGL 3.3 core profile is required, the driver offers " + std::to_string(version / 10) + "." +
            std::to_string(version % 10);
    return false;
  }
  // The richest mesh program checks that every part of the mesh shader builds on this driver.
  if (!MeshProgramFor(3, 1, &error) || !MeshProgramFor(3, 2, &error)) return false;
  if (!depth_.Link(gl_shaders::kDepthVs, gl_shaders::kDepthFs, "shadow depth", error)) return false;
  {
    // The richest sky checks that every part of the sky's source builds on this driver.
    GlProgram sky;
    if (!sky.Link(gl_shaders::kSkyVs, SkySource(3, true, true, true), "sky", error)) return false;
    // Kept under the key of the same four arguments, so the sky tested here is not built a second
    // time when a level asks for it.
    skies_.emplace(SkyKey(3, true, true, true), std::move(sky));
  }
  // The index is the batch's texture kind; DrawBatches clamps to the same 0 to 3.
  for (int kind = 0; kind < 4; ++kind) {
    const std::string fs =
        "#version 330 core\n#define KIND " + std::to_string(kind) + "\n" + gl_shaders::kQuadFsBody;
    if (!quads_[kind].Link(gl_shaders::kQuadVs, fs, "overlay", error)) return false;
  }
  if (!antiAlias_.Init(error)) return false;
  {
    // Asking a missing buffer for its size is an error: ask whether there is one, then its size.
    GLint type = GL_NONE, bits = 0;
    // The question is about the window's own depth buffer, so the default framebuffer must be
    // bound while asking.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &type);
    if (type != GL_NONE)
      glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                            &bits);
    // Draw reads this each frame to decide whether the 3D image needs an offscreen target even
    // without smoothing.
    windowDepth_ = bits > 0;
    if (!windowDepth_) Log::Info("render: the window has no depth buffer; the 3D image is drawn offscreen");
  }
  depthLoc_ = {depth_.U("uLightVP")};

  // The core profile refuses to draw without a vertex array bound, even when no attributes are
  // read, as for the sky's triangle.
  glGenVertexArrays(1, &emptyVao_);
  glGenBuffers(1, &instanceVbo_);
  glGenVertexArrays(1, &quadVao_);
  glGenBuffers(1, &quadVbo_);
  glBindVertexArray(quadVao_);
  // Attribute pointers remember the buffer bound when they are set. DrawBatches can later give
  // this buffer new storage without setting them again, because its id stays the same.
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  const auto stride = static_cast<int>(sizeof(UiBatcher::Vertex));
  auto off = [](std::size_t o) { return reinterpret_cast<const void*>(o); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, off(offsetof(UiBatcher::Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, off(offsetof(UiBatcher::Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, off(offsetof(UiBatcher::Vertex, r)));
  // The texture kind (Vertex::texture) picks the batch's program and is not sent.
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, off(offsetof(UiBatcher::Vertex, grey)));
  glBindVertexArray(0);

  // A missing font does not stop the renderer: loaded() stays false and a one-texel texture of
  // zero coverage takes the atlas's place below.
  if (!fonts_.Load()) Log::Error("render: no font; texts will not show");
  // The atlases' pixels live on in their textures; only the glyph and sprite tables are read
  // again.
  if (fonts_.loaded()) {
    glyphTex_ = MakeTexture(fonts_.width(), fonts_.height(), GL_RED, fonts_.pixels().data(), false);
    // Must follow the texture's creation, which reads the pixels.
    fonts_.ReleasePixels();
  }
  if (sprites_.Load(contentDir)) {
    spriteTex_ = MakeTexture(sprites_.width(), sprites_.height(), GL_RGBA, sprites_.pixels().data(), true);
    sprites_.ReleasePixels();
  } else {
    // Without a sprite sheet a single white texel is bound instead, so the overlay programs still
    // have a texture to sample.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    spriteTex_ = MakeTexture(1, 1, GL_RGBA, white, false);
  }
  if (!glyphTex_) {
    const std::uint8_t none = 0;
    glyphTex_ = MakeTexture(1, 1, GL_RED, &none, false);
  }
  // The batcher is given the addresses of two members, so this object must stay where it is while
  // the batcher is in use.
  batcher_ = std::make_unique<UiBatcher>(&fonts_, &sprites_);

  // GL keeps an error until it is read, so one check here covers the setup calls above.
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

// Needs the GL context still current, as it deletes GL objects by id. The mesh table holds bare
// ids, so each entry is freed by hand.
GlBackend::~GlBackend() {
  for (auto& [k, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  depth_.Release();
  for (GlProgram& p : quads_) p.Release();
  for (auto& [key, p] : meshPrograms_) p.program.Release();
  for (auto& [key, p] : skies_) p.Release();
  antiAlias_.Release();
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  if (quadVao_) glDeleteVertexArrays(1, &quadVao_);
  if (quadVbo_) glDeleteBuffers(1, &quadVbo_);
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
  if (shadedQuery_) glDeleteQueries(1, &shadedQuery_);
  if (spriteTex_) glDeleteTextures(1, &spriteTex_);
  if (glyphTex_) glDeleteTextures(1, &glyphTex_);
  shadow_.Release();
}

void GlBackend::SetViewport(int width, int height) {
  // At least one pixel each way: a minimised window of 0 by 0 becomes 1 by 1, which keeps target
  // sizes and the per-pixel division in Draw valid.
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

// Returns the GPU copy of a mesh, building or refreshing it when needed. Gather, DrawGroup and the
// single draws all come through here, so after the first call in a frame it is normally just a
// look-up.
GlBackend::GpuMesh* GlBackend::Upload(const std::shared_ptr<Mesh>& mesh) {
  auto& e = meshes_[mesh.get()];
  // The table is keyed by address, and a new mesh can be given a dead one's address with the same
  // revision number. The expired check catches that case, which would otherwise draw the old
  // mesh's buffers.
  if (e.vao && e.revision == mesh->revision() && !e.source.expired()) return &e;
  // A changed mesh keeps its ids and gets new contents, so nothing has to be deleted on a refresh.
  if (!e.vao) {
    glGenVertexArrays(1, &e.vao);
    glGenBuffers(1, &e.vbo);
    glGenBuffers(1, &e.ibo);
  }
  e.source = mesh;
  e.revision = mesh->revision();
  if (mesh->released() && mesh->indexCount() > 0)
    Log::Warn(
        "render: a mesh of {} triangles gave up its arrays before this renderer had them; it stays unseen",
        mesh->triangleCount());
  const std::size_t n = mesh->positions.size();
  e.indexCount = static_cast<std::uint32_t>(mesh->indices.size());
  // Ten floats a vertex: position at 0, normal at 3, colour at 6. That is the stride of 40 bytes
  // used for the attributes below.
  std::vector<float> data(n * 10);
  for (std::size_t i = 0; i < n; ++i) {
    float* d = &data[i * 10];
    const Vector3& p = mesh->positions[i];
    // Arrays shorter than the positions are filled up, with an upward normal and white, so partial
    // meshes still draw.
    Vector3 nn = i < mesh->normals.size() ? mesh->normals[i] : Vector3::up();
    Color c = i < mesh->colors.size() ? mesh->colors[i] : Color::white();
    d[0] = p.x, d[1] = p.y, d[2] = p.z, d[3] = nn.x, d[4] = nn.y, d[5] = nn.z;
    d[6] = c.r, d[7] = c.g, d[8] = c.b, d[9] = c.a;
  }
  // The longest edge in the mesh's own units; HasLongFaces scales it later, so it is measured once
  // per revision and not per frame.
  e.longestEdge = 0;
  for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
    const std::uint32_t t[3] = {mesh->indices[i], mesh->indices[i + 1], mesh->indices[i + 2]};
    // A triangle naming a vertex that does not exist is left out of the measure, as its position
    // cannot be read.
    if (t[0] >= n || t[1] >= n || t[2] >= n) continue;
    for (int k = 0; k < 3; ++k)
      e.longestEdge =
          std::max(e.longestEdge, Vector3::Distance(mesh->positions[t[k]], mesh->positions[t[(k + 1) % 3]]));
  }
  // Reads the mesh's arrays, so it has to come before they may be released at the end.
  e.chunks.Build(*mesh);
  glBindVertexArray(e.vao);
  glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<long>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  // The vertex array records the index buffer bound while it is active, so this follows
  // glBindVertexArray and the array is unbound before other code binds another index buffer.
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
  // Last on purpose: from here on the positions and indices may be gone, so whatever drawing needs
  // has already been copied into e.
  if (mesh->releaseAfterUpload) mesh->ReleaseArrays();
  return &e;
}

void GlBackend::Gather(const std::vector<MeshRenderer*>& list, float longFace, bool mainView) {
  // Renderers sharing a one-part mesh, its colour and their kind of shadows are drawn together;
  // the rest one by one, as are those with faces long enough to need their fog per pixel.
  grouping_.Clear();
  for (MeshRenderer* r : list) {
    const auto& mesh = MeshOf(*r, mainView);
    // An instanced draw has one colour and one index range, so meshes of several parts or
    // materials go one by one. The Upload here supplies the longest edge and, as a side effect,
    // puts the mesh on the GPU before it is drawn.
    if (mesh->subMeshCount() != 1 || r->materials.size() > 1 ||
        HasLongFaces(*Upload(mesh), r->transform().localToWorldMatrix(), longFace)) {
      grouping_.AddSingle(r);
      continue;
    }
    // Shadow passes use kind 0 throughout, so receiving shadows or not does not split a group
    // there.
    grouping_.Add(r, {mesh.get(), r->MaterialColor(0), mainView ? ShadowsFor(*r) : 0});
  }
  grouping_.Finish();
  const auto& found = grouping_.groups();
  // Existing entries are overwritten field by field below, except first and mirrored, which
  // UploadInstances fills in. It must therefore run before the groups are drawn.
  groups_.resize(found.size());
  for (std::size_t k = 0; k < found.size(); ++k) {
    const InstanceGrouping::Group& f = found[k];
    InstanceGroup& g = groups_[k];
    const MeshRenderer* first = grouping_.members()[f.first];
    g.mesh = MeshOf(*first, mainView);
    g.color = f.key.color;
    g.shadows = f.key.shadows;
    g.rank = f.rank;
    // Points into the grouping's own array, so it is set after Finish and is good only until the
    // next Gather clears it.
    g.members = grouping_.members().data() + f.first;
    g.count = f.count;
  }
}

// Kind 1 reads the moving casters' map and nothing else, so it drops to no shadows; 0, 2 and 3
// come back unchanged. The kinds are chosen in Draw.
int GlBackend::WithoutMoving(int kind) { return kind == 1 ? 0 : kind; }

// Picks the cheapest kind that is still right for a box: none outside the maps' area, no moving
// look-up where moving shadows do not reach, else the frame's kind. Draw must have set
// frameShadows_ and shadowArea_ for this frame first.
int GlBackend::ShadowsFor(const Aabb& worldBox) const {
  if (!shadowArea_ || !shadowArea_->Intersects(worldBox)) return 0;
  if (frameShadows_ != WithoutMoving(frameShadows_) && !shadow_.movingArea().Reaches(worldBox))
    return WithoutMoving(frameShadows_);
  return frameShadows_;
}

int GlBackend::ShadowsFor(const MeshRenderer& r) const {
  Aabb b;
  // A renderer without bounds cannot be placed against the shadow area, so it is treated as
  // receiving none.
  return r.receiveShadows && r.WorldBounds(b) ? ShadowsFor(b) : 0;
}

// mainView must be the same here as in the Gather that listed the renderer, or the mesh drawn
// could differ from the one it was sorted by.
const std::shared_ptr<Mesh>& GlBackend::MeshOf(const MeshRenderer& r, bool mainView) {
  // Only renderers with a mesh are listed as visible or active. The shadow maps' texels are too
  // coarse for the details a far variant leaves out.
  if (mainView) return *r.DrawnMesh();
  MeshFilter* f = r.filter();
  return f->farMesh() ? f->farMesh() : f->sharedMesh();
}

// Scales the longest edge by the longest axis of the matrix, whichever way the edge points. With
// an edge of 5 and scale (1, 3, 1) it compares 15, so a face may be called long when it is not,
// but under rotation and scale a long one is not missed.
bool GlBackend::HasLongFaces(const GpuMesh& g, const Matrix4x4& model, float longFace) {
  float scale = 0;
  for (int c = 0; c < 3; ++c)
    scale = std::max(scale, Vector3{model.at(0, c), model.at(1, c), model.at(2, c)}.magnitude());
  return g.longestEdge * scale > longFace;
}

// Packs the matrices of the groups end to end into one buffer, so a pass needs a single upload.
// Singles are not in it; SetModel gives them their matrix.
void GlBackend::UploadInstances(std::vector<InstanceGroup>& groups) {
  instanceData_.clear();
  for (InstanceGroup& g : groups) {
    g.mirrored = false;
    // Counted in matrices, not floats: groups of 3 and 2 members start at 0 and 3.
    g.first = instanceData_.size() / 16;
    for (std::size_t k = 0; k < g.count; ++k) {
      const Matrix4x4 m = g.members[k]->transform().localToWorldMatrix();
      // One mirrored member marks the whole group, because a single draw cannot switch its winding
      // between instances.
      g.mirrored = g.mirrored || Mirrored(m);
      instanceData_.insert(instanceData_.end(), m.m, m.m + 16);
    }
  }
  if (instanceData_.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<long>(instanceData_.size() * sizeof(float)), instanceData_.data(),
               GL_STREAM_DRAW);
}

// Points the bound mesh's attributes at a group's first matrix. OpenGL 3.3 has no base-instance
// draw, so the start goes into the byte offsets: a group starting at matrix 3 begins at byte 192.
void GlBackend::BindInstances(std::size_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  for (unsigned i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(3 + i);
    glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, 64,
                          reinterpret_cast<const void*>(first * 64 + static_cast<std::size_t>(i) * 16));
    // A divisor of 1 steps these attributes once per instance instead of once per vertex.
    glVertexAttribDivisor(3 + i, 1);
  }
  // Instanced scenery is scaled evenly, so the model matrix's own columns turn its normals.
  for (unsigned i = 0; i < 3; ++i) {
    glEnableVertexAttribArray(7 + i);
    glVertexAttribPointer(7 + i, 3, GL_FLOAT, GL_FALSE, 64,
                          reinterpret_cast<const void*>(first * 64 + static_cast<std::size_t>(i) * 16));
    glVertexAttribDivisor(7 + i, 1);
  }
}

void GlBackend::UnbindInstances() {
  // Plain draws of this vertex array read the attributes' constant values instead.
  for (unsigned i = 0; i < 7; ++i) glDisableVertexAttribArray(3 + i);
}

// Plain draws take their matrix from constant attribute values, in the same slots the instanced
// draws fill from a buffer, so one shader serves both. These values belong to the context and not
// to the vertex array, so they may be set before it is bound.
void GlBackend::SetModel(const Matrix4x4& model, bool normals) {
  for (unsigned i = 0; i < 4; ++i) glVertexAttrib4fv(3 + i, model.m + i * 4);
  // Depth passes have no use for normals and skip the matrix inverse.
  if (!normals) return;
  float nm[9];
  Mat3FromModel(model, nm);
  for (unsigned i = 0; i < 3; ++i) glVertexAttrib3fv(7 + i, nm + i * 3);
}

// Frees the buffers of meshes that no longer exist. The table holds only weak references, so a
// mesh's death is noticed here, or in Upload when its address is used again.
void GlBackend::PurgeMeshes() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      // erase hands back the next entry; stepping the erased iterator would be invalid.
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

void GlBackend::DrawGroup(const InstanceGroup& grp, RenderStats& stats) {
  GpuMesh* g = Upload(grp.mesh);
  glBindVertexArray(g->vao);
  BindInstances(grp.first);
  const auto n = static_cast<int>(grp.count);
  glDrawElementsInstanced(GL_TRIANGLES, static_cast<int>(g->indexCount), GL_UNSIGNED_INT, nullptr, n);
  // The vertex array remembers enabled attributes, so without this a later plain draw of the same
  // mesh would read this group's matrices instead of its own.
  UnbindInstances();
  ++stats.drawCalls;
  // 300 indices and 20 instances count as one draw call and 2000 triangles.
  stats.triangles += static_cast<int>(g->indexCount / 3) * n;
  MaybeFlush(stats);
}

void GlBackend::DrawInView(const GpuMesh& g, std::uint32_t start, std::uint32_t count, const Matrix4x4& model,
                           const Frustum& view, RenderStats& stats,
                           const std::function<bool(const Aabb&)>& keep) {
  // Fills ranges_ with the parts of the index range worth drawing. It is scratch shared by the
  // plain draws and holds nothing once this call is over.
  g.chunks.Visible(start, count, model, view, ranges_, keep);
  for (const MeshChunks::Range& r : ranges_) {
    // The start is an index number and GL wants bytes: index 300 lies at byte 1200.
    glDrawElements(GL_TRIANGLES, static_cast<int>(r.count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::size_t>(r.start) * sizeof(std::uint32_t)));
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(r.count / 3);
  }
}

// Draws what Gather and UploadInstances prepared, with the depth program already in use. It
// returns the number of casters, not of draw calls, so a group counts once per member.
int GlBackend::DrawDepthOnly(RenderStats& stats, const Frustum& view) {
  int drawn = 0;
  for (const InstanceGroup& grp : groups_) {
    DrawGroup(grp, stats);
    drawn += static_cast<int>(grp.count);
  }
  for (MeshRenderer* r : grouping_.singles()) {
    GpuMesh* g = Upload(MeshOf(*r, false));
    const Matrix4x4 model = r->transform().localToWorldMatrix();
    SetModel(model, false);
    glBindVertexArray(g->vao);
    DrawInView(*g, 0, g->indexCount, model, view, stats);
    ++drawn;
  }
  return drawn;
}

// The triangle count and flushedAt_ have to restart together, as Draw does at the top of a frame;
// otherwise the difference would be negative and flushes would stop for a while.
void GlBackend::MaybeFlush(const RenderStats& stats) {
  // Software GL shades vertices and bins triangles on this thread, and its raster threads start
  // on a frame's triangles only when they are flushed: handing them over in pieces lets the
  // rasterising run while the rest is still being set up, instead of after all of it.
  if (stats.triangles - flushedAt_ < kFlushTriangles) return;
  glFlush();
  flushedAt_ = stats.triangles;
}

void GlBackend::DrawSky(const Matrix4x4& invViewProj, const Camera& cam, const Vector3& toSun,
                        const Color& sunColor, float time) {
  const SkySettings::Values& sky = SkySettings::values();
  GlProgram* program =
      SkyProgram(std::clamp(static_cast<int>(sky.horizon), 0, 5), sky.night, sky.clouds > 0, sky.sunSize > 0);
  // Without a program the background colour from the clear stays visible.
  if (!program) return;
  GlProgram& sp = *program;
  glUseProgram(sp.id);
  glUniformMatrix4fv(sp.U("uInvViewProj"), 1, GL_FALSE, invViewProj.m);
  const Color top = cam.SkyTop(), horizon = cam.SkyHorizon();
  glUniform3f(sp.U("uSkyTop"), top.r, top.g, top.b);
  glUniform3f(sp.U("uSkyHorizon"), horizon.r, horizon.g, horizon.b);
  glUniform3f(sp.U("uSunDir"), toSun.x, toSun.y, toSun.z);
  glUniform3f(sp.U("uSunColor"), sunColor.r, sunColor.g, sunColor.b);
  glUniform1f(sp.U("uSunSize"), sky.sunSize);
  glUniform1f(sp.U("uClouds"), std::clamp(sky.clouds, 0.0f, 1.0f));
  glUniform3f(sp.U("uCloudColor"), sky.cloudColor.r, sky.cloudColor.g, sky.cloudColor.b);
  glUniform3f(sp.U("uHorizonColor"), sky.horizonColor.r, sky.horizonColor.g, sky.horizonColor.b);
  glUniform1f(sp.U("uHorizonHeight"), sky.horizonHeight);
  glUniform1f(sp.U("uTime"), time);
  glBindVertexArray(emptyVao_);
  // Three vertices with no buffers behind them: the vertex shader has to make their positions from
  // the vertex number.
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

GlBackend::MeshProgram* GlBackend::MeshProgramFor(int shadows, int fog, std::string* error) {
  // Fog takes 0 to 2, so ten times the shadow kind keeps keys apart: shadows 3 with fog 1 is 31.
  const int key = shadows * 10 + fog;
  auto it = meshPrograms_.find(key);
  if (it == meshPrograms_.end()) {
    const std::string defines = "#version 330 core\n#define SHADOWS " + std::to_string(shadows) +
                                "\n#define FOG " + std::to_string(fog) + "\n";
    MeshProgram p;
    std::string failure;
    if (p.program.Link(defines + gl_shaders::kMeshVsHead + gl_shaders::kSkyFunc + gl_shaders::kMeshVsBody,
                       defines + gl_shaders::kMeshFsHead + gl_shaders::kSkyFunc + gl_shaders::kMeshFsBody,
                       "mesh", failure)) {
      GlProgram& g = p.program;
      // The values fill MeshLocations by position, so this order must follow the order of its
      // fields.
      p.loc = {g.U("uViewProj"),       g.U("uLightVP"),    g.U("uToLight"),   g.U("uLightColor"),
               g.U("uAmbient"),        g.U("uCamPos"),     g.U("uFogColor"),  g.U("uFogRange"),
               g.U("uSkyTop"),         g.U("uSkyHorizon"), g.U("uShadowMap"), g.U("uMovingShadowMap"),
               g.U("uShadowStrength"), g.U("uTexel"),      g.U("uMaterial"),  g.U("uShadowWrap")};
    } else if (error) {
      *error = failure;
    } else {
      Log::Error("render: {}", failure);
    }
    it = meshPrograms_.emplace(key, std::move(p)).first;  // a failed one stays empty: not retried
  }
  // Callers get null for a failed variant and must skip the draw; the empty entry means the error
  // is logged once, not every frame.
  return it->second.program.id ? &it->second : nullptr;
}

// Works as MeshProgramFor does. Horizon is clamped to 0 to 5 by DrawSky, so there are at most 48
// variants.
GlProgram* GlBackend::SkyProgram(int horizon, bool night, bool clouds, bool sun) {
  const int key = SkyKey(horizon, night, clouds, sun);
  auto it = skies_.find(key);
  if (it == skies_.end()) {
    GlProgram p;
    std::string error;
    if (!p.Link(gl_shaders::kSkyVs, SkySource(horizon, night, clouds, sun), "sky", error))
      Log::Error("render: {}; the sky stays plain", error);
    it = skies_.emplace(key, std::move(p)).first;  // a failed one stays empty: not retried
  }
  return it->second.id ? &it->second : nullptr;
}

void GlBackend::DrawBatches(const UiBatcher& batcher, const Matrix4x4& mvp, bool useClip) {
  if (batcher.vertices().empty()) return;
  // Uniforms belong to a program, so the matrix and texture units are set in all four before any
  // batch picks one.
  for (GlProgram& p : quads_) {
    glUseProgram(p.id);
    glUniformMatrix4fv(p.U("uMvp"), 1, GL_FALSE, mvp.m);
    glUniform1i(p.U("uSprites"), 0);
    glUniform1i(p.U("uGlyphs"), 1);
  }
  // No kind matches -1, so the first batch selects its own program instead of using the last one
  // the loop above left active.
  int bound = -1;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, spriteTex_);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, glyphTex_);
  glBindVertexArray(quadVao_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  const std::size_t bytes = batcher.vertices().size() * sizeof(UiBatcher::Vertex);
  if (bytes > quadCapacity_) {
    // Grows at least twofold, so slowly rising vertex counts do not reallocate every frame: at a
    // capacity of 6000 bytes, a need of 7000 makes it 12000 and a need of 20000 makes it 20000.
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
      // An earlier clipped batch may have left the scissor on, so batches without a clip turn it
      // off.
      glDisable(GL_SCISSOR_TEST);
    }
    const int kind = std::clamp(b.texture, 0, 3);
    if (kind != bound) glUseProgram(quads_[kind].id);
    bound = kind;
    glDrawArrays(GL_TRIANGLES, static_cast<int>(b.first), static_cast<int>(b.count));
  }
  glDisable(GL_SCISSOR_TEST);
  glActiveTexture(GL_TEXTURE0);
}

void GlBackend::Draw(World& world, Renderer& renderer) {
  RenderStats& stats = renderer.stats();
  // shadedPerPixel is not reset: it is measured on request only and keeps its last value in
  // between.
  stats.drawCalls = stats.triangles = stats.shadowCasters = stats.shadowTriangles = stats.instanced = 0;
  flushedAt_ = 0;
  if (++frame_ % 120 == 0) PurgeMeshes();

  Camera* cam = renderer.camera();
  // The 3D image goes through the edge-smoothing pass when the level asks for it, and is drawn
  // offscreen too when the window has no depth buffer (made for a quality that smooths).
  const bool smooth = world.quality().antiAliasing;
  const bool needTarget = smooth || !windowDepth_;
  // Begin is tried only when there is a camera and a target is wanted. If it fails, offscreen_ is
  // false and the image goes straight to the window.
  offscreen_ = cam && needTarget && antiAlias_.Begin(width_, height_);
  antiAliased_ = offscreen_ && smooth;
  if (!needTarget) antiAlias_.ReleaseTarget();                        // its colour and depth: 7 MB at 720p
  const unsigned target = offscreen_ ? antiAlias_.framebuffer() : 0;  // 0: the window
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, width_, height_);
  // glClear obeys the scissor and the depth mask, and earlier drawing may have changed either, so
  // both are reset before the clears below.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  if (!cam) {
    // With no camera the window is cleared to black and only the overlay is drawn.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    const Matrix4x4 viewProj = cam->viewProjectionMatrix();
    const Vector3 camPos = cam->transform().position();
    const Vector3 camFwd = cam->transform().forward();

    // --- shadow maps ---
    const QualitySettings& q = world.quality();
    Light* sun = Light::sun();
    // This is the way the light travels, so shaders get it negated. The fixed direction stands in
    // when there is no sun, whose colour is then black.
    const Vector3 lightDir =
        sun ? sun->transform().forward().normalized() : Vector3{0.3f, -1, 0.4f}.normalized();
    shadowsOn_ = false;
    if (sun && sun->shadows) {
      // The shadows are centred ahead of the camera, where they are seen: a shadow distance of 60
      // puts the focus 30 in front.
      const Vector3 focus = camPos + camFwd * (q.shadowDistance * 0.5f);
      // The shadow maps call this back to draw a set of casters. It refills the groups and the
      // instance buffer, so the main view's Gather has to come after shadow rendering.
      auto drawCasters = [&](const std::vector<MeshRenderer*>& casters, const Matrix4x4& vp,
                             const Matrix4x4& cullVp) {
        glUseProgram(depth_.id);
        glUniformMatrix4fv(depthLoc_.lightVP, 1, GL_FALSE, vp.m);
        // Fog plays no part in depth, so no face counts as long and more casters can share a draw.
        Gather(casters, kNoLongFaces, false);
        UploadInstances(groups_);
        return DrawDepthOnly(stats, Frustum(cullVp));
      };
      shadowsOn_ = shadow_.Render(renderer, q, lightDir, focus, drawCasters, stats);
      // Shadow rendering draws into its own targets, so the image's framebuffer and viewport are
      // put back.
      glBindFramebuffer(GL_FRAMEBUFFER, target);
      glViewport(0, 0, width_, height_);
    } else {
      // Gives back the maps' memory when no sun casts shadows.
      shadow_.Release();
    }
    const bool shadows = shadowsOn_;
    const Matrix4x4 lightVP = shadows ? shadow_.lightViewProjection() : Matrix4x4{};
    float shadowWrap[4] = {0, 0, 1, 1};
    if (shadows) shadow_.WrapTransform(shadowWrap);

    glDisable(GL_BLEND);
    // Rows the overlay covers with opaque panels (an ad banner) are never seen: the 3D image
    // leaves them out, but for two rows the edge smoothing above them reads.
    const int hidden = std::clamp(
        static_cast<int>(std::floor(renderer.ui().OpaqueBottom(static_cast<float>(width_)))), 0, height_);
    auto scissorAbove = [&](int rows) {
      if (rows <= 0) return;
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, rows, width_, height_ - rows);
    };
    // With 100 hidden rows the 3D image starts at row 98; with one or two hidden rows nothing is
    // cut. The clear below is limited in the same way.
    scissorAbove(hidden - 2);
    // Faces turned away are dropped before they are set up and binned, the serial part of a
    // frame under software GL. Meshes wind their fronts clockwise (the world is left-handed).
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    {
      const Color& bg = cam->backgroundColor;
      glClearColor(bg.r, bg.g, bg.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // --- meshes ---
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    const bool staticShadows = shadows && shadow_.staticMap() != 0;
    // The shadow kinds: 0 none, 1 the moving map alone, 2 with the static map, 3 with the static
    // map and soft shadows. ShadowsFor reads this, so it is set before the main Gather.
    frameShadows_ = !shadows ? 0 : !staticShadows ? 1 : q.softShadows ? 3 : 2;
    const bool fog = RenderSettings::Current().fog;
    // Fog never starts beyond the far plane, so nothing pops out at the clip distance.
    const float fogEnd = std::min(RenderSettings::Current().fogEndDistance, cam->farClipPlane);
    // Keeps the start below the end so the fog range is never empty: an end of 200 with a start of
    // 300 gives 180.
    const float fogStart = std::min(RenderSettings::Current().fogStartDistance, fogEnd * 0.9f);
    // Across a face longer than this the fog's smooth rise is not close to a straight line, so
    // such faces take their fog per pixel.
    const float longFace = fog ? std::max(fogEnd - fogStart, 1.0f) * kLongFaceShare : kNoLongFaces;
    glActiveTexture(GL_TEXTURE2);
    // Units 2 and 3 match the sampler numbers set in useMesh; the overlay uses 0 and 1. Without a
    // map the unit is emptied, so none from an earlier frame stays bound.
    glBindTexture(GL_TEXTURE_2D, staticShadows ? shadow_.staticMap() : 0);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadow_.movingMap() : 0);
    glActiveTexture(GL_TEXTURE0);
    // Binds the program for instanced or plain draws and sets what stays the same all frame.
    // What lies wholly outside the shadow maps' area receives no shadow: it is drawn by a program
    // without the shadow look-ups, which software GL would run for every pixel.
    if (shadows)
      shadowArea_.emplace(lightVP);
    else
      shadowArea_.reset();
    // Uniforms are kept per program, so the frame's values are sent again at each switch. Null
    // means the variant did not build and the caller must skip its draw.
    auto useMesh = [&](bool pixelFog, int shadowKind) -> const MeshLocations* {
      MeshProgram* mp = MeshProgramFor(shadowKind, !fog ? 0 : pixelFog ? 2 : 1);
      if (!mp) return nullptr;
      const MeshLocations& m = mp->loc;
      glUseProgram(mp->program.id);
      glUniformMatrix4fv(m.viewProj, 1, GL_FALSE, viewProj.m);
      glUniformMatrix4fv(m.lightVP, 1, GL_FALSE, lightVP.m);
      // Without a sun the light is black, leaving the ambient colour.
      const Color lc =
          sun ? sun->color * SkySettings::values().lightTint * sun->intensity : Color{0, 0, 0, 1};
      glUniform3f(m.toLight, -lightDir.x, -lightDir.y, -lightDir.z);
      glUniform3f(m.lightColor, lc.r, lc.g, lc.b);
      const Color& amb = RenderSettings::Current().ambientLight;
      glUniform3f(m.ambient, amb.r, amb.g, amb.b);
      glUniform3f(m.camPos, camPos.x, camPos.y, camPos.z);
      const Color& fc = RenderSettings::Current().fogColor;
      glUniform3f(m.fogColor, fc.r, fc.g, fc.b);
      glUniform2f(m.fogRange, fogStart, fogEnd);
      const Color skyTop = cam->SkyTop(), skyHorizon = cam->SkyHorizon();
      glUniform3f(m.skyTop, skyTop.r, skyTop.g, skyTop.b);
      glUniform3f(m.skyHorizon, skyHorizon.r, skyHorizon.g, skyHorizon.b);
      glUniform1i(m.shadowMap, 2);
      glUniform1i(m.movingShadowMap, 3);
      glUniform1f(m.texel, staticShadows ? 1.0f / static_cast<float>(shadow_.staticSize()) : 0.0f);
      glUniform4fv(m.shadowWrap, 1, shadowWrap);
      glUniform1f(m.shadowStrength, sun ? std::clamp(sun->shadowStrength, 0.0f, 1.0f) : 0.0f);
      return &m;
    };
    const Frustum view(viewProj);
    // Overwrites the groups left by the shadow passes, and relies on the shadow kind and area just
    // set to sort renderers by the shadows they receive.
    Gather(renderer.visible(), longFace, true);
    UploadInstances(groups_);
    // Nearest first, instanced groups (ranked by their nearest member) and plain draws merged;
    // faces long enough for fog per pixel (the ground) last, as they are mostly behind the rest.
    const MeshLocations* loc = nullptr;
    // Kind: 0 instanced, 1 plain with fog per vertex, 2 plain with fog per pixel; each with its
    // kind of shadows. The first two share a program.
    int bound = -1;
    auto bind = [&](int kind, int shadowKind) {
      // Shadow kinds stay below 8, so adding 8 for fog per pixel keeps the numbers apart: kind 2
      // with shadow kind 3 gives 11. Kinds 0 and 1 give the same number and do not switch.
      const int program = (kind == 2) * 8 + shadowKind;
      if (program != bound) {
        // Recorded even when the build failed, so loc stays null for the draws that follow with
        // the same program.
        bound = program;
        loc = useMesh(kind == 2, shadowKind);
      }
      return loc;
    };
    auto drawSubMeshes = [&](MeshRenderer* r, const Matrix4x4& model, GpuMesh* g, const MeshLocations& m,
                             const std::function<bool(const Aabb&)>& keep) {
      const auto& mesh = MeshOf(*r, true);
      SetModel(model, true);
      // A mirrored group drawn just before may have turned culling off.
      glEnable(GL_CULL_FACE);
      // A single draw has one matrix, so a mirrored mesh can flip its winding and still drop its
      // far faces; mixed groups have to give up culling.
      glFrontFace(Mirrored(model) ? GL_CCW : GL_CW);
      glBindVertexArray(g->vao);
      for (std::size_t s = 0; s < mesh->subMeshCount(); ++s) {
        Mesh::SubMesh sm = mesh->subMesh(s);
        // Ranges outside the uploaded indices are skipped. A mesh released before its upload has a
        // count of 0 here, so none of its parts is drawn.
        if (sm.count == 0 || sm.start + sm.count > g->indexCount) continue;
        Color mc = r->MaterialColor(s);
        glUniform4f(m.material, mc.r, mc.g, mc.b, mc.a);
        DrawInView(*g, sm.start, sm.count, model, view, stats, keep);
      }
      // Groups drawn later expect clockwise fronts and do not set the winding themselves.
      glFrontFace(GL_CW);
      MaybeFlush(stats);
    };
    // A big mesh in runs (the ground, the road) takes the moving casters' look-up only in the runs
    // their shadows reach, and none outside the maps.
    auto drawSingle = [&](int kind, MeshRenderer* r, const Matrix4x4& model, GpuMesh* g) {
      const int shadowKind = ShadowsFor(*r);
      // A mesh without runs cannot be divided, and one without shadows has nothing to divide by,
      // so a single pass does.
      if (g->chunks.empty() || shadowKind == 0) {
        if (const MeshLocations* m = bind(kind, shadowKind)) drawSubMeshes(r, model, g, *m, {});
        return;
      }
      // One pass per shadow kind, each drawing only the runs whose box has that kind, so no run is
      // drawn twice.
      const int kinds[3] = {shadowKind, WithoutMoving(shadowKind), 0};
      for (int i = 0; i < 3; ++i) {
        const int k = kinds[i];
        // Repeated kinds are skipped: kind 2 lists {2, 2, 0} and takes passes 2 and 0, while kind
        // 1 lists {1, 0, 0} and takes 1 and 0.
        if ((i > 0 && k == kinds[0]) || (i > 1 && k == kinds[1])) continue;
        if (const MeshLocations* m = bind(kind, k))
          drawSubMeshes(r, model, g, *m, [&](const Aabb& box) { return ShadowsFor(box) == k; });
      }
    };
    if (countShaded_) {
      // Counts the mesh pixels that pass the depth test; the query ends before the sky, so sky and
      // billboards are not in it.
      if (!shadedQuery_) glGenQueries(1, &shadedQuery_);
      glBeginQuery(GL_SAMPLES_PASSED, shadedQuery_);
    }
    longSingles_.clear();
    const std::vector<MeshRenderer*>& singles = grouping_.singles();
    const std::vector<std::size_t>& singleRanks = grouping_.singleRanks();
    std::size_t gi = 0, si = 0;
    // Merges two lists that must each be in rising rank. Groups ranked 0 and 5 with singles ranked
    // 2 and 7 are drawn group, single, group, single, so near things fill the depth buffer before
    // far ones are shaded.
    while (gi < groups_.size() || si < singles.size()) {
      if (si == singles.size() || (gi < groups_.size() && groups_[gi].rank < singleRanks[si])) {
        const InstanceGroup& grp = groups_[gi++];
        const MeshLocations* m = bind(0, grp.shadows);
        if (!m) continue;
        // A group with a mirrored member may mix windings, so both sides of its faces are drawn.
        if (grp.mirrored)
          glDisable(GL_CULL_FACE);
        else
          glEnable(GL_CULL_FACE);
        glUniform4f(m->material, grp.color.r, grp.color.g, grp.color.b, grp.color.a);
        DrawGroup(grp, stats);
        stats.instanced += static_cast<int>(grp.count);
        continue;
      }
      MeshRenderer* r = singles[si++];
      GpuMesh* g = Upload(MeshOf(*r, true));
      const Matrix4x4 model = r->transform().localToWorldMatrix();
      if (HasLongFaces(*g, model, longFace)) {
        // Put off until the merge is done; only the order changes, as the depth test decides what
        // is seen.
        longSingles_.push_back(r);
        continue;
      }
      drawSingle(1, r, model, g);
    }
    for (MeshRenderer* r : longSingles_)
      drawSingle(2, r, r->transform().localToWorldMatrix(), Upload(MeshOf(*r, true)));

    if (countShaded_) {
      glEndQuery(GL_SAMPLES_PASSED);
      GLuint64 samples = 0;
      // Waits for the GPU to finish the count, which stalls the frame, so the request is dropped
      // after one measurement.
      glGetQueryObjectui64v(shadedQuery_, GL_QUERY_RESULT, &samples);
      // At 1280 by 720, 1382400 samples give 1.5: the average pixel was shaded one and a half
      // times.
      stats.shadedPerPixel = static_cast<float>(static_cast<double>(samples) / (double(width_) * height_));
      countShaded_ = false;
    }
    // Back to GL's defaults, so what follows is not culled by the meshes' winding.
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    // --- sky, after the meshes: its clouds and far silhouette cost only where it shows ---
    if (cam->clearWithSky) {
      glDepthMask(GL_FALSE);
      // Unlike the meshes' light, this leaves out the sun's intensity; without a sun the colour is
      // white.
      const Color sunC = sun ? sun->color * SkySettings::values().lightTint : Color::white();
      DrawSky(viewProj.inverse(), *cam, lightDir * -1.0f, sunC, static_cast<float>(world.time().time));
      glDepthMask(GL_TRUE);
      ++stats.drawCalls;
      ++stats.triangles;
    }

    // --- billboards (camera-facing, depth tested, not written) ---
    if (!renderer.billboards().billboards().empty() || !renderer.billboards().texts().empty()) {
      // The overlay fills the same batcher later, so the billboards have to be drawn before that.
      batcher_->BuildBillboards(renderer.billboards(), cam->transform().right(), cam->transform().up());
      glEnable(GL_BLEND);
      // Colour is mixed by the source's alpha, while the alpha channel uses a factor of one and so
      // adds up coverage without multiplying alpha by itself.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      // Billboards are see-through, so they must not write depth, or a near one would cut out
      // those drawn after it.
      glDepthMask(GL_FALSE);
      DrawBatches(*batcher_, viewProj, false);
      stats.drawCalls += static_cast<int>(batcher_->batches().size());
      stats.triangles += static_cast<int>(batcher_->triangleCount());
      glDepthMask(GL_TRUE);
    }
    if (antiAliased_) {
      // Set again because drawing billboards ends with the scissor off, and at the exact edge this
      // time: the two spare rows were only there to be read.
      scissorAbove(hidden);
      antiAlias_.Resolve(0);
      ++stats.drawCalls;
      ++stats.triangles;
    } else if (offscreen_) {
      // Offscreen only because the window has no depth buffer, so the image is copied over without
      // smoothing.
      antiAlias_.Copy(0);
    }
  }

  // --- screen overlay, sharp: drawn after the smoothing ---
  glDisable(GL_SCISSOR_TEST);
  // The overlay is ordered by its batches alone, so scene depth must not reject any of it.
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  batcher_->Build(renderer.ui());
  // One unit is one pixel, with the origin at the bottom left.
  Matrix4x4 ortho = Matrix4x4::Ortho(0, static_cast<float>(width_), 0, static_cast<float>(height_), -1, 1);
  DrawBatches(*batcher_, ortho, true);
  // DrawBatches skips empty batches, so they are not counted either.
  for (const auto& b : batcher_->batches())
    if (b.count) ++stats.drawCalls;
  stats.triangles += static_cast<int>(batcher_->triangleCount());
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Copies the currently bound image into rows from top to bottom. On failure rgba is left as it
// was, though width and height are already set.
bool GlBackend::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const {
  width = width_;
  height = height_;
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  if (glGetError() != GL_NO_ERROR) return false;
  rgba.resize(raw.size());
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  // GL delivers the bottom row first, so rows are copied in reverse: with a height of 3, output
  // row 0 comes from raw row 2.
  for (int y = 0; y < height_; ++y)
    std::memcpy(&rgba[static_cast<std::size_t>(y) * row],
                &raw[static_cast<std::size_t>(height_ - 1 - y) * row], row);
  // Blending leaves varying alpha behind, which would make the saved picture see-through.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

// Blocks until the GPU has carried out everything issued so far.
void GlBackend::Finish() const { glFinish(); }

bool GlBackend::SaveScreenshot(const std::string& path) const {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadPixels(rgba, w, h)) return false;
  // The last argument is the bytes per row, four for each pixel; a result of 0 means the file was
  // not written.
  return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

}  // namespace engine
