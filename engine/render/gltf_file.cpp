/*
 * Converts between binary glTF files and the engine's Model by way of tinygltf's document. Read
 * loads the file, flattens the node hierarchy into summed positions, and has ReadMesh join each
 * mesh's primitives, with ReadFloats and ReadIndices checking and decoding the accessors. Write
 * packs the arrays of each part into one byte buffer through AddView and AddAccessor, then saves a
 * flat scene. The reading helpers report a reason in `why`, and Read puts the path in front of it.
 */
#include "engine/render/gltf_file.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace engine {

using math::Color;
using math::Vector3;

namespace {

// Reads accessor `index` as `comps` floats per element (normalised integers are scaled to 0..1).
bool ReadFloats(const tinygltf::Model& m, int index, int comps, std::vector<float>& out, std::string& why) {
  if (index < 0 || index >= static_cast<int>(m.accessors.size())) {
    why = "accessor " + std::to_string(index) + " does not exist";
    return false;
  }
  const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
  const int have = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
  // One component fewer than asked is accepted, so that an RGB colour can answer a request for
  // RGBA.
  if (have < comps - 1 || have > comps || a.bufferView < 0 ||
      a.bufferView >= static_cast<int>(m.bufferViews.size())) {
    why = "accessor " + std::to_string(index) + " has the wrong type";
    return false;
  }
  const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) {
    why = "buffer view " + std::to_string(a.bufferView) + " has no buffer";
    return false;
  }
  const auto& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
  const int csize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
  if (csize <= 0) {
    why = "accessor " + std::to_string(index) + " has an unknown component type";
    return false;
  }
  const std::size_t elem = static_cast<std::size_t>(csize) * static_cast<std::size_t>(have);
  // A stride of 0 means tightly packed. Interleaved float positions and normals would have a
  // stride of 24 with an elem of 12.
  const std::size_t stride = v.byteStride ? v.byteStride : elem;
  const std::size_t start = v.byteOffset + a.byteOffset;
  // The last element needs only its own bytes, not a full stride: 3 elements of 12 bytes at stride
  // 24 end at start + 60. That end must lie within both the buffer and the view. Testing count
  // first keeps count - 1 from wrapping around at zero.
  if (a.count > 0 && (start + (a.count - 1) * stride + elem > data.size() ||
                      start + (a.count - 1) * stride + elem > v.byteOffset + v.byteLength)) {
    why = "accessor " + std::to_string(index) + " reads past its buffer";
    return false;
  }
  // Filled with 1 beforehand, so the alpha that an RGB colour lacks comes out opaque.
  out.assign(a.count * static_cast<std::size_t>(comps), 1.0f);
  for (std::size_t i = 0; i < a.count; ++i) {
    const unsigned char* p = data.data() + start + i * stride;
    for (int c = 0; c < have; ++c) {
      float f = 0;
      switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
          // Copied bytewise because p need not be aligned for a float.
          std::memcpy(&f, p + c * 4, 4);
          break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
          f = p[c] / 255.0f;
          break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          std::uint16_t s;
          std::memcpy(&s, p + c * 2, 2);
          f = s / 65535.0f;
          break;
        }
        default:
          // Types of a known size, such as signed shorts, pass the size check above and are turned
          // away here.
          why = "accessor " + std::to_string(index) + " is not float, ubyte or ushort";
          return false;
      }
      out[i * static_cast<std::size_t>(comps) + static_cast<std::size_t>(c)] = f;
    }
  }
  return true;
}

