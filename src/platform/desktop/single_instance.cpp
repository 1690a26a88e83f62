/*
 * Decides by a file lock whether this launch becomes the running instance or hands its directory
 * and arguments to the one that is. claim_instance takes the lock and starts an InstanceListener,
 * or, when the lock is held elsewhere, sends one frame through hand_over and waits. The listener
 * thread polls its connections, collects each frame and passes the decoded message to the handler,
 * which posts the callback to the main thread. The lock guards the socket path: only its holder
 * creates or removes that file.
 */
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

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace voram::platform {

namespace {

using Clock = std::chrono::steady_clock;

// Bounds the data after the header. read_connection closes a connection that announces more,
// before it buffers any of it.
constexpr std::size_t kMaxHandOver = 1 << 20;
constexpr std::size_t kHeaderSize = 8;
// Connections read at the same time; more wait in the listen queue until one is done.
constexpr std::size_t kMaxConnections = 32;

std::string valid_utf8(std::string_view text) {
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out(valid);
  g_free(valid);
  return out;
}

// Lowest byte first, whatever the machine's own order: 300 becomes the bytes 2C 01 00 00.
void put_u32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Bytes are read as unsigned so that values from 0x80 up are not sign-extended, and the top one is
// widened before the shift because it could overflow an int. 2C 01 00 00 gives 0x2C + (1 << 8) =
// 300.
std::uint32_t get_u32(const char* bytes) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  return in[0] | (in[1] << 8) | (in[2] << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
}

// Rounds up: with 0.4 ms left, rounding down would give 0 and make the callers poll in a busy loop
// until the deadline. A deadline already passed gives 0, never a negative value, which poll would
// take as "wait for ever".
int milliseconds_until(Clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, std::numeric_limits<int>::max()));
}

// False when the deadline passes (or the wait fails) before `events` come.
bool wait_for(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    int ready = ::poll(&p, 1, milliseconds_until(deadline));
    // The remaining time is worked out again on each turn, so repeated signals cannot stretch the
    // wait.
    if (ready < 0 && errno == EINTR) continue;
    // A hang-up or socket error also counts as ready, since poll reports those unasked; hand_over
    // relies on this to notice a connection closed without an answer.
    return ready > 0;
  }
}

enum class Sent { all, closed, late };

Sent write_all(int fd, std::string_view data, Clock::time_point deadline) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would
    // end the process. MSG_DONTWAIT leaves the waiting to wait_for, which knows the deadline.
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_for(fd, POLLOUT, deadline)) return Sent::late;
      continue;
    }
    if (n <= 0) return Sent::closed;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return Sent::all;
}

