// The holiday calendar's rows of the command table, for administrators: the year's list, a day
// the practice adds or takes away, and a national holiday it works or closes again. The edits
// answer either {"messages": [...]} (what to fix; nothing written) or the day with the number
// of appointments already given on it.
#include <string>

#include "core/activity/activity_recorder.h"
#include "core/app/commands.h"
#include "core/app/wire_records.h"
#include "core/appointments/holiday_calendar.h"

namespace quelvo::app {
namespace {

// Used only for the days inside the listed calendar; the edits answer with calendarChangeShape
// instead, so a field added here does not reach them.
WireType calendarDayShape() {
  return wire::record("CalendarDay",
                      {wire::field("date", wire::text()), wire::field("name", wire::text()),
                       wire::field("national", wire::boolean()),
                       wire::field("open", wire::boolean()), wire::field("booked", wire::number())},
                      "One day of the holiday calendar: `national` ones come from the law, the "
                      "others the practice added; `open` marks a national holiday the practice "
                      "works; `booked` counts the appointments given that day and not cancelled.");
}

WireType holidayCalendarShape() {
  return wire::record("HolidayCalendar", {wire::field("year", wire::number()),
                                          wire::field("years", wire::listOf(wire::number())),
                                          wire::field("days", wire::listOf(calendarDayShape()))});
}

// One shape for the three edits, each of which wraps it in saveReplyShape to allow for messages.
// `to` and `appointments` are optional because an edit of one day has no range to report, so a
// page must not count on them.
WireType calendarChangeShape() {
  return wire::record("CalendarChange",
                      {wire::field("date", wire::text()), wire::field("booked", wire::number()),
                       wire::optionalField("to", wire::text(), "The last day closed, for a range."),
                       wire::optionalField("appointments", wire::listOf(touchedAppointmentShape()),
                                           "The appointments not cancelled on the days closed.")},
                      "A changed day, with the appointments already given on it.");
}

// Also the refusal of listHolidayCalendar: reading the calendar through these rows needs an
// administrator as much as changing it does.
constexpr char kCalendarAdminOnly[] = "Solo Administración cambia el calendario de feriados.";
constexpr char kBadDay[] = "Los datos del día no son válidos.";

struct YearArgs {
  int64_t year = 0;
};

struct DayArgs {
  std::string date;
};

// The three fields start empty and their Args are optional, so a request that leaves one out still
// gets as far as addClosedDay, which can then answer with messages rather than have the row refuse
// it.
struct AddedDayArgs {
  std::string date;
  std::string to;  // the last day of a range; empty for one day
  std::string name;
};

struct OpenDayArgs {
  std::string date;
  bool open = false;
};

// A change of the calendar goes in the activity record with the commit that makes it; a
// request refused with messages writes neither.
void noteDay(CommandContext& call, std::string action, Map details) {
  // A store may have no recorder; then nothing is noted and the edit that follows goes ahead just
  // the same.
  if (auto* recorder = activity::ActivityRecorder::of(call.store())) {
    activity::Activity day;
    day.action = std::move(action);
    day.details = std::move(details);
    // The note waits for the next commit, so noteDay must be called before the edit. Called
    // afterwards, it would miss the edit's commit and be left for a later one.
    recorder->noteForNextCommit(std::move(day));
  }
}

}  // namespace

void addHolidayCommands(CommandTable& table) {
  table.add(Row<YearArgs>{
      .name = "listHolidayCalendar",
      .result = holidayCalendarShape(),
      .access = Access::admin(kCalendarAdminOnly),
      .args = {Arg<YearArgs>("year", &YearArgs::year).refusal("El año no es válido.")},
      .run =
          [](CommandContext& call, const YearArgs& args) {
            return appointments::listHolidayCalendar(call.store(), args.year, call.now());
          },
  });
  table.add(Row<AddedDayArgs>{
      .name = "addClosedDay",
      .result = saveReplyShape(calendarChangeShape()),
      .access = Access::admin(kCalendarAdminOnly),
      .args = {Arg<AddedDayArgs>("date", &AddedDayArgs::date).optional().refusal(kBadDay),
               Arg<AddedDayArgs>("to", &AddedDayArgs::to).optional().refusal(kBadDay),
               Arg<AddedDayArgs>("name", &AddedDayArgs::name).optional().refusal(kBadDay)},
      .run =
          [](CommandContext& call, const AddedDayArgs& args) {
            Map details{{"date", Value(args.date)}, {"name", Value(args.name)}};
            // From "2030-07-08" to "2030-07-10" the note holds `date`, `name` and `to`; for one
            // day `to` is empty and the key is left out, so a reader of the record can tell a
            // range by its presence.
            if (!args.to.empty()) details.set("to", Value(args.to));
            noteDay(call, "calendar.close", std::move(details));
            return appointments::addClosedDay(call.store(), args.date, args.to, args.name,
                                              call.now());
          },
  });
  table.add(Row<DayArgs>{
      .name = "removeClosedDay",
      .result = saveReplyShape(calendarChangeShape()),
      .access = Access::admin(kCalendarAdminOnly),
      .args = {Arg<DayArgs>("date", &DayArgs::date).refusal(kBadDay)},
      .run =
          [](CommandContext& call, const DayArgs& args) {
            // The note carries only the date the page sent, not the day's name, since it is built
            // before removeClosedDay runs.
            noteDay(call, "calendar.reopen", Map{{"date", Value(args.date)}});
            return appointments::removeClosedDay(call.store(), args.date, call.now());
          },
  });
  table.add(Row<OpenDayArgs>{
      .name = "setHolidayOpen",
      .result = saveReplyShape(calendarChangeShape()),
      .access = Access::admin(kCalendarAdminOnly),
      .args = {Arg<OpenDayArgs>("date", &OpenDayArgs::date).refusal(kBadDay),
               Arg<OpenDayArgs>("open", &OpenDayArgs::open).refusal(kBadDay)},
      .run =
          [](CommandContext& call, const OpenDayArgs& args) {
            // `open` means the practice works on the holiday: true is noted as
            // "calendar.holidayOpen", false as "calendar.holidayClose". The edit below takes the
            // same `args.open`, so the record and the change agree.
            noteDay(call, args.open ? "calendar.holidayOpen" : "calendar.holidayClose",
                    Map{{"date", Value(args.date)}});
            return appointments::setHolidayOpen(call.store(), args.date, args.open, call.now());
          },
  });
}

}  // namespace quelvo::app
