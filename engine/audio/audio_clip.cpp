/*
 * Turns 16-bit PCM WAV bytes into clips and back, and lets a clip drop its samples and read them
 * again later. LoadFile reads the file, hands the bytes to FromWav and records the path, which
 * Reload depends on. ReleaseSamples remembers the frame count so that Reload can refuse a file
 * that no longer matches. Failures come back as null or false, with the reason in the optional
 * error string.
 */
#include "engine/audio/audio_clip.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

// Assembles little-endian values byte by byte, so neither the host's byte order nor the alignment
// of p matters. The caller guarantees that four bytes are readable.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void Put32(std::vector<std::uint8_t>& o, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& o, std::uint16_t v) {
  o.push_back(static_cast<std::uint8_t>(v));
  o.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutTag(std::vector<std::uint8_t>& o, const char* tag) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<std::uint8_t>(tag[i]));
}

// Lets each parse error be a single return; a null error pointer discards the message.
std::unique_ptr<AudioClip> Fail(std::string* error, const std::string& what) {
  if (error) *error = what;
  return nullptr;
}

}  // namespace

std::unique_ptr<AudioClip> AudioClip::FromWav(const std::string& name, const std::vector<std::uint8_t>& bytes,
                                              std::string* error) {
  const std::size_t n = bytes.size();
  const std::uint8_t* b = bytes.data();
  // The length test comes first so the tag comparisons stay inside the buffer. The size field at
  // offset 4 is ignored; the real byte count sets the limits.
  if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
    return Fail(error, "not a RIFF/WAVE file");
  bool haveFmt = false;
  int channels = 0, rate = 0, bits = 0;
  std::size_t pos = 12;
  // Walks the chunks from just after the 12-byte header, skipping unknown ones. Parsing ends at
  // the first data chunk, so anything behind it is not looked at.
  while (pos + 8 <= n) {
    const std::uint8_t* c = b + pos;
    const std::size_t size = U32(c + 4);
    const std::size_t body = pos + 8;
    // Written as a subtraction because body <= n is already known, whereas body + size could wrap
    // where size_t is 32 bits.
    if (size > n - body)
      return Fail(error, "chunk '" + std::string(reinterpret_cast<const char*>(c), 4) +
                             "' runs past the end of the file");
    if (std::memcmp(c, "fmt ", 4) == 0) {
      // The fields read below end at byte 16 of the chunk.
      if (size < 16) return Fail(error, "fmt chunk shorter than 16 bytes");
      const int format = U16(b + body);
      channels = U16(b + body + 2);
      rate = static_cast<int>(U32(b + body + 4));
      bits = U16(b + body + 14);
      // WAVE_FORMAT_EXTENSIBLE carries PCM too; its sub-format is checked by the bit depth below.
      if (format != 1 && format != 0xFFFE)
        return Fail(error, "format " + std::to_string(format) + ", expected PCM (1)");
      if (bits != 16) return Fail(error, std::to_string(bits) + "-bit samples, expected 16-bit");
      if (channels < 1 || channels > 2)
        return Fail(error, std::to_string(channels) + " channels, expected 1 or 2");
      if (rate < 1000 || rate > 192000)
        return Fail(error, "sample rate " + std::to_string(rate) + " out of range");
      haveFmt = true;
    } else if (std::memcmp(c, "data", 4) == 0) {
      // The sample layout comes from fmt, so data cannot be interpreted before it.
      if (!haveFmt) return Fail(error, "data chunk before the fmt chunk");
      auto clip = std::make_unique<AudioClip>();
      clip->name = name;
      clip->sampleRate = rate;
      clip->channels = channels;
      // Rounds down to whole frames: 7 bytes of stereo give 3 samples, then 1 frame, so 2 samples
      // are kept. An empty data chunk yields a clip with no samples.
      const std::size_t count =
          size / 2 / static_cast<std::size_t>(channels) * static_cast<std::size_t>(channels);
      clip->samples.resize(count);
      for (std::size_t i = 0; i < count; ++i)
        clip->samples[i] = static_cast<std::int16_t>(U16(b + body + 2 * i));
      return clip;
    }
    // An odd-sized chunk is followed by a pad byte that its size does not count: size 5 advances
    // by 6.
    pos = body + size + (size & 1);  // chunks are word aligned
  }
  return Fail(error, haveFmt ? "no data chunk" : "no fmt chunk");
}

std::unique_ptr<AudioClip> AudioClip::LoadFile(const std::string& name, const std::string& path,
                                               std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return Fail(error, "not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot open the file");
  // One read of the whole file: clips load with their scene, and byte-wise reading was most of it.
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Fail(error, "cannot read the file: " + ec.message());
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  try {
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  } catch (const std::exception& e) {
    // The stream buffer reports a failed read by throwing.
    return Fail(error, std::string("cannot read the file: ") + e.what());
  }
  // A short read, such as from a file that shrank after its size was taken, is an error and not a
  // shorter clip.
  if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return Fail(error, "cannot read the file");
  auto clip = FromWav(name, bytes, error);
  if (clip) clip->path = path;
  return clip;
}

// Calling it again is harmless: with no samples left it returns before the stored frame count
// could be overwritten by zero.
void AudioClip::ReleaseSamples() {
  if (samples.empty()) return;
  releasedFrames_ = frames();
  // Swapping with an empty vector frees the memory, which clear() would leave reserved.
  std::vector<std::int16_t>().swap(samples);
}

// A clip that still has its samples succeeds without touching the disk. On failure the clip is
// left as it was, still released.
bool AudioClip::Reload(std::string* error) {
  if (!released()) return true;
  if (path.empty()) {
    if (error) *error = "made-up clip, nothing to read";
    return false;
  }
  auto fresh = LoadFile(name, path, error);
  if (!fresh) return false;
  if (fresh->frames() != releasedFrames_ || fresh->channels != channels || fresh->sampleRate != sampleRate) {
    // Voices keep their times by the length they started with.
    if (error) *error = "the file changed since it was loaded";
    return false;
  }
  samples = std::move(fresh->samples);
  return true;
}

// Expects interleaved samples; the values are written as given, without checks.
std::vector<std::uint8_t> AudioClip::ToWav(const std::vector<std::int16_t>& samples, int sampleRate,
                                           int channels) {
  std::vector<std::uint8_t> o;
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  // The header is 44 bytes: 12 for RIFF/WAVE, 24 for the fmt chunk and 8 for the data chunk's tag
  // and size.
  o.reserve(44 + dataBytes);
  PutTag(o, "RIFF");
  // The RIFF size leaves out its own tag and size field, hence 44 - 8 = 36.
  Put32(o, 36 + dataBytes);
  PutTag(o, "WAVE");
  PutTag(o, "fmt ");
  Put32(o, 16);
  Put16(o, 1);
  Put16(o, static_cast<std::uint16_t>(channels));
  Put32(o, static_cast<std::uint32_t>(sampleRate));
  // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
  Put32(o, static_cast<std::uint32_t>(sampleRate * channels * 2));
  Put16(o, static_cast<std::uint16_t>(channels * 2));
  Put16(o, 16);
  PutTag(o, "data");
  Put32(o, dataBytes);
  for (std::int16_t s : samples) Put16(o, static_cast<std::uint16_t>(s));
  return o;
}

}  // namespace engine
