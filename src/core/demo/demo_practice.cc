#include "core/demo/demo_practice.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "core/appointments/booking.h"
#include "core/appointments/change_trigger.h"
#include "core/appointments/holiday_seed.h"
#include "core/appointments/patients.h"
#include "core/appointments/records.h"
#include "core/appointments/status_change.h"
#include "core/appointments/store_layout.h"
#include "core/base/clock.h"
#include "core/base/store_error.h"
#include "core/demo/sample_names.h"
#include "core/identity/caller.h"
#include "core/identity/member_admin.h"
#include "core/identity/page_session.h"
#include "core/identity/sign_in.h"
#include "core/locale/practice_time.h"
#include "core/practice/practice_setup.h"
#include "core/practice/starter_catalog.h"
#include "core/store/store.h"
#include "core/store/store_refs.h"

namespace quelvo::demo {
namespace {

constexpr int64_t kMinute = 60'000;
constexpr int kDaysAround = 7;  // days before and after today that hold appointments
constexpr int kPatients = 300;

// The demonstration's own time: each operation runs at the moment it would have happened.
class DemoClock final : public Clock {
 public:
  int64_t nowMillis() const override { return now; }
  int64_t now = 0;
};

struct HoursPlan {
  std::vector<int> weekdays;  // 0 is Sunday
  int start;                  // minutes of the day
  int end;
};

struct ProfessionalPlan {
  const char* id;
  const char* firstName;
  const char* lastName;
  const char* specialty;
  const char* color;
  const char* license;
  const char* room;
  int slotMin;
  int maxOverbooks;
  // Every day of the week has someone working; the day the demonstration opens, everyone does
  // (see worksOn), so no column opens empty.
  std::vector<HoursPlan> hours;
  std::vector<std::pair<const char*, int>> insurers;  // id and copay
};

const std::vector<ProfessionalPlan>& professionals() {
  static const std::vector<ProfessionalPlan> plans = {
      {"p1",
       "Martín",
       "Rodríguez",
       "Clínica médica",
       "#0f766e",
       "MN 84512",
       "Consultorio 1",
       15,
       2,
       {{{1, 2, 3, 4, 5, 6}, 8 * 60, 13 * 60}},
       {{"osde", 1500}, {"swiss", 2000}, {"galeno", 0}, {"pami", 0}}},
      {"p2",
       "Ana",
       "Paz",
       "Pediatría",
       "#b45309",
       "MN 90233",
       "Consultorio 2",
       15,
       1,
       {{{0}, 9 * 60, 13 * 60}, {{1, 2, 3, 4, 5}, 14 * 60, 19 * 60}},
       {{"osde", 1800}, {"medife", 1200}, {"omint", 2500}}},
      {"p3",
       "Julián",
       "Ferreyra",
       "Cardiología",
       "#7c3aed",
       "MN 77105",
       "Consultorio 3",
       30,
       1,
       {{{0, 1, 2, 3, 4, 5, 6}, 10 * 60, 17 * 60}},
       {{"osde", 3000}, {"swiss", 3000}, {"ioma", 0}}},
  };
  return plans;
}

constexpr std::array kPatientInsurers = {"",       "osde",  "osde", "swiss", "galeno",
                                         "medife", "omint", "ioma", "pami",  ""};

// The plans as written on `date`: a professional who does not work that weekday works it with
// the hours of their first band, so each column of the day the demonstration opens has its
// cards inside its working hours.
std::vector<ProfessionalPlan> worksOn(const std::string& date) {
  const int weekday = locale::weekdayOf(date);
  std::vector<ProfessionalPlan> plans = professionals();
  for (ProfessionalPlan& plan : plans) {
    const bool works =
        std::any_of(plan.hours.begin(), plan.hours.end(), [&](const HoursPlan& hours) {
          return std::find(hours.weekdays.begin(), hours.weekdays.end(), weekday) !=
                 hours.weekdays.end();
        });
    if (!works) plan.hours.push_back({{weekday}, plan.hours.front().start, plan.hours.front().end});
  }
  return plans;
}

Array scheduleOf(const ProfessionalPlan& plan, const std::string& validFrom) {
  struct Rule {
    int weekday;
    int start;
    int end;
  };
  std::vector<Rule> rules;
  for (const HoursPlan& hours : plan.hours) {
    for (int weekday : hours.weekdays) rules.push_back({weekday, hours.start, hours.end});
  }
  std::sort(rules.begin(), rules.end(), [](const Rule& a, const Rule& b) {
    return a.weekday != b.weekday ? a.weekday < b.weekday : a.start < b.start;
  });
  Array schedule;
  for (const Rule& rule : rules) {
    schedule.push_back(Map{{"weekday", rule.weekday},
                           {"start", locale::minutesClock(rule.start)},
                           {"end", locale::minutesClock(rule.end)},
                           {"slotMin", plan.slotMin},
                           {"maxOverbooks", plan.maxOverbooks},
                           {"room", plan.room},
                           {"validFrom", validFrom}});
  }
  return schedule;
}

Map professionalRecord(const ProfessionalPlan& plan, const std::string& validFrom) {
  const std::vector<practice::CatalogRecord> catalog = practice::starterInsurers();
  Map insurers;
  for (const auto& [id, copay] : plan.insurers) {
    for (const practice::CatalogRecord& record : catalog) {
      if (record.id == id)
        insurers.set(id, Map{{"name", *record.fields.find("name")}, {"copay", copay}});
    }
  }
  return Map{{"firstName", plan.firstName},
             {"lastName", plan.lastName},
             {"licenseNational", plan.license},
             {"specialties", Array{plan.specialty}},
             {"color", plan.color},
             {"onlineBooking", false},
             {"active", true},
             {"schedule", scheduleOf(plan, validFrom)},
             {"insurers", std::move(insurers)}};
}

// One booked appointment, to settle later.
struct Booked {
  std::string id;
  std::string professionalId;
  std::string date;
  int64_t start;
  int64_t end;
  bool overbook;
};

class DemoWriter {
 public:
  DemoWriter(StoreBackend& backend, int64_t nowMillis)
      : today_(locale::todayInPractice(nowMillis)),
        plans_(worksOn(today_)),
        opensAt_(nowMillis),
        store_(clock_),
        db_(store_),
        random_(2026) {
    clock_.now = nowMillis;
    appointments::declareStoreLayout(store_);
    store_.open(backend);
    stopTrigger_ = appointments::startAppointmentChangeTrigger(store_);
  }
  ~DemoWriter() { stopTrigger_(); }

