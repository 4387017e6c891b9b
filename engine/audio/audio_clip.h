#pragma once
// A decoded sound: 16-bit PCM samples, mono or stereo, loaded from a WAV file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  std::string name;
  int sampleRate = 0;
  int channels = 1;
  std::vector<std::int16_t> samples;  // interleaved; empty once released
  std::string path;                   // the file it was read from; empty for a made-up clip

  std::size_t frames() const {
    if (samples.empty()) return releasedFrames_;
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
  // Length in seconds at pitch 1.
  double length() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }

  // Frees the samples once the output holds its own copy (or needs none); the length stays.
  void ReleaseSamples();
  bool released() const { return samples.empty() && releasedFrames_ > 0; }
  // Reads released samples from `path` again (a new output device needs them); false, saying why,
  // when the file no longer reads as the same sound.
  bool Reload(std::string* error);

  // Parses a RIFF/WAVE file with 16-bit PCM data. On failure returns null and says why in `error`.
  static std::unique_ptr<AudioClip> FromWav(const std::string& name, const std::vector<std::uint8_t>& bytes,
                                            std::string* error);
  static std::unique_ptr<AudioClip> LoadFile(const std::string& name, const std::string& path,
                                             std::string* error);
  // A canonical 44-byte-header 16-bit PCM WAV file of interleaved samples.
  static std::vector<std::uint8_t> ToWav(const std::vector<std::int16_t>& samples, int sampleRate,
                                         int channels = 1);

 private:
  std::size_t releasedFrames_ = 0;
};

}  // namespace engine
