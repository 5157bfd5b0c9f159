#include "host/audio/sdl_audio_output.h"

#include <SDL.h>

namespace {

void SDLCALL PullFromMixer(void* userdata, Uint8* stream, int bytes) {
  static_cast<Mixer*>(userdata)->Render(reinterpret_cast<int16_t*>(stream),
                                        static_cast<size_t>(bytes) / sizeof(int16_t));
}

}  // namespace

SdlAudioOutput::SdlAudioOutput(int sampleRate) : mixer(sampleRate) {}

SdlAudioOutput::~SdlAudioOutput() {
  Close();
}

int32_t SdlAudioOutput::Open() {
  if (device != 0) return 0;
  if (!subsystemStarted) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return kVoiceFailed;
    subsystemStarted = true;
  }
  SDL_AudioSpec want{};
  want.freq = mixer.GetSampleRate();
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferFrames;
  want.callback = &PullFromMixer;
  want.userdata = &mixer;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware wants.
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted = false;
    return kVoiceFailed;
  }
  bufferFrames = have.samples;
  SDL_PauseAudioDevice(device, 0);
  return 0;
}

int32_t SdlAudioOutput::CreateVoice(const VoiceDescription& description,
                                    std::unique_ptr<SoundVoice>* voice) {
  return mixer.CreateVoice(description, voice);
}

std::unique_ptr<StreamLink> SdlAudioOutput::AttachStream(std::shared_ptr<MixerStream> stream) {
  return mixer.AttachStream(std::move(stream));
}

void SdlAudioOutput::Close() {
  if (device != 0) {
    SDL_CloseAudioDevice(device);
    device = 0;
  }
  if (subsystemStarted) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted = false;
  }
}