// Widens the indices to 32 bits and checks each against the primitive's vertex count, so ReadMesh
// can add its base offset without pointing past the vertices it appends. A negative accessor index
// means the primitive has no indices: its vertices are then used in order, as 0, 1, 2 and so on.
bool ReadIndices(const tinygltf::Model& m, int index, std::size_t vertices, std::vector<std::uint32_t>& out,
                 std::string& why) {
  out.clear();
  if (index < 0) {
    for (std::uint32_t i = 0; i < vertices; ++i) out.push_back(i);
    return true;
  }
  if (index >= static_cast<int>(m.accessors.size())) {
    why = "index accessor " + std::to_string(index) + " does not exist";
    return false;
  }
  const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
  if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) {
    why = "index accessor without a buffer view";
    return false;
  }
  const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) {
    why = "index buffer view without a buffer";
    return false;
  }
  const auto& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
  const int csize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
  const std::size_t start = v.byteOffset + a.byteOffset;
  if (csize <= 0 || start + a.count * static_cast<std::size_t>(csize) > data.size()) {
    why = "index accessor reads past its buffer";
    return false;
  }
  for (std::size_t i = 0; i < a.count; ++i) {
    const unsigned char* p = data.data() + start + i * static_cast<std::size_t>(csize);
    std::uint32_t idx = 0;
    if (csize == 1)
      idx = p[0];
    else if (csize == 2) {
      std::uint16_t s;
      std::memcpy(&s, p, 2);
      idx = s;
    } else
      std::memcpy(&idx, p, 4);
    // With 4 vertices the valid indices are 0 to 3, so 4 itself is already refused.
    if (idx >= vertices) {
      why = "index " + std::to_string(idx) + " past the " + std::to_string(vertices) + " vertices";
      return false;
    }
    out.push_back(idx);
  }
  return true;
}

// Appends all primitives of `gm` to `out`, which Read passes in freshly made. The borders between
// primitives are lost: they share one vertex list, and of their materials only the base colour
// survives, as a tint on the vertices. After a failure `out` may still hold the primitives that
// came before it.
bool ReadMesh(const tinygltf::Model& m, const tinygltf::Mesh& gm, Mesh& out, std::string& why) {
  for (const tinygltf::Primitive& p : gm.primitives) {
    // tinygltf uses -1 for a mode that was not set, and glTF's default is triangles.
    if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) {
      why = "mesh '" + gm.name + "' has a primitive that is not triangles";
      return false;
    }
    auto pos = p.attributes.find("POSITION");
    if (pos == p.attributes.end()) {
      why = "mesh '" + gm.name + "' has a primitive without POSITION";
      return false;
    }
    std::vector<float> P, N, C;
    if (!ReadFloats(m, pos->second, 3, P, why)) return false;
    const std::size_t n = P.size() / 3;
    if (auto it = p.attributes.find("NORMAL");
        it != p.attributes.end() && !ReadFloats(m, it->second, 3, N, why))
      return false;
    if (auto it = p.attributes.find("COLOR_0");
        it != p.attributes.end() && !ReadFloats(m, it->second, 4, C, why))
      return false;
    // An empty N or C means defaults are used below; otherwise the lengths must match, since one
    // vertex number indexes all three arrays.
    if ((!N.empty() && N.size() != n * 3) || (!C.empty() && C.size() != n * 4)) {
      why = "mesh '" + gm.name + "' has attributes of different lengths";
      return false;
    }
    Color tint = Color::white();
    if (p.material >= 0 && p.material < static_cast<int>(m.materials.size())) {
      const auto& f = m.materials[static_cast<std::size_t>(p.material)].pbrMetallicRoughness.baseColorFactor;
      // A factor without four entries leaves the tint white, which changes nothing in the product
      // below.
      if (f.size() == 4)
        tint = {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                static_cast<float>(f[3])};
    }
    std::vector<std::uint32_t> idx;
    if (!ReadIndices(m, p.indices, n, idx, why)) return false;
    // Taken before this primitive's vertices go in: if 24 are already there, its index 0 becomes
    // 24.
    const auto base = static_cast<std::uint32_t>(out.positions.size());
    for (std::size_t i = 0; i < n; ++i) {
      out.positions.push_back({P[i * 3], P[i * 3 + 1], P[i * 3 + 2]});
      out.normals.push_back(N.empty() ? Vector3::up() : Vector3{N[i * 3], N[i * 3 + 1], N[i * 3 + 2]});
      Color c = C.empty() ? Color::white() : Color{C[i * 4], C[i * 4 + 1], C[i * 4 + 2], C[i * 4 + 3]};
      out.colors.push_back({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
    }
    for (std::uint32_t i : idx) out.indices.push_back(base + i);
  }
  // A single primitive with NORMAL is enough to keep the normals as read; primitives without them
  // then keep the upward default set above.
  bool anyNormals = false;
  for (const auto& pr : gm.primitives) anyNormals = anyNormals || pr.attributes.count("NORMAL") > 0;
  if (!anyNormals) out.RecalculateNormals();  // files without normals still shade
  out.RecalculateBounds();
  out.MarkChanged();
  return true;
}

// Pads the buffer with zeros to a multiple of 4, so the next view starts where glTF allows floats
// and 32-bit indices to start: 6 bytes in an empty buffer are followed by 2 zeros.
void Append(std::vector<unsigned char>& buf, const void* data, std::size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  buf.insert(buf.end(), p, p + bytes);
  while (buf.size() % 4) buf.push_back(0);
}

// The offset has to be taken before Append grows the buffer, and the length leaves out the
// padding. Views refer to buffer 0, the only one, which Write adds to the document at the end.
int AddView(tinygltf::Model& m, std::vector<unsigned char>& buf, const void* data, std::size_t bytes,
            int target) {
  tinygltf::BufferView v;
  v.buffer = 0;
  v.byteOffset = buf.size();
  v.byteLength = bytes;
  v.target = target;
  Append(buf, data, bytes);
  m.bufferViews.push_back(v);
  return static_cast<int>(m.bufferViews.size() - 1);
}

// The accessor's own byte offset stays 0, because each view made by Write holds exactly one packed
// array.
int AddAccessor(tinygltf::Model& m, int view, int componentType, int type, std::size_t count) {
  tinygltf::Accessor a;
  a.bufferView = view;
  a.componentType = componentType;
  a.type = type;
  a.count = count;
  m.accessors.push_back(a);
  return static_cast<int>(m.accessors.size() - 1);
}

}  // namespace

