// Watches an X display for the first frame of a program's window: the moment its top-level
// window is mapped and first drawn into. The server sends a window's first Expose while it maps
// it, before anyone outside could subscribe to that window, and a new window may be mapped
// before a subscription to it arrives; so the watch asks, before the program starts, for the
// mapping of every top-level window and for every drawing onto the screen (DAMAGE on the root
// window), and takes the first drawing inside the program's window once that is mapped. A Qt
// window has no background for the server to paint, so that drawing is the program's own.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

class TChildProgram;

// Frees the events and replies that xcb hands out.
struct TXcbFree {
  void operator()(void* block) const { std::free(block); }
};

class TFirstFrameWatch {
 public:
  using TClock = std::chrono::steady_clock;

  struct TFirstFrame {
    xcb_window_t Window;
    TClock::time_point Mapped;
    TClock::time_point Painted;
  };

  // Connects to the display; throws when it cannot, or when the server lacks DAMAGE.
  explicit TFirstFrameWatch(const std::string& display);
  ~TFirstFrameWatch();
  TFirstFrameWatch(const TFirstFrameWatch&) = delete;
  TFirstFrameWatch& operator=(const TFirstFrameWatch&) = delete;

  // Call just before starting a program: forgets the windows and events seen so far.
  void Arm();
  // Waits for the first frame of the child's window: the first top-level window mapped whose
  // _NET_WM_PID is the child's, then the first drawing inside it. Throws when the child ends
  // first, the limit passes or the connection breaks.
  TFirstFrame WaitForFirstFrame(TChildProgram& child, TClock::duration limit);
  // Waits, at most for the limit, until the window is destroyed, so that a killed program has
  // left the server before the next one starts.
  void WaitUntilDestroyed(xcb_window_t window, TClock::duration limit);

 private:
  using TEvent = std::unique_ptr<xcb_generic_event_t, TXcbFree>;

  // The next event, or none once the deadline has passed; throws when the child (if given) has
  // ended or the connection has broken.
  TEvent NextEvent(TClock::time_point deadline, TChildProgram* child);
  // Subscribes to the window's own mapping, which is all a window manager's frame lets through.
  void Follow(xcb_window_t window);
  // The window's _NET_WM_PID; 0 when it has none.
  std::uint32_t WindowPid(xcb_window_t window);
  // The window's area on the screen, in root coordinates.
  xcb_rectangle_t ScreenArea(xcb_window_t window);

  xcb_connection_t* Connection = nullptr;
  xcb_window_t Root = 0;
  xcb_atom_t NetWmPid = 0;
  std::uint8_t DamageNotify = 0;  // the event code of DamageNotify on this server
  std::set<xcb_window_t> Followed;
};
