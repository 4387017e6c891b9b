#include "engine/core/enabled_list.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/fx/particle_system.h"
#include "engine/ui/sprite_renderer.h"
#include "engine/ui/text_mesh.h"

namespace engine {
namespace {

// An effect or label that sits inactive in the scene until the game shows it mid-run must find its
// world's list already made, so that showing it does not allocate.
template <typename T>
void ListExistsBeforeTheFirstEnable() {
  World w;
  auto* g = GameObject::Create("shown later");
  g->SetActive(false);
  T* c = g->AddComponent<T>();
  ASSERT_NE(w.Find<EnabledList<T>>(), nullptr);
  EXPECT_TRUE(EnabledList<T>::In(w).empty());
  EXPECT_GE(EnabledList<T>::In(w).capacity(), 64u);
  g->SetActive(true);
  ASSERT_EQ(EnabledList<T>::In(w).size(), 1u);
  EXPECT_EQ(EnabledList<T>::In(w)[0], c);
  g->SetActive(false);
  EXPECT_TRUE(EnabledList<T>::In(w).empty());
}

TEST(EnabledList, IsMadeWhenAComponentJoinsAnInactiveObject) {
  ListExistsBeforeTheFirstEnable<SpriteRenderer>();
  ListExistsBeforeTheFirstEnable<TextMesh>();
  ListExistsBeforeTheFirstEnable<ParticleSystem>();
}

}  // namespace
}  // namespace engine
