/*
 * Checks the table of translated consent notices and how the running kit picks a row from it and
 * acts on the answer. The region is the key, not the language, and an unlisted region gets the
 * first row. The dialog tests prepare a temporary directory, world, configuration and fake
 * platform before starting the kit, since it decides at start whether the notice opens. They then
 * read the dialog state and the analytics consent that an answer changes.
 */
#include "game/kit/consent_languages.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/platform/fake_device_info.h"
#include "engine/platform/fake_url_opener.h"
#include "engine/platform/platform.h"
#include "game/kit/consent_manager.h"
#include "game/kit/kit_platform.h"
#include "game/kit/kordex.h"
#include "kit_test_support.h"

using namespace game;

namespace {

TEST(ConsentLanguages, TenRowsInOrderWithExactMessages) {
  ConsentLanguages t;
  ASSERT_EQ(t.languages.size(), 10u);
  // The order matters at the front: the first row is the one that unlisted regions receive.
  const std::vector<std::string> order{"US", "PL", "DK", "NL", "FI", "FR", "DE", "IT", "NO", "PT"};
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(t.languages[i].lang, order[i]);

  struct Case {
    std::string region, title, accept, message;
  };
  const std::vector<Case> cases{
      {"US", "Notice", "Accept",
       "By clicking \"Accept\" I confirm that I have read and accept the Terms of Service and Privacy "
       "policy"},
      {"DK", "Meddelelse", "Acceptér",
       "Ved at trykke \"Acceptér\" bekræfter jeg, at jeg har læst og accepteret brugsbetingelserne og "
       "politikken "
       "for privatlivsbeskyttelse"},
      {"FI", "Huomautus", "Hyväksy",
       "Vahvistan napsauttamalla \"Hyväksy\", että olen lukenut ja hyväksynyt palveluehdot ja tietosuojan."},
      {"FR", "Notification", "Accepter",
       "En appuyant sur \"Accepter\", je confirme avoir lu et accepté les conditions d'utilisation et la "
       "politique de confidentialité."},
      {"NO", "Varsel", "Godta",
       "Ved å klikke på \"Godta\" bekrefter jeg at jeg har lest og godtar tjenestevilkårene og "
       "personvernerklæringen"},
      // Regions without a row fall back to the first; the comparison is exact.
      {"ES", "Notice", "Accept",
       "By clicking \"Accept\" I confirm that I have read and accept the Terms of Service and Privacy "
       "policy"},
      {"dk", "Notice", "Accept",
       "By clicking \"Accept\" I confirm that I have read and accept the Terms of Service and Privacy "
       "policy"},
  };
  // Lower-case "dk" gets the first row although "DK" exists, so callers must pass the region in
  // upper case.
  for (const auto& c : cases) {
    const LangData& row = t.ForRegion(c.region);
    EXPECT_EQ(row.title, c.title) << c.region;
    EXPECT_EQ(row.accept, c.accept) << c.region;
    EXPECT_EQ(row.message, c.message) << c.region;
    // Every message quotes its own accept label.
    EXPECT_NE(row.message.find("\"" + row.accept + "\""), std::string::npos) << c.region;
  }
  EXPECT_EQ(t.ForRegion("PL").tos, "Warunki korzystania z usługi");
  EXPECT_EQ(t.ForRegion("PT").tos, "TDS");
}

TEST(ConsentLanguages, RegionNotLanguageChoosesTheNotice) {
  // The region is the part between the underscore and the encoding suffix; the language before it
  // is ignored.
  EXPECT_EQ(KitPlatform::RegionFromLocale("da_DK.UTF-8"), "DK");
  EXPECT_EQ(KitPlatform::RegionFromLocale("da_ES.UTF-8"), "ES");  // Danish speaker set to Spain

  struct Case {
    std::string region, title;
  };
  for (const Case& c :
       std::vector<Case>{{"DK", "Meddelelse"}, {"ES", "Notice"}, {"DE", "Hinweis"}, {"", "Notice"}}) {
    // Directory and world are new for each region, so no stored answer from an earlier pass can
    // keep the notice closed.
    kittest::TempDir dir;
    engine::World w;
    kittest::UseConfig(dir, kittest::BaseConfig());
    engine::Platform::UseFakes();
    engine::Platform::Current().device().SetRegionOverride(c.region);
    // Blanks the fake device's own region as well, so the case with an empty override has no
    // region at all and must show the first row.
    engine::Platform::Current().fakeDevice()->region = "";
    Kordex::StartKordex();
    ConsentManager* cm = ConsentManager::Instance();
    ASSERT_NE(cm, nullptr);
    const ConsentDialog& d = cm->dialog();
    // No answer is stored yet, so the start itself opens the notice, as a first request and not as
    // a change of earlier consent.
    EXPECT_TRUE(d.open) << c.region;
    EXPECT_FALSE(d.changeConsents);
    EXPECT_EQ(d.title, c.title) << c.region;
    EXPECT_EQ(d.privacyURL, "https://kordex.example/privacy");
  }
}

// A stored refusal counts as settled, just like an approval: the notice stays closed at the next
// start and analytics stays off. Reopening it from the settings and accepting must switch
// analytics on at once, without a restart.
TEST(ConsentManager, SettingsReopenTheNoticeAndTheAnswerSwitchesAnalytics) {
  kittest::TempDir dir;
  engine::World w;
  auto config = kittest::BaseConfig();
  config["Consent_tosURL"] = "https://example.org/tos";
  kittest::UseConfig(dir, config);
  engine::Platform::UseFakes();
  // Stored before the start, because that is when the kit checks for an earlier answer.
  kittest::StoreConsent(w, false);
  Kordex::StartKordex();
  ConsentManager* cm = ConsentManager::Instance();
  EXPECT_FALSE(cm->dialog().open) << "settled in an earlier run";
  EXPECT_FALSE(engine::Analytics::consent());

  Kordex::ShowConsent();
  ASSERT_TRUE(cm->dialog().open);
  // False selects the terms of service, so the address opened must be the one configured above.
  // Opening a link leaves the dialog waiting for its answer.
  cm->OpenLink(false);
  EXPECT_EQ(engine::Platform::Current().fakeUrlOpener()->opened,
            (std::vector<std::string>{"https://example.org/tos"}));
  cm->Answer(true);
  EXPECT_FALSE(cm->dialog().open);
  // The answer has to reach both the manager's own record and the analytics engine.
  EXPECT_TRUE(cm->HasConsent(ConsentType::analytics));
  EXPECT_TRUE(engine::Analytics::consent());
}

}  // namespace
