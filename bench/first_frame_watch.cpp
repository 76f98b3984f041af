/*
 * Turns the event stream of one X connection into the times at which a child's window was mapped
 * and first drawn. The constructor subscribes on the root window; Arm() then empties the queue,
 * and WaitForFirstFrame() takes events one by one through NextEvent(), following new top-level
 * windows, picking the child's by its pid and testing later drawings against its area. Followed
 * carries the candidate windows from their creation to their mapping. Call Arm() before the child
 * starts, since it drops whatever is queued, including the creation of a window that is already
 * there.
 */
#include "first_frame_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <xcb/damage.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "child_program.h"

namespace {

// How often the wait looks whether the child is still there while the display is quiet.
constexpr auto kChildCheck = std::chrono::milliseconds(50);

template <typename Reply>
std::unique_ptr<Reply, TXcbFree> Owned(Reply* reply) {
  return std::unique_ptr<Reply, TXcbFree>(reply);
}

// The top bit marks an event sent by another client and is masked off, so 147 and 19 both read as
// 19, a MapNotify. An error has code 0 and matches none of the events handled here.
std::uint8_t EventCode(const xcb_generic_event_t& event) {
  return static_cast<std::uint8_t>(event.response_type & 0x7f);
}

// Rectangles that only touch do not overlap: one from x 0 of width 100 and one starting at x 100
// fail on 100 < 100. The 16-bit fields are added as int, so the sums do not wrap.
bool Overlap(const xcb_rectangle_t& a, const xcb_rectangle_t& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

TFirstFrameWatch::TFirstFrameWatch(const std::string& display) {
  int screenNumber = 0;
  Connection = xcb_connect(display.c_str(), &screenNumber);
  // xcb_connect returns a connection object even on failure, and that too has to be released. The
  // same goes for the later throws, as the destructor does not run for a constructor that fails.
  if (xcb_connection_has_error(Connection) != 0) {
    xcb_disconnect(Connection);
    throw std::runtime_error("cannot connect to the X display " + display);
  }
  // The programs we start must not inherit the connection.
  fcntl(xcb_get_file_descriptor(Connection), F_SETFD, FD_CLOEXEC);

  xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(Connection));
  // A display name ending in .1 gives screenNumber 1, so one screen is skipped to reach its root
  // window.
  for (int skip = 0; skip < screenNumber && screen.rem > 0; ++skip) xcb_screen_next(&screen);
  Root = screen.data->root;

  // This reply belongs to the connection's cache and must not be freed, unlike the others here.
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(Connection, &xcb_damage_id);
  if (damage == nullptr || damage->present == 0) {
    xcb_disconnect(Connection);
    throw std::runtime_error("the X display " + display + " has no DAMAGE extension");
  }
  // The server assigns extension event codes when it starts, so the code is computed for each
  // connection.
  DamageNotify = static_cast<std::uint8_t>(damage->first_event + XCB_DAMAGE_NOTIFY);
  // The server accepts no other DAMAGE request before the version is agreed.
  std::free(xcb_damage_query_version_reply(
      Connection,
      xcb_damage_query_version(Connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
      nullptr));

  const char name[] = "_NET_WM_PID";
  // The 0 asks the server to create the atom if no client has used it yet, so the number is known
  // before the first program sets the property. The length leaves out the closing null: 11 of the
  // 12 bytes.
  const auto atom = Owned(xcb_intern_atom_reply(
      Connection, xcb_intern_atom(Connection, 0, sizeof name - 1, name), nullptr));
  NetWmPid = atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};

  // Every drawing onto the screen, each reported with its rectangle; and the creation, mapping
  // and destruction of every top-level window.
  const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  const xcb_void_cookie_t requests[] = {
      xcb_damage_create_checked(Connection, xcb_generate_id(Connection), Root,
                                XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES),
      xcb_change_window_attributes_checked(Connection, Root, XCB_CW_EVENT_MASK, &events)};
  // Each check waits for the server's answer, so both subscriptions are in force when the
  // constructor returns.
  for (const xcb_void_cookie_t request : requests)
    if (Owned(xcb_request_check(Connection, request))) {
      xcb_disconnect(Connection);
      throw std::runtime_error("cannot watch the windows of the X display " + display);
    }
}

TFirstFrameWatch::~TFirstFrameWatch() { xcb_disconnect(Connection); }

void TFirstFrameWatch::Arm() {
  Followed.clear();
  // A round trip puts every event the server has sent so far into the queue, to be dropped.
  std::free(xcb_get_input_focus_reply(Connection, xcb_get_input_focus(Connection), nullptr));
  while (TEvent event{xcb_poll_for_event(Connection)}) {
  }
}

TFirstFrameWatch::TFirstFrame TFirstFrameWatch::WaitForFirstFrame(TChildProgram& child,
                                                                  TClock::duration limit) {
  const auto deadline = TClock::now() + limit;
  TFirstFrame frame{};
  bool mapped = false;
  xcb_rectangle_t area{};
  while (const TEvent event = NextEvent(deadline, &child)) {
    // Taken before the round trips below, so asking for the pid and the area does not delay the
    // recorded time.
    const auto now = TClock::now();
    const std::uint8_t code = EventCode(*event);
    if (code == XCB_CREATE_NOTIFY) {
      const auto& created = *reinterpret_cast<const xcb_create_notify_event_t*>(event.get());
      // Windows with override_redirect, such as menus and tooltips, bypass the window manager and
      // are not taken for the program's main window.
      if (created.parent == Root && created.override_redirect == 0) Follow(created.window);
    } else if (code == XCB_MAP_NOTIFY && !mapped) {
      // Reported twice without a window manager: to the root and to the window itself. The
      // pid tells the program's window from a window manager's frame, which has none.
      const auto& map = *reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
      if (Followed.contains(map.window) &&
          WindowPid(map.window) == static_cast<std::uint32_t>(child.Pid())) {
        frame.Window = map.window;
        frame.Mapped = now;
        // Events that arrive while these replies are awaited stay queued, so a drawing made
        // meanwhile is still seen by the loop.
        area = ScreenArea(map.window);
        mapped = true;
      }
    } else if (code == DamageNotify && mapped) {
      const auto& damage = *reinterpret_cast<const xcb_damage_notify_event_t*>(event.get());
      // Drawings elsewhere on the screen are passed over: with the window at y 50, a panel
      // redrawing rows 0 to 29 does not count.
      if (Overlap(damage.area, area)) {
        frame.Painted = now;
        return frame;
      }
    }
    // Errors come from windows that went before we followed them; they change nothing here.
  }
  throw std::runtime_error(
      child.Program() + (mapped ? " mapped its window but drew nothing" : " showed no window") +
      " within " + std::to_string(std::chrono::ceil<std::chrono::seconds>(limit).count()) + " s");
}

void TFirstFrameWatch::WaitUntilDestroyed(xcb_window_t window, TClock::duration limit) {
  const auto deadline = TClock::now() + limit;
  // No child is passed, because one that has just been killed would make NextEvent() throw.
  // Reaching the limit returns just as quietly as seeing the window destroyed.
  while (const TEvent event = NextEvent(deadline, nullptr))
    if (EventCode(*event) == XCB_DESTROY_NOTIFY &&
        reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window == window)
      return;
}

TFirstFrameWatch::TEvent TFirstFrameWatch::NextEvent(TClock::time_point deadline,
                                                     TChildProgram* child) {
  for (;;) {
    // The queue comes before the other checks, so an event that has already arrived is delivered
    // even if the child has since ended or the deadline has passed.
    if (TEvent event{xcb_poll_for_event(Connection)}) return event;
    if (xcb_connection_has_error(Connection) != 0)
      throw std::runtime_error("the connection to the X display broke");
    if (child != nullptr && child->HasEnded())
      throw std::runtime_error(child->Program() + " ended before its window was drawn (" +
                               child->HowItEnded() + ")");
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now());
    if (left.count() <= 0) return nullptr;
    pollfd ready{xcb_get_file_descriptor(Connection), POLLIN, 0};
    // With 2000 ms left this sleeps at most 50 ms, with 20 ms left at most 20. The result is not
    // needed: readiness, timeout and interruption all lead back to the queue.
    poll(&ready, 1, static_cast<int>(std::min(left, kChildCheck).count()));
  }
}

