// CommandTable: the one allow-listed table through which a page reaches the core. Each row is
// a command name, what it answers, who may call it, the arguments it takes and its handler. `call`
// takes the page's JSON argument text and answers JSON reply text:
//   {"ok": result}  or  {"error": {"code": …, "message": "…"}}  (no "code" for host failures).
// For every call the table, in this order: finds the row ("unavailable" when there is none),
// reads the argument object, refuses a text in it longer than its bound, checks the row's access
// (reading the calling member from the store each time), decodes the arguments into the row's
// struct, and runs the handler. It never throws. Single-threaded: call it from the core's thread
// only.
//
// Adding a command is adding a row, in its subsystem's add…Commands (app/*_commands.cc):
//   struct BackupArgs { std::string dest; };
//   table.add(Row<BackupArgs>{
//       .name = "db_backup",
//       .result = wire::null(),
//       .access = Access::admin("Solo Administración maneja las copias de la base."),
//       .args = {Arg<BackupArgs>("dest", &BackupArgs::dest).nonEmpty()},
//       .run = [](CommandContext& call, const BackupArgs& args) -> Value { … },
//   });
// The access is Access::anyone(), Access::member() or Access::admin(), with the refusal text
// where it differs; call.caller() is the checked member. The arguments' kinds follow from the
// struct's member types (core/app/arguments.h); a domain request struct can be the row's struct.
// `result` is the shape of what `run` answers (core/app/wire_type.h): the page's types are
// written from it (web/make_contract.mjs), and the contract test checks each sample
// reply against it. Then give the command a sample call in
// tests/core/app/command_contract_test.cc and run `node web/make_contract.mjs`.
#ifndef QUELVO_CORE_APP_COMMAND_TABLE_H_
#define QUELVO_CORE_APP_COMMAND_TABLE_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/arguments.h"
#include "core/app/services.h"
#include "core/identity/caller.h"
#include "core/identity/page_session.h"
#include "core/store/value.h"

namespace quelvo::app {

inline constexpr char kSignInMessage[] = "Ingresá con tu PIN.";
inline constexpr char kUsersAdminOnly[] = "Solo Administración maneja los usuarios.";

// Who may call a row. There is no default: every row states its access.
class Access {
 public:
  enum class Level { kAnyone, kMember, kAdmin };

  // Also before anyone signs in: boot, sign-in, first-run setup, reads, platform services.
  static Access anyone() { return Access(Level::kAnyone, ""); }
  // An active member signed in on the page; `refusal` ("permission-denied") otherwise.
  static Access member(std::string refusal = kSignInMessage) {
    return Access(Level::kMember, std::move(refusal));
  }
  // An active member with the role "ADMIN": kSignInMessage when nobody active is signed in,
  // `refusal` ("permission-denied") for the other roles.
  static Access admin(std::string refusal = kUsersAdminOnly) {
    return Access(Level::kAdmin, std::move(refusal));
  }

  Level level() const { return level_; }
  const std::string& refusal() const { return refusal_; }
  // "anyone", "member" or "admin".
  std::string_view name() const;

 private:
  Access(Level level, std::string refusal) : level_(level), refusal_(std::move(refusal)) {}

  Level level_;
  std::string refusal_;
};

// What a handler gets besides its arguments: the process-wide services, the calling page and,
// for member and administrator rows, the calling member.
class CommandContext {
 public:
  CommandContext(Services& services, identity::PageSession& page,
                 std::optional<identity::Caller> caller)
      : services(services), page(page), caller_(std::move(caller)) {}

  Services& services;
  identity::PageSession& page;

  // The member the table checked; only for rows whose access is member or admin
  // (std::logic_error otherwise).
  const identity::Caller& caller() const;
  // The store `boot` opened; "failed-precondition" before the page has booted.
  Store& store() const;
  // The clock read once for the whole call: every "now" of one command is the same instant.
  int64_t now();

 private:
  std::optional<identity::Caller> caller_;
  std::optional<int64_t> now_;
};

// A handler's struct for commands that take no arguments.
struct NoArgs {};

// One row. `Args` is the struct the handler receives, filled by `args`.
template <typename Args>
struct Row {
  std::string name;
  // What `run` answers, inside {"ok": …}. Every row of the program states it (its contract
  // test checks); a row without one is told to the page as any value.
  std::optional<WireType> result;
  Access access;
  std::vector<Arg<Args>> args;
  std::function<Value(CommandContext& call, const Args& args)> run;
};

// A row as --list-commands shows it; `group` is the subsystem that added it.
struct RowInfo {
  std::string name;
  Access access;
  std::vector<ArgInfo> args;
  std::optional<WireType> result;
  std::string group;
};

// "bookAppointment member professionalId:text … typeId:text? durationMin:number?": the name,
// the access and each argument with its kind, "?" after an optional one.
std::string describeRow(const RowInfo& row);

class CommandTable {
 public:
  // Pages may not send more than this many bytes of arguments in one call.
  static constexpr size_t kMaxArgumentBytes = 4u << 20;
  // Nor any text longer than this many characters (a name, a DNI, a phone, an id, …), but for
  // the few fields long by nature (an address, a reason, a map link, a list of plans).
  static constexpr size_t kMaxTextCharacters = 200;
  static constexpr size_t kMaxLongTextCharacters = 2000;

  explicit CommandTable(Services& services) : services_(services) {}
  CommandTable(const CommandTable&) = delete;
  CommandTable& operator=(const CommandTable&) = delete;

  // A name added twice, two arguments of one name or a row without handler are programming
  // errors (std::logic_error).
  template <typename Args>
  void add(Row<Args> row) {
    RowInfo info{std::move(row.name), std::move(row.access), {}, std::move(row.result), group_};
    for (const Arg<Args>& arg : row.args) info.args.push_back(arg.info());
    if (!row.run) throw std::logic_error("comando sin función: " + info.name);
    addRow(std::move(info), [args = std::move(row.args), run = std::move(row.run)](
                                CommandContext& call, const Map& sent) {
      return run(call, decodeArguments(args, sent));
    });
  }

  // Runs `add` with its rows marked as `group`'s (a subsystem's name: "appointments", "db").
  void addGroup(std::string group, void (*add)(CommandTable&));

  bool has(std::string_view name) const;
  // Every row, sorted by name.
  std::vector<RowInfo> rows() const;

  std::string call(identity::PageSession& page, std::string_view name, std::string_view argsJson);

 private:
  struct Command {
    RowInfo info;
    std::function<Value(CommandContext&, const Map&)> run;
  };

  void addRow(RowInfo info, std::function<Value(CommandContext&, const Map&)> run);
  // The calling member when the row needs one; throws the row's refusal.
  std::optional<identity::Caller> checkAccess(const Access& access,
                                              const identity::PageSession& page) const;
  // What follows every call, answered or refused.
  void finishCall(identity::PageSession& page, const std::string& memberBefore);

  Services& services_;
  std::map<std::string, Command, std::less<>> commands_;
  std::string group_;  // of the rows being added
};

// Reply text builders, shared by the table and the host's own failures.
std::string okReply(const Value& result);
std::string errorReply(const std::string& message);  // no code
std::string errorReply(const std::string& code, const std::string& message);
std::string errorReply(int code, const std::string& message);

}  // namespace quelvo::app

#endif  // QUELVO_CORE_APP_COMMAND_TABLE_H_
