/*
 * Simulates windows in memory: window operations change fields of a record, with positions and
 * sizes kept in physical pixels. Tasks wait in a mutex-guarded queue and run one by one on the
 * thread that calls run. prepare must come first, because creating a window and sending an IPC
 * message both use the host pointer it stores. The host's reply is written into a string that the
 * sender gets back.
 */
#include "platform/webview/headless/headless_backend.h"

#include <cmath>

namespace voram::platform {

namespace {

// llround rounds halves away from zero: a logical 100.5 at scale 1.5 gives 150.75, then 151, while
// a physical 100.5 ignores the scale and gives 101.
std::int64_t physical(double value, PixelUnit unit, double scale) {
  return std::llround(unit == PixelUnit::logical ? value * scale : value);
}

}  // namespace

// size reads the members config and monitor because monitor_ has already been moved from; this
// relies on both being declared before size in the class.
HeadlessWindow::HeadlessWindow(const WindowOptions& config_, std::string ipc_key_, WindowHost& host_, Monitor monitor_)
    : config(config_),
      ipc_key(std::move(ipc_key_)),
      host(host_),
      monitor(std::move(monitor_)),
      size{std::llround(config.width * monitor.scale_factor), std::llround(config.height * monitor.scale_factor)},
      visible(config.visible),
      decorated(config.decorations),
      shadow(config.shadow) {
  if (config.x && config.y)
    position = {physical(*config.x, PixelUnit::logical, monitor.scale_factor),
                physical(*config.y, PixelUnit::logical, monitor.scale_factor)};
  if (config.background_color) background = webview_background = config.background_color;
}

Status HeadlessWindow::set_decorations(bool value) {
  decorated = value;
  return success();
}
Status HeadlessWindow::set_shadow(bool value) {
  shadow = value;
  return success();
}
Status HeadlessWindow::set_position(Position p) {
  position = {physical(p.x, p.unit, monitor.scale_factor), physical(p.y, p.unit, monitor.scale_factor)};
  return success();
}
Status HeadlessWindow::set_size(Size s) {
  size = {physical(s.width, s.unit, monitor.scale_factor), physical(s.height, s.unit, monitor.scale_factor)};
  return success();
}
Status HeadlessWindow::center() {
  // A 1920 wide monitor at x 0 and an 800 wide window give x 560; a window wider than the monitor
  // gets a negative offset.
  position = {monitor.position.x + (monitor.size.width - size.width) / 2,
              monitor.position.y + (monitor.size.height - size.height) / 2};
  return success();
}
Status HeadlessWindow::show() {
  visible = true;
  return success();
}
Status HeadlessWindow::close() {
  // A refusal from the host leaves the window open and still counts as success.
  if (host.on_close_requested(config.label)) return destroy();
  return success();
}
Status HeadlessWindow::destroy() {
  if (destroyed) return Error{"the window is destroyed"};
  // Set before the host is told, so a destroy call made from inside that callback gets the error
  // instead of notifying twice.
  destroyed = true;
  visible = false;
  host.on_window_destroyed(config.label);
  return success();
}
Status HeadlessWindow::start_dragging() {
  ++drags;
  return success();
}
Status HeadlessWindow::set_focus() {
  focused = true;
  return success();
}
Status HeadlessWindow::unminimize() {
  minimized = false;
  return success();
}
Status HeadlessWindow::set_background_color(std::optional<Rgba> color) {
  background = color;
  return success();
}
Status HeadlessWindow::set_webview_background_color(std::optional<Rgba> color) {
  webview_background = color;
  return success();
}

Status HeadlessBackend::prepare(const BackendSetup& s, WindowHost& h) {
  setup = s;
  host = &h;
  return success();
}

Result<std::shared_ptr<Window>> HeadlessBackend::create_window(const WindowOptions& config,
                                                               const std::string& ipc_key) {
  auto window = std::make_shared<HeadlessWindow>(config, ipc_key, *host, monitor);
  // A repeated label replaces the map entry; the earlier window lives on only while someone else
  // holds it.
  windows_[config.label] = window;
  return std::shared_ptr<Window>(window);
}

void HeadlessBackend::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

void HeadlessBackend::run() {
  quit_ = false;
  while (!quit_) {
    std::function<void()> task;
    {
      // The lock ends before the task runs, so a task can call post without deadlocking.
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) break;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

std::shared_ptr<HeadlessWindow> HeadlessBackend::window(const std::string& label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

namespace {

class RecordingReply : public IpcReply {
 public:
  explicit RecordingReply(std::string& out) : out_(out) {}
  void send(std::string text) override { out_ = std::move(text); }

 private:
  std::string& out_;
};

}  // namespace

std::string HeadlessBackend::invoke(const std::string& label, const std::string& message, const std::string& page_url) {
  auto target = window(label);
  // An unknown label sends the message with no key in front.
  return post_raw(label, (target ? target->ipc_key : "") + message, page_url);
}

std::string HeadlessBackend::post_raw(const std::string& label, const std::string& text, const std::string& page_url) {
  std::string reply;
  host->on_ipc_message(label, page_url, text, std::make_unique<RecordingReply>(reply));
  return reply;
}

}  // namespace voram::platform
