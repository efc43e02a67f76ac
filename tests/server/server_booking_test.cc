// Three computers booking the same time on one server, for real: three processes, each with
// its own store and connection, released together for each round.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "appointments/practice_fixture.h"
#include "core/appointments/series.h"
#include "core/db/server_backend.h"
#include "server_test_support.h"

namespace quelvo {
namespace {

constexpr int kComputers = 3;
constexpr int kRounds = 500;

class ServerBookingTest : public testing::PracticeFixture {
 protected:
  // One computer: on "b" books Monday 10:00 and answers 'W' (won), 'L' (refused as taken) or
  // 'E'; on "c" cancels what it won last, so the next round finds the time free, and answers 'C'.
  [[noreturn]] void computer(const ServerParams& params, int go, int answer) {
    char result = 'E';
    try {
      ServerBackend backend(params);
      Store mine(clock);
      appointments::declareStoreLayout(mine);
      mine.open(backend);
      StoreRefs myDb(mine);
      std::string won;
      char order;
      while (::read(go, &order, 1) == 1) {
        result = 'E';
        try {
          if (order == 'c') {
            appointments::cancelAppointment(myDb, desk, {won, {}, {}});
            result = 'C';
          } else {
            const Value booked = appointments::bookAppointment(
                myDb, desk, bookingRequest(bookingAt(10, 0)), clock.nowMillis());
            won = booked.asMap().find("appointmentId")->asString();
            result = 'W';
          }
        } catch (const StoreError& e) {
          if (std::string(e.what()) == "El horario ya está ocupado") result = 'L';
        }
        if (::write(answer, &result, 1) != 1) break;
      }
    } catch (...) {
      (void)::write(answer, &result, 1);
    }
    ::_exit(0);
  }
};

TEST_F(ServerBookingTest, ThreeComputersBookingTheSameStartExactlyOneWinsEachTime) {
  QUELVO_NEEDS_SERVER();
  const ServerParams params = testing::freshDatabase();
  {
    // The practice goes onto the server as it is in memory.
    ServerBackend seed(params);
    std::vector<Op> ops;
    for (const auto& [path, data] : backend.rows()) ops.push_back({path, data});
    seed.commit(ops);
  }

  std::array<pid_t, kComputers> pids{};
  std::array<int, kComputers> goPipes{};
  std::array<int, kComputers> answerPipes{};
  for (int i = 0; i < kComputers; ++i) {
    int go[2];
    int answer[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(answer), 0);
    pids[i] = ::fork();
    ASSERT_GE(pids[i], 0);
    if (pids[i] == 0) {
      ::close(go[1]);
      ::close(answer[0]);
      computer(params, go[0], answer[1]);
    }
    ::close(go[0]);
    ::close(answer[1]);
    goPipes[i] = go[1];
    answerPipes[i] = answer[0];
  }

  int badRounds = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (int pipe : goPipes) ASSERT_EQ(::write(pipe, "b", 1), 1);
    std::string results;
    int winner = -1;
    for (int i = 0; i < kComputers; ++i) {
      char result = '?';
      ASSERT_EQ(::read(answerPipes[i], &result, 1), 1);
      results += result;
      if (result == 'W') winner = i;
    }
    if (winner >= 0) {
      char cancelled = '?';
      ASSERT_EQ(::write(goPipes[winner], "c", 1), 1);
      ASSERT_EQ(::read(answerPipes[winner], &cancelled, 1), 1);
      ASSERT_EQ(cancelled, 'C') << "vuelta " << round;
    }
    std::sort(results.begin(), results.end());
    if (results != "LLW") {
      ADD_FAILURE() << "vuelta " << round << ": " << results;
      if (++badRounds > 5) break;
    }
  }
  // Every computer ends once its pipe closes; a later one holds the earlier ones' pipes, so
  // all close before any is waited for.
  for (int i = 0; i < kComputers; ++i) {
    ::close(goPipes[i]);
    ::close(answerPipes[i]);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
}

// Two computers on one server, released together each round: one books a series of four
// Mondays, the other a single appointment at the third Monday's time. Exactly one wins: the
// series whole, or the single booking and then nothing of the series.
class ServerSeriesTest : public testing::PracticeFixture {
 protected:
  static constexpr char kSingleStart[] = "2026-03-16T10:00:00-03:00";

  static appointments::SeriesRequest fourMondays() {
    appointments::SeriesRequest request;
    request.professionalId = "p1";
    request.patientDni = testing::kPatientDni;
    request.typeId = std::string("control");
    request.firstStartsAt = isoAt(10, 0);
    request.weekdays = Array{1};
    request.count = 4;
    return request;
  }