// Gives one model node per glTF node, in the file's order. `out` is untouched if the file is
// missing or cannot be parsed; after that its old nodes are gone, and a bad mesh leaves just the
// nodes read before it.
bool GltfFile::Read(const std::string& path, Model& out, std::string& error) {
  std::error_code ec;
  // The overload with an error code makes a failed lookup count as missing instead of throwing.
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "model file " + path + " is missing";
    return false;
  }
  tinygltf::TinyGLTF loader;
  tinygltf::Model m;
  std::string err, warn;
  if (!loader.LoadBinaryFromFile(&m, &err, &warn, path)) {
    error = "model file " + path + " is not valid binary glTF: " + (err.empty() ? warn : err);
    return false;
  }
  out.nodes.clear();
  // Node places are summed down the hierarchy (translations only; the tool writes no rotations).
  std::vector<Vector3> place(m.nodes.size());
  // glTF lists children, while the sums below walk upwards, so the links are reversed here. A
  // value of -1 marks a root, and child numbers out of range are skipped.
  std::vector<int> parent(m.nodes.size(), -1);
  for (std::size_t i = 0; i < m.nodes.size(); ++i)
    for (int c : m.nodes[i].children)
      if (c >= 0 && c < static_cast<int>(m.nodes.size()))
        parent[static_cast<std::size_t>(c)] = static_cast<int>(i);
  for (std::size_t i = 0; i < m.nodes.size(); ++i) {
    Vector3 p;
    int guard = 0;
    // Adds the node's own translation and those of its ancestors: a part at x = 1 under a parent
    // at x = 2 ends up at 3. The limit of 64 steps ends the walk even if the links form a loop.
    for (int k = static_cast<int>(i); k >= 0 && guard++ < 64; k = parent[static_cast<std::size_t>(k)]) {
      const auto& t = m.nodes[static_cast<std::size_t>(k)].translation;
      if (t.size() == 3)
        p = p + Vector3{static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2])};
    }
    place[i] = p;
  }
  for (std::size_t i = 0; i < m.nodes.size(); ++i) {
    const tinygltf::Node& gn = m.nodes[i];
    Model::Node node;
    node.name = gn.name;
    node.position = place[i];
    // A node without a mesh is kept, so its name and position still reach the model.
    if (gn.mesh >= 0) {
      if (gn.mesh >= static_cast<int>(m.meshes.size())) {
        error = "model file " + path + ": node '" + gn.name + "' names a mesh that does not exist";
        return false;
      }
      // Nodes that name the same glTF mesh each get a separate Mesh, decoded anew.
      auto mesh = std::make_shared<Mesh>();
      std::string why;
      if (!ReadMesh(m, m.meshes[static_cast<std::size_t>(gn.mesh)], *mesh, why)) {
        error = "model file " + path + ": " + why;
        return false;
      }
      node.mesh = std::move(mesh);
    }
    out.nodes.push_back(std::move(node));
  }
  return true;
}