// The running instance's one-byte answer; it never waits, as it runs on the main thread.
void answer(int fd, char byte) {
  ssize_t sent;
  // Only an interruption is retried. Another failure can be ignored, as closing the connection
  // afterwards also ends the second launch's wait.
  do sent = ::send(fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  while (sent < 0 && errno == EINTR);
}

// The kernel supplies the identity, not the peer. On failure the result is empty, which compares
// unequal to every uid, so both callers treat an unknown peer as a stranger.
std::optional<uid_t> peer_uid(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return std::nullopt;
  return cred.uid;
}

Result<sockaddr_un> socket_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its terminating zero: with the 108 bytes Linux gives sun_path, 107
  // characters fit and 108 are refused.
  if (path.size() >= sizeof address.sun_path) return Error{"the socket path " + path + " is too long"};
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

Result<std::string> private_folder(std::string_view identifier) {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
  std::string folder = base + "/" + std::string(identifier) + "-" + std::to_string(::geteuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return Error{errno_text("cannot create " + folder)};
  struct stat info {};
  // An existing folder passes the mkdir above, so its owner and mode are checked here. lstat does
  // not follow a symbolic link, which therefore fails the directory test. Any group or other bit
  // refuses the folder: 0750 & 077 leaves 050, while 0700 leaves 0.
  if (::lstat(folder.c_str(), &info) != 0) return Error{errno_text("cannot inspect " + folder)};
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
    return Error{"the folder " + folder + " is not private to this user"};
  }
  return folder;
}

// Sends the hand-over and waits, at most until the answer limit, for the answer. `ordinary` when
// nobody listens (or the listener is not of this user), so that this launch carries on as an
// instance of its own.
Result<InstanceClaim::Outcome> hand_over(const InstancePaths& paths, const std::string& message,
                                         std::chrono::milliseconds limit) {
  using Outcome = InstanceClaim::Outcome;
  auto address = socket_address(paths.socket);
  if (!address) return Error{address.error()};
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Error{errno_text("cannot create a socket")};
  // One deadline, fixed before connecting, covers the sending and the wait for the answer; time
  // spent in connect is taken off both.
  const auto deadline = Clock::now() + limit;
  // A running instance that stopped accepting fills its listen queue; connect then waits, but
  // only this long.
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit);
  // Splits the limit into whole seconds and the rest: 1500 ms becomes 1 s and 500000 µs. A limit
  // of zero would mean no timeout at all to the socket.
  timeval send_limit{
      static_cast<time_t>(seconds.count()),
      static_cast<suseconds_t>(std::chrono::duration_cast<std::chrono::microseconds>(limit - seconds).count())};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_limit, sizeof send_limit);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.value()), sizeof address.value()) != 0) {
    // Read before close, which may change errno. A timed-out connect on a Unix socket reports
    // EAGAIN; other failures, such as a missing socket file or a refused connection, mean that
    // nobody listens.
    bool late = errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return late ? Outcome::unanswered : Outcome::ordinary;
  }
  // The arguments may carry a sign-in hand-off: never give them to another user's process.
  if (peer_uid(fd) != ::geteuid()) {
    ::close(fd);
    std::fprintf(stderr, "single instance: %s belongs to another user\n", paths.socket.c_str());
    return Outcome::ordinary;
  }
  std::string frame;
  put_u32(frame, kHandOverTag);
  put_u32(frame, static_cast<std::uint32_t>(message.size()));
  frame += message;
  Outcome outcome = Outcome::handed_over;
  Sent sent = write_all(fd, frame, deadline);
  if (sent == Sent::late) {
    outcome = Outcome::unanswered;
  } else if (sent == Sent::all) {
    // However the running instance answers, or when it goes away, this launch's part is over.
    if (!wait_for(fd, POLLIN, deadline)) outcome = Outcome::unanswered;
  }
  ::close(fd);
  return outcome;
}

// Call only while holding the instance lock: the path is unlinked first, and without the lock that
// could cut off a live listener. The caller owns the returned descriptor.
Result<int> listen_on(const std::string& path) {
  auto address = socket_address(path);
  if (!address) return Error{address.error()};
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Error{errno_text("cannot create a socket")};
  // Only this user may connect; the mode set before bind is the one the socket file gets.
  ::fchmod(fd, 0600);
  ::unlink(path.c_str());  // left behind by an instance that is gone: we hold the lock now
  // listen comes last, so no connection can succeed before the file has its final mode.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address.value()), sizeof address.value()) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
    // The text is built before close can overwrite errno.
    auto error = errno_text("cannot listen on " + path);
    ::close(fd);
    return Error{error};
  }
  return fd;
}

}  // namespace

std::string encode_hand_over(std::string_view cwd, const std::vector<std::string>& args) {
  // An invalid directory still leaves an empty first piece, so the arguments keep their places.
  // They are not checked here; decode_hand_over repairs them. "/home/u" with "app" and "x:1" gives
  // "/home/u|app|x:1".
  std::string text = g_utf8_validate(cwd.data(), static_cast<gssize>(cwd.size()), nullptr) ? std::string(cwd) : "";
  for (const auto& arg : args) text += "|" + arg;
  text.push_back('\0');
  return text;
}

