/*
 * Evaluates queries over a list of candidate documents and decodes them from their wire form.
 * Evaluation compiles the filters, keeps the candidates that pass and have every ordered field,
 * sorts positions rather than documents, then cuts to the limit. Decoding checks shape and types
 * and throws on the first problem, but lets unknown operators through; those simply match nothing.
 * Compiled filters and sort keys are pointers into the query and the documents, so both must stay
 * unchanged during evaluation.
 */
#include "core/store/query.h"

#include <algorithm>
#include <cmath>

#include "core/base/store_error.h"
#include "core/store/json.h"
#include "core/store/paths.h"

namespace quelvo {
namespace {

enum class Op {
  kEqual,
  kNotEqual,
  kLess,
  kLessEqual,
  kGreater,
  kGreaterEqual,
  kArrayContains,
  kArrayContainsAny,
  kIn,
  kNotIn,
  // Stands for any operator text parseOp does not know, so evaluation needs no error path.
  kNever,
};

Op parseOp(std::string_view op) {
  if (op == "==") return Op::kEqual;
  if (op == "!=") return Op::kNotEqual;
  if (op == "<") return Op::kLess;
  if (op == "<=") return Op::kLessEqual;
  if (op == ">") return Op::kGreater;
  if (op == ">=") return Op::kGreaterEqual;
  if (op == "array-contains") return Op::kArrayContains;
  if (op == "array-contains-any") return Op::kArrayContainsAny;
  if (op == "in") return Op::kIn;
  if (op == "not-in") return Op::kNotIn;
  return Op::kNever;
}

bool anyEqual(const Array& items, const Value& v) {
  return std::any_of(items.begin(), items.end(),
                     [&](const Value& item) { return valuesEqual(item, v); });
}

// A filter prepared once per evaluation: the field path split, the op parsed.
struct CompiledFilter {
  FieldPath names;
  Op op;
  // Points into the Filter it was compiled from, which must outlive this object.
  const Value* operand;

  bool matches(const Map& document) const {
    const Value* v = fieldValue(document, names);
    // Comes before the op is looked at, so an absent field fails "!=" and "not-in" as well.
    if (v == nullptr) return false;
    const Value& x = *operand;
    switch (op) {
      case Op::kEqual:
        // Texts are the common case (dates, ids); equal texts are equal bytes.
        if (v->isString() && x.isString()) return v->asString() == x.asString();
        return valuesEqual(*v, x);
      case Op::kNotEqual:
        // A field that is present but null does not count as different: "!=" drops it, as "not-in"
        // does below.
        return !v->isNull() && !valuesEqual(*v, x);
      case Op::kLess:
        // The rank test comes first, so a value of another type rank fails every range op instead
        // of being ordered against the operand.
        return typeRank(*v) == typeRank(x) && compareValues(*v, x) < 0;
      case Op::kLessEqual:
        return typeRank(*v) == typeRank(x) && compareValues(*v, x) <= 0;
      case Op::kGreater:
        return typeRank(*v) == typeRank(x) && compareValues(*v, x) > 0;
      case Op::kGreaterEqual:
        return typeRank(*v) == typeRank(x) && compareValues(*v, x) >= 0;
      case Op::kArrayContains:
        return v->isArray() && anyEqual(v->asArray(), x);
      case Op::kArrayContainsAny:
        if (!v->isArray() || !x.isArray()) return false;
        return std::any_of(x.asArray().begin(), x.asArray().end(),
                           [&](const Value& wanted) { return anyEqual(v->asArray(), wanted); });
      case Op::kIn:
        // The roles are swapped from array-contains: here the operand is the list and the field is
        // the single value.
        return x.isArray() && anyEqual(x.asArray(), *v);
      case Op::kNotIn:
        // An operand that isn't a list matches nothing, rather than letting every document
        // through.
        return !v->isNull() && x.isArray() && !anyEqual(x.asArray(), *v);
      case Op::kNever:
        return false;
    }
    return false;
  }
};

CompiledFilter compile(const Filter& filter) {
  return {splitFieldPath(filter.field), parseOp(filter.op), &filter.value};
}

}  // namespace

bool matchesFilter(const Map& document, const Filter& filter) {
  return compile(filter).matches(document);
}

std::vector<size_t> evaluateQuery(const QuerySpec& spec,
                                  std::span<const QueryCandidate> candidates) {
  std::vector<CompiledFilter> filters;
  filters.reserve(spec.filters.size());
  for (const Filter& filter : spec.filters) filters.push_back(compile(filter));
  std::vector<FieldPath> orderFields;
  orderFields.reserve(spec.orders.size());
  for (const Order& order : spec.orders) orderFields.push_back(splitFieldPath(order.field));

  // Matches, and beside them the values of their ordered fields (row-major), so sorting never
  // walks a field path twice.
  const size_t width = orderFields.size();
  std::vector<size_t> matches;
  // Match m has its k-th ordered value at m * width + k: with two orders, match 3 uses entries 6
  // and 7. A row is appended only when its candidate is kept, which holds keys and matches in
  // step.
  std::vector<const Value*> keys;
  std::vector<const Value*> row(width);
  for (size_t i = 0; i < candidates.size(); ++i) {
    const Map& document = *candidates[i].document;
    bool keep = std::all_of(filters.begin(), filters.end(),
                            [&](const CompiledFilter& f) { return f.matches(document); });
    for (size_t k = 0; keep && k < width; ++k) {
      row[k] = fieldValue(document, orderFields[k]);
      keep = row[k] != nullptr;  // an ordered field that is absent drops the document
    }
    if (!keep) continue;
    matches.push_back(i);
    keys.insert(keys.end(), row.begin(), row.end());
  }

  // Sorts positions within matches, not the matches themselves, because keys is indexed by those
  // positions and stays where it is.
  std::vector<size_t> order(matches.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    for (size_t k = 0; k < width; ++k) {
      int c = compareValues(*keys[a * width + k], *keys[b * width + k]);
      // Only the field comparison is flipped; the id tie-break below stays ascending even when
      // every order is descending.
      if (spec.orders[k].dir == Direction::kDesc) c = -c;
      if (c != 0) return c < 0;
    }
    // std::sort is not stable, so this decides the order of equal documents, and the whole order
    // when the query has none.
    return compareText(candidates[matches[a]].id, candidates[matches[b]].id) < 0;
  });

