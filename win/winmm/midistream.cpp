// The MIDI stream of winmm: queued buffers of MIDIEVENT records played by FluidSynth inside the
// mixer, timed in samples by the stream's tempo and time division, with callbacks posted to
// the opener's thread.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <set>

#include "audio/mixer.h"
#include "audio/synth.h"
#include "control.h"

namespace {

constexpr DWORD kDefaultTempo = 500000;  // microseconds per quarter note: 120 beats a minute
constexpr DWORD kDefaultDivision = 96;
constexpr DWORD kEventHead = 3 * sizeof(DWORD);

// One open stream, whose address is also its handle. The API functions below call its methods
// through with_stream, which holds the mixer's lock, so the methods take no lock themselves.
// Notifications are posted rather than called, so no program code runs under that lock.
class Stream final : public winaudio::Source {
 public:
  // Without a thread callback thread_ is 0, and post then does nothing.
  Stream(std::unique_ptr<winaudio::Synth> synth, DWORD callback, DWORD flags)
      : synth_(std::move(synth)), thread_(flags == CALLBACK_THREAD ? callback : 0) {}

  HMIDISTRM handle() { return reinterpret_cast<HMIDISTRM>(this); }

  void post(UINT message, MIDIHDR* header) {
    if (thread_)
      PostThreadMessageA(thread_, message, reinterpret_cast<WPARAM>(handle()), reinterpret_cast<LPARAM>(header));
  }

  MMRESULT property(LPBYTE data, DWORD which) {
    bool set = which & MIDIPROP_SET, get = which & MIDIPROP_GET;
    which &= ~(MIDIPROP_SET | MIDIPROP_GET);
    // Equal values of set and get mean that both or neither were asked for; exactly one is
    // required.
    if (!data || set == get || (which != MIDIPROP_TIMEDIV && which != MIDIPROP_TEMPO)) return MMSYSERR_INVALPARAM;
    // Both property records are a size followed by one value.
    DWORD size, value;
    std::memcpy(&size, data, sizeof size);
    if (size != 2 * sizeof(DWORD)) return MMSYSERR_INVALPARAM;
    // A new value affects deltas timed from now on. The wait already counted for the front event
    // is not rescaled.
    DWORD& field = which == MIDIPROP_TIMEDIV ? division_ : tempo_;
    if (get) {
      std::memcpy(data + sizeof size, &field, sizeof field);
      return MMSYSERR_NOERROR;
    }
    std::memcpy(&value, data + sizeof size, sizeof value);
    if (value == 0 || (which == MIDIPROP_TIMEDIV && (value & 0x8000)))
      return MMSYSERR_INVALPARAM;  // SMPTE time divisions are not offered
    field = value;
    return MMSYSERR_NOERROR;
  }