  DemoPractice write() {
    const std::string firstDay = locale::addDays(today_, -kDaysAround);
    at(locale::practiceInstant(locale::addDays(firstDay, -30), 9 * 60));
    writePractice(locale::addDays(firstDay, -30));
    writePeople();
    writePatients();
    for (int offset = -kDaysAround; offset <= kDaysAround; ++offset) {
      bookDay(locale::addDays(today_, offset));
    }
    settle();
    return practice_;
  }

 private:
  void at(int64_t millis) { clock_.now = millis; }
  // Nothing is dated after the moment the demonstration opens: a time still to come is moved
  // back to `minutesAgo` before it, so a demonstration opened early in the morning shows the
  // same working day, already under way.
  int64_t notAfterNow(int64_t planned, int minutesAgo) const {
    return std::min(planned, opensAt_ - minutesAgo * kMinute);
  }
  // Runs the deferred work an operation left (the change trigger's commit) at its own moment.
  void done() { store_.runDeferred(); }
  size_t below(size_t n) { return random_() % n; }
  bool chance(int percent) { return below(100) < static_cast<size_t>(percent); }

  void writePractice(const std::string& validFrom) {
    practice::SetupRequest setup;
    setup.practice = {kDemoPracticeName, "011 4555-0101", "Av. Rivadavia 5100, CABA",
                      "turnos@consultoriodelparque.com.ar"};
    setup.starterCatalog = true;
    practice::createPractice(store_, setup);
    // The calendar of every year the two weeks touch, as the program keeps it.
    appointments::seedHolidays(store_, locale::practiceInstant(validFrom, 12 * 60));
    std::vector<Write> writes;
    for (const ProfessionalPlan& plan : plans_) {
      writes.push_back(Write::set(documentPath(appointments::kProfessionals, plan.id),
                                  professionalRecord(plan, validFrom)));
    }
    store_.commit(writes);
    done();
  }

