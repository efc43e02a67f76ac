// CommandTable: the one allow-listed table through which a page reaches the core. Each row is a
// command name, its handler and whether it needs a signed-in member. `call` takes the page's
// JSON argument text and answers JSON reply text:
//   {"ok": result}  or  {"error": {"code": …, "message": "…"}}  (no "code" for host failures).
// It never throws. Single-threaded: call it from the host's main thread only.
#ifndef QUELVO_CORE_APP_COMMAND_TABLE_H_
#define QUELVO_CORE_APP_COMMAND_TABLE_H_

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/services.h"
#include "core/identity/page_session.h"
#include "core/store/value.h"

namespace quelvo {
class Store;
}  // namespace quelvo

namespace quelvo::app {

// What a handler gets: the process-wide services, the calling page and its arguments (always a
// JSON object; an empty one when the page sent none).
struct CommandContext {
  Services& services;
  identity::PageSession& page;
  const Map& args;
};

// The store `boot` opened; "failed-precondition" before the page has booted.
Store& openStore(CommandContext& context);

using Handler = std::function<Value(CommandContext&)>;

struct Command {
  std::string name;
  Handler handler;
  bool needsMember = false;
};

class CommandTable {
 public:
  // Pages may not send more than this many bytes of arguments in one call.
  static constexpr size_t kMaxArgumentBytes = 4u << 20;

  explicit CommandTable(Services& services) : services_(services) {}
  CommandTable(const CommandTable&) = delete;
  CommandTable& operator=(const CommandTable&) = delete;

  // Adding a name twice is a programming error (throws std::logic_error).
  void add(Command command);
  bool has(std::string_view name) const;
  // Sorted command names, for --list-commands.
  std::vector<std::string> names() const;

  std::string call(identity::PageSession& page, std::string_view name, std::string_view argsJson);

 private:
  void runDeferred();

  Services& services_;
  std::map<std::string, Command, std::less<>> commands_;
};

// Reply text builders, shared by the table and the host's own failures.
std::string okReply(const Value& result);
std::string errorReply(const std::string& message);  // no code
std::string errorReply(const std::string& code, const std::string& message);
std::string errorReply(int code, const std::string& message);

}  // namespace quelvo::app

#endif  // QUELVO_CORE_APP_COMMAND_TABLE_H_
