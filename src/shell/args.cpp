#include "shell/args.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace tamvo::shell::args {

// The messages follow one table, in the wording of the serde JSON reader that page authors
// meet elsewhere:
//   wrong kind of value     "invalid type: <unexpected>, expected <expected>"
//   right kind, bad value   "invalid value: <unexpected>, expected <expected>"
// with <unexpected> from describe_unexpected and <expected> one of "a string", "f64", "f32"
// and "u64". A floating-point value prints in its shortest form that reads back as the same
// double, with ".0" added when that form shows neither fraction nor exponent. A negative
// integer for u64 is an invalid value; a fraction or an exponent (which the JSON parser reads
// as floating point) is an invalid type.

namespace {

std::string format_float(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  std::string s(buf, ec == std::errc() ? end : buf);
  // A floating-point value always shows that it is one: 100 prints as "100.0".
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

// Text as a quoted literal: quotes and backslashes escaped, control characters spelled.
std::string quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\u{";
          if (c >= 0x10) out += kHex[c >> 4];
          out += kHex[c & 0xf];
          out += "}";
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string invalid_type(const Json& v, std::string_view expected) {
  return "invalid type: " + describe_unexpected(v) + ", expected " + std::string(expected);
}

// Nearest single-precision value; out of range rounds to the largest finite value or an
// infinity as IEEE round-to-nearest-even does (FLT_MAX has an odd significand, so the tie
// goes to infinity). The explicit range check avoids an undefined conversion.
float nearest_float(double d) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (std::isfinite(d) && std::fabs(d) > kMax) {
    const double half_ulp = std::ldexp(1.0, 103);  // half of FLT_MAX's unit in the last place
    const float big = std::fabs(d) >= kMax + half_ulp ? std::numeric_limits<float>::infinity()
                                                      : std::numeric_limits<float>::max();
    return d < 0 ? -big : big;
  }
  return static_cast<float>(d);
}

Result<std::optional<double>> number(const Payload& payload, std::string_view command,
                                     std::string_view key, std::string_view expected) {
  auto m = payload_member(payload, command, key);
  if (!m) return fail(std::move(m).error());
  const Json* v = *m;
  if (!v || v->is_null()) return std::optional<double>();
  if (v->is_number_unsigned()) return std::optional<double>(double(v->get<std::uint64_t>()));
  if (v->is_number_integer()) return std::optional<double>(double(v->get<std::int64_t>()));
  if (v->is_number_float()) return std::optional<double>(v->get<double>());
  return fail(argument_error(command, key, invalid_type(*v, expected)));
}

}  // namespace

std::string argument_error(std::string_view command, std::string_view key,
                           const std::string& message) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + message;
}

std::string missing_key_error(std::string_view command, std::string_view key) {
  return argument_error(
      command, key,
      "command " + std::string(command) + " missing required key " + std::string(key));
}

Result<const Json*> payload_member(const Payload& payload, std::string_view command,
                                   std::string_view key) {
  if (payload.is_bytes())
    return fail(argument_error(command, key,
                               "command " + std::string(command) + " expected a value for key " +
                                   std::string(key) + " but the IPC call used a bytes payload"));
  const Json& json = payload.json();
  if (!json.is_object()) return static_cast<const Json*>(nullptr);
  const auto it = json.find(key);
  return it == json.end() ? nullptr : &*it;
}

std::string describe_unexpected(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + format_float(v.get<double>()) + "`";
    case Json::value_t::string:
      return "string " + quote(v.get_ref<const std::string&>());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    case Json::value_t::binary:
      return "byte array";
    case Json::value_t::discarded:
      break;
  }
  return "unit value";
}

Result<std::string> text(const Payload& payload, std::string_view command, std::string_view key) {
  auto view = text_view(payload, command, key);
  if (!view) return fail(std::move(view).error());
  return std::string(*view);
}

Result<std::string_view> text_view(const Payload& payload, std::string_view command,
                                   std::string_view key) {
  auto m = payload_member(payload, command, key);
  if (!m) return fail(std::move(m).error());
  const Json* v = *m;
  if (!v) return fail(missing_key_error(command, key));
  if (!v->is_string()) return fail(argument_error(command, key, invalid_type(*v, "a string")));
  return std::string_view(v->get_ref<const std::string&>());
}

Result<std::optional<std::string>> optional_text(const Payload& payload, std::string_view command,
                                                 std::string_view key) {
  auto m = payload_member(payload, command, key);
  if (!m) return fail(std::move(m).error());
  const Json* v = *m;
  if (!v || v->is_null()) return std::optional<std::string>();
  if (!v->is_string()) return fail(argument_error(command, key, invalid_type(*v, "a string")));
  return std::optional<std::string>(v->get<std::string>());
}

Result<std::optional<double>> optional_f64(const Payload& payload, std::string_view command,
                                           std::string_view key) {
  return number(payload, command, key, "f64");
}

Result<std::optional<float>> optional_f32(const Payload& payload, std::string_view command,
                                          std::string_view key) {
  auto d = number(payload, command, key, "f32");
  if (!d) return fail(std::move(d).error());
  if (!*d) return std::optional<float>();
  return std::optional<float>(nearest_float(**d));
}

Result<std::optional<std::uint64_t>> optional_u64(const Payload& payload, std::string_view command,
                                                  std::string_view key) {
  auto m = payload_member(payload, command, key);
  if (!m) return fail(std::move(m).error());
  const Json* v = *m;
  if (!v || v->is_null()) return std::optional<std::uint64_t>();
  if (v->is_number_unsigned()) return std::optional<std::uint64_t>(v->get<std::uint64_t>());
  if (v->is_number_integer()) {
    const auto i = v->get<std::int64_t>();
    if (i < 0)
      return fail(argument_error(command, key,
                                 "invalid value: " + describe_unexpected(*v) + ", expected u64"));
    return std::optional<std::uint64_t>(static_cast<std::uint64_t>(i));
  }
  return fail(argument_error(command, key, invalid_type(*v, "u64")));
}

}  // namespace tamvo::shell::args
