/*
 * Drives AudioSource, AudioListener and Audio through simulated frames and reads the outcome from
 * a silent backend, so the fixture's tests need no sound device. Playing a source makes voices in
 * Audio, stepping the world moves their clocks on, and the backend's channels show what is audible
 * and with which gain, pitch, loop and offset. Some tests swap in backends that lose their
 * channels or take a copy of the samples. The last test calls the OpenAL backend directly, without
 * Audio in between.
 */
#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/audio/openal_audio_backend.h"
#include "engine/core/world.h"
#include "tests/support/recorder.h"

using namespace engine;
using testsupport::Frames;

namespace {

// A low rate keeps the clips small: 0.2 s is just 200 samples.
constexpr int kRate = 1000;

std::unique_ptr<AudioClip> Clip(const std::string& name, double seconds) {
  auto c = std::make_unique<AudioClip>();
  c->name = name;
  c->sampleRate = kRate;
  c->samples.assign(static_cast<std::size_t>(seconds * kRate), 1000);
  return c;
}

// A world with a one-second clip "tone" and a source ready to play it.
class AudioFixture : public ::testing::Test {
 protected:
  AudioFixture() {
    audio.AddClip(Clip("tone", 1.0));
    auto* g = GameObject::Create("speaker");
    src = g->AddComponent<AudioSource>();
    src->clip = "tone";
  }
  // The cast holds only while the installed backend is a NullAudioBackend or derives from it, as
  // the ones these tests pass to UseBackend do.
  NullAudioBackend& out() { return static_cast<NullAudioBackend&>(audio.backend()); }
  // Steps in 10 ms frames.
  void Run(double seconds) { Frames(w, static_cast<int>(seconds * 100 + 0.5), 0.01); }

  // Must stay the first member: audio is initialised from it, and the constructor body calls
  // GameObject::Create, which is given no world and so needs one to exist already.
  World w;
  Audio& audio = w.Get<Audio>();
  AudioSource* src = nullptr;
};

TEST_F(AudioFixture, IsPlayingFollowsClipLengthOverPitch) {
  for (float pitch : {1.0f, 2.0f, 0.5f}) {
    SCOPED_TRACE(pitch);
    src->pitch = pitch;
    src->Play();
    const double lasts = 1.0 / pitch;
    // Stops just short of the end, then steps past it. At pitch 2 the clip lasts 0.5 s, so after
    // 0.45 s the source reads 0.9 s of clip time, and 0.1 s later it has finished.
    Run(lasts - 0.05);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), (lasts - 0.05) * pitch, 0.02);
    Run(0.1);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(out().audibleChannels(), 0) << "finished voice still holds a channel";
  }
}

TEST_F(AudioFixture, LoopKeepsPlayingAndWrapsTime) {
  src->loop = true;
  src->Play();
  Run(2.5);
  EXPECT_TRUE(src->isPlaying());
  // 2.5 s into a one-second clip is two whole rounds and a half, so the time wraps to 0.5.
  EXPECT_NEAR(src->time(), 0.5, 0.02);
  ASSERT_EQ(out().audibleChannels(), 1);
  EXPECT_TRUE(out().channels[0].loop);
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(out().audibleChannels(), 0);
}

TEST_F(AudioFixture, PlayDelayedWaitsThenRunsItsLength) {
  src->PlayDelayed(0.5f);
  // A source waiting out its delay already counts as playing, although the backend has started
  // nothing.
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(out().started, 0);
  Run(0.4);
  EXPECT_EQ(out().started, 0) << "started before its delay";
  Run(0.2);
  EXPECT_EQ(out().started, 1);
  EXPECT_NEAR(src->time(), 0.1, 0.02);
  // The end is due 1.5 s after the call, delay included. This brings the total to 1.45 s, and the
  // next run to 1.55 s.
  Run(0.85);
  EXPECT_TRUE(src->isPlaying());
  Run(0.1);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioFixture, ListenerPauseSilencesAndResumesWhereItWas) {
  src->Play();
  Run(0.3);
  AudioListener::SetPause(true);
  EXPECT_TRUE(AudioListener::pause());
  EXPECT_TRUE(out().listenerPaused);
  EXPECT_EQ(out().audibleChannels(), 0);
  Run(5);  // time stands still while paused
  // A listener pause leaves isPlaying true, unlike a pause of the source itself. The 5 s wait is
  // far longer than the clip, so a clock that kept running would have ended it.
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 0.3, 0.02);
  AudioListener::SetPause(false);
  EXPECT_EQ(out().audibleChannels(), 1);
  Run(0.6);
  EXPECT_TRUE(src->isPlaying());
  Run(0.2);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioFixture, ListenerStateBelongsToTheWorld) {
  AudioListener::SetPause(true);
  AudioListener::SetVolume(0.25f);
  EXPECT_FLOAT_EQ(out().listenerGain, 0.25f);
  // A second world made while w is still alive becomes the one the static listener calls read, so
  // it must show the defaults and not the values set just above.
  World fresh;
  EXPECT_FALSE(AudioListener::pause());
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
}

