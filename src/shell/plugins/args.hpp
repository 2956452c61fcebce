// Reading a core command's arguments from its payload by key: the shell's one argument reader
// (shell/args.hpp) with the further kinds the core groups take, in the same rejection texts,
// "invalid args `<key>` for command `<command>`: <message>", the message being
// "command <command> missing required key <key>" or
// "invalid type: <what came>, expected <what was wanted>".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared-signin/src/base/result.hpp"
#include "shell/command.hpp"
#include "shell/json.hpp"

namespace tamvo::shell::plugin_args {

// The arguments of one call: the payload and, for the texts, the command's name within its
// group ("normalize" for plugin:path|normalize).
class Args {
 public:
  Args(const Payload& payload, std::string command)
      : payload_(payload), command_(std::move(command)) {}

  [[nodiscard]] Result<std::string> text(std::string_view key) const;
  [[nodiscard]] Result<std::optional<std::string>> optional_text(std::string_view key) const;
  [[nodiscard]] Result<bool> boolean(std::string_view key) const;
  [[nodiscard]] Result<std::optional<bool>> optional_boolean(std::string_view key) const;
  [[nodiscard]] Result<std::uint64_t> u64(std::string_view key) const;
  [[nodiscard]] Result<std::optional<std::uint64_t>> optional_u64(std::string_view key) const;
  [[nodiscard]] Result<std::uint32_t> u32(std::string_view key) const;
  [[nodiscard]] Result<double> f64(std::string_view key) const;
  [[nodiscard]] Result<std::vector<std::string>> texts(std::string_view key) const;
  [[nodiscard]] Result<std::vector<std::uint64_t>> u64s(std::string_view key) const;
  // An array of integers 0 to 255.
  [[nodiscard]] Result<std::vector<std::uint8_t>> bytes(std::string_view key) const;
  // The member itself (nullptr when absent or null), for arguments of several shapes.
  [[nodiscard]] Result<const Json*> raw(std::string_view key) const;

  // A rejection text about `key` in the common frame.
  std::string error(std::string_view key, const std::string& message) const;
  // "invalid type: <value>, expected <expected>" in the common frame.
  std::string invalid_type(std::string_view key, const Json& value,
                           std::string_view expected) const;

  const std::string& command() const { return command_; }

 private:
  // The member `key`, nullptr when absent; an error for a bytes payload.
  Result<const Json*> member(std::string_view key) const;
  // The member, or the "missing required key" text when absent (null is present).
  Result<const Json*> present(std::string_view key) const;
  template <class T, class Convert>
  Result<T> required(std::string_view key, Convert convert) const;
  template <class T, class Convert>
  Result<std::optional<T>> optional(std::string_view key, Convert convert) const;
  // A required array, each item read by `convert_item`.
  template <class T, class Convert>
  Result<std::vector<T>> sequence(std::string_view key, Convert convert_item) const;
  Result<std::string> as_text(std::string_view key, const Json& v) const;
  Result<bool> as_boolean(std::string_view key, const Json& v) const;
  Result<std::uint64_t> as_unsigned(std::string_view key, const Json& v, std::uint64_t max,
                                    std::string_view expected) const;

  const Payload& payload_;
  std::string command_;
};

// The window named by the optional "label", else the calling window; "window not found" for a
// label that no window has.
[[nodiscard]] Result<WindowHandle> target_window(const CommandCall& call, const Args& args);

}  // namespace tamvo::shell::plugin_args
