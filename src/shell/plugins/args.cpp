#include "shell/plugins/args.hpp"

#include <limits>

#include "shell/args.hpp"

namespace tamvo::shell::plugin_args {
namespace {

// A JSON number as an unsigned integer, when it is one exactly.
std::optional<std::uint64_t> as_u64(const Json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(v.get<std::int64_t>());
  return std::nullopt;
}

}  // namespace

std::string Args::error(std::string_view key, const std::string& message) const {
  return args::argument_error(command_, key, message);
}

std::string Args::invalid_type(std::string_view key, const Json& value,
                               std::string_view expected) const {
  return error(key, "invalid type: " + args::describe_unexpected(value) + ", expected " +
                        std::string(expected));
}

Result<const Json*> Args::member(std::string_view key) const {
  return args::payload_member(payload_, command_, key);
}

Result<const Json*> Args::raw(std::string_view key) const {
  auto m = member(key);
  if (!m) return fail(std::move(m).error());
  return (*m && !(*m)->is_null()) ? *m : nullptr;
}

Result<const Json*> Args::present(std::string_view key) const {
  auto m = member(key);
  if (!m) return fail(std::move(m).error());
  if (!*m) return fail(args::missing_key_error(command_, key));
  return *m;
}

template <class T, class Convert>
Result<T> Args::required(std::string_view key, Convert convert) const {
  auto m = present(key);
  if (!m) return fail(std::move(m).error());
  return convert(**m);
}

template <class T, class Convert>
Result<std::optional<T>> Args::optional(std::string_view key, Convert convert) const {
  auto m = raw(key);
  if (!m) return fail(std::move(m).error());
  if (!*m) return std::optional<T>();
  auto value = convert(**m);
  if (!value) return fail(std::move(value).error());
  return std::optional<T>(std::move(*value));
}

template <class T, class Convert>
Result<std::vector<T>> Args::sequence(std::string_view key, Convert convert_item) const {
  return required<std::vector<T>>(key, [&](const Json& v) -> Result<std::vector<T>> {
    if (!v.is_array()) return fail(invalid_type(key, v, "a sequence"));
    std::vector<T> out;
    out.reserve(v.size());
    for (const Json& item : v) {
      auto converted = convert_item(item);
      if (!converted) return fail(std::move(converted).error());
      out.push_back(static_cast<T>(std::move(*converted)));
    }
    return out;
  });
}

Result<std::string> Args::as_text(std::string_view key, const Json& v) const {
  if (!v.is_string()) return fail(invalid_type(key, v, "a string"));
  return v.get<std::string>();
}

Result<bool> Args::as_boolean(std::string_view key, const Json& v) const {
  if (!v.is_boolean()) return fail(invalid_type(key, v, "a boolean"));
  return v.get<bool>();
}

Result<std::uint64_t> Args::as_unsigned(std::string_view key, const Json& v, std::uint64_t max,
                                        std::string_view expected) const {
  auto n = as_u64(v);
  if (n && *n <= max) return *n;
  if (v.is_number_integer())
    return fail(error(key, "invalid value: " + args::describe_unexpected(v) + ", expected " +
                               std::string(expected)));
  return fail(invalid_type(key, v, expected));
}

Result<std::string> Args::text(std::string_view key) const {
  return args::text(payload_, command_, key);
}

Result<std::optional<std::string>> Args::optional_text(std::string_view key) const {
  return args::optional_text(payload_, command_, key);
}

Result<bool> Args::boolean(std::string_view key) const {
  return required<bool>(key, [&](const Json& v) { return as_boolean(key, v); });
}

Result<std::optional<bool>> Args::optional_boolean(std::string_view key) const {
  return optional<bool>(key, [&](const Json& v) { return as_boolean(key, v); });
}

Result<std::uint64_t> Args::u64(std::string_view key) const {
  return required<std::uint64_t>(key, [&](const Json& v) {
    return as_unsigned(key, v, std::numeric_limits<std::uint64_t>::max(), "u64");
  });
}

Result<std::optional<std::uint64_t>> Args::optional_u64(std::string_view key) const {
  return args::optional_u64(payload_, command_, key);
}

Result<std::uint32_t> Args::u32(std::string_view key) const {
  return required<std::uint32_t>(key, [&](const Json& v) -> Result<std::uint32_t> {
    auto n = as_unsigned(key, v, std::numeric_limits<std::uint32_t>::max(), "u32");
    if (!n) return fail(std::move(n).error());
    return static_cast<std::uint32_t>(*n);
  });
}

Result<double> Args::f64(std::string_view key) const {
  return required<double>(key, [&](const Json& v) -> Result<double> {
    if (!v.is_number()) return fail(invalid_type(key, v, "f64"));
    return v.get<double>();
  });
}

Result<std::vector<std::string>> Args::texts(std::string_view key) const {
  return sequence<std::string>(key, [&](const Json& v) { return as_text(key, v); });
}

Result<std::vector<std::uint64_t>> Args::u64s(std::string_view key) const {
  return sequence<std::uint64_t>(key, [&](const Json& v) {
    return as_unsigned(key, v, std::numeric_limits<std::uint64_t>::max(), "u64");
  });
}

Result<std::vector<std::uint8_t>> Args::bytes(std::string_view key) const {
  return sequence<std::uint8_t>(key, [&](const Json& v) { return as_unsigned(key, v, 255, "u8"); });
}

Result<WindowHandle> target_window(const CommandCall& call, const Args& args) {
  auto label = args.optional_text("label");
  if (!label) return fail(std::move(label).error());
  if (!*label) return call.window;
  auto window = call.app.window(**label);
  if (!window) return fail("window not found");
  return *window;
}

}  // namespace tamvo::shell::plugin_args