  MMRESULT out(MIDIHDR* header) {
    // The flags guard the queue: a header must be prepared, and one still queued cannot be queued
    // again. The stream keeps the caller's pointer, so header and data must stay alive until
    // MHDR_DONE is set.
    if (!(header->dwFlags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
    if (header->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    if (header->dwBytesRecorded > header->dwBufferLength || !header->lpData) return MMSYSERR_INVALPARAM;
    header->dwFlags = (header->dwFlags | MHDR_INQUEUE | MHDR_ISSTRM) & ~MHDR_DONE;
    header->dwOffset = 0;
    // The cursor belongs to the front buffer, so it is reset only when this buffer becomes the
    // front one.
    if (queue_.empty()) cursor_ = 0;
    queue_.push_back(header);
    // mix lets a silent, stopped stream leave the mixer, so it is attached again whenever there
    // may be something to play.
    winaudio::attach(this);
    return MMSYSERR_NOERROR;
  }

  void restart() {
    playing_ = true;
    winaudio::attach(this);
  }

  // The queue, cursor and remaining wait are kept, so restart goes on from the same place.
  void pause() {
    playing_ = false;
    synth_->all_notes_off();
  }

  // Stopping and resetting hand every queued buffer back, done, before they return.
  void stop(bool reset) {
    playing_ = false;
    while (!queue_.empty()) finish_front();
    // Clears the timing of the dropped event, so that no leftover wait delays the next buffer.
    timed_ = false;
    wait_ = 0;
    if (reset)
      synth_->reset();
    else
      synth_->all_notes_off();
  }

  void short_message(DWORD message) {
    synth_->short_message(message);
    winaudio::attach(this);
  }

  bool busy() const { return !queue_.empty(); }

  // Splits the block at event times: it renders up to the next event, plays it, and goes on with
  // the rest. With an empty queue the whole remainder is rendered at once, so that sounding notes
  // can ring on.
  bool mix(float* out, int frames) override {
    while (frames > 0) {
      int run = frames;
      if (playing_ && !queue_.empty()) {
        // A false result means that the front buffer was finished and removed, so the queue must
        // be checked again before going on.
        if (!timed_ && !time_next_event()) continue;
        // Less than one whole sample is left, so the event is due now. Events with a delta of 0
        // thus play at the same sample, without rendering in between.
        if (wait_ < 1.0) {
          play_event();
          continue;
        }
        // The cast drops the fraction: a wait of 100.4 renders 100 samples and leaves 0.4, which
        // time_next_event adds to the following delta.
        run = static_cast<int>(std::min<double>(frames, wait_));
        wait_ -= run;
      }
      synth_->render(out, run);
      // Two floats to a frame, one for each channel.
      out += 2 * run;
      frames -= run;
    }
    // A stopped or paused stream leaves the mixer once its notes have died away.
    return playing_ || synth_->sounding();
  }

 private:
  // Tempo is microseconds per quarter note and division is ticks per quarter note. With the
  // defaults a tick lasts 500000 / 96, about 5208 microseconds, and is then scaled by the sample
  // rate.
  double samples_per_tick() const { return tempo_ / 1e6 * winaudio::kRate / division_; }

  // The event at the front buffer's offset, or false (the buffer finished) when none is whole.
  bool event_at(const MIDIHDR* h, DWORD& delta, DWORD& event, DWORD& size) const {
    // Both checks compare with dwBytesRecorded, so neither a head nor a long event's data is read
    // past the recorded part.
    if (cursor_ + kEventHead > h->dwBytesRecorded) return false;
    const char* p = h->lpData + cursor_;
    std::memcpy(&delta, p, sizeof delta);
    // The second DWORD of the head, the stream id, is skipped.
    std::memcpy(&event, p + 2 * sizeof(DWORD), sizeof event);
    size = kEventHead;
    // Long data is padded to a multiple of four: 5 bytes of data take 8, so the event is 12 + 8 =
    // 20 bytes.
    if (event & MEVT_F_LONG) size += (MEVT_EVENTPARM(event) + 3) & ~3u;
    return cursor_ + size <= h->dwBytesRecorded;
  }

  bool time_next_event() {
    DWORD delta, event, size;
    if (!event_at(queue_.front(), delta, event, size)) {
      finish_front();
      return false;
    }
    // What is left of the previous wait (under one sample) carries over, so that timing never drifts.
    wait_ += delta * samples_per_tick();
    timed_ = true;
    return true;
  }

  // Called only after time_next_event has found a whole event at the cursor, so the front buffer
  // exists and the event can be read again without a check.
  void play_event() {
    MIDIHDR* h = queue_.front();
    DWORD delta = 0, event = 0, size = kEventHead;
    event_at(h, delta, event, size);
    const BYTE* data = reinterpret_cast<const BYTE*>(h->lpData + cursor_ + kEventHead);
    // The callback flag sits in the same byte as the type and is masked out, so that an event
    // matches its case with or without a callback.
    switch (MEVT_EVENTTYPE(event) & ~(MEVT_F_CALLBACK >> 24)) {
      case MEVT_SHORTMSG: synth_->short_message(MEVT_EVENTPARM(event)); break;
      case MEVT_TEMPO:
        // A zero tempo is ignored, as it would make every later delta take no time. A new tempo
        // applies from the next event's delta.
        if (MEVT_EVENTPARM(event)) tempo_ = MEVT_EVENTPARM(event);
        break;
      // The length passed is the unpadded one.
      case MEVT_LONGMSG: synth_->system_exclusive(data, MEVT_EVENTPARM(event)); break;
      default: break;  // no-ops, comments and versions
    }
    timed_ = false;
    DWORD at = cursor_;
    cursor_ += size;
    DWORD next_delta, next_event, next_size;
    // Looks ahead while the cursor still points into this buffer, so that it is returned right
    // after its last event. A cut-off event at the end also counts as the end.
    bool last = !event_at(h, next_delta, next_event, next_size);
    // The buffer is marked done before its callback is posted, so that the callback finds it free.
    if (last) {
      queue_.pop_front();
      cursor_ = 0;
      h->dwFlags = (h->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
    }
    if (event & MEVT_F_CALLBACK) {
      // Set before the post, so that the receiver can read from dwOffset which event called back.
      // For a last event, the position callback comes before MM_MOM_DONE.
      h->dwOffset = at;  // the event that called back, until the next one does
      post(MM_MOM_POSITIONCB, h);
    }
    if (last) post(MM_MOM_DONE, h);
  }

  // Hands the front buffer back without playing the rest, for stop and for a buffer with no whole
  // event at the cursor.
  void finish_front() {
    MIDIHDR* h = queue_.front();
    queue_.pop_front();
    cursor_ = 0;
    h->dwFlags = (h->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
    post(MM_MOM_DONE, h);
  }

  std::unique_ptr<winaudio::Synth> synth_;
  DWORD thread_;
  DWORD division_ = kDefaultDivision;
  DWORD tempo_ = kDefaultTempo;
  std::deque<MIDIHDR*> queue_;
  DWORD cursor_ = 0;  // the offset of the next event in the front buffer
  bool timed_ = false;  // the front event's delta is counted into wait_
  double wait_ = 0;     // samples until the front event
  bool playing_ = false;  // a stream opens paused
};

// The open streams, against which every incoming handle is checked. It is to be used only under
// the mixer's lock.
std::set<Stream*>& streams() {
  static std::set<Stream*> open;
  return open;
}

// With the mixer's lock held: the stream behind a handle, or none.
Stream* find(const void* handle) {
  // Compares addresses only, so an unknown or closed handle is rejected without being
  // dereferenced.
  auto it = streams().find(static_cast<Stream*>(const_cast<void*>(handle)));
  return it == streams().end() ? nullptr : *it;
}

template <class Call>
MMRESULT with_stream(const void* handle, Call call) {
  // The guard lives until call returns, so the stream can be neither closed nor mixed by a holder
  // of the same lock meanwhile.
  auto guard = winaudio::lock();
  Stream* stream = find(handle);
  if (!stream) return MMSYSERR_INVALHANDLE;
  return call(*stream);
}

}  // namespace

MMRESULT WINAPI midiStreamOpen(LPHMIDISTRM out, LPUINT device, DWORD count, DWORD_PTR callback, DWORD_PTR,
                               DWORD flags) {
  if (!out || !device || count != 1) return MMSYSERR_INVALPARAM;
  *out = nullptr;
  if (*device != MIDI_MAPPER && *device != 0) return MMSYSERR_BADDEVICEID;
  DWORD kind = flags & CALLBACK_TYPEMASK;
  if (kind != CALLBACK_NULL && kind != CALLBACK_THREAD) {
    std::fprintf(stderr, "winmm: midiStreamOpen: only thread callbacks are offered\n");
    return MMSYSERR_NOTSUPPORTED;
  }
  if (wincontrol::take_fault("midiStreamOpen") || !winaudio::device_available()) return MMSYSERR_NODRIVER;
  std::unique_ptr<winaudio::Synth> synth = winaudio::Synth::create();
  if (!synth) return MMSYSERR_NODRIVER;
  auto* stream = new Stream(std::move(synth), static_cast<DWORD>(callback), kind);
  {
    // The synthesizer is created before the lock is taken, which keeps that work out of the locked
    // section.
    auto guard = winaudio::lock();
    streams().insert(stream);
  }
  stream->post(MM_MOM_OPEN, nullptr);
  *out = stream->handle();
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiStreamClose(HMIDISTRM hms) {
  Stream* closing = nullptr;
  MMRESULT result = with_stream(hms, [&](Stream& s) -> MMRESULT {
    // Closing is refused while buffers are queued; the program has to stop or reset the stream
    // first.
    if (s.busy()) return MIDIERR_STILLPLAYING;
    winaudio::detach(&s);
    streams().erase(&s);
    closing = &s;
    return MMSYSERR_NOERROR;
  });
  // Detached and out of the set, the stream can no longer be found, so it is notified and deleted
  // outside the lock.
  if (closing) {
    closing->post(MM_MOM_CLOSE, nullptr);
    delete closing;
  }
  return result;
}

MMRESULT WINAPI midiStreamProperty(HMIDISTRM hms, LPBYTE data, DWORD which) {
  return with_stream(hms, [&](Stream& s) { return s.property(data, which); });
}

MMRESULT WINAPI midiStreamOut(HMIDISTRM hms, LPMIDIHDR header, UINT size) {
  if (!header || size < sizeof(MIDIHDR)) return MMSYSERR_INVALPARAM;
  return with_stream(hms, [&](Stream& s) { return s.out(header); });
}

MMRESULT WINAPI midiStreamRestart(HMIDISTRM hms) {
  return with_stream(hms, [](Stream& s) { return s.restart(), MMSYSERR_NOERROR; });
}

MMRESULT WINAPI midiStreamPause(HMIDISTRM hms) {
  return with_stream(hms, [](Stream& s) { return s.pause(), MMSYSERR_NOERROR; });
}

MMRESULT WINAPI midiStreamStop(HMIDISTRM hms) {
  return with_stream(hms, [](Stream& s) { return s.stop(false), MMSYSERR_NOERROR; });
}

// Takes a stream's handle, as do the other midiOut functions here: a handle that midiStreamOpen
// did not give is invalid.
MMRESULT WINAPI midiOutReset(HMIDIOUT hmo) {
  return with_stream(hmo, [](Stream& s) { return s.stop(true), MMSYSERR_NOERROR; });
}

MMRESULT WINAPI midiOutShortMsg(HMIDIOUT hmo, DWORD message) {
  return with_stream(hmo, [&](Stream& s) { return s.short_message(message), MMSYSERR_NOERROR; });
}

MMRESULT WINAPI midiOutPrepareHeader(HMIDIOUT hmo, LPMIDIHDR header, UINT size) {
  if (!header || size < sizeof(MIDIHDR) || !header->lpData) return MMSYSERR_INVALPARAM;
  return with_stream(hmo, [&](Stream&) {
    header->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
  });
}

MMRESULT WINAPI midiOutUnprepareHeader(HMIDIOUT hmo, LPMIDIHDR header, UINT size) {
  if (!header || size < sizeof(MIDIHDR)) return MMSYSERR_INVALPARAM;
  return with_stream(hmo, [&](Stream&) -> MMRESULT {
    // A queued buffer is still used by the stream, so it must come back before it can be
    // unprepared.
    if (header->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    header->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
  });
}

BOOL WINAPI mciGetErrorStringA(DWORD error, LPSTR text, UINT size) {
  const char* message;
  switch (error) {
    case MMSYSERR_NOERROR: message = "The specified command was carried out."; break;
    case MMSYSERR_ERROR: message = "Undefined external error."; break;
    case MMSYSERR_BADDEVICEID: message = "A device ID has been used that is out of range for your system."; break;
    case MMSYSERR_INVALHANDLE: message = "The specified device handle is invalid."; break;
    case MMSYSERR_NODRIVER: message = "There is no driver installed on your system."; break;
    case MMSYSERR_NOMEM: message = "There is not enough memory available for this task."; break;
    case MMSYSERR_NOTSUPPORTED: message = "This function is not supported."; break;
    case MMSYSERR_INVALPARAM: message = "An invalid parameter was passed to a system function."; break;
    case MIDIERR_UNPREPARED: message = "The MIDI header was not prepared."; break;
    case MIDIERR_STILLPLAYING: message = "The MIDI device is still playing."; break;
    default:
      // An unknown code leaves an empty string as well as returning FALSE, so the caller's buffer
      // holds no old text.
      if (text && size) text[0] = '\0';
      return FALSE;
  }
  if (!text || size == 0) return FALSE;
  // A message too long for the buffer is cut, and the text still ends with a zero.
  std::snprintf(text, size, "%s", message);
  return TRUE;
}
