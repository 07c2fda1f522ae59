#pragma once
// A virtual X server for tests and benchmarks that run real window programs, and what they read
// back from it: top-level windows by title, their pixels, and a window manager's close request.
// Header only: programs that include it link X11 themselves.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace tarvik::testing {

// Windows of other programs can vanish between listing them and asking about them; Xlib's
// default handler would end the test program for that. Such requests simply fail instead.
// Any other error goes to the handler that was there before.
inline XErrorHandler& earlier_x_error_handler() {
  static XErrorHandler earlier = nullptr;
  return earlier;
}
inline int ignore_vanished_windows(Display* d, XErrorEvent* e) {
  if (e->error_code == BadWindow || e->error_code == BadDrawable || e->error_code == BadMatch) return 0;
  return earlier_x_error_handler() != nullptr ? earlier_x_error_handler()(d, e) : 0;
}

// Xvfb on the first free display number, with a white root window, until destroyed.
class VirtualXServer {
 public:
  explicit VirtualXServer(const std::string& screen = "1280x800x24") {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> args{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-wr",
                                  "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
      ::close(fds[0]);
      throw std::runtime_error("Xvfb could not be started");
    }
    char buf[32] = {};
    ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    if (n <= 0) throw std::runtime_error("Xvfb did not start");
    name_ = ":" + std::string(buf, static_cast<std::size_t>(n));
    while (!name_.empty() && (name_.back() == '\n' || name_.back() == ' ')) name_.pop_back();
    if (XErrorHandler was = XSetErrorHandler(&ignore_vanished_windows); was != &ignore_vanished_windows)
      earlier_x_error_handler() = was;
    display_ = XOpenDisplay(name_.c_str());
    if (display_ == nullptr) throw std::runtime_error("cannot open " + name_);
  }
  ~VirtualXServer() {
    if (display_ != nullptr) XCloseDisplay(display_);
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  VirtualXServer(const VirtualXServer&) = delete;
  VirtualXServer& operator=(const VirtualXServer&) = delete;

  const std::string& name() const { return name_; }

  struct TopWindow {
    Window id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool decorated = true;  // false when the window asks for no frame
  };
  // The mapped top-level windows with that title.
  std::vector<TopWindow> windows_titled(const std::string& title) {
    std::vector<TopWindow> out;
    Window root_return, parent;
    Window* children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &n)) return out;
    for (unsigned i = 0; i < n; ++i) {
      char* name = nullptr;
      if (!XFetchName(display_, children[i], &name) || name == nullptr) continue;
      const bool match = title == name;
      XFree(name);
      XWindowAttributes attrs{};
      if (!match || !XGetWindowAttributes(display_, children[i], &attrs) || attrs.map_state != IsViewable) continue;
      out.push_back({children[i], attrs.x, attrs.y, attrs.width, attrs.height, decorated(children[i])});
    }
    if (children != nullptr) XFree(children);
    return out;
  }
  // The colour (0xRRGGBB) the screen shows at a point.
  std::uint32_t pixel_at(int x, int y) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0xFFFFFFFFu;
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return static_cast<std::uint32_t>(p & 0xFFFFFF);
  }
  // Sends a window manager's close request (WM_DELETE_WINDOW) to the window.
  void request_close(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, w, False, NoEventMask, &e);
    XFlush(display_);
  }

 private:
  bool decorated(Window w) {
    Atom hints = XInternAtom(display_, "_MOTIF_WM_HINTS", True);
    if (hints == None) return true;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool out = true;
    if (XGetWindowProperty(display_, w, hints, 0, 5, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr && format == 32 && count >= 3) {
      const auto* v = reinterpret_cast<const long*>(data);
      if ((v[0] & 2) != 0) out = v[2] != 0;  // the decorations field is set
    }
    if (data != nullptr) XFree(data);
    return out;
  }

  pid_t pid_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};

}  // namespace tarvik::testing