  size_t begin = 0;
  size_t end = order.size();
  // With 5 matches and a limit of 2, the front cut keeps positions 0 and 1, and limitToLast keeps
  // 3 and 4, still in sorted order. A limit of 0 gives an empty result; without a limit,
  // limitToLast has no effect.
  if (spec.limit && *spec.limit < order.size()) {
    if (spec.limitToLast) {
      begin = end - *spec.limit;
    } else {
      end = *spec.limit;
    }
  }
  std::vector<size_t> result;
  result.reserve(end - begin);
  // Two steps back: from sorted position to match, then to the index in candidates that the caller
  // knows.
  for (size_t i = begin; i < end; ++i) result.push_back(matches[order[i]]);
  return result;
}

// ---- wire form ----

namespace {

// Being noreturn, it lets the helpers below use a pointer or type right after their check, with no
// else branch.
[[noreturn]] void badQuery(const std::string& detail) {
  throw StoreError("invalid-argument", "La consulta no es válida: " + detail + ".");
}

const Map& requireMap(const Value& value, const std::string& what) {
  if (!value.isMap()) badQuery(what + " tiene que ser un objeto");
  return value.asMap();
}

// The reference points into the map, so it is valid only as long as the decoded value; callers
// copy it into the spec.
const std::string& requireText(const Map& map, std::string_view key, const std::string& what) {
  const Value* value = map.find(key);
  if (value == nullptr || !value->isString()) badQuery(what + " tiene que ser un texto");
  return value->asString();
}

// Rejects a misspelt key such as "filter" instead of silently running a wider query.
void requireOnlyKeys(const Map& map, std::initializer_list<std::string_view> allowed,
                     const std::string& what) {
  for (const auto& [key, value] : map) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
      std::string detail = what;
      detail.append(" tiene una clave desconocida: ").append(key);
      badQuery(detail);
    }
  }
}

// Absent and null both mean no list and give nullptr; an empty list is returned as such.
const Array* optionalArray(const Map& map, std::string_view key) {
  const Value* value = map.find(key);
  if (value == nullptr || value->isNull()) return nullptr;
  if (!value->isArray()) badQuery(std::string(key) + " tiene que ser una lista");
  return &value->asArray();
}

}  // namespace

QuerySpec decodeQuerySpec(const Value& json) {
  const Map& map = requireMap(json, "la consulta");
  requireOnlyKeys(map, {"collection", "filters", "orders", "limit", "limitToLast"}, "la consulta");
  QuerySpec spec;
  spec.collection = joinPath(requireText(map, "collection", "collection"));
  // Checked after joinPath has normalised the text: "/orgs/" becomes orgs and passes, while
  // orgs/local has two segments and is refused.
  if (spec.collection.empty() || isDocumentPath(spec.collection)) {
    throw StoreError("invalid-argument", "Ruta de colección inválida: " + spec.collection);
  }
  if (const Array* filters = optionalArray(map, "filters")) {
    for (const Value& item : *filters) {
      const Map& filter = requireMap(item, "cada filtro");
      requireOnlyKeys(filter, {"field", "op", "value"}, "un filtro");
      const Value* operand = filter.find("value");
      // Only a missing key is refused; an explicit null is a valid operand.
      if (operand == nullptr) badQuery("a un filtro le falta value");
      spec.filters.push_back(
          {requireText(filter, "field", "field"), requireText(filter, "op", "op"), *operand});
    }
  }
  if (const Array* orders = optionalArray(map, "orders")) {
    for (const Value& item : *orders) {
      const Map& order = requireMap(item, "cada orden");
      requireOnlyKeys(order, {"field", "dir"}, "un orden");
      Order out{requireText(order, "field", "field"), Direction::kAsc};
      if (const Value* dir = order.find("dir"); dir != nullptr && !dir->isNull()) {
        if (!dir->isString() || (dir->asString() != "asc" && dir->asString() != "desc")) {
          badQuery("dir tiene que ser \"asc\" o \"desc\"");
        }
        if (dir->asString() == "desc") out.dir = Direction::kDesc;
      }
      spec.orders.push_back(std::move(out));
    }
  }
  if (const Value* limit = map.find("limit"); limit != nullptr && !limit->isNull()) {
    // Anything but a number becomes -1, so the range check below refuses it too.
    double n = limit->isNumber() ? limit->asNumber() : -1;
    // Written as a negated conjunction so that NaN, which fails every comparison, is refused. The
    // bounds also make the cast to size_t well defined; 2.5 fails because its floor is 2.
    if (!(n >= 0 && n <= 1e9 && std::floor(n) == n)) {
      badQuery("limit tiene que ser un número entero no negativo");
    }
    spec.limit = static_cast<size_t>(n);
  }
  if (const Value* last = map.find("limitToLast"); last != nullptr && !last->isNull()) {
    if (!last->isBool()) badQuery("limitToLast tiene que ser verdadero o falso");
    spec.limitToLast = last->asBool();
  }
  return spec;
}

}  // namespace quelvo
