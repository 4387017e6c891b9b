/*
 * Gathers renderers with equal keys into groups and leaves the others as singles, both in the
 * order they were added. Clear starts a new round, AddSingle and Add fill entries_, and Finish
 * then sorts indices into it; an entry's position there is its rank.
 */
#include "engine/render/instance_grouping.h"

#include <algorithm>
#include <functional>
#include <tuple>

namespace engine {

void InstanceGrouping::Clear() {
  entries_.clear();
  order_.clear();
  groups_.clear();
  members_.clear();
  singles_.clear();
  singleRanks_.clear();
}

void InstanceGrouping::AddSingle(MeshRenderer* r) { entries_.push_back({Key{}, r, true}); }

void InstanceGrouping::Add(MeshRenderer* r, const Key& key) {
  order_.push_back(entries_.size());
  entries_.push_back({key, r, false});
}

bool InstanceGrouping::Before(const Key& a, const Key& b) {
  // std::less gives a total order over unrelated pointers, which plain < does not promise.
  if (a.mesh != b.mesh) return std::less<const Mesh*>()(a.mesh, b.mesh);
  return std::tie(a.color.r, a.color.g, a.color.b, a.color.a, a.shadows) <
         std::tie(b.color.r, b.color.g, b.color.b, b.color.a, b.shadows);
}

void InstanceGrouping::Finish() {
  // The same key side by side, each run in the list's order; a flat sort instead of an index
  // rebuilt every frame.
  std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
    const Key &ka = entries_[a].key, &kb = entries_[b].key;
    // Equal keys fall back to the index, so a run's first entry is its earliest and supplies the
    // group's rank.
    return Before(ka, kb) || (!Before(kb, ka) && a < b);
  });
  for (std::size_t i = 0; i < order_.size();) {
    std::size_t j = i + 1;
    while (j < order_.size() && Same(entries_[order_[i]].key, entries_[order_[j]].key)) ++j;
    // Keys A, B, A give group A at rank 0 with two members, and B as a single at rank 1.
    if (j - i < 2) {
      entries_[order_[i]].single = true;
    } else {
      groups_.push_back({entries_[order_[i]].key, order_[i], members_.size(), j - i});
      for (std::size_t k = i; k < j; ++k) members_.push_back(entries_[order_[k]].renderer);
    }
    i = j;
  }
  std::sort(groups_.begin(), groups_.end(), [](const Group& a, const Group& b) { return a.rank < b.rank; });
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i].single) continue;
    singles_.push_back(entries_[i].renderer);
    singleRanks_.push_back(i);
  }
}

}  // namespace engine
