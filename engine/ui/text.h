#pragma once
// UTF-8 text laid out in its rectangle. Not a raycast target unless asked, so labels on buttons
// leave the press to the button.
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/text_anchor.h"

namespace engine {

class Text : public Graphic {
 public:
  TORBAKK_COMPONENT(Text)
  // Listed with the object's UI parts (UiParts) from Awake to OnDestroy.
  void Awake() override;
  void OnDestroy() override;
  Text() { raycastTarget_ = false; }

  const std::string& text() const { return text_; }
  void SetText(const std::string& s);
  int fontSize() const { return fontSize_; }
  void SetFontSize(int px);
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a) {
    alignment_ = a;
    Dirty();
  }
  bool bold() const { return bold_; }
  void SetBold(bool v) {
    bold_ = v;
    Dirty();
  }
  // Best fit shrinks (or grows) the font between the two sizes so the text fits its box.
  bool resizeTextForBestFit() const { return bestFit_; }
  void SetResizeTextForBestFit(bool v) {
    bestFit_ = v;
    Dirty();
  }
  int resizeTextMinSize() const { return minSize_; }
  void SetResizeTextMinSize(int px) {
    minSize_ = px < 1 ? 1 : px;
    Dirty();
  }
  int resizeTextMaxSize() const { return maxSize_; }
  void SetResizeTextMaxSize(int px) {
    maxSize_ = px < 1 ? 1 : px;
    Dirty();
  }
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float v) {
    lineSpacing_ = v;
    Dirty();
  }

 private:
  std::string text_;
  int fontSize_ = 14;  // canvas units
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool bold_ = false;
  bool bestFit_ = false;
  int minSize_ = 10;
  int maxSize_ = 40;
  float lineSpacing_ = 1;
};

}  // namespace engine
