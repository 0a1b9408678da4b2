// The event stream: a reader task turns the daemon's Attached and Detached
// messages into events; a watcher task closes the daemon connection when the
// caller stops listening, which ends the reader's blocked read.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "usbmux/usbmux.h"

namespace usbmux {
namespace {

// Room of the event queue handed to the caller; readEvents passes each event to Push with the stop
// token and stops reading once Push returns false.
constexpr size_t kEventRoom = 16;

// Held through shared_ptr by both detached threads and the caller's queue, so it lives until the
// last of them lets go. finished, guarded by mutex, tells the watcher that the reader has already
// closed the connection.
struct ListenState {
  std::unique_ptr<Conn> conn;
  std::shared_ptr<base::Queue<Event>> events;
  std::mutex mutex;
  std::condition_variable_any changed;
  bool finished = false;
};

void watch(std::shared_ptr<ListenState> state, std::stop_token stop) {
  std::unique_lock lock(state->mutex);
  // Wakes on a stop request or on the reader finishing; only in the stop case is the stream
  // closed, which makes the reader's blocked readMessage fail.
  state->changed.wait(lock, stop, [&] { return state->finished; });
  if (!state->finished) state->conn->stream().Close();
}

void readEvents(std::shared_ptr<ListenState> state, std::stop_token stop) {
  for (;;) {
    auto message = state->conn->readMessage();
    // Any read error ends the loop, including the one caused by the watcher closing the stream.
    if (!message.ok()) break;
    const std::string type = plistx::String(plistx::Get(*message, "MessageType")).value_or("");
    Event event;
    if (type == "Attached") {
      event = {true, parseDevice(*message)};
    } else if (type == "Detached") {
      event.Attached = false;
      event.device.DeviceID = plistx::Int(plistx::Get(*message, "DeviceID"));
    } else {
      // Messages of any other type are skipped without producing an event.
      continue;
    }
    if (!state->events->Push(std::move(event), stop)) break;
  }
  // The stream is closed before finished is set, and the queue is closed last so that consumers
  // see the end only after both threads are settled.
  state->conn->stream().Close();
  {
    std::lock_guard lock(state->mutex);
    state->finished = true;
  }
  state->changed.notify_all();
  state->events->Close();
}

}  // namespace

base::Result<std::shared_ptr<base::Queue<Event>>> Listen(std::stop_token stop) {
  std::unique_ptr<Conn> conn = TRY(Dial());
  auto reply = conn->request({{"MessageType", "Listen"}});
  base::Status accepted = reply.ok() ? checkResult("Listen", *reply) : base::Status(reply.error());
  if (!accepted.ok()) {
    base::IgnoreErrorBecause(conn->Close(), "the request's error or refusal is reported");
    return accepted.error();
  }
  auto state = std::make_shared<ListenState>();
  state->conn = std::move(conn);
  state->events = std::make_shared<base::Queue<Event>>(kEventRoom);
  // The watcher starts before the reader, and both are detached; each holds its own reference to
  // state.
  std::thread(watch, state, stop).detach();
  std::thread(readEvents, state, stop).detach();
  return state->events;
}

}  // namespace usbmux
