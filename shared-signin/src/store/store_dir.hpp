// Where the shared sign-in store lives, the clock that stamps records and markers, and the
// checks that a store directory must pass before this user writes into it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "shared-signin/src/base/result.hpp"

namespace tamvo::signin {

// Milliseconds since the Unix epoch by the wall clock; 0 before the epoch.
std::int64_t now_ms();

// The store directory: TAMVO_SIGNIN_DIR when set and not empty, else
// (XDG_RUNTIME_DIR or the temporary directory)/tamvo-signin-<hash of HOME>. Every program
// that shares the sign-in computes the same path from the same environment.
std::filesystem::path signin_store_dir();

// The 32-bit FNV-1a-style hash of the home directory's bytes (nullopt: no home).
std::uint32_t home_hash(std::optional<std::string_view> home);
// "tamvo-signin-" followed by the hash as eight lower-case hex digits.
std::string store_dir_name(std::optional<std::string_view> home);

// Creates the store directory when missing (parents with 0777 less the umask, the directory
// itself 0700) and refuses one that is a symbolic link, not a directory or owned by another
// user: the directory may sit in the shared temporary directory, where anyone can plant it.
// Sets the directory's bits to 0700 (best effort).
Status prepare_store_dir(const std::filesystem::path& dir);

// True when the directory exists, is not a symbolic link and belongs to this user.
bool store_dir_is_ours(const std::filesystem::path& dir);

}  // namespace tamvo::signin
