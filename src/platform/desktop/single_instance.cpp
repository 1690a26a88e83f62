#include "platform/desktop/single_instance.h"

#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace voram::platform {

namespace {

constexpr std::size_t max_hand_over = 1 << 20;
constexpr int read_timeout_ms = 5000;  // a peer that stalls must not block later launches
constexpr std::size_t header_size = 8;

std::string valid_utf8(std::string_view text) {
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out(valid);
  g_free(valid);
  return out;
}

void put_u32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::uint32_t get_u32(const unsigned char* in) {
  return in[0] | (in[1] << 8) | (in[2] << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads exactly `size` bytes, each wait bounded by the timeout (negative: none).
bool read_all(int fd, char* out, std::size_t size, int timeout_ms) {
  while (size > 0) {
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    ssize_t n = ::recv(fd, out, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<uid_t> peer_uid(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return std::nullopt;
  return cred.uid;
}

Result<sockaddr_un> socket_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return Error{"the socket path " + path + " is too long"};
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

Result<std::string> private_folder(std::string_view identifier) {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
  std::string folder = base + "/" + std::string(identifier) + "-" + std::to_string(::geteuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return Error{errno_text("cannot create " + folder)};
  struct stat info{};
  if (::lstat(folder.c_str(), &info) != 0) return Error{errno_text("cannot inspect " + folder)};
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
    return Error{"the folder " + folder + " is not private to this user"};
  }
  return folder;
}

// Sends the hand-over and waits for the answer. False when nobody listens (or the listener is
// not of this user), so that this launch carries on as an instance of its own.
Result<bool> hand_over(const InstancePaths& paths, const std::string& message) {
  auto address = socket_address(paths.socket);
  if (!address) return Error{address.error()};
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Error{errno_text("cannot create a socket")};
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.value()), sizeof address.value()) != 0) {
    ::close(fd);
    return false;
  }
  // The arguments may carry a sign-in hand-off: never give them to another user's process.
  if (peer_uid(fd) != ::geteuid()) {
    ::close(fd);
    std::fprintf(stderr, "single instance: %s belongs to another user\n", paths.socket.c_str());
    return false;
  }
  std::string frame;
  put_u32(frame, hand_over_tag);
  put_u32(frame, static_cast<std::uint32_t>(message.size()));
  frame += message;
  if (write_all(fd, frame)) {
    char answer = 0;
    // However the running instance answers, or when it goes away, this launch's part is over.
    read_all(fd, &answer, 1, -1);
  }
  ::close(fd);
  return true;
}

Result<int> listen_on(const std::string& path) {
  auto address = socket_address(path);
  if (!address) return Error{address.error()};
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Error{errno_text("cannot create a socket")};
  // Only this user may connect; the mode set before bind is the one the socket file gets.
  ::fchmod(fd, 0600);
  ::unlink(path.c_str());  // left behind by an instance that is gone: we hold the lock now
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address.value()), sizeof address.value()) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
    auto error = errno_text("cannot listen on " + path);
    ::close(fd);
    return Error{error};
  }
  return fd;
}

}  // namespace

std::string encode_hand_over(std::string_view cwd, const std::vector<std::string>& args) {
  std::string text = g_utf8_validate(cwd.data(), static_cast<gssize>(cwd.size()), nullptr) ? std::string(cwd) : "";
  for (const auto& arg : args) text += "|" + arg;
  text.push_back('\0');
  return text;
}

HandOver decode_hand_over(std::string_view data) {
  auto end = data.find('\0');
  std::string text = valid_utf8(data.substr(0, end));
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    auto bar = text.find('|', start);
    pieces.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  HandOver result;
  result.cwd = std::move(pieces.front());
  result.args.assign(std::make_move_iterator(pieces.begin() + 1), std::make_move_iterator(pieces.end()));
  return result;
}

Result<InstancePaths> instance_paths(std::string_view identifier) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder;
  if (runtime && runtime[0] == '/') {
    folder = runtime;
  } else {
    auto made = private_folder(identifier);
    if (!made) return Error{made.error()};
    folder = made.value();
  }
  std::string base = folder + "/" + std::string(identifier);
  return InstancePaths{base + "-sim.lock", base + "-siw.sock"};
}

HandOverReply::~HandOverReply() { ::close(fd_); }

void HandOverReply::handled() { write_all(fd_, std::string_view("\1", 1)); }

