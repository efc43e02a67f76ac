// The crash checker: runs the crash writer (crash_writer.cc) over and over on the same
// database file and kills it with SIGKILL at a random moment each time, mostly while it
// commits and sometimes while it is still opening the file. After each kill it opens a copy of
// the file with its journals as the program's next start would, for writing, so SQLite first
// rolls back a half-written transaction or replays the log, and proves:
//   - PRAGMA integrity_check answers "ok" and every stored document is readable JSON;
//   - every commit the writer reported as answered, in this run or an earlier one on the same
//     file, is there whole (losses);
//   - no commit is there in part (partial commits): a batch has all its documents or none and
//     its run's "lastBatch" agrees; an appointment that is not cancelled holds its slot locks
//     and each lock names it back, a cancelled one holds none, every lock belongs to a live
//     appointment, and every appointment has its public link and audit entry.
// Then it kills a writer that restores copies over the live file one after another
// (--restore-kills times, a third of --kills unless given) and proves the file is, whole, the
// copy last answered or the one it was restoring: never the old data's log over the new file,
// never a copy in part.
// A fresh file is started every --kills-per-file kills, so a long run stays fast. It prints
// the figures and exits with the verdict of crash_verdict.h: status 1 when anything was lost,
// found in part or damaged, or when the writer never answered a commit. A failing run keeps,
// under its folder, the files of the first kills that found something ("falla-{kill}"), as the
// kill left them, and prints where they are.
//
//   crash_check [--kills N] [--restore-kills N] [--kills-per-file N] [--seed N] [--writer PATH]
//               [--dir PATH]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/base/store_error.h"
#include "core/store/json.h"
#include "crash_layout.h"
#include "crash_verdict.h"

namespace quelvo::crash {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  int kills = 300;
  int killsPerFile = 100;
  int restoreKills = -1;  // kills while restoring copies; a third of --kills when not given
  uint64_t seed = 0;
  fs::path writer;
  fs::path dir;
};

// What the writer said it committed, over every run on the current file.
struct Answered {
  std::set<std::string> singles;           // paths
  std::map<std::string, int64_t> batches;  // prefix -> document count
  std::set<std::string> booked;            // appointment ids
  std::set<std::string> cancelled;         // appointment ids
  size_t size() const { return singles.size() + batches.size() + booked.size() + cancelled.size(); }
};

// ---- running the writer ----

struct Run {
  pid_t pid = -1;
  int out = -1;  // the read end of its standard output
  std::string text;
};

Run startWriter(const Options& options, const fs::path& dir, int64_t run, uint64_t seed,
                bool restoring = false) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    std::perror("pipe");
    std::exit(2);
  }
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    const std::string runText = std::to_string(run);
    const std::string seedText = std::to_string(seed);
    execl(options.writer.c_str(), options.writer.c_str(), dir.c_str(), runText.c_str(),
          seedText.c_str(), restoring ? kRestoringMode : static_cast<char*>(nullptr),
          static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  close(pipeEnds[1]);
  fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
  return Run{pid, pipeEnds[0], {}};
}

// Reads what the writer wrote until `deadline`, or until `until` is in the text; false when the
// writer closed its output (it ended by itself).
bool readUntil(Run& run, Clock::time_point deadline, std::string_view until = {}) {
  char buffer[65536];
  for (;;) {
    if (!until.empty() && run.text.find(until) != std::string::npos) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd wait{run.out, POLLIN, 0};
    int ready = poll(&wait, 1, static_cast<int>(std::max<int64_t>(0, left.count())));
    if (ready == 0) return true;  // the deadline came
    ssize_t n = read(run.out, buffer, sizeof buffer);
    if (n > 0) {
      run.text.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      return false;
    }
  }
}

// Kills the writer and collects every line it managed to write.
void killWriter(Run& run) {
  ::kill(run.pid, SIGKILL);
  int status = 0;
  waitpid(run.pid, &status, 0);
  fcntl(run.out, F_SETFL, 0);
  char buffer[65536];
  ssize_t n;
  while ((n = read(run.out, buffer, sizeof buffer)) > 0)
    run.text.append(buffer, static_cast<size_t>(n));
  close(run.out);
}

