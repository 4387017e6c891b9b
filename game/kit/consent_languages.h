#pragma once
// Texts of the consent notice for each device region.
#include <string>
#include <vector>

namespace game {

struct LangData {
  std::string lang;  // region code, two upper-case letters
  std::string title;
  std::string message;
  std::string accept;
  std::string privacy;
  std::string tos;
  std::string decline;  // label of the refuse button, as plain as the accept one
};

class ConsentLanguages {
 public:
  ConsentLanguages();
  std::vector<LangData> languages;

  // The row whose region equals `region` exactly, else the first row.
  const LangData& ForRegion(const std::string& region) const;
};

}  // namespace game