void TFirstFrameWatch::Follow(xcb_window_t window) {
  Followed.insert(window);
  const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  // An event mask is kept per client, so this leaves the program's own subscriptions alone. Once a
  // window manager has moved the window into a frame, the root no longer reports it and this
  // subscription does.
  xcb_change_window_attributes(Connection, window, XCB_CW_EVENT_MASK, &events);
  // The wait in NextEvent() does not send buffered requests, so without the flush the subscription
  // could sit here while the window is mapped.
  xcb_flush(Connection);
}

std::uint32_t TFirstFrameWatch::WindowPid(xcb_window_t window) {
  const auto reply = Owned(xcb_get_property_reply(
      Connection, xcb_get_property(Connection, 0, window, NetWmPid, XCB_ATOM_CARDINAL, 0, 1),
      nullptr));
  // A missing property comes back with format 0. The request asks for one 32-bit unit, so a usable
  // value is 4 bytes long.
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return 0;
  std::uint32_t pid = 0;
  std::memcpy(&pid, xcb_get_property_value(reply.get()), sizeof pid);
  return pid;
}

xcb_rectangle_t TFirstFrameWatch::ScreenArea(xcb_window_t window) {
  const auto geometry =
      Owned(xcb_get_geometry_reply(Connection, xcb_get_geometry(Connection, window), nullptr));
  // The geometry's own position is relative to the parent, which may be a frame. Translating the
  // window's corner gives root coordinates: at (4, 24) inside a borderless frame at (100, 50) it
  // is (104, 74).
  const auto origin = Owned(xcb_translate_coordinates_reply(
      Connection, xcb_translate_coordinates(Connection, window, Root, 0, 0), nullptr));
  if (!geometry || !origin) return {};  // gone already: nothing will be drawn in it
  return {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}
