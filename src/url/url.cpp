/*
 * Turns a byte string into a Url with a state machine, and turns a Url back into text. parse()
 * first cleans the input, then a one-shot Parser walks an index over it; the current state decides
 * how the byte at that index is read, and results gather in one Url that is moved out at the end.
 * Host text goes through parse_host, while user information, path, query and fragment are stored
 * already percent-encoded. The serialisers can therefore join the stored pieces with delimiters
 * and no further escaping.
 */
#include "url/url.hpp"

#include "shared-signin/src/base/utf8.hpp"
#include "url/ascii.hpp"
#include "url/host.hpp"
#include "url/percent_encode.hpp"

namespace tamvo::url {
namespace {

// Lies outside 0..255, the range at() yields for real bytes, so neither a NUL nor a 0xFF byte in
// the input can be taken for the end.
constexpr int kEof = -1;

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

// The drive letter has to fill a whole segment: "C:/x" and "C|?q" qualify, "C:x" does not.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

// Folds `a` alone, so `lower_b` must be passed in lower case.
bool equals_ignore_case(std::string_view a, std::string_view lower_b) {
  if (a.size() != lower_b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != lower_b[i]) return false;
  }
  return true;
}

// The segment tests see encoded path text, where an escaped dot still reads "%2e" or "%2E", so
// escaped and plain dots count alike.
bool is_single_dot(std::string_view s) { return s == "." || equals_ignore_case(s, "%2e"); }

bool is_double_dot(std::string_view s) {
  switch (s.size()) {
    case 2:
      return s == "..";
    case 4:
      return equals_ignore_case(s, ".%2e") || equals_ignore_case(s, "%2e.");
    case 6:
      return equals_ignore_case(s, "%2e%2e");
    default:
      return false;
  }
}

// Leading and trailing C0 controls and spaces go; so do tabs and newlines anywhere; and
// ill-formed UTF-8 becomes U+FFFD. Returns a view of `input` when nothing had to change.
std::string_view prepare_input(std::string_view input, std::string& storage) {
  // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and get
  // trimmed as if they were controls.
  while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) {
    input.remove_prefix(1);
  }
  while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) {
    input.remove_suffix(1);
  }
  // Two cheap summaries first (this loop vectorises); the exact checks only when needed.
  unsigned char all_bits = 0;
  // Deliberately too broad: it is also set by a NUL or a vertical tab, and the exact loop below
  // then decides.
  unsigned char low_control = 0;
  for (char ch : input) {
    const auto c = static_cast<unsigned char>(ch);
    all_bits |= c;
    low_control |= static_cast<unsigned char>(c <= '\r');
  }
  const bool has_non_ascii = (all_bits & 0x80) != 0;
  bool has_tab_or_newline = false;
  if (low_control != 0) {
    for (char c : input) has_tab_or_newline |= (c == '\t' || c == '\n' || c == '\r');
  }
  if (has_tab_or_newline) {
    storage.reserve(input.size());
    for (char c : input) {
      if (c != '\t' && c != '\n' && c != '\r') storage.push_back(c);
    }
    input = storage;
  }
  if (has_non_ascii && !is_valid_utf8(input)) {
    // The replacement is complete before it is assigned, which is needed because `input` may
    // already be a view of `storage`.
    storage = replace_invalid_utf8(input);
    input = storage;
  }
  return input;
}

}  // namespace

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// Compares case-sensitively, so callers pass a lower-cased scheme; "HTTP" would count as
// non-special.
bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

// Good for one run(), which moves the result out. It keeps a view of the input and a plain pointer
// to the base, so both must outlive that call.
class Parser {
 public:
  Parser(std::string_view input, const Url* base)
      : in_(input), n_(static_cast<std::ptrdiff_t>(input.size())), base_(base) {}

  std::optional<Url> run();

 private:
  enum class State {
    SchemeStart,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
  };

