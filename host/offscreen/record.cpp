// The offscreen host's records of every host operation, and the failures tests
// inject into them.
#include "host/offscreen/state.h"

namespace host::offscreen {

// Each operation has its own pending failure, found by its enum value. With two successes left,
// two calls return kStatusOk and count down to 0, the third clears the entry and returns its
// status, and the fourth succeeds again.
Status State::Consume(Call call) {
  auto& pending = failures[static_cast<std::size_t>(call)];
  if (!pending) return kStatusOk;
  if (pending->successes_left > 0) {
    --pending->successes_left;
    return kStatusOk;
  }
  const Status status = pending->status;
  pending.reset();
  return status;
}

Status RecordingWindow::ReadWidth(Single& out) {
  Status status = state_.Consume(Call::Width);
  // An injected failure skips the surface, so out keeps what the caller put there; called through
  // Window::Width, the record then shows 0.
  if (status >= 0) status = state_.session.surface().ReadWidth(out);
  state_.Note([&] { return Record{.call = Call::Width, .value = out, .status = status}; });
  return status;
}

Status RecordingWindow::ReadHeight(Single& out) {
  Status status = state_.Consume(Call::Height);
  if (status >= 0) status = state_.session.surface().ReadHeight(out);
  state_.Note([&] { return Record{.call = Call::Height, .value = out, .status = status}; });
  return status;
}

Status RecordingWindow::ReadBackColor(Colour& out) {
  Status status = state_.Consume(Call::BackColor);
  if (status >= 0) status = state_.session.surface().ReadBackColor(out);
  // A float holds 24-bit whole numbers exactly, so a plain &H00BBGGRR colour survives the
  // conversion.
  state_.Note([&] { return Record{.call = Call::BackColor, .value = static_cast<Single>(out), .status = status}; });
  return status;
}

Status RecordingWindow::DrawCircle(std::int32_t flags, Single x, Single y, Single radius, Colour colour, Single start,
                                   Single end, Single aspect) {
  Status status = state_.Consume(Call::Circle);
  // Noted before the surface draws, so the record holds the status from Consume; the surface's own
  // status goes to the caller only.
  state_.Note([&] {
    return Record{
        .call = Call::Circle, .flags = flags, .x = x, .y = y, .radius = radius, .colour = colour, .status = status};
  });
  if (status >= 0) status = state_.session.surface().DrawCircle(flags, x, y, radius, colour, start, end, aspect);
  return status;
}

void RecordingRandom::Reseed() {
  inner_->Reseed();
  state_.Note([&] { return Record{.call = Call::Reseed}; });
}

Single RecordingRandom::Draw() {
  // Draws do not pass through Consume, since they return a bare value with no status to carry a
  // failure.
  const Single value = inner_->Draw();
  state_.Note([&] { return Record{.call = Call::Draw, .value = value}; });
  return value;
}

}  // namespace host::offscreen