InstanceListener::InstanceListener(InstancePaths paths, int lock_fd, int socket_fd, HandOverHandler handler)
    : paths_(std::move(paths)),
      lock_fd_(lock_fd),
      socket_fd_(socket_fd),
      stop_fd_(::eventfd(0, EFD_CLOEXEC)),
      handler_(std::move(handler)),
      thread_([this] { serve(); }) {}

InstanceListener::~InstanceListener() {
  std::uint64_t one = 1;
  if (::write(stop_fd_, &one, sizeof one) < 0) std::perror("single instance: stop");
  thread_.join();
  ::close(stop_fd_);
  ::close(socket_fd_);
  ::unlink(paths_.socket.c_str());
  ::close(lock_fd_);
}

void InstanceListener::serve() {
  for (;;) {
    std::array<pollfd, 2> fds{pollfd{socket_fd_, POLLIN, 0}, pollfd{stop_fd_, POLLIN, 0}};
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      std::perror("single instance: poll");
      return;
    }
    if (fds[1].revents) return;
    if (!fds[0].revents) continue;
    int fd = ::accept4(socket_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    serve_connection(fd);
  }
}

void InstanceListener::serve_connection(int fd) {
  auto uid = peer_uid(fd);
  if (uid != ::geteuid()) {
    std::fprintf(stderr, "single instance: refused a hand-over from user %ld\n", uid ? static_cast<long>(*uid) : -1L);
    ::close(fd);
    return;
  }
  std::array<unsigned char, header_size> header{};
  if (!read_all(fd, reinterpret_cast<char*>(header.data()), header.size(), read_timeout_ms)) {
    ::close(fd);
    return;
  }
  std::uint32_t tag = get_u32(header.data());
  std::uint32_t size = get_u32(header.data() + 4);
  if (size > max_hand_over) {
    ::close(fd);
    return;
  }
  std::string data(size, '\0');
  if (!read_all(fd, data.data(), size, read_timeout_ms)) {
    ::close(fd);
    return;
  }
  if (tag != hand_over_tag) {
    write_all(fd, std::string_view("\0", 1));
    ::close(fd);
    return;
  }
  handler_(decode_hand_over(data), std::make_shared<HandOverReply>(fd));
}

Result<InstanceClaim> claim_instance(const InstancePaths& paths, const std::string& message, HandOverHandler handler) {
  int lock = ::open(paths.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) return Error{errno_text("cannot open " + paths.lock)};
  if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    int cause = errno;
    ::close(lock);
    if (cause != EWOULDBLOCK) {
      errno = cause;
      return Error{errno_text("cannot lock " + paths.lock)};
    }
    auto sent = hand_over(paths, message);
    if (!sent) return Error{sent.error()};
    return InstanceClaim{sent.value() ? InstanceClaim::Outcome::handed_over : InstanceClaim::Outcome::ordinary, nullptr};
  }
  auto socket = listen_on(paths.socket);
  if (!socket) {
    ::close(lock);
    return Error{socket.error()};
  }
  return InstanceClaim{InstanceClaim::Outcome::running_instance,
                       std::make_unique<InstanceListener>(paths, lock, socket.value(), std::move(handler))};
}

Status SingleInstance::initialise(FacilityContext& context) {
  auto claimed = [&]() -> Result<InstanceClaim> {
    auto paths = instance_paths(context.app_context().identifier);
    if (!paths) return Error{paths.error()};
    std::error_code error;
    auto cwd = std::filesystem::current_path(error);
    std::string message = encode_hand_over(error ? std::string() : cwd.string(), context.args());
    AppHandle app = context.handle();
    auto callback = on_second_instance_;
    return claim_instance(paths.value(), message, [app, callback](HandOver received, std::shared_ptr<HandOverReply> reply) {
      // The reply goes with the task: the second launch learns of the end once the callback has
      // run on the main thread, or when the task is dropped because the application has ended.
      app.run_on_main_thread([app, callback, received = std::move(received), reply] {
        if (callback) callback(app, received.args, received.cwd);
        reply->handled();
      });
    });
  }();
  if (!claimed) {
    std::fprintf(stderr, "single instance: %s\n", claimed.error().c_str());
    return success();
  }
  switch (claimed.value().outcome) {
    case InstanceClaim::Outcome::handed_over:
      context.end_process(0);
      break;
    case InstanceClaim::Outcome::running_instance:
      listener_ = std::move(claimed.value().listener);
      break;
    case InstanceClaim::Outcome::ordinary:
      break;
  }
  return success();
}

}  // namespace voram::platform