// Assembles the whole document in memory before writing. Every node becomes a root of the scene
// with its own position, so Read finds no parents to add and gets the same places back. A node
// whose mesh is null or has no vertices keeps only its name and position.
bool GltfFile::Write(const std::string& path, const Model& model, std::string& error) {
  tinygltf::Model m;
  m.asset.version = "2.0";
  m.asset.generator = "torbakk tools make-models";
  std::vector<unsigned char> buf;
  tinygltf::Scene scene;
  for (const Model::Node& n : model.nodes) {
    tinygltf::Node gn;
    gn.name = n.name;
    gn.translation = {n.position.x, n.position.y, n.position.z};
    if (n.mesh && !n.mesh->positions.empty()) {
      const Mesh& mesh = *n.mesh;
      const std::size_t count = mesh.positions.size();
      std::vector<float> P, N, C;
      // The bounds start from the first vertex, which exists because empty meshes were ruled out
      // above.
      Vector3 lo = mesh.positions[0], hi = mesh.positions[0];
      for (std::size_t i = 0; i < count; ++i) {
        const Vector3& p = mesh.positions[i];
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        P.insert(P.end(), {p.x, p.y, p.z});
        // Missing normals and colours are filled in, so all three attributes have `count`
        // elements, as ReadMesh demands.
        Vector3 nn = i < mesh.normals.size() ? mesh.normals[i] : Vector3::up();
        N.insert(N.end(), {nn.x, nn.y, nn.z});
        Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::white();
        C.insert(C.end(), {c.r, c.g, c.b, c.a});
      }
      tinygltf::Primitive prim;
      prim.mode = TINYGLTF_MODE_TRIANGLES;
      // Sizes are in bytes, at 4 per float: 24 vertices make 72 position floats, or 288 bytes.
      int pa = AddAccessor(m, AddView(m, buf, P.data(), P.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER),
                           TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, count);
      // glTF requires the minimum and maximum on POSITION accessors.
      m.accessors[static_cast<std::size_t>(pa)].minValues = {lo.x, lo.y, lo.z};
      m.accessors[static_cast<std::size_t>(pa)].maxValues = {hi.x, hi.y, hi.z};
      prim.attributes["POSITION"] = pa;
      prim.attributes["NORMAL"] =
          AddAccessor(m, AddView(m, buf, N.data(), N.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER),
                      TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, count);
      prim.attributes["COLOR_0"] =
          AddAccessor(m, AddView(m, buf, C.data(), C.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER),
                      TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, count);
      // Indices need no offset, as each mesh has its own views and counts its vertices from 0.
      prim.indices = AddAccessor(
          m,
          AddView(m, buf, mesh.indices.data(), mesh.indices.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
          TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, mesh.indices.size());
      tinygltf::Mesh gm;
      gm.name = n.name;
      gm.primitives.push_back(prim);
      m.meshes.push_back(gm);
      gn.mesh = static_cast<int>(m.meshes.size() - 1);
    }
    m.nodes.push_back(gn);
    scene.nodes.push_back(static_cast<int>(m.nodes.size() - 1));
  }
  // The buffer is added last because its bytes are complete only once every node has been packed.
  tinygltf::Buffer b;
  b.data = std::move(buf);
  m.buffers.push_back(std::move(b));
  m.scenes.push_back(scene);
  m.defaultScene = 0;
  tinygltf::TinyGLTF writer;
  // The flags mean, in order: embed images, embed buffers, no pretty printing, binary container.
  // The geometry thus sits inside the one file.
  if (!writer.WriteGltfSceneToFile(&m, path, true, true, false, true)) {
    error = "cannot write the model file " + path;
    return false;
  }
  return true;
}

}  // namespace engine
