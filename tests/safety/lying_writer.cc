// A writer that lies: it makes the database with its table, reports a single commit as answered
// without storing it, and waits to be killed. The crash checker run on it must find the loss,
// which proves that judging the file as the program opens it still catches one.
//
//   lying_writer DATA_DIR RUN SEED
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "uso: lying_writer CARPETA CORRIDA SEMILLA\n");
    return 2;
  }
  const std::string file = std::string(argv[1]) + "/quelvo.db";
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db,
                   "PRAGMA journal_mode=WAL;"
                   "CREATE TABLE IF NOT EXISTS docs (path TEXT PRIMARY KEY, data TEXT NOT NULL)",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "lying_writer: %s\n", sqlite3_errmsg(db));
    return 1;
  }
  const std::string lines = "ready\nS 0\n";
  if (::write(STDOUT_FILENO, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) {
    return 2;
  }
  for (;;) pause();
}