  // An index outside the input gives kEof, which lets the states peek at p + 1 without a length
  // check.
  int at(std::ptrdiff_t i) const {
    return i >= 0 && i < n_ ? static_cast<unsigned char>(in_[static_cast<std::size_t>(i)]) : kEof;
  }
  // `i` may equal n_, giving an empty view, as happens in FileSlash at the end of the input; a
  // larger value would make substr throw.
  std::string_view from(std::ptrdiff_t i) const { return in_.substr(static_cast<std::size_t>(i)); }
  std::string_view between(std::ptrdiff_t begin, std::ptrdiff_t end) const {
    return in_.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
  }

  // Sets both flags along with the scheme. is_path_end and shorten_path read them, so assigning
  // scheme_ directly would leave backslash and drive-letter handling out of step.
  void set_scheme(std::string scheme) {
    url_.scheme_ = std::move(scheme);
    url_.special_ = is_special_scheme(url_.scheme_);
    is_file_ = url_.scheme_ == "file";
  }
  void copy_authority_from_base() {
    url_.username_ = base_->username_;
    url_.password_ = base_->password_;
    url_.host_ = base_->host_;
    url_.port_ = base_->port_;
  }
  // Cuts the last segment with its slash: "/a/b" becomes "/a", and "/a" becomes empty. A file path
  // that is exactly "/C:" stays, so ".." cannot climb above the drive.
  void shorten_path() {
    std::string& path = url_.path_;
    if (is_file_ && path.size() == 3 && path[0] == '/' && is_ascii_alpha(path[1]) &&
        path[2] == ':') {
      return;
    }
    const auto slash = path.rfind('/');
    if (slash != std::string::npos) path.resize(slash);
  }
  // The end counts as a delimiter, so loops that scan with this test stop there without a bounds
  // check.
  bool is_path_end(int c) const {
    return c == kEof || c == '/' || c == '?' || c == '#' || (url_.special_ && c == '\\');
  }
  // '?' opens the query and '#' the fragment; false for any other `c`.
  bool open_query_or_fragment(int c, State& state) {
    if (c == '?') {
      url_.query_.emplace();
      state = State::Query;
    } else if (c == '#') {
      url_.fragment_.emplace();
      state = State::Fragment;
    } else {
      return false;
    }
    return true;
  }

  std::string_view in_;
  std::ptrdiff_t n_;
  const Url* base_;
  Url url_;
  bool is_file_ = false;
};