// Adds the run's reports to `answered`; a cut line cannot happen (one write per line), so any
// line that does not parse is a fault of its own.
void takeReports(const std::string& text, int64_t run, Answered& answered, Figures& figures) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      figures.problem(figures.partial, "línea de informe cortada: " + text.substr(start));
      break;
    }
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line == "ready") continue;
    char kind = line[0];
    std::string rest = line.size() > 2 ? line.substr(2) : "";
    if (kind == 'S') {
      answered.singles.insert(singlePath(run, std::stoll(rest)));
      ++figures.singles;
    } else if (kind == 'B') {
      size_t space = rest.find(' ');
      answered.batches[batchPrefix(run, std::stoll(rest.substr(0, space)))] =
          std::stoll(rest.substr(space + 1));
      ++figures.batches;
    } else if (kind == 'K') {
      answered.booked.insert(rest);
      ++figures.bookings;
    } else if (kind == 'C') {
      answered.cancelled.insert(rest);
      ++figures.cancellations;
    } else {
      figures.problem(figures.partial, "informe desconocido: " + line);
    }
  }
}

// ---- looking at the file ----

struct FileContent {
  bool missing = false;
  std::string integrity;
  std::unordered_map<std::string, Map> docs;
  std::vector<std::string> unreadable;
};

