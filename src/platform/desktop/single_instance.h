#pragma once
// One running instance per user. The running instance holds a lock file and listens on a Unix
// socket, both named after the application identifier, in $XDG_RUNTIME_DIR (or a private folder
// of our own when that is unset). A later launch (a second launch) sends its working directory
// and arguments over the socket, waits until the running instance has handled them, and ends
// with exit code 0. Only processes of the same user are listened to, and only a running instance
// of the same user is handed anything. Both sides bound their waits: a second launch gives up
// when no answer comes in time, and the running instance reads every connection at once, each
// with its own deadline, so that one that stalls never holds up the others.
//
// Wire format of one hand-over: the tag 1542 and the byte length of the data (each a 32-bit
// little-endian integer), then the data: "cwd|arg0|arg1..." in UTF-8 followed by one zero byte.
// The running instance answers one byte once the hand-over is handled (1) or ignored (0).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/webview/app.h"
#include "platform/result.h"

namespace voram::platform {

inline constexpr std::uint32_t kHandOverTag = 1542;

struct HandOver {
  std::string cwd;
  std::vector<std::string> args;  // the program path first
};

// "cwd|arg0|arg1..." and one zero byte. A working directory that is not valid UTF-8 is sent empty.
std::string encode_hand_over(std::string_view cwd, const std::vector<std::string>& args);
// The text up to its first zero byte, invalid UTF-8 replaced, split at every "|": an argument
// that itself holds "|" arrives as several.
HandOver decode_hand_over(std::string_view data);

struct InstancePaths {
  std::string lock;
  std::string socket;
};

// $XDG_RUNTIME_DIR when set to an absolute path; otherwise "{tmp}/{identifier}-{uid}", created
// with mode 0700 and refused unless it is a folder of ours that nobody else may enter.
Result<InstancePaths> instance_paths(std::string_view identifier);

// Answers one received hand-over. Call handled() once it has been dealt with; dropping the reply
// unanswered closes the connection, which the second launch also takes as the end.
class HandOverReply {
 public:
  explicit HandOverReply(int fd) : fd_(fd) {}
  ~HandOverReply();
  HandOverReply(const HandOverReply&) = delete;
  HandOverReply& operator=(const HandOverReply&) = delete;
  void handled();

 private:
  int fd_;
};

// Called on the listener thread for each accepted hand-over.
using HandOverHandler = std::function<void(HandOver, std::shared_ptr<HandOverReply>)>;

struct HandOverLimits {
  // How long a second launch waits, from its connect, for the running instance's answer.
  std::chrono::milliseconds answer{10000};
  // How long the running instance gives a connection to send its whole hand-over.
  std::chrono::milliseconds receive{5000};
};

// The running instance's side: the lock, the listening socket and the thread that accepts.
class InstanceListener {
 public:
  InstanceListener(InstancePaths paths, int lock_fd, int socket_fd, HandOverHandler handler,
                   std::chrono::milliseconds receive_limit);
  ~InstanceListener();  // stops listening, removes the socket and releases the lock
  InstanceListener(const InstanceListener&) = delete;
  InstanceListener& operator=(const InstanceListener&) = delete;

 private:
  struct Connection {
    int fd;
    std::chrono::steady_clock::time_point deadline;
    std::string received;  // the frame so far
  };

  void serve();
  void accept_connection();
  // Reads what has arrived; false once the connection is done with (handed on or closed).
  bool read_connection(Connection& connection);
  // A whole frame: handed to the handler with its reply, or answered 0 when not a hand-over.
  void dispatch(const Connection& connection);

  InstancePaths paths_;
  int lock_fd_;
  int socket_fd_;
  int stop_fd_;
  HandOverHandler handler_;
  std::chrono::milliseconds receive_limit_;
  std::vector<Connection> connections_;  // only the listener thread touches them
  std::thread thread_;
};

struct InstanceClaim {
  enum class Outcome {
    running_instance,  // this process now listens for hand-overs
    handed_over,       // the running instance has the message: end this process
    ordinary,          // an instance holds the lock but does not listen: carry on without one
    unanswered,        // the running instance did not take or answer the message in time: end this process
  };
  Outcome outcome;
  std::unique_ptr<InstanceListener> listener;  // set for running_instance
};

// Becomes the running instance, or hands `message` (see encode_hand_over) to the one that runs
// and returns once it was handled, or once the answer limit has passed. A socket left behind by
// an instance that is gone is taken over.
Result<InstanceClaim> claim_instance(const InstancePaths& paths, const std::string& message, HandOverHandler handler,
                                     HandOverLimits limits = {});

class SingleInstance : public Facility {
 public:
  // Runs on the main thread of the running instance, once for each hand-over.
  using SecondInstanceCallback =
      std::function<void(const AppHandle& app, std::vector<std::string> args, std::string cwd)>;
  explicit SingleInstance(SecondInstanceCallback on_second_instance = {})
      : on_second_instance_(std::move(on_second_instance)) {}
  std::string_view name() const override { return "single-instance"; }
  // A launch that cannot claim the instance (no private folder, socket errors) says so on
  // standard error and carries on as an instance of its own.
  Status initialise(FacilityContext& context) override;

 private:
  SecondInstanceCallback on_second_instance_;
  std::unique_ptr<InstanceListener> listener_;
};

}  // namespace voram::platform
