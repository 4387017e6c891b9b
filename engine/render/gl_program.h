#pragma once
// A linked GLSL program and its uniform locations, looked up once by name. Needs a current context.
#include <functional>
#include <map>
#include <string>

namespace engine {

class GlProgram {
 public:
  // Compiles and links; on failure leaves the program empty and says in `error` what went wrong.
  bool Link(const std::string& vertex, const std::string& fragment, const char* name, std::string& error);
  void Release();
  int U(const char* name);

  unsigned id = 0;

 private:
  // Transparent compare: a lookup by a literal name builds no string on each draw.
  std::map<std::string, int, std::less<>> uniforms_;
};

}  // namespace engine
