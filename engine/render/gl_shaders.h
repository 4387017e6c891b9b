#pragma once
// GLSL 3.30 sources of the backend's programs. The sky gradient (`kSkyFunc`) is shared by the
// mesh shader's fog (per vertex) and the sky itself, so both meet at the horizon.

namespace engine::gl_shaders {

extern const char* const kMeshVsHead;
extern const char* const kSkyFunc;
extern const char* const kMeshVsBody;
extern const char* const kSkyDetail;
extern const char* const kMeshFsHead;
extern const char* const kMeshFsBody;
extern const char* const kDepthVs;
extern const char* const kDepthFs;
extern const char* const kSkyVs;
extern const char* const kSkyFsHead;
extern const char* const kSkyFsBody;
extern const char* const kQuadVs;
extern const char* const kQuadFsBody;

}  // namespace engine::gl_shaders
