/*
 * Asks the sound server for its sources once and blocks until it has an answer, on a private main
 * loop that the calling thread turns by hand. OnSource writes what arrives through a Listing on
 * ListSoundSources' stack. The turning stops when the listing is done, the connection fails or the
 * time allowed is used up, and the loop and its context are freed before returning.
 */
#include "capture/pulse/SourceList.h"

#include <pulse/pulseaudio.h>

namespace ppm {
namespace {

// How long a server may take to answer, in milliseconds of the loop's own waiting.
constexpr int AnswerTimeoutMs = 2000;

struct Listing {
  std::vector<SoundSource>* Sources = nullptr;
  bool Done = false;
  bool Failed = false;
};

void OnSource(pa_context*, const pa_source_info* info, int eol, void* data) {
  auto& listing = *static_cast<Listing*>(data);
  // A nonzero eol comes without an entry, so info is not read: positive ends the list, negative
  // reports a failure.
  if (eol != 0) {
    listing.Done = true;
    listing.Failed = eol < 0;
    return;
  }
  SoundSource source;
  source.Name = info->name != nullptr ? info->name : "";
  source.Description = info->description != nullptr ? info->description : source.Name;
  source.IsMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
  listing.Sources->push_back(std::move(source));
}

}  // namespace

bool ListSoundSources(std::vector<SoundSource>& sources, std::string& error) {
  pa_mainloop* loop = pa_mainloop_new();
  if (loop == nullptr) {
    error = "the sound server's client library could not start";
    return false;
  }
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "PPM");
  bool ok = false;
  Listing listing{&sources};
  if (context != nullptr && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
    int waitedMs = 0;
    pa_operation* operation = nullptr;
    // The limit counts turns of 10 ms, at most 2000 / 10 = 200; a turn that an event cuts short
    // still counts in full.
    while (waitedMs < AnswerTimeoutMs) {
      const pa_context_state_t state = pa_context_get_state(context);
      if (!PA_CONTEXT_IS_GOOD(state)) break;
      // The list can be asked for only on a ready connection, and the null test keeps later turns
      // from asking again.
      if (state == PA_CONTEXT_READY && operation == nullptr) {
        operation = pa_context_get_source_info_list(context, OnSource, &listing);
        if (operation == nullptr) break;
      }
      if (listing.Done) break;
      // One iteration waits at most 10 ms, so that a silent server cannot hold the command.
      pa_mainloop_prepare(loop, 10000);
      pa_mainloop_poll(loop);
      pa_mainloop_dispatch(loop);
      waitedMs += 10;
    }
    if (operation != nullptr) pa_operation_unref(operation);
    ok = listing.Done && !listing.Failed;
    if (!ok) {
      // A code of zero means that nothing failed and the turns simply ran out.
      const int code = pa_context_errno(context);
      error = std::string("no sound server answers (") +
              (code != 0 ? pa_strerror(code) : "no answer in time") + ")";
    }
    pa_context_disconnect(context);
  } else {
    error = std::string("no sound server answers (") +
            (context != nullptr ? pa_strerror(pa_context_errno(context)) : "out of memory") + ")";
  }
  // The context works through the loop's API, so it goes before the loop.
  if (context != nullptr) pa_context_unref(context);
  pa_mainloop_free(loop);
  return ok;
}

}  // namespace ppm
