// Skins: images cut into state slices, and animations.
#include "soui/app.h"
#include "soui/res.h"

namespace SOUI {

// The image is looked up in the given provider first, then in the application's resources. Returns
// false when neither has it or it does not decode, and a states value below 1 counts as 1.
bool SSkinImgList::InitFromXml(pugi::xml_node node, IResProvider* provider) {
  std::wstring src = Utf8ToWide(node.attribute("src").value());
  int states = node.attribute("states").as_int(1);
  states_ = states < 1 ? 1 : states;
  std::wstring type, name;
  SplitResId(src, &type, &name);
  SApplication* app = SApplication::getSingletonPtr();
  const void* data = nullptr;
  size_t size = 0;
  bool found = provider && provider->GetRawBuffer(type.c_str(), name.c_str(), &data, &size);
  if (!found && !(app && app->GetRawBuffer(type.c_str(), name.c_str(), &data, &size)))
    return false;
  image_ = SImage::FromMemory(data, size);
  return image_->IsValid();
}

SIZE SSkinImgList::GetSkinSize() const {
  SIZE s{0, 0};
  if (image_ && image_->IsValid()) {
    // The image is a horizontal strip of equal slices: a 300-wide image with 3 states gives
    // 100-wide skins, and any leftover columns are dropped by the integer division.
    s.cx = image_->Width() / states_;
    s.cy = image_->Height();
  }
  return s;
}

void SSkinImgList::Draw(HDC dc, const RECT& dst, int state) {
  if (!image_ || !image_->IsValid()) return;
  // A state out of range draws slice 0.
  if (state < 0 || state >= states_) state = 0;
  int w = image_->Width() / states_;
  RECT src{w * state, 0, w * (state + 1), image_->Height()};
  image_->Draw(dc, dst, src);
}

// Without an image a GIF skin reports one frame, and GetFrameDelay reports 100 ms.
int SSkinGIF::GetFrameCount() const { return image_ ? image_->FrameCount() : 1; }

int SSkinGIF::GetFrameDelay(int frame) const { return image_ ? image_->FrameDelayMs(frame) : 100; }

void SSkinGIF::SelectFrame(int frame) {
  if (image_) image_->SelectFrame(frame);
}

}  // namespace SOUI