// Each round reads the byte at p and then advances. A state that wants its successor to see the
// same byte steps p back first, and one that consumes a run leaves p on the run's last byte. The
// loop ends after a round that leaves p at n_ or beyond, so the end marker is handed from state to
// state by the same step back until one of them finishes with it.
std::optional<Url> Parser::run() {
  State state = State::SchemeStart;
  std::ptrdiff_t segment_start = -1;  // where the open path segment's '/' is, if any
  std::uint32_t port_value = 0;
  bool port_digits = false;

  for (std::ptrdiff_t p = 0;; ++p) {
    const int c = at(p);
    switch (state) {
      case State::SchemeStart: {
        if (!is_ascii_alpha(c)) {
          state = State::NoScheme;
          --p;
          break;
        }
        std::ptrdiff_t q = p + 1;
        while (is_scheme_code_point(at(q))) ++q;
        // In "a/b" the scan stops at '/', so there is no scheme after all; p becomes -1 and the
        // loop's increment restarts at index 0.
        if (at(q) != ':') {
          state = State::NoScheme;
          p = -1;  // start over without a scheme
          break;
        }
        std::string scheme(between(p, q));
        for (char& ch : scheme) ch = ascii_lower(ch);
        set_scheme(std::move(scheme));
        p = q;
        if (is_file_) {
          state = State::File;
        } else if (url_.special_ && base_ != nullptr && base_->scheme_ == url_.scheme_) {
          state = State::SpecialRelativeOrAuthority;
        } else if (url_.special_) {
          state = State::SpecialAuthoritySlashes;
        } else if (at(p + 1) == '/') {
          state = State::PathOrAuthority;
          ++p;
        } else {
          url_.opaque_path_ = true;
          state = State::OpaquePath;
        }
        break;
      }

      case State::NoScheme:
        // An opaque base has no segments to resolve against, so it accepts just a fragment: "#f"
        // on "mailto:x" gives "mailto:x#f", while an empty reference fails.
        if (base_ == nullptr || (base_->opaque_path_ && c != '#')) return std::nullopt;
        if (base_->opaque_path_) {
          set_scheme(base_->scheme_);
          url_.path_ = base_->path_;
          url_.opaque_path_ = true;
          url_.query_ = base_->query_;
          url_.fragment_.emplace();
          state = State::Fragment;
        } else {
          state = base_->scheme_ != "file" ? State::Relative : State::File;
          --p;
        }
        break;

      case State::SpecialRelativeOrAuthority:
        if (c == '/' && at(p + 1) == '/') {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++p;
        } else {
          state = State::Relative;
          --p;
        }
        break;

      case State::PathOrAuthority:
        if (c == '/') {
          state = State::Authority;
        } else {
          state = State::Path;
          --p;
        }
        break;

      case State::Relative:
        set_scheme(base_->scheme_);
        if (c == '/' || (url_.special_ && c == '\\')) {
          state = State::RelativeSlash;
        } else {
          copy_authority_from_base();
          url_.path_ = base_->path_;
          url_.query_ = base_->query_;
          // An empty reference or "#f" keeps the base's path and query, and "?q" replaces the
          // query. Otherwise the query and the last segment go: "c" against "/a/b?q" gives "/a/c".
          if (!open_query_or_fragment(c, state) && c != kEof) {
            url_.query_.reset();
            shorten_path();
            state = State::Path;
            --p;
          }
        }
        break;

      case State::RelativeSlash:
        if (url_.special_ && (c == '/' || c == '\\')) {
          state = State::SpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          state = State::Authority;
        } else {
          copy_authority_from_base();
          state = State::Path;
          --p;
        }
        break;

      case State::SpecialAuthoritySlashes:
        state = State::SpecialAuthorityIgnoreSlashes;
        if (c == '/' && at(p + 1) == '/') {
          ++p;
        } else {
          --p;
        }
        break;

      case State::SpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state = State::Authority;
          --p;
        }
        break;

      case State::Authority: {
        // Everything up to the last '@' of the authority is user information; earlier '@'
        // signs and every ':' after the first end up encoded in it.
        std::ptrdiff_t end = p;
        while (!is_path_end(at(end))) ++end;
        const std::string_view authority = between(p, end);
        const auto last_at = authority.rfind('@');
        if (last_at != std::string_view::npos) {
          // For "a@b:c@h" this is "a@b:c": the user name is stored as "a%40b", the password as
          // "c", and the host scan starts at "h".
          const std::string_view userinfo = authority.substr(0, last_at);
          const auto colon = userinfo.find(':');
          append_percent_encoded(url_.username_, userinfo.substr(0, colon), EncodeSet::Userinfo);
          if (colon != std::string_view::npos) {
            append_percent_encoded(url_.password_, userinfo.substr(colon + 1), EncodeSet::Userinfo);
          }
          if (last_at + 1 == authority.size()) return std::nullopt;
          p += static_cast<std::ptrdiff_t>(last_at) + 1;
        }
        state = State::Host;
        --p;
        break;
      }

      case State::Host: {
        std::ptrdiff_t end = p;
        bool inside_brackets = false;
        // A ':' inside brackets belongs to an IPv6 address: "[::1]:8080" yields the text "[::1]"
        // and a port.
        for (int d = at(end); !(d == ':' && !inside_brackets) && !is_path_end(d); d = at(++end)) {
          if (d == '[') inside_brackets = true;
          if (d == ']') inside_brackets = false;
        }
        const std::string_view text = between(p, end);
        const bool port_follows = at(end) == ':';
        if (text.empty() && (port_follows || url_.special_)) return std::nullopt;
        url_.host_ = parse_host(text, url_.special_);
        if (!url_.host_) return std::nullopt;
        if (port_follows) {
          state = State::Port;
          p = end;
        } else {
          state = State::PathStart;
          p = end - 1;
        }
        break;
      }

      case State::Port:
        if (is_ascii_digit(c)) {
          port_value = port_value * 10 + static_cast<std::uint32_t>(c - '0');
          // Tested after each digit, so the value never exceeds 655359 before failing and cannot
          // wrap, however many digits follow. Leading zeros are harmless: "0080" is 80.
          if (port_value > 65535) return std::nullopt;
          port_digits = true;
        } else if (is_path_end(c)) {
          if (port_digits) {
            const auto def = default_port(url_.scheme_);
            if (def && *def == port_value) {
              url_.port_.reset();
            } else {
              url_.port_ = static_cast<std::uint16_t>(port_value);
            }
          }
          state = State::PathStart;
          --p;
        } else {
          return std::nullopt;
        }
        break;

      case State::File:
        set_scheme("file");
        url_.host_.emplace();
        if (c == '/' || c == '\\') {
          state = State::FileSlash;
        } else if (base_ != nullptr && base_->scheme_ == "file") {
          url_.host_ = base_->host_;
          url_.path_ = base_->path_;
          url_.query_ = base_->query_;
          if (!open_query_or_fragment(c, state) && c != kEof) {
            url_.query_.reset();
            if (!starts_with_windows_drive_letter(from(p))) {
              shorten_path();
            } else {
              url_.path_.clear();
            }
            state = State::Path;
            --p;
          }
        } else {
          state = State::Path;
          --p;
        }
        break;

      case State::FileSlash:
        if (c == '/' || c == '\\') {
          state = State::FileHost;
        } else {
          if (base_ != nullptr && base_->scheme_ == "file") {
            url_.host_ = base_->host_;
            const std::string_view bp = base_->path_;
            if (!starts_with_windows_drive_letter(from(p)) && bp.size() >= 3 && bp[0] == '/' &&
                is_ascii_alpha(bp[1]) && bp[2] == ':' && (bp.size() == 3 || bp[3] == '/')) {
              url_.path_.append(bp.substr(0, 3));
            }
          }
          state = State::Path;
          --p;
        }
        break;

      case State::FileHost: {
        std::ptrdiff_t end = p;
        while (!is_path_end(at(end))) ++end;
        const std::string_view text = between(p, end);
        p = end - 1;
        if (is_windows_drive_letter(text)) {
          // The drive letter becomes the first path segment, still open.
          segment_start = static_cast<std::ptrdiff_t>(url_.path_.size());
          url_.path_.push_back('/');
          url_.path_.append(text);
          state = State::Path;
        } else if (text.empty()) {
          url_.host_.emplace();
          state = State::PathStart;
        } else {
          url_.host_ = parse_host(text, true);
          if (!url_.host_) return std::nullopt;
          if (*url_.host_ == "localhost") url_.host_->clear();
          state = State::PathStart;
        }
        break;
      }

      case State::PathStart:
        if (url_.special_) {
          state = State::Path;
          if (c != '/' && c != '\\') --p;
        } else if (!open_query_or_fragment(c, state) && c != kEof) {
          state = State::Path;
          if (c != '/') --p;
        }
        break;

      case State::Path:
        // The slash is written before the segment's text, and its index is kept so that a dot
        // segment can be cut off again once it is complete.
        if (segment_start < 0) {
          segment_start = static_cast<std::ptrdiff_t>(url_.path_.size());
          url_.path_.push_back('/');
        }
        if (is_path_end(c)) {
          const bool slash = c == '/' || (url_.special_ && c == '\\');
          const auto start = static_cast<std::size_t>(segment_start);
          const std::string_view segment = std::string_view(url_.path_).substr(start + 1);
          // For "/a/b/../c" the segment starts at 4: the path is cut to "/a/b", shortened to "/a",
          // and the next segment brings its own slash, giving "/a/c". When no slash follows, one
          // is added here, so "/a/b/.." ends as "/a/".
          if (is_double_dot(segment)) {
            url_.path_.resize(start);
            shorten_path();
            if (!slash) url_.path_.push_back('/');
          } else if (is_single_dot(segment)) {
            url_.path_.resize(start);
            if (!slash) url_.path_.push_back('/');
          } else if (is_file_ && start == 0 && is_windows_drive_letter(segment)) {
            // Index 2 follows the slash and the letter, so "/C|" becomes "/C:", the form
            // shorten_path recognises.
            url_.path_[2] = ':';
          }
          // The next round opens a new segment, even an empty one at the end of the input, which
          // is what preserves the trailing slash of "/a/".
          segment_start = -1;
          open_query_or_fragment(c, state);
        } else {
          // The whole run up to the next delimiter at once.
          const std::ptrdiff_t start = p;
          while (!is_path_end(at(p + 1))) ++p;
          append_percent_encoded(url_.path_, between(start, p + 1), EncodeSet::Path);
        }
        break;

      case State::OpaquePath:
        if (open_query_or_fragment(c, state) || c == kEof) break;
        if (c == ' ') {
          const int next = at(p + 1);
          // Just the last space before the delimiter is escaped: "x:a  ?q", with two spaces,
          // becomes "x:a %20?q".
          url_.path_.append(next == '?' || next == '#' ? "%20" : " ");
        } else {
          const std::ptrdiff_t start = p;
          while (at(p + 1) != kEof && at(p + 1) != '?' && at(p + 1) != '#' && at(p + 1) != ' ') {
            ++p;
          }
          append_percent_encoded(url_.path_, between(start, p + 1), EncodeSet::C0Control);
        }
        break;

      case State::Query: {
        if (c == kEof) break;
        const std::string_view rest = from(p);
        const auto hash = rest.find('#');
        append_percent_encoded(*url_.query_, rest.substr(0, hash),
                               url_.special_ ? EncodeSet::SpecialQuery : EncodeSet::Query);
        if (hash == std::string_view::npos) {
          p = n_ - 1;  // the next round sees the end
        } else {
          url_.fragment_.emplace();
          state = State::Fragment;
          p += static_cast<std::ptrdiff_t>(hash);
        }
        break;
      }

      case State::Fragment:
        if (c != kEof) {
          // No delimiter is left to look for, so the rest is taken whole, including further '#'
          // signs.
          append_percent_encoded(*url_.fragment_, from(p), EncodeSet::Fragment);
          p = n_ - 1;
        }
        break;
    }
    if (p >= n_) break;
  }
  return std::move(url_);
}