FileContent readFile(const fs::path& file) {
  FileContent content;
  if (!fs::exists(file)) {
    content.missing = true;
    return content;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    content.integrity = std::string("no abre: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return content;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      if (!content.integrity.empty()) content.integrity += "; ";
      content.integrity += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
  } else {
    content.integrity = sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  if (sqlite3_prepare_v2(db, "SELECT path, data FROM docs", -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::string path = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      std::string_view data(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                            static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
      try {
        content.docs.emplace(std::move(path), decodeDocument(data));
      } catch (const StoreError&) {
        content.unreadable.push_back(std::move(path));
      }
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return content;
}

// The database in `data` as the program's next start finds it. A kill can leave a hot rollback
// journal (while the file is first made) or a log without its index (a restore cut short),
// which only a connection that may write recovers, and a read-only look would call damage. The
// file and its journals are copied to `look` first, so the recovery never touches what the kill
// left, which a failing run keeps.
FileContent readAsOpened(const fs::path& data, const fs::path& look) {
  fs::remove_all(look);
  fs::create_directories(look);
  for (const char* suffix : {"", "-journal", "-wal"}) {
    const std::string name = "quelvo.db" + std::string(suffix);
    std::error_code absent;
    fs::copy_file(data / name, look / name, absent);
  }
  return readFile(look / "quelvo.db");
}

// Keeps what the kill left in `data` as `dir`/falla-{kill} when `figures` gained a problem since
// `problemsBefore`, for the first few such kills.
void keepFailingFile(const fs::path& data, const fs::path& dir, int kill, size_t problemsBefore,
                     const Figures& figures, int& kept) {
  if (figures.seen.size() == problemsBefore || kept >= 5) return;
  std::error_code ignored;
  fs::copy(data, dir / ("falla-" + std::to_string(kill)), fs::copy_options::recursive, ignored);
  ++kept;
}

std::string textOf(const Map& doc, std::string_view key) {
  const Value* value = doc.find(key);
  return value != nullptr && value->isString() ? value->asString() : std::string();
}
int64_t numberOf(const Map& doc, std::string_view key) {
  const Value* value = doc.find(key);
  return value != nullptr && value->isNumber() ? static_cast<int64_t>(value->asNumber()) : -1;
}
std::vector<std::string> lockIdsOf(const Map& appointment) {
  std::vector<std::string> ids;
  const Value* value = appointment.find("lockIds");
  if (value != nullptr && value->isArray()) {
    for (const Value& id : value->asArray()) ids.push_back(id.isString() ? id.asString() : "?");
  }
  return ids;
}
bool isCancelled(const Map& appointment) {
  return textOf(appointment, "status").starts_with("CANCELADO_");
}

// The id after the last "/" of a path in `collection` ("orgs/local/slotLocks"), or nothing.
std::optional<std::string_view> idIn(std::string_view path, std::string_view collection) {
  if (!path.starts_with(collection) || path.size() <= collection.size() + 1 ||
      path[collection.size()] != '/') {
    return std::nullopt;
  }
  std::string_view id = path.substr(collection.size() + 1);
  if (id.find('/') != std::string_view::npos) return std::nullopt;
  return id;
}

void check(const FileContent& file, const Answered& answered, Figures& figures) {
  if (file.missing) {
    // Killed before it made the file: fine while nothing was answered, every answer lost if not.
    if (answered.size() == 0) {
      ++figures.killsBeforeFile;
    } else {
      figures.losses += static_cast<int64_t>(answered.size());
      figures.problem(figures.partial, "el archivo desapareció");
    }
    return;
  }
  if (file.integrity == "ok") {
    ++figures.integrityOk;
  } else {
    figures.problem(figures.partial, "integrity_check: " + file.integrity);
  }
  for (const std::string& path : file.unreadable) {
    figures.problem(figures.partial, "documento ilegible: " + path);
  }

  // Batches, and each run's lastBatch, as the file holds them.
  std::map<std::string, std::pair<int64_t, int64_t>> batches;  // prefix -> (found, of)
  std::map<std::string, int64_t> lastBatch;                    // run path -> highest batch
  std::unordered_map<std::string, const Map*> appointments, locks;
  std::unordered_map<std::string, int> links, creations, cancels;
  for (const auto& [path, doc] : file.docs) {
    if (path.starts_with("crash/") && path.find("/batches/") != std::string::npos) {
      const std::string prefix = path.substr(0, path.rfind('-') + 1);
      auto& [found, of] = batches[prefix];
      ++found;
      of = numberOf(doc, "of");
      std::string run = path.substr(0, path.find("/batches/"));
      lastBatch[run] = std::max(lastBatch[run], numberOf(doc, "batch"));
    } else if (auto id = idIn(path, "orgs/local/appointments")) {
      appointments.emplace(*id, &doc);
    } else if (auto lock = idIn(path, "orgs/local/slotLocks")) {
      locks.emplace(*lock, &doc);
    } else if (idIn(path, "publicLinks")) {
      ++links[textOf(doc, "appointmentId")];
    } else if (idIn(path, "orgs/local/auditLog")) {
      const std::string action = textOf(doc, "action");
      ++(action == "appointment.create" ? creations : cancels)[textOf(doc, "entityId")];
    }
  }
  for (const auto& [prefix, counts] : batches) {
    if (counts.first != counts.second) {
      figures.problem(figures.partial, "lote a medias: " + prefix + "* tiene " +
                                           std::to_string(counts.first) + " de " +
                                           std::to_string(counts.second));
    }
  }
  for (const auto& [run, highest] : lastBatch) {
    auto doc = file.docs.find(run);
    int64_t said = doc == file.docs.end() ? -1 : numberOf(doc->second, "lastBatch");
    if (said != highest) {
      figures.problem(figures.partial, run + ": lastBatch " + std::to_string(said) +
                                           " y el último lote guardado es " +
                                           std::to_string(highest));
    }
  }
  for (const auto& [id, appointment] : appointments) {
    const std::vector<std::string> lockIds = lockIdsOf(*appointment);
    if (isCancelled(*appointment) != lockIds.empty()) {
      figures.problem(figures.partial, "turno " + id + " " + textOf(*appointment, "status") +
                                           " con " + std::to_string(lockIds.size()) + " bloqueos");
    }
    if (isCancelled(*appointment) && cancels[id] != 1) {
      figures.problem(figures.partial, "turno cancelado sin su auditoría: " + id);
    }
    for (const std::string& lockId : lockIds) {
      auto lock = locks.find(lockId);
      if (lock == locks.end() || textOf(*lock->second, "appointmentId") != id) {
        figures.problem(figures.partial, "turno " + id + " sin su bloqueo " + lockId);
      }
    }
    if (links[id] != 1 || creations[id] != 1) {
      figures.problem(figures.partial, "turno " + id + " sin su enlace o su auditoría");
    }
  }
  for (const auto& [lockId, lock] : locks) {
    const std::string owner = textOf(*lock, "appointmentId");
    auto appointment = appointments.find(owner);
    bool listed = false;
    if (appointment != appointments.end()) {
      for (const std::string& id : lockIdsOf(*appointment->second)) listed |= id == lockId;
    }
    if (!listed) figures.problem(figures.partial, "bloqueo " + lockId + " sin su turno " + owner);
  }
  for (const auto& [id, count] : links) {
    if (!appointments.contains(id)) figures.problem(figures.partial, "enlace sin turno: " + id);
  }

  // Every answered commit, whole.
  figures.verifications += static_cast<int64_t>(answered.size());
  for (const std::string& path : answered.singles) {
    if (!file.docs.contains(path)) figures.problem(figures.losses, "perdido: " + path);
  }
  for (const auto& [prefix, count] : answered.batches) {
    auto found = batches.find(prefix);
    if (found == batches.end() || found->second.first != count) {
      figures.problem(figures.losses, "perdido: lote " + prefix + "*");
    }
  }
  for (const std::string& id : answered.booked) {
    if (!appointments.contains(id)) figures.problem(figures.losses, "perdido: turno " + id);
  }
  for (const std::string& id : answered.cancelled) {
    auto appointment = appointments.find(id);
    if (appointment == appointments.end() || !isCancelled(*appointment->second)) {
      figures.problem(figures.losses, "perdida: cancelación de " + id);
    }
  }
}

// ---- kills during restores ----

// What the file must hold after a kill while restoring: one copy whole (its marker and exactly
// its documents), and that copy the last one answered or the one after it, which the kill may
// have cut short. Before the first restore of a file, the empty database it started as.
void checkRestored(const FileContent& file, const std::string& lastKnown, std::string& inPlace,
                   Figures& figures) {
  if (file.missing) {
    figures.problem(figures.partial, "restauración: el archivo desapareció");
    return;
  }
  if (file.integrity == "ok") {
    ++figures.integrityOk;
  } else {
    figures.problem(figures.partial, "restauración: integrity_check: " + file.integrity);
  }
  auto marker = file.docs.find(kCopyMarker);
  if (marker == file.docs.end()) {
    if (!lastKnown.empty() || !file.docs.empty()) {
      figures.problem(figures.partial, "restauración: ni la base anterior ni la copia enteras (" +
                                           std::to_string(file.docs.size()) + " documentos)");
    }
    inPlace.clear();
    return;
  }
  const std::string name = textOf(marker->second, "name");
  const int64_t docs = numberOf(marker->second, "docs");
  if (static_cast<int64_t>(file.docs.size()) != docs) {
    figures.problem(figures.partial, "restauración: la copia " + name + " a medias (" +
                                         std::to_string(file.docs.size()) + " de " +
                                         std::to_string(docs) + " documentos)");
  }
  if (name != lastKnown && name != kCopyNames[nextCopy(lastKnown)]) {
    figures.problem(figures.losses, "restauración perdida: se respondió " +
                                        (lastKnown.empty() ? std::string("nada") : lastKnown) +
                                        " y el archivo tiene " + name);
  }
  inPlace = name;
}

// The copy named by the run's last "R {name}" report; empty when it made none.
std::string lastRestore(const std::string& text, int64_t& restores, Figures& figures) {
  std::string last;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      figures.problem(figures.partial, "línea de informe cortada: " + text.substr(start));
      break;
    }
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line == "ready") continue;
    if (line.starts_with("R ")) {
      last = line.substr(2);
      ++restores;
    } else {
      figures.problem(figures.partial, "informe desconocido: " + line);
    }
  }
  return last;
}

// ---- the whole run ----

Options parse(int argc, char** argv) {
  Options options;
  options.seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  options.writer = fs::path(argv[0]).parent_path() / "crash_writer";
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string_view flag = argv[i];
    const char* value = argv[i + 1];
    if (flag == "--kills") {
      options.kills = std::atoi(value);
    } else if (flag == "--restore-kills") {
      options.restoreKills = std::max(0, std::atoi(value));
    } else if (flag == "--kills-per-file") {
      options.killsPerFile = std::max(1, std::atoi(value));
    } else if (flag == "--seed") {
      options.seed = std::strtoull(value, nullptr, 10);
    } else if (flag == "--writer") {
      options.writer = value;
    } else if (flag == "--dir") {
      options.dir = value;
    } else {
      std::fprintf(stderr, "opción desconocida: %s\n", argv[i]);
      std::exit(2);
    }
  }
  if (options.restoreKills < 0) options.restoreKills = options.kills / 3;
  return options;
}

int runAll(const Options& options) {
  std::mt19937_64 random(options.seed);
  auto uniform = [&random](int64_t below) {
    return static_cast<int64_t>(random() % static_cast<uint64_t>(std::max<int64_t>(1, below)));
  };
  fs::path dir = options.dir;
  if (dir.empty()) {
    std::string pattern = (fs::temp_directory_path() / "quelvo-cortes-XXXXXX").string();
    dir = mkdtemp(pattern.data());
  } else {
    fs::create_directories(dir);
    std::error_code ec;  // what an earlier failing run kept there
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->path().filename().string().starts_with("falla-")) fs::remove_all(it->path());
    }
  }
  Figures figures;
  Answered answered;
  int kept = 0;                                     // failing kills whose files are kept
  auto opening = std::chrono::microseconds(20000);  // how long the writer takes to be ready
  const auto started = Clock::now();

  for (int kill = 0; kill < options.kills; ++kill) {
    const fs::path data = dir / ("archivo-" + std::to_string(kill / options.killsPerFile));
    if (kill % options.killsPerFile == 0) {
      fs::remove_all(data);
      fs::create_directories(data);
      answered = Answered();
      ++figures.files;
    }
    const auto spawned = Clock::now();
    Run run = startWriter(options, data, kill, options.seed ^ (0x9E3779B97F4A7C15ull * kill));
    bool alive = true;
    if (uniform(10) == 0) {
      // While it opens the file, recovers the last run's journal and loads the store.
      alive = readUntil(run, spawned + std::chrono::microseconds(uniform(opening.count())));
      if (run.text.find("ready\n") == std::string::npos) ++figures.killsWhileOpening;
    } else {
      alive = readUntil(run, spawned + std::chrono::seconds(60), "ready\n");
      if (alive) {
        opening = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - spawned);
        alive = readUntil(run, Clock::now() + std::chrono::microseconds(uniform(40000)));
      }
    }
    killWriter(run);
    ++figures.kills;
    if (!alive) {
      std::fprintf(stderr, "el escritor terminó solo en la corrida %d:\n%s\n", kill,
                   run.text.c_str());
      return 1;
    }
    const size_t problemsBefore = figures.seen.size();
    takeReports(run.text, kill, answered, figures);
    check(readAsOpened(data, dir / "mirada"), answered, figures);
    keepFailingFile(data, dir, kill, problemsBefore, figures, kept);
  }

  // Kills while copies are restored over the live file, one restore after another.
  int64_t restores = 0;
  std::string inPlace;  // the copy the file held after the last kill
  auto restoreSpan = std::chrono::microseconds(150000);
  for (int kill = 0; kill < options.restoreKills; ++kill) {
    const fs::path data = dir / ("restaurar-" + std::to_string(kill / options.killsPerFile));
    if (kill % options.killsPerFile == 0) {
      fs::remove_all(data);
      fs::create_directories(data);
      inPlace.clear();
      ++figures.files;
    }
    Run run = startWriter(options, data, kill, 0, /*restoring=*/true);
    bool alive = readUntil(run, Clock::now() + std::chrono::seconds(60), "ready\n");
    if (alive) {
      const auto ready = Clock::now();
      alive = readUntil(run, ready + std::chrono::microseconds(uniform(restoreSpan.count())));
    }
    killWriter(run);
    ++figures.kills;
    if (!alive) {
      std::fprintf(stderr, "el escritor terminó solo en la restauración %d:\n%s\n", kill,
                   run.text.c_str());
      return 1;
    }
    const size_t problemsBefore = figures.seen.size();
    std::string lastKnown = lastRestore(run.text, restores, figures);
    if (lastKnown.empty()) lastKnown = inPlace;
    checkRestored(readAsOpened(data, dir / "mirada"), lastKnown, inPlace, figures);
    keepFailingFile(data, dir, options.kills + kill, problemsBefore, figures, kept);
  }
  if (kept == 0) fs::remove_all(dir);

  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::printf(
      "cortes con SIGKILL: %d (%d mientras abría la base, %d antes de crearla), en %d archivos, "
      "%.1f s\n",
      figures.kills, figures.killsWhileOpening, figures.killsBeforeFile, figures.files, seconds);
  std::printf(
      "commits respondidos: %lld (escrituras sueltas %lld, lotes %lld, turnos %lld, "
      "cancelaciones %lld); comprobados después de cada corte: %lld\n",
      static_cast<long long>(figures.answeredCommits()), static_cast<long long>(figures.singles),
      static_cast<long long>(figures.batches), static_cast<long long>(figures.bookings),
      static_cast<long long>(figures.cancellations), static_cast<long long>(figures.verifications));
  std::printf("integrity_check \"ok\": %d de %d; commits perdidos: %lld; commits a medias: %lld\n",
              figures.integrityOk, figures.filesChecked(), static_cast<long long>(figures.losses),
              static_cast<long long>(figures.partial));
  std::printf("restauraciones respondidas: %lld, con %d cortes mientras restauraba\n",
              static_cast<long long>(restores), options.restoreKills);
  for (const std::string& problem : figures.problems) std::printf("  %s\n", problem.c_str());
  const Verdict verdict = judge(figures);
  if (!verdict.passed) {
    for (const std::string& reason : verdict.reasons) std::printf("FALLA: %s\n", reason.c_str());
    std::printf("semilla: %llu\n", static_cast<unsigned long long>(options.seed));
    if (kept > 0)
      std::printf("los archivos de los cortes que fallaron quedan en %s\n", dir.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace quelvo::crash

int main(int argc, char** argv) { return quelvo::crash::runAll(quelvo::crash::parse(argc, argv)); }