HandOver decode_hand_over(std::string_view data) {
  // Without a zero byte, end is npos and substr takes the whole text.
  auto end = data.find('\0');
  std::string text = valid_utf8(data.substr(0, end));
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // Empty pieces are kept: "/w|app||b" gives "/w", "app", "" and "b". Even an empty text yields
  // one piece, so front() and begin() + 1 below are valid.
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
  // A relative path is treated as unset, since it would lead launches from different directories
  // to different locks.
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

// Runs when the last shared copy goes. After dispatch has handed the descriptor over, this is the
// only place that closes it.
HandOverReply::~HandOverReply() { ::close(fd_); }

void HandOverReply::handled() { answer(fd_, 1); }

// Takes over both descriptors. The thread is the last member declared, so everything serve() uses
// is already built when it starts.
InstanceListener::InstanceListener(InstancePaths paths, int lock_fd, int socket_fd, HandOverHandler handler,
                                   std::chrono::milliseconds receive_limit)
    : paths_(std::move(paths)),
      lock_fd_(lock_fd),
      socket_fd_(socket_fd),
      stop_fd_(::eventfd(0, EFD_CLOEXEC)),
      handler_(std::move(handler)),
      receive_limit_(receive_limit),
      thread_([this] { serve(); }) {}

// The order matters. Writing to the eventfd wakes poll, and join lets a handler in progress
// finish, so the descriptors are closed only when the thread no longer uses them. The socket file
// goes before the lock is released; the other way round, a new instance could bind its socket in
// between and have it unlinked here. Must not run on the listener thread, which cannot join
// itself.
InstanceListener::~InstanceListener() {
  std::uint64_t one = 1;
  if (::write(stop_fd_, &one, sizeof one) < 0) std::perror("single instance: stop");
  thread_.join();
  for (const auto& connection : connections_) ::close(connection.fd);
  ::close(stop_fd_);
  ::close(socket_fd_);
  ::unlink(paths_.socket.c_str());
  ::close(lock_fd_);
}

void InstanceListener::serve() {
  std::vector<pollfd> fds;
  for (;;) {
    // The listening socket sits out while the table is full (a negative fd is not polled).
    fds.assign(
        {pollfd{stop_fd_, POLLIN, 0}, pollfd{connections_.size() < kMaxConnections ? socket_fd_ : -1, POLLIN, 0}});
    auto next_deadline = Clock::time_point::max();
    for (const auto& connection : connections_) {
      fds.push_back(pollfd{connection.fd, POLLIN, 0});
      next_deadline = std::min(next_deadline, connection.deadline);
    }
    // With no connections there is no deadline to keep, so poll sleeps until a new connection or
    // the stop event.
    int timeout = connections_.empty() ? -1 : milliseconds_until(next_deadline);
    if (::poll(fds.data(), fds.size(), timeout) < 0) {
      if (errno == EINTR) continue;
      std::perror("single instance: poll");
      return;
    }
    if (fds[0].revents) return;
    const auto now = Clock::now();
    // Entry i of the table belongs to fds[i + 2], after the stop and listening descriptors.
    // Finished entries are therefore only marked with -1 in this loop and erased after it, as
    // erasing at once would shift the later ones.
    for (std::size_t i = 0; i < connections_.size(); ++i) {
      auto& connection = connections_[i];
      // Arrived data is read before the deadline is checked, so a frame completed just in time is
      // still handed on.
      bool open = fds[i + 2].revents ? read_connection(connection) : true;
      if (open && now >= connection.deadline) {
        ::close(connection.fd);
        open = false;
      }
      // The descriptor is already closed or belongs to a HandOverReply; it must not be closed
      // again.
      if (!open) connection.fd = -1;
    }
    std::erase_if(connections_, [](const Connection& connection) { return connection.fd < 0; });
    // Accepting waits until the loop is done, because a new connection has no entry in fds yet.
    if (fds[1].revents) accept_connection();
  }
}

void InstanceListener::accept_connection() {
  // Non-blocking, because read_connection calls recv until nothing is left and must not stall the
  // other connections.
  int fd = ::accept4(socket_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return;
  auto uid = peer_uid(fd);
  if (uid != ::geteuid()) {
    std::fprintf(stderr, "single instance: refused a hand-over from user %ld\n", uid ? static_cast<long>(*uid) : -1L);
    ::close(fd);
    return;
  }
  connections_.push_back(Connection{fd, Clock::now() + receive_limit_, {}});
}

// Expects a complete frame, header included. The descriptor leaves the table either way: closed
// here on a wrong tag, otherwise owned by the reply.
void InstanceListener::dispatch(const Connection& connection) {
  if (get_u32(connection.received.data()) != kHandOverTag) {
    answer(connection.fd, 0);
    ::close(connection.fd);
    return;
  }
  // Decoding copies the text, so the message stays valid after the connection's buffer is erased.
  handler_(decode_hand_over(std::string_view(connection.received).substr(kHeaderSize)),
           std::make_shared<HandOverReply>(connection.fd));
}

bool InstanceListener::read_connection(Connection& connection) {
  std::array<char, 64 * 1024> chunk{};
  for (;;) {
    // The goal grows once the header is in: 8 bytes first, then 308 for data of 300. recv is never
    // asked for more than is missing, so nothing beyond the frame is taken.
    std::size_t wanted = kHeaderSize;
    if (connection.received.size() >= kHeaderSize) {
      std::uint32_t size = get_u32(connection.received.data() + 4);
      if (size > kMaxHandOver) break;
      wanted += size;
      if (connection.received.size() == wanted) {
        dispatch(connection);
        return false;
      }
    }
    ssize_t n = ::recv(connection.fd, chunk.data(), std::min(chunk.size(), wanted - connection.received.size()), 0);
    if (n < 0 && errno == EINTR) continue;
    // Nothing more for now: the partial frame stays in the connection until poll reports it again
    // or its deadline passes.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    // Zero means that the peer closed before the frame was complete; the part received is
    // discarded.
    if (n <= 0) break;
    connection.received.append(chunk.data(), static_cast<std::size_t>(n));
  }
  ::close(connection.fd);
  return false;
}

Result<InstanceClaim> claim_instance(const InstancePaths& paths, const std::string& message, HandOverHandler handler,
                                     HandOverLimits limits) {
  int lock = ::open(paths.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) return Error{errno_text("cannot open " + paths.lock)};
  // The lock lives as long as the open descriptor, and the kernel drops it when the process dies,
  // so a lock file left on disk blocks nobody. LOCK_NB makes a held lock show at once as
  // EWOULDBLOCK.
  if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    int cause = errno;
    ::close(lock);
    if (cause != EWOULDBLOCK) {
      errno = cause;
      return Error{errno_text("cannot lock " + paths.lock)};
    }
    auto sent = hand_over(paths, message, limits.answer);
    if (!sent) return Error{sent.error()};
    return InstanceClaim{sent.value(), nullptr};
  }
  auto socket = listen_on(paths.socket);
  if (!socket) {
    ::close(lock);
    return Error{socket.error()};
  }
  // From here the listener owns both descriptors and releases them in its destructor.
  return InstanceClaim{
      InstanceClaim::Outcome::running_instance,
      std::make_unique<InstanceListener>(paths, lock, socket.value(), std::move(handler), limits.receive)};
}

Status SingleInstance::initialise(FacilityContext& context) {
  auto claimed = [&]() -> Result<InstanceClaim> {
    auto paths = instance_paths(context.app_context().identifier);
    if (!paths) return Error{paths.error()};
    std::error_code error;
    // A directory that cannot be read is sent empty instead of failing the launch.
    auto cwd = std::filesystem::current_path(error);
    std::string message = encode_hand_over(error ? std::string() : cwd.string(), context.args());
    AppHandle app = context.handle();
    // Copied, so that the handler on the listener thread holds nothing that points back to this
    // object.
    auto callback = on_second_instance_;
    return claim_instance(paths.value(), message,
                          [app, callback](HandOver received, std::shared_ptr<HandOverReply> reply) {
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
    case InstanceClaim::Outcome::unanswered:
      // It may still handle the message later; this launch cannot tell, so it does not say it did.
      std::fprintf(stderr, "single instance: the running instance did not answer in time\n");
      context.end_process(1);
      break;
    case InstanceClaim::Outcome::running_instance:
      // Kept as a member because destroying the listener would stop the thread and give up the
      // lock.
      listener_ = std::move(claimed.value().listener);
      break;
    case InstanceClaim::Outcome::ordinary:
      break;
  }
  return success();
}

}  // namespace voram::platform
