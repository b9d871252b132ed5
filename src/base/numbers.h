// Numbers typed by people: command-line values, script times, scene values read as text.
// A number is the whole token in plain decimal notation: no leading or trailing space or letters,
// no hexadecimal, no "nan" or "inf", and finite after conversion.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pb_base {

// "12", "-0.5", ".25", "1e-3", "+2" parse; "1.5x", "0x10", "nan", "inf", "1e400", " 1" do not.
[[nodiscard]] std::optional<double> parse_decimal(std::string_view text);

// The shortest text that parse_decimal reads back as the same value.
[[nodiscard]] std::string shortest_text(double value);
[[nodiscard]] std::string shortest_text(float value);

// Digits with an optional sign, within 64 bits; "1.5", "3abc", "1e3", "0x10" do not parse.
[[nodiscard]] std::optional<std::int64_t> parse_integer(std::string_view text);

// The one way times and amounts are printed: fixed-point with `decimals` digits ("13.38"), so a
// line reads the same wherever it is written.
[[nodiscard]] std::string format_fixed(double value, int decimals);

}  // namespace pb_base
