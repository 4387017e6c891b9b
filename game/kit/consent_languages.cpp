/*
 * Holds the wording of the consent notice and picks the row for a device region. The constructor
 * fills the whole table, and ForRegion searches it from the top. Rows are keyed by region, not by
 * language, so a region without a row of its own gets the first row even if its language is in the
 * table: "AT" gets the US text, not the German one.
 */
#include "game/kit/consent_languages.h"

namespace game {

// Rows are filled by position in the order of LangData's fields: region, title, message, accept,
// privacy, terms, decline. All are strings, so a swapped pair compiles and shows up only as a
// wrong label. The US row has to stay first, as it is the fallback.
ConsentLanguages::ConsentLanguages() {
  languages = {
      {"US", "Notice",
       "By clicking \"Accept\" I confirm that I have read and accept the Terms of Service and Privacy policy",
       "Accept", "Privacy", "TOS", "Decline"},
      {"PL", "Uwaga",
       "Klikając \"Akceptuję\", potwierdzam, że przeczytałem i akceptuję Warunki korzystania z usługi i "
       "Politykę prywatności",
       "Akceptuję", "Prywatność", "Warunki korzystania z usługi", "Odrzucam"},
      {"DK", "Meddelelse",
       "Ved at trykke \"Acceptér\" bekræfter jeg, at jeg har læst og accepteret brugsbetingelserne og "
       "politikken "
       "for privatlivsbeskyttelse",
       "Acceptér", "privatlivsbeskyttelse", "brugsbetingelser", "Afvis"},
      {"NL", "Kennisgeving",
       "Door te klikken op \"Accepteren\" bevestig ik dat ik de Servicevoorwaarden en het Privacybeleid heb "
       "gelezen en er ermee akkoord ga",
       "Accepteren", "Privacy", "Servicevoorwaarden", "Weigeren"},
      {"FI", "Huomautus",
       "Vahvistan napsauttamalla \"Hyväksy\", että olen lukenut ja hyväksynyt palveluehdot ja tietosuojan.",
       "Hyväksy", "tietosuoja", "palveluehdot", "Hylkää"},
      {"FR", "Notification",
       "En appuyant sur \"Accepter\", je confirme avoir lu et accepté les conditions d'utilisation et la "
       "politique de confidentialité.",
       "Accepter", "confidentialité", "Conditions d'utilisation", "Refuser"},
      {"DE", "Hinweis",
       "Wenn ich auf \"Akzeptieren\" drücke, bestätige ich, dass ich die Nutzungsbedingungen und die "
       "Datenschutzrichtlinie gelesen und akzeptiert habe.",
       "Akzeptieren", "Datenschutz", "Nutzungsbedingungen", "Ablehnen"},
      {"IT", "Avviso",
       "Facendo clic su \"Accetto\", confermi di aver letto e accettato i Termini di servizio e "
       "l'Informativa "
       "sulla privacy",
       "Accetto", "Privacy", "TDS", "Rifiuto"},
      {"NO", "Varsel",
       "Ved å klikke på \"Godta\" bekrefter jeg at jeg har lest og godtar tjenestevilkårene og "
       "personvernerklæringen",
       "Godta", "Personvern", "Tjenestevilkår", "Avslå"},
      {"PT", "Aviso",
       "Ao clicar em \"Aceitar\", confirmo que li e aceitei os Termos do Serviço e a Política de Privacidade",
       "Aceitar", "Privacidade", "TDS", "Recusar"},
  };
}

// The result refers into the table, so it must not be used after the table is gone or its rows
// have changed. The comparison is case-sensitive: "de" does not find "DE".
const LangData& ConsentLanguages::ForRegion(const std::string& region) const {
  for (const auto& row : languages)
    if (row.lang == region) return row;
  return languages.front();
}

}  // namespace game
