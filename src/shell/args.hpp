// Reading a page command's arguments from its payload by key: the one reader of the
// program's own commands and the shell's core commands.
//
// Each reader returns the value or the full rejection text,
// "invalid args `<key>` for command `<command>`: <message>". A payload that is not a JSON
// object has no members; members that no argument names are ignored. An optional argument
// that is missing or null has no value; a required text must be present and a string.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shared-signin/src/base/result.hpp"
#include "shell/command.hpp"
#include "shell/json.hpp"

namespace tamvo::shell::args {

[[nodiscard]] Result<std::string> text(const Payload& payload, std::string_view command,
                                       std::string_view key);
// The same text without a copy, valid while the payload lives: for texts of megabytes.
[[nodiscard]] Result<std::string_view> text_view(const Payload& payload, std::string_view command,
                                                 std::string_view key);
[[nodiscard]] Result<std::optional<std::string>> optional_text(const Payload& payload,
                                                               std::string_view command,
                                                               std::string_view key);
// Any number, to the nearest double.
[[nodiscard]] Result<std::optional<double>> optional_f64(const Payload& payload,
                                                         std::string_view command,
                                                         std::string_view key);
// An integer without fraction or exponent, 0 to 2^64 - 1.
[[nodiscard]] Result<std::optional<std::uint64_t>> optional_u64(const Payload& payload,
                                                                std::string_view command,
                                                                std::string_view key);
// Any number, to the nearest single-precision value; beyond its range, an infinity.
[[nodiscard]] Result<std::optional<float>> optional_f32(const Payload& payload,
                                                        std::string_view command,
                                                        std::string_view key);

// How the JSON reader names a value it did not expect: `null`, `boolean \`true\``,
// `integer \`-1\``, `floating point \`2.5\``, `string "x"`, `sequence`, `map`.
std::string describe_unexpected(const Json& value);

// "invalid args `<key>` for command `<command>`: <message>".
std::string argument_error(std::string_view command, std::string_view key,
                           const std::string& message);
// The rejection of a required argument that is absent.
std::string missing_key_error(std::string_view command, std::string_view key);
// The payload's member `key` (null when absent or when the payload is not an object), or the
// rejection of a bytes payload.
[[nodiscard]] Result<const Json*> payload_member(const Payload& payload, std::string_view command,
                                                 std::string_view key);

}  // namespace tamvo::shell::args