TEST_F(AudioFixture, SourcePauseStopsTheClockUnPauseResumes) {
  src->Play();
  Run(0.4);
  src->Pause();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(out().audibleChannels(), 0);
  // As long as the whole clip, so a clock that ignored the pause would have ended the sound before
  // UnPause.
  Run(1);
  src->UnPause();
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 0.4, 0.02);
  EXPECT_NEAR(out().channels[0].offset, 0.4, 0.02) << "resumed from the start instead of where it paused";
}

TEST_F(AudioFixture, VolumeAndPitchChangesReachTheOutput) {
  src->Play();
  src->volume = 0.3f;
  src->pitch = 1.4f;
  // Volume, pitch and mute are plain fields, so a change reaches the channel only when a frame
  // runs.
  Run(0.01);
  ASSERT_EQ(out().audibleChannels(), 1);
  EXPECT_FLOAT_EQ(out().channels[0].gain, 0.3f);
  EXPECT_FLOAT_EQ(out().channels[0].pitch, 1.4f);
  src->mute = true;
  Run(0.01);
  EXPECT_FLOAT_EQ(out().channels[0].gain, 0.0f);
  EXPECT_TRUE(src->isPlaying());
}

TEST_F(AudioFixture, OneShotsOverlapAndCountAsPlaying) {
  audio.AddClip(Clip("blip", 0.2));
  src->PlayOneShot("blip", 0.5f);
  src->PlayOneShot("blip", 0.5f);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(out().audibleChannels(), 2);
  EXPECT_FLOAT_EQ(out().channels[0].gain, 0.5f);
  Run(0.25);
  EXPECT_FALSE(src->isPlaying());
  // Finished one-shots have to be dropped from Audio as well, not just fall silent, or voices
  // would pile up with each shot.
  EXPECT_EQ(audio.voiceCount(), 0u);
}

TEST_F(AudioFixture, InactiveSourceDoesNotPlayAndDeactivationStops) {
  src->Play();
  src->gameObject().SetActive(false);
  EXPECT_FALSE(src->isPlaying());
  src->Play();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(out().audibleChannels(), 0);
}

TEST_F(AudioFixture, PlayOnAwakeStartsWhenEnabled) {
  auto* g = GameObject::Create("ambience");
  // Switched off first so that the clip is already set when the source is enabled for the first
  // time. Added to an active object, it would be enabled before it had anything to play.
  g->SetActive(false);
  auto* s = g->AddComponent<AudioSource>();
  s->clip = "tone";
  g->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioFixture, DestroyedSourceReleasesItsVoices) {
  src->loop = true;
  src->Play();
  DestroyImmediate(&src->gameObject());
  EXPECT_EQ(audio.voiceCount(), 0u);
  EXPECT_EQ(out().audibleChannels(), 0);
  // Steps on after the source is gone, so a voice still pointing at it would be touched here.
  Run(0.1);
}

// A device that comes back after a disconnect: the voices start again where they are.
class ReopeningBackend : public NullAudioBackend {
 public:
  bool reopen = false;
  // Reports a reopened device once per request. The channels are cleared first because a new
  // device knows nothing of the old voices, and the true result is what makes Audio start them
  // again.
  bool Poll(double) override {
    if (!reopen) return false;
    reopen = false;
    channels.clear();
    return true;
  }
};

TEST_F(AudioFixture, ReopenedDeviceRestartsVoicesAtTheirPosition) {
  auto backend = std::make_unique<ReopeningBackend>();
  ReopeningBackend* dev = backend.get();
  audio.UseBackend(std::move(backend));
  src->loop = true;
  src->Play();
  Run(0.5);
  dev->reopen = true;
  Run(0.01);
  ASSERT_EQ(dev->audibleChannels(), 1);
  EXPECT_NEAR(dev->channels[0].offset, 0.5, 0.02);
  EXPECT_TRUE(dev->channels[0].loop);
}

TEST_F(AudioFixture, ClipsLoadByNameFromContent) {
  const AudioClip* c = audio.Clip("engine_loop");
  ASSERT_NE(c, nullptr);
  EXPECT_NEAR(c->length(), 1.0, 0.01);
  // The same pointer shows that the second lookup comes from the loaded clips and not from the
  // file.
  EXPECT_EQ(audio.Clip("engine_loop"), c) << "loaded twice";
  // A clip name is not a path: parent folders, absolute paths, empty segments, spaces and an empty
  // name all give null.
  for (const char* bad : {"missing_clip", "../secrets", "/etc/passwd", "a//b", "name with space", ""})
    EXPECT_EQ(audio.Clip(bad), nullptr) << bad;
  src->clip = "missing_clip";
  src->Play();
  EXPECT_FALSE(src->isPlaying());
}