  void writePeople() {
    identity::PageSession page;
    const std::string owner =
        identity::createOwner(store_, page, "Laura Giménez", "1111", std::nullopt);
    deskId_ = identity::inviteMember(store_, {"Marta Suárez", "2222", "SECRETARIA", {}});
    doctorId_ = identity::inviteMember(store_, {"Martín Rodríguez", "3333", "MEDICO", "p1"});
    practice_.pins = {{owner, "1111"}, {deskId_, "2222"}, {doctorId_, "3333"}};
    desk_ = *identity::activeCaller(store_, deskId_);
    done();
  }

  void writePatients() {
    for (int i = 0; i < kPatients; ++i) {
      appointments::PatientForm form;
      form.dni = std::to_string(20100000 + i * 7919 % 17000000 + i);
      form.firstName = kFirstNames[below(kFirstNames.size())];
      form.lastName = kLastNames[below(kLastNames.size())];
      if (chance(85)) form.phone = "11 5" + std::to_string(1000000 + i * 37);
      if (chance(35)) form.email = "paciente" + std::to_string(i) + "@correo.com.ar";
      form.insurerId = kPatientInsurers[below(kPatientInsurers.size())];
      if (form.insurerId == "osde") form.plan = "310";
      if (!form.insurerId.empty()) form.memberNumber = std::to_string(60000000 + i * 13);
      form.whatsappConsent = !form.phone.empty() && chance(70);
      appointments::registerPatient(db_, form);
      dnis_.push_back(form.dni);
      done();
    }
  }

  // The day's appointments of each professional who works it: most free starts of their hours
  // taken, and on today one overbook for the first professional.
  void bookDay(const std::string& date) {
    const int weekday = locale::weekdayOf(date);
    // Booked three days ahead, in the morning, as a front desk does.
    at(notAfterNow(locale::practiceInstant(locale::addDays(date, -3), 10 * 60), 240));
    for (const ProfessionalPlan& plan : plans_) {
      for (const HoursPlan& hours : plan.hours) {
        if (std::find(hours.weekdays.begin(), hours.weekdays.end(), weekday) ==
            hours.weekdays.end()) {
          continue;
        }
        for (int minute = hours.start; minute + plan.slotMin <= hours.end; minute += plan.slotMin) {
          if (chance(30)) continue;
          const bool firstVisit = plan.slotMin == 30 || chance(15);
          book(plan.id, date, minute, firstVisit ? "primera" : "control", false);
        }
        if (date == today_ && std::string_view(plan.id) == "p1") {
          book(plan.id, date, hours.start + 60, "control", true);
        }
      }
    }
  }

  void book(const std::string& professionalId, const std::string& date, int minute,
            const char* typeId, bool overbook) {
    appointments::BookingRequest request;
    request.professionalId = professionalId;
    request.patientDni = dnis_[below(dnis_.size())];
    request.startsAt = locale::isoWithOffset(locale::practiceInstant(date, minute));
    request.typeId = std::string(typeId);
    if (overbook) request.isOverbook = true;
    if (chance(20)) request.reason = std::string(chance(50) ? "Control anual" : "Dolor de cabeza");
    try {
      const Value answer = appointments::bookAppointment(db_, desk_, request, clock_.nowMillis());
      const int64_t start = locale::practiceInstant(date, minute);
      const int64_t length = std::string_view(typeId) == "primera" ? 30 * kMinute : 15 * kMinute;
      booked_.push_back({answer.asMap().find("appointmentId")->asString(), professionalId, date,
                         start, start + length, overbook});
    } catch (const StoreError&) {
      // A first visit that runs into the next booked start, a holiday: that time stays free.
    }
    done();
  }