std::optional<Url> parse(std::string_view input, const Url* base) {
  // Needed only while parsing; the resulting Url owns its strings.
  std::string storage;
  return Parser(prepare_input(input, storage), base).run();
}

std::string Url::href() const {
  std::string out;
  out.reserve(scheme_.size() + username_.size() + password_.size() + path_.size() + 16 +
              (host_ ? host_->size() : 0) + (query_ ? query_->size() : 0) +
              (fragment_ ? fragment_->size() : 0));
  out.append(scheme_);
  out.push_back(':');
  if (host_) {
    out.append("//");
    if (!username_.empty() || !password_.empty()) {
      out.append(username_);
      if (!password_.empty()) {
        out.push_back(':');
        out.append(password_);
      }
      out.push_back('@');
    }
    out.append(*host_);
    if (port_) {
      out.push_back(':');
      out.append(std::to_string(*port_));
    }
  } else if (!opaque_path_ && path_.size() > 1 && path_[0] == '/' && path_[1] == '/') {
    // Without "/." the path's empty first segment would read back as an authority.
    out.append("/.");
  }
  out.append(path_);
  if (query_) {
    out.push_back('?');
    out.append(*query_);
  }
  if (fragment_) {
    out.push_back('#');
    out.append(*fragment_);
  }
  return out;
}

std::string Url::host_serialized() const {
  if (!host_) return {};
  std::string out = *host_;
  if (port_) {
    out.push_back(':');
    out.append(std::to_string(*port_));
  }
  return out;
}

std::string Url::origin() const {
  if (scheme_ == "blob") {
    const auto inner = parse(path_);
    // The inner scheme is http or https here, so the recursion goes one level deep.
    if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin();
    return "null";
  }
  if (!special_ || scheme_ == "file") return "null";
  std::string out = scheme_;
  out.append("://");
  out.append(host_serialized());
  return out;
}

}  // namespace tamvo::url
