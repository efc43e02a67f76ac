// The documents of a small practice, for a test to put in place before it runs what it tests:
// members with their PIN records (memberDocuments, members), and the practice (smallPractice):
// its document, professionals "p1" (Laura Gómez) and "p2" (Pablo Ruiz), both on Mondays
// 09:00–13:00 in 15-minute slots with two overbooks a day and a copay for OSDE, types "control"
// (15 min, everyone), "larga" (30 min) and "ajena" (p2 only), insurer "osde" and an inactive
// "vieja", and patients kPatientDni (on OSDE) and kPrivateDni (private). A test commits them
// through its store (asWrites), puts them in a backend it has not opened yet (putRows) or
// commits them to a database file (asOps), and adds what is its own beside them.
//
// Header-only. The PIN records need identity/, so programs of identity/ and the folders above
// include it; it makes their PIN hashes cheap (testing/cheap_pin_hash.h).
#ifndef QUELVO_TESTS_CORE_TESTING_SMALL_PRACTICE_H_
#define QUELVO_TESTS_CORE_TESTING_SMALL_PRACTICE_H_

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/identity/member.h"
#include "core/identity/pin.h"
#include "core/store/json.h"
#include "core/store/memory_backend.h"
#include "core/store/store.h"
#include "core/store/store_backend.h"
#include "testing/cheap_pin_hash.h"

namespace quelvo::testing {

inline constexpr char kPatientDni[] = "30111222";
inline constexpr char kPrivateDni[] = "30111333";

// One document as a test puts it in place.
struct Document {
  std::string path;
  Map data;
};
using Documents = std::vector<Document>;

inline std::vector<Write> asWrites(const Documents& documents) {
  std::vector<Write> writes;
  for (const Document& document : documents)
    writes.push_back(Write::set(document.path, document.data));
  return writes;
}

inline std::vector<Op> asOps(const Documents& documents) {
  std::vector<Op> ops;
  for (const Document& document : documents) {
    ops.push_back(Op{document.path, encodeDocument(document.data)});
  }
  return ops;
}

// As rows the backend holds from the start: no commit is counted.
inline void putRows(MemoryBackend& backend, const Documents& documents) {
  for (const Document& document : documents) {
    backend.putRow(document.path, encodeDocument(document.data));
  }
}

struct MemberSpec {
  std::string id;
  std::string fullName;
  std::string role = "SECRETARIA";
  bool active = true;
  bool dueno = false;
  std::optional<std::string> professionalId;
  std::optional<std::string> pin = "1234";  // nothing: no PIN record
  std::string email;
  // The PIN record as this version writes it (Argon2id); otherwise as an earlier version left
  // it (the digest), which the first sign-in converts with a commit of its own.
  bool currentPinRecord = false;
};

// The member's document and, when it has a PIN, its PIN record.
inline Documents memberDocuments(const MemberSpec& spec) {
  Map member{{"email", spec.email},
             {"fullName", spec.fullName},
             {"role", spec.role},
             {"active", spec.active}};
  if (spec.dueno) member.set("dueno", true);
  if (spec.professionalId) member.set("professionalId", *spec.professionalId);
  Documents documents{{identity::memberPath(spec.id), std::move(member)}};
  if (spec.pin) {
    const std::string hash = spec.currentPinRecord ? identity::pinRecordHash(spec.id, *spec.pin)
                                                   : identity::pinHash(spec.id, *spec.pin);
    documents.push_back({identity::pinRecordPath(spec.id), Map{{"hash", hash}}});
  }
  return documents;
}

inline Documents members(std::initializer_list<MemberSpec> specs) {
  Documents documents;
  for (const MemberSpec& spec : specs) {
    for (Document& document : memberDocuments(spec)) documents.push_back(std::move(document));
  }
  return documents;
}

inline Value scheduleRule(int weekday, std::string start, std::string end, double slotMin = 15,
                          double maxOverbooks = 2) {
  return Map{{"weekday", weekday},       {"start", std::move(start)},    {"end", std::move(end)},
             {"slotMin", slotMin},       {"maxOverbooks", maxOverbooks}, {"room", "Consultorio 1"},
             {"validFrom", "2026-01-01"}};
}

// A cardiologist on Mondays 09:00–13:00 who takes OSDE with a copay of 1500.
inline Map professionalRecord(std::string lastName, std::string firstName, bool active) {
  return Map{{"firstName", std::move(firstName)},
             {"lastName", std::move(lastName)},
             {"specialties", Array{"Cardiología"}},
             {"active", active},
             {"schedule", Array{scheduleRule(1, "09:00", "13:00")}},
             {"insurers", Map{{"osde", Map{{"name", "OSDE"}, {"copay", 1500}}}}}};
}

// A patient on the insurer `insurerId` (member number "123-45"), or private when it is empty.
inline Map patientRecord(std::string dni, std::string lastName, std::string firstName,
                         const std::string& insurerId, const std::string& insurerName,
                         const std::string& phone) {
  const bool isPrivate = insurerId.empty();
  return Map{{"dni", std::move(dni)},
             {"firstName", std::move(firstName)},
             {"lastName", std::move(lastName)},
             {"phoneE164", phone.empty() ? Value() : Value(phone)},
             {"email", Value()},
             {"insurerId", isPrivate ? Value() : Value(insurerId)},
             {"insurerName", isPrivate ? Value() : Value(insurerName)},
             {"plan", Value()},
             {"memberNumber", isPrivate ? Value() : Value("123-45")},
             {"isPrivate", isPrivate},
             {"noShowCount", 0}};
}

inline Documents smallPractice() {
  return {
      {"orgs/local", Map{{"name", "Consultorio Sur"},
                         {"active", true},
                         {"phone", "11 4444-5555"},
                         {"address", "Av. Corrientes 1234, CABA"},
                         {"settings", Map{{"reminderHoursBefore", 24}}}}},
      {"orgs/local/professionals/p1", professionalRecord("Gómez", "Laura", true)},
      {"orgs/local/professionals/p2", professionalRecord("Ruiz", "Pablo", true)},
      {"orgs/local/appointmentTypes/control",
       Map{{"name", "Control"}, {"durationMin", 15}, {"active", true}}},
      {"orgs/local/appointmentTypes/larga",
       Map{{"name", "Primera vez"}, {"durationMin", 30}, {"active", true}}},
      {"orgs/local/appointmentTypes/ajena",
       Map{{"name", "Ecografía"}, {"durationMin", 20}, {"professionalId", "p2"}, {"active", true}}},
      {"orgs/local/insurers/osde",
       Map{{"name", "OSDE"}, {"plans", Array{"210", "310"}}, {"active", true}}},
      {"orgs/local/insurers/vieja", Map{{"name", "Vieja"}, {"active", false}}},
      {std::string("orgs/local/patients/") + kPatientDni,
       patientRecord(kPatientDni, "Pérez", "María José", "osde", "OSDE", "+5491123456789")},
      {std::string("orgs/local/patients/") + kPrivateDni,
       patientRecord(kPrivateDni, "López", "Juan", "", "", "")},
  };
}

}  // namespace quelvo::testing

#endif  // QUELVO_TESTS_CORE_TESTING_SMALL_PRACTICE_H_
