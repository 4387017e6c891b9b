/*
 * Creates GL textures with common filtering and edge settings. CreateShadowDepth builds on Create
 * and relies on the new texture still being bound when it adds the depth comparison and, for a
 * wrapping map, replaces the clamped edges.
 */
#include "engine/render/gl_texture.h"

#include <epoxy/gl.h>

namespace engine {

unsigned GlTexture::Create(int width, int height, unsigned internalFormat, unsigned format, unsigned type,
                           const void* data, Filter filter) {
  unsigned t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // Rows come tightly packed: under GL's default alignment of 4, an image 5 pixels wide at one
  // byte each would be read 8 bytes per row.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<int>(internalFormat), width, height, 0, format, type, data);
  const bool mipmaps = filter == Filter::LinearMipmaps;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Must follow the upload, as the smaller levels are computed from level 0.
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  return t;
}

unsigned GlTexture::CreateShadowDepth(int size, bool wrapping) {
  // 16 bits still resolve millimetres over the light's depth range, at half the memory of 24.
  unsigned t = Create(size, size, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr,
                      Filter::Linear);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  if (wrapping) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  return t;
}

}  // namespace engine