  // One computer: on "b" books (the series when `series`, else the single appointment) and
  // answers 'W' (won), 'L' (refused: the time is taken) or 'E'; on "c" cancels what it won.
  [[noreturn]] void computer(const ServerParams& params, bool series, int go, int answer) {
    char result = 'E';
    try {
      ServerBackend backend(params);
      Store mine(clock);
      appointments::declareStoreLayout(mine);
      mine.open(backend);
      StoreRefs myDb(mine);
      std::string won;
      char order;
      while (::read(go, &order, 1) == 1) {
        result = 'E';
        try {
          if (order == 'c') {
            if (series) {
              appointments::cancelSeriesFrom(myDb, desk, {won, {}, {}});
            } else {
              appointments::cancelAppointment(myDb, desk, {won, {}, {}});
            }
            result = 'C';
          } else if (series) {
            const Value booked =
                appointments::bookSeries(myDb, desk, fourMondays(), clock.nowMillis());
            if (const Value* ids = booked.asMap().find("appointmentIds")) {
              won = ids->asArray()[0].asString();
              result = ids->asArray().size() == 4 ? 'W' : 'E';
            } else {
              const Value& conflicts = *booked.asMap().find("conflicts");
              result = conflicts.asArray().size() == 1 ? 'L' : 'E';
            }
          } else {
            BookingRequest single = bookingRequest(bookingAt(10, 0));
            single.startsAt = kSingleStart;
            const Value booked =
                appointments::bookAppointment(myDb, desk, single, clock.nowMillis());
            won = booked.asMap().find("appointmentId")->asString();
            result = 'W';
          }
        } catch (const StoreError& e) {
          if (std::string(e.what()) == "El horario ya está ocupado") result = 'L';
        }
        if (::write(answer, &result, 1) != 1) break;
      }
    } catch (...) {
      (void)::write(answer, &result, 1);
    }
    ::_exit(0);
  }
  using BookingRequest = appointments::BookingRequest;
};

TEST_F(ServerSeriesTest, ASeriesAndASingleBookingIntoItExactlyOneWinsEachTime) {
  QUELVO_NEEDS_SERVER();
  constexpr int kSeriesRounds = 150;
  const ServerParams params = testing::freshDatabase();
  {
    ServerBackend seed(params);
    std::vector<Op> ops;
    for (const auto& [path, data] : backend.rows()) ops.push_back({path, data});
    seed.commit(ops);
  }
  std::array<pid_t, 2> pids{};
  std::array<int, 2> goPipes{};
  std::array<int, 2> answerPipes{};
  for (int i = 0; i < 2; ++i) {
    int go[2];
    int answer[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(answer), 0);
    pids[i] = ::fork();
    ASSERT_GE(pids[i], 0);
    if (pids[i] == 0) {
      ::close(go[1]);
      ::close(answer[0]);
      computer(params, /*series=*/i == 0, go[0], answer[1]);
    }
    ::close(go[0]);
    ::close(answer[1]);
    goPipes[i] = go[1];
    answerPipes[i] = answer[0];
  }

  ServerBackend watcher(params);
  std::array<int, 2> wins{};
  int badRounds = 0;
  for (int round = 0; round < kSeriesRounds; ++round) {
    // The series takes longer to check than one booking: half the rounds it starts a little
    // ahead, so each side wins some and the other is refused against a commit it did not see.
    const int first = round % 2;
    ASSERT_EQ(::write(goPipes[first], "b", 1), 1);
    if (first == 0) ::usleep(static_cast<useconds_t>(round % 7) * 500);
    ASSERT_EQ(::write(goPipes[1 - first], "b", 1), 1);
    std::string results;
    int winner = -1;
    for (int i = 0; i < 2; ++i) {
      char result = '?';
      ASSERT_EQ(::read(answerPipes[i], &result, 1), 1);
      results += result;
      if (result == 'W') winner = i;
    }
    // What the server holds: the series whole (four live appointments) or the single one.
    int live = 0;
    for (const DocRow& row : watcher.loadAll()) {
      if (row.path.rfind("orgs/local/appointments/", 0) == 0 &&
          row.data.find("\"status\":\"RESERVADO\"") != std::string::npos) {
        ++live;
      }
    }
    const bool fine = (results == "WL" && live == 4) || (results == "LW" && live == 1);
    if (winner >= 0) {
      ++wins[winner];
      char cancelled = '?';
      ASSERT_EQ(::write(goPipes[winner], "c", 1), 1);
      ASSERT_EQ(::read(answerPipes[winner], &cancelled, 1), 1);
      ASSERT_EQ(cancelled, 'C') << "vuelta " << round;
    }
    if (!fine) {
      ADD_FAILURE() << "vuelta " << round << ": " << results << ", " << live << " turnos vivos";
      if (++badRounds > 5) break;
    }
  }
  std::printf("la serie ganó %d veces, el turno suelto %d\n", wins[0], wins[1]);
  for (int i = 0; i < 2; ++i) {
    ::close(goPipes[i]);
    ::close(answerPipes[i]);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
}

// A computer killed while it commits: each of its commits is on the server whole or not at all.
TEST(ServerCrashTest, AComputerKilledInTheMiddleOfACommitLeavesNothingOfItsCommitInPart) {
  QUELVO_NEEDS_SERVER();
  constexpr int kWritesPerCommit = 500;
  const ServerParams params = testing::freshDatabase();
  size_t wholeCommits = 0;
  for (int kill = 0; kill < 5; ++kill) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      testing::FakeClock clock;
      ServerBackend backend(params);
      Store store(clock);
      store.open(backend);
      for (int round = 0;; ++round) {
        std::vector<Write> writes;
        for (int i = 0; i < kWritesPerCommit; ++i) {
          writes.push_back(Write::set(
              "k" + std::to_string(kill) + "/" + std::to_string(round) + "-" + std::to_string(i),
              {{"round", round}}));
        }
        store.commit(writes);
      }
    }
    ::usleep(static_cast<useconds_t>(150'000 + kill * 70'000));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);

    testing::FakeClock clock;
    ServerBackend backend(params);
    Store store(clock);
    store.open(backend);
    std::map<int, int> perRound;
    for (const ListedDoc& doc : store.list("k" + std::to_string(kill))) {
      ++perRound[static_cast<int>(doc.data->find("round")->asNumber())];
    }
    for (const auto& [round, count] : perRound) {
      EXPECT_EQ(count, kWritesPerCommit) << "corte " << kill << ", commit " << round;
    }
    wholeCommits += perRound.size();
  }
  std::printf("commits enteros antes de los cortes: %zu\n", wholeCommits);
  EXPECT_GT(wholeCommits, 0u);  // the computers did commit before they were killed
}

}  // namespace
}  // namespace quelvo