// An output that keeps its own copy of what it is given (or not), and notes what it was given.
class CopyingBackend : public ReopeningBackend {
 public:
  bool copies = true;
  std::vector<std::size_t> uploaded;  // samples of each clip handed over
  // True tells Audio that the output has its own copy, so a clip that came from a file may release
  // its samples. False makes Audio keep them.
  bool Upload(const AudioClip& clip) override {
    uploaded.push_back(clip.samples.size());
    return copies;
  }
};

TEST_F(AudioFixture, FileClipsGiveUpTheirSamplesToTheOutputAndReadThemAgainForANewOne) {
  const AudioClip* c = audio.Clip("engine_loop");
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->released()) << "the silent output needs no samples";
  EXPECT_NEAR(c->length(), 1.0, 0.01);
  src->clip = "engine_loop";
  src->Play();
  Run(0.9);
  EXPECT_TRUE(src->isPlaying()) << "plays for its length without samples";
  Run(0.2);
  EXPECT_FALSE(src->isPlaying());

  // A device that keeps no copy gets the samples read again and keeps them.
  auto keeping = std::make_unique<CopyingBackend>();
  keeping->copies = false;
  CopyingBackend* k = keeping.get();
  audio.UseBackend(std::move(keeping));
  EXPECT_FALSE(c->released());
  EXPECT_EQ(c->samples.size(), c->frames());
  EXPECT_NE(std::find(k->uploaded.begin(), k->uploaded.end(), c->frames()), k->uploaded.end());

  // A device with its own copy: handed the samples, which then go; after it is reopened (its
  // buffers gone) it is handed them again.
  auto copying = std::make_unique<CopyingBackend>();
  CopyingBackend* dev = copying.get();
  audio.UseBackend(std::move(copying));
  EXPECT_TRUE(c->released());
  // Recognises the clip by its sample count alone, which works because it has one sample per frame
  // and no other clip handed over has the same count.
  const auto handed = [&] { return std::count(dev->uploaded.begin(), dev->uploaded.end(), c->frames()); };
  EXPECT_EQ(handed(), 1);
  dev->reopen = true;
  Run(0.01);
  EXPECT_EQ(handed(), 2);
  EXPECT_TRUE(c->released());
  src->Play();
  EXPECT_EQ(dev->audibleChannels(), 1);

  // Made-up clips have no file to read again, so they keep their samples.
  EXPECT_FALSE(audio.Clip("tone")->released());
}

// The OpenAL path with OpenAL Soft's silent driver, when the library offers it.
TEST(OpenALBackend, PlaysThroughTheNullDriver) {
  // OpenAL Soft reads this variable when it initialises, so it is set before Open and removed
  // afterwards to leave later tests unaffected.
  setenv("ALSOFT_DRIVERS", "null", 1);
  std::string why;
  auto al = OpenALAudioBackend::Open(&why);
  unsetenv("ALSOFT_DRIVERS");
  if (!al) GTEST_SKIP() << "no OpenAL device: " << why;
  auto clip = Clip("tone", 0.5);
  std::vector<int> chans;
  for (int i = 0; i < OpenALAudioBackend::kChannels; ++i)
    chans.push_back(al->Start(*clip, 0.5f, 1.2f, false, 0.1f));
  for (int c : chans) EXPECT_GE(c, 0);
  EXPECT_EQ(al->Start(*clip, 1, 1, false, 0), -1) << "pool should be exhausted";
  al->Stop(chans[3]);
  // The pool was full, so the channel just stopped is the only one that can be handed out.
  EXPECT_EQ(al->Start(*clip, 1, 1, true, 0), chans[3]) << "a stopped channel is reused";
  al->SetListener(0.5f, true);
  al->SetListener(0.5f, false);
  EXPECT_FALSE(al->Poll(2.0)) << "a connected device is not reopened";

  // A clip plays from the device's buffer once its own samples are gone.
  for (int c : chans) al->Stop(c);
  World w;
  auto file = AudioClip::LoadFile("horn", w.contentDir() + "/audio/horn.wav", &why);
  ASSERT_TRUE(file) << why;
  ASSERT_TRUE(al->Upload(*file));
  // Comes after Upload, since a released clip has no samples left to hand over.
  file->ReleaseSamples();
  EXPECT_GE(al->Start(*file, 1, 1, false, 0), 0);
}

}  // namespace
