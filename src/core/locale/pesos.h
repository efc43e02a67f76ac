// Pesos: amounts of money as people in Argentina type and read them, kept as whole cents so no
// sum ever drifts. Typed, a period separates thousands and a comma the cents ("3.000",
// "3.000,50", "$ 3000"); a lone period followed by one or two digits is read as the cents too
// ("3000.5"), as a numeric keypad may type it. Pure functions; thread-safe.
#ifndef QUELVO_CORE_LOCALE_PESOS_H_
#define QUELVO_CORE_LOCALE_PESOS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelvo::locale {

// The largest amount typed: $ 999.999.999,99.
inline constexpr int64_t kMaxPesosCents = 99'999'999'999;

// The typed amount in cents: optional "$" and blanks, digits with thousands grouped by periods
// (every group of three) or not grouped at all, and at most two decimals after a comma. Nothing
// for anything else: a sign, letters, three decimals, "1.23.4", more than kMaxPesosCents.
std::optional<int64_t> parsePesos(std::string_view typed);

// "3.000", "3.000,50", "-1.500": periods between thousands, and the cents after a comma only
// when there are any.
std::string formatPesos(int64_t cents);

// Whole pesos, as stored by the practice's older records (a professional's copay): the nearest
// whole cent.
int64_t centsOf(double pesos);

}  // namespace quelvo::locale

#endif  // QUELVO_CORE_LOCALE_PESOS_H_
