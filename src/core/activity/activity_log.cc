#include "core/activity/activity_log.h"

#include <algorithm>

#include "core/activity/activity_entry.h"
#include "core/base/store_error.h"
#include "core/locale/practice_time.h"
#include "core/store/json.h"

namespace quelvo::activity {
namespace {

std::optional<Map> parseEntry(std::string_view text) {
  try {
    Value value = decodeValue(text);
    if (value.isMap()) return std::move(value.asMap());
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

std::string textOf(const Map& entry, std::string_view field) {
  const Value* value = entry.find(field);
  return value != nullptr && value->isString() ? value->asString() : std::string();
}

std::optional<int64_t> numberOf(const Map& entry, std::string_view field) {
  const Value* value = entry.find(field);
  if (value == nullptr || !value->isNumber()) return std::nullopt;
  return static_cast<int64_t>(value->asNumber());
}

std::optional<int64_t> dayStart(const std::optional<std::string>& date, int64_t plusDays) {
  if (!date || date->empty()) return std::nullopt;
  if (!locale::isIsoDate(*date)) throw StoreError("invalid-argument", kBadActivityDateMessage);
  return locale::practiceMidnight(locale::addDays(*date, static_cast<int>(plusDays)));
}

bool actionMatches(const std::string& action, const std::string& wanted) {
  return action == wanted || (action.size() > wanted.size() && action.starts_with(wanted) &&
                              action[wanted.size()] == '.');
}

// The raw text can only hold the wanted value if it holds its JSON text: most rows are passed
// over without being parsed.
bool mayHold(std::string_view text, const std::optional<std::string>& wanted) {
  if (!wanted || wanted->empty()) return true;
  std::string quoted = encodeValue(Value(*wanted));
  quoted.pop_back();  // the closing quote: an action may go on with "."
  return text.find(quoted) != std::string_view::npos;
}

}  // namespace

Value listActivity(const Store& store, const ActivityFilter& filter, size_t limit) {
  const std::optional<int64_t> from = dayStart(filter.from, 0);
  const std::optional<int64_t> before = dayStart(filter.to, 1);
  auto given = [](const std::optional<std::string>& text) { return text && !text->empty(); };
  Array entries;
  bool more = false;
  store.scanStored(kActivityLog, "", [&](int64_t, std::string_view path, std::string_view text) {
    if (!entryNumber(path.substr(path.rfind('/') + 1))) return true;
    if (!mayHold(text, filter.memberId) || !mayHold(text, filter.patientDni) ||
        !mayHold(text, filter.action)) {
      return true;
    }
    std::optional<Map> entry = parseEntry(text);
    if (!entry) return true;
    const Value* at = entry->find("at");
    const int64_t atMillis = at != nullptr && at->isTimestamp() ? at->asTimestamp().toMillis() : 0;
    if ((from && atMillis < *from) || (before && atMillis >= *before)) return true;
    if (given(filter.memberId) && textOf(*entry, "memberId") != *filter.memberId) return true;
    if (given(filter.patientDni) && textOf(*entry, "patient") != *filter.patientDni) return true;
    if (given(filter.action) && !actionMatches(textOf(*entry, "action"), *filter.action)) {
      return true;
    }
    if (entries.size() == limit) {
      more = true;
      return false;
    }
    entry->erase("prev");
    entries.push_back(Value(std::move(*entry)));
    return true;
  });
  return Value(Map{{"entries", Value(std::move(entries))}, {"more", Value(more)}});
}

// The rows come newest first. Each pair of neighbours (older, newer) is one link: the newer
// must be the next number and hold the older's hash. A broken link is laid at the newer entry
// when that one is itself out of place (its number is not the one its id gives, or it cannot be
// read), else at the older one, whose text no longer gives the hash recorded after it.
Verification verifyActivityLog(const Store& store) {
  Verification result;
  auto breakAt = [&](int64_t n) {
    result.ok = false;
    result.brokenAt = result.brokenAt ? std::min(*result.brokenAt, n) : n;
  };
  const ChainHead head = headFromDocument(store.get(kChainHeadPath).get());

  struct Row {
    int64_t n = 0;       // from its id
    bool sound = false;  // readable, and its number is its id's
    std::string prev;
    std::string hash;
  };
  std::optional<Row> newer;
  store.scanStored(kActivityLog, "", [&](int64_t, std::string_view path, std::string_view text) {
    std::optional<int64_t> n = entryNumber(path.substr(path.rfind('/') + 1));
    if (!n) return true;
    Row row;
    row.n = *n;
    row.hash = entryHash(text);
    if (std::optional<Map> entry = parseEntry(text)) {
      row.sound = numberOf(*entry, "n") == *n;
      row.prev = textOf(*entry, "prev");
    }
    if (!row.sound) breakAt(row.n);
    ++result.entries;
    if (!newer) {
      // The newest entry: the head names it, or the tail was cut off (or added to by hand).
      if (head.n > row.n) {
        breakAt(row.n + 1);
      } else if (head.n < row.n) {
        breakAt(head.n + 1);
      } else if (row.hash != head.hash) {
        breakAt(row.n);
      }
    } else if (newer->n <= row.n) {
      breakAt(newer->n);  // two entries of one number
    } else if (newer->n != row.n + 1) {
      breakAt(row.n + 1);  // the entries between were removed
    } else if (newer->prev != row.hash) {
      breakAt(newer->sound ? row.n : newer->n);
    }
    newer = std::move(row);
    return true;
  });
  // The oldest row must be the first entry, chained to nothing; with no row at all, the head
  // must name none.
  const bool firstIsWhole = newer ? newer->n == 1 && newer->prev.empty() : head.n == 0;
  if (!firstIsWhole) breakAt(1);
  return result;
}

Value verificationValue(const Verification& verification) {
  Map value{{"ok", Value(verification.ok)}, {"entries", Value(verification.entries)}};
  if (verification.brokenAt) value.set("brokenAt", Value(*verification.brokenAt));
  return Value(std::move(value));
}

}  // namespace quelvo::activity
