// Fuzzes the command table's dispatch: any command name and any argument text, sent by a page
// where nobody is signed in, then by one where each role is: the administrator, the front desk
// and a professional. Every call answers one reply, {"ok": …} or {"error": …}, that the page can
// read, never crashes, hangs or leaks, and a refused call writes nothing but what records the
// refused attempt: a wrong or locked-out PIN counted, and its line in the activity record. Each
// call meets the same practice, held by a memory backend: no database file, dialog or outside
// program is reachable (the file commands answer "La base está cerrada.").
//
// Input: the command name, a line break, then the argument text; without a line break the
// whole input is the name and the arguments are empty. With QUELVO_FUZZ_ECHO set, each reply
// goes to standard error, to see what a seed reaches:
//   QUELVO_FUZZ_ECHO=1 build-sanitize/tests/fuzz/command_fuzzer tests/fuzz/seeds/command/*.txt
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/fake_platform.h"
#include "core/app/command_table.h"
#include "core/app/commands.h"
#include "core/store/json.h"
#include "core/store/memory_backend.h"
#include "testing/fake_clock.h"
#include "testing/small_practice.h"

using namespace quelvo;

namespace {

// Friday 2026-02-27 10:00 in Buenos Aires.
constexpr int64_t kNow = 1772197200000;

std::map<std::string, std::string> practiceRows() {
  std::map<std::string, std::string> rows = {
      {"orgs/local", R"({"name":"Consultorio Sur","active":true,"phone":"11 4444-5555",)"
                     R"("address":"Av. Corrientes 1234","settings":{"reminderHoursBefore":24}})"},
      {"orgs/local/professionals/p1",
       R"({"firstName":"Laura","lastName":"Gómez","active":true,"specialties":["Clínica"],)"
       R"("schedule":[{"weekday":1,"start":"09:00","end":"13:00","slotMin":15,)"
       R"("maxOverbooks":2,"validFrom":"2026-01-01"}],"insurers":{"osde":{"name":"OSDE"}}})"},
      {"orgs/local/professionals/p2",
       R"({"firstName":"Pablo","lastName":"Ruiz","active":true,"schedule":[]})"},
      {"orgs/local/appointmentTypes/control",
       R"({"name":"Control","durationMin":15,"active":true})"},
      {"orgs/local/insurers/osde", R"({"name":"OSDE","plans":["210","310"],"active":true})"},
      {"orgs/local/patients/30111222",
       R"({"dni":"30111222","firstName":"María","lastName":"Pérez","phoneE164":"+5491123456789",)"
       R"("email":null,"insurerId":"osde","isPrivate":false,"noShowCount":0})"},
      {"orgs/local/appointments/a1",
       R"({"professionalId":"p1","patientDni":"30111222","status":"RESERVADO",)"
       R"("localDate":"2026-03-02","lockIds":["p1_202603021000"],)"
       R"("startsAt":{"__ts":1772456400000},"endsAt":{"__ts":1772457300000}})"},
      {"orgs/local/slotLocks/p1_202603021000", R"({"appointmentId":"a1"})"},
  };
  for (const testing::Document& document : testing::members({
           {.id = "u-admin", .fullName = "Zoe Dueña", .role = "ADMIN", .dueno = true},
           {.id = "u-desk", .fullName = "Ana Sec"},
           {.id = "u-doc", .fullName = "Laura Gómez", .role = "MEDICO", .professionalId = "p1"},
       })) {
    rows[document.path] = encodeDocument(document.data);
  }
  return rows;
}

// Who the page of each call has signed in: nobody, then each role.
constexpr const char* kCallers[] = {"", "u-admin", "u-desk", "u-doc"};

// One table for the whole run, over services that every call puts back as they were: the
// practice as a boot leaves it (booting again only after a call wrote something), nobody
// locked out, the clock at kNow, and a fresh page where `memberId` is signed in.
class Program {
 public:
  Program() : backend_(practiceRows()) {
    services_.clock = &clock_;
    services_.platform = &platform_;
    services_.storeBackend = &backend_;
    table_ = app::buildCommandTable(services_);
    boot();
    bootedRows_ = backend_.rows();  // with the holiday calendar the first boot wrote
    commitsAtBoot_ = backend_.commitCount();
  }

  std::string call(std::string_view name, std::string_view args, const std::string& memberId) {
    if (backend_.commitCount() != commitsAtBoot_ || !services_.store) {
      backend_ = MemoryBackend(bootedRows_);
      boot();
      commitsAtBoot_ = backend_.commitCount();
    }
    clock_.set(kNow);
    services_.pinLockout = identity::PinLockout();
    platform_.calls.clear();
    identity::PageSession page;
    page.push = [](const std::string& json) {
      if (json.empty() || json.front() != '{') __builtin_trap();
    };
    page.memberId = memberId;
    page.signedInHere = memberId;
    const int commitsBefore = backend_.commitCount();
    const std::map<std::string, std::string> rowsBefore = backend_.rows();
    std::string reply = table_->call(page, name, args);
    // A refusal is all-or-nothing too: not a single write behind an error, but the count and
    // the record of a refused PIN.
    if (reply.starts_with("{\"error\":") && backend_.commitCount() != commitsBefore &&
        !onlyRecordsTheAttempt(name, rowsBefore)) {
      __builtin_trap();
    }
    return reply;
  }

 private:
  // Whether the rows that changed since `before` are only PIN records and the activity record,
  // after a command that checks a PIN.
  bool onlyRecordsTheAttempt(std::string_view name,
                             const std::map<std::string, std::string>& before) const {
    if (name != "signInWithPin" && name != "changeMyPin") return false;
    const std::map<std::string, std::string>& after = backend_.rows();
    auto recordsIt = [](const std::string& path) {
      return path.starts_with("_auth/") || path.starts_with("orgs/local/activityLog/");
    };
    for (const auto& [path, text] : after) {
      auto was = before.find(path);
      if ((was == before.end() || was->second != text) && !recordsIt(path)) return false;
    }
    for (const auto& [path, text] : before) {
      if (!after.contains(path) && !recordsIt(path)) return false;
    }
    return true;
  }

  void boot() {
    identity::PageSession page;
    if (!table_->call(page, "boot", "{}").starts_with("{\"ok\":")) __builtin_trap();
  }

  MemoryBackend backend_;
  std::map<std::string, std::string> bootedRows_;
  int commitsAtBoot_ = 0;
  quelvo::testing::FakeClock clock_{kNow};
  app::FakePlatform platform_;
  app::Services services_;
  std::unique_ptr<app::CommandTable> table_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t lineBreak = input.find('\n');
  const std::string_view name = input.substr(0, lineBreak);
  const std::string_view args =
      lineBreak == std::string_view::npos ? std::string_view() : input.substr(lineBreak + 1);

  static Program program;
  static const bool echo = std::getenv("QUELVO_FUZZ_ECHO") != nullptr;
  for (const char* caller : kCallers) {
    const std::string reply = program.call(name, args, caller);
    if (echo) {
      std::fprintf(stderr, "%s %.*s -> %s\n", *caller != '\0' ? caller : "(nadie)",
                   static_cast<int>(name.size()), name.data(), reply.c_str());
    }
    if (!reply.starts_with("{\"ok\":") && !reply.starts_with("{\"error\":{")) __builtin_trap();
    decodeDocument(reply);  // every reply is JSON the page can read
  }
  return 0;
}
