/*
 * Builds a linked program from a vertex and a fragment source and caches its uniform locations.
 * Link sends both sources through Compile and sets id only after linking succeeds; U then queries
 * that id once per name and answers from the map until Link or Release clears it.
 */
#include "engine/render/gl_program.h"

#include <epoxy/gl.h>

namespace engine {

namespace {

bool Compile(unsigned type, const std::string& src, const char* name, unsigned& out, std::string& error) {
  unsigned s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  int ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("GLSL 3.30 shader '") + name + "' does not compile: " + log;
    glDeleteShader(s);
    return false;
  }
  out = s;
  return true;
}

}  // namespace

bool GlProgram::Link(const std::string& vertex, const std::string& fragment, const char* name,
                     std::string& error) {
  unsigned v = 0, f = 0;
  if (!Compile(GL_VERTEX_SHADER, vertex, name, v, error)) return false;
  if (!Compile(GL_FRAGMENT_SHADER, fragment, name, f, error)) {
    glDeleteShader(v);
    return false;
  }
  unsigned p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // An attached shader flagged for deletion lives until its program goes, so deleting p after a
  // failed link frees both shaders too.
  glDeleteShader(v);
  glDeleteShader(f);
  int ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shader program '") + name + "' does not link: " + log;
    glDeleteProgram(p);
    return false;
  }
  id = p;
  // Locations belong to one linked program, so those cached under an earlier id would not fit p.
  uniforms_.clear();
  return true;
}

void GlProgram::Release() {
  if (id) glDeleteProgram(id);
  id = 0;
  uniforms_.clear();
}

int GlProgram::U(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  int loc = glGetUniformLocation(id, name);
  // A name the program lacks gives -1, which is cached too; GL ignores writes to it.
  uniforms_.emplace(name, loc);
  return loc;
}

}  // namespace engine
