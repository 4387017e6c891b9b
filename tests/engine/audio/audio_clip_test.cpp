/*
 * Checks AudioClip's WAV writing and reading against each other and against damaged input. ToWav
 * builds the bytes, some tests then patch them at fixed offsets, and FromWav must return either
 * the same samples or null with a reason in err. The patches rely on ToWav writing a 44-byte
 * header whose data chunk starts at byte 36.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

using engine::AudioClip;

namespace {

TEST(AudioClipWav, RoundTripsSamplesRateAndChannels) {
  std::vector<std::int16_t> s{0, 1, -1, 32767, -32768, 1234, -4321, 7};
  auto bytes = AudioClip::ToWav(s, 22050, 2);
  EXPECT_EQ(bytes.size(), 44 + s.size() * 2);
  std::string err;
  auto c = AudioClip::FromWav("x", bytes, &err);
  ASSERT_TRUE(c) << err;
  EXPECT_EQ(c->samples, s);
  EXPECT_EQ(c->sampleRate, 22050);
  EXPECT_EQ(c->channels, 2);
  EXPECT_EQ(c->frames(), 4u);
  EXPECT_DOUBLE_EQ(c->length(), 4.0 / 22050);
}

TEST(AudioClipWav, SkipsUnknownChunksWithPadding) {
  auto bytes = AudioClip::ToWav({5, 6, 7}, 8000);
  // Insert an odd-sized "LIST" chunk (plus its pad byte) between fmt and data.
  std::vector<std::uint8_t> extra{'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // Byte 36 comes after the 12-byte RIFF header and the 24-byte fmt chunk. The new chunk declares
  // 3 bytes but takes up 4 with its pad, so a reader that skipped only 3 would look for the data
  // chunk one byte early.
  bytes.insert(bytes.begin() + 36, extra.begin(), extra.end());
  std::string err;
  auto c = AudioClip::FromWav("x", bytes, &err);
  ASSERT_TRUE(c) << err;
  EXPECT_EQ(c->samples, (std::vector<std::int16_t>{5, 6, 7}));
}

TEST(AudioClipWav, RejectsMalformedFilesWithAReason) {
  auto good = AudioClip::ToWav({1, 2, 3, 4}, 8000);
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
    const char* reason;
  };
  // Bytes 20, 22 and 34 are the low bytes of the format tag, the channel count and the bits per
  // sample. The truncation drops 2 of the 4 samples while the data chunk still declares 8 bytes.
  std::vector<Case> cases{
      {"not riff", [](auto& b) { b[0] = 'X'; }, "RIFF"},
      {"8-bit", [](auto& b) { b[34] = 8; }, "16-bit"},
      {"compressed", [](auto& b) { b[20] = 2; }, "PCM"},
      {"six channels", [](auto& b) { b[22] = 6; }, "channels"},
      {"truncated data", [](auto& b) { b.erase(b.end() - 4, b.end()); }, "past the end"},
      {"no data chunk", [](auto& b) { b.erase(b.begin() + 36, b.end()); }, "no data"},
      {"empty", [](auto& b) { b.clear(); }, "RIFF"},
  };
  for (auto& c : cases) {
    auto b = good;
    c.spoil(b);
    std::string err;
    EXPECT_EQ(AudioClip::FromWav("x", b, &err), nullptr) << c.what;
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.what << ": " << err;
  }
}

TEST(AudioClipWav, AFolderOrAMissingFileIsRefusedNotThrown) {
  const auto dir = std::filesystem::temp_directory_path() / ("torbakk-clip-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "engine.wav");
  for (const auto& path : {dir / "engine.wav", dir / "missing.wav"}) {
    std::string err;
    EXPECT_EQ(AudioClip::LoadFile("engine", path.string(), &err), nullptr) << path;
    EXPECT_FALSE(err.empty()) << path;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
