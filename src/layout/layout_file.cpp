#include "layout/layout_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace voram::layout {

namespace fs = std::filesystem;
using nlohmann::json;

Result<fs::path> resolve_layout_folder() {
  fs::path data;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && fs::path(xdg).is_absolute()) {
    data = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    data = fs::path(home) / ".local" / "share";
  } else {
    return Error{"cannot resolve the application data folder: HOME is not set"};
  }
  return data / "com.voram.desktop" / "layout";
}

namespace {

bool is_reserved_device_name(std::string_view name) {
  // Windows reserves these with any extension and ignoring trailing spaces: "con .json" too.
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string upper(name);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  if (upper.size() < 4 || (upper.compare(0, 3, "COM") != 0 && upper.compare(0, 3, "LPT") != 0)) return false;
  const std::string_view digit = std::string_view(upper).substr(3);
  return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xc2\xb9" || digit == "\xc2\xb2" ||
         digit == "\xc2\xb3";
}

bool is_plain_file_name(const std::string& identity) {
  if (identity.empty() || identity == "." || identity == "..") return false;
  for (unsigned char c : identity) {
    if (c < 0x20 || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
  }
  return !is_reserved_device_name(identity);
}

// Builds the document while checking what a generic parser cannot: the nesting limit and keys of
// the file's own records given twice. Keys repeated inside a value keep their last value.
class StrictLayoutReader {
 public:
  using string_t = json::string_t;

  bool null() { return add(nullptr); }
  bool boolean(bool v) { return add(v); }
  bool number_integer(json::number_integer_t v) { return add(v); }
  bool number_unsigned(json::number_unsigned_t v) { return add(v); }
  bool number_float(json::number_float_t v, const string_t&) { return add(v); }
  bool string(string_t& v) { return add(std::move(v)); }
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t) { return open(json::object()); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(string_t& k) {
    Frame& frame = stack_.back();
    if (frame.role != Role::Other) {
      const bool record_key =
          frame.role == Role::Root ? (k == "tree" || k == "panel_state") : (k == "revision" || k == "value");
      if (record_key) {
        if (std::find(frame.seen.begin(), frame.seen.end(), k) != frame.seen.end()) return false;
        frame.seen.push_back(k);
      }
    }
    frame.key = std::move(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  json take() { return std::move(root_); }

 private:
  // Root: the file's object or array; Half: a `Versioned` inside it; Other: anything else.
  enum class Role { Root, Half, Other };
  struct Frame {
    json value;
    Role role;
    std::string key;
    std::vector<std::string> seen;
  };

  Role child_role() const {
    if (stack_.empty()) return Role::Root;
    const Frame& parent = stack_.back();
    if (parent.role != Role::Root) return Role::Other;
    if (parent.value.is_object()) return parent.key == "tree" || parent.key == "panel_state" ? Role::Half : Role::Other;
    return parent.value.size() < 2 ? Role::Half : Role::Other;
  }
  bool open(json container) {
    if (stack_.size() >= static_cast<std::size_t>(kMaxNesting)) return false;
    stack_.push_back(Frame{std::move(container), child_role(), {}, {}});
    return true;
  }
  bool close() {
    json done = std::move(stack_.back().value);
    stack_.pop_back();
    return add(std::move(done));
  }
  bool add(json v) {
    if (stack_.empty()) {
      root_ = std::move(v);
    } else if (Frame& top = stack_.back(); top.value.is_object()) {
      top.value[top.key] = std::move(v);
    } else {
      top.value.push_back(std::move(v));
    }
    return true;
  }

  std::vector<Frame> stack_;
  json root_;
};

// The two members of a record in object form ({"a":..,"b":..}, other keys skipped) or array form
// ([a, b]); nullopt when a member is missing or the array does not hold exactly two.
std::optional<std::array<const json*, 2>> record_members(const json& record, const char* first, const char* second) {
  if (record.is_array()) {
    if (record.size() != 2) return std::nullopt;
    return std::array<const json*, 2>{&record[0], &record[1]};
  }
  if (!record.is_object()) return std::nullopt;
  auto a = record.find(first);
  auto b = record.find(second);
  if (a == record.end() || b == record.end()) return std::nullopt;
  return std::array<const json*, 2>{&*a, &*b};
}

std::optional<Versioned> read_versioned(const json& half, bool panel_state) {
  auto members = record_members(half, "revision", "value");
  if (!members) return std::nullopt;
  const json& revision = *(*members)[0];
  const json& value = *(*members)[1];
  const bool valid_revision =
      revision.is_number_unsigned() || (revision.is_number_integer() && revision.get<std::int64_t>() >= 0);
  if (!valid_revision || (panel_state && !value.is_object())) return std::nullopt;
  return Versioned{revision.get<std::uint64_t>(), value};
}

// The file's bytes, or nullopt when it is not a regular file or cannot be read. The store's lock
// is held meanwhile, so a pipe or device under the file's name must not keep us waiting.
std::optional<std::string> read_whole_file(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return n == 0 ? std::optional(std::move(bytes)) : std::nullopt;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

Result<fs::path> layout_file_path(const Result<fs::path>& folder, const std::string& identity) {
  if (!folder) return Error{folder.error()};
  if (!is_plain_file_name(identity)) return Error{"the identity is not a plain file name"};
  return folder.value() / (identity + ".json");
}

std::optional<IdentityLayout> parse_layout_file(std::string_view bytes) {
  // A generic parser would skip the byte-order mark silently; the file format does not allow it.
  if (bytes.substr(0, 3) == "\xef\xbb\xbf") return std::nullopt;
  // The JSON lexer takes a NUL byte for the end of the input and would ignore what follows it; no
  // valid file holds one (JSON escapes it inside strings).
  if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
  StrictLayoutReader reader;
  if (!json::sax_parse(bytes.begin(), bytes.end(), &reader)) return std::nullopt;
  const json root = reader.take();
  auto halves = record_members(root, "tree", "panel_state");
  if (!halves) return std::nullopt;
  auto tree = read_versioned(*(*halves)[0], false);
  auto panel_state = read_versioned(*(*halves)[1], true);
  if (!tree || !panel_state) return std::nullopt;
  return IdentityLayout{std::move(*tree), std::move(*panel_state)};
}

std::string layout_file_text(const IdentityLayout& layout) {
  auto versioned = [](const Versioned& v) {
    return "{\"revision\":" + std::to_string(v.revision) + ",\"value\":" + v.value.dump() + "}";
  };
  return "{\"tree\":" + versioned(layout.tree) + ",\"panel_state\":" + versioned(layout.panel_state) + "}";
}

IdentityLayout load_identity_layout(const Result<fs::path>& folder, const std::string& identity) {
  auto path = layout_file_path(folder, identity);
  if (!path) return {};
  auto bytes = read_whole_file(path.value());
  if (!bytes) return {};
  return parse_layout_file(*bytes).value_or(IdentityLayout{});
}

Status write_identity_layout(const Result<fs::path>& folder, const std::string& identity, const IdentityLayout& layout,
                             const platform::DurableCalls& calls) {
  auto path = layout_file_path(folder, identity);
  if (!path) return Error{path.error()};
  std::error_code ec;
  fs::create_directories(path.value().parent_path(), ec);
  if (ec) return Error{"creating " + path.value().parent_path().string() + ": " + ec.message()};
  std::string text;
  try {
    text = layout_file_text(layout);
  } catch (const json::exception& e) {
    return Error{e.what()};
  }
  return platform::replace_file(path.value(), text, calls);
}

}  // namespace voram::layout
