// PLACEHOLDER: the user interface's view of the sound generator (to be completed).
#pragma once

class SoundControl {
 protected:
  ~SoundControl() = default;
};
