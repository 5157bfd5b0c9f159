// PLACEHOLDER: the rendering interface of the video processor (to be completed).
#pragma once

class VideoDisplay {
 protected:
  ~VideoDisplay() = default;
};