  // Every appointment's life up to today: past ones attended (one absent, one cancelled by the
  // patient), today's in order attended, being seen, waiting and still to come, later ones
  // booked or confirmed (one cancelled by the practice). Today's waiting room holds people who
  // arrived within the last half hour or so, and the ones being seen went in moments ago, whatever
  // the hour the demonstration opens; bookings, confirmations and cancellations come first.
  void settle() {
    std::sort(booked_.begin(), booked_.end(),
              [](const Booked& a, const Booked& b) { return a.start < b.start; });
    bool absent = false;
    bool cancelledByPatient = false;
    bool cancelledByPractice = false;
    std::map<std::string, int> todaySeen;  // today's appointments so far, by professional
    int waiting = 0;                       // today's arrivals still waiting so far
    for (const Booked& appointment : booked_) {
      const std::string& doctor = appointment.professionalId == "p1" ? doctorId_ : deskId_;
      if (appointment.date < today_) {
        if (!cancelledByPatient && appointment.date >= locale::addDays(today_, -3)) {
          cancel(appointment, true);
          cancelledByPatient = true;
        } else if (!absent && appointment.date == locale::addDays(today_, -1)) {
          change(appointment, "AUSENTE", deskId_, appointment.end + 20 * kMinute);
          absent = true;
        } else {
          attend(appointment, doctor);
        }
      } else if (appointment.date == today_) {
        const int seen = todaySeen[appointment.professionalId]++;
        if (appointment.overbook || seen == 3 || seen == 5) {
          // The earlier the appointment, the longer the wait: from over half an hour, which the
          // waiting room marks late, down to a few minutes (at most seven wait).
          change(appointment, "EN_SALA", deskId_, opensAt_ - (34 - 5 * waiting++) * kMinute);
        } else if (seen < 3) {
          attend(appointment, doctor, 200 - 50 * seen);
        } else if (seen == 4) {
          change(appointment, "EN_SALA", deskId_, opensAt_ - 40 * kMinute);
          change(appointment, "EN_ATENCION", doctor, opensAt_ - 15 * kMinute);
        } else if (seen % 2 == 0) {
          confirm(appointment);
        }
      } else if (!cancelledByPractice && appointment.date >= locale::addDays(today_, 2)) {
        cancel(appointment, false);
        cancelledByPractice = true;
      } else if (chance(40)) {
        confirm(appointment);
      }
    }
  }

  void change(const Booked& appointment, const char* status, const std::string& memberId,
              int64_t when) {
    at(when);
    // Each move is written as made on the appointment's own day.
    appointments::changeAppointmentStatus(db_, memberId, appointment.id, status, appointment.date);
    done();
  }
  void confirm(const Booked& appointment) {
    change(appointment, "CONFIRMADO", deskId_,
           notAfterNow(appointment.start - int64_t{20} * 60 * kMinute, 230));
  }
  // Today's attended appointments that are still to come at this hour are moved back to have
  // ended `endedMinutesAgo` before it.
  void attend(const Booked& appointment, const std::string& doctor, int endedMinutesAgo = 0) {
    if (chance(50)) confirm(appointment);
    change(appointment, "EN_SALA", deskId_,
           notAfterNow(appointment.start - 10 * kMinute, endedMinutesAgo + 25));
    change(appointment, "EN_ATENCION", doctor,
           notAfterNow(appointment.start + 2 * kMinute, endedMinutesAgo + 15));
    change(appointment, "ATENDIDO", doctor, notAfterNow(appointment.end, endedMinutesAgo));
  }
  void cancel(const Booked& appointment, bool byPatient) {
    at(notAfterNow(appointment.start - int64_t{26} * 60 * kMinute, 235));
    appointments::CancelRequest request;
    request.appointmentId = appointment.id;
    request.byPatient = byPatient;
    request.reason =
        std::string(byPatient ? "Avisó que no puede venir" : "El profesional no atiende ese día");
    appointments::cancelAppointment(db_, desk_, request);
    done();
  }

  const std::string today_;
  const std::vector<ProfessionalPlan> plans_;
  const int64_t opensAt_;
  DemoClock clock_;
  Store store_;
  StoreRefs db_;
  std::mt19937 random_;
  std::function<void()> stopTrigger_;
  DemoPractice practice_;
  std::string deskId_;
  std::string doctorId_;
  identity::Caller desk_;
  std::vector<std::string> dnis_;
  std::vector<Booked> booked_;
};

}  // namespace

DemoPractice writeDemoPractice(StoreBackend& backend, int64_t nowMillis) {
  DemoWriter writer(backend, nowMillis);
  return writer.write();
}

}  // namespace quelvo::demo
