/*
 * Builds a practice with years of history in two stages. The practice, its staff and its holidays
 * go through Store on a fake clock; that database is then closed, and patients and appointments
 * are inserted into the same SQLite file inside a single transaction. Random choices come from one
 * seeded generator, so adding, removing or reordering a draw changes what follows it. Patients
 * must exist before the days that pick among them, and absence counts are written back after the
 * last day, before the commit and the final count.
 */
#include "history/practice_history.h"

#include <sqlite3.h>

#include <array>
#include <optional>
#include <random>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/appointments/holiday_seed.h"
#include "core/appointments/holidays.h"
#include "core/appointments/records.h"
#include "core/appointments/search_text.h"
#include "core/appointments/slot_locks.h"
#include "core/appointments/store_layout.h"
#include "core/db/local_db.h"
#include "core/demo/sample_names.h"
#include "core/identity/member_admin.h"
#include "core/identity/page_session.h"
#include "core/identity/sign_in.h"
#include "core/locale/practice_time.h"
#include "core/practice/practice_setup.h"
#include "core/store/json.h"
#include "core/store/store.h"
#include "testing/fake_clock.h"

namespace quelvo::history {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kMinute = 60'000;
constexpr int64_t kDay = 24 * 60 * kMinute;
constexpr int kDayStartMinute = 8 * 60;  // every professional works 08:00 to 18:00
constexpr int kDayEndMinute = 18 * 60;

// ---- names and numbers ----

constexpr std::array kInsurers = {
    std::pair{"osde", "OSDE"},     std::pair{"swiss", "Swiss Medical"},
    std::pair{"galeno", "Galeno"}, std::pair{"medife", "Medifé"},
    std::pair{"omint", "OMINT"},   std::pair{"ioma", "IOMA"},
    std::pair{"pami", "PAMI"}};
constexpr std::array kColors = {"#0f766e", "#b45309", "#7c3aed", "#be123c",
                                "#1d4ed8", "#15803d", "#a21caf", "#c2410c"};
constexpr std::array kSpecialties = {"Clínica médica", "Pediatría",   "Cardiología",
                                     "Dermatología",   "Ginecología", "Traumatología"};

// Pads with zeros on the left and never cuts: padded(42, 8) gives "00000042", while a number wider
// than the width comes back whole.
std::string padded(int64_t n, int width) {
  std::string digits = std::to_string(n);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

Value at(int64_t millis) { return Timestamp::fromMillis(static_cast<double>(millis)); }

// Ids drawn from a seeded generator in the alphabets of autoId and of the base64url token.
class IdSource {
 public:
  // The standard fixes the output of this engine, and the helpers below use plain remainders
  // instead of the library's distributions, so a seed gives the same draws with any standard
  // library.
  explicit IdSource(uint32_t seed) : random_(seed) {}

  std::string autoId() { return draw(20, kAutoIdAlphabet, 62); }
  std::string publicToken() { return draw(32, kTokenAlphabet, 64); }
  // Gives 0 to n - 1. n must not be zero, since the remainder would be undefined; callers passing
  // a container's size need it non-empty.
  uint64_t below(uint64_t n) { return random_() % n; }
  // True for draws 0 to percent - 1, so chance(15) succeeds on 0 to 14. It uses up one draw
  // whatever the result.
  bool chance(int percent) { return below(100) < static_cast<uint64_t>(percent); }

 private:
  // The lengths given to draw, 62 here and 64 for the token alphabet, must follow any change to
  // these strings; they leave out the closing NUL that sizeof would count.
  static constexpr char kAutoIdAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static constexpr char kTokenAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

  // Takes one generator step per character, so an autoId moves the sequence on by 20 and a token
  // by 32.
  std::string draw(size_t length, const char* alphabet, uint64_t size) {
    std::string out(length, ' ');
    for (char& c : out) c = alphabet[random_() % size];
    return out;
  }

  std::mt19937_64 random_;
};

// ---- the practice, through the core's own code ----

struct Staff {
  // The three vectors run in parallel: index i is the same professional in each, and HistoryWriter
  // uses that one index for id, name and member.
  std::string frontDeskId;
  std::vector<std::string> professionalIds;
  std::vector<std::string> professionalNames;  // "{lastName}, {firstName}"
  std::vector<std::string> memberOfProfessional;
};

// Picks names, colour and specialty from the index alone, without touching the random generator,
// so the same index gives the same professional whatever the seed.
Map professionalRecord(int index, const std::string& validFrom, bool everyDay) {
  Array schedule;
  // Weekday 0 is Sunday: the loop covers 1 to 5, or 0 to 6 with everyDay. It has to agree with the
  // weekend test in writePracticeHistory, or appointments would land on days without a schedule.
  for (int weekday = everyDay ? 0 : 1; weekday <= (everyDay ? 6 : 5); ++weekday) {
    schedule.push_back(Map{{"weekday", weekday},
                           {"start", locale::minutesClock(kDayStartMinute)},
                           {"end", locale::minutesClock(kDayEndMinute)},
                           {"slotMin", 15},
                           {"maxOverbooks", 2},
                           {"room", "Consultorio " + std::to_string(index % 3 + 1)},
                           {"validFrom", validFrom}});
  }
  Map insurers;
  // Lists the first five insurers with copays of 1000, 1500, 2000, 2500 and 3000. Patients draw
  // from the whole table, so some hold an insurer that no professional lists.
  for (size_t i = 0; i < 5; ++i) {
    insurers.set(kInsurers[i].first,
                 Map{{"name", kInsurers[i].second}, {"copay", static_cast<int>(1000 + 500 * i)}});
  }
  return Map{{"firstName", demo::kFirstNames[(index * 7 + 3) % demo::kFirstNames.size()]},
             {"lastName", demo::kLastNames[(index * 11 + 5) % demo::kLastNames.size()]},
             {"licenseNational", "MN " + std::to_string(80000 + index * 137)},
             {"specialties", Array{kSpecialties[index % kSpecialties.size()]}},
             {"color", kColors[index % kColors.size()]},
             {"onlineBooking", false},
             {"active", true},
             {"schedule", std::move(schedule)},
             {"insurers", std::move(insurers)}};
}

// Professionals are committed before the members are invited, because each doctor's invitation
// names the id of a professional record.
Staff writePractice(Store& store, quelvo::testing::FakeClock& clock, const HistoryShape& shape,
                    const std::string& firstDay) {
  practice::SetupRequest setup;
  setup.practice = {"Consultorio Médico del Parque", "011 4555-1234", "Av. Rivadavia 5100, CABA",
                    "turnos@consultoriodelparque.com.ar"};
  setup.starterCatalog = true;
  practice::createPractice(store, setup);

  Staff staff;
  std::vector<Write> professionals;
  for (int i = 0; i < shape.professionals; ++i) {
    const std::string id = "p" + std::to_string(i + 1);
    Map record = professionalRecord(i, firstDay, shape.everyDay);
    staff.professionalNames.push_back(record.find("lastName")->asString() + ", " +
                                      record.find("firstName")->asString());
    staff.professionalIds.push_back(id);
    professionals.push_back(Write::set(documentPath(appointments::kProfessionals, id), record));
  }
  store.commit(professionals);

  identity::PageSession page;
  identity::createOwner(store, page, "Laura Giménez", kMemberPin, std::nullopt);
  // The id is kept because the history names the front desk as creator and as actor of most status
  // changes.
  staff.frontDeskId = identity::inviteMember(
      store, identity::Invitation{"Marta Recepción", std::string(kMemberPin), "SECRETARIA", {}});
  // Walks the professionals in order so that memberOfProfessional lines up with professionalIds;
  // the member id becomes the actor when a doctor calls a patient in or finishes a visit.
  for (size_t i = 0; i < staff.professionalIds.size(); ++i) {
    staff.memberOfProfessional.push_back(identity::inviteMember(
        store, identity::Invitation{"Dr. " + staff.professionalNames[i], std::string(kMemberPin),
                                    "MEDICO", staff.professionalIds[i]}));
  }
  // Each year of the history was seeded when the program ran in it.
  const int firstYear = std::stoi(firstDay.substr(0, 4));
  const int lastYear = std::stoi(shape.today.substr(0, 4));
  for (int year = firstYear; year <= lastYear; ++year) {
    // Moves the clock the store was built on and leaves it at noon on 1 June of the last year. A
    // write added after this loop would run at that time, not on the first day of the history.
    clock.set(locale::practiceInstant(std::to_string(year) + "-06-01", 12 * 60));
    appointments::seedHolidays(store, clock.nowMillis());
  }
  return staff;
}

// ---- the history, straight into SQLite ----

class RowWriter {
 public:
  explicit RowWriter(const fs::path& file) {
    // Without the create flag the open fails when the file is missing, so LocalDb must have made
    // the file, with its docs table, beforehand.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      fail("open");
    }
    // A new file that nobody else reads: no journal until the rows are in, then back to WAL.
    exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-524288; BEGIN");
    // Both statements are compiled once and reused for every row, which spares parsing the SQL
    // again for each document.
    prepare("INSERT INTO docs (path, data, updated) VALUES (?1, ?2, ?3)", &insert_);
    prepare("UPDATE docs SET data = ?2 WHERE path = ?1", &update_);
  }
  // Statements go before the connection, since sqlite3_close refuses to close while any remain;
  // finalizing a null one does nothing. Nothing is committed here, so finish must have run for the
  // rows to be kept.
  ~RowWriter() {
    sqlite3_finalize(insert_);
    sqlite3_finalize(update_);
    sqlite3_close(db_);
  }

  // The document is encoded at once, so later changes to the Map do not reach the row. The updated
  // column holds whole seconds: 1,999 ms is stored as 1.
  void insert(const std::string& path, const Map& document, int64_t millis) {
    const std::string json = encodeDocument(document);
    // SQLITE_STATIC makes SQLite read the caller's bytes without copying them. They stay alive
    // until step returns; afterwards the bindings dangle, so every call must bind again before
    // stepping.
    sqlite3_bind_text(insert_, 1, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert_, 2, json.data(), static_cast<int>(json.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert_, 3, millis / 1000);
    step(insert_);
  }
  // Replaces the whole document and leaves the updated column as insert set it. The path must
  // already be inserted: an UPDATE that matches no row still ends in SQLITE_DONE and raises no
  // error.
  void update(const std::string& path, const Map& document) {
    const std::string json = encodeDocument(document);
    sqlite3_bind_text(update_, 1, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
    sqlite3_bind_text(update_, 2, json.data(), static_cast<int>(json.size()), SQLITE_STATIC);
    step(update_);
  }
  void finish(HistoryFigures& figures) {
    // The commit comes first because SQLite cannot switch to WAL inside a transaction.
    exec("COMMIT; PRAGMA journal_mode=WAL");
    sqlite3_stmt* count = nullptr;
    // Measures the whole table, including the documents Store wrote. The cast makes length count
    // bytes, where text would count characters and an accented letter as one; COALESCE turns the
    // NULL sum of an empty table into 0.
    prepare("SELECT COUNT(*), COALESCE(SUM(length(CAST(data AS BLOB))), 0) FROM docs", &count);
    if (sqlite3_step(count) != SQLITE_ROW) fail("count");
    figures.documents = sqlite3_column_int64(count, 0);
    figures.jsonBytes = sqlite3_column_int64(count, 1);
    sqlite3_finalize(count);
  }

 private:
  // sqlite3_open_v2 leaves the handle null when it cannot allocate it, so the message is asked of
  // SQLite only when there is a handle.
  [[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string("historia: ") + what + ": " +
                             (db_ != nullptr ? sqlite3_errmsg(db_) : "sin base"));
  }
  void exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
  }
  void prepare(const char* sql, sqlite3_stmt** stmt) {
    if (sqlite3_prepare_v2(db_, sql, -1, stmt, nullptr) != SQLITE_OK) fail(sql);
  }
  // INSERT and UPDATE return no rows here, so SQLITE_DONE is the one success. The reset readies
  // the statement for its next use but does not clear its bindings.
  void step(sqlite3_stmt* stmt) {
    if (sqlite3_step(stmt) != SQLITE_DONE) fail("insert");
    sqlite3_reset(stmt);
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* update_ = nullptr;
};

// The record stays in memory after its row is written, so appointments can copy from it and
// finishPatients can rewrite it without reading the database.
struct Patient {
  std::string dni;
  Map record;
  int absences = 0;
};

}  // namespace

// Spreads the numbers without a random draw, so other code can name the same patients by index: 1
// gives 18000000 + 613 + 1 = 18000614. The index must be from 0 to 3,503,235, or index * 613 no
// longer fits an int; within that range the result has eight digits.
std::string patientDni(int index) { return padded(18000000 + index * 613 % 30000000 + index, 8); }

namespace {

Patient makePatient(int index, IdSource& ids, int64_t registeredAt) {
  const std::string dni = patientDni(index);
  const std::string first = demo::kFirstNames[ids.below(demo::kFirstNames.size())];
  const std::string last = demo::kLastNames[ids.below(demo::kLastNames.size())];
  const bool isPrivate = ids.chance(15);
  // Drawn for private patients too, whose insurer fields are then null, so being private does not
  // shift the draws that follow.
  const auto& insurer = kInsurers[ids.below(kInsurers.size())];
  const bool hasPhone = ids.chance(90);
  Array tokens;
  for (std::string& token : appointments::buildSearchTokens({first, last, dni})) {
    tokens.emplace_back(std::move(token));
  }
  // Absent values are stored as null, not left out: writeAppointment dereferences what find
  // returns for several of these keys. The plan test goes through string_view because comparing
  // the table's char pointers would compare addresses.
  Map record{
      {"dni", dni},
      {"firstName", first},
      {"lastName", last},
      {"phoneE164", hasPhone ? Value("+54911" + padded(40000000 + index, 8)) : Value()},
      {"email",
       ids.chance(40) ? Value("paciente" + std::to_string(index) + "@correo.com.ar") : Value()},
      {"insurerId", isPrivate ? Value() : Value(insurer.first)},
      {"insurerName", isPrivate ? Value() : Value(insurer.second)},
      {"plan", !isPrivate && std::string_view(insurer.first) == "osde" ? Value("310") : Value()},
      {"memberNumber", isPrivate ? Value() : Value(padded(600000000 + index * 7, 11))},
      {"isPrivate", isPrivate},
      {"searchTokens", std::move(tokens)},
      {"whatsappOptInAt", hasPhone && ids.chance(70) ? at(registeredAt) : Value()},
      {"dataConsentAt", at(registeredAt)},
      {"noShowCount", 0},
      {"createdAt", at(registeredAt)},
  };
  return {dni, std::move(record), 0};
}

// How one appointment's life went.
enum class Outcome { kBooked, kConfirmed, kAttended, kAbsent, kCancelled };

// Keeps references to the row writer, staff and shape, which must outlive it. Its generator serves
// patients and appointments alike, so the number of patients also affects what each day looks
// like.
class HistoryWriter {
 public:
  HistoryWriter(RowWriter& rows, const Staff& staff, const HistoryShape& shape)
      : rows_(rows), staff_(staff), shape_(shape), ids_(shape.seed) {}

  void writePatients(int count, int64_t registeredAt) {
    patients_.reserve(count);
    for (int i = 0; i < count; ++i) {
      patients_.push_back(makePatient(i, ids_, registeredAt));
      rows_.insert(documentPath(appointments::kPatients, patients_.back().dni),
                   patients_.back().record, registeredAt);
    }
  }

  // One working day: the practice's appointments, dealt to the professionals in turn and laid
  // one after another from 08:00, with now and then an overbook on top of a taken time.
  void writeDay(const std::string& date, bool past) {
    // Holds, for each professional, the minute of the day at which the next regular appointment
    // may start.
    std::vector<int> nextMinute(staff_.professionalIds.size(), kDayStartMinute);
    for (int n = 0; n < shape_.appointmentsPerDay; ++n) {
      // With five professionals, appointments 0 and 5 go to the first one. The list must not be
      // empty, as the remainder by zero is undefined.
      const size_t professional = n % staff_.professionalIds.size();
      const int minutes = ids_.chance(20) ? 30 : 15;
      // The second condition keeps an overbook from being laid before 08:00, when the professional
      // has nothing yet.
      const bool overbook = ids_.chance(2) && nextMinute[professional] > kDayStartMinute;
      int startMinute = nextMinute[professional];
      if (overbook) {
        // Steps back one slot without moving the professional's next start: with 08:45 next, the
        // overbook starts at 08:30 and the next regular one still at 08:45.
        startMinute -= 15;
      } else {
        // An appointment that would end after 18:00 is dropped, so a day can hold fewer than
        // asked. At 17:45 a visit of 30 minutes is skipped, while a later one of 15 still fits
        // exactly.
        if (startMinute + minutes > kDayEndMinute) continue;
        // One time in four a free slot is left behind: a 15-minute visit at 08:00 then puts the
        // next start at 08:30.
        nextMinute[professional] += minutes + (ids_.chance(25) ? 15 : 0);
      }
      writeAppointment(date, professional, startMinute, minutes, overbook, outcomeFor(past));
      ++written_;
    }
  }

  // Absences add up in memory and are written once per patient here; those without any keep their
  // inserted row, whose count is already 0.
  void finishPatients() {
    for (Patient& patient : patients_) {
      if (patient.absences == 0) continue;
      patient.record.set("noShowCount", patient.absences);
      rows_.update(documentPath(appointments::kPatients, patient.dni), patient.record);
    }
  }

  int64_t written() const { return written_; }

 private:
  // Past days give 80% attended, 9% absent (rolls 80 to 88) and 11% cancelled. Other days give 60%
  // booked and 40% confirmed.
  Outcome outcomeFor(bool past) {
    const uint64_t roll = ids_.below(100);
    if (!past) return roll < 60 ? Outcome::kBooked : Outcome::kConfirmed;
    if (roll < 80) return Outcome::kAttended;
    if (roll < 89) return Outcome::kAbsent;
    return Outcome::kCancelled;
  }

  // Inserts the appointment as first booked, with its locks, link, audit entry and first event,
  // then plays the outcome on the in-memory document and updates the row once at the end.
  void writeAppointment(const std::string& date, size_t professional, int startMinute, int minutes,
                        bool overbook, Outcome outcome) {
    // Needs a non-empty patient list. The reference is kept, not a copy, so that an absence counts
    // towards the patient.
    Patient& patient = patients_[ids_.below(patients_.size())];
    const std::string id = ids_.autoId();
    const std::string path = documentPath(appointments::kAppointments, id);
    const std::string& professionalId = staff_.professionalIds[professional];
    const std::string& desk = staff_.frontDeskId;
    const int64_t start = locale::practiceInstant(date, startMinute);
    const int64_t end = start + minutes * kMinute;
    // Booked some days ahead, at a quarter past ten.
    const int64_t booked = locale::practiceInstant(
        locale::addDays(date, -1 - static_cast<int>(ids_.below(20))), 10 * 60 + 15);
    // A reminder already due when the booking is made is marked as sent at booking. For a 09:00
    // visit booked at 10:15 the day before, it was due at 09:00 that day, so reminderSentAt is the
    // booking time.
    const int64_t reminderDue = start - kDay;
    std::vector<std::string> lockIds;
    // Lock ids derive from the professional and the time span, so an overbook could ask for locks
    // another appointment already holds; it gets none and its lockIds stay empty.
    if (!overbook) lockIds = appointments::slotLockIds(professionalId, start, end);
    const Map& person = patient.record;
    const bool isPrivate = person.find("isPrivate")->asBool();
    const Value insurerId = isPrivate ? Value() : *person.find("insurerId");

    Map appointment{
        {"professionalId", professionalId},
        {"professionalName", staff_.professionalNames[professional]},
        {"patientDni", patient.dni},
        {"patientName",
         person.find("lastName")->asString() + ", " + person.find("firstName")->asString()},
        {"patientPhone", *person.find("phoneE164")},
        {"typeId", minutes == 30 ? "primera" : "control"},
        {"typeName", minutes == 30 ? "Primera vez" : "Control"},
        {"room", "Consultorio " + std::to_string(professional % 3 + 1)},
        {"startsAt", at(start)},
        {"endsAt", at(end)},
        {"localDate", date},
        {"status", "RESERVADO"},
        {"source", "SECRETARIA"},
        {"isOverbook", overbook},
        {"lockIds", Array(lockIds.begin(), lockIds.end())},
        {"insurerId", insurerId},
        {"insurerName", isPrivate ? Value("Particular") : *person.find("insurerName")},
        {"memberNumber", *person.find("memberNumber")},
        {"copay", isPrivate ? Value() : Value(1500)},
        {"reason", ids_.chance(30) ? Value("Control anual") : Value()},
        {"reminderDueAt", at(reminderDue)},
        {"reminderSentAt", reminderDue > booked ? Value() : at(booked)},
        {"createdBy", desk},
        {"updatedBy", desk},
        {"createdAt", at(booked)},
        {"updatedAt", at(booked)},
    };
    rows_.insert(path, appointment, booked);
    // A cancellation releases the slot locks, so a cancelled appointment leaves none behind.
    for (const std::string& lockId :
         outcome == Outcome::kCancelled ? std::vector<std::string>() : lockIds) {
      rows_.insert(documentPath(appointments::kSlotLocks, lockId),
                   Map{{"appointmentId", id}, {"createdAt", at(booked)}}, booked);
    }
    rows_.insert(documentPath(appointments::kPublicLinks, ids_.publicToken()),
                 Map{{"orgId", "local"},
                     {"appointmentId", id},
                     {"expiresAt", at(locale::plusPracticeDays(end, 1))}},
                 booked);
    rows_.insert(documentPath(appointments::kAuditLog, ids_.autoId()),
                 Map{{"uid", desk},
                     {"action", "appointment.create"},
                     {"entity", "appointment"},
                     {"entityId", id},
                     {"at", at(booked)}},
                 booked);
    // The null origin marks the creation, and event then leaves the "from" field out.
    event(path, nullptr, "RESERVADO", desk, booked);

    const std::string& doctor = staff_.memberOfProfessional[professional];
    // Copies the old status before overwriting it, so each event starts where the previous one
    // ended. A null stamp means the status has no time field of its own.
    const auto change = [&](const char* status, const char* stamp, const std::string& who,
                            int64_t when) {
      const std::string from = appointment.find("status")->asString();
      appointment.set("status", status);
      if (stamp != nullptr) appointment.set(stamp, at(when));
      appointment.set("updatedAt", at(when));
      appointment.set("updatedBy", who);
      event(path, &from, status, who, when);
    };
    switch (outcome) {
      case Outcome::kBooked:
        break;
      case Outcome::kConfirmed:
        change("CONFIRMADO", "confirmedAt", desk, start - kDay);
        break;
      case Outcome::kAttended:
        // One attended visit in ten was never confirmed; its arrival event then goes from
        // RESERVADO straight to EN_SALA, since change reads the current status.
        if (ids_.chance(90)) change("CONFIRMADO", "confirmedAt", desk, start - kDay);
        // A visit from 09:00 to 09:15 arrives at 08:50, is called at 09:05 and finishes at 09:20.
        // The desk records the arrival, the doctor the other two.
        change("EN_SALA", "arrivedAt", desk, start - 10 * kMinute);
        change("EN_ATENCION", "calledAt", doctor, start + 5 * kMinute);
        change("ATENDIDO", "finishedAt", doctor, end + 5 * kMinute);
        break;
      case Outcome::kAbsent:
        change("AUSENTE", nullptr, desk, end + 30 * kMinute);
        ++patient.absences;
        break;
      case Outcome::kCancelled: {
        // Handled apart from change because a cancellation also sets a reason, clears the lock ids
        // and adds its own audit entry.
        const int64_t when = start - 2 * kDay;
        const bool byPatient = ids_.chance(70);
        const std::string from = appointment.find("status")->asString();
        appointment.set("status", byPatient ? "CANCELADO_PACIENTE" : "CANCELADO_CONSULTORIO");
        appointment.set("cancelReason", byPatient ? Value("Viaja") : Value());
        // Matches the lock rows, which were not inserted for this outcome.
        appointment.set("lockIds", Array());
        appointment.set("updatedBy", desk);
        appointment.set("updatedAt", at(when));
        rows_.insert(documentPath(appointments::kAuditLog, ids_.autoId()),
                     Map{{"uid", desk},
                         {"action", "appointment.cancel"},
                         {"entity", "appointment"},
                         {"entityId", id},
                         {"at", at(when)}},
                     when);
        event(path, &from, appointment.find("status")->asString().c_str(), desk, when);
        break;
      }
    }
    // A booking that stayed as booked already has its final row.
    if (outcome != Outcome::kBooked) rows_.update(path, appointment);
  }

  void event(const std::string& appointmentPath, const std::string* from, const char* to,
             const std::string& actor, int64_t when) {
    Map record;
    if (from != nullptr) record.set("from", *from);
    record.set("to", to);
    record.set("actorUid", actor);
    record.set("actorKind", "USER");
    record.set("at", at(when));
    rows_.insert(appointmentPath + "/events/" + ids_.autoId(), record, when);
  }

  RowWriter& rows_;
  const Staff& staff_;
  const HistoryShape& shape_;
  IdSource ids_;
  std::vector<Patient> patients_;
  int64_t written_ = 0;
};

// Works out each year's holidays once and keeps them in the caller's map, since the day loop asks
// again for date after date of the same year.
bool isHoliday(const std::string& date, std::unordered_map<int, Map>& years) {
  const int year = std::stoi(date.substr(0, 4));
  auto it = years.find(year);
  if (it == years.end()) it = years.emplace(year, appointments::holidaysForYear(year)).first;
  return appointments::holidayNameIn(it->second, date).has_value();
}

}  // namespace

// Reads the real clock, unlike the history itself, and gives the date in the practice's time zone.
std::string practiceToday() { return locale::todayInPractice(SystemClock().nowMillis()); }

HistoryFigures writePracticeHistory(const fs::path& dataDir, const HistoryShape& shape) {
  // Checked before any file is removed, so a malformed date leaves an existing database untouched.
  // The day loop also relies on this format to compare dates as text.
  if (!locale::isIsoDate(shape.today)) throw std::runtime_error("historia: falta el día de hoy");
  fs::create_directories(dataDir);
  // The side files go too, because a write-ahead log left from the old database must not sit
  // beside a new one. Removing a missing file is not an error.
  for (const char* name : {"quelvo.db", "quelvo.db-wal", "quelvo.db-shm"}) {
    fs::remove(dataDir / name);
  }
  // Adds a leap day for every four full years: 10 years give 3650 + 2 = 3652 days.
  const int yearDays = 365 * shape.years + shape.years / 4;
  const std::string firstDay = locale::addDays(shape.today, -yearDays);

  quelvo::testing::FakeClock clock{locale::practiceInstant(firstDay, 9 * 60)};
  Staff staff;
  {
    // The braces end the store and then its connection before RowWriter opens the file, which
    // needs to be alone on it to leave WAL mode.
    std::unique_ptr<LocalDb> db = LocalDb::open(dataDir);
    Store store(clock);
    // The database's lookups exist before the history goes in, as in a file the program kept.
    appointments::declareStoreLayout(store);
    store.open(*db);
    staff = writePractice(store, clock, shape, firstDay);
  }

  HistoryFigures figures;
  RowWriter rows(dataDir / LocalDb::kFileName);
  HistoryWriter history(rows, staff, shape);
  // A practice with 80 appointments a day gets 28,000 patients. With zero years there are none,
  // and the day loop below is skipped as well, so nothing picks from an empty list.
  const int patients = shape.years > 0 ? shape.appointmentsPerDay * 350 : 0;
  history.writePatients(patients, locale::practiceInstant(firstDay, 9 * 60));
  std::unordered_map<int, Map> holidays;
  if (shape.years > 0) {
    const std::string lastDay = locale::addDays(shape.today, shape.daysAhead);
    // ISO dates sort as text in calendar order, and the last day is included.
    for (std::string date = firstDay; date <= lastDay; date = locale::addDays(date, 1)) {
      const int weekday = locale::weekdayOf(date);
      const bool weekend = weekday == 0 || weekday == 6;
      if ((weekend && !shape.everyDay) || isHoliday(date, holidays)) continue;
      // Today does not count as past, so its appointments are still booked or confirmed.
      history.writeDay(date, date < shape.today);
    }
  }
  // Must come before finish, so that the updated counts are part of the transaction and of the
  // measured bytes.
  history.finishPatients();
  rows.finish(figures);
  // Counts the appointments actually laid, without those dropped for not fitting the day.
  figures.appointments = history.written();
  figures.patients = patients;
  figures.frontDeskMemberId = staff.frontDeskId;
  return figures;
}

}  // namespace quelvo::history
